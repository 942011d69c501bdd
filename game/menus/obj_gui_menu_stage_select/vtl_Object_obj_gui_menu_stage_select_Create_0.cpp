// Three level icons and a back button; the first icon starts with the focus.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Sizes the window from the GUI rather than from the rulers, then adds three icons and a back
// button inside it. Icons and button share one callback and one run of numbers, 1 to 4, so the
// first focus on 1 is the first icon.
GAME_EVENT(vtl_Object_obj_gui_menu_stage_select_Create_0)
{
    trace.Line(1);
    const Value window = MenuCreateWindow(self, other, GetGlobalReal(VAR(GUI_WIDTH)) * 0.95,
                                          GetGlobalReal(VAR(GUI_HEIGHT)) * 0.96, "STAGE SELECT", "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             MenuAddNavigator(s, o);
             const int32_t callback = Script::scr_callback_menu_stage_select;
             const struct
             {
                 double column, row;
                 const char* id;
             } icons[] = {{-5, -4, "icon_level_1"}, {-3, -2, "icon_level_2"}, {-1, 2, "icon_level_3"}};
             // The numbers start at 1 and the table at 0: k = 1 takes icons[0], column -5 and row
             // -4, and is stored in my_array[1]. A fourth icon would need a higher loop limit and
             // a new number for the back button, which holds 4.
             for (int32_t k = 1; k <= 3; ++k)
             {
                 const auto& icon = icons[k - 1];
                 SetAt(s, VAR(my_array), k,
                       CallScript(Script::scr_gui_create_icon, s, o,
                                  {icon.column, icon.row, k, 0, 0, 0, 0, -1, -1, icon.id, callback,
                                   Sprite::spr_spineTest_001_100, Sprite::spr_spineTest_001_50,
                                   Sprite::spr_spineTest_001_25, Sprite::spr_spineTest_001_15}));
             }
             MenuAddButton(s, o,
                           {4, 0, 5.5, "Back", GetGlobalReal(VAR(GUI_RULER_MEDIUM)),
                            GetGlobalReal(VAR(GUI_RULER_TINY)) * 0.6, "button_back", callback});
             Set(s, VAR(active_button), 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
