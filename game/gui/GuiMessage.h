// The stage message bands share their entry (a rise by one ruler and a fade in over 25 Steps), their fade out
// with self-removal, and the shape of the band across the middle of the GUI.
#pragma once

#include "game/Game.h"

inline void MessageEnter(CInstance* self, CInstance* other, const VariableSlotRecord& tweenY,
                         const VariableSlotRecord& tweenAlpha)
{
    using namespace Game;
    const Value own = Get(self, VAR(id));
    const double y = GetReal(self, VAR(y));
    Set(self, tweenY,
        CallScript(Script::TweenFire, self, other,
                   {own, Script::y__, 0, Script::EaseOutSine, y + GetGlobalReal(VAR(RULER_TINY)), y, 25}));
    Set(self, tweenAlpha,
        CallScript(Script::TweenFire, self, other,
                   {own, Script::image_alpha__, 0, Script::EaseOutSine, 0, Get(self, VAR(image_alpha)), 25}));
}

// The target fades to nothing over 100 Steps and is removed when the fade ends; the tween goes into the
// target's variable.
inline void MessageFadeOut(CInstance* self, CInstance* other, const Game::Value& target, int32_t ease,
                           const VariableSlotRecord& tweenVariable)
{
    using namespace Game;
    const Value tween = CallScript(Script::TweenFire, self, other,
                                   {target, Script::image_alpha__, 0, ease, GetOn(target, VAR(image_alpha)), 0, 100});
    SetOn(target, tweenVariable, tween);
    CallScript(Script::TweenOnFinishAdd, self, other, {tween, target, Script::scr_instance_destroy, target});
}

// The band: one small ruler wider than the GUI on each side, 0.9 small rulers tall, shifted down by `shift`;
// filled at two alphas (normal, then additive) with edge lines at a third.
inline void MessageDrawBand(CInstance* self, CInstance* other, double shift, const Game::Value& fill,
                            const Game::Value& edge, double normalAlpha, double addAlpha, double edgeAlpha)
{
    using namespace Game;
    const double small = GetGlobalReal(VAR(RULER_SMALL)), centre = GetGlobalReal(VAR(GUI_CENTER_Y));
    const double left = GetGlobalReal(VAR(GUI_LEFT)) - small, right = GetGlobalReal(VAR(GUI_RIGHT)) + small;
    const double top = shift + centre - 1.95 * small, bottom = shift + centre - 1.05 * small;
    auto alpha = [&](double a) { Call(BUILTIN(draw_set_alpha), self, other, {a}); };
    auto rectangle = [&]
    { Call(BUILTIN(draw_rectangle_colour), self, other, {left, top, right, bottom, fill, fill, fill, fill, 0}); };
    const double width = GetGlobalReal(VAR(RULER_TINY)) * 0.1;
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    alpha(normalAlpha);
    rectangle();
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    alpha(addAlpha);
    rectangle();
    alpha(edgeAlpha);
    Call(BUILTIN(draw_line_width_colour), self, other, {left, top, right, top, width, edge, edge});
    Call(BUILTIN(draw_line_width_colour), self, other, {left, bottom, right, bottom, width, edge, edge});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
