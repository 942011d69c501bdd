// Asks whether to erase the saved data; going back to the options is preselected.
#include "game/menus/MenuScreen.h"

GAME_EVENT(vtl_Object_obj_gui_menu_erase_data_Create_0)
{
    trace.Line(1);
    MenuBuildDialog(self, other,
                    {1.7,
                     1.45,
                     TextId::dialog_title,
                     "WARNING",
                     TextId::erase_question,
                     -0.6,
                     1.6,
                     "WARNING",
                     {{"button_back_to_options", TextId::answer_no, 1.3, -1},
                      {"button_erase_saved_data_yes", TextId::answer_yes, 2.5, -1}},
                     1});
}
