// The common villager and the three royals: one Step built from the same states, with the royals' camera
// hand-over, combat factors and guard-seeking run. At global scope, where the variable records are declared.
#pragma once

#include "game/units/Units.h"

struct VillagerKind
{
    bool royal;
    int32_t sprite25;
    // The royals' combat factors (0: the royal does not set that factor).
    double damageMod, defenseMod;
    // King and queen keep their protection until the camera is back on the monster.
    bool waitsForCamera;
    bool king;
    // The royal's label: language entry, colour and pointer sprite.
    int32_t labelEntry;
    double labelColour;
    int32_t pointer;
};

extern const VillagerKind kPeasant, kPrincess, kKing, kQueen;

void VillagerStep(CInstance*& self, CInstance*& other, const VillagerKind& kind);
void RoyalCreate(CInstance*& self, CInstance*& other);
void RoyalDestroy(CInstance*& self, CInstance*& other, const VillagerKind& kind);
void RoyalDraw(CInstance*& self, CInstance*& other, const VillagerKind& kind);
