// The second page of achievements: the other five stage achievements.
#include "game/menus/AchievementPage.h"

GAME_EVENT(vtl_Object_obj_gui_menu_achievements_page2_Create_0)
{
    trace.Line(1);
    AchievementPageBuild(self, other, {6, 10, 0.95, " (2)", -3.4, 4.8, "button_prev_page2", "button_next_page2", false});
}
