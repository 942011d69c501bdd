// The compiled game's link record, filled from the generated tables. Kept apart from
// CompiledGameLink_Init so that a test program with its own link function can still load the game.
#pragma once

#include "Files/Code/Code_Compiled.h"

void SkarnholdGameLink_Init(CompiledGameLink* link);
