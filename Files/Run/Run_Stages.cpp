// The event stages of a frame. Every walk reads the next node before an event fires, so an instance may
// remove itself, and skips instances made after the stage began.
#include "Files/Run/Run_Stages.h"

#include "Files/Base/FrameServices.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/Http.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Instance/Run_Walk.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
inline bool Eligible(const CInstance* instance, uint64_t stamp)
{
    return !instance->m_Marked && !instance->m_Deactivated && instance->m_CreationStamp <= stamp;
}

// The place of a walk along an object list. A list holds object indices in ascending order and is rebuilt in
// place when an event changes the tables (a parent set, an event cleared): the walk then goes on at the first
// object after the one it walked last, so that no object's instances run twice in the stage and none after
// it is passed over.
class ListWalk
{
public:
    explicit ListWalk(const ObjectEventList& list) : m_List(list) {}
    bool Next(int32_t* i)
    {
        int32_t next = *i + 1;
        if (g_EventTableStamp != m_Tables)
        {
            m_Tables = g_EventTableStamp;
            next = int32_t(std::upper_bound(m_List.m_pItems, m_List.m_pItems + m_List.m_Count, m_Last) - m_List.m_pItems);
        }
        if (next >= m_List.m_Count) return false;
        *i = next;
        m_Last = m_List.m_pItems[next];
        return true;
    }

private:
    const ObjectEventList& m_List;
    uint32_t m_Tables = g_EventTableStamp;
    int32_t m_Last = -1;
};

// The common walk over list (kind, number); fire(instance) decides and fires.
template <typename Fire> void WalkList(int32_t kind, int32_t number, uint64_t stamp, Fire fire)
{
    const ObjectEventList& list = ObjectLists[kind][number];
    ListWalk walk(list);
    for (int32_t i = -1; walk.Next(&i);)
    {
        CObject* object = FindObject(list.m_pItems[i]);
        if (object == nullptr) continue;
        Walk_Object(object,
                    [&](CInstance* instance)
                    {
                        if (Eligible(instance, stamp)) fire(instance);
                    });
    }
}

// One object of a standing dispatch list: the event its instances run, the object that holds it, and the
// function when the event is compiled code.
struct DispatchEntry
{
    int32_t objectIndex;
    int32_t owner;
    CEvent* event;
    PFUNC_EVENT function;
};

// The objects of list (kind, number) with their events resolved through the parent chains, held from frame
// to frame and resolved again only when the event tables or the list change.
struct DispatchList
{
    bool built = false;
    uint32_t stamp = 0;
    const int32_t* items = nullptr;
    int32_t count = 0;
    std::vector<DispatchEntry> entries;
};
DispatchList s_Dispatch[OBJECT_EVENT_KINDS][EVENT_NUMBERS];

// What CEvent::Execute calls straight for compiled code; null when the event runs any other way.
PFUNC_EVENT CompiledFunction(const CEvent* event)
{
    const CCode* code = event->m_pCode;
    if (code == nullptr || code->m_pEntry == nullptr) return nullptr;
    if (code->m_Kind != CODE_KIND_CODE && code->m_Kind != CODE_KIND_CODE_FLAGGED) return nullptr;
    return code->m_pEntry->pFunc;
}

const DispatchList& StandingDispatch(int32_t kind, int32_t number)
{
    DispatchList& d = s_Dispatch[kind][number];
    const ObjectEventList& list = ObjectLists[kind][number];
    if (d.built && d.stamp == g_EventTableStamp && d.items == list.m_pItems && d.count == list.m_Count) return d;
    d.entries.clear();
    for (int32_t i = 0; i < list.m_Count; ++i)
    {
        DispatchEntry entry{list.m_pItems[i], list.m_pItems[i], nullptr, nullptr};
        entry.event = Event_Find(entry.objectIndex, kind, number, &entry.owner);
        if (entry.event != nullptr) entry.function = CompiledFunction(entry.event);
        d.entries.push_back(entry);
    }
    d.built = true;
    d.stamp = g_EventTableStamp;
    d.items = list.m_pItems;
    d.count = list.m_Count;
    return d;
}

