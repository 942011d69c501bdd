// At the end of a room: tweens of a persistent room are parked with it, tweens whose targets stay
// (persistent instances) go on, the others are destroyed; the tweener survives or destroys itself.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_Tweener_RoomEnd)
{
    trace.Line(1);
    // Another instance of the object (one made directly, or one left from before the library was initialised
    // again) steps nothing and holds no tween the registries name: its tweens' ids may be those of the shared
    // tweener's own. It goes, with what it holds, and leaves them alone.
    if (!Equal(GetGlobalReal(VAR(TVTS_SharedTweener)), GetReal(self, VAR(id))))
    {
        Call(BUILTIN(instance_destroy), self, other);
        return result;
    }
    // Present (active, or deactivated and left so) and persistent, present and not, or gone.
    enum Presence
    {
        Gone,
        Staying,
        Leaving,
    };
    const auto presence = [&](double target, bool* reactivated)
    {
        *reactivated = false;
        if (!TL::Exists(self, other, target))
        {
            // A target that is no integer activates nothing, where the built-in would take it for object 0.
            Call(BUILTIN(instance_activate_object), self, other, {WithTarget(target)});
            if (!TL::Exists(self, other, target)) return Gone;
            *reactivated = true;
        }
        return GetOn(target, VAR(persistent)).Truth() ? Staying : Leaving;
    };
    const auto restore = [&](double target, bool reactivated)
    {
        if (reactivated) Call(BUILTIN(instance_deactivate_object), self, other, {target});
    };
    bool persistentTarget = false;
    const double tweens = GetReal(self, VAR(tweens));
    if (Get(self, VAR(room_persistent)).Truth())
    {
        trace.Line(2);
        const double room = Get(self, VAR(room)).Real();
        Set(self, VAR(keepPersistent), 1);
        const auto queueOf = [&](const VariableSlotRecord& store)
        {
            const double map = GetReal(self, store);
            if (!TL::MapHas(map, room)) TL::MapSet(map, room, Call(BUILTIN(ds_queue_create), self, other));
            return TL::MapGet(map, room);
        };
        const Value parked = queueOf(VAR(pRoomTweens));
        for (int32_t i = TL::ListSize(tweens) - 1; i >= 0; --i)
        {
            const Value t = TL::ListGet(tweens, i);
            if (!TL::IsArray(t)) continue;
            const double target = TL::Real(t, TC::Target);
            bool reactivated;
            const Presence p = presence(target, &reactivated);
            if (p == Leaving)
            {
                Call(BUILTIN(ds_queue_enqueue), self, other, {parked, t});
                TL::ListDelete(tweens, i);
            }
            restore(target, reactivated);
            if (p == Gone) CallScript(Script::TVTS_TweenDestroyRaw, self, other, {t});
        }
        trace.Line(3);
        const Value parkedDelays = queueOf(VAR(pRoomDelays));
        const double delayed = GetReal(self, VAR(delayedTweens));
        for (int32_t i = TL::ListSize(delayed) - 1; i >= 0; --i)
        {
            const Value t = TL::ListGet(delayed, i);
            if (!TL::IsArray(t)) continue;
            const double target = TL::Real(t, TC::Target);
            bool reactivated;
            if (presence(target, &reactivated) == Leaving)
            {
                TL::ListDelete(delayed, i);
                Call(BUILTIN(ds_queue_enqueue), self, other, {parkedDelays, t});
            }
            restore(target, reactivated);
        }
    }
    else
    {
        trace.Line(4);
        for (int32_t i = TL::ListSize(tweens) - 1; i >= 0; --i)
        {
            const Value t = TL::ListGet(tweens, i);
            if (!TL::IsArray(t)) continue;
            const double target = TL::Real(t, TC::Target);
            bool reactivated;
            const Presence p = presence(target, &reactivated);
            restore(target, reactivated);
            if (p == Staying)
                persistentTarget = true;
            else
                CallScript(Script::TVTS_TweenDestroyRaw, self, other, {t});
        }
    }
    trace.Line(5);
    if (Greater(GetReal(self, VAR(keepPersistent)), 0.5) || persistentTarget)
        Set(self, VAR(persistent), 1);
    else
        Call(BUILTIN(instance_destroy), self, other);
    return result;
}
