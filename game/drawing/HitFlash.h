// The hit look shared by the skeleton and sprite drawings: the tint of the main copy, and the additive red
// copy drawn on top while a hit's flash frames last.
#pragma once

#include "game/Game.h"

// At global scope: the slot records the helper macros name are global.
constexpr double kHitFlashRed = 255;

// Black while the stage rampages, red while hit, white otherwise.
inline double HitFlashTint(CInstance* self)
{
    using namespace Game;
    if (GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth()) return 0;
    return Get(self, VAR(is_hit)).Truth() ? kHitFlashRed : 16777215;
}

// One frame of an entity's flash: `draw` draws the red copy (in additive blending) while frames are left;
// once they have run out the hit ends and the counter is ready for the next one.
template <typename Draw> void HitFlashStep(CInstance*& self, CInstance*& other, Draw draw)
{
    using namespace Game;
    if (!Get(self, VAR(is_hit)).Truth()) return;
    const double left = GetReal(self, VAR(timer_is_hit));
    if (Greater(left, 0))
    {
        Set(self, VAR(timer_is_hit), left - 1);
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        draw(kHitFlashRed);
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
        return;
    }
    Set(self, VAR(timer_is_hit), 5);
    Set(self, VAR(is_hit), 0);
}
