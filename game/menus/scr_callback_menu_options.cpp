// The options page's buttons (also four of the pause screen's): the settings pages, the credits, the erase
// dialog, back, and the language button, which steps to the next language and rebuilds the page in it.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_options)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    auto go = [&](const char* menu) { CallScript(Script::scr_gui_goto_menu, self, other, {menu}); };
    trace.Line(2);
    if (StateIs(id, "button_graphics"))
        go("MENU GRAPHICS [INI]");
    else if (StateIs(id, "button_audio"))
        go("MENU AUDIO [INI]");
    else if (StateIs(id, "button_controls"))
        go("MENU CONTROLS [INI]");
    else if (StateIs(id, "button_credits"))
        go("MENU CREDITS [INI]");
    else if (StateIs(id, "radio_difficulty"))
        SetGlobal(VAR(OPTION_GAMEPLAY_DIFFICULTY), Get(self, VAR(my_value)));
    else if (StateIs(id, "button_high_scores"))
        go("MENU HIGH SCORES PAUSE [INI]");
    else if (StateIs(id, "button_language"))
    {
        // The table of texts is LANG_CURRENT and the chosen row LANG_DATA; the rows run round.
        const double next = GetGlobalReal(VAR(LANG_DATA)) + 1;
        const double rows = Call(BUILTIN(array_height_2d), self, other, {GetGlobal(VAR(LANG_CURRENT))}).Real();
        SetGlobal(VAR(LANG_DATA), next - (rows - 1) > 1e-10 ? 0 : next);
        go("MENU OPTIONS [INI]");
        SetGlobal(VAR(MENU_OPTIONS_LANG), 1);
    }
    else if (StateIs(id, "button_erase_saved_data"))
        go("MENU ERASE DATA [INI]");
    else if (StateIs(id, "button_back"))
        go("MENU MAIN [INI]");
    return result;
}
