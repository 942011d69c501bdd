// Starts a tween after a delay, counted in the tween's own timing, with the values given (or the tween's
// own, taken now); gives the delay's id.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Fills a copy of the default delay, gives it the next id and puts it in both the tween's own list
// and the registry. The argument count picks the form: with 6 or 7 the values come from the
// caller, otherwise from the tween, and a 7th or a 3rd argument is the play mode.
GAME_SCRIPT(TweenPlayOnceDelay)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (!TL::IsArray(t)) return result;
    const Value d = TL::Copy(GetGlobal(VAR(TVTS_DelayDefault)));
    TL::SetCell(d, DC::Tween, t);
    TL::SetCell(d, DC::Time, arg(1));
    if (argumentCount >= 6)
    {
        TL::SetCell(d, DC::Ease, arg(2));
        TL::SetCell(d, DC::Start, arg(3));
        TL::SetCell(d, DC::Destination, arg(4));
        TL::SetCell(d, DC::Duration, arg(5));
        if (argumentCount == 7) TL::SetCell(d, DC::PlayMode, arg(6));
    }
    else
    {
        TL::SetCell(d, DC::Ease, TL::Cell(t, TC::Ease));
        TL::SetCell(d, DC::Duration, TL::Cell(t, TC::Duration));
        TL::SetCell(d, DC::Start, TL::Cell(t, TC::Start));
        // The tween holds a change, not an end value: start 10 and change 5 give destination 15.
        TL::SetCell(d, DC::Destination, TL::Real(t, TC::Start) + TL::Real(t, TC::Change));
        if (argumentCount == 3) TL::SetCell(d, DC::PlayMode, arg(2));
    }
    trace.Line(2);
    const double delayId = GetGlobalReal(VAR(TVTS_INDEX_DELAY)) + 1;
    SetGlobal(VAR(TVTS_INDEX_DELAY), delayId);
    TL::SetCell(d, DC::Id, delayId);
    // -1 means no list yet. The tween joins delayedTweens only when its list is made, so a second
    // delay does not enter it twice.
    if (Equal(TL::Real(t, TC::Delays), -1))
    {
        TL::SetCell(t, TC::Delays, TL::NewList(self, other));
        if (CInstance* tweener = TL::Tweener(self, other)) TL::ListAdd(GetReal(tweener, VAR(delayedTweens)), t);
    }
    TL::ListAdd(TL::Real(t, TC::Delays), d);
    TL::MapSet(TL::DelayRegistry(), delayId, d);
    return Return(result, delayId);
}
