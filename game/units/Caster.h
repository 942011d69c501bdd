// The spell casters: the wizard charges and throws ice, the priestess wanders and shields herself. One state
// machine, told apart where they differ. At global scope, where the variable records are declared.
#pragma once

#include "game/units/Units.h"

enum class CasterType
{
    Wizard,
    Priestess
};

void CasterCreate(CInstance*& self, CInstance*& other);
void CasterDestroy(CInstance*& self, CInstance*& other);
void CasterStep(CInstance*& self, CInstance*& other, CasterType type);
