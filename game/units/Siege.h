// The siege engines: the catapult lobs boulders and the ballista bolt spears at a target in a wide window,
// idling or rolling towards it otherwise. At global scope, where the variable records are declared.
#pragma once

#include "game/units/Units.h"

enum class SiegeType
{
    Catapult,
    Ballista
};

void SiegeStep(CInstance*& self, CInstance*& other, SiegeType type);
