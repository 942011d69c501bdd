// For 500 frames: the graphics scale and the fetched text in green, and the fetched picture below them.
#include "game/Game.h"

#include <string>

using namespace Game;

// Each draw lowers timer_vanish by one from the 500 set at creation, and at 0 nothing more is
// drawn. Text and picture appear independently, each once its own string has stopped being "none",
// which the two async events bring about when a download ends.
GAME_EVENT(vtl_Object_obj_online_RAW_Draw_75)
{
    const double left = GetReal(self, VAR(timer_vanish));
    // A start of 500 gives exactly 500 visible draws, with left running from 500 down to 1.
    if (!(left > 0)) return;
    trace.Line(1);
    Set(self, VAR(timer_vanish), left - 1);
    const double pixel = GetGlobalReal(VAR(RULER_PIXEL)), tiny = GetGlobalReal(VAR(RULER_TINY));
    auto line = [&](double x, double y, const Value& text)
    {
        CallScript(Script::scr_draw_text_exe, self, other,
                   {Call(BUILTIN(round), self, other, {x}), Call(BUILTIN(round), self, other, {y}), 0, 0, text,
                    0x00FF00, 1, GetGlobal(VAR(GUI_RULER_FONT_SHADOW)), 0x008000, "FONT_DEFAULT_SMALL", 1, 1, 0, -1});
    };
    trace.Line(2);
    const Value text = Get(self, VAR(r_str));
    if (!StateIs(text, "none"))
    {
        const Value scale = Call(BUILTIN(string), self, other, {GetGlobal(VAR(OPTION_GRAPHICS_SCALE))});
        // Text() may be null, and a std::string must not be built from null, hence the fallback to
        // "".
        line(pixel, tiny * 0.25 + pixel, ("RESOLUTION: " + std::string(scale.Text() ? scale.Text() : "")).c_str());
        line(pixel, tiny * 0.75, text);
    }
    trace.Line(3);
    if (!StateIs(self, VAR(r_str_banner), "none"))
        Call(BUILTIN(draw_sprite), self, other,
             {Get(self, VAR(get_banner)), 0, GetGlobal(VAR(GUI_LEFT)),
              GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(RULER_SMALL))});
}
