// A test-time form of the older stage loop: a faster clock, the eat prompts always in English, the second
// tutorial line without a gamepad form, and its own timeline.
#include "game/testroom/StageOldStyle.h"

using namespace Game;

GAME_SCRIPT(scr_gameplay_update_preTest)
{
    trace.Line(1);
    static const StageEntry timeline[] = {
        {3, -1, 0, 2, 2},   {5, 2, -1, 3, 2},      {6, 3, -1, 4, -1},    {7, -1, 0, 5, 10},
        {9, 5, -1, 12, 40}, {12, 12, -1, 13, 100}, {13, 13, -1, 8, -1},  {15, -1, 0, 7, -1},
        {18, -1, 0, 9, 10}, {22, 9, -1, 10, 10},   {25, 10, -1, 11, -1},
    };
    constexpr int32_t kEnglish = 3;
    StageOldStyleStep(self, other, {2, {true, kEnglish, false}, timeline, std::size(timeline), false});
    return result;
}
