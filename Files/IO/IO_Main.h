// Keyboard and mouse state: the pending copy the window procedure writes between frames and the current
// copy that IO_Update publishes once a frame, the pointer table, the key map and the on-screen virtual keys.
#pragma once

#include "Host/Window/Window.h"

#include <cstdint>

class IBuffer;

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_MOUSE_DEVICES = 10;
constexpr int32_t IO_MOUSE_BUTTONS = 3;
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;
constexpr int32_t IO_POINTER_COUNT = 128;
constexpr int32_t IO_VIRTUAL_KEY_COUNT = 128;
constexpr int32_t IO_VIRTUAL_KEY_MARKER = 851;

// The key tables of the current copy: what every event of the frame sees.
struct IOKeyTables
{
    uint8_t held[IO_KEY_COUNT];
    uint8_t pressed[IO_KEY_COUNT];
    uint8_t released[IO_KEY_COUNT];
};
extern IOKeyTables IO_KeyTables;

// The current copy's other fields, in the order a recorded frame stores them.
struct IOCurrentState
{
    uint16_t lastChar;
    uint16_t typed[IO_KEYBOARD_STRING_MAX + 1];
    int32_t lastKey;
    int32_t currentKey;
    int32_t lastButton[IO_MOUSE_DEVICES];
    int32_t currentButton[IO_MOUSE_DEVICES];
    uint8_t buttonHeld[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t buttonReleased[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t buttonPressed[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t wheelUp[IO_MOUSE_DEVICES];
    uint8_t wheelDown[IO_MOUSE_DEVICES];
    int32_t cursorX, cursorY; // screen coordinates
    int32_t mouseX, mouseY;   // window client pixels: the recorded pair
};
extern IOCurrentState IO_Current;
// Characters in the typed text; one counter serves both copies.
extern int32_t IO_TextLength;
// Whatever writes IO_Current.typed other than the frame's update calls this, so that the next update copies the
// pending text over it again.
void IO_TypedTextReplaced();
// Raw mouse position per device in client pixels, read by the window mouse operations.
extern int32_t IO_RawMouseX[IO_MOUSE_DEVICES];
extern int32_t IO_RawMouseY[IO_MOUSE_DEVICES];

struct IOPointer
{
    int32_t state; // bit 31 while down
    int32_t x, y;
    int32_t unused;
    int32_t word5;
};
static_assert(sizeof(IOPointer) == 20);
extern IOPointer IO_PointersPending[IO_POINTER_COUNT];
extern IOPointer IO_Pointers[IO_POINTER_COUNT];

struct IOVirtualKey
{
    int16_t flags; // bit 0 in use, bit 1 visible
    int16_t index;
    int32_t left, top, right, bottom; // right and bottom exclusive
    int32_t width, height;
    int32_t u, v;
    int32_t key;    // 0 when it drives a mouse button
    int32_t button; // 1..3
};
static_assert(sizeof(IOVirtualKey) == 44);

// Bit 0 and bit 1: joystick 1 and 2 present; bit 16 asks the frame to test the joysticks again.
extern uint32_t IO_JoystickWord;
// The mouse stage runs only while the window is visible.
extern bool IO_WindowVisible;

// The window procedure's side.
void IO_OnKeyDown(int32_t code, int32_t repeat);
void IO_OnKeyUp(int32_t code);
void IO_OnChar(int32_t unit);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnWheelUp(bool* handled);
void IO_OnWheelDown(bool* handled);
void IO_SetPendingMousePosition(int32_t x, int32_t y);
// The main window's input messages (keys, characters, mouse, wheel, device changes) become input events
// here. True when the message is answered (answer holds the window procedure's result); false when the
// window procedure goes on with it.
bool IO_WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer);

// The mouse of device 0 in window client pixels (the cursor sprite is drawn there).
void IO_GetMousePosition(int32_t* x, int32_t* y);
// What the window has reported since the last frame: device 0's position and whether the left button is held.
// The debugger's pick reads it while the game is paused and no frame publishes the input.
void IO_GetPendingMouse(int32_t* x, int32_t* y, bool* leftHeld);

// The runner core's side.
void IO_Init();
void IO_Update();
void IO_UpdatePlatform();
void IO_UpdateVirtualKeys();
void IO_DrawVirtualButtons();
void IO_Clear();
void IO_ClearVirtualKeys();
void IO_ReadVirtualButtons(void* ini);
// The game's constant of a name (a key or mouse-button name the virtual buttons give), read as a number; set
// once at start-up (Run_InstallBaseHooks). Unset, every name is unknown.
extern const struct RValue* (*g_pIOConstantFind)(const char* name);
void IO_SaveVirtualKeys(IBuffer* buffer);
bool IO_LoadVirtualKeys(IBuffer* buffer);
// Reads the saved table as IO_LoadVirtualKeys does and changes nothing: whether a load would take it.
bool IO_CheckVirtualKeys(IBuffer* buffer);
bool IO_ReadVirtualKeys(IBuffer* buffer, bool apply);
void IO_Shutdown();
// Start-up zeroes the pending pointer table; the main loop copies it over the current one every pass.
void IO_ClearKeyState();
void Run_CopyKeyStates();

// Accessors: indices out of range read 0 and are ignored by the writers.
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
void IO_ClearKey(int32_t key);
bool IO_ButtonDown(int32_t button, int32_t device);
bool IO_ButtonPressed(int32_t button, int32_t device);
bool IO_ButtonReleased(int32_t button, int32_t device);
// Counts the frame updates of the input state: what is pressed or released under one count is one event.
uint32_t IO_UpdateCount();
void IO_ClearButton(int32_t button, int32_t device);
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);
int32_t IO_MouseButton(int32_t device);
int32_t IO_LastButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
uint16_t IO_GetLastChar();
// One UTF-16 unit, into both copies.
void IO_SetLastChar(uint16_t character);
// UTF-8 in a module buffer, valid until the next call.
const char* IO_GetKeyboardString();
// Keeps at most 1024 characters; null empties the text.
void IO_SetKeyboardString(const char* text);
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();
IOVirtualKey* IO_AddVirtualKey();
void IO_DeleteVirtualKey(int32_t index);
IOVirtualKey* IO_VirtualKeys();
// Records in the virtual-key table (0 before IO_Init).
int32_t IO_VirtualKeyCount();

// Counts key-downs and button presses that reached the pending copy, for the wait built-ins.
uint32_t IO_KeyDownCount();
uint32_t IO_ButtonDownCount();
