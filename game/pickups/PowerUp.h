// The three power-ups: the meat's life cycle with a timer of free use in place of the healing, a banner in
// place of nothing, and an additive glow for a sprite.
#pragma once

#include "game/pickups/Pickup.h"

struct PowerUpKind
{
    int32_t sprite;
    const VariableSlotRecord& timer; // of the monster
    const char* type;                // of the banner
    double colour;
    double blendMode;
    bool faintCopy; // a plain copy at a quarter alpha under the glow
};

extern const PowerUpKind kPowerUpDash;
extern const PowerUpKind kPowerUpJump;
extern const PowerUpKind kPowerUpAttackFire;

void PowerUpStep(CInstance*& self, CInstance*& other, const PowerUpKind& kind);
void PowerUpDraw(CInstance*& self, CInstance*& other, const PowerUpKind& kind);
