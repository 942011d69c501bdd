// One call that scales the calling instance; the instance keeps one such tween, which a
// new call restarts.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleScale)
{
    StackTraceScope trace("vtl_Script_TweenSimpleScale");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value t = TL::SimpleTween(self, other, 3, 0);
    if (!TL::IsArray(t)) return result;
    TL::SetCell(
        t, TC::Property,
        CallScript(Script::TPSetExt, self, other, {Script::ext_image_xyscale__, arg(0), arg(2), arg(1), arg(3)}));
    TL::SetCell(t, TC::Delta, TL::SimpleUseDelta(self, other));
    CallScript(Script::TweenPlayOnce, self, other, {TL::Cell(t, TC::Id), arg(5), 0, 1, arg(4)});
    return Return(result, TL::Cell(t, TC::Id));
}
