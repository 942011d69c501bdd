// Tween setter: the instance's zoom_current.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(zoom_current__)
{
    StackTraceScope trace("vtl_Script_zoom_current__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(zoom_current), arg(0));
    return result;
}
