// Pieces shared by the earlier per-step stage loops, which run on the stage controller in place of the live
// loop: the opening of a stage, the clock's debug line, the spawner calls and the spawn-table edits.
#pragma once

#include "game/Game.h"

#include <cstddef>

// Houses on free slots within the attempt budget, with the cloud layer made anew; `bailEnd` ends the
// message written in debug mode when the budget ran out.
void StageOpeningHouses(CInstance*& self, CInstance*& other, const char* bailEnd = " buildings?");

struct OpeningStyle
{
    bool pressWording;   // the eat prompts written out in full rather than from the language's words
    int32_t languageRow; // the language row that receives them; -1: the current one
    bool gamepadTest;    // the second line names the gamepad when one is connected
};
// The player's eat prompts and tutorial texts and the first wave of peasants.
void StageOpeningPlayer(CInstance*& self, CInstance*& other, const OpeningStyle& style);
// The spawn table back to peasants only.
void StageOnlyPeasants();
// The clock's value on the debug output: whenever it has changed, or in every pass.
void StageClockLine(CInstance* self, CInstance* other, bool always = false);
// The spawner for every kind these loops spawn, in their order.
void StageSpawnAll(CInstance* self, CInstance* other);
// A kind switched on with its count-down at 0 and the given interval multiplier.
void StageKindOn(int32_t row, double multiplier);

// One entry of a scripted timeline: at the clock value, an earlier kind's multiplier is reset (to
// `resetTo`, or the controller's default when negative), then a kind is switched on, with its count-down at
// 0 and the multiplier when that is not negative.
struct StageEntry
{
    double clock;
    int32_t resetRow; // -1: none
    double resetTo;
    int32_t row; // -1: none
    double multiplier;
};
void StageTimeline(CInstance* self, const StageEntry* entries, size_t count);
// The clock held while a royal is brought to a player standing still on the ground (and, when it matters,
// outside a rampage); the clock moves on when it comes.
void StageRoyalVisit(CInstance*& self, CInstance*& other, int32_t royal, bool rampageMatters);
// The pause ends once no royal of the kind is left.
void StageRoyalGone(CInstance* self, CInstance* other, int32_t royal);
// The three royal visits at 28, 33 and 40, each released at the next value.
void StageRoyals(CInstance*& self, CInstance*& other, bool rampageMatters);
// At clock values of 25 or more that are multiples of 4 the interval multipliers shrink by the factor.
void StageSpeedCut(CInstance* self, CInstance* other, double factor);
// `variable += 1` through the language's operator: a text is reported as "unable to add a number to string"
// and left as it was.
void StageCountUp(CInstance* instance, const VariableSlotRecord& variable);
// The instance an id names; a value that is no number, or no integer that fits, names none (never self).
inline int32_t StageInstance(const Game::Value& id)
{
    return id.IsNumber() ? Game::WithTarget(id.Real()) : -4;
}
inline void StageKindCell(int32_t row, int32_t column, const Game::Value& value)
{
    Game::SetGlobalAt(VAR(ENTITIES_ARRAY), row, column, value);
}
