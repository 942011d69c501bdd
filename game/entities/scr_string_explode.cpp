// Splits a text at a delimiter into the caller's arr_string_explode: one piece before each delimiter. What
// follows the last delimiter stays in my_string, and entries past the new pieces keep their older values.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_string_explode)
{
    trace.Line(1);
    Set(self, VAR(my_string), Argument(argumentCount, arguments, 0));
    Set(self, VAR(explode), Argument(argumentCount, arguments, 1));
    Set(self, VAR(numbers),
        Call(BUILTIN(string_count), self, other, {Get(self, VAR(explode)), Get(self, VAR(my_string))}));
    Set(self, VAR(pos), 0);
    Set(self, VAR(pos_last), Get(self, VAR(pos)));
    trace.Line(2);
    for (Set(self, VAR(i), 0); Less(GetReal(self, VAR(i)), GetReal(self, VAR(numbers)));
         Set(self, VAR(i), GetReal(self, VAR(i)) + 1))
    {
        const Value text = Get(self, VAR(my_string));
        const Value pos = Call(BUILTIN(string_pos), self, other, {Get(self, VAR(explode)), text});
        Set(self, VAR(pos), pos);
        SetAt(self, VAR(arr_string_explode), ToIndex(GetReal(self, VAR(i))),
              Call(BUILTIN(string_copy), self, other, {text, 1, pos.Real() - 1}));
        Set(self, VAR(my_string), Call(BUILTIN(string_delete), self, other, {text, 1, pos}));
    }
    return result;
}
