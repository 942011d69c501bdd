// Advances a tween by hand, forward or backward, whatever its state, with the end of a run handled by its
// play mode.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenStep)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (!TL::IsArray(t)) return result;
    const bool forward = Greater(arg(1).Real(), 0.5);
    TL::ForTarget(TL::Real(t, TC::Target), self, other,
                  [&]
                  {
                      CInstance* tweener = TL::Tweener(self, other);
                      if (tweener == nullptr || Equal(GetReal(tweener, VAR(timeScale)), 0)) return;
                      const Value scales = Get(tweener, VAR(timeScales));
                      const double increment =
                          TL::Real(t, TC::Rate) * TL::Real(scales, ToIndex(TL::Real(t, TC::Delta)));
                      const double time =
                          forward ? TL::Real(t, TC::Time) + increment : TL::Real(t, TC::Time) - increment;
                      if (Greater(time, 0) && Less(time, TL::Real(t, TC::Duration)))
                      {
                          TL::SetCell(t, TC::Time, time);
                          TL::Apply(TL::Cell(t, TC::Property), TL::Eased(t, time, self, other), self, other);
                          return;
                      }
                      if (Equal(TL::Real(t, TC::Rate), 0)) return;
                      // Stepped past its end from inside its own finish event (a callback that steps its tween or
                      // every tween by hand), a tween still stopped there has ended already: its end is not run
                      // again, which would raise the event again without end.
                      if (TL::InEvent(t, TweenEvent::Finish) && Equal(TL::Real(t, TC::State), TL::kStopped)) return;
                      // So is one stepped from inside the bounce, loop or repeat event of its last turn or wrap as far
                      // as an end that would turn or wrap it and raise that event again: it stays where that turn or
                      // wrap put it.
                      const int32_t turn = TL::TurnEvent(t, time);
                      if (turn >= 0 && TL::InEvent(t, turn)) return;
                      TL::EndOfRun(t, time, self, other);
                  });
    return result;
}
