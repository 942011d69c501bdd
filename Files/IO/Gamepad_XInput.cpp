// The XInput back end: four pads at user indices 0 to 3, scanned on device changes and polled once a frame.
#include "Files/IO/Gamepad.h"

#include "Files/Base/Gen8.h"
#include "Files/IO/IO_Record.h"
#include "Host/XInput/XInput.h"
#include "Platform/Console.h"

#include <cstring>

// Owns the table of pads and feeds it from XInput. Gamepad_Init loads the library, builds the
// table and scans it; a scan finds pads that came or went, and a poll reads the connected ones
// into GamepadDevice::Update and sends their vibration back. Both do nothing unless Enabled
// agrees. Later scans are asked for by a flag and made at Gamepad_ScanIfRequested. The map
// functions at the end turn game codes into the button and axis order that the poll writes.
GamepadDevice** g_pGamepads;
int32_t g_GamepadCount;

namespace
{
bool s_Available;
// Survives Gamepad_Shutdown, so the warning is printed once even if pads are set up again.
bool s_Warned;
bool s_ScanRequested;

bool Enabled()
{
    // Bit 2 of the header's option bits gates pads; a header without them has every bit set. A played-back run
    // reads the pads of its recording, not the machine's.
    return s_Available && g_pGamepads != nullptr && (g_GameHeader.optionBits & 4u) != 0 && !IO_PadsFromRecording();
}

// An unlisted subtype gives null, and Gamepad_Scan then leaves the description as it is.
const char* Describe(BYTE subType)
{
    switch (subType)
    {
    case 1:
        return "Xbox 360 Controller (XInput STANDARD GAMEPAD)";
    case 2:
        return "Xbox 360 Controller (XInput WHEEL)";
    case 3:
        return "Xbox 360 Controller (XInput ARCADE STICK)";
    case 4:
        return "Xbox 360 Controller (XInput FLIGHT STICK)";
    case 5:
        return "Xbox 360 Controller (XInput DANCE PAD)";
    case 6:
        return "Xbox 360 Controller (XInput GUITAR)";
    case 8:
        return "Xbox 360 Controller (XInput DRUM KIT)";
    default:
        return nullptr;
    }
}

void Lose(GamepadDevice* pad)
{
    // Tested before SetConnected clears the flag, so a slot that was already empty keeps its
    // description.
    if (pad->m_Connected) pad->SetDescription("");
    pad->SetConnected(false);
}
} // namespace

void Gamepad_Init()
{
    // Frees the table of an earlier call, so that a repeated init does not leak it.
    Gamepad_Shutdown();
    s_Available = XInput_Load();
    // The pads are made even when the library did not load: the slots then exist but stay
    // disconnected. The table must stand before the scan, which needs it for Enabled and for the
    // index in the event.
    g_pGamepads = new GamepadDevice*[GAMEPAD_COUNT];
    g_GamepadCount = GAMEPAD_COUNT;
    for (int32_t i = 0; i < GAMEPAD_COUNT; ++i)
        g_pGamepads[i] = new GamepadDevice(16, 4);
    Gamepad_Scan();
}

void Gamepad_Scan()
{
    if (!Enabled()) return;
    for (int32_t i = 0; i < g_GamepadCount; ++i)
    {
        GamepadDevice* pad = g_pGamepads[i];
        XINPUT_STATE state{};
        if (XInputGetState(DWORD(i), &state) != ERROR_SUCCESS)
        {
            Lose(pad);
            continue;
        }
        // A known pad is left alone, so a scan posts no second "gamepad discovered" for it.
        if (pad->m_Connected) continue;
        pad->SetConnected(true);
        XINPUT_CAPABILITIES caps{};
        if (XInputGetCapabilities(DWORD(i), XINPUT_FLAG_GAMEPAD, &caps) == ERROR_SUCCESS)
            if (const char* text = Describe(caps.SubType)) pad->SetDescription(text);
    }
}

void Gamepad_RequestScan()
{
    s_ScanRequested = true;
}

void Gamepad_ScanIfRequested()
{
    if (!s_ScanRequested) return;
    // Cleared before the scan, so a request made while it runs is kept for the next update. A
    // request is used up even when Enabled refuses the scan.
    s_ScanRequested = false;
    Gamepad_Scan();
}

