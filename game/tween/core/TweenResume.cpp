// A paused tween plays on from where it was paused, on its target as it is now.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenResume)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    if (!TL::IsArray(t) || !Equal(TL::Real(t, TC::State), TL::kPaused)) return result;
    TL::SetCell(t, TC::State, TL::Cell(t, TC::Target));
    TL::Fire(self, other, TL::Real(t, TC::Events), TweenEvent::Resume);
    return result;
}
