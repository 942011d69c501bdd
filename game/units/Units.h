// The pieces that every villager and soldier Step is built from: the graphics-scale rebuild, the spawn-table
// counts, the off-stage cull, the animation requests, the particle blocks, motion and the tail, and the debug
// drawing of the units. At global scope, where the variable records are declared.
#pragma once

#include "game/Game.h"
#include "game/entities/EntityKinds.h"

#include <initializer_list>

// The particle effects a unit owns, in the order their scripts are called.
enum UnitEffect : unsigned
{
    EffectSmoking = 1u << 0,
    EffectBurning = 1u << 1,
    EffectDamageIncrease = 1u << 2,
    EffectDefenseIncrease = 1u << 3,
    EffectDamageDefense = 1u << 4,
    EffectDebris = 1u << 5,
};

// One row of an animation request table: the request and the skeleton animation it starts.
struct UnitAnimation
{
    const char* request;
    const char* animation;
};

inline bool UnitIs(CInstance* self, const char* state)
{
    return Game::StateIs(self, VAR(fsm_state), state);
}
inline bool UnitDying(CInstance* self)
{
    return StateHolds(self, VAR(fsm_state), "DIE");
}
inline bool UnitOn(CInstance* self, const VariableSlotRecord& flag) { return Game::Get(self, flag).Truth(); }

bool UnitExists(CInstance* self, CInstance* other, const Game::Value& target);
double UnitRandom(CInstance* self, CInstance* other, double n);
double UnitRandomRange(CInstance* self, CInstance* other, double low, double high);
double UnitRandomWhole(CInstance* self, CInstance* other, double low, double high);
// -1 or 1 with equal chance.
double UnitRandomFacing(CInstance* self, CInstance* other);

// The live count of a spawn-table row; a text there is kept, and counting it up reports the language's error.
void UnitCount(int32_t row, double change);
double UnitCell(int32_t row, int32_t column);

// The components of a fighting unit, in the order its set-up takes them: shown, animated at the image speed,
// walking at a pace drawn between its bounds, facing a random side, falling, colliding, shaking, leaving gibs,
// with the health given, paying 1 point and 50 health, edible, counting for the combo, attacking the monster
// with the damage given and thinking.
void UnitFighterComponents(CInstance* self, CInstance* other, double imageSpeed, double health, double attack);
// The end of a set-up: the effects' inits, the unit counted in its row and its warnings cleared.
void UnitCountIn(CInstance* self, CInstance* other, int32_t row, unsigned effects);
// Weakness and walking set up again with the unit's own values, which clears the hit flags and sets the pace
// back to its minimum.
void UnitRefresh(CInstance* self, CInstance* other);

// An idle unit waits out timer_ai, then sets off walking.
void UnitIdleCountdown(CInstance* self);
// The entry of dying: no more decisions, the fade-out with its rewards, and the death animation asked for.
void UnitDieEntry(CInstance* self, CInstance* other);
// The same for the units that no attack reaches any more while they fade: a blow does not knock them out of
// their death, and the monster cannot eat them a second time.
void UnitFadeOutEntry(CInstance* self, CInstance* other);
// Held in the monster's jaws; once eaten the unit is out of every attack's reach until it is gone.
void UnitEatenEntry(CInstance* self, CInstance* other);

// The wind-up of an attack on timer_attack: Counting while it runs down, Release on the step it reaches 0 (it
// then holds -1), Released on the steps after.
enum class UnitWindUp
{
    Counting,
    Release,
    Released
};
UnitWindUp UnitWindUpStep(CInstance* self);

// Block 1: the skeleton sprite for the current graphics scale, showing the animation and frame the unit showed
// (scr_skeleton_init keeps a unit turned to the left mirrored); runs paused or not.
void UnitSkeleton(CInstance* self, CInstance* other, std::initializer_list<int32_t> sprites);
// The surplus cull: once spawned and not dying, a unit of a row over its cap that stands more than three
// large rulers outside the stage lowers the count and destroys itself. True when it did.
bool UnitCull(CInstance* self, CInstance* other, int32_t row, bool spareBuilders = false);
// The first unit of its kind in a stage is moved just outside the view on the side the monster faces.
// True when this unit was the first.
bool UnitFirstPlacement(CInstance* self, CInstance* other, int32_t row);

// Requests of fsm_anim answered from the table; afterwards fsm_anim is "NONE" unless it then holds keep.
void UnitAnimations(CInstance* self, CInstance* other, std::initializer_list<UnitAnimation> table,
                    const char* keep = nullptr);

void UnitInitEffects(CInstance* self, CInstance* other, unsigned effects);
void UnitDeleteEffects(CInstance* self, CInstance* other, unsigned effects);
void UnitPauseEffects(CInstance* self, CInstance* other, unsigned effects);
// Fire from a point half the unit's height above its feet.
void UnitBurningPoint(CInstance* self, CInstance* other);
// The three buff auras, each over the region given as left, right, top, bottom.
void UnitAuras(CInstance* self, CInstance* other, double left, double right, double top, double bottom);
// Fire from the middle of the body and the three auras over its narrow middle.
void UnitBodyEffects(CInstance* self, CInstance* other);
// Shake, gravity with the unit's own factor, and the speed modifier.
void UnitMotion(CInstance* self, CInstance* other);
// When the stage's end sequence runs every unit that has started up and is not already dying starts to die.
void UnitEndingRule(CInstance* self, CInstance* other, bool truncate = false);
// The tail of a unit that leaves by the room's sides, run paused or not: visibility, the removal far off the
// room, the effects' pause and the ending rule.
void UnitOffscreenTail(CInstance* self, CInstance* other, unsigned effects, bool truncate = false);

// Face an instance by position: left when x is greater (or equal, with orEqual), else right.
void UnitFaceTowards(CInstance* self, CInstance* other, const Game::Value& target, bool orEqual = false);

// Whether an instance stands outside the horizontal extent of view 0.
bool UnitOutsideView(CInstance* self, const Game::Value& target);
// The nearest instance of the object when it lies in the view, else the monster.
Game::Value UnitNearestInView(CInstance* self, CInstance* other, int32_t object, const Game::Value& player);

// The entry of a hit: no decisions, angered, thrown away from a raging monster's blow or else at the unit's own
// speed, and tilted by the monster's blow.
void UnitBeingHitEntry(CInstance* self, CInstance* other);
// Each step of a hit: the tilt winds down; true once the unit has landed or the hit has run out, when its fire
// is put out and the tilt eases back.
bool UnitBeingHitRecovered(CInstance* self, CInstance* other);
// While charging, units of one kind standing on one another draw different speeds from time to time.
void UnitChargeSpacing(CInstance* self, CInstance* other);

// Debug drawing shared by the units. A unit first stepped in a pause is shown near the view before its start-up
// has given it a pace and an attack box, and draws neither.
void UnitHoverLabel(CInstance* self, CInstance* other);
void UnitMoveMarker(CInstance* self, CInstance* other);
void UnitAttackBox(CInstance* self, CInstance* other);
// The skeleton with the hover label, and in debug mode the move marker and the attack box.
void UnitDebugDraw(CInstance*& self, CInstance*& other);
