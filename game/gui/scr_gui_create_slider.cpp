// Builds a slider inside the caller (normally a window): grid column and row, focus number and its four
// neighbours, track length and thickness, id string, callback, style, range, starting value and the number
// of divisions of the range.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_SCRIPT(scr_gui_create_slider)
{
    trace.Line(1);
    const Value child = GuiCreateChild(self, other, Object::obj_gui_slider);
    // The caller's values are captured here because s stands for the slider inside With.
    const GuiCaller caller = GuiCallerOf(self);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY));
    Value debugTarget;
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(child.Real()), s, o,
         [&]
         {
             Set(s, VAR(my_parent), caller.id);
             Set(s, VAR(depth), caller.depth - 1);
             trace.Line(2);
             // Both sizes are kept as passed. Unlike the button and icon, a slider has nothing to
             // fit itself to, so -1 has no special meaning here.
             Set(s, VAR(my_width), arg(7));
             Set(s, VAR(my_height), arg(8));
             trace.Line(3);
             Set(s, VAR(my_x), GuiGridOffset(arg(0).Real(), caller.width));
             Set(s, VAR(my_y), GuiGridOffset(arg(1).Real(), caller.height));
             trace.Line(4);
             Set(s, VAR(my_id), arg(9));
             Set(s, VAR(my_callback), arg(10));
             // Same order as the button's arguments 2 to 6: own focus number, then up, down, left
             // and right.
             GuiSetFocusLinks(s, {arg(2), arg(3), arg(4), arg(5), arg(6)});
             trace.Line(5);
             // DEFAULT is the one style known here; with another name neither colour is written.
             if (StateIs(arg(11), "DEFAULT"))
             {
                 Set(s, VAR(my_color_font), 65535);
                 Set(s, VAR(my_color_border), 65535);
             }
             trace.Line(6);
             // Range and starting value are stored without clamping, so the numbers reach the
             // slider exactly as the caller gave them.
             Set(s, VAR(my_value_min), arg(12));
             Set(s, VAR(my_value_max), arg(13));
             Set(s, VAR(my_value), arg(14));
             Set(s, VAR(my_value_increment), arg(15));
             trace.Line(7);
             if (GetGlobalReal(VAR(DEBUG_MODE)) > 0.5)
             {
                 // No half width is subtracted, unlike the button, so this is the column's own
                 // point: ruler 100, column -1, caller x 50 and width 400 give -65 + 250 = 185.
                 Set(s, VAR(my_positioning_x), ruler * 0.65 * arg(0).Real() + (caller.width * 0.5 + caller.x));
                 Set(s, VAR(my_positioning_y), caller.y + GetReal(s, VAR(my_y)));
                 debugTarget = Get(s, VAR(id));
             }
         });
    if (debugTarget.IsNumber()) GuiAttachPositioner(self, other, debugTarget);
    trace.Line(8);
    return Return(result, child);
}
