// In debug mode the plot shows its id, whether it may build, its wait, what stands on it and its builders.
#include "game/Game.h"

#include <cmath>
#include <string>

using namespace Game;

// Prints the plot's building data as lines of text spaced in RULER_TINY from its y, then outlines
// its box. It draws only in IDLE [EXE], because the step event fills the builders list and the
// timers on the way into that state. What stands here comes from the main engine's
// buildings_array, looked up by my_slot.
GAME_EVENT(vtl_Object_obj_fg_001_Draw_0)
{
    trace.Line(1);
    // The value is truncated first, so a DEBUG_MODE of 0.5 counts as off.
    if (!(std::trunc(GetGlobalReal(VAR(DEBUG_MODE))) > 0) || !StateIs(self, VAR(fsm_state), "IDLE [EXE]")) return;
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y)), tiny = GetGlobalReal(VAR(RULER_TINY));
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_small_15});
    const auto text = [&](double k, const Value& what) {
        Call(BUILTIN(draw_text), self, other, {x, y + k * tiny, what});
    };
    trace.Line(2);
    text(0.25, Get(self, VAR(id)));
    const Value canBuild = Call(BUILTIN(string), self, other, {Get(self, VAR(can_build))});
    text(0.4, (std::string("can_build: ") + (canBuild.Text() ? canBuild.Text() : "")).c_str());
    text(0.55, Get(self, VAR(timer_can_build)));
    trace.Line(3);
    Value standing = 0;
    // Read before the With, because inside it self is the engine and no longer the plot.
    const int32_t slot = ToIndex(GetReal(self, VAR(my_slot)));
    With(Object::obj_main_engine, self, other, [&] { standing = GetAt(self, VAR(buildings_array), slot); });
    // A free plot holds 0, which names the master controller's object: its name is what shows.
    With(ToIndex(standing.Real()), self, other,
         [&]
         {
             Call(BUILTIN(draw_text), self, other,
                  {x, y + 0.7 * tiny, Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))})});
         });
    trace.Line(4);
    const double rows[] = {1, 1.25, 1.5, 1.75, 2};
    for (int32_t i = 0; i < 5; ++i)
        text(rows[i], GetAt(self, VAR(builders_array), i));
    trace.Line(5);
    Call(BUILTIN(draw_set_alpha), self, other, {0.5});
    Call(BUILTIN(draw_rectangle), self, other,
         {Get(self, VAR(bbox_left)), GetReal(self, VAR(bbox_top)) + 0.5 * tiny, Get(self, VAR(bbox_right)),
          Get(self, VAR(bbox_bottom)), 1});
    // The draw alpha outlasts this event, so it goes back to 1 for whatever draws next.
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}
