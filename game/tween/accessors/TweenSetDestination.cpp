// Sets a tween's destination; its start stays.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSetDestination)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    TL::SetCell(t, TC::Change, arg(1).Real() - TL::Real(t, TC::Start));
    return result;
}
