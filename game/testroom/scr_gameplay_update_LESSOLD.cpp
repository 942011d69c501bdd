// An early stage loop: houses and clouds, a short timeline, and three royals at 10, 20 and 30 of which only
// the princess waits for the player; the spawner for three kinds.
#include "game/testroom/StageLoops.h"

#include <cmath>

using namespace Game;

// Spends each call either on the countdown in timer_gameplay_mod or on a clock pass, which reloads
// the countdown, advances timer_gameplay unless paused, and runs the entries for that clock value.
// Royal pauses the clock and also counts it up, so the matching release test, placed right after
// it, is already reached in the same pass and repeated while the pause lasts. If it did not count
// up, the paused clock would stay at 20 and bring a new queen every pass.
static void Royal(CInstance*& self, CInstance*& other, int32_t royal)
{
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double left = std::trunc(GetGlobalReal(VAR(ROOM_LEFT)) + small);
    const double right = std::trunc(GetGlobalReal(VAR(ROOM_RIGHT)) - small);
    Call(BUILTIN(instance_create), self, other,
         {Call(BUILTIN(irandom_range), self, other, {left, right}), GetGlobal(VAR(ROOM_GROUND)), royal});
    Set(self, VAR(timer_gameplay_pause), 1);
    StageCountUp(self, VAR(timer_gameplay));
}

GAME_SCRIPT(scr_gameplay_update_LESSOLD)
{
    trace.Line(1);
    const double countdown = GetReal(self, VAR(timer_gameplay_mod));
    if (Greater(countdown, 0))
        Set(self, VAR(timer_gameplay_mod), countdown - 1);
    else
    {
        trace.Line(2);
        // With an init of 3, three calls count down and the fourth is the next clock pass.
        Set(self, VAR(timer_gameplay_mod), Get(self, VAR(timer_gameplay_mod_init)));
        // The pause stops the counting but not the tests below, which is how a release can be
        // noticed while the clock is held.
        if (!Get(self, VAR(timer_gameplay_pause)).Truth())
            StageCountUp(self, VAR(timer_gameplay));
        StageClockLine(self, other, true);
        const auto clock = [&](double value) { return Equal(GetReal(self, VAR(timer_gameplay)), value); };
        if (clock(1)) StageOpeningHouses(self, other, " budilings?");
        if (clock(1))
            for (const int32_t row : {1, 2, 3, 5, 4, 7, 8, 9, 10, 11, 12, 13})
                StageKindCell(row, 2, 0);
        trace.Line(3);
        if (clock(2)) StageKindCell(10, 2, 0);
        if (clock(5)) StageKindCell(3, 2, 1);
        if (clock(5)) StageKindCell(7, 2, 1);
        if (clock(8)) StageKindCell(5, 2, 1);
        if (clock(10)) StageRoyalVisit(self, other, Object::obj_princess_001, false);
        // Every release waits on the princess, also the queen's and the king's.
        if (clock(11)) StageRoyalGone(self, other, Object::obj_princess_001);
        if (clock(20)) Royal(self, other, Object::obj_queen_001);
        if (clock(21)) StageRoyalGone(self, other, Object::obj_princess_001);
        if (clock(30)) Royal(self, other, Object::obj_king_001);
        if (clock(31)) StageRoyalGone(self, other, Object::obj_princess_001);
    }
    trace.Line(4);
    // Outside the else, so these three rows are also handed to the spawner on calls that just
    // count down.
    for (const int32_t row : {1, 8, 15})
        CallScript(Script::scr_entity_spawn, self, other, {row});
    return result;
}
