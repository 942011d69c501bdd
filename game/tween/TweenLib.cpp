// The tween library's shared helpers.
#include "game/tween/TweenLib.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Run/Run_Command.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Game;
using TL = TweenLib;

namespace
{
RValue RealKey(double key)
{
    RValue k;
    k.kind = VALUE_REAL;
    k.flags = 0;
    k.val = key;
    return k;
}

CDS_Map* MapOf(double map)
{
    return DsMap_FromIndex(ToIndex(map));
}
} // namespace

bool TweenLib::IsArray(const Value& value)
{
    return value.Raw()->Kind() == VALUE_ARRAY && value.Raw()->pRefArray != nullptr;
}

int32_t TweenLib::Length(const Value& array)
{
    if (!IsArray(array)) return 0;
    const RefArray* record = array.Raw()->pRefArray;
    return record->rowCount > 0 ? record->pRows[0].length : 0;
}

Value TweenLib::Cell(const Value& record, int32_t cell)
{
    Value v;
    RValueAssign(v.Raw(), RValueArrayRead(const_cast<RValue*>(record.Raw()), cell));
    return v;
}

double TweenLib::Real(const Value& record, int32_t cell)
{
    const RValue* element = RValueArrayRead(const_cast<RValue*>(record.Raw()), cell);
    switch (element->Kind())
    {
    case VALUE_REAL:
        return element->val;
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0.0;
    default:
        return RValue_ToReal(element);
    }
}

void TweenLib::SetCell(const Value& record, int32_t cell, const Value& value)
{
    if (!IsArray(record)) return;
    RefArray_SetElement(const_cast<RValue*>(record.Raw()), value.Raw(), cell);
}

Value TweenLib::NewArrayOfLength(int32_t length)
{
    Value v;
    RValue* raw = v.Raw();
    raw->kind = VALUE_ARRAY;
    raw->flags = 0;
    raw->pRefArray = RefArray_Create(raw);
    // Writing the last cell first gives the array its whole length at once; the others stay undefined.
    if (length > 0)
    {
        const Value undefined;
        RefArray_SetElement(raw, undefined.Raw(), length - 1);
    }
    return v;
}

Value TweenLib::NewArray(std::initializer_list<Value> cells)
{
    Value v = NewArrayOfLength(static_cast<int32_t>(cells.size()));
    int32_t i = 0;
    for (const Value& c : cells)
        SetCell(v, i++, c);
    return v;
}

Value TweenLib::Copy(const Value& array)
{
    Value v;
    if (!IsArray(array)) return v;
    RValue* raw = v.Raw();
    raw->kind = VALUE_ARRAY;
    raw->flags = 0;
    raw->pRefArray = RefArray_Copy(array.Raw()->pRefArray, raw);
    return v;
}

Value TweenLib::MapGet(double map, double key)
{
    Value v;
    CDS_Map* m = MapOf(map);
    if (m == nullptr) return v;
    const RValue k = RealKey(key);
    if (DsMapEntry* entry = m->Find(&k)) RValueAssign(v.Raw(), &entry->m_Value);
    return v;
}

bool TweenLib::MapHas(double map, double key)
{
    CDS_Map* m = MapOf(map);
    const RValue k = RealKey(key);
    return m != nullptr && m->Exists(&k);
}

bool TweenLib::MapExists(double map, double key)
{
    if (MapOf(map) == nullptr)
    {
        Error_ShowAction(DS_ERROR_NO_INDEX, false);
        return false;
    }
    return MapHas(map, key);
}

void TweenLib::MapSet(double map, double key, const Value& value)
{
    CDS_Map* m = MapOf(map);
    if (m == nullptr) return;
    const RValue k = RealKey(key);
    m->Set(&k, value.Raw(), nullptr);
}

void TweenLib::MapDelete(double map, double key)
{
    CDS_Map* m = MapOf(map);
    if (m == nullptr) return;
    const RValue k = RealKey(key);
    m->Delete(&k);
}

