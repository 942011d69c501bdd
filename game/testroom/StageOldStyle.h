// The older stage loop's clock pass, shared with its test-time variant that counts down faster, writes the
// eat prompts into the English row and keeps to its own timeline.
#pragma once

#include "game/testroom/StageLoops.h"

#include <iterator>

struct OldStyleLoop
{
    double countdown; // per step
    OpeningStyle opening;
    const StageEntry* timeline;
    size_t entries;
    bool extendTimers; // the HUD timers gain time when the knights and the archers arrive
};

void StageOldStyleStep(CInstance*& self, CInstance*& other, const OldStyleLoop& loop);
