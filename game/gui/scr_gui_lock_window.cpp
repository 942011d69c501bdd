// Locks a window (or every instance an object index names): its widgets ignore input from their next Step.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_SCRIPT(scr_gui_lock_window)
{
    trace.Line(1);
    GuiLockTarget(self, other, Argument(argumentCount, arguments, 0), true);
    return result;
}