int32_t TweenLib::MapSize(double map)
{
    CDS_Map* m = MapOf(map);
    return m != nullptr ? m->Size() : 0;
}

CDS_List* TweenLib::List(double list)
{
    return DsList_FromIndex(ToIndex(list));
}

int32_t TweenLib::ListSize(double list)
{
    CDS_List* l = List(list);
    return l != nullptr ? l->Size() : 0;
}

Value TweenLib::ListGet(double list, int32_t position)
{
    Value v;
    CDS_List* l = List(list);
    if (l == nullptr) return v;
    if (const RValue* item = l->GetItem(position)) RValueAssign(v.Raw(), item);
    return v;
}

std::vector<Value> TweenLib::Records(double list)
{
    std::vector<Value> records;
    const int32_t n = ListSize(list);
    records.reserve(n);
    for (int32_t i = 0; i < n; ++i)
        records.push_back(ListGet(list, i));
    return records;
}

void TweenLib::ListAdd(double list, const Value& value)
{
    if (CDS_List* l = List(list)) l->Add(value.Raw());
}

void TweenLib::ListDelete(double list, int32_t position)
{
    if (CDS_List* l = List(list)) l->Delete(position);
}

double TweenLib::NewList(CInstance* self, CInstance* other)
{
    return Call(BUILTIN(ds_list_create), self, other).Real();
}

double TweenLib::NewMap(CInstance* self, CInstance* other)
{
    return Call(BUILTIN(ds_map_create), self, other).Real();
}

void TweenLib::DestroyList(CInstance* self, CInstance* other, double list)
{
    if (List(list) == nullptr) return;
    ListWalk::ListFreed(list);
    Call(BUILTIN(ds_list_destroy), self, other, {list});
}

void TweenLib::DestroyMap(CInstance* self, CInstance* other, double map)
{
    if (MapOf(map) != nullptr) Call(BUILTIN(ds_map_destroy), self, other, {map});
}

double TweenLib::TweenRegistry()
{
    return GetGlobalReal(VAR(TVTS_MAP_TWEEN));
}

double TweenLib::DelayRegistry()
{
    return GetGlobalReal(VAR(TVTS_MAP_DELAY));
}

double TweenLib::CallbackRegistry()
{
    return GetGlobalReal(VAR(TVTS_MAP_CALLBACK));
}

Value TweenLib::FindTween(double id)
{
    return MapGet(TweenRegistry(), id);
}

Value TweenLib::FindDelay(double id)
{
    return MapGet(DelayRegistry(), id);
}

Value TweenLib::FindCallback(double id)
{
    return MapGet(CallbackRegistry(), id);
}

Value TweenLib::Need(double id)
{
    Value t = FindTween(id);
    if (!IsArray(t)) Cell(t, TweenCell::Id);
    return t;
}

Value TweenLib::NeedDelay(double id)
{
    Value d = FindDelay(id);
    if (!IsArray(d)) Cell(d, DelayCell::Id);
    return d;
}

double TweenLib::Register(CInstance* self, CInstance* other, const Value& record)
{
    const double id = GetGlobalReal(VAR(TVTS_INDEX_TWEEN)) + 1;
    SetGlobal(VAR(TVTS_INDEX_TWEEN), id);
    SetCell(record, TweenCell::Id, id);
    MapSet(TweenRegistry(), id, record);
    ListAdd(TweenerList(Tweener(self, other)), record);
    return id;
}

double TweenLib::NegativeSqrt(double x)
{
    return Call(BUILTIN(sqrt), nullptr, nullptr, {x}).Real();
}

CInstance* TweenLib::Tweener(CInstance* self, CInstance* other)
{
    return FindInstance(ToIndex(CallScript(Script::SharedTweener, self, other).Real()));
}

double TweenLib::TweenerList(CInstance* tweener)
{
    return tweener != nullptr ? GetReal(tweener, VAR(tweens)) : -1;
}

