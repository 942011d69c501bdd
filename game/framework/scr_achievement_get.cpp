// Whether an achievement is earned and its pop-up still due.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_achievement_get)
{
    trace.Line(1);
    const double row = std::trunc(Argument(argumentCount, arguments, 0).Real());
    return Return(result, GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(ToIndex(row), 0)));
}
