// An older stage loop with its own timeline: the opening, a wait for the first rampage, then the kinds
// switched on one by one, three royal visits that hold the clock, and ever shorter spawn intervals late on.
#include "game/testroom/StageOldStyle.h"

using namespace Game;

GAME_SCRIPT(scr_gameplay_update_oldStyle)
{
    trace.Line(1);
    // Each kind arrives with short intervals and returns to the usual ones when the next arrives.
    static const StageEntry timeline[] = {
        {3, -1, 0, 2, 2},    {5, 2, -1, 3, 2},      {7, 3, -1, 4, -1},    {9, -1, 0, 5, 10},
        {11, 5, -1, 12, 40}, {13, 12, -1, 9, 10},   {15, 9, -1, 8, -1},   {17, -1, 0, 7, -1},
        {19, -1, 0, 10, 10}, {21, 10, -1, 13, 100}, {23, 13, -1, 11, -1},
    };
    StageOldStyleStep(self, other, {3, {true, -1, true}, timeline, std::size(timeline), true});
    return result;
}
