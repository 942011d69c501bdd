// Counts its drawn frames down, fading out when they are used up, and draws a blue band.
#include "game/gui/GuiMessage.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_message_bg_Draw_64)
{
    trace.Line(1);
    const double frames = GetReal(self, VAR(fuck_this));
    if (frames > 0.5)
    {
        Set(self, VAR(fuck_this), frames - 1);
        if (Equal(frames - 1, 0))
        {
            Set(self, VAR(fuck_this), -1);
            MessageFadeOut(self, other, Get(self, VAR(id)), Script::EaseOutSine, VAR(tween_alpha));
        }
    }
    trace.Line(2);
    const double a = GetReal(self, VAR(image_alpha));
    MessageDrawBand(self, other, 0, 16711680, Call(BUILTIN(make_colour_rgb), self, other, {0, 160, 255}), a * 0.8,
                    a * 0.5, a * 0.5);
}
