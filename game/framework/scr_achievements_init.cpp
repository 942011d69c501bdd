// The texts of the achievement table, from the current language: name, description and pop-up line of each
// of the 22 rows. Rebuilt before every display, so a change of language shows at once.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_achievements_init)
{
    trace.Line(1);
    const int32_t language = ToIndex(GetGlobalReal(VAR(LANG_DATA)));
    for (int32_t column = 2; column <= 4; ++column)
        for (int32_t row = 0; row <= 21; ++row)
            SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, column),
                        GetGlobalAt(VAR(LANG_CURRENT), At(language, 108 + 3 * row + column - 2)));
    trace.Line(2);
    const Value height = Call(BUILTIN(array_height_2d), self, other, {GetGlobal(VAR(ACHIEVEMENT_ARRAY))});
    SetGlobal(VAR(NUM_ACHIEVEMENTS), height.Real() - 1);
    return result;
}
