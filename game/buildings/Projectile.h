// What the village's projectiles share: arrows, lances and bolt spears fly one behaviour with their own
// values; the boulder borrows the rebuild, the auras and the debug box. All run on the projectile (self).
#pragma once

#include "game/Game.h"

struct ProjectileKind
{
    int32_t sprite; // for every art size
    // The arrow doubles its damage and sounds only inside the view; lances and bolt spears turn to a baby
    // monster in flight and hand their speed to what they hit.
    bool arrow;
    int32_t launchSound, secondSound;
    double pitchLow, pitchHigh, secondPitchLow, secondPitchHigh;
};

extern const ProjectileKind kArrow;
extern const ProjectileKind kLance;
extern const ProjectileKind kBoltSpear;

void ProjectileCreate(CInstance*& self, CInstance*& other);
void ProjectileStep(CInstance*& self, CInstance*& other, const ProjectileKind& kind);
// The skeleton for the projectile's sprite at the scale its shooter gave it, facing its way.
void ProjectileRebuild(CInstance*& self, CInstance*& other, int32_t sprite);
void ProjectileAuras(CInstance*& self, CInstance*& other);
// The attack rectangle, drawn in debug mode while the attack component shows it.
void DebugAttackBox(CInstance*& self, CInstance*& other);
