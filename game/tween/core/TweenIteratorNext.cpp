// Moves an iterator to the next tween whose target exists, active or deactivated; 0 at the end.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenIteratorNext)
{
    trace.Line(1);
    const Value iterator = arg(0);
    for (;;)
    {
        TL::SetCell(iterator, 1, TL::Real(iterator, 1) + 1);
        if (!Less(TL::Real(iterator, 1), TL::Real(iterator, 2))) return Return(result, 0);
        const Value t = TL::ListGet(TL::Real(iterator, 3), ToIndex(TL::Real(iterator, 1)));
        // Past the end of a list that has shrunk since the iterator was made: the iteration is over.
        if (!TL::IsArray(t)) return Return(result, 0);
        if (!TL::ExistsAnyway(self, other, TL::Real(t, TC::Target))) continue;
        TL::SetCell(iterator, 0, TL::Cell(t, TC::Id));
        return Return(result, 1);
    }
    return result;
}
