// Stops a tween where it is; a fired tween without delays is destroyed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenStop)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    if (!TL::IsArray(t) || Less(TL::Real(t, TC::State), TL::kPaused)) return result;
    // Stopped again from inside its own stop event: it is stopped already, unless
    // the event played it again.
    if (TL::InEvent(t, TweenEvent::Stop) && Equal(TL::Real(t, TC::State), TL::kStopped)) return result;
    TL::SetCell(t, TC::State, TL::kStopped);
    TL::FireOwn(self, other, t, TweenEvent::Stop);
    TL::DestroyIfDone(t, self, other);
    return result;
}
