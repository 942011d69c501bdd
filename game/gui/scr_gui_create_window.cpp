// Builds a window beside the caller: left, top, right, bottom in GUI pixels, where -1 for left (or top)
// centres the window on the GUI and turns right (or bottom) into its width (or height).
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_gui_create_window)
{
    trace.Line(1);
    const Value child = Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_window});
    Set(self, VAR(my_child), child);
    trace.Line(2);
    const double left = arg(0).Real(), top = arg(1).Real(), right = arg(2).Real(), bottom = arg(3).Real();
    const Value callerId = Get(self, VAR(id));
    const double callerDepth = GetReal(self, VAR(depth));
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(child.Real()), s, o,
         [&]
         {
             // The window's Step reads is_locked even while the parent is unlocked and nothing has
             // written it, so it needs this starting value.
             Set(s, VAR(is_locked), 0);
             // Replaces the window's own id, which its Create event put here while instance_create
             // ran.
             Set(s, VAR(my_parent), callerId);
             Set(s, VAR(depth), callerDepth - 1);
             trace.Line(3);
             Set(s, VAR(my_x), left);
             Set(s, VAR(my_y), top);
             // With left 100 and right 500 the width is 400. For an edge of -1 the result is
             // meaningless and is overwritten below.
             Set(s, VAR(my_width), right - left);
             Set(s, VAR(my_height), bottom - top);
             trace.Line(4);
             // With left -1, right 400 and a GUI centre of 640, the window starts at 640 - 200 =
             // 440 and is 400 wide. Top is tested on its own, so one axis can be centred and the
             // other placed.
             if (Equal(left, -1))
             {
                 Set(s, VAR(my_x), GetGlobalReal(VAR(GUI_CENTER_X)) - right * 0.5);
                 Set(s, VAR(my_width), right);
             }
             trace.Line(5);
             if (Equal(top, -1))
             {
                 Set(s, VAR(my_y), GetGlobalReal(VAR(GUI_CENTER_Y)) - bottom * 0.5);
                 Set(s, VAR(my_height), bottom);
             }
             trace.Line(6);
             Set(s, VAR(my_text), arg(4));
             Set(s, VAR(my_font), arg(5));
             // Draw reads window_alpha, so it must exist before the first Step that sets it.
             Set(s, VAR(window_alpha), 1);
             trace.Line(7);
             const Value style = arg(6);
             if (StateIs(style, "DEFAULT"))
                 Set(s, VAR(my_color_font), 65535);
             else if (StateIs(style, "WARNING"))
                 Set(s, VAR(my_color_font), 16777215);
         });
    trace.Line(8);
    return Return(result, child);
}
