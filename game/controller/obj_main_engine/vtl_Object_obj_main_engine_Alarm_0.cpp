// A leaderboard upload retried every second until it starts. Nothing arms this alarm; the game-over screen
// uploads the score on its own alarms.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_engine_Alarm_0)
{
    trace.Line(1);
    const Value best = Call(BUILTIN(highscore_value), self, other, {1});
    Set(self, VAR(upload_ID), Call(BUILTIN(steam_upload_score), self, other, {"Skarnhold Leaderboard", best}));
    trace.Line(2);
    if (!(GetReal(self, VAR(upload_ID)) > 0.5))
    {
        trace.Line(3);
        SetAt(self, VAR(alarm), 0, Get(self, VAR(room_speed)));
    }
}
