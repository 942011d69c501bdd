// The achievement pages turn in a ring (three pages with the platform client, two without); their back button
// and the statistics screen's return to the pause menu while paused, else to the main menu.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_achievements)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    const bool steam = GetGlobalReal(VAR(STEAM_ACTIVE)) > 0.5;
    auto go = [&](const char* menu) { CallScript(Script::scr_gui_goto_menu, self, other, {menu}); };
    trace.Line(2);
    if (StateIs(id, "button_prev_page1"))
        go(steam ? "MENU ACHIEVEMENTS PAGE 3 [INI]" : "MENU ACHIEVEMENTS PAGE 2 [INI]");
    else if (StateIs(id, "button_next_page1"))
        go("MENU ACHIEVEMENTS PAGE 2 [INI]");
    else if (StateIs(id, "button_prev_page2"))
        go("MENU ACHIEVEMENTS [INI]");
    else if (StateIs(id, "button_next_page2"))
        go(steam ? "MENU ACHIEVEMENTS PAGE 3 [INI]" : "MENU ACHIEVEMENTS [INI]");
    else if (StateIs(id, "button_prev_page3"))
        go("MENU ACHIEVEMENTS PAGE 2 [INI]");
    else if (StateIs(id, "button_next_page3"))
        go("MENU ACHIEVEMENTS [INI]");
    else if (StateIs(id, "button_back"))
        MenuGoBack(self, other);
    return result;
}
