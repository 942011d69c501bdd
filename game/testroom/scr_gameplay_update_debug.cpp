// A stage loop for trying the spawner out: every kind on from clock 2, and from 6 the clock held at 5 and 6
// with no wait between spawns.
#include "game/testroom/StageLoops.h"

#include <iterator>

using namespace Game;

// Counts timer_gameplay up once per elapsed countdown and acts on the value it then has, with the
// spawner run on every call whatever the countdown does. Inside a pass the order matters: the
// clock advances first, the timeline and the switches follow, and the reset to 5 comes last.
GAME_SCRIPT(scr_gameplay_update_debug)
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
            {2, -1, 0, 2, -1},  {3, -1, 0, 3, -1},   {4, -1, 0, 4, -1},   {5, -1, 0, 5, -1},
            {6, -1, 0, 12, -1}, {9, -1, 0, 13, -1},  {12, -1, 0, 8, -1},  {13, -1, 0, 7, -1},
            {15, -1, 0, 9, -1}, {18, -1, 0, 10, -1}, {20, -1, 0, 11, -1},
        };
        StageTimeline(self, timeline, std::size(timeline));
        // Follows StageTimeline, so at clock 2 these twelve rows are switched on whatever the
        // timeline has just done for one of them.
        if (clock(2))
            for (const int32_t row : {1, 2, 3, 5, 4, 7, 8, 9, 10, 11, 12, 13})
                StageKindCell(row, 2, 1);
        if (!Less(GetReal(self, VAR(timer_gameplay)), 6))
        {
            Call(BUILTIN(show_debug_message), self, other, {"Speed cut"});
            for (const int32_t row : {2, 3, 4, 5, 12, 13, 8, 7, 9, 10, 11})
                StageKindCell(row, 8, 0);
            // The next unpaused pass counts 5 up to 6 and lands here again, so the cut is applied
            // anew in every such pass.
            Set(self, VAR(timer_gameplay), 5);
        }
    }
    trace.Line(4);
    StageSpawnAll(self, other);
    return result;
}
