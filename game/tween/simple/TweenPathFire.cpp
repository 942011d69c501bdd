// Moves an instance along a path, absolute or starting where it stands; the instance keeps one path tween,
// which a new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPathFire)
{
    trace.Line(1);
    // Only the first instance that the target names gets the path tween.
    bool done = false;
    Value answer;
    TL::ForTarget(
        arg(0).Real(), self, other,
        [&]
        {
            if (done) return;
            done = true;
            Value property;
            const Value t = PathTween(self, other, arg(1), arg(2), arg(3),
                                      argumentCount == 7 && Equal(arg(6).Real(), 4), &property);
            if (!TL::IsArray(t)) return;
            TL::SetCell(t, TC::Property, property);
            if (argumentCount == 6)
                CallScript(Script::TweenPlayOnce, self, other, {TL::Cell(t, TC::Id), arg(5), 0, 1, arg(4)});
            else
                CallScript(Script::TweenPlayOnce, self, other, {TL::Cell(t, TC::Id), arg(5), 0, 1, arg(4), arg(6)});
            answer = TL::Cell(t, TC::Id);
        });
    if (done) Return(result, answer);
    return result;
}
