// A copy of a tween on another target, without the source's callbacks, delays and simple-tween key; a playing source gives
// a playing copy.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenCopy)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value source = TL::Need(id);
    if (!TL::IsArray(source)) return result;
    const Value t = TL::Copy(source);
    TL::SetCell(t, TC::Target, arg(1));
    TL::SetCell(t, TC::Events, -1);
    TL::SetCell(t, TC::Delays, -1);
    // The copy is nobody's simple tween: with the source's key, its destruction would take the source's
    // entry out of the simple-tween map.
    TL::SetCell(t, TC::SimpleKey, -1);
    if (!Less(TL::Real(t, TC::State), 0)) TL::SetCell(t, TC::State, arg(1));
    return Return(result, TL::Register(self, other, t));
}
