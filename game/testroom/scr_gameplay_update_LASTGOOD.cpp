// An earlier stage loop: the opening on the first clock pass, a wait for the player's first rampage to
// start and end, then the live clock script; the spawner every step unless the game is paused.
#include "game/testroom/StageLoops.h"

using namespace Game;

GAME_SCRIPT(scr_gameplay_update_LASTGOOD)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return result;
    const double countdown = GetReal(self, VAR(timer_gameplay_mod));
    if (Greater(countdown, 0))
        Set(self, VAR(timer_gameplay_mod), countdown - 1);
    else
    {
        trace.Line(2);
        if (!Get(self, VAR(timer_gameplay_pause)).Truth())
        {
            StageCountUp(self, VAR(timer_gameplay));
            Set(self, VAR(timer_gameplay_mod), Get(self, VAR(timer_gameplay_mod_init)));
        }
        StageClockLine(self, other);
        const auto clock = [&](double value) { return Equal(GetReal(self, VAR(timer_gameplay)), value); };
        const auto rampaging = [] { return GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth(); };
        if (clock(1))
        {
            trace.Line(3);
            StageOpeningHouses(self, other);
            StageOpeningPlayer(self, other, {false, -1, true});
            StageOnlyPeasants();
            Set(self, VAR(timer_gameplay_pause), 1);
            Set(self, VAR(timer_gameplay), 2);
            Set(self, VAR(timer_gameplay_mod), 0);
        }
        if (clock(2) && rampaging())
        {
            Set(self, VAR(timer_gameplay), 3);
            Set(self, VAR(timer_gameplay_mod), 0);
        }
        if (clock(3) && !rampaging())
        {
            Set(self, VAR(timer_gameplay_pause), 0);
            Set(self, VAR(timer_gameplay), 4);
            Set(self, VAR(timer_gameplay_mod), 0);
        }
        trace.Line(4);
        CallScript(Script::scr_gameplay_update_timer, self, other);
    }
    trace.Line(5);
    StageSpawnAll(self, other);
    return result;
}
