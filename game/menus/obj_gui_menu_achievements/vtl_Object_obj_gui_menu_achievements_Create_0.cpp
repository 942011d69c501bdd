// The first page of achievements: the first six stage achievements.
#include "game/menus/AchievementPage.h"

GAME_EVENT(vtl_Object_obj_gui_menu_achievements_Create_0)
{
    trace.Line(1);
    AchievementPageBuild(self, other, {0, 5, 1.05, " (1)", -4.4, 5.3, "button_prev_page1", "button_next_page1", false});
}
