// The catapult: idles or rolls towards its target and throws boulders at it whenever it is in a wide window.
// At global scope, where the variable records are declared.
#pragma once

#include "game/units/Units.h"

void CatapultStep(CInstance*& self, CInstance*& other);
