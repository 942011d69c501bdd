// The icon's sprite, brightened by an additive copy while focused and by another while pressed. It shows with
// its window: a screen may show a display-only icon as it builds it, while the window still stands at the
// GUI's corner until its own first Step has placed it, and the icon with it.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_icon_Draw_64)
{
    const Value parent = Get(self, VAR(my_parent));
    if (Call(BUILTIN(instance_exists), self, other, {parent}).Truth() && !GetOn(parent, VAR(visible)).Truth()) return;
    auto additiveCopy = [&]
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        Call(BUILTIN(draw_self), self, other);
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    };
    trace.Line(1);
    Call(BUILTIN(draw_self), self, other);
    trace.Line(2);
    if (GuiFlag(self, VAR(is_hover)) || GuiFlag(self, VAR(is_active))) additiveCopy();
    trace.Line(3);
    if (GetReal(self, VAR(is_selected)) > 0.5) additiveCopy();
}
