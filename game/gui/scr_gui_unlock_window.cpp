// Unlocks a window (or every instance an object index names). Nothing in the game calls it.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_SCRIPT(scr_gui_unlock_window)
{
    trace.Line(1);
    GuiLockTarget(self, other, Argument(argumentCount, arguments, 0), false);
    return result;
}
