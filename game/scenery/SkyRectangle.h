// The rectangle that covers the whole sky of a stage, a medium ruler beyond the room on every side and up to
// the higher of the room's and the stage's tops.
#pragma once

#include "game/Game.h"

#include <algorithm>

struct SkyRectangle
{
    double left, top, right, bottom;
};

inline SkyRectangle SkyBounds()
{
    using namespace Game;
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
    return {GetGlobalReal(VAR(ROOM_LEFT)) - medium,
            std::min(GetGlobalReal(VAR(ROOM_TOP)) - medium, GetGlobalReal(VAR(STAGE_TOP)) - medium),
            GetGlobalReal(VAR(ROOM_RIGHT)) + medium, GetGlobalReal(VAR(ROOM_BOTTOM)) + medium};
}
