// The community page: the six global achievements, hidden until achieved.
#include "game/menus/AchievementPage.h"

GAME_EVENT(vtl_Object_obj_gui_menu_achievements_page3_Create_0)
{
    trace.Line(1);
    AchievementPageBuild(self, other, {11, 16, 1.05, nullptr, -4.4, 5.3, "button_prev_page3", "button_next_page3", true});
}
