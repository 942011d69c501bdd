// Asks whether to keep a graphics scale tried on a display too small for it; cancelling is preselected.
#include "game/menus/MenuScreen.h"

GAME_EVENT(vtl_Object_obj_gui_menu_graphics_confirm_Create_0)
{
    trace.Line(1);
    MenuBuildDialog(self, other,
                    {1.21,
                     1.8,
                     TextId::dialog_title,
                     "WARNING",
                     TextId::scale_keep_question,
                     -2,
                     1.2,
                     "WARNING",
                     {{"button_graphics_cancel", TextId::answer_no, 1.6, -1},
                      {"button_graphics_confirm", TextId::answer_yes, 2.8, -1}},
                     1});
}
