// Tween setter: the game's GUI shadow alpha.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(GUI_SHADOW_ALPHA__)
{
    StackTraceScope trace("vtl_Script_GUI_SHADOW_ALPHA__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    SetGlobal(VAR(GUI_SHADOW_ALPHA), arg(0));
    return result;
}
