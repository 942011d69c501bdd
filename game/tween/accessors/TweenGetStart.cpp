// A tween's start value.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Reads the start cell of a registered tween; an id not above 0.5 leaves result untouched.
GAME_SCRIPT(TweenGetStart)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    return Return(result, TL::Cell(t, TC::Start));
}
