// What the floating texts, the combo counters and the banner share: tweens of their own properties counted
// in steps, the small wobble of their scale, and drawing their text in one call. All run on the gib (self).
#pragma once

#include "game/Game.h"

#include <cmath>
#include <numbers>

// At global scope: the slot records the helper macros name are global.
// A one-shot tween of one of the gib's own properties, `steps` steps long.
inline Game::Value GibFire(CInstance*& self, CInstance*& other, int32_t setter, int32_t ease, const Game::Value& from,
                           const Game::Value& to, double steps)
{
    return Game::CallScript(Script::TweenFire, self, other,
                            {Game::Get(self, VAR(id)), setter, 0, ease, from, to, steps});
}

// The same, started after `delay` steps.
inline Game::Value GibFireDelay(CInstance*& self, CInstance*& other, int32_t setter, int32_t ease,
                                const Game::Value& from, const Game::Value& to, double steps, double delay)
{
    return Game::CallScript(Script::TweenFireDelay, self, other,
                            {Game::Get(self, VAR(id)), setter, 0, ease, from, to, steps, delay});
}

// The gib goes when the tween ends.
inline void GibDestroyAtEnd(CInstance*& self, CInstance*& other, const Game::Value& tween)
{
    Game::CallScript(Script::TweenOnFinishAdd, self, other,
                     {tween, Game::Get(self, VAR(id)), Script::scr_instance_destroy, Game::Get(self, VAR(id))});
}

// The player's monster as a with-target; no instance when ID_PLAYER names none.
inline int32_t GibPlayer()
{
    const Game::Value id = Game::GetGlobal(VAR(ID_PLAYER));
    const int32_t target = id.IsNumber() ? Game::ToIndex(id.Real()) : TARGET_NOONE;
    return target >= 0 ? target : TARGET_NOONE;
}

// A few pixels' drift along one axis (x or y and its setter), an even number from -10 to 10 over 15, 20
// or 25 steps; the tween's id goes into `into`.
inline void GibDriftAxis(CInstance*& self, CInstance*& other, const VariableSlotRecord& into,
                         const VariableSlotRecord& axis, int32_t setter)
{
    using namespace Game;
    const double at = GetReal(self, axis);
    const double by = 2 * Call(BUILTIN(irandom_range), self, other, {-5, 5}).Real();
    const double steps = 5 * Call(BUILTIN(irandom_range), self, other, {3, 5}).Real();
    Set(self, into, GibFire(self, other, setter, Script::EaseOutSine, at, at + by, steps));
}

// A combo number's entry: springing to target_y, settling from 1.25 times its scales, fading in.
inline void GibComboEntry(CInstance*& self, CInstance*& other)
{
    using namespace Game;
    Set(self, VAR(tween_move_y),
        GibFire(self, other, Script::y__, Script::EaseOutElastic, Get(self, VAR(y)), Get(self, VAR(target_y)), 35));
    const double xs = GetReal(self, VAR(image_xscale));
    const double ys = GetReal(self, VAR(image_yscale));
    Set(self, VAR(tween_xscale), GibFire(self, other, Script::image_xscale__, Script::EaseOutBack, xs * 1.25, xs, 60));
    Set(self, VAR(tween_yscale), GibFire(self, other, Script::image_yscale__, Script::EaseOutBack, ys * 1.25, ys, 45));
    Set(self, VAR(tween_alpha),
        GibFire(self, other, Script::image_alpha__, Script::EaseOutCubic, 0, Get(self, VAR(image_alpha)), 5));
}

inline double GibCos(double degrees)
{
    return std::cos(degrees * std::numbers::pi / 180);
}
// lengthdir_y: up is negative.
inline double GibSin(double degrees)
{
    return -std::sin(degrees * std::numbers::pi / 180);
}

// `pulse` advances by `by` degrees; the scales swing around scale_init_x/y by the two amounts.
inline void GibWobble(CInstance* self, double by, double xAmount, double yAmount)
{
    using namespace Game;
    const double pulse = std::fmod(GetReal(self, VAR(pulse)) + by, 360);
    Set(self, VAR(pulse), pulse);
    Set(self, VAR(image_xscale), GetReal(self, VAR(scale_init_x)) + xAmount * GibCos(pulse));
    Set(self, VAR(image_yscale), GetReal(self, VAR(scale_init_y)) + yAmount * GibSin(pulse));
}

// The gib's text at its whole-pixel position, in its own alignment, font, scales and angle.
inline void GibDrawText(CInstance*& self, CInstance*& other, const Game::Value& text, const Game::Value& colour,
                        const Game::Value& outline, const Game::Value& width)
{
    using namespace Game;
    CallScript(Script::scr_draw_text_exe, self, other,
               {Call(BUILTIN(round), self, other, {Get(self, VAR(x))}),
                Call(BUILTIN(round), self, other, {Get(self, VAR(y))}), Get(self, VAR(my_halign)),
                Get(self, VAR(my_valign)), text, colour, Get(self, VAR(image_alpha)), outline,
                Get(self, VAR(my_color_font_outline)), Get(self, VAR(my_font)), Get(self, VAR(image_xscale)),
                Get(self, VAR(image_yscale)), Get(self, VAR(image_angle)), width});
}

// The gib's own text in its own colour with the shadow outline, blended as it asks; GUI gibs do not wrap.
inline void GibDrawBlended(CInstance*& self, CInstance*& other, const Game::Value& width)
{
    using namespace Game;
    Call(BUILTIN(draw_set_blend_mode), self, other, {Get(self, VAR(my_blend_mode))});
    GibDrawText(self, other, Get(self, VAR(my_text)), Get(self, VAR(my_color_font)),
                GetGlobal(VAR(GUI_RULER_FONT_SHADOW)), width);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
