// Forms that several of the library's scripts share: the walks of the delay operations, the state counts,
// the interpolation of the extended setters, and the making of a simple or path tween.
#pragma once

#include "game/tween/TweenLib.h"

#include <cstdint>

// The tweener's list of tweens that wait on delays.
inline double DelayedTweens(CInstance* self, CInstance* other)
{
    CInstance* tweener = TweenLib::Tweener(self, other);
    return tweener != nullptr ? Game::GetReal(tweener, VAR(delayedTweens)) : -1;
}

// The delays a single delay operation acts on: with one argument every delay of the tween, else the one
// delay of argument 1 (gated on an id above 0.5 when asked).
template <typename Act> void ForChosenDelays(int32_t argumentCount, RValue** arguments, bool gateDelay, Act act)
{
    using namespace Game;
    const double id = Argument(argumentCount, arguments, 0).Real();
    if (!Greater(id, 0.5)) return;
    if (argumentCount == 1)
    {
        const Value t = TweenLib::Need(id);
        if (!TweenLib::IsArray(t)) return;
        const double delays = TweenLib::Real(t, TweenCell::Delays);
        if (Equal(delays, -1)) return;
        // A callback may free the list with the shared tweener: the walk ends with it.
        const TweenLib::ListWalk walk(delays);
        const int32_t n = TweenLib::ListSize(delays);
        for (int32_t k = 0; k < n && !walk.Ended(); ++k)
            act(TweenLib::ListGet(delays, k));
        return;
    }
    const double delay = Argument(argumentCount, arguments, 1).Real();
    if (gateDelay && !Greater(delay, 0.5)) return;
    // A delay that is not registered is the runtime's error, and nothing else is touched.
    const Game::Value d = TweenLib::NeedDelay(delay);
    if (TweenLib::IsArray(d)) act(d);
}

// How many records of the tweener's list have a state that passes the test.
template <typename Test> int32_t CountTweens(CInstance* self, CInstance* other, Test test)
{
    const double list = TweenLib::TweenerList(TweenLib::Tweener(self, other));
    const int32_t n = TweenLib::ListSize(list);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const Game::Value t = TweenLib::ListGet(list, i);
        if (TweenLib::IsArray(t) && test(TweenLib::Real(t, TweenCell::State))) ++count;
    }
    return count;
}

// lerp without clamping.
inline double Lerp(double from, double to, double amount)
{
    return from + amount * (to - from);
}

// The background of d[0]; a number outside 0 to 7 addresses background 0.
inline int32_t BackgroundOf(const Game::Value& data)
{
    const int32_t b = Game::ToIndex(TweenLib::Real(data, 0));
    return b >= 0 && b < 8 ? b : 0;
}

// The path tween of self (made on demand) with its timing set, and its path property: the path as it lies
// (absolute) or shifted so that it starts where self stands now (relative).
inline Game::Value PathTween(CInstance* self, CInstance* other, const Game::Value& path, const Game::Value& absolute,
                             const Game::Value& delta, bool repeat, Game::Value* property)
{
    using namespace Game;
    const Value t = TweenLib::SimpleTween(self, other, 10, 0);
    if (!TweenLib::IsArray(t)) return t;
    TweenLib::SetCell(t, TweenCell::Delta, delta);
    const double flag = repeat ? 1 : 0;
    if (Greater(absolute.Real(), 0.5))
        *property = CallScript(Script::TPSetExt, self, other, {Script::ext_path__, path, absolute, 0, 0, 0, 0, flag});
    else
    {
        const double sx = Call(BUILTIN(path_get_x), self, other, {path, 0}).Real();
        const double sy = Call(BUILTIN(path_get_y), self, other, {path, 0}).Real();
        *property = CallScript(
            Script::TPSetExt, self, other,
            {Script::ext_path__, path, absolute, sx, sy, GetReal(self, VAR(x)) - sx, GetReal(self, VAR(y)) - sy, flag});
    }
    return t;
}

// A simple tween of self started now: its property replaced when it is an extended one, its timing from the
// tweener's setting; gives its id.
inline Game::Value SimpleStarted(CInstance* self, CInstance* other, double kind, const Game::Value& plainSetter,
                                 const Game::Value& extended, const Game::Value& ease, const Game::Value& start,
                                 const Game::Value& destination, const Game::Value& duration)
{
    using namespace Game;
    const Value t = TweenLib::SimpleTween(self, other, kind, plainSetter);
    if (!TweenLib::IsArray(t)) return Value();
    if (TweenLib::IsArray(extended)) TweenLib::SetCell(t, TweenCell::Property, extended);
    TweenLib::SetCell(t, TweenCell::Delta, TweenLib::SimpleUseDelta(self, other));
    CallScript(Script::TweenPlayOnce, self, other,
               {TweenLib::Cell(t, TweenCell::Id), ease, start, destination, duration});
    return TweenLib::Cell(t, TweenCell::Id);
}

// The same started after a delay; an extended property waits in the delay until it starts the tween, so a
// running tween keeps its own until then. Gives [tween id, delay id].
inline Game::Value SimpleDelayed(CInstance* self, CInstance* other, double kind, const Game::Value& plainSetter,
                                 const Game::Value& extended, const Game::Value& delay, const Game::Value& ease,
                                 const Game::Value& start, const Game::Value& destination, const Game::Value& duration)
{
    using namespace Game;
    const Value t = TweenLib::SimpleTween(self, other, kind, plainSetter);
    if (!TweenLib::IsArray(t)) return Value();
    TweenLib::SetCell(t, TweenCell::Delta, TweenLib::SimpleUseDelta(self, other));
    const Value id = TweenLib::Cell(t, TweenCell::Id);
    const Value d =
        CallScript(Script::TweenPlayOnceDelay, self, other, {id, delay, ease, start, destination, duration});
    if (TweenLib::IsArray(extended)) CallScript(Script::TweenDelayPropertySetter, self, other, {d, extended});
    return TweenLib::NewArray({id, d});
}
