// Gamepads: the generic pad with analog buttons and axes and their previous frame, and the XInput back
// end that finds, polls and rumbles up to four pads.
#pragma once

#include <cstdint>

class GamepadDevice
{
public:
    GamepadDevice(int32_t buttonCount, int32_t axisCount);
    ~GamepadDevice();
    GamepadDevice(const GamepadDevice&) = delete;
    GamepadDevice& operator=(const GamepadDevice&) = delete;

    // A change posts "gamepad discovered" or "gamepad lost"; a pad left disconnected reads 0 everywhere.
    void SetConnected(bool connected);
    void SetDescription(const char* text);
    int32_t ButtonCount() const;
    int32_t AxisCount() const;
    bool ButtonDown(int32_t index) const;
    bool ButtonPressed(int32_t index) const;
    bool ButtonReleased(int32_t index) const;
    float ButtonValue(int32_t index) const;
    float AxisValue(int32_t index) const;
    void Update(const float* buttons, const float* axes);
    void SetVibration(float left, float right);
    void SetColour(int32_t index, uint32_t colour);

    bool m_Connected = false;
    int32_t m_ButtonCount;
    int32_t m_AxisCount;
    float* m_pPreviousButtons;
    float* m_pButtons;
    float* m_pAxes;
    float* m_pPreviousAxes;
    float m_ButtonThreshold = 0.5f;
    float m_AxisDeadZone = 0.0f;
    float m_VibrationLeft = 0.0f;
    float m_VibrationRight = 0.0f;
    char m_Description[512] = {};

private:
    // The axis-as-button value of an index with bit 0x1000, from the current or the previous axes.
    float AxisButton(int32_t index, const float* axes) const;
    float Axis(int32_t index, const float* axes) const;
};

constexpr int32_t GAMEPAD_COUNT = 4;
extern GamepadDevice** g_pGamepads;
extern int32_t g_GamepadCount;

void Gamepad_Init();
void Gamepad_Scan();
// A device change the window reports asks for a scan, which the next input update makes: messages pumped inside a
// frame (io_clear, a wait, a dialog) would otherwise bring a pad in or take it away in the middle of the frame's
// events, a frame before a recording of the run notes it.
void Gamepad_RequestScan();
void Gamepad_ScanIfRequested();
void Gamepad_Poll();
void Gamepad_PostDiscovered();
void Gamepad_Shutdown();
bool Gamepad_Available();
void Gamepad_WarnMissing();
// The indices of the connected gamepads, at most max; answers how many.
int32_t Gamepad_Connected(int32_t* indices, int32_t max);

// Game-side button and axis codes to pad indices.
int32_t Gamepad_MapButton(int32_t code);
int32_t Gamepad_MapAxis(int32_t code);

void Function_Gamepad_Init();