// PerformFoundEvent with CEvent::Execute for compiled code, inline, for a run of instances of one object: the
// nesting count, the current event and the action-relative flag are set on entering the run and come back on
// leaving it, so that each call in between sees and leaves them exactly as a call of its own would.
class CompiledRun
{
public:
    CompiledRun(const DispatchEntry& entry, int32_t kind, int32_t number)
        : m_Function(entry.function),
          m_CodeIndex(entry.event->m_pCode->m_CodeIndex), m_Event{kind, number, entry.owner, false}
    {
        Enter();
    }
    ~CompiledRun() { Leave(); }
    CompiledRun(const CompiledRun&) = delete;
    CompiledRun& operator=(const CompiledRun&) = delete;

    // The nesting count is one up while the run is entered: the limit is checked against the count outside it.
    static bool DepthAllows() { return g_PerformEventDepth <= PERFORM_EVENT_DEPTH_MAX; }

    // Only while code may run: the walk's test of the run checks it.
    void Call(CInstance* self)
    {
        // An event that changed the state without setting it back must not leak into the next call.
        g_EventState = m_Event;
        g_WatchError = false;
        if (g_ProfilerCollecting) [[unlikely]]
            Profiler_CallMarked(PROFILER_KIND_CODE, m_CodeIndex, m_Function, self, self);
        else
            m_Function(self, self);
    }

    // Around a call that is not part of the run: the state outside the run holds while it goes.
    void Leave()
    {
        g_EventState = m_Saved;
        --g_PerformEventDepth;
    }
    void Enter()
    {
        ++g_PerformEventDepth;
        m_Saved = g_EventState;
    }

private:
    PFUNC_EVENT m_Function;
    int32_t m_CodeIndex;
    EventState m_Event;
    EventState m_Saved{};
};

// Everything but the straight call: run.Leave, the general path, run.Enter. Kept out of line so that the walk
// below keeps what it needs in registers across its calls.
__attribute__((noinline)) void PerformOutsideRun(CompiledRun* run, EventLookup* lookup, CInstance* instance,
                                                 int32_t kind, int32_t number)
{
    run->Leave();
    PerformInstanceEventKept(lookup, instance, instance, kind, number);
    run->Enter();
}

// Walk_Object for one object whose event is compiled code, written out so that an instance costs its tests
// and its call and little more. Neither Eligible nor the test changes a list, so only an instance that fired
// is followed by the check of the lists. Whatever else would stop the straight calls (a change of the event
// tables, a room request, code stopped from running) interrupts the walk, and the nesting count is the same after each call as before
// it: while the walk goes on along its array, what allowed the first call allows the next.
template <typename Test>
void FireCompiledRun(const CObject* object, const DispatchEntry& entry, int32_t kind, int32_t number, uint64_t stamp,
                     uint32_t tables, EventLookup* lookup, Test& test)
{
    CInstance* const* instances = nullptr;
    CObjectInstanceNode* const* nodes = nullptr;
    int32_t count = 0;
    Walk_TakeObject(object, &instances, &nodes, &count);
    const uint32_t generation = g_WalkArrayGeneration;
    CompiledRun run(entry, kind, number);
    const auto straight = [&]
    {
        return g_EventTableStamp == tables && RoomRequest == ROOM_REQUEST_NONE && CompiledRun::DepthAllows() &&
               g_CodeMayRun;
    };
    const auto fire = [&](CInstance* instance)
    {
        if (instance->m_ObjectIndex == entry.objectIndex && straight())
            run.Call(instance);
        else
            PerformOutsideRun(&run, lookup, instance, kind, number);
    };
    // No instance has the smallest index: while the calls may not be straight, every instance goes outside.
    const int32_t objectIndex = straight() ? entry.objectIndex : std::numeric_limits<int32_t>::min();
    for (int32_t i = 0; i < count; ++i)
    {
        Walk_Prefetch<1>(instances[i + WALK_PREFETCH_DISTANCE]);
        CInstance* instance = instances[i];
        if (!Eligible(instance, stamp) || !test(instance)) continue;
        // Read before the call, which may have the array taken again.
        CObjectInstanceNode* next = nodes[i + 1];
        if (instance->m_ObjectIndex == objectIndex)
            run.Call(instance);
        else
            PerformOutsideRun(&run, lookup, instance, kind, number);
        if (g_WalkArrayGeneration == generation) continue;
        Walk_ObjectLinksFrom(next,
                             [&](CInstance* later)
                             {
                                 if (Eligible(later, stamp) && test(later)) fire(later);
                             });
        return;
    }
}

