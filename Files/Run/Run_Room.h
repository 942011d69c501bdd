// The run state that instance targets need: the current room, with the run loop's queues of instances whose
// object, depth or activation changed in this stage (Files/Instance/InstanceQueue.h).
#pragma once

#include "Files/Base/RunConfig.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceQueue.h"

#include <cstdint>

void Run_SetCurrentRoom(CRoom* room);
// Whether the room being played is persistent: false between rooms.
bool Run_RoomIsPersistent();
// Fires the event on every live instance of the current room, each as both self and other.
void PerformEventAll(int32_t kind, int32_t number);

// The first active instance of the current room's active list, null when there is none.
CInstance* Run_FirstActiveInstance();

// A sprite changed under the instances (its origin, box, precision or image, or its deletion): each one of the
// room being played and of the kept rooms, active or deactivated, showing it or taking its mask from it works
// its box out again before its next use.
void Run_MarkInstancesOfSprite(int32_t sprite);
