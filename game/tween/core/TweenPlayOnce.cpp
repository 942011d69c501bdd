// Restarts a tween from time 0, forward, optionally with a new ease, start, destination, duration and play
// mode; the start value is applied and the play event fires.
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPlayOnce)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    // A destroyed tween's id names no record: there is nothing left to play.
    if (!TL::IsArray(t)) return result;
    TL::SetCell(t, TC::PlayMode, 0);
    TL::SetCell(t, TC::Time, 0);
    TL::SetCell(t, TC::Rate, std::fabs(TL::Real(t, TC::Rate)));
    TL::SetCell(t, TC::State, TL::Cell(t, TC::Target));
    TL::SetCell(t, TC::Direction, 1);
    if (argumentCount == 2)
        TL::SetCell(t, TC::PlayMode, arg(1));
    else if (argumentCount >= 5)
    {
        TL::SetCell(t, TC::Start, arg(2));
        TL::SetCell(t, TC::Duration, arg(4));
        TL::SetCell(t, TC::Ease, arg(1));
        TL::SetCell(t, TC::Change, arg(3).Real() - arg(2).Real());
        if (argumentCount == 6) TL::SetCell(t, TC::PlayMode, arg(5));
    }
    trace.Line(2);
    TL::ApplyToTarget(t, TL::Cell(t, TC::Start), self, other);
    // Played again from inside its own play event (a callback that restarts its target's or group's tweens),
    // it starts over with what it was given, without firing the event again without end.
    if (!TL::InEvent(t, TweenEvent::Play)) TL::FireOwn(self, other, t, TweenEvent::Play);
    return result;
}