// Fires (kind, number) on every eligible instance of its list that passes the test. While the tables stay as
// the standing list found them, no room change is pending and the nesting limit is not near, compiled code
// is called straight from the list; anything else takes the general path with its lookup and checks.
template <typename Test> void FireListIf(int32_t kind, int32_t number, Test test)
{
    const ObjectEventList& list = ObjectLists[kind][number];
    // Taken even when nothing fires: Mouse Enter and Leave test only instances made before the stamp taken last,
    // so a list with no objects must still mark that the stages before it have passed.
    const uint64_t stamp = Event_TakeStageStamp();
    if (list.m_Count == 0) return;
    const DispatchList& standing = StandingDispatch(kind, number);
    const uint32_t tables = g_EventTableStamp;
    EventLookup lookup;
    ListWalk walk(list);
    for (int32_t i = -1; walk.Next(&i);)
    {
        CObject* object = FindObject(list.m_pItems[i]);
        if (object == nullptr) continue;
        // Copied: an event that changes the tables may have the standing list rebuilt while this walk goes on.
        DispatchEntry entry{-1, -1, nullptr, nullptr};
        if (g_EventTableStamp == tables && size_t(i) < standing.entries.size() &&
            standing.entries[size_t(i)].objectIndex == list.m_pItems[i])
            entry = standing.entries[size_t(i)];
        if (entry.function == nullptr)
        {
            Walk_Object(object,
                        [&](CInstance* instance)
                        {
                            if (Eligible(instance, stamp) && test(instance))
                                PerformInstanceEventKept(&lookup, instance, instance, kind, number);
                        });
            continue;
        }
        FireCompiledRun(object, entry, kind, number, stamp, tables, &lookup, test);
    }
}

bool HasShape(CInstance* instance)
{
    if (!Sprite_Exists(instance->m_SpriteIndex) && !Sprite_Exists(instance->m_MaskIndex)) return false;
    if (instance->m_BBoxDirty) instance->ComputeBoundingBox();
    return true;
}

bool InsideRoom(CInstance* instance, float rw, float rh)
{
    if (HasShape(instance))
        return float(instance->m_BBoxRight) >= 0 && float(instance->m_BBoxLeft) <= rw &&
               float(instance->m_BBoxBottom) >= 0 && float(instance->m_BBoxTop) <= rh;
    return instance->m_X >= 0 && instance->m_X <= rw && instance->m_Y >= 0 && instance->m_Y <= rh;
}

bool CrossesBoundary(CInstance* instance, float rw, float rh)
{
    if (HasShape(instance))
        return !(float(instance->m_BBoxLeft) >= 0 && float(instance->m_BBoxRight) <= rw &&
                 float(instance->m_BBoxTop) >= 0 && float(instance->m_BBoxBottom) <= rh);
    // Written as the test for inside, so that a place that is no number lies outside.
    return !(instance->m_X >= 0 && instance->m_X <= rw && instance->m_Y >= 0 && instance->m_Y <= rh);
}

struct ViewRect
{
    float left, top, right, bottom;
};

// The rectangle of view v in room pixels, rounded to the nearest with halves to even; false when the view is
// not visible. A view of a negative width or height shows the same rectangle mirrored: its sides are swapped.
bool VisibleViewRect(int32_t v, ViewRect* rect)
{
    const RoomView* view = Run_Room->m_pViews[v];
    ZV_ASSERT(view != nullptr, "a room holds every view from construction until it is destroyed");
    if (!view->enabled) return false;
    *rect = {std::nearbyint(view->viewX), std::nearbyint(view->viewY), std::nearbyint(view->viewX + view->viewW),
             std::nearbyint(view->viewY + view->viewH)};
    if (rect->right < rect->left) std::swap(rect->left, rect->right);
    if (rect->bottom < rect->top) std::swap(rect->top, rect->bottom);
    return true;
}

