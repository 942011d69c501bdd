// The main menu as it was before the statistics and the platform client.
#include "game/menus/EarlierMainMenu.h"

GAME_EVENT(vtl_Object_obj_gui_menu_main_preTest_Create_0)
{
    trace.Line(1);
    EarlierMainMenuBuild(self, other, false);
}
