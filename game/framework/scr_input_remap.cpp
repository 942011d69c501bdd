// Starts the capture of a new binding in the older controls menu: the press that started it is cleared, the
// other buttons are switched off and every button is locked until the capture ends.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_input_remap)
{
    trace.Line(1);
    Call(BUILTIN(io_clear), self, other);
    Set(self, VAR(which_key), 0);
    Set(self, VAR(which_button), 0);
    trace.Line(2);
    const Value state = Argument(argumentCount, arguments, 0);
    const Value menu = Get(self, VAR(my_parent));
    With(ToIndex(menu.Real()), self, other, [&] {
        const int32_t length =
            ToIndex(Call(BUILTIN(array_length_1d), self, other, {Get(self, VAR(my_array))}).Real());
        const double active = GetReal(self, VAR(active_button));
        for (int32_t i = 1; i < length; ++i)
        {
            const int32_t button = ToIndex(GetAt(self, VAR(my_array), i).Real());
            const bool deactivate = !Equal(i, active);
            With(button, self, other, [&] {
                if (deactivate) Set(self, VAR(is_deactivated), 1);
                Set(self, VAR(is_locked), 1);
            });
        }
        Set(self, VAR(state_remap), state);
    });
    return result;
}