bool PointInView(const CInstance* instance, const ViewRect& v)
{
    return v.left <= instance->m_X && instance->m_X <= v.right && v.top <= instance->m_Y && instance->m_Y <= v.bottom;
}

bool OutsideView(CInstance* instance, const ViewRect& v)
{
    if (HasShape(instance))
        return !(float(instance->m_BBoxRight) >= v.left && float(instance->m_BBoxLeft) <= v.right &&
                 float(instance->m_BBoxBottom) >= v.top && float(instance->m_BBoxTop) <= v.bottom);
    return !PointInView(instance, v);
}

bool CrossesView(CInstance* instance, const ViewRect& v)
{
    if (HasShape(instance))
        return !(float(instance->m_BBoxLeft) >= v.left && float(instance->m_BBoxRight) <= v.right &&
                 float(instance->m_BBoxTop) >= v.top && float(instance->m_BBoxBottom) <= v.bottom);
    return !PointInView(instance, v);
}

void BackToPrevious(CInstance* instance)
{
    instance->SetPosition(instance->m_XPrevious, instance->m_YPrevious);
    instance->ReturnToPreviousPathPosition();
}

void StepForward(CInstance* instance)
{
    instance->AdvancePath();
    instance->SetPosition(instance->m_X + instance->m_HSpeed, instance->m_Y + instance->m_VSpeed);
}

// One joystick: directions and buttons 1 to 8.
void FireJoystick(int32_t systemId, int32_t left, int32_t buttonBase)
{
    JoystickPosition position{};
    if (!Joystick_ReadPosition(systemId, &position)) return;
    if (position.x < 20000) Event_FireList(EVENT_MOUSE, left);
    if (position.x > 44000) Event_FireList(EVENT_MOUSE, left + 1);
    if (position.y < 20000) Event_FireList(EVENT_MOUSE, left + 2);
    if (position.y > 44000) Event_FireList(EVENT_MOUSE, left + 3);
    for (int32_t b = 1; b <= 8; ++b)
        if (position.buttons & (1u << (b - 1))) Event_FireList(EVENT_MOUSE, buttonBase + b);
}
} // namespace

void Event_FireList(int32_t kind, int32_t number)
{
    FireListIf(kind, number, [](CInstance*) { return true; });
}

void Event_FireListAtMouse(int32_t number)
{
    // An empty list fires nothing: the mouse's room position is not worked out for it, but its stamp is taken.
    if (ObjectLists[EVENT_MOUSE][number].m_Count == 0)
    {
        Event_TakeStageStamp();
        return;
    }
    int32_t roomX = 0, roomY = 0;
    Window_DeviceMouseToRoom(&roomX, &roomY, 0);
    const float mx = float(roomX);
    const float my = float(roomY);
    FireListIf(EVENT_MOUSE, number, [&](CInstance* instance) { return instance->CollidesWithPoint(mx, my, true); });
}

bool Event_IsAsyncNumber(int32_t number)
{
    return (number >= 60 && number <= 64) || number == 67 || (number >= 69 && number <= 75);
}

void Event_FireAsync(int32_t number)
{
    if (Event_IsAsyncNumber(number)) Event_FireOther(number);
}

void Event_FireOther(int32_t number)
{
    const uint64_t stamp = Event_TakeStageStamp();
    WalkList(EVENT_OTHER, number, stamp,
             [&](CInstance* instance)
             { PerformEvent(instance, instance, instance->m_ObjectIndex, EVENT_OTHER, number); });
}

void Event_DispatchStep(int32_t number)
{
    Profiler::BeginMarker(6, 4);
    Event_FireList(EVENT_STEP, number);
    Profiler::EndMarker();
}

