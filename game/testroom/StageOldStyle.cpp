// The older stage loop: the opening, a wait for the first rampage, a scripted timeline, three royal visits
// that hold the clock, and ever shorter spawn intervals late on.
#include "game/testroom/StageOldStyle.h"

using namespace Game;

// StageOldStyleStep lowers `timer_gameplay_mod` each step and, once it is no longer positive, runs
// a clock pass that advances `timer_gameplay` and acts on its new value. Fractional values serve
// as waiting states: 1.2 lasts until a rampage starts and 1.3 until it ends, after which the clock
// continues from 2. The spawners run in every step, whichever branch was taken.
static void ClockPass(CInstance*& self, CInstance*& other, const OldStyleLoop& loop)
{
    // While paused the count-down is not refilled, so passes run every step and the waits react at
    // once.
    if (!Get(self, VAR(timer_gameplay_pause)).Truth())
        Set(self, VAR(timer_gameplay_mod), Get(self, VAR(timer_gameplay_mod_init)));
    if (!Get(self, VAR(timer_gameplay_pause)).Truth())
        StageCountUp(self, VAR(timer_gameplay));
    StageClockLine(self, other);
    const auto clock = [&](double value) { return Equal(GetReal(self, VAR(timer_gameplay)), value); };
    if (clock(1)) StageOpeningHouses(self, other);
    // Tested before the block that sets 1.1, so this state is handled in the following pass.
    if (clock(1.1))
    {
        Call(BUILTIN(show_debug_message), self, other, {"Chillaxin"});
        Set(self, VAR(timer_gameplay), 1.2);
        Set(self, VAR(timer_gameplay_mod), 0);
    }
    if (clock(1))
    {
        StageOpeningPlayer(self, other, loop.opening);
        StageOnlyPeasants();
        Set(self, VAR(timer_gameplay_pause), 1);
        Set(self, VAR(timer_gameplay), 1.1);
        Set(self, VAR(timer_gameplay_mod), 0);
    }
    // Must precede StageTimeline, which reads it for negative resets.
    Set(self, VAR(default_timer_spawn_mod), 10);
    if (clock(1.2) && GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
    {
        Set(self, VAR(timer_gameplay), 1.3);
        Set(self, VAR(timer_gameplay_mod), 0);
    }
    if (clock(1.3))
    {
        Call(BUILTIN(show_debug_message), self, other, {"waitin on ya..."});
        if (!GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
        {
            Set(self, VAR(timer_gameplay_pause), 0);
            Set(self, VAR(timer_gameplay), 2);
            // The timeline below already sees 2 in this pass; 3 follows only after this
            // count-down.
            Set(self, VAR(timer_gameplay_mod), 100);
        }
    }
    if (loop.extendTimers && (clock(3) || clock(5)))
        With(Object::obj_gui_timer, self, other,
             [&] { Set(self, VAR(timer_extended), GetReal(self, VAR(timer_current)) + 15); });
    StageTimeline(self, loop.timeline, loop.entries);
    StageRoyals(self, other, true);
    StageSpeedCut(self, other, 0.25);
}

void StageOldStyleStep(CInstance*& self, CInstance*& other, const OldStyleLoop& loop)
{
    const double countdown = GetReal(self, VAR(timer_gameplay_mod));
    if (Greater(countdown, 0))
        Set(self, VAR(timer_gameplay_mod), countdown - loop.countdown);
    else
        ClockPass(self, other, loop);
    StageSpawnAll(self, other);
}
