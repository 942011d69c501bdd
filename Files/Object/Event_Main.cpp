// Running events: lookup, the nesting limit, the current event and the restricted phase.
#include "Files/Object/Event_Main.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Platform/Assert.h"

int32_t g_PerformEventDepth = 0;
uint64_t g_StageCounter = 0;
uint32_t g_EventTableStamp = 0;
EventHooks g_EventHooks;

void Event_TablesChanged()
{
    ++g_EventTableStamp;
    Walk_Interrupt();
}

namespace
{
// Events running inside one another through PerformFoundEvent, and whether one of them met the nesting limit.
// Once it has, no event starts until they have all returned: the code after the refused one goes on, and a
// recursion that calls itself more than once would otherwise meet the limit 2^32 times over and never end.
int32_t s_EventsOpen = 0;
bool s_EventOverflowed = false;

// While a room request is pending only Create, Destroy, Alarm and Other events run, and only on persistent
// instances or in a persistent room.
bool RestrictedPhaseAllows(const CInstance* self, int32_t kind)
{
    if (RoomRequest == ROOM_REQUEST_NONE) return true;
    const bool persistent = (self != nullptr && self->m_Persistent) ||
                            (g_EventHooks.RoomPersistent != nullptr && g_EventHooks.RoomPersistent());
    if (!persistent) return false;
    return kind == EVENT_CREATE || kind == EVENT_DESTROY || kind == EVENT_ALARM || kind == EVENT_OTHER;
}
} // namespace

CEvent* Event_Find(int32_t objectIndex, int32_t kind, int32_t number, int32_t* owner)
{
    CObject* object = FindObject(objectIndex);
    if (object == nullptr) return nullptr;
    CObject* found = nullptr;
    CEvent* event = object->FindEvent(kind, number, &found);
    if (event != nullptr && owner != nullptr) *owner = found->m_Index;
    return event;
}

bool PerformFoundEvent(CInstance* self, CInstance* other, CEvent* event, int32_t owner, int32_t kind, int32_t number)
{
    if (s_EventOverflowed) return false;
    if (++g_PerformEventDepth > PERFORM_EVENT_DEPTH_MAX)
    {
        Error_ShowAction("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
                         true);
        --g_PerformEventDepth;
        s_EventOverflowed = s_EventsOpen > 0;
        return false;
    }
    ++s_EventsOpen;
    const int32_t savedType = g_EventType;
    const int32_t savedNumber = g_EventNumber;
    const int32_t savedObject = g_EventObject;
    g_EventType = kind;
    g_EventNumber = number;
    g_EventObject = owner;

    const bool result = event->Execute(self, other);

    --g_PerformEventDepth;
    if (--s_EventsOpen == 0) s_EventOverflowed = false;
    g_EventType = savedType;
    g_EventNumber = savedNumber;
    g_EventObject = savedObject;
    return result;
}

bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t kind, int32_t number)
{
    int32_t owner = objectIndex;
    CEvent* event = Event_Find(objectIndex, kind, number, &owner);
    if (event == nullptr) return false;
    return PerformFoundEvent(self, other, event, owner, kind, number);
}

bool PerformInstanceEventKept(EventLookup* lookup, CInstance* self, CInstance* other, int32_t kind, int32_t number)
{
    ZV_ASSERT(self != nullptr, "the event stages fire kept lookups only on the instances they walk");
    if (!RestrictedPhaseAllows(self, kind)) return false;
    const int32_t objectIndex = self->m_ObjectIndex;
    if (!lookup->valid || lookup->objectIndex != objectIndex || lookup->stamp != g_EventTableStamp)
    {
        lookup->owner = objectIndex;
        lookup->event = Event_Find(objectIndex, kind, number, &lookup->owner);
        lookup->objectIndex = objectIndex;
        lookup->stamp = g_EventTableStamp;
        lookup->valid = true;
    }
    if (lookup->event == nullptr) return false;
    return PerformFoundEvent(self, other, lookup->event, lookup->owner, kind, number);
}

bool PerformInstanceEvent(CInstance* self, CInstance* other, int32_t kind, int32_t number)
{
    if (self == nullptr) return false;
    if (!RestrictedPhaseAllows(self, kind)) return false;
    return PerformEvent(self, other, self->m_ObjectIndex, kind, number);
}

bool PerformObjectEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t kind, int32_t number)
{
    // An event's code runs on an instance: a built-in called with none (from a with-statement over a script
    // object) has nothing to run it on.
    if (self == nullptr) return false;
    if (!RestrictedPhaseAllows(self, kind)) return false;
    return PerformEvent(self, other, objectIndex, kind, number);
}

