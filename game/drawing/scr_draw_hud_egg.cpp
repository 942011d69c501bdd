// The HUD's two icon meters, each a black silhouette, a faint pink wash and a white fill rising from the
// bottom: the egg fills as the score climbs towards the next egg and glows once it is reached; the meat
// fills with the monster's health. Run on the monster, whose meter offsets the HUD has just set.
#include "game/Game.h"

#include <algorithm>
#include <cmath>

using namespace Game;

static void Fill(CInstance* self, CInstance* other, int32_t sprite)
{
    const double scale = GetReal(self, VAR(gui_egg_scale));
    Call(BUILTIN(draw_sprite_part_ext), self, other,
         {sprite, 0, 0, Get(self, VAR(gui_egg_fg_top)), Get(self, VAR(gui_egg_width)), Get(self, VAR(gui_egg_fg_bottom)),
          Get(self, VAR(gui_egg_fg_x1)), Get(self, VAR(gui_egg_fg_y1)), scale, scale, 16777215, 1});
}

static void Meter(CInstance* self, CInstance* other, int32_t sprite, double scale, double current, double range,
                  double x, double y)
{
    Set(self, VAR(gui_egg_scale), scale);
    Set(self, VAR(gui_egg_height), Call(BUILTIN(sprite_get_height), self, other, {sprite}));
    Set(self, VAR(gui_egg_width), Call(BUILTIN(sprite_get_width), self, other, {sprite}));
    Set(self, VAR(gui_egg_current), current);
    Set(self, VAR(gui_egg_max), range);
    // A meter without a range, or whose fraction is no number, shows no fill, and one past its range (or below
    // it) is full (or empty): the fraction stays within the sprite.
    const double fraction = range > 0 ? current / range : 0.0;
    const double filled = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    Set(self, VAR(gui_egg_current_height), 1 - filled);
    Set(self, VAR(gui_egg_bg_x1), x + 0.5 * GetReal(self, VAR(meter_x_mod)));
    Set(self, VAR(gui_egg_bg_y1), y + 0.5 * GetReal(self, VAR(meter_y_mod)));
    const double height = GetReal(self, VAR(gui_egg_height));
    Set(self, VAR(gui_egg_fg_top), height * GetReal(self, VAR(gui_egg_current_height)));
    Set(self, VAR(gui_egg_fg_bottom), height - GetReal(self, VAR(gui_egg_fg_top)));
    Set(self, VAR(gui_egg_fg_x1), Get(self, VAR(gui_egg_bg_x1)));
    Set(self, VAR(gui_egg_fg_y1), GetReal(self, VAR(gui_egg_bg_y1)) + GetReal(self, VAR(gui_egg_fg_top)) * scale);

    const Value left = Get(self, VAR(gui_egg_bg_x1)), top = Get(self, VAR(gui_egg_bg_y1));
    const Value width = Get(self, VAR(gui_egg_width));
    Call(BUILTIN(draw_sprite_part_ext), self, other, {sprite, 0, 0, 0, width, height, left, top, scale, scale, 0, 1});
    Call(BUILTIN(draw_sprite_part_ext), self, other,
         {sprite, 0, 0, 0, width, height, left, top, scale, scale,
          Call(BUILTIN(make_colour_rgb), self, other, {255, 150, 150}), 0.15});
    Fill(self, other, sprite);
}

GAME_SCRIPT(scr_draw_hud_egg)
{
    trace.Line(1);
    const double score = GetGlobalReal(VAR(GAMEPLAY_SCORE));
    const double last = GetReal(self, VAR(GAMEPLAY_SCORE_last_egg));
    const double next = GetReal(self, VAR(GAMEPLAY_SCORE_next_egg));
    const double centre = GetGlobalReal(VAR(GUI_CENTER_X)), bottom = GetGlobalReal(VAR(GUI_BOTTOM));
    const double small = GetGlobalReal(VAR(RULER_SMALL)), tiny = GetGlobalReal(VAR(RULER_TINY));
    Meter(self, other, Sprite::spr_egg_001, 1, score - last, next - last, centre + 1.1 * small, bottom - 1.4 * tiny);
    trace.Line(2);
    // A score that is no number reaches no egg.
    if (Greater(score, next) || Equal(score, next))
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        for (int i = 0; i < 3; ++i)
            Fill(self, other, Sprite::spr_egg_001);
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    }
    trace.Line(3);
    Meter(self, other, Sprite::spr_meat_001, 0.75, GetReal(self, VAR(num_health)), GetReal(self, VAR(num_health_max)),
          centre - 1.55 * small, bottom - 1.3 * tiny);
    return result;
}
