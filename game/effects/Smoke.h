// The smoke's two particle types: the dark smoke behind the owner and the lighter smoke in front.
#pragma once

#include "game/effects/Effects.h"

namespace Smoke
{
constexpr double DARK = 4210752, LIGHT = 12632256;

inline const ParticleSpec& Behind()
{
    static const ParticleSpec spec{Sprite::fx_smoke_001_001, false, false, false, 0, {1, 1.5, 0.001, 0},
                                   3, {DARK, DARK, 0}, 3, {0.25, 0.9, 0}, {1, 2, -0.001, 0}, {80, 100, 0, 0},
                                   {0.001, 270}, {0, 20, 1, 0}, false, false, {100, 400}};
    return spec;
}

inline const ParticleSpec& InFront()
{
    static const ParticleSpec spec{Sprite::fx_smoke_001_001, false, false, false, 0, {0.75, 1.5, -0.002, 0},
                                   3, {LIGHT, DARK, DARK}, 3, {0.25, 0.9, 0}, {1, 2, -0.001, 0}, {80, 100, 0, 0},
                                   {0.001, 270}, {0, 20, 1, 0}, false, false, {100, 400}};
    return spec;
}
} // namespace Smoke
