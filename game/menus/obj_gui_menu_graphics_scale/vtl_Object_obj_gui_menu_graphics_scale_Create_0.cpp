// Warns that the display is too small for the chosen graphics scale; going back is preselected.
#include "game/menus/MenuScreen.h"

GAME_EVENT(vtl_Object_obj_gui_menu_graphics_scale_Create_0)
{
    trace.Line(1);
    MenuBuildDialog(self, other,
                    {1.4, 2, 8, "WARNING", 38, -0.8, 1.3, "WARNING",
                     {{"button_change_graphics_try", 3, 2.6, 1.28}, {"button_back_to_graphics", 39, 3.8, 1.28}}, 2});
}
