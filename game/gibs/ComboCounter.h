// The combo counter and its earlier form: one Create, one room Draw and one two-dispatch Step, with the
// counter's own spawn, end test, exit, pay-out and GUI drawing chosen by the flag. All run on the counter.
#pragma once

#include "game/Game.h"

void ComboCounterCreate(CInstance*& self, CInstance*& other);
void ComboCounterStep(CInstance*& self, CInstance*& other, bool earlier);
void ComboCounterDrawGui(CInstance*& self, CInstance*& other, bool earlier);
void ComboCounterDrawRoom(CInstance*& self, CInstance*& other);