bool TweenLib::Exists(CInstance* self, CInstance* other, double target)
{
    return Target_Exists(self, other, WithTarget(target));
}

bool TweenLib::ExistsAnyway(CInstance* self, CInstance* other, double target)
{
    if (Exists(self, other, target)) return true;
    // The target as the with-iteration takes it: one that is no integer activates nothing, where the
    // built-in would take it for object 0.
    const double on = WithTarget(target);
    Call(BUILTIN(instance_activate_object), self, other, {on});
    if (!Exists(self, other, on)) return false;
    Call(BUILTIN(instance_deactivate_object), self, other, {on});
    return true;
}

bool TweenLib::TweenExists(CInstance* self, CInstance* other, double id)
{
    if (!Greater(id, 0.5)) return false;
    const Value t = FindTween(id);
    if (!IsArray(t)) return false;
    return ExistsAnyway(self, other, Real(t, TweenCell::Target));
}

bool TweenLib::Same(const Value& a, const Value& b)
{
    if (a.IsNumber() && b.IsNumber()) return Equal(a.Real(), b.Real());
    if (a.Text() != nullptr && b.Text() != nullptr) return std::strcmp(a.Text(), b.Text()) == 0;
    if (IsArray(a) && IsArray(b)) return a.Raw()->pRefArray == b.Raw()->pRefArray;
    return a.Raw()->Kind() == b.Raw()->Kind() && !a.IsNumber() && a.Text() == nullptr && !IsArray(a);
}

bool TweenLib::IsProperty(const Value& property)
{
    return property.IsNumber() || IsArray(property);
}

int32_t TweenLib::ScriptIndex(const Value& script)
{
    return script.IsNumber() ? ToIndex(script.Real()) : -1;
}

void TweenLib::Apply(const Value& property, const Value& value, CInstance* self, CInstance* other, bool optimised)
{
    if (property.IsNumber())
    {
        if (optimised)
            CallScript(Script::TVTS_Optimised_PSet, self, other, {property, value});
        else
            CallScript(ToIndex(property.Real()), self, other, {value});
        return;
    }
    if (!IsArray(property)) return;
    if (Length(property) == 1)
    {
        SetCell(property, 0, value);
        return;
    }
    if (optimised)
        CallScript(Script::TVTS_Optimised_PSetExt, self, other, {Cell(property, 0), value, Cell(property, 1)});
    else
        CallScript(ScriptIndex(Cell(property, 0)), self, other, {value, Cell(property, 1)});
}

void TweenLib::ApplyToTarget(const Value& record, const Value& value, CInstance*& self, CInstance*& other)
{
    const Value property = Cell(record, TweenCell::Property);
    if (IsArray(property) && Length(property) == 1)
    {
        SetCell(property, 0, value);
        return;
    }
    if (!IsProperty(property)) return;
    ForTarget(Real(record, TweenCell::Target), self, other, [&] { Apply(property, value, self, other); });
}

Value TweenLib::Eased(const Value& record, double time, CInstance* self, CInstance* other, bool optimised)
{
    const Value ease = Cell(record, TweenCell::Ease);
    const int32_t index = ScriptIndex(ease);
    // The direct path knows only the library's eases; any other ease is still called through the table,
    // so that its tween gets the value the plain step would give it.
    if (optimised && index >= Script::EaseLinear && index <= Script::EaseInOutBounce)
        return CallScript(Script::TVTS_Optimised_Ease, self, other,
                          {ease, time, Cell(record, TweenCell::Start), Cell(record, TweenCell::Change),
                           Cell(record, TweenCell::Duration)});
    return CallScript(
        index, self, other,
        {time, Cell(record, TweenCell::Start), Cell(record, TweenCell::Change), Cell(record, TweenCell::Duration)});
}

void TweenLib::Fire(CInstance* self, CInstance* other, double events, int32_t event)
{
    // An owner without an events map has no callbacks to run.
    if (Equal(events, -1)) return;
    CallScript(Script::TVTS_ExecuteEvent, self, other, {events, event});
}

