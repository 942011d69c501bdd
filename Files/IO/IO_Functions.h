// The keyboard, mouse and joystick built-ins and the joystick reads of the frame's joystick stage.
#pragma once

#include <cstdint>

struct RValue;

// The legacy joysticks: positions 0 to 65535 and the button mask.
struct JoystickPosition
{
    uint32_t x, y, buttons;
};
// False when the joystick does not answer.
bool Joystick_ReadPosition(int32_t systemId, JoystickPosition* position);
// The numeric-keypad key code of the stick's direction (97 to 105); 101 when no joystick answers.
int32_t Joystick_Direction(int32_t id);
// Buttons 1 to 3; 0 for none held, -1 for any.
bool Mouse_CheckButton(int32_t button, int32_t device);
bool Mouse_CheckButtonPressed(int32_t button, int32_t device);
bool Mouse_CheckButtonReleased(int32_t button, int32_t device);

// A key or button code argument, converted once (a string or script object's valueOf runs once): false for a
// number that is no whole number of 32 bits (NaN, an infinity, one beyond 32 bits), which names no key or button.
// The number is the argument's own (a real keeps its fraction); a kind that is no number is reported by the
// integer getter and read as it reads it.
bool Input_Code(RValue* arguments, int32_t i, double* number);

// Registers the keyboard, mouse and joystick built-ins; the interaction registrar calls it.
void IO_RegisterInputFunctions();
