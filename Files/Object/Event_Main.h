// Running events: the lookup through the parent chain, the one routine through which every event runs with
// its nesting limit, and the restricted phase while a room change is pending.
#pragma once

#include "Files/Base/RuntimeErrorReporting.h"

#include <cstdint>

class CEvent;
class CInstance;

// The stage counter: a stage takes the counter as its stamp and skips instances whose creation stamp, the
// counter's value when they were made, is greater.
extern uint64_t g_StageCounter;
inline uint64_t Event_TakeStageStamp()
{
    return g_StageCounter++;
}
// How many PerformEvent calls are running inside each other.
extern int32_t g_PerformEventDepth;
constexpr int32_t PERFORM_EVENT_DEPTH_MAX = 32;

// The event that an instance of the object runs; owner (when given) receives the index of the object whose
// table holds it. Null when nothing is found.
CEvent* Event_Find(int32_t objectIndex, int32_t kind, int32_t number, int32_t* owner);
// Runs that object's event on self; false when there is no such event.
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t kind, int32_t number);
// PerformEvent with self's object, under the restricted-phase rule; false for a null self.
bool PerformInstanceEvent(CInstance* self, CInstance* other, int32_t kind, int32_t number);
// PerformEvent with the given object, under the restricted-phase rule; false for a null self.
bool PerformObjectEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t kind, int32_t number);
// Moves whenever an object's events or parent links may have changed (objects added or deleted, a parent set,
// an event cleared, the per-event lists rebuilt): a lookup kept under an earlier value is stale.
extern uint32_t g_EventTableStamp;
void Event_TablesChanged();

// One lookup kept across the instances of a stage's walk: the event that instances of objectIndex run.
struct EventLookup
{
    uint32_t stamp = 0;
    int32_t objectIndex = -1;
    int32_t owner = 0;
    bool valid = false;
    CEvent* event = nullptr;
};
// PerformEvent on an event already found, as the object `owner` holds it.
bool PerformFoundEvent(CInstance* self, CInstance* other, CEvent* event, int32_t owner, int32_t kind, int32_t number);
// PerformInstanceEvent that reuses the lookup kept in *lookup while self's object and the tables are the same;
// every call of one lookup must be for the same kind and number, on an instance (never null).
bool PerformInstanceEventKept(EventLookup* lookup, CInstance* self, CInstance* other, int32_t kind, int32_t number);

// Calls of event running into the modules above it, set once at start-up (Run_InstallBaseHooks). Unset, the
// room being played counts as not persistent.
struct EventHooks
{
    // Whether the room being played is persistent (false between rooms).
    bool (*RoomPersistent)() = nullptr;
};
extern EventHooks g_EventHooks;
