// Retries the upload of this run's score once a second until the platform takes it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_game_over_Alarm_0)
{
    trace.Line(1);
    const Value score = Get(self, VAR(steam_score_to_send));
    Set(self, VAR(upload_ID), Call(BUILTIN(steam_upload_score), self, other, {"Skarnhold Leaderboard", score}));
    if (!(GetReal(self, VAR(upload_ID)) > 0.5)) SetAt(self, VAR(alarm), 0, Get(self, VAR(room_speed)));
}
