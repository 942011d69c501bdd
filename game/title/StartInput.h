// The inputs that move the start-up screens on: Enter, Space, the pause and first action inputs, and the
// first and third face buttons of the first gamepad, tested in this order.
#pragma once

#include "game/Game.h"

// At global scope: the slot records the helper macros name are global.
inline bool StartPressed(CInstance* self, CInstance* other)
{
    using namespace Game;
    return Call(BUILTIN(keyboard_check_pressed), self, other, {13}).Truth() ||
           Call(BUILTIN(keyboard_check_pressed), self, other, {32}).Truth() ||
           GetGlobal(VAR(INPUT_PAUSE_PRESSED)).Truth() || GetGlobal(VAR(INPUT_ACTION1_PRESSED)).Truth() ||
           Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, 32769}).Truth() ||
           Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, 32771}).Truth();
}
