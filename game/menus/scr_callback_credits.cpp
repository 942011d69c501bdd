// A credits link button opens the address of its row of the credits table.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_credits)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    const int32_t row = ToIndex(Get(self, VAR(which_callback)).Real());
    const Value window = Get(self, VAR(my_parent));
    CInstance* s = self;
    CInstance* o = other;
    Value address;
    With(ToIndex(window.Real()), s, o, [&] { address = GetAt(s, VAR(array_credits), At(row, 1)); });
    Call(BUILTIN(url_open), self, other, {address});
    return result;
}
