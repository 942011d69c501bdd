// The yes/no dialogs: quitting, quitting the stage from the pause screen, erasing the saved data, and trying,
// confirming or cancelling a new graphics scale.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_popup)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    auto go = [&](const char* menu) { CallScript(Script::scr_gui_goto_menu, self, other, {menu}); };
    auto changeRooms = [] { SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]"); };
    auto restoreScale = [] { SetGlobal(VAR(OPTION_GRAPHICS_SCALE), GetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST))); };
    trace.Line(2);
    if (StateIs(id, "button_erase_saved_data_yes"))
    {
        CallScript(Script::scr_data_clear, self, other);
        CallScript(Script::scr_data_save, self, other);
        CallScript(Script::scr_data_load, self, other);
        go("MENU DATA IS ERASED [INI]");
    }
    else if (StateIs(id, "button_quit_game_yes"))
    {
        MenuDismiss(self, other);
        Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_menu_ad});
    }
    else if (StateIs(id, "button_change_graphics_try"))
    {
        CInstance* s = self;
        CInstance* o = other;
        With(Object::obj_main_engine, s, o, [&] { Set(s, VAR(show_graphics_confirm), 1); });
        changeRooms();
    }
    else if (StateIs(id, "button_graphics_cancel"))
    {
        restoreScale();
        changeRooms();
    }
    else if (StateIs(id, "button_graphics_confirm"))
        go("MENU GRAPHICS [INI]");
    else if (StateIs(id, "button_back_to_graphics"))
    {
        restoreScale();
        go("MENU GRAPHICS [INI]");
    }
    else if (StateIs(id, "button_back_to_options"))
        go("MENU OPTIONS [INI]");
    else if (StateIs(id, "button_back_to_main"))
        go("MENU MAIN [INI]");
    else if (StateIs(id, "button_back_to_pause"))
        go("MENU PAUSE [INI]");
    else if (StateIs(id, "button_quit_to_main_menu"))
    {
        Call(BUILTIN(io_clear), self, other);
        SetGlobal(VAR(PAUSE_QUIT), 1);
        MenuDismiss(self, other);
        // The menus leave with the pause, their dimming fading out as on a return to the game, so that the end
        // of the stage plays undimmed and the game-over screen is dimmed by its own sheet alone.
        CInstance* s = self;
        CInstance* o = other;
        With(Object::obj_main_engine, s, o, [&] { SetOn(Get(s, VAR(id_gui_menus)), VAR(fsm_state), "DIE [INI]"); });
        Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_ENDGAME});
    }
    return result;
}
