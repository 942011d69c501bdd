// One call that blends the calling instance's colour from one colour to another; the instance keeps one such tween,
// which a new call restarts.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleColour)
{
    StackTraceScope trace("vtl_Script_TweenSimpleColour");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value t = TL::SimpleTween(self, other, 9, 0);
    if (!TL::IsArray(t)) return result;
    TL::SetCell(t, TC::Property,
                CallScript(Script::TPSetExt, self, other, {Script::ext_image_blend__, arg(0), arg(1)}));
    TL::SetCell(t, TC::Delta, TL::SimpleUseDelta(self, other));
    CallScript(Script::TweenPlayOnce, self, other, {TL::Cell(t, TC::Id), arg(3), 0, 1, arg(2)});
    return Return(result, TL::Cell(t, TC::Id));
}