void Gamepad_Poll()
{
    if (!Enabled()) return;
    for (int32_t i = 0; i < g_GamepadCount; ++i)
    {
        GamepadDevice* pad = g_pGamepads[i];
        if (!pad->m_Connected) continue;
        XINPUT_STATE state{};
        if (XInputGetState(DWORD(i), &state) != ERROR_SUCCESS)
        {
            Lose(pad);
            continue;
        }
        float buttons[16];
        for (int32_t b = 0; b < 16; ++b)
            buttons[b] = (state.Gamepad.wButtons >> b) & 1 ? 1.0f : 0.0f;
        // The triggers take the slots of bits 10 and 11, so this must follow the loop. A pull of
        // 128 gives 0.5, just enough for the default threshold; the full 255 gives about 0.996.
        buttons[10] = float(state.Gamepad.bLeftTrigger) / 256.0f;
        buttons[11] = float(state.Gamepad.bRightTrigger) / 256.0f;
        const float axes[4] = {float(state.Gamepad.sThumbLX) / 32768.0f, float(state.Gamepad.sThumbLY) / 32768.0f,
                               float(state.Gamepad.sThumbRX) / 32768.0f, float(state.Gamepad.sThumbRY) / 32768.0f};
        pad->Update(buttons, axes);
        // Sent on each poll, changed or not: a strength of 0.5 becomes 32767 and 1.0 becomes
        // 65535.
        XINPUT_VIBRATION vibration{WORD(uint32_t(pad->m_VibrationLeft * 65535.0f) & 0xFFFF),
                                   WORD(uint32_t(pad->m_VibrationRight * 65535.0f) & 0xFFFF)};
        XInputSetState(DWORD(i), &vibration);
    }
}

void Gamepad_PostDiscovered()
{
    int32_t pads[GAMEPAD_COUNT];
    int32_t count = Gamepad_Connected(pads, GAMEPAD_COUNT);
    for (int32_t i = 0; i < count; ++i)
    {
        // Posting through the pad keeps the one form of the event: reconnect it as newly found.
        GamepadDevice* pad = g_pGamepads[pads[i]];
        // Cleared directly and not through SetConnected(false), which would post "gamepad lost"
        // and zero the values.
        pad->m_Connected = false;
        pad->SetConnected(true);
    }
}

void Gamepad_Shutdown()
{
    if (g_pGamepads != nullptr)
    {
        for (int32_t i = 0; i < g_GamepadCount; ++i)
            delete g_pGamepads[i];
        delete[] g_pGamepads;
    }
    g_pGamepads = nullptr;
    // A count of 0 keeps the loops over the table from touching the null pointer.
    g_GamepadCount = 0;
    s_ScanRequested = false;
    XInput_Unload();
    s_Available = false;
}

bool Gamepad_Available()
{
    return s_Available;
}

void Gamepad_WarnMissing()
{
    if (s_Available || s_Warned) return;
    s_Warned = true;
    RunnerConsole.Output("!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

int32_t Gamepad_Connected(int32_t* indices, int32_t max)
{
    int32_t n = 0;
    for (int32_t i = 0; i < g_GamepadCount && n < max; ++i)
        if (g_pGamepads[i]->m_Connected) indices[n++] = i;
    return n;
}

int32_t Gamepad_MapButton(int32_t code)
{
    // Values are the slots Gamepad_Poll fills: 32769 gives 12, the bit of the A button, and 32775
    // gives 10, the left trigger.
    static constexpr int32_t kButtons[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
    // Smaller codes are pad indices already, including those with the 0x1000 axis flag.
    if (code < 32768) return code;
    if (code >= 32769 && code <= 32784) return kButtons[code - 32769];
    return 0;
}

int32_t Gamepad_MapAxis(int32_t code)
{
    switch (code)
    {
    case 32785:
        return 0;
    case 32786:
        // XInput counts a stick pushed up as positive; the flag makes Axis negate it, so up reads
        // negative. Do not map a result again: 1 | 0x8000 is 32769, which would come back as axis
        // 0.
        return 1 | 0x8000;
    case 32787:
        return 2;
    case 32788:
        return 3 | 0x8000;
    default:
        return code < 32768 ? code : 0;
    }
}
