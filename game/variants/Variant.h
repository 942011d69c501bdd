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

// The sections of the Step after walking, in the order it runs them.
void VariantRampage(CInstance*& self, CInstance*& other);
void VariantJumpMachine(CInstance*& self, CInstance*& other, const MonsterVariant& variant);
void VariantDashStart(CInstance*& self, CInstance*& other, const MonsterVariant& variant);
void VariantAttackMachine(CInstance*& self, CInstance*& other, const MonsterVariant& variant);
void VariantDashContact(CInstance*& self, CInstance*& other);
void VariantTutorial(CInstance*& self, CInstance*& other, const MonsterVariant& variant);

// The ground test these copies make before eating and contact attacks, through the old collision helper.
bool VariantColliding(CInstance* self, CInstance* other, double dx, double dy);
