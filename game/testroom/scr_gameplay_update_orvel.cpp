// A stage loop with a full timeline: each kind arrives in a burst of short intervals and then almost stops
// (1000), three royal visits hold the clock, and late on the intervals halve at every fourth value.
#include "game/testroom/StageLoops.h"

#include <iterator>

using namespace Game;

GAME_SCRIPT(scr_gameplay_update_orvel)
{
    trace.Line(1);
    const double countdown = GetReal(self, VAR(timer_gameplay_mod));
    if (Greater(countdown, 0))
        Set(self, VAR(timer_gameplay_mod), countdown - 1);
    else
    {
        trace.Line(2);
        Set(self, VAR(timer_gameplay_mod), Get(self, VAR(timer_gameplay_mod_init)));
        if (!Get(self, VAR(timer_gameplay_pause)).Truth())
            StageCountUp(self, VAR(timer_gameplay));
        StageClockLine(self, other, true);
        const auto clock = [&](double value) { return Equal(GetReal(self, VAR(timer_gameplay)), value); };
        if (clock(1)) StageOpeningHouses(self, other);
        if (clock(1)) StageOnlyPeasants();
        trace.Line(3);
        static const StageEntry timeline[] = {
            {2, -1, 0, 2, 2},     {4, 2, 1000, 3, 2},      {6, 3, 1000, 4, -1},    {7, -1, 0, 5, 10},
            {9, 5, 1000, 12, 40}, {12, 12, 1000, 13, 100}, {13, 13, 1000, 8, -1},  {15, -1, 0, 7, -1},
            {18, -1, 0, 9, 10},   {22, 9, 1000, 10, 10},   {25, 10, 1000, 11, -1},
        };
        StageTimeline(self, timeline, std::size(timeline));
        StageRoyals(self, other, false);
        StageSpeedCut(self, other, 0.5);
    }
    trace.Line(4);
    StageSpawnAll(self, other);
    return result;
}
