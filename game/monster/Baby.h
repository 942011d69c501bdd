// The sections of a baby monster's Step, one function each; all run on the baby (self).
#pragma once

#include "game/Game.h"
#include "game/entities/ComponentFlags.h"
#include "game/entities/EntityKinds.h"

// The main state's entries, then its per-step work.
void BabyStateEntries(CInstance*& self, CInstance*& other);
void BabyStates(CInstance*& self, CInstance*& other);
// The fire breath beside the main state.
void BabyAttackMachine(CInstance*& self, CInstance*& other);
// Keeping up with the monster, the target and the next move.
void BabyDecisions(CInstance*& self, CInstance*& other);

// Turns the baby towards every instance the target names, the last one deciding.
void BabyFace(CInstance*& self, CInstance*& other, const Game::Value& target);

inline double BabyReal(CInstance* self, const VariableSlotRecord& variable) { return Game::GetReal(self, variable); }
inline bool BabyOn(CInstance* self, const VariableSlotRecord& variable) { return Game::Get(self, variable).Truth(); }
inline bool BabyIs(CInstance* self, const VariableSlotRecord& state, const char* name)
{
    return Game::StateIs(self, state, name);
}
inline bool BabyHolds(CInstance* self, const VariableSlotRecord& state, const char* word)
{
    return StateHolds(self, state, word);
}
// An instance id or object index held in a value; noone for anything else.
inline int32_t BabyTarget(const Game::Value& v)
{
    return v.IsNumber() ? Game::ToIndex(v.Real()) : -4;
}
