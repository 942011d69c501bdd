// Gives an existing tween new values without starting, stopping or re-registering it.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Passes the new target and property through their own setter scripts, then writes the remaining
// cells directly into the record.
GAME_SCRIPT(TweenDefine)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    CallScript(Script::TweenSetTarget, self, other, {id, arg(1)});
    CallScript(Script::TweenSetProperty, self, other, {id, arg(2)});
    const Value t = TL::Need(id);
    TL::SetCell(t, TC::Delta, arg(3));
    TL::SetCell(t, TC::Ease, arg(4));
    TL::SetCell(t, TC::Start, arg(5));
    TL::SetCell(t, TC::Duration, arg(7));
    // The record holds the distance, not the destination: start 10 and destination 50 store 40.
    TL::SetCell(t, TC::Change, arg(6).Real() - arg(5).Real());
    return result;
}
