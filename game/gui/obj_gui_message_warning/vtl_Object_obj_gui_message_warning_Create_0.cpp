// A stage message: two lines over the middle of the GUI that rise and fade in, stay 300 unpaused Steps
// unless told otherwise, and give the stage clock 30 more units.
#include "game/gui/GuiMessage.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_message_warning_Create_0)
{
    trace.Line(1);
    Set(self, VAR(image_xscale), 0.9);
    Set(self, VAR(image_yscale), 0.9);
    Set(self, VAR(scale_init_x), Get(self, VAR(image_xscale)));
    Set(self, VAR(scale_init_y), Get(self, VAR(image_yscale)));
    Set(self, VAR(pulse), 0);
    trace.Line(2);
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    Set(self, VAR(x1), GetGlobal(VAR(GUI_CENTER_X)));
    Set(self, VAR(y1), GetGlobalReal(VAR(GUI_CENTER_Y)) - 1.64 * small);
    Set(self, VAR(x2), GetGlobal(VAR(GUI_CENTER_X)));
    Set(self, VAR(y2), GetGlobalReal(VAR(GUI_CENTER_Y)) - 1.3 * small);
    Set(self, VAR(my_text1), "");
    Set(self, VAR(my_text2), "");
    trace.Line(3);
    MessageEnter(self, other, VAR(tween_y), VAR(tween_image_alpha));
    trace.Line(5);
    Set(self, VAR(timer_display), 300);
    Set(self, VAR(my_color1), Call(BUILTIN(make_colour_rgb), self, other, {80, 220, 255}));
    Set(self, VAR(my_color2), Call(BUILTIN(make_colour_rgb), self, other, {40, 160, 255}));
    trace.Line(6);
    CInstance* s = self;
    CInstance* o = other;
    With(Object::obj_gui_timer, s, o,
         [&] { Set(s, VAR(timer_extended), GetReal(s, VAR(timer_current)) + 30); });
}
