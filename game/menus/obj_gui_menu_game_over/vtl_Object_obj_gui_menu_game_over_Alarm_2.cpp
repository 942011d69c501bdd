// Retries the upload of the best local score once a second until the platform takes it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_game_over_Alarm_2)
{
    trace.Line(1);
    const Value score = Call(BUILTIN(highscore_value), self, other, {1});
    Set(self, VAR(upload_ID), Call(BUILTIN(steam_upload_score), self, other, {"Skarnhold Leaderboard", score}));
    if (!(GetReal(self, VAR(upload_ID)) > 0.5)) SetAt(self, VAR(alarm), 2, Get(self, VAR(room_speed)));
}
