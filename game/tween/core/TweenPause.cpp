// Pauses a playing tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Replaces the state, which holds the target during play, with kPaused; TweenResume copies the
// target back from its own cell. Tweens that are not playing raise no event.
GAME_SCRIPT(TweenPause)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    if (!TL::IsArray(t) || Less(TL::Real(t, TC::State), 0)) return result;
    TL::SetCell(t, TC::State, TL::kPaused);
    TL::Fire(self, other, TL::Real(t, TC::Events), TweenEvent::Pause);
    return result;
}
