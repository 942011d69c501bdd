// Marks an achievement earned; the watcher shows its pop-up at its next check. A logged-on platform user
// hears of it at once, others through the master controller's later catch-up.
#include "game/Game.h"
#include "game/framework/AchievementKeys.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_achievement_set)
{
    trace.Line(1);
    const double row = std::trunc(Argument(argumentCount, arguments, 0).Real());
    SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(ToIndex(row), 0), 1);
    trace.Line(2);
    if (CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth() && row >= 0 && row <= 16)
        Call(BUILTIN(steam_set_achievement), self, other, {kAchievementKeys[static_cast<int>(row)]});
    return result;
}
