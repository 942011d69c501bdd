// Warns that the display is too small for the chosen graphics scale; going back is preselected.
#include "game/menus/MenuScreen.h"

GAME_EVENT(vtl_Object_obj_gui_menu_graphics_scale_Create_0)
{
    trace.Line(1);
    MenuBuildDialog(self, other,
                    {1.4,
                     2,
                     TextId::dialog_title,
                     "WARNING",
                     TextId::scale_warning_question,
                     -0.8,
                     1.3,
                     "WARNING",
                     {{"button_change_graphics_try", TextId::answer_yes, 2.6, 1.28},
                      {"button_back_to_graphics", TextId::answer_no, 3.8, 1.28}},
                     2});
}