namespace
{
// The tweens whose own finish or stop event is running, innermost last.
struct RunningEvent
{
    const RefArray* record;
    int32_t event;
};
std::vector<RunningEvent> s_RunningEvents;
} // namespace

void TweenLib::FireOwn(CInstance* self, CInstance* other, const Value& record, int32_t event)
{
    if (!IsArray(record)) return;
    s_RunningEvents.push_back({record.Raw()->pRefArray, event});
    struct Pop
    {
        ~Pop() { s_RunningEvents.pop_back(); }
    } pop;
    Fire(self, other, Real(record, TweenCell::Events), event);
}

bool TweenLib::InEvent(const Value& record, int32_t event)
{
    if (!IsArray(record)) return false;
    for (const RunningEvent& running : s_RunningEvents)
        if (running.record == record.Raw()->pRefArray && running.event == event) return true;
    return false;
}

void TweenLib::DestroyIfDone(const Value& record, CInstance* self, CInstance* other)
{
    // A tween that its finish or stop event played again is not done: it is left to play.
    if (Greater(Real(record, TweenCell::DestroyWhenDone), 0.5) && Equal(Real(record, TweenCell::Delays), -1) &&
        Equal(Real(record, TweenCell::State), kStopped))
        CallScript(Script::TweenDestroy, self, other, {Cell(record, TweenCell::Id)});
}

int32_t TweenLib::TurnEvent(const Value& record, double time)
{
    switch (ToIndex(Real(record, TweenCell::PlayMode)))
    {
    case 1:
        return Greater(time, 0) ? TweenEvent::Bounce : -1;
    case 2:
        return TweenEvent::Bounce;
    case 3:
        return TweenEvent::Loop;
    case 4:
        return TweenEvent::Repeat;
    default:
        return -1;
    }
}

