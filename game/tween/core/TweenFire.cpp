// Creates a tween, starts it at once and marks it to destroy itself when it is done. The start value
// reaches the property before the tween has an id.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenFire)
{
    trace.Line(1);
    const Value t = TL::Copy(GetGlobal(VAR(TVTS_TweenDefault)));
    // Before the library is initialised there is no default record to copy: no tween is made.
    if (!TL::IsArray(t)) return Return(result, 0);
    TL::SetCell(t, TC::Target, arg(0));
    TL::SetCell(t, TC::Property, arg(1));
    TL::SetCell(t, TC::Delta, arg(2));
    TL::SetCell(t, TC::Ease, arg(3));
    TL::SetCell(t, TC::Start, arg(4));
    TL::SetCell(t, TC::Duration, arg(6));
    TL::SetCell(t, TC::Change, arg(5).Real() - arg(4).Real());
    TL::SetCell(t, TC::DestroyWhenDone, 1);
    TL::SetCell(t, TC::Time, 0);
    TL::SetCell(t, TC::State, arg(0));
    if (argumentCount == 8) TL::SetCell(t, TC::PlayMode, arg(7));
    trace.Line(2);
    TL::ApplyToTarget(t, TL::Cell(t, TC::Start), self, other);
    return Return(result, TL::Register(self, other, t));
}
