// Sets a tween's group.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Rewrites the group cell in place, the cell that the group-wide bulk forms match against.
GAME_SCRIPT(TweenSetGroup)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    TL::SetCell(TL::FindTween(id), TC::Group, arg(1));
    return result;
}
