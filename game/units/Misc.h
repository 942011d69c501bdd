// The animals and props of the village: cows and chickens that wander and can be eaten, and crates, barrels,
// hay, wagons and hay wagons that stand still. At global scope, where the variable records are declared.
#pragma once

#include "game/units/Units.h"

void MiscStep(CInstance*& self, CInstance*& other);
