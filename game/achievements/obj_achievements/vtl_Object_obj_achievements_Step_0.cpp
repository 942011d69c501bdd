// The two score achievements are earned during a stage; every new unlock is then shown as a notice.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_achievements_Step_0)
{
    trace.Line(1);
    if (Equal(GetReal(self, VAR(room)), Room::rm_gameplay))
    {
        struct ScoreAchievement
        {
            int32_t row;
            double score;
        };
        static constexpr ScoreAchievement rows[] = {{0, 5000}, {1, 10000}};
        for (const ScoreAchievement& a : rows)
        {
            trace.Line(2 + a.row);
            if (CallScript(Script::scr_achievement_get, self, other, {a.row}).Truth()) continue;
            if (GetGlobalReal(VAR(GAMEPLAY_SCORE)) - a.score >= -1e-10)
                CallScript(Script::scr_achievement_set, self, other, {a.row});
        }
    }
    trace.Line(4);
    // The stopover room of a graphics-scale change is left after a step, and a notice made there would go
    // with it, unseen, its achievement marked as shown: one due then waits for the room the game comes back to.
    if (Equal(GetReal(self, VAR(room)), Room::rm_main_engine)) return;
    CallScript(Script::scr_achievements_check, self, other);
}
