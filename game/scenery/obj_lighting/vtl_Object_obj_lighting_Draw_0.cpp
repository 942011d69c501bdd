// The sky darkens toward the top, and a black veil over it thickens smoothly as more houses burn.
#include "game/scenery/SkyRectangle.h"

#include <cmath>

using namespace Game;

// Counts the burning houses, feeds that count into a tween, and draws the sky from the tweened
// value, so the sky lags behind the count instead of jumping. The gradient is drawn first and the
// veil over it, with blend mode and alpha put back at the end.
GAME_EVENT(vtl_Object_obj_lighting_Draw_0)
{
    trace.Line(1);
    // Must be read before the count below overwrites it, or a change would never be noticed.
    Set(self, VAR(num_burning_last), Get(self, VAR(num_burning)));
    double burning = 1;
    With(Object::obj_house_001, self, other,
         [&]
         {
             if (Get(self, VAR(has_spawned)).Truth() && std::trunc(GetReal(self, VAR(is_burning))) > 0 &&
                 std::trunc(GetReal(self, VAR(visible))) > 0 && Greater(GetReal(self, VAR(num_health)), 0))
                 burning += 1;
         });
    Set(self, VAR(num_burning), burning);
    trace.Line(2);
    // Starting from the current sky value lets a second change, made mid-tween, carry on without a
    // jump.
    if (!Equal(burning, GetReal(self, VAR(num_burning_last))))
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::num_burning_sky__, 0, Script::EaseInOutSine,
                    Get(self, VAR(num_burning_sky)), burning, 200});
    trace.Line(3);
    const auto [left, top, right, bottom] = SkyBounds();
    Call(BUILTIN(draw_set_blend_mode), self, other, {3});
    Call(BUILTIN(draw_rectangle_colour), self, other, {left, top, right, bottom, 16777215, 16777215, 0, 0, 0});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    trace.Line(4);
    // With no house burning the value is 1, giving 0.1 * 1.1 = 0.11; two houses give 0.3 * 1.3 =
    // 0.39, and three would give 0.56, held at 0.5.
    double veil = GetReal(self, VAR(num_burning_sky)) * 0.1;
    veil *= veil + 1;
    if (Greater(veil, 0.5)) veil = 0.5;
    Set(self, VAR(how_much), veil);
    Call(BUILTIN(draw_set_alpha), self, other, {veil});
    Call(BUILTIN(draw_set_colour), self, other, {0});
    Call(BUILTIN(draw_rectangle), self, other, {left, top, right, bottom + 4 * GetGlobalReal(VAR(RULER_LARGE)), 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
