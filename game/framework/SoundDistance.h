// The gain of a positional effect: 0.5 to 0.6 inside the view, falling by 0.1 per 100 pixels that the
// instance lies beyond the view's left or right edge; only the horizontal distance counts.
#pragma once

#include "game/Game.h"

#include <algorithm>
#include <cmath>

namespace Game
{

// The distance factor from the instance's x and the view's left edge and width.
inline double SoundDistanceFactor(double x, double viewLeft, double viewWidth)
{
    double factor = 0;
    if (Less(x, viewLeft)) factor = std::fabs(x - viewLeft) * 0.001;
    if (Greater(x, viewLeft + viewWidth)) factor = std::fabs(x - (viewLeft + viewWidth)) * 0.001;
    return factor;
}

} // namespace Game
