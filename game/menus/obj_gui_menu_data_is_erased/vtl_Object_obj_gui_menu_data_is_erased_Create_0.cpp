// Tells that the saved data is erased; its one button returns to the options.
#include "game/menus/MenuScreen.h"

GAME_EVENT(vtl_Object_obj_gui_menu_data_is_erased_Create_0)
{
    trace.Line(1);
    MenuBuildDialog(self, other,
                    {1.3,
                     1.45,
                     TextId::erased_title,
                     "DEFAULT",
                     TextId::erased_text,
                     -0.2,
                     1.14,
                     "DEFAULT",
                     {{"button_back_to_options", TextId::erased_ok, 2.3, 1.15}, {}},
                     1});
}
