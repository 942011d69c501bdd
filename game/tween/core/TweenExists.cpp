// Whether the tween is registered and its target exists, active or deactivated.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenExists)
{
    StackTraceScope trace("vtl_Script_TweenExists");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    return Return(result, TL::TweenExists(self, other, arg(0).Real()) ? 1 : 0);
}
