// Tween setter: view_hview of view 0 of the current room, whatever instance runs it.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(view_hview_0__)
{
    trace.Line(1);
    SetAt(self, VAR(view_hview), 0, arg(0));
    return result;
}
