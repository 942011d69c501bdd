// The test room's keys that both its controller and the older prototype monster answer.
#pragma once

#include "game/Game.h"

// A warning text of a random colour and wording.
void TestRoomWarning(CInstance*& self, CInstance*& other);
// A random asset size class, after which every instance picks its sprites again.
void TestRoomAssetShuffle(CInstance*& self, CInstance*& other);
// The prototype monsters' wander cycle: entry, then the per-step case, which runs only on a turn.
void TestRoomWander(CInstance* self, CInstance* other, bool turn);
// User event 0 of the prototypes: the monster and peasant variants of the current size, one of them shown.
void TestRoomPickSprite(CInstance* self, CInstance* other);
