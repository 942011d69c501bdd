// Tween setter: the instance's image_xscale.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_xscale__)
{
    StackTraceScope trace("vtl_Script_image_xscale__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(image_xscale), arg(0));
    return result;
}
