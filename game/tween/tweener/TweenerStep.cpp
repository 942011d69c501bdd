// The shared tweener's step, run once per frame from its Begin Step: the frame's delta time with its spike
// filter, the time scales, the update passes (delayed starts, then every playing tween) and the bounded
// housekeeping. The plain and the direct-call step differ only in how eases and setters are reached.
#include "game/tween/TweenLib.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Game;
using TL = TweenLib;

// At global scope, not in an unnamed namespace: the slot records that VAR names live there.

// A callback may destroy the shared tweener in the middle of its step: its lists are then gone, and their ids
// may already name the lists of a new tweener. The step goes no further once it is no longer the shared one.
static bool StillShared(CInstance* tweener)
{
    return Equal(GetGlobalReal(VAR(TVTS_SharedTweener)), GetReal(tweener, VAR(id)));
}

// Every pending delay counts down in its tween's own time; a delay that runs out starts its tween.
static void DelayPhase(CInstance*& self, CInstance*& other, const Value& scales)
{
    CInstance* const tweener = self;
    const double delayed = GetReal(self, VAR(delayedTweens));
    const int32_t n = TL::ListSize(delayed);
    int32_t i = -1;
    for (int32_t pass = 0; pass < n && StillShared(tweener); ++pass)
    {
        ++i;
        const Value t = TL::ListGet(delayed, i);
        if (!TL::IsArray(t)) continue;
        // A destroyed tween, or one whose delay list was freed with it (a flush of tweens whose target is
        // gone), has no delayed start left.
        if (Equal(TL::Real(t, TC::State), TL::kDestroyed) || Equal(TL::Real(t, TC::Delays), -1))
        {
            TL::ListDelete(delayed, i);
            --i;
            continue;
        }
        const double delays = TL::Real(t, TC::Delays);
        const int32_t m = TL::ListSize(delays);
        int32_t j = -1;
        for (int32_t k = 0; k < m && StillShared(tweener); ++k)
        {
            ++j;
            const Value d = TL::ListGet(delays, j);
            if (!TL::IsArray(d)) continue;
            TL::ForTarget(
                TL::Real(t, TC::Target), self, other,
                [&]
                {
                    if (Equal(TL::Real(d, DC::State), -1)) return;
                    // The time of a paused delay, or of a delay on a tween of rate 0, stands still: that 0 times a
                    // rate or time scale that is infinite or no number would take it to no number, which ends it.
                    if (!Greater(GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0.5) && !Equal(TL::Real(d, DC::State), 0) &&
                        !Equal(TL::Real(t, TC::Rate), 0))
                        TL::SetCell(d, DC::Time,
                                    TL::Real(d, DC::Time) - std::fabs(TL::Real(t, TC::Rate)) * TL::Real(d, DC::State) *
                                                                TL::Real(scales, ToIndex(TL::Real(t, TC::Delta))));
                    if (Greater(TL::Real(d, DC::Time), 0)) return;
                    TL::SetCell(d, DC::State, -1);
                    const Value property = TL::Cell(d, DC::Property);
                    if (property.Raw()->Kind() != VALUE_UNDEFINED) TL::SetCell(t, TC::Property, property);
                    CallScript(Script::TweenPlayOnce, self, other,
                               {TL::Cell(t, TC::Id), TL::Cell(d, DC::Ease), TL::Cell(d, DC::Start),
                                TL::Cell(d, DC::Destination), TL::Cell(d, DC::Duration), TL::Cell(d, DC::PlayMode)});
                    TL::Fire(self, other, TL::Real(d, DC::Events), DelayEvent::Finish);
                });
            if (!StillShared(tweener)) return;
            // A callback that freed the tween's delay list with the tween (a flush after destroying its target)
            // leaves the rest to the next pass, which drops the tween: the id may already name another list.
            if (!Equal(TL::Real(t, TC::Delays), delays)) break;
            if (!Equal(TL::Real(d, DC::State), -1)) continue;
            TL::ListDelete(delays, j);
            --j;
            TL::MapDelete(TL::DelayRegistry(), TL::Real(d, DC::Id));
            if (TL::ListSize(delays) > 0) continue;
            TL::DestroyList(self, other, delays);
            TL::ListDelete(delayed, i);
            --i;
            TL::SetCell(t, TC::Delays, -1);
            // The list is gone: a list made meanwhile may carry its id, and it is not this tween's.
            break;
        }
    }
}

// Every playing tween advances once per active instance of its state.
static void TweenPhase(CInstance*& self, CInstance*& other, double tweens, const Value& scales, bool optimised)
{
    CInstance* const tweener = self;
    // The records as the pass finds them: a callback that flushes the tweens whose targets are gone takes records
    // out of the list and moves the later ones down, past a walk by position. A record taken out has no target
    // left to drive.
    const std::vector<Value> records = TL::Records(tweens);
    for (size_t i = 0; i < records.size() && StillShared(tweener); ++i)
    {
        const Value& t = records[i];
        if (!TL::IsArray(t)) continue;
        TL::ForTarget(TL::Real(t, TC::State), self, other,
                      [&]
                      {
                          const double time = TL::Real(t, TC::Time) +
                                              TL::Real(t, TC::Rate) * TL::Real(scales, ToIndex(TL::Real(t, TC::Delta)));
                          if (Greater(time, 0) && Less(time, TL::Real(t, TC::Duration)))
                          {
                              TL::SetCell(t, TC::Time, time);
                              const Value property = TL::Cell(t, TC::Property);
                              if (TL::IsProperty(property))
                                  TL::Apply(property, TL::Eased(t, time, self, other, optimised), self, other,
                                            optimised);
                              return;
                          }
                          if (!Equal(TL::Real(t, TC::Rate), 0)) TL::EndOfRun(t, time, self, other, optimised);
                      });
    }
}

