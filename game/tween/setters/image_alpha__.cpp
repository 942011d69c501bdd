// Tween setter: the instance's image_alpha.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_alpha__)
{
    StackTraceScope trace("vtl_Script_image_alpha__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(image_alpha), arg(0));
    return result;
}
