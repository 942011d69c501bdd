// The spell-casters' missiles: the ice missile and the homing missile rise from their caster, chase their
// target and burst on it or on the ground. The ice one sounds, gives up after a while and freezes what it hits;
// the homing one leaves a fire trail. All run on the missile (self).
#pragma once

#include "game/Game.h"

void MissileCreate(CInstance*& self, CInstance*& other);
void MissileStep(CInstance*& self, CInstance*& other, bool ice);
void MissileDraw(CInstance*& self, CInstance*& other);
void MissileDestroy(CInstance*& self, CInstance*& other);
