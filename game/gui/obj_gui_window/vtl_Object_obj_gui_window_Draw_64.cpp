// The window's box (the warning box for the screens that ask to confirm something) and its title.
#include "game/Game.h"

using namespace Game;

namespace
{
// The test compares exact object indices, so an object that merely inherits from one of these
// screens gets the ordinary box; a new confirming screen has to be added to the list.
bool IsWarningScreen(double object)
{
    for (int32_t warning :
         {Object::obj_gui_menu_graphics_scale, Object::obj_gui_menu_graphics_confirm, Object::obj_gui_menu_quit_game,
          Object::obj_gui_menu_quit_game_pause, Object::obj_gui_menu_erase_data})
        if (Equal(object, warning)) return true;
    return false;
}
} // namespace

GAME_EVENT(vtl_Object_obj_gui_window_Draw_64)
{
    const double alpha = GetReal(self, VAR(window_alpha));
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double width = GetReal(self, VAR(my_width)), height = GetReal(self, VAR(my_height));
    trace.Line(1);
    Call(BUILTIN(draw_set_alpha), self, other, {alpha});
    trace.Line(2);
    const Value parent = Get(self, VAR(my_parent));
    // Reading object_index needs a living parent. Without one the box is skipped for the frame,
    // while the title below is still drawn.
    if (Call(BUILTIN(instance_exists), self, other, {parent}).Truth())
    {
        const int32_t box = IsWarningScreen(GetOn(parent, VAR(object_index)).Real()) ? Sprite::spr_gui_box_wrn_25
                                                                                     : Sprite::spr_gui_box_bg_25;
        CallScript(Script::scr_draw_resizable_ext, self, other, {box, x, y, width, height, 0, 0});
    }
    trace.Line(3);
    // The loader keeps the chosen language's row in LANG_DATA (the table itself is LANG_CURRENT).
    const double scale = Equal(GetGlobalReal(VAR(LANG_DATA)), 13) ? 0.75 : 1;
    trace.Line(4);
    const double shadow = GetGlobalReal(VAR(GUI_RULER_FONT_SHADOW));
    // The title is centred on the window and rounded to whole pixels: x 100 and width 400 give
    // 300. It takes the window's alpha as an argument, so it dims together with the box.
    CallScript(Script::scr_draw_text_exe, self, other,
               {Call(BUILTIN(round), self, other, {x + width * 0.5}),
                Call(BUILTIN(round), self, other, {y + GetGlobalReal(VAR(GUI_RULER_TINY)) * 0.8}), 1, 1,
                Get(self, VAR(my_text)), Get(self, VAR(my_color_font)), alpha, shadow * 2,
                GetGlobal(VAR(FONT_COLOR_OUTLINE)), Get(self, VAR(my_font)), scale, scale, 0, -1});
    trace.Line(5);
    // Draw alpha is global state in GameMaker; left at a locked window's 0.15, it would dim
    // whatever is drawn next.
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}
