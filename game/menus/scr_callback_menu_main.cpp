// The main menu's buttons (also the pause screen's statistics and achievements, and the play-test menu's
// feedback form): start the game, go to another menu, or open a web page.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_main)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    auto go = [&](const char* menu) { CallScript(Script::scr_gui_goto_menu, self, other, {menu}); };
    auto open = [&](const char* address) { Call(BUILTIN(url_open), self, other, {address}); };
    trace.Line(2);
    if (StateIs(id, "button_feedback_form"))
        open(kFeedbackFormAddress);
    else if (StateIs(id, "button_start_game"))
    {
        MenuDismiss(self, other);
        SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
    }
    else if (StateIs(id, "button_options"))
        go("MENU OPTIONS [INI]");
    else if (StateIs(id, "button_pellory"))
        open(kSocialPageAddress);
    else if (StateIs(id, "button_high_scores"))
        go("MENU HIGH SCORES [INI]");
    else if (StateIs(id, "button_achievements"))
        go("MENU ACHIEVEMENTS [INI]");
    else if (StateIs(id, "button_stats"))
        go("MENU STATS [INI]");
    else if (StateIs(id, "button_development_blog"))
        open(kBlogAddress);
    else if (StateIs(id, "button_quit_game"))
        go("MENU QUIT GAME [INI]");
    return result;
}
