// The two text sections over the HUD's meter, run with the player as self and the HUD as the other: the danger
// warnings while the reserve drains, and the captions while it is full.
#pragma once

#include "game/drawing/LanguageText.h"
#include "game/hud/obj_gui_hud/HudText.h"

#include <limits>

// Draws the caption at the meter and the tilted headlines in the middle of the GUI, in one of two
// ways. HudWarnings picks a level from how far the reserve has drained and holds it with a timer
// kept on the HUD instance. HudCaptions chooses by num_critical, and within count 4 by rampage and
// num_level. Both read the flash state and shake offsets from the player, so these must be updated
// earlier in the same draw.
inline bool HudAtLeast(double a, double b)
{
    // As the exact opposite of Less, it lets neighbouring ranges share a bound without gap or
    // overlap: a value at 0.75 * max falls into one level, not two or none.
    return !Game::Less(a, b);
}

// One look of the warnings: the caption goes to the meter, the headline and second line to the
// middle of the GUI, and colour and scale apply to both middle lines.
struct HudLevel
{
    int32_t caption, headline, second;
    // Rows count in RULER_SMALL from the GUI's centre, negative upwards: -0.75 with a ruler of 100
    // is 75 above it.
    double headlineRow, secondRow;
    double colour, scale;
};

// Levels 1 to 3 of the warnings (and the same three looks of critical counts 3, 2, 1).
inline const HudLevel& HudWarningLevel(int32_t level)
{
    // Colours hold blue in the high byte and red in the low one, so the three levels run red,
    // orange, yellow while the text grows.
    static const HudLevel levels[3] = {
        {TextId::danger_1_headline, TextId::danger_1_headline, TextId::danger_1_second, -1, -0.65, 255, 1},
        {TextId::danger_2_headline, TextId::danger_2_headline, TextId::danger_2_second, -0.75, -0.25, 4235519, 1.5},
        {TextId::danger_3_headline, TextId::danger_3_headline, TextId::danger_3_second, -0.75, -0.1, 65535, 2}};
    // The level must be 1 to 3, as there is no range check. Both callers keep to it, one by its
    // loop and one by 4 - whole for counts 1 to 3.
    return levels[level - 1];
}

inline void HudCaption(CInstance* player, CInstance* hud, int32_t text, double colour, double outline, double angle)
{
    using namespace Game;
    // The height is the same as the meter's upper edge: with a bottom of 1080 and a centre of 540
    // it is 999 before the offsets.
    HudText(player, hud, GetGlobalReal(VAR(GUI_CENTER_X)) + GetReal(player, VAR(meter_text_x_mod)),
            GetGlobalReal(VAR(GUI_BOTTOM)) - GetGlobalReal(VAR(GUI_CENTER_Y)) * 0.15 + GetReal(player, VAR(y_pos_mod)) +
                GetReal(player, VAR(meter_text_y_mod)),
            1, 2, LanguageText(text), colour, outline, "FONT_DEFAULT_MEDIUM", 1, angle);
}

// Headline and second line in the middle of the GUI, each tilted anew every frame.
inline void HudHeadlines(CInstance* player, CInstance* hud, const HudLevel& l, double offsets)
{
    using namespace Game;
    const double x = GetGlobalReal(VAR(GUI_CENTER_X)), y = GetGlobalReal(VAR(GUI_CENTER_Y));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    auto tilt = [&] { return Call(BUILTIN(irandom_range), player, hud, {-3, 3}).Real(); };
    HudText(player, hud, x, y + l.headlineRow * small + offsets, 1, 1, LanguageText(l.headline), l.colour, 0,
            "FONT_DEFAULT_LARGE", l.scale, tilt());
    HudText(player, hud, x, y + l.secondRow * small + offsets, 1, 1, LanguageText(l.second), l.colour, 0,
            "FONT_DEFAULT_MEDIUM", l.scale, tilt());
}

inline bool HudFlashing(CInstance* player)
{
    return Game::GetReal(player, VAR(meter_is_flashing)) > 0.5;
}

inline void HudWarningCaption(CInstance* player, CInstance* hud, int32_t text)
{
    // Flashing swaps text and outline, red on black becoming black on red. The tilt comes from the
    // shake offset, which is 0 when the meter is not flashing.
    const bool flashing = HudFlashing(player);
    HudCaption(player, hud, text, flashing ? 0 : 255, flashing ? 255 : 0,
               Game::GetReal(player, VAR(meter_x_mod)) * 0.5);
}

inline void HudDrawWarningLevel(CInstance* player, CInstance* hud, double level)
{
    using namespace Game;
    const double offsets = GetReal(player, VAR(y_pos_mod)) + GetReal(player, VAR(y_pos_mod2)) +
                           GetReal(hud, VAR(y_pos_mod3));
    // Level 0 has a caption but no headlines, and no row in the table, so it is handled apart from
    // the loop.
    if (Equal(level, 0)) HudWarningCaption(player, hud, TextId::danger_1_headline);
    for (int32_t k = 1; k <= 3; ++k)
    {
        if (!Equal(level, k)) continue;
        const HudLevel& l = HudWarningLevel(k);
        HudWarningCaption(player, hud, l.caption);
        HudHeadlines(player, hud, l, offsets);
    }
}