void TweenLib::EndOfRun(const Value& t, double time, CInstance* self, CInstance* other, bool optimised)
{
    using namespace TweenCell;
    const bool farEnd = Greater(time, 0);
    const double duration = Real(t, Duration);
    const auto turn = [&]
    {
        SetCell(t, Direction, -Real(t, Direction));
        SetCell(t, Rate, -Real(t, Rate));
    };
    // One turn or wrap brings a time back inside the run unless the step went past more than a whole run (a
    // time scale or a frame longer than the tween). Such a time is brought in by as many runs as it passed,
    // instead of being eased outside the run, where it would drift further at every step.
    const auto beyond = [&](double at)
    {
        return (Less(at, 0) || Greater(at, duration)) && std::isfinite(at) && std::isfinite(duration) &&
               duration > 0;
    };
    // A turn or wrap of a time that met the end only within the comparison's tolerance (time scales and frame
    // times that do not add up to the duration exactly, 0.1 ten times) lands a hair outside the run: it is put
    // on the end it met, where the eases are defined (a Circ ease takes the square root of a negative number
    // just outside the run).
    const auto settle = [&](double at)
    {
        if (!(duration > 0)) return at;
        if (at < 0 && !Less(at, 0)) return 0.0;
        if (at > duration && !Greater(at, duration)) return duration;
        return at;
    };
    // A run of no length has nothing between its start and its destination: a turn or wrap leaves its time on 0,
    // which is both ends, and its target on the end value the turn or wrap stands for, where the ease, dividing
    // by the duration, gave an infinite or undefined value. A duration that is no number or below 0 has no length
    // to run either: its ease gives no number at any time, or a time past the wrong end at every turn or wrap,
    // which drove the target further off at each.
    const bool empty = !(duration > 0);
    const auto applyEased = [&](bool atDestination)
    {
        const Value value = empty ? Value(Real(t, Start) + (atDestination ? Real(t, Change) : 0.0))
                                  : Eased(t, Real(t, Time), self, other, optimised);
        Apply(Cell(t, Property), value, self, other, optimised);
    };
    switch (ToIndex(Real(t, PlayMode)))
    {
    case 0:
        SetCell(t, State, kStopped);
        SetCell(t, Time, farEnd ? duration : 0.0);
        Apply(Cell(t, Property), farEnd ? Real(t, Start) + Real(t, Change) : Real(t, Start), self, other, optimised);
        FireOwn(self, other, t, TweenEvent::Finish);
        DestroyIfDone(t, self, other);
        return;
    case 1:
        if (farEnd)
        {
            // Turned at the far end of a run of no length, it is back on its start at once.
            const bool pastStart = empty || beyond(2 * duration - time);
            if (!pastStart)
            {
                SetCell(t, Time, settle(2 * duration - time));
                applyEased(false);
            }
            turn();
            const Value state = Cell(t, State);
            const double turnedAt = Real(t, Time), turnedRate = Real(t, Rate);
            FireOwn(self, other, t, TweenEvent::Bounce);
            if (!pastStart) return;
            // Back past its start in the same step: the bounce is over, whatever the state it was stepped in
            // (a manual step moves a stopped or paused tween too), unless its bounce event stopped, paused,
            // reversed or played it again, which has the last word.
            if (!Same(Cell(t, State), state) || !Equal(Real(t, Time), turnedAt) || !Equal(Real(t, Rate), turnedRate))
                return;
        }
        SetCell(t, Time, 0.0);
        Apply(Cell(t, Property), Cell(t, Start), self, other, optimised);
        SetCell(t, State, kStopped);
        SetCell(t, Time, 0.0);
        FireOwn(self, other, t, TweenEvent::Finish);
        DestroyIfDone(t, self, other);
        return;
    case 2:
    {
        double at = empty ? 0.0 : farEnd ? 2 * duration - time : -time;
        bool turnAgain = false;
        if (beyond(at))
        {
            // Ends every run: forward over the first, back over the second.
            const double period = 2 * duration;
            at -= std::floor(at / period) * period;
            turnAgain = Greater(at, duration);
            if (turnAgain) at = period - at;
            at = std::clamp(at, 0.0, duration);
        }
        SetCell(t, Time, settle(at));
        if (turnAgain) turn();
        applyEased(farEnd);
        turn();
        FireOwn(self, other, t, TweenEvent::Bounce);
        return;
    }
    case 3:
    case 4:
    {
        double at = empty ? 0.0 : farEnd ? time - duration : duration + time;
        double runs = farEnd ? 1 : -1;
        if (beyond(at))
        {
            const double more = std::floor(at / duration);
            at = std::clamp(at - more * duration, 0.0, duration);
            runs += more;
        }
        SetCell(t, Time, settle(at));
        if (ToIndex(Real(t, PlayMode)) == 3)
        {
            applyEased(!farEnd);
            FireOwn(self, other, t, TweenEvent::Loop);
            return;
        }
        SetCell(t, Start, Real(t, Start) + Real(t, Change) * runs);
        applyEased(!farEnd);
        FireOwn(self, other, t, TweenEvent::Repeat);
        return;
    }
    case 5:
        SetCell(t, Target, kNoone);
        Call(BUILTIN(instance_destroy), self, other);
        return;
    default:
        Call(BUILTIN(show_error), self, other, {"Invalid Tween Play Mode! --> Reverting to TWEEN_PLAY.ONCE", 0});
        CallScript(Script::TweenSetPlayMode, self, other, {Cell(t, Id), 0});
        return;
    }
}

void TweenLib::DeregisterCallbacks(double events)
{
    CDS_Map* map = MapOf(events);
    if (map == nullptr) return;
    const double registry = CallbackRegistry();
    for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->m_Key))
    {
        const double list = RValue_ToReal(&entry->m_Value);
        const int32_t n = ListSize(list);
        for (int32_t k = 1; k < n; ++k)
        {
            const Value record = ListGet(list, k);
            if (IsArray(record)) MapDelete(registry, Real(record, CallbackCell::Id));
        }
    }
}

