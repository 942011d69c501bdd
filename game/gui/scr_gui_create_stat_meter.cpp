// Places a statistics meter inside the caller (normally a window): grid column and row, current and maximum
// value, width and height. It lies half a layer above the window, under the window's labels.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_SCRIPT(scr_gui_create_stat_meter)
{
    trace.Line(1);
    const Value meter = Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_stat_meter});
    Set(self, VAR(my_child), meter);
    trace.Line(2);
    SetOn(meter, VAR(my_parent), Get(self, VAR(id)));
    SetOn(meter, VAR(depth), GetReal(self, VAR(depth)) - 0.5);
    trace.Line(3);
    SetOn(meter, VAR(stat_value_cur), arg(2));
    SetOn(meter, VAR(stat_value_max), arg(3));
    trace.Line(4);
    SetOn(meter, VAR(my_width), arg(4));
    SetOn(meter, VAR(my_height), arg(5));
    trace.Line(5);
    SetOn(meter, VAR(my_x), GuiGridOffset(arg(0).Real(), GetReal(self, VAR(my_width))));
    SetOn(meter, VAR(my_y), GuiGridOffset(arg(1).Real(), GetReal(self, VAR(my_height))) +
                                GetGlobalReal(VAR(GUI_RULER_TINY)) * 0.025);
    trace.Line(6);
    // Like every widget it is shown once it stands on its shown window: the frame it is built in would draw it
    // about the GUI's corner.
    SetOn(meter, VAR(visible), 0);
    return result;
}
