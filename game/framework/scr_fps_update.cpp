// Refreshes the frame-rate read-out every tenth call; red when the game runs more than 5 frames a second
// below the room speed.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_fps_update)
{
    trace.Line(1);
    Set(self, VAR(timer_updateFPS), GetReal(self, VAR(timer_updateFPS)) - 1);
    if (Get(self, VAR(timer_updateFPS)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(timer_updateFPS), Get(self, VAR(timer_updateFPS_init)));
    const Value rate = Call(BUILTIN(round), self, other, {Get(self, VAR(fps_real))});
    const Value speed = Get(self, VAR(room_speed));
    Set(self, VAR(realFPS), Call(BUILTIN(string), self, other, {rate}));
    Set(self, VAR(roomSpeed), Call(BUILTIN(string), self, other, {speed}));
    Set(self, VAR(infoFPS_color), Less(rate.Real(), speed.Real() - 5) ? 255 : 65535);
    return result;
}
