// The two earlier copies of the player's monster, the flightless one and the older one: one body of code
// with the points where they differ chosen by the flag.
#pragma once

#include "game/monster/Monster.h"

struct MonsterVariant
{
    bool old; // the older copy; the flightless one otherwise
};

void VariantCreate(CInstance*& self, CInstance*& other, const MonsterVariant& variant);
void VariantStep(CInstance*& self, CInstance*& other, const MonsterVariant& variant);
void VariantDraw(CInstance*& self, CInstance*& other);
void VariantDrawGui(CInstance*& self, CInstance*& other, const MonsterVariant& variant);
