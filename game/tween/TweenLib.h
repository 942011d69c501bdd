// What the tween library's scripts share: the layouts of its records, in-place cell access, its registries
// and lists by id, the with-iteration over a tween's target, the way a value reaches a tween's property and
// the end-of-run rules that the manual step and the shared tweener's step both follow.
#pragma once

#include "game/Game.h"

#include <cstdint>
#include <vector>

class CDS_List;

// The cells of a tween record.
namespace TweenCell
{
enum : int32_t
{
    Time = 0,
    Start = 1,
    Change = 2,
    Duration = 3,
    State = 4,
    Rate = 5,
    Delta = 6,
    Ease = 7,
    Property = 8,
    Target = 9,
    Group = 10,
    Direction = 11,
    Events = 12,
    Delays = 13,
    DestroyWhenDone = 14,
    SimpleKey = 15,
    PlayMode = 16,
    Id = 17,
    Count = 18,
};
} // namespace TweenCell

// The cells of a delay record.
namespace DelayCell
{
enum : int32_t
{
    Tween = 0,
    Time = 1,
    Ease = 2,
    Start = 3,
    Destination = 4,
    Duration = 5,
    PlayMode = 6,
    State = 7,
    Id = 8,
    Events = 9,
    Property = 10,
    Count = 11,
};
} // namespace DelayCell

// The cells of a callback record; the stored arguments follow.
namespace CallbackCell
{
enum : int32_t
{
    Target = 0,
    Script = 1,
    Id = 2,
    Arguments = 3,
};
} // namespace CallbackCell

// Tween event ids and delay event ids: two separate sets keyed in separate maps.
namespace TweenEvent
{
enum : int32_t
{
    Play = 0,
    Finish = 1,
    Stop = 2,
    Pause = 3,
    Resume = 4,
    Bounce = 5,
    Loop = 6,
    Repeat = 7,
    Reverse = 8,
};
} // namespace TweenEvent
namespace DelayEvent
{
enum : int32_t
{
    Cancel = 0,
    Pause = 1,
    Resume = 2,
    Finish = 3,
};
} // namespace DelayEvent

namespace TC = TweenCell;
namespace DC = DelayCell;

// Which records of the tweener's list a bulk form acts on.
enum class TweenSelect
{
    All,
    Group,
    Target,
};

// The helpers stay at global scope: the slot records that VAR and BUILTIN name live there.
struct TweenLib
{
    using Value = Game::Value;

    static constexpr double kStopped = -10;
    static constexpr double kPaused = -11;
    static constexpr double kDestroyed = -4;
    static constexpr double kNoone = -4;
    // The key of a simple tween is the instance id plus its kind times this.
    static constexpr double kSimpleKeyStep = 195225786;

    // Arrays. A cell read of a value that is not an array is the runtime's error, as in the scripting
    // language; SetCell is array_set: in place, so every holder of the array sees it, and nothing for a
    // value that is not an array.
    static bool IsArray(const Value& value);
    static int32_t Length(const Value& array);
    static Value Cell(const Value& record, int32_t cell);
    static double Real(const Value& record, int32_t cell);
    static void SetCell(const Value& record, int32_t cell, const Value& value);
    // A new array of the given cells, and a separate copy of an array.
    static Value NewArray(std::initializer_list<Value> cells);
    static Value NewArrayOfLength(int32_t length);
    static Value Copy(const Value& array);

    // ds_maps, ds_lists and ds_priorities by id. A structure that does not exist reads as empty.
    static Value MapGet(double map, double key);
    static bool MapHas(double map, double key);
    // ds_map_exists: as MapHas, but a map id that names no map is the data-structure error.
    static bool MapExists(double map, double key);
    static void MapSet(double map, double key, const Value& value);
    static void MapDelete(double map, double key);
    static int32_t MapSize(double map);
    static CDS_List* List(double list);
    static int32_t ListSize(double list);
    static Value ListGet(double list, int32_t position);
    static void ListAdd(double list, const Value& value);
    static void ListDelete(double list, int32_t position);
    static double NewList(CInstance* self, CInstance* other);
    static double NewMap(CInstance* self, CInstance* other);
    static void DestroyList(CInstance* self, CInstance* other, double list);
    static void DestroyMap(CInstance* self, CInstance* other, double map);

