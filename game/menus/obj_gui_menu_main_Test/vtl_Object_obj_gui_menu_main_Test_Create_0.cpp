// The play-testers' main menu, with the feedback form above the usual buttons.
#include "game/menus/EarlierMainMenu.h"

GAME_EVENT(vtl_Object_obj_gui_menu_main_Test_Create_0)
{
    trace.Line(1);
    EarlierMainMenuBuild(self, other, true);
}
