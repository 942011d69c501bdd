// Sets a tween's start value; its destination stays where it was.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSetStart)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    const double destination = TL::Real(t, TC::Start) + TL::Real(t, TC::Change);
    TL::SetCell(t, TC::Start, arg(1));
    TL::SetCell(t, TC::Change, destination - arg(1).Real());
    return result;
}