    // The registries. Need gives a registered tween's record; for an id that is not registered, reading
    // its record is the runtime's error, as in the scripting language.
    static Value Need(double id);
    // The same for a registered delay.
    static Value NeedDelay(double id);
    // A new record takes the next id and joins the registry and the tweener's list.
    static double Register(CInstance* self, CInstance* other, const Value& record);
    static Value FindTween(double id);
    static Value FindDelay(double id);
    static Value FindCallback(double id);
    static double TweenRegistry();
    static double DelayRegistry();
    static double CallbackRegistry();

    // The shared tweener (created on demand through SharedTweener), null only when its creation failed.
    static CInstance* Tweener(CInstance* self, CInstance* other);
    static double TweenerList(CInstance* tweener);

    // An active instance of the target exists (a target that is no integer names none); ExistsAnyway also
    // finds a deactivated one, which it leaves deactivated.
    static bool Exists(CInstance* self, CInstance* other, double target);
    static bool ExistsAnyway(CInstance* self, CInstance* other, double target);
    static bool TweenExists(CInstance* self, CInstance* other, double id);

    // The sqrt built-in's answer for a negative number (reported, 0).
    static double NegativeSqrt(double x);

    // Equality of two values as the scripting language compares them.
    static bool Same(const Value& a, const Value& b);

    // with (target): an instance id is looked up directly, every other target goes through the runtime's
    // iteration; self and other are restored however the body ends. A target that is no integer (NaN, an
    // infinity, one beyond the range) names no instance, never the caller.
    template <typename Body> static void ForTarget(double target, CInstance*& self, CInstance*& other, Body body)
    {
        const int32_t index = Game::WithTarget(target);
        if (index >= 100000)
        {
            CInstance* instance = FindInstance(index);
            if (instance == nullptr || !Instance_IsActive(instance)) return;
            struct Restore
            {
                CInstance*& self;
                CInstance*& other;
                CInstance* savedSelf;
                CInstance* savedOther;
                ~Restore()
                {
                    self = savedSelf;
                    other = savedOther;
                }
            } restore{self, other, self, other};
            other = self;
            self = instance;
            body();
            return;
        }
        Game::With(index, self, other, body);
    }

    // The entries of a list of tween records, in order, as they are now.
    static std::vector<Value> Records(double list);

    // The walk of the bulk forms over a list of tween records (the tweener's tweens or delayedTweens): the
    // records it holds when the walk starts, in order; the records that the selection takes are handed to op
    // with their id, once when they exist (include-deactivated) or once per active instance of their target,
    // or, for the Target forms, once each.
    template <typename Op>
    static void ForEachSelected(CInstance*& self, CInstance*& other, double list, TweenSelect select,
                                const Value& match, bool includeDeactivated, Op op)
    {
        const ListWalk walk(list);
        // A callback that flushes the tweens whose targets are gone takes records out of the list and moves the
        // later ones down, past a walk by position: the walk keeps to the records it started with.
        const std::vector<Value> records = Records(list);
        for (size_t i = 0; i < records.size() && !walk.Ended(); ++i)
        {
            const Value& t = records[i];
            if (!IsArray(t)) continue;
            if (select == TweenSelect::Group && !Same(Cell(t, TweenCell::Group), match)) continue;
            // A record that such a flush, or the shared tweener's end, took out of the library keeps its id but is
            // no longer the one registered under it.
            const auto takenOut = [&](double id)
            {
                if (!Game::Greater(id, 0.5)) return false;
                const Value registered = FindTween(id);
                return !IsArray(registered) || registered.Raw()->pRefArray != t.Raw()->pRefArray;
            };
            const double id = Real(t, TweenCell::Id);
            // One taken out before its turn is passed over, as it is no longer in the list.
            if (takenOut(id)) continue;
            if (select == TweenSelect::Target)
            {
                if (Same(Cell(t, TweenCell::Target), match)) op(t, id);
                continue;
            }
            if (includeDeactivated)
            {
                if (TweenExists(self, other, id)) op(t, id);
            }
            else
                // The id is read at each instance's turn: a turn before it may have destroyed the tween, whose id
                // is 0 from then on, or taken it out of the library (an event that destroyed the shared tweener),
                // which leaves the later turns nothing to act on.
                ForTarget(Real(t, TweenCell::Target), self, other,
                          [&]
                          {
                              const double now = Real(t, TweenCell::Id);
                              if (!takenOut(now)) op(t, now);
                          });
        }
    }