void Event_DispatchAlarms()
{
    Profiler::BeginMarker(6, 8);
    const uint64_t stamp = Event_TakeStageStamp();
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
    {
        EventLookup lookup;
        WalkList(EVENT_ALARM, i, stamp,
                 [&](CInstance* instance)
                 {
                     int32_t& alarm = instance->m_Alarms[i];
                     if (alarm >= 0) --alarm;
                     if (alarm == 0) PerformInstanceEventKept(&lookup, instance, instance, EVENT_ALARM, i);
                 });
    }
    Profiler::EndMarker();
}

namespace
{
// Whether any of the keys from 8 up is set in the table, a word at a time.
bool AnyKeyFrom8(const uint8_t* table)
{
    uint64_t any = 0;
    for (int32_t k = 8; k < IO_KEY_COUNT; k += 8)
    {
        uint64_t word;
        std::memcpy(&word, table + k, sizeof word);
        any |= word;
    }
    return any != 0;
}
} // namespace

void Event_DispatchKeyboard()
{
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    // A frame with no key down, pressed or released has no key's list to fire.
    const bool anyKey =
        AnyKeyFrom8(IO_KeyTables.held) || AnyKeyFrom8(IO_KeyTables.pressed) || AnyKeyFrom8(IO_KeyTables.released);
    for (int32_t k = 8; anyKey && k < 256; ++k)
    {
        if (IO_KeyTables.held[k] || IO_KeyTables.pressed[k])
        {
            Event_FireList(EVENT_KEYBOARD, k);
            anyHeld = true;
        }
        if (IO_KeyTables.pressed[k])
        {
            Event_FireList(EVENT_KEYPRESS, k);
            anyPressed = true;
        }
        if (IO_KeyTables.released[k])
        {
            Event_FireList(EVENT_KEYRELEASE, k);
            anyReleased = true;
        }
    }
    Event_FireList(EVENT_KEYBOARD, anyHeld ? 1 : 0);
    Event_FireList(EVENT_KEYPRESS, anyPressed ? 1 : 0);
    Event_FireList(EVENT_KEYRELEASE, anyReleased ? 1 : 0);
}

void Event_DispatchJoystick()
{
    if (IO_JoystickWord & 0x10000u)
    {
        IO_JoystickWord &= ~0x10000u;
        for (int32_t id = 0; id < 2; ++id)
        {
            JoystickPosition position{};
            if (Joystick_ReadPosition(id, &position))
                IO_JoystickWord |= 1u << id;
            else
                IO_JoystickWord &= ~(1u << id);
        }
    }
    if ((IO_JoystickWord & 3u) == 0) return;
    if (IO_JoystickWord & 1u) FireJoystick(0, 16, 20);
    if (IO_JoystickWord & 2u) FireJoystick(1, 31, 35);
}

void Event_DispatchMouse()
{
    if (!IO_WindowVisible) return;
    Profiler::BeginMarker(6, 9);
    bool anyButton = false;
    for (int32_t b = 1; b <= 3; ++b)
    {
        if (IO_ButtonDown(b, 0) || IO_ButtonPressed(b, 0))
        {
            anyButton = true;
            Event_FireListAtMouse(b - 1);
            Event_FireList(EVENT_MOUSE, 49 + b);
        }
    }
    if (!anyButton) Event_FireListAtMouse(3);
    for (int32_t b = 1; b <= 3; ++b)
    {
        if (!IO_ButtonPressed(b, 0)) continue;
        Event_FireListAtMouse(b + 3);
        Event_FireList(EVENT_MOUSE, 12);
        Event_FireList(EVENT_MOUSE, 52 + b);
    }
    for (int32_t b = 1; b <= 3; ++b)
    {
        if (!IO_ButtonReleased(b, 0)) continue;
        Event_FireListAtMouse(b + 6);
        Event_FireList(EVENT_MOUSE, 13);
        Event_FireList(EVENT_MOUSE, 55 + b);
    }

    // Enter and leave: an instance in both lists is tested once, since the test moves its stamp up to S.
    const uint64_t stamp = Event_TakeStageStamp();
    // The mouse's room position is worked out only when some object has an enter or leave event.
    const bool anyEnterOrLeave = ObjectLists[EVENT_MOUSE][10].m_Count != 0 || ObjectLists[EVENT_MOUSE][11].m_Count != 0;
    int32_t roomX = 0, roomY = 0;
    if (anyEnterOrLeave) Window_DeviceMouseToRoom(&roomX, &roomY, 0);
    const float mx = float(roomX);
    const float my = float(roomY);
    for (int32_t number = 10; anyEnterOrLeave && number <= 11; ++number)
    {
        WalkList(EVENT_MOUSE, number, stamp,
                 [&](CInstance* instance)
                 {
                     if (instance->m_CreationStamp >= stamp) return;
                     instance->m_CreationStamp = stamp;
                     const int32_t v = instance->CollidesWithPoint(mx, my, true) ? 1 : 2;
                     instance->m_MouseState = ((v ^ (instance->m_MouseState & 3)) << 2) | v;
                 });
    }
    FireListIf(EVENT_MOUSE, 10, [](CInstance* instance) { return (instance->m_MouseState & 5) == 5; });
    FireListIf(EVENT_MOUSE, 11, [](CInstance* instance) { return (instance->m_MouseState & 10) == 10; });

    if (IO_WheelUp(0)) Event_FireList(EVENT_MOUSE, 60);
    if (IO_WheelDown(0)) Event_FireList(EVENT_MOUSE, 61);
    Profiler::EndMarker();
}

