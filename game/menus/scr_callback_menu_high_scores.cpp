// The back button of the high-score and credits screens: to the pause menu while paused, else the main menu.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_high_scores)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    if (StateIs(self, VAR(which_callback), "button_back")) MenuGoBack(self, other);
    return result;
}
