// What the village's projectiles share: arrows, lances and bolt spears fly one behaviour with their own
// values; the boulder borrows the rebuild, the auras and the debug box. All run on the projectile (self).
#pragma once

#include "game/Game.h"

#include <initializer_list>
#include <utility>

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

// A particle system and one of its emitters, by the variables that hold them.
using Emitter = std::pair<const VariableSlotRecord*, const VariableSlotRecord*>;

void ProjectileCreate(CInstance*& self, CInstance*& other);
// The components of a thrown projectile's flight, from the values its shooter gave it.
void ProjectileFlightInit(CInstance*& self, CInstance*& other, bool collides);
void ProjectileStep(CInstance*& self, CInstance*& other, const ProjectileKind& kind);
// The skeleton for the projectile's sprite at the scale its shooter gave it, facing its way.
void ProjectileRebuild(CInstance*& self, CInstance*& other, int32_t sprite);
void ProjectileAuras(CInstance*& self, CInstance*& other);
double BoxWidth(CInstance* self);
double BoxHeight(CInstance* self);
// The impact of a boulder or a missile: it drifts on slowly, its effects stop being fed (a burning one gives
// its particles 100 steps to die away) and its attack is re-armed; it then waits, invisible, in
// "HIT GROUND [EXE]".
void BurstOnImpact(CInstance*& self, CInstance*& other);
// The wait after the impact: timer_part runs down, then the emitters go, and the projectile with the last of
// them. True while the projectile still exists.
bool DieAwayAfterImpact(CInstance*& self, CInstance*& other, std::initializer_list<Emitter> emitters);
// Flames that start at the projectile's origin.
void FlamesAtOrigin(CInstance* self);
// The attack rectangle, drawn in debug mode while the attack component shows it.
void DebugAttackBox(CInstance*& self, CInstance*& other);
