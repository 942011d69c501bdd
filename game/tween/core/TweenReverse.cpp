// Turns a tween's direction, in whatever state it is.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenReverse)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    if (!TL::IsArray(t) || Less(TL::Real(t, TC::State), TL::kPaused)) return result;
    // Reversed again from inside its own reverse event (a callback that reverses every tween): it has just
    // turned, and turning it back would fire the event again without end.
    if (TL::InEvent(t, TweenEvent::Reverse)) return result;
    TL::SetCell(t, TC::Direction, -TL::Real(t, TC::Direction));
    TL::SetCell(t, TC::Rate, -TL::Real(t, TC::Rate));
    TL::FireOwn(self, other, t, TweenEvent::Reverse);
    return result;
}