    // The script an ease, setter or callback cell names: a number's whole part; a text, undefined or any other
    // kind names none (-1), so that calling it runs nothing instead of the game's first script.
    static int32_t ScriptIndex(const Value& script);

    // A value reaches the property: a setter index is called with it, a one-element array holds it, an
    // extended property's setter is called with it and its data; anything else takes nothing.
    // The direct-call form (optimised) reaches the library's own eases and setters without the script table.
    static bool IsProperty(const Value& property);
    static void Apply(const Value& property, const Value& value, CInstance* self, CInstance* other,
                      bool optimised = false);
    // The start value of a play or fire: once into a value holder, else once per active target instance.
    static void ApplyToTarget(const Value& record, const Value& value, CInstance*& self, CInstance*& other);
    // The ease of the record at time t, with its start, change and duration.
    static Value Eased(const Value& record, double time, CInstance* self, CInstance* other, bool optimised = false);
    // Fires an event of an events map (nothing for -1).
    static void Fire(CInstance* self, CInstance* other, double events, int32_t event);
    // Fires a tween's own event (play, finish, stop, reverse, and the bounce, loop and repeat of its turns and
    // wraps). While it runs, InEvent tells the scripts that
    // the tween is inside that event: a callback that finishes, stops, reverses or plays every tween then
    // leaves this one as the event left it instead of firing its event again and again without end.
    static void FireOwn(CInstance* self, CInstance* other, const Value& record, int32_t event);
    static bool InEvent(const Value& record, int32_t event);

    // The event that the end of a run at the new time raises by turning or wrapping the tween (bounce, loop,
    // repeat), or -1 for an end that raises none of them.
    static int32_t TurnEvent(const Value& record, double time);
    // The end of a run at the new time, by play mode; self is the target instance.
    static void EndOfRun(const Value& record, double time, CInstance* self, CInstance* other, bool optimised = false);
    // The shared tweener's step, run with the tweener as self.
    static void Step(CInstance*& self, CInstance*& other, bool optimised);
    // The destroy rule at a finish: destroy-when-done set, no delay list, and still stopped after the event.
    static void DestroyIfDone(const Value& record, CInstance* self, CInstance* other);

    // A walk of one of the library's lists under way (an event's callbacks, the tweener's tweens or delayed
    // starts). A callback may free the list: a flush of its tween, or the shared tweener destroyed with all it
    // holds. The walk then ends, rather than going on into the list that takes the freed id next.
    class ListWalk
    {
    public:
        explicit ListWalk(double list);
        ~ListWalk();
        ListWalk(const ListWalk&) = delete;
        ListWalk& operator=(const ListWalk&) = delete;
        bool Ended() const { return m_Ended; }
        static void ListFreed(double list);

    private:
        double m_List;
        bool m_Ended = false;
    };

    // Taking a tween's callbacks and delays out of their registries, and freeing what a tween owns.
    static void DeregisterCallbacks(double events);
    static void DeregisterDelays(double delays);
    static void DestroyEvents(CInstance* self, CInstance* other, double events);
    // Callbacks of a tween's or a delay's events (cell eventsCell of the owner record).
    static double AddCallback(CInstance* self, CInstance* other, const Value& owner, int32_t eventsCell,
                              const Value& packed, double event);
    static void RemoveCallback(double events, double event, double callback);
    static void ClearCallbacks(double events, double event);
    static void EnableEvent(CInstance* self, CInstance* other, const Value& owner, int32_t eventsCell,
                            const Value& flag, double event);

    // The simple and path tweens: the one tween of a kind that the calling instance has, made on demand
    // with the given property.
    static Value SimpleTween(CInstance* self, CInstance* other, double kind, const Value& property);
    static double SimpleUseDelta(CInstance* self, CInstance* other);

    // A record's id, simple-tween key, callbacks and delays leave their registries (the record is left).
    static void Unregister(CInstance* self, CInstance* other, const Value& record, bool destroyStructures);
};