// One queued callback list a step loses the callbacks whose targets are gone.
static void EventCleaner(CInstance* self, CInstance* other)
{
    const Value cleaner = Get(self, VAR(eventCleaner));
    if (!Greater(Call(BUILTIN(ds_priority_size), self, other, {cleaner}).Real(), 0.5)) return;
    const double list = Call(BUILTIN(ds_priority_delete_min), self, other, {cleaner}).Real();
    const int32_t size = TL::ListSize(list);
    int32_t k = size;
    for (int32_t pass = 0; pass < size - 1; ++pass)
    {
        --k;
        const Value record = TL::ListGet(list, k);
        if (!TL::IsArray(record)) continue;
        if (TL::ExistsAnyway(self, other, TL::Real(record, CallbackCell::Target))) continue;
        TL::MapDelete(TL::CallbackRegistry(), TL::Real(record, CallbackCell::Id));
        TL::ListDelete(list, k);
    }
}

// A few records a step, walking from the end of the list: destroyed tweens are dropped and tweens whose
// target has gone are destroyed, with everything they own.
static void AutoClean(CInstance* self, CInstance* other, double tweens)
{
    double index = GetReal(self, VAR(autoCleanIndex));
    const double budget = std::min({GetReal(self, VAR(autoCleanIterations)), index, double(TL::ListSize(tweens))});
    const int32_t n = ToIndex(budget);
    for (int32_t pass = 0; pass < n; ++pass)
    {
        index -= 1;
        Set(self, VAR(autoCleanIndex), index);
        const int32_t position = ToIndex(index);
        const Value t = TL::ListGet(tweens, position);
        if (!TL::IsArray(t)) continue;
        const double target = TL::Real(t, TC::Target);
        if (TL::Exists(self, other, target)) continue;
        const double events = TL::Real(t, TC::Events);
        const double delays = TL::Real(t, TC::Delays);
        if (Equal(target, TL::kNoone))
        {
            TL::ListDelete(tweens, position);
            // A tween given no instance for its target (made so, or sent there by TweenSetTarget) is still
            // registered: it goes out of the registries with what it owns, as one whose target has vanished, so
            // that its id never reaches the structures freed here once their ids are handed out again.
            const Value registered = TL::FindTween(TL::Real(t, TC::Id));
            if (TL::IsArray(registered) && registered.Raw()->pRefArray == t.Raw()->pRefArray)
            {
                TL::SetCell(t, TC::State, TL::kDestroyed);
                TL::Unregister(self, other, t, true);
                continue;
            }
            if (!Equal(events, -1)) TL::DestroyEvents(self, other, events);
            if (!Equal(delays, -1)) TL::DestroyList(self, other, delays);
            // The record may still wait in the delayed starts (a tween of an object's instances destroyed at one
            // instance's end is ended again, and so stopped, at the next one's): it must not go on naming
            // structures whose ids the next ones made take.
            TL::SetCell(t, TC::Events, -1);
            TL::SetCell(t, TC::Delays, -1);
            continue;
        }
        if (TL::ExistsAnyway(self, other, target)) continue;
        TL::ListDelete(tweens, position);
        TL::SetCell(t, TC::State, TL::kDestroyed);
        TL::Unregister(self, other, t, true);
    }
    if (!Greater(GetReal(self, VAR(autoCleanIndex)), 0)) Set(self, VAR(autoCleanIndex), TL::ListSize(tweens));
}
void TweenLib::Step(CInstance*& self, CInstance*& other, bool optimised)
{
    Set(self, VAR(prevDeltaTime), Get(self, VAR(deltaTime)));
    double deltaTime = GetReal(self, VAR(delta_time)) / 1000000;
    const double maxDelta = GetReal(self, VAR(maxDelta));
    if (Greater(deltaTime, maxDelta))
    {
        if (Greater(GetReal(self, VAR(deltaRestored)), 0.5))
            deltaTime = maxDelta;
        else
        {
            // The previous frame's time stands in only as far as the floor allows: a tweener made in a long
            // frame (a load) took that frame's time unfiltered, and a floor raised since lowers the limit.
            deltaTime = std::min(GetReal(self, VAR(prevDeltaTime)), maxDelta);
            Set(self, VAR(deltaRestored), 1);
        }
    }
    else
        Set(self, VAR(deltaRestored), 0);
    Set(self, VAR(deltaTime), deltaTime);

    const double timeScale = GetReal(self, VAR(timeScale));
    SetAt(self, VAR(timeScales), 0, timeScale);
    SetAt(self, VAR(timeScales), 1, timeScale * deltaTime);
    const Value scales = Get(self, VAR(timeScales));
    const double tweens = GetReal(self, VAR(tweens));

    if (Greater(GetReal(self, VAR(isEnabled)), 0.5))
    {
        Set(self, VAR(tick), GetReal(self, VAR(tick)) + 1);
        for (;;)
        {
            const double tick = GetReal(self, VAR(tick));
            const double interval = GetReal(self, VAR(updateInterval));
            if (Less(tick, interval) || std::isnan(tick) || std::isnan(interval)) break;
            // An interval of 0 or less would never let the passes end: it gives one pass per step.
            const bool runaway = !Greater(interval, 0);
            Set(self, VAR(tick), runaway ? 0.0 : tick - interval);
            if (!Equal(GetReal(self, VAR(timeScale)), 0))
            {
                DelayPhase(self, other, scales);
                TweenPhase(self, other, tweens, scales, optimised);
            }
            if (runaway || !StillShared(self)) break;
        }
    }
    if (!StillShared(self)) return;

    EventCleaner(self, other);
    AutoClean(self, other, tweens);
}