// Runs on two beats: while the timer lasts, the stored level is drawn again; once it has run out,
// a new level is chosen from the reserve. A headline therefore stays readable even if the reserve
// crosses a bound meanwhile.
inline void HudWarnings(CInstance* player, CInstance* hud)
{
    using namespace Game;
    const double timer = GetReal(hud, VAR(timer_showing_warning));
    if (timer > 0.5)
    {
        Set(hud, VAR(timer_showing_warning), timer - 1);
        HudDrawWarningLevel(player, hud, GetReal(hud, VAR(current_warning)));
        return;
    }
    Set(hud, VAR(timer_showing_warning), 0);
    // Drawn before a level is chosen, so that a caption still appears when none fits; a chosen
    // level draws its own caption over it.
    HudWarningCaption(player, hud, TextId::danger_1_headline);
    const double hp = GetReal(player, VAR(num_hp)), max = GetReal(player, VAR(num_hp_max));
    int32_t level = 0;
    // With a maximum of 100, a reserve of 80 gives level 1, 60 gives level 2 and 30 gives level 3.
    // A full or negative reserve gives 0.
    if (HudAtLeast(hp, 0.75 * max) && Less(hp, max))
        level = 1;
    else if (HudAtLeast(hp, 0.5 * max) && Less(hp, 0.75 * max))
        level = 2;
    else if (HudAtLeast(hp, 0) && Less(hp, 0.5 * max))
        level = 3;
    if (level == 0) return;
    // Restarting the timer holds this level for the following draws, 50 of them with the value set
    // in the HUD's Create event.
    Set(hud, VAR(timer_showing_warning), Get(hud, VAR(timer_showing_warning_max)));
    Set(hud, VAR(current_warning), level);
    HudDrawWarningLevel(player, hud, level);
}

inline void HudCaptions(CInstance* player, CInstance* hud)
{
    using namespace Game;
    const bool flashing = HudFlashing(player);
    const double shake = GetReal(player, VAR(meter_x_mod));
    const double critical = GetReal(player, VAR(num_critical));
    const int32_t whole = ToIndex(critical);
    if (whole == 4)
    {
        // A rampage takes precedence over the captions by level.
        if (GetReal(player, VAR(is_rampaging)) > 0.5)
        {
            if (flashing)
                HudCaption(player, hud, TextId::meter_rampage, 65535, 255, shake * 0.25);
            else
                HudCaption(player, hud, TextId::meter_rampage, 16777215, 255, 0);
            return;
        }
        const double level = GetReal(player, VAR(num_level));
        const double outline = GetGlobalReal(VAR(FONT_COLOR_OUTLINE));
        // The last range has no end: every level from 7 up, an infinite one included.
        constexpr double kNoEnd = std::numeric_limits<double>::infinity();
        // Each row covers from <= level < to, so level 4 belongs to the third row and not the
        // second. A level below 0 matches no row and gets no caption.
        const struct
        {
            double from, to;
            int32_t text;
            double flashColour, flashOutline, colour, restOutline;
        } levels[] = {{0, 2, TextId::meter_hungry, 255, 0, 0, 255},
                      {2, 4, TextId::meter_growing, 0, 255, 65535, 255},
                      {4, 7, TextId::meter_strong, 0, 255, 4235519, outline},
                      {7, kNoEnd, TextId::meter_rampage_soon, 0, 255, 65535, outline}};
        for (const auto& l : levels)
        {
            // The open end is tested by itself because an infinite level is not less than
            // infinity.
            if (!(HudAtLeast(level, l.from) && (l.to == kNoEnd || Less(level, l.to)))) continue;
            if (flashing)
                HudCaption(player, hud, l.text, l.flashColour, l.flashOutline, shake * 0.5);
            else
                HudCaption(player, hud, l.text, l.colour, l.restOutline, 0);
        }
        return;
    }
    if (whole >= 1 && whole <= 3)
    {
        // Fewer counts left give the stronger look: 3 takes level 1, and 1 takes level 3.
        const HudLevel& l = HudWarningLevel(4 - whole);
        if (flashing)
            HudCaption(player, hud, l.caption, 0, 255, shake * 0.25);
        else
            HudCaption(player, hud, l.caption, l.colour, 0, 0);
        HudHeadlines(player, hud, l, GetReal(player, VAR(y_pos_mod)));
        return;
    }
    if (whole == 0)
        HudText(player, hud, GetGlobalReal(VAR(GUI_CENTER_X)),
                GetGlobalReal(VAR(GUI_BOTTOM)) - GetGlobalReal(VAR(GUI_CENTER_Y)) * 0.15, 1, 2,
                LanguageText(TextId::game_over), 0, 255, "FONT_DEFAULT_MEDIUM");
}
