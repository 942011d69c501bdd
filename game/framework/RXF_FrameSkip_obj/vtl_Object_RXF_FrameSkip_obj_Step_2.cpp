// While the average frame is over budget every second frame's screen draw is left out. Samples are squared
// frame times, so a few long frames weigh more than many short ones; a skipped frame is never measured.
#include "game/Game.h"

#include <cmath>
#include <string>

using namespace Game;

static std::string AsText(CInstance* self, CInstance* other, double value)
{
    const Value text = Call(BUILTIN(string), self, other, {value});
    return text.Text() != nullptr ? text.Text() : "";
}

GAME_EVENT(vtl_Object_RXF_FrameSkip_obj_Step_2)
{
    const int32_t count = static_cast<int32_t>(std::floor(GetReal(self, VAR(numvals))));
    trace.Line(1);
    if (GetReal(self, VAR(first_time)) > 0.5)
    {
        Set(self, VAR(skip_frame), 0);
        Set(self, VAR(frame_at), 0);
        for (int32_t i = 0; i < count; ++i)
            SetAt(self, VAR(vals), i, 0);
        Set(self, VAR(valat), 0);
        Set(self, VAR(draw_enabled), 1);
        Call(BUILTIN(draw_enable_drawevent), self, other, {1});
        Set(self, VAR(first_time), 0);
        Set(self, VAR(start_t), Call(BUILTIN(get_timer), self, other).Real());
    }
    trace.Line(2);
    if (Equal(GetReal(self, VAR(skip_frame)), 0) && count > 0)
    {
        const double speed = GetReal(self, VAR(room_speed));
        const double deviation = speed * 0.0166666666666667;
        Set(self, VAR(deviation), deviation);
        const double end = Call(BUILTIN(get_timer), self, other).Real();
        Set(self, VAR(end_t), end);
        const double delta = end - GetReal(self, VAR(start_t));
        Set(self, VAR(delta_t), delta);
        const int32_t at = ToIndex(GetReal(self, VAR(valat)));
        SetAt(self, VAR(vals), at, delta * delta * (speed - deviation) / 1000000);
        Set(self, VAR(valat), std::fmod(at + 1, GetReal(self, VAR(numvals))));
        double sum = 0;
        for (int32_t i = 0; i < count; ++i)
            sum += GetAt(self, VAR(vals), i).Real();
        const double average = sum / GetReal(self, VAR(numvals));
        const bool fits = (speed - deviation) * average < 1000000;
        Set(self, VAR(draw_enabled), fits ? 1 : 0);
        // The '#' characters are the readout's line breaks.
        const std::string readout =
            "FPS/ROOM_SPEED/FPS REAL:#" + AsText(self, other, GetReal(self, VAR(fps))) + "/" + AsText(self, other, speed) +
            "/" + AsText(self, other, std::floor(GetReal(self, VAR(fps_real)))) + "#Cost: " +
            AsText(self, other, average * speed / 1000000) + "/1" + "#SKIP: " + (fits ? "0" : "1");
        Set(self, VAR(debug_txt), readout.c_str());
    }
    trace.Line(3);
    Set(self, VAR(skip_frame), 0);
    Call(BUILTIN(draw_enable_drawevent), self, other, {1});
    trace.Line(4);
    const double frame = GetReal(self, VAR(frame_at));
    if (Equal(GetReal(self, VAR(draw_enabled)), 0) && Equal(std::fmod(frame, 2), 1))
    {
        Set(self, VAR(skip_frame), 1);
        Call(BUILTIN(draw_enable_drawevent), self, other, {0});
    }
    trace.Line(5);
    Set(self, VAR(frame_at), frame + 1);
    trace.Line(6);
    if (Equal(GetReal(self, VAR(skip_frame)), 0)) Set(self, VAR(start_t), Call(BUILTIN(get_timer), self, other).Real());
}
