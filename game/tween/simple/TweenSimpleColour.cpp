// One call that blends the calling instance's colour from one colour to another; the instance keeps one such tween,
// which a new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleColour)
{
    StackTraceScope trace("vtl_Script_TweenSimpleColour");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    return Return(result,
                  SimpleStarted(self, other, 9, 0,
                                CallScript(Script::TPSetExt, self, other, {Script::ext_image_blend__, arg(0), arg(1)}),
                                arg(3), 0, 1, arg(2)));
}
