// Input made on purpose, as a player's devices would make it: events pushed into SDL's queue for a
// window, and virtual pads and joysticks attached to SDL. Used by the runner's end-to-end and input tests.
#pragma once

#include "Host/Window/Win32Types.h"

#include <cstdint>

// Each answers false when the event could not be queued (no video, no such window, no such key).
bool Inject_Key(HWND window, int virtualKey, bool down, bool repeat = false);
// The key at the place of virtualKey on a US keyboard, as a layout that gives it the character layoutCharacter reports
// it (a Cyrillic layout gives the X key U+0447).
bool Inject_LayoutKey(HWND window, int virtualKey, int32_t layoutCharacter, bool down);
bool Inject_Text(HWND window, const char* utf8);
bool Inject_MouseMove(HWND window, int x, int y);
// Buttons 1 left, 2 right, 3 middle.
bool Inject_MouseButton(HWND window, int button, bool down, int x, int y);
bool Inject_Wheel(HWND window, int steps);
bool Inject_Quit();
// The modifier keys the keyboard reports as held from now on, as its own state would after real key presses
// (events pushed with Inject_Key leave that state alone): left Alt, right Alt (AltGr) and Control.
void Inject_SetModifiers(bool leftAlt, bool rightAlt, bool control);

// A virtual game controller with the standard layout; answers its handle, or -1.
int Inject_AttachPad();
// A virtual joystick that is not a game controller: axes, buttons and hats; answers its handle, or -1.
int Inject_AttachJoystick(int axes, int buttons, int hats, const char* name = nullptr);
void Inject_Detach(int handle);
// Buttons and axes in SDL's game-controller numbering for pads; raw indices for joysticks.
void Inject_SetButton(int handle, int button, bool down);
void Inject_SetAxis(int handle, int axis, int16_t value);
// Hat positions as SDL's hat bits (1 up, 2 right, 4 down, 8 left).
void Inject_SetHat(int handle, int hat, uint8_t value);
// The last rumble levels that reached a virtual pad, and how many rumble calls did.
void Inject_LastRumble(int handle, uint16_t* low, uint16_t* high, int* calls);
// Reads every button and axis of the attached virtual pads straight from SDL, as a game without the
// XInput layer would: the baseline that the pad layer is measured against. Answers a sum of the values.
int Inject_ReadPadsDirect();
// Lets SDL see the new device states and device lists (what a frame's message pump does).
void Inject_Update();

// Pad button and axis numbers of SDL's standard controller layout.
enum InjectPadButton
{
    INJECT_PAD_A = 0,
    INJECT_PAD_B,
    INJECT_PAD_X,
    INJECT_PAD_Y,
    INJECT_PAD_BACK,
    INJECT_PAD_GUIDE,
    INJECT_PAD_START,
    INJECT_PAD_LEFTSTICK,
    INJECT_PAD_RIGHTSTICK,
    INJECT_PAD_LEFTSHOULDER,
    INJECT_PAD_RIGHTSHOULDER,
    INJECT_PAD_DPAD_UP,
    INJECT_PAD_DPAD_DOWN,
    INJECT_PAD_DPAD_LEFT,
    INJECT_PAD_DPAD_RIGHT,
};
enum InjectPadAxis
{
    INJECT_AXIS_LEFTX = 0,
    INJECT_AXIS_LEFTY,
    INJECT_AXIS_RIGHTX,
    INJECT_AXIS_RIGHTY,
    INJECT_AXIS_TRIGGERLEFT,
    INJECT_AXIS_TRIGGERRIGHT,
};