void Event_DispatchOther()
{
    if (Run_Room == nullptr) return;
    Profiler::BeginMarker(6, 10);
    const float rw = float(Run_Room->m_Width);
    const float rh = float(Run_Room->m_Height);

    const uint64_t stamp = Event_TakeStageStamp();
    EventLookup outside;
    WalkList(EVENT_OTHER, EVENT_OTHER_OUTSIDE, stamp,
             [&](CInstance* instance)
             {
                 if (InsideRoom(instance, rw, rh))
                 {
                     instance->m_OutsideRoom = 0;
                     return;
                 }
                 const bool wasOutside = instance->m_OutsideRoom != 0;
                 instance->m_OutsideRoom = 1;
                 if (!wasOutside)
                     PerformInstanceEventKept(&outside, instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE);
             });

    FireListIf(EVENT_OTHER, EVENT_OTHER_BOUNDARY,
               [&](CInstance* instance) { return CrossesBoundary(instance, rw, rh); });

    if (Run_Room->m_EnableViews)
    {
        // Every view's Outside View first, then every view's Boundary View.
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
        {
            ViewRect rect{};
            if (!VisibleViewRect(v, &rect)) continue;
            FireListIf(EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0 + v,
                       [&](CInstance* instance) { return OutsideView(instance, rect); });
        }
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
        {
            ViewRect rect{};
            if (!VisibleViewRect(v, &rect)) continue;
            FireListIf(EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0 + v,
                       [&](CInstance* instance) { return CrossesView(instance, rect); });
        }
    }
    Profiler::EndMarker();
}

namespace
{
HTTP_REQ_CONTEXT* FindRequest(int64_t id)
{
    for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
        if (r->m_ID == id) return r;
    return nullptr;
}

// A played-back run hands each result over in the frame its recording did: the frame waits for results that
// were handed over now and have not come in yet (a slower network or machine), up to a limit past which the
// run goes on without them and stops waiting. A result whose request this run never made cannot come: the
// frame does not wait for it.
void AwaitRecordedResults()
{
    constexpr int32_t kCapacity = 64;
    int64_t ids[kCapacity];
    int32_t count = Replay_AsyncPending(ids, kCapacity);
    if (count == 0) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (FindRequest(ids[i]) != nullptr) ids[kept++] = ids[i];
    if (kept < count) Replay_AsyncMissing(count - kept, false);
    count = kept;
    const uint64_t start = Timing_Time();
    constexpr uint64_t kLimit = 30000000;
    while (count > 0)
    {
        int32_t waiting = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            HTTP_REQ_CONTEXT* r = FindRequest(ids[i]);
            if (r == nullptr) continue; // handed over or dropped meanwhile: nothing more to wait for
            if (r->m_Active && r->m_pPoll != nullptr) r->m_pPoll(r);
            if (r->m_Status != ASYNC_STATUS_FINISHED) ++waiting;
        }
        if (waiting == 0) return;
        if (Timing_Time() - start > kLimit)
        {
            Replay_AsyncMissing(waiting, true);
            return;
        }
        Timing_Sleep(1000);
        LoadSave_PollHttpThreads();
    }
}

