// Erases the player's progress: the save file goes, the defaults return, and a logged-on platform user's
// achievements and statistics are reset. The settings stay.
#include "game/Game.h"
#include "game/framework/AchievementKeys.h"

using namespace Game;

GAME_SCRIPT(scr_data_clear)
{
    trace.Line(1);
    const Value file = GetGlobal(VAR(DATA_FILE));
    if (Call(BUILTIN(file_exists), self, other, {file}).Truth()) Call(BUILTIN(file_delete), self, other, {file});
    trace.Line(2);
    CallScript(Script::scr_data_init, self, other);
    trace.Line(3);
    if (!CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth()) return result;
    for (const char* key : kAchievementKeys)
        Call(BUILTIN(steam_clear_achievement), self, other, {key});
    for (const char* stat : {"STAT_BABIES_HATCHED", "STAT_GAMES_PLAYED", "STAT_VILLAGES_DESTROYED", "STAT_DESTRUCTION",
                             "STAT_BUILDINGS_DESTROYED"})
        Call(BUILTIN(steam_set_stat_int), self, other, {stat, 0});
    return result;
}
