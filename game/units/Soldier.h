// The foot soldiers: the knight's sword, the archer's arrows and the lancer's lances on one state machine and
// one decision block. At global scope, where the variable records are declared.
#pragma once

#include "game/units/Units.h"

enum class SoldierType
{
    Knight,
    Archer,
    Lancer
};

struct SoldierKind
{
    SoldierType type;
    int32_t row;
    double health;
    int32_t sprite25;
};

extern const SoldierKind kKnight, kArcher, kLancer;

void SoldierCreate(CInstance*& self, CInstance*& other);
void SoldierDestroy(CInstance*& self, CInstance*& other);
void SoldierStep(CInstance*& self, CInstance*& other, const SoldierKind& kind);
void SoldierDraw(CInstance*& self, CInstance*& other, const SoldierKind& kind);
