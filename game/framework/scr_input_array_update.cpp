// Fills the controls menu's table from the bindings: rows 1 to 7 are LEFT, RIGHT, ACTION1 to ACTION4 and
// PAUSE, column 0 the key and column 1 the gamepad button.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_input_array_update)
{
    const VariableSlotRecord* rows[7][2] = {
        {&VAR(INPUT_LEFT_BIND), &VAR(INPUT_LEFT_BIND_GP)},       {&VAR(INPUT_RIGHT_BIND), &VAR(INPUT_RIGHT_BIND_GP)},
        {&VAR(INPUT_ACTION1_BIND), &VAR(INPUT_ACTION1_BIND_GP)}, {&VAR(INPUT_ACTION2_BIND), &VAR(INPUT_ACTION2_BIND_GP)},
        {&VAR(INPUT_ACTION3_BIND), &VAR(INPUT_ACTION3_BIND_GP)}, {&VAR(INPUT_ACTION4_BIND), &VAR(INPUT_ACTION4_BIND_GP)},
        {&VAR(INPUT_PAUSE_BIND), &VAR(INPUT_PAUSE_BIND_GP)},
    };
    trace.Line(1);
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t column = 0; column < 2; ++column)
            SetAt(self, VAR(array_controls), At(row + 1, column), GetGlobal(*rows[row][column]));
    trace.Line(2);
    Call(BUILTIN(show_debug_message), self, other,
         {Call(BUILTIN(string), self, other, {Get(self, VAR(array_controls))})});
    return result;
}
