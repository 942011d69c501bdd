// What the village's buildings share: their values side by side, and the pieces of their Step that each
// building's event strings together in its own order. All run on the building (self); other is kept.
#pragma once

#include "game/Game.h"

struct BuildingKind
{
    // Skeleton sprites for the art sizes 100, 50, 25 and 15.
    int32_t sprites[4];
    int32_t row; // of the spawn table
    double health[3];
    double imageSpeed;
    bool randomFacing;
    double rewardScore;
    int32_t debrisSprite;
    // The house throws its debris with its own motion, from an ellipse down to its foot.
    bool houseDebris;
    double smokeFactor;
    enum class HitAnimation
    {
        Idle,
        Replay,
        None
    } hitAnimation;
    // The house is back on its feet when it lands; the others wait out the 100 steps.
    bool backOnLanding;
    // House, barracks and tower: a fall counts toward the achievement, death lets peasants out and counts.
    bool counts;
    // The turret alone owns the damage-increase aura.
    bool damageAura;
};

extern const BuildingKind kHouse;
extern const BuildingKind kBarracks;
extern const BuildingKind kTower;
extern const BuildingKind kTurret;
extern const BuildingKind kWall;

// Step pieces, in the order a building's Step runs them.
void BuildingSkeleton(CInstance*& self, CInstance*& other, const BuildingKind& kind);
// The skeleton rebuilt from the sprites for the art sizes 100, 50, 25 and 15, showing the look it had.
void BuildingRebuild(CInstance*& self, CInstance*& other, const int32_t (&sprites)[4]);
bool GameplayPaused();
// Start-up: the components up to the weakness, then (after the building's own additions) its effects.
void BuildingStartComponents(CInstance*& self, CInstance*& other, const BuildingKind& kind);
void BuildingStartEffects(CInstance*& self, CInstance*& other, const BuildingKind& kind);
void BuildingStartDone(CInstance*& self);
// Debris of the given sprite, burst by hits, in the building's own emitter region.
void BuildingDebris(CInstance*& self, CInstance*& other, const BuildingKind& kind);
void BuildingHit(CInstance*& self, CInstance*& other, const BuildingKind& kind);
// The first items of a hit (the state script, the lean impulse, the damage factor and the shake); the floor
// spike, which never leans, takes no lean impulse.
void BuildingHitShake(CInstance*& self, CInstance*& other, bool lean = true);
void BuildingHitSoundAndDebris(CInstance*& self, CInstance*& other);
void BuildingReeling(CInstance*& self, CInstance*& other, const BuildingKind& kind);
void BuildingLean(CInstance*& self);
void BuildingAnimations(CInstance*& self, CInstance*& other, const BuildingKind& kind);
void BuildingInvincibility(CInstance*& self);
void BuildingEffects(CInstance*& self, CInstance*& other, double smokeFactor);
void BuildingAurasAndMotion(CInstance*& self, CInstance*& other, bool damageAura);
// The tail (run also while paused): visibility, leaving rule, effect pauses, ending rule.
void BuildingTail(CInstance*& self, CInstance*& other, const BuildingKind& kind);
void BuildingLeavingRule(CInstance*& self, CInstance*& other);
void BuildingEndingRule(CInstance*& self);
// Whatever dies, from a hit or at the stage's end, can be hit no more.
void BuildingBeyondHarm(CInstance* self);
// Death of a house, barracks or tower: the ruin stays and the stage counts it.
void BuildingDeath(CInstance*& self, CInstance*& other, const BuildingKind& kind);
// The ground tile under the building may start a new site after its cool-down.
void BuildingFreeSlot(CInstance*& self, CInstance*& other);
void BuildingReleasePeasants(CInstance*& self, CInstance*& other);
void BuildingDestroy(CInstance*& self, CInstance*& other, bool damageAura);
void BuildingDebugDraw(CInstance*& self, CInstance*& other);
// The label with the instance's id, object, state and animation request, shown while the mouse is over it.
void HoverLabel(CInstance*& self, CInstance*& other);

// The whole Step of a house, barracks or tower: the start-up with the building's own additions, its work
// while idle and its ruin's work (either may be null).
using BuildingWork = void (*)(CInstance*& self, CInstance*& other);
void BuildingStep(CInstance*& self, CInstance*& other, const BuildingKind& kind, BuildingWork additions,
                  BuildingWork idleWork, BuildingWork ruinWork);

// Turret and wall: the attack and AI switches, the idle entry (which clears a hit's marks and asks for the
// idle look again) and a death that fades the building out without counting it.
void BuildingArm(CInstance*& self, CInstance*& other);
void BuildingIdleReady(CInstance*& self, CInstance*& other, double timerStep);
void BuildingFade(CInstance*& self, CInstance*& other, int32_t row);
// The fire put out, and its crackle with it.
void BuildingFireOut(CInstance*& self, CInstance*& other);

// Barracks and tower: a unit of a weighted kind sent from the building's place.
void BuildingFirstSendSoon(CInstance*& self, CInstance*& other);
void BuildingSendUnits(CInstance*& self, CInstance*& other);

// The spawn table's cell [row, column].
double EntitiesCell(int32_t row, int32_t column);
void EntitiesAdd(int32_t row, int32_t column, double amount);
