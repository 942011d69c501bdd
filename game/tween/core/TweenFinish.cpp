// Jumps a once or bounce tween to its end: the end value, stopped, the finish event if asked, destroyed if
// it is a fired tween without delays.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenFinish)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    if (!TL::IsArray(t) || Less(TL::Real(t, TC::State), TL::kPaused)) return result;
    // Finished again from inside its own finish event: it is at its end already, unless
    // the event played it again.
    if (TL::InEvent(t, TweenEvent::Finish) && Equal(TL::Real(t, TC::State), TL::kStopped)) return result;
    const bool fire = Greater(arg(1).Real(), 0.5);
    bool done = false;
    TL::ForTarget(TL::Real(t, TC::Target), self, other,
                  [&]
                  {
                      if (done) return;
                      switch (ToIndex(TL::Real(t, TC::PlayMode)))
                      {
                      case 0:
                          TL::Apply(TL::Cell(t, TC::Property), TL::Real(t, TC::Start) + TL::Real(t, TC::Change), self,
                                    other);
                          TL::SetCell(t, TC::State, TL::kStopped);
                          TL::SetCell(t, TC::Time, TL::Cell(t, TC::Duration));
                          break;
                      case 1:
                          TL::Apply(TL::Cell(t, TC::Property), TL::Cell(t, TC::Start), self, other);
                          TL::SetCell(t, TC::State, TL::kStopped);
                          TL::SetCell(t, TC::Time, 0);
                          break;
                      default:
                          // Patrol, loop and repeat have no end to jump to.
                          done = true;
                          return;
                      }
                      if (fire) TL::FireOwn(self, other, t, TweenEvent::Finish);
                      TL::DestroyIfDone(t, self, other);
                  });
    return result;
}