void TweenLib::DeregisterDelays(double delays)
{
    const double registry = DelayRegistry();
    const int32_t n = ListSize(delays);
    for (int32_t k = 0; k < n; ++k)
    {
        const Value d = ListGet(delays, k);
        if (IsArray(d)) MapDelete(registry, Real(d, DelayCell::Id));
    }
}

namespace
{
std::vector<TweenLib::ListWalk*> s_ListWalks;
} // namespace

TweenLib::ListWalk::ListWalk(double list) : m_List(list)
{
    s_ListWalks.push_back(this);
}

TweenLib::ListWalk::~ListWalk()
{
    s_ListWalks.erase(std::find(s_ListWalks.begin(), s_ListWalks.end(), this));
}

void TweenLib::ListWalk::ListFreed(double list)
{
    for (ListWalk* walk : s_ListWalks)
        if (Equal(walk->m_List, list)) walk->m_Ended = true;
}

void TweenLib::DestroyEvents(CInstance* self, CInstance* other, double events)
{
    CDS_Map* map = MapOf(events);
    if (map == nullptr) return;
    // A list waiting in the tweener's event cleaner leaves the queue with it, so that the cleaner never
    // sweeps a list that is gone or whose id a new list has taken.
    CInstance* tweener = FindInstance(ToIndex(GetGlobalReal(VAR(TVTS_SharedTweener))));
    CDS_Priority* cleaner =
        tweener != nullptr ? g_DsPriorities.Find(ToIndex(GetReal(tweener, VAR(eventCleaner)))) : nullptr;
    while (map->Size() > 0)
    {
        DsMapEntry* entry = map->FindFirst();
        const RValue key = entry->m_Key;
        const double list = RValue_ToReal(&entry->m_Value);
        if (cleaner != nullptr)
        {
            const RValue listValue = RealKey(list);
            while (cleaner->FindPriority(&listValue) != nullptr)
                cleaner->DeleteValue(&listValue);
        }
        DestroyList(self, other, list);
        map->Delete(&key);
    }
    DestroyMap(self, other, events);
}

void TweenLib::Unregister(CInstance* self, CInstance* other, const Value& t, bool destroyStructures)
{
    CInstance* tweener = FindInstance(ToIndex(GetGlobalReal(VAR(TVTS_SharedTweener))));
    if (tweener != nullptr)
    {
        // A destroyed simple tween gave up its key when it was destroyed: a later simple tween of its instance
        // and kind may hold that key now, and keeps it.
        const double simple = GetReal(tweener, VAR(simpleTweens));
        const double key = Real(t, TweenCell::SimpleKey);
        const Value holder = MapGet(simple, key);
        if (IsArray(holder) && holder.Raw()->pRefArray == t.Raw()->pRefArray) MapDelete(simple, key);
    }
    MapDelete(TweenRegistry(), Real(t, TweenCell::Id));
    const double delays = Real(t, TweenCell::Delays);
    if (!Equal(delays, -1))
    {
        DeregisterDelays(delays);
        if (destroyStructures)
        {
            DestroyList(self, other, delays);
            // The record may still wait in the tweener's delayed starts: it must not go on naming a list
            // whose id the next list made takes.
            SetCell(t, TweenCell::Delays, -1);
        }
    }
    const double events = Real(t, TweenCell::Events);
    if (!Equal(events, -1))
    {
        DeregisterCallbacks(events);
        if (destroyStructures)
        {
            DestroyEvents(self, other, events);
            // A walk that still holds the record (a finish going on to the next instance of its target) fires no
            // event through a map whose id the next map made takes.
            SetCell(t, TweenCell::Events, -1);
        }
    }
}

