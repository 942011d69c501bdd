// The event built-ins: each reads its arguments and hands them to the event dispatch.
#include "Files/Object/Object_Function.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"

#include <cmath>

// An event kind or number that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32 bits)
// names no event: it is read as -1, which the lookup reports as an invalid event argument, where the plain
// integer getter would read 0 and name the Create event or the first number.
void F_EventPerform(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    const int32_t kind = ZVGetIndex(arguments, 0);
    const int32_t number = ZVGetIndex(arguments, 1);
    PerformInstanceEvent(self, other, kind, number);
}

void F_EventUser(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    // -1 is a user number too (Other 9): only a number that is no whole number names no event, and so does a
    // value that is no number, after its type error. A string or script object is converted once, its number
    // then tested as a real's is.
    int32_t n = -1;
    bool none = false;
    const uint32_t kind = arguments[0].Kind();
    if (kind == VALUE_STRING || kind == VALUE_OBJECT)
    {
        const double whole = std::trunc(ZVGetReal(arguments, 0));
        none = !(whole >= -2147483648.0 && whole < 2147483648.0);
        if (!none) n = int32_t(whole);
    }
    else
    {
        n = ZVGetIndex(arguments, 0);
        none = n == -1 && (!ZVIsNumber(arguments[0]) || !ZVFitsInt32(arguments, 0));
    }
    // A number near the limit names no event; it is held there rather than wrapped onto one.
    const int32_t number = none ? -1 : Int64_ClampInt32(int64_t(n) + EVENT_OTHER_USER0);
    PerformInstanceEvent(self, other, EVENT_OTHER, number);
}

void F_EventPerformObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    const int32_t object = ZVGetTarget(arguments, 0);
    const int32_t kind = ZVGetIndex(arguments, 1);
    const int32_t number = ZVGetIndex(arguments, 2);
    PerformObjectEvent(self, other, object, kind, number);
}

void F_EventInherited(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    // Only an object's event has a parent's version: a time-line moment's current object is a time line. Outside
    // every event (creation code at a room's start) the current event is what the last one left behind.
    if (g_PerformEventDepth <= 0) return;
    if (g_EventType < 0 || g_EventType >= OBJECT_EVENT_KINDS) return;
    CObject* object = FindObject(g_EventObject);
    if (object == nullptr) return;
    const int32_t parent = object->m_ParentIndex;
    if (parent < 0 || !Object_Exists(parent)) return;
    PerformObjectEvent(self, other, parent, g_EventType, g_EventNumber);
}
