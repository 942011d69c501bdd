// The font table shared by the font-choice script and its older form: by text kind, language group and
// asset class.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "GameIndices.h"

namespace Game::FontChoice
{

// Column of an asset class, -1 for a class outside the four.
inline int32_t ClassColumn(double assetType)
{
    switch (static_cast<int64_t>(std::trunc(assetType)))
    {
    case 15: return 0;
    case 25: return 1;
    case 50: return 2;
    case 100: return 3;
    default: return -1;
    }
}

// The row of a kind text, -1 when the text is none of the five; "CREDITS" is 4.
inline int32_t KindRow(const char* kind)
{
    static constexpr const char* kinds[] = {"FONT_COMBO_HUGE", "FONT_DEFAULT_LARGE", "FONT_DEFAULT_MEDIUM",
                                            "FONT_DEFAULT_SMALL", "CREDITS"};
    for (int32_t i = 0; kind != nullptr && i < 5; ++i)
        if (std::strcmp(kind, kinds[i]) == 0) return i;
    return -1;
}

// [kind][group: default, 1, 2, 3][class column]
constexpr int32_t kFonts[5][4][4] = {
    // FONT_COMBO_HUGE
    {
        {Font::fnt_combo_huge_25, Font::fnt_combo_huge_25, Font::fnt_combo_huge_25, Font::fnt_combo_huge_25},
        {Font::fnt_default_large_15, Font::fnt_combo_foreign1_huge_25, Font::fnt_default_large_50,
         Font::fnt_default_large_100},
        {Font::fnt_default_large_15, Font::fnt_combo_foreign2_huge_25, Font::fnt_default_large_50,
         Font::fnt_default_large_100},
        {Font::fnt_default_large_15, Font::fnt_combo_foreign3_huge_25, Font::fnt_default_large_50,
         Font::fnt_default_large_100},
    },
    // FONT_DEFAULT_LARGE
    {
        {Font::fnt_default_large_15, Font::fnt_default_large_25, Font::fnt_default_large_50,
         Font::fnt_default_large_100},
        {Font::fnt_default_large_15, Font::fnt_foreign1_large_25, Font::fnt_default_large_50,
         Font::fnt_default_large_100},
        {Font::fnt_default_large_15, Font::fnt_foreign2_large_25, Font::fnt_default_large_50,
         Font::fnt_default_large_100},
        {Font::fnt_default_large_15, Font::fnt_foreign3_large_25, Font::fnt_default_large_50,
         Font::fnt_default_large_100},
    },
    // FONT_DEFAULT_MEDIUM
    {
        {Font::fnt_default_medium_15, Font::fnt_default_medium_25, Font::fnt_default_medium_50,
         Font::fnt_default_medium_100},
        {Font::fnt_default_medium_15, Font::fnt_foreign1_medium_25, Font::fnt_default_medium_50,
         Font::fnt_default_medium_100},
        {Font::fnt_default_medium_15, Font::fnt_foreign2_medium_25, Font::fnt_default_medium_50,
         Font::fnt_default_medium_100},
        {Font::fnt_default_medium_15, Font::fnt_foreign3_medium_25, Font::fnt_default_medium_50,
         Font::fnt_default_medium_100},
    },
    // FONT_DEFAULT_SMALL
    {
        {Font::fnt_default_small_15, Font::fnt_default_small_25, Font::fnt_default_small_50,
         Font::fnt_default_small_100},
        {Font::fnt_default_small_15, Font::fnt_foreign1_small_25, Font::fnt_default_small_50,
         Font::fnt_default_small_100},
        {Font::fnt_default_small_15, Font::fnt_foreign2_small_25, Font::fnt_default_small_50,
         Font::fnt_default_small_100},
        {Font::fnt_default_small_15, Font::fnt_foreign3_small_25, Font::fnt_default_small_50,
         Font::fnt_default_small_100},
    },
    // CREDITS
    {
        {Font::fnt_default_small_15, Font::fnt_default_small_15, Font::fnt_default_small_15,
         Font::fnt_default_small_15},
        {Font::fnt_default_small_15, Font::fnt_default_small_15, Font::fnt_default_small_15,
         Font::fnt_default_small_15},
        {Font::fnt_default_small_15, Font::fnt_default_small_15, Font::fnt_default_small_15,
         Font::fnt_default_small_15},
        {Font::fnt_default_small_15, Font::fnt_default_small_15, Font::fnt_default_small_15,
         Font::fnt_default_small_15},
    },
};

// The language is taken as an unsigned 32-bit number, so a negative row falls into the default group.
inline uint32_t LanguageRow(double language)
{
    const double t = std::trunc(language);
    if (!std::isfinite(t) || t < 0 || t > 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(t);
}

} // namespace Game::FontChoice