// The map made for an asynchronous event. The game may destroy it in the event and make another that takes
// its id (and even its address): only the map made for the event is destroyed after it. So with the lists and
// maps nested in it: one the game destroys and replaces by its own stays the game's.
struct AsyncMapOwned
{
    int32_t id;
    const CDS_Map* map;
    uint64_t serial;
    std::vector<DsNestedChild> children;
    static AsyncMapOwned Of(int32_t id)
    {
        const CDS_Map* map = DsMap_FromIndex(id);
        return {id, map, map != nullptr ? map->m_Serial : 0, DsMap_NestedChildren(id)};
    }
    void Destroy() const
    {
        const CDS_Map* left = DsMap_FromIndex(id);
        if (left == nullptr || left != map || left->m_Serial != serial) return;
        DsMap_DisownReplacedChildren(id, children);
        DsMap_Destroy(id);
    }
};
} // namespace

void Event_DispatchAsync()
{
    FrameService_Run(FRAME_SERVICE_ASYNC);
    LoadSave_PollHttpThreads();
    AwaitRecordedResults();

    // Work started by the events of this pass is polled from the next pass on: a save made in the event of
    // a save would otherwise finish at once, and a game that saves whenever a save completes would never leave
    // the pass.
    const int32_t firstStartedInPass = AsyncRequestNextId;
    // The walk goes back to the head after each finished request, to meet the requests its event started; the
    // records it has already examined stay passed over, so that each is polled and reported once a frame. They
    // are looked up by id in a set: a list of thousands of waiting requests is walked again after every one that
    // finishes.
    std::unordered_set<int32_t> examined;
    // Fires an event; what the game's code in it made (a result it posted finished, an answer known at once)
    // counts as examined and waits for the next pass, so that an event that asks again whenever such an
    // answer comes is answered once a frame rather than without end. What a result handler makes (the next
    // dialog) is met now.
    const auto fire = [&examined](int32_t number)
    {
        const int32_t first = AsyncRequestNextId;
        Event_FireAsync(number);
        for (int32_t id = first; id < AsyncRequestNextId; ++id)
            examined.insert(id);
    };
    HTTP_REQ_CONTEXT* previous = nullptr;
    HTTP_REQ_CONTEXT* request = g_pHttpRequests;
    while (request != nullptr)
    {
        if (!request->m_Active || !examined.insert(request->m_ID).second)
        {
            previous = request;
            request = request->m_pNext;
            continue;
        }
        if (request->m_pPoll != nullptr && request->m_ID < firstStartedInPass) request->m_pPoll(request);
        if (request->m_Status == 3)
        {
            g_AsyncLoad = -1;
            if (request->m_pResult != nullptr && Replay_AsyncDue(REPLAY_PROGRESS, request->m_ID))
            {
                Replay_AsyncDelivered(REPLAY_PROGRESS, request->m_ID);
                g_AsyncLoad = CreateDsMapFromPairs(5, "id", double(request->m_ID), nullptr, "status", 1.0, nullptr,
                                                   "url", 0.0, request->m_pURL != nullptr ? request->m_pURL : "",
                                                   "contentLength", double(request->m_TotalSize), nullptr,
                                                   "sizeDownloaded", double(request->m_ReceivedSize), nullptr);
                const AsyncMapOwned owned = AsyncMapOwned::Of(g_AsyncLoad);
                fire(EVENT_OTHER_ASYNC_HTTP);
                owned.Destroy();
                g_AsyncLoad = -1;
            }
            previous = request;
            request = request->m_pNext;
        }
        else if (request->m_Status == 7 && !Replay_AsyncDue(REPLAY_ASYNC, request->m_ID))
        {
            // Arrived sooner than in the recording: it waits for its frame.
            previous = request;
            request = request->m_pNext;
        }
        else if (request->m_Status == 7)
        {
            Replay_AsyncDelivered(REPLAY_ASYNC, request->m_ID);
            if (previous != nullptr)
                previous->m_pNext = request->m_pNext;
            else
                g_pHttpRequests = request->m_pNext;
            g_AsyncLoad = -1;
            if (request->m_pResult != nullptr)
            {
                const int32_t number = request->m_pResult(request, request->m_pContext, &g_AsyncLoad);
                const AsyncMapOwned owned = AsyncMapOwned::Of(g_AsyncLoad);
                if (number >= 60) fire(number);
                owned.Destroy();
            }
            g_AsyncLoad = -1;
            HttpRequest_Cleanup(request);
            delete request;
            previous = nullptr;
            request = g_pHttpRequests;
        }
        else
        {
            previous = request;
            request = request->m_pNext;
        }
    }
}

