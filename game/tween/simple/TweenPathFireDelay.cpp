// As TweenPathFire, started after a delay; gives [tween id, delay id].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPathFireDelay)
{
    StackTraceScope trace("vtl_Script_TweenPathFireDelay");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    bool done = false;
    Value answer;
    TL::ForTarget(
        arg(0).Real(), self, other,
        [&]
        {
            if (done) return;
            done = true;
            const double key = Get(self, VAR(id)).Real() + 10 * TL::kSimpleKeyStep;
            CInstance* tweener = TL::Tweener(self, other);
            if (tweener == nullptr) return;
            const double simple = GetReal(tweener, VAR(simpleTweens));
            Value t;
            if (!TL::MapHas(simple, key))
            {
                const double id = CallScript(Script::TweenCreate, self, other, {Get(self, VAR(id)), 0, 0}).Real();
                t = TL::FindTween(id);
                TL::SetCell(t, TC::SimpleKey, key);
                TL::SetCell(t, TC::DestroyWhenDone, 1);
                TL::MapSet(simple, key, t);
            }
            else
                t = TL::MapGet(simple, key);
            TL::SetCell(t, TC::Delta, arg(3));
            const double repeat = argumentCount == 8 && Equal(arg(7).Real(), 4) ? 1 : 0;
            // Absolute: the path as it lies; relative: shifted so that it starts where the instance stands now.
            Value property;
            if (Greater(arg(2).Real(), 0.5))
                property =
                    CallScript(Script::TPSetExt, self, other, {Script::ext_path__, arg(1), arg(2), 0, 0, 0, 0, repeat});
            else
            {
                const double sx = Call(BUILTIN(path_get_x), self, other, {arg(1), 0}).Real();
                const double sy = Call(BUILTIN(path_get_y), self, other, {arg(1), 0}).Real();
                property = CallScript(Script::TPSetExt, self, other,
                                      {Script::ext_path__, arg(1), arg(2), sx, sy, GetReal(self, VAR(x)) - sx,
                                       GetReal(self, VAR(y)) - sy, repeat});
            }
            const Value delay = argumentCount == 7
                                    ? CallScript(Script::TweenPlayOnceDelay, self, other,
                                                 {TL::Cell(t, TC::Id), arg(6), arg(5), 0, 1, arg(4)})
                                    : CallScript(Script::TweenPlayOnceDelay, self, other,
                                                 {TL::Cell(t, TC::Id), arg(6), arg(5), 0, 1, arg(4), arg(7)});
            // The path is taken now; the delay puts it into the tween when it starts the tween.
            CallScript(Script::TweenDelayPropertySetter, self, other, {delay, property});
            answer = TL::NewArray({TL::Cell(t, TC::Id), delay});
        });
    if (done) Return(result, answer);
    return result;
}
