// Tween setter: view_xview of view 0 of the current room, whatever instance runs it.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(view_xview_0__)
{
    trace.Line(1);
    SetAt(self, VAR(view_xview), 0, arg(0));
    return result;
}