void Event_DispatchCollision()
{
    Profiler::BeginMarker(6, 0);
    // The pairs are in ascending order of their two indices and are rebuilt in place when an event changes the
    // tables: the walk then goes on at the first pair after the one it walked last, as the list walks do.
    uint32_t tables = g_EventTableStamp;
    int32_t lastA = -1, lastB = -1;
    for (int32_t i = 0; i < g_CollisionPairCount; ++i)
    {
        if (g_EventTableStamp != tables)
        {
            tables = g_EventTableStamp;
            i = int32_t(std::upper_bound(g_pCollisionPairs, g_pCollisionPairs + g_CollisionPairCount, 0,
                                         [&](int32_t, const CollisionPair& pair)
                                         {
                                             return pair.m_IndexA > lastA ||
                                                    (pair.m_IndexA == lastA && pair.m_IndexB > lastB);
                                         }) -
                        g_pCollisionPairs);
            if (i >= g_CollisionPairCount) break;
        }
        // Copies: an event that rebuilds the pairs moves them.
        const int32_t indexA = g_pCollisionPairs[i].m_IndexA, indexB = g_pCollisionPairs[i].m_IndexB;
        lastA = indexA;
        lastB = indexB;
        CObject* a = FindObject(indexA);
        CObject* b = FindObject(indexB);
        if (a == nullptr || b == nullptr || a->m_Instances.m_pFirst == nullptr) continue;
        const uint64_t stamp = Event_TakeStageStamp();
        // An event that deletes either object frees the instance list being walked: the pair ends there.
        bool objectsRemain = true;
        CObjectInstanceNode* nextP = nullptr;
        for (CObjectInstanceNode* np = a->m_Instances.m_pFirst; np != nullptr && objectsRemain; np = nextP)
        {
            nextP = np->m_pNext;
            CInstance* p = np->m_pInstance;
            if (!Eligible(p, stamp)) continue;
            CObjectInstanceNode* nextQ = nullptr;
            for (CObjectInstanceNode* nq = b->m_Instances.m_pFirst; nq != nullptr && objectsRemain; nq = nextQ)
            {
                nextQ = nq->m_pNext;
                CInstance* q = nq->m_pInstance;
                if (q == p || !Eligible(q, stamp) || !Eligible(p, stamp)) continue;
                if (!p->CollidesWithInstance(q, true)) continue;
                if (p->m_Solid || q->m_Solid)
                {
                    BackToPrevious(p);
                    BackToPrevious(q);
                }
                PerformInstanceEvent(p, q, EVENT_COLLISION, q->m_ObjectIndex);
                // Deactivated by p's event, q is out of the game at once and runs nothing; destroyed, it still
                // meets p.
                if (!q->m_Deactivated) PerformInstanceEvent(q, p, EVENT_COLLISION, p->m_ObjectIndex);
                objectsRemain = FindObject(indexA) == a && FindObject(indexB) == b;
                if (p->m_Solid || q->m_Solid)
                {
                    StepForward(p);
                    StepForward(q);
                    if (p->CollidesWithInstance(q, true))
                    {
                        BackToPrevious(p);
                        BackToPrevious(q);
                    }
                }
            }
        }
    }
    Profiler::EndMarker();
}
