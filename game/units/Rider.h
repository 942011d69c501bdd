// The mounted lancer: wanders until the monster comes close or it is angered, then charges, stabbing as it
// goes. At global scope, where the variable records are declared.
#pragma once

#include "game/units/Units.h"

void RiderStep(CInstance*& self, CInstance*& other);
// A gallop still playing stops and gives its place among the stage's gallops back.
void RiderStopGallop(CInstance* self, CInstance* other);
