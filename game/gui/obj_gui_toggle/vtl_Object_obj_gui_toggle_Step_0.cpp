// The toggle follows its window, takes the focus when the mouse moves over its caption or switch, and flips
// (then tells its callback) on a click over it or on an action key while it has the focus.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_toggle_Step_0)
{
    trace.Line(1);
    if (!GuiWidgetStepBegin(self, other)) return;
    trace.Line(5);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), offset = GetGlobalReal(VAR(GUI_OFFSET_X));
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double width = GetReal(self, VAR(my_width)), halfHeight = GetReal(self, VAR(my_height)) * 0.5;
    auto hot = [&]
    {
        return GuiMouseIn(self, other, x - width - ruler * 0.35 + offset, x + ruler * 0.35 + offset, y - halfHeight,
                          y + halfHeight);
    };
    const bool heldFocus = GuiHeldFocus(self);
    GuiTrackFocus(self, other, hot, [] {});
    trace.Line(8);
    if (GuiFlag(self, VAR(is_active)) &&
        ((GuiFlag(self, VAR(is_hover)) && Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth()) ||
         (heldFocus && GuiActionKey(self, other, false))))
    {
        Set(self, VAR(my_status), GetReal(self, VAR(my_status)) > 0.5 ? 0 : 1);
        Call(BUILTIN(script_execute), self, other, {Get(self, VAR(my_callback)), Get(self, VAR(my_id))});
    }
}
