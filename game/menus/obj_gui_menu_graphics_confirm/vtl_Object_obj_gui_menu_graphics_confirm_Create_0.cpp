// Asks whether to keep a graphics scale tried on a display too small for it; cancelling is preselected.
#include "game/menus/MenuScreen.h"

GAME_EVENT(vtl_Object_obj_gui_menu_graphics_confirm_Create_0)
{
    trace.Line(1);
    MenuBuildDialog(self, other,
                    {1.21, 1.8, 8, "WARNING", 40, -2, 1.2, "WARNING",
                     {{"button_graphics_cancel", 39, 1.6, -1}, {"button_graphics_confirm", 3, 2.8, -1}}, 1});
}
