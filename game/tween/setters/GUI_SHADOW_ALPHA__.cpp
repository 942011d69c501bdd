// Tween setter: the game's GUI shadow alpha.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(GUI_SHADOW_ALPHA__)
{
    trace.Line(1);
    SetGlobal(VAR(GUI_SHADOW_ALPHA), arg(0));
    return result;
}
