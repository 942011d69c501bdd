// As TweenPathFire, started after a delay; gives [tween id, delay id]. The path is taken now, and the
// delay puts it into the tween when it starts the tween.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPathFireDelay)
{
    trace.Line(1);
    bool done = false;
    Value answer;
    TL::ForTarget(arg(0).Real(), self, other,
                  [&]
                  {
                      if (done) return;
                      done = true;
                      Value property;
                      const Value t = PathTween(self, other, arg(1), arg(2), arg(3),
                                                argumentCount == 8 && Equal(arg(7).Real(), 4), &property);
                      if (!TL::IsArray(t)) return;
                      const Value id = TL::Cell(t, TC::Id);
                      const Value delay = argumentCount == 7 ? CallScript(Script::TweenPlayOnceDelay, self, other,
                                                                          {id, arg(6), arg(5), 0, 1, arg(4)})
                                                             : CallScript(Script::TweenPlayOnceDelay, self, other,
                                                                          {id, arg(6), arg(5), 0, 1, arg(4), arg(7)});
                      CallScript(Script::TweenDelayPropertySetter, self, other, {delay, property});
                      answer = TL::NewArray({id, delay});
                  });
    if (done) Return(result, answer);
    return result;
}