double TweenLib::AddCallback(CInstance* self, CInstance* other, const Value& owner, int32_t eventsCell,
                             const Value& packed, double event)
{
    double events = Real(owner, eventsCell);
    if (Equal(events, -1))
    {
        events = NewMap(self, other);
        SetCell(owner, eventsCell, events);
    }
    // The highest cell first, so that the record has its whole length at once.
    const int32_t n = Length(packed);
    const Value record = NewArrayOfLength(n < 3 ? 3 : n);
    for (int32_t k = n - 1; k >= CallbackCell::Arguments; --k)
        SetCell(record, k, Cell(packed, k));
    const double id = GetGlobalReal(VAR(TVTS_INDEX_CALLBACK)) + 1;
    SetGlobal(VAR(TVTS_INDEX_CALLBACK), id);
    SetCell(record, CallbackCell::Id, id);
    SetCell(record, CallbackCell::Script, Cell(packed, 2));
    SetCell(record, CallbackCell::Target, Cell(packed, 1));
    MapSet(CallbackRegistry(), id, record);
    if (MapHas(events, event))
    {
        const double list = MapGet(events, event).Real();
        ListAdd(list, record);
        // A list that keeps growing is handed to the tweener's event cleaner every tenth element.
        if (ListSize(list) % 10 == 0)
        {
            CInstance* tweener = Tweener(self, other);
            if (tweener != nullptr)
                Call(BUILTIN(ds_priority_add), self, other, {Get(tweener, VAR(eventCleaner)), list, list});
        }
    }
    else
    {
        const double list = NewList(self, other);
        ListAdd(list, 1);
        ListAdd(list, record);
        MapSet(events, event, list);
    }
    return id;
}

void TweenLib::RemoveCallback(double events, double event, double callback)
{
    if (Equal(events, -1) || !MapHas(events, event) || !Greater(callback, 0.5)) return;
    const Value record = FindCallback(callback);
    SetCell(record, CallbackCell::Target, kNoone);
    SetCell(record, CallbackCell::Id, 0);
    MapDelete(CallbackRegistry(), callback);
}

void TweenLib::ClearCallbacks(double events, double event)
{
    if (Equal(events, -1) || !MapHas(events, event)) return;
    const double list = MapGet(events, event).Real();
    const int32_t n = ListSize(list);
    for (int32_t k = 1; k < n; ++k)
    {
        const Value record = ListGet(list, k);
        if (!IsArray(record)) continue;
        SetCell(record, CallbackCell::Target, kNoone);
        MapDelete(CallbackRegistry(), Real(record, CallbackCell::Id));
    }
}

void TweenLib::EnableEvent(CInstance* self, CInstance* other, const Value& owner, int32_t eventsCell, const Value& flag,
                           double event)
{
    double events = Real(owner, eventsCell);
    if (Equal(events, -1))
    {
        events = NewMap(self, other);
        SetCell(owner, eventsCell, events);
    }
    if (!MapHas(events, event)) MapSet(events, event, NewList(self, other));
    if (CDS_List* list = List(MapGet(events, event).Real())) list->Set(0, flag.Raw(), nullptr);
}

Value TweenLib::SimpleTween(CInstance* self, CInstance* other, double kind, const Value& property)
{
    const Value instance = Get(self, VAR(id));
    const double key = instance.Real() + kind * kSimpleKeyStep;
    CInstance* tweener = Tweener(self, other);
    if (tweener == nullptr) return Value();
    const double simple = GetReal(tweener, VAR(simpleTweens));
    if (MapHas(simple, key)) return MapGet(simple, key);
    const double id = CallScript(Script::TweenCreate, self, other, {instance, property, 0}).Real();
    const Value t = FindTween(id);
    SetCell(t, TweenCell::SimpleKey, key);
    SetCell(t, TweenCell::DestroyWhenDone, 1);
    MapSet(simple, key, t);
    return t;
}

double TweenLib::SimpleUseDelta(CInstance* self, CInstance* other)
{
    CInstance* tweener = Tweener(self, other);
    return tweener != nullptr ? GetReal(tweener, VAR(simpleTweensUseDelta)) : 0;
}
