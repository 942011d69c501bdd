// Asks whether to leave the running stage; going back to the pause menu is preselected.
#include "game/menus/MenuScreen.h"

GAME_EVENT(vtl_Object_obj_gui_menu_quit_game_pause_Create_0)
{
    trace.Line(1);
    MenuBuildDialog(self, other,
                    {1.3,
                     1.25,
                     TextId::dialog_title,
                     "WARNING",
                     TextId::quit_question,
                     -0.4,
                     1,
                     "WARNING",
                     {{"button_quit_to_main_menu", TextId::quit_answer, 1.2, 1.2},
                      {"button_back_to_pause", TextId::answer_no, 2.4, 1.2}},
                     2});
}
