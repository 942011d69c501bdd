// A new stopped tween of a target and property; with seven arguments also its ease, start, destination
// and duration.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenCreate)
{
    trace.Line(1);
    const Value t = TL::Copy(GetGlobal(VAR(TVTS_TweenDefault)));
    // Before the library is initialised there is no default record to copy: no tween is made.
    if (!TL::IsArray(t)) return Return(result, 0);
    TL::SetCell(t, TC::Target, arg(0));
    TL::SetCell(t, TC::Property, arg(1));
    TL::SetCell(t, TC::Delta, arg(2));
    if (argumentCount == 7)
    {
        TL::SetCell(t, TC::Ease, arg(3));
        TL::SetCell(t, TC::Start, arg(4));
        TL::SetCell(t, TC::Change, arg(5).Real() - arg(4).Real());
        TL::SetCell(t, TC::Duration, arg(6));
    }
    return Return(result, TL::Register(self, other, t));
}
