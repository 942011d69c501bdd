// The texts of the achievement table, from the current language: name, description and pop-up line of each
// of the 22 rows. Rebuilt before every display, so a change of language shows at once.
#include "game/Game.h"

using namespace Game;

// Row by row: the name, the description and the pop-up line, in the table's columns 2 to 4.
static constexpr int32_t kAchievementTexts[22][3] = {
    {TextId::achievement_destruction_name, TextId::achievement_destruction_description,
     TextId::achievement_destruction_popup},
    {TextId::achievement_obliteration_name, TextId::achievement_obliteration_description,
     TextId::achievement_obliteration_popup},
    {TextId::achievement_chain_combo_name, TextId::achievement_chain_combo_description,
     TextId::achievement_chain_combo_popup},
    {TextId::achievement_rampaging_name, TextId::achievement_rampaging_description,
     TextId::achievement_rampaging_popup},
    {TextId::achievement_unstoppable_name, TextId::achievement_unstoppable_description,
     TextId::achievement_unstoppable_popup},
    {TextId::achievement_new_parent_name, TextId::achievement_new_parent_description,
     TextId::achievement_new_parent_popup},
    {TextId::achievement_family_matters_name, TextId::achievement_family_matters_description,
     TextId::achievement_family_matters_popup},
    {TextId::achievement_massive_impact_name, TextId::achievement_massive_impact_description,
     TextId::achievement_massive_impact_popup},
    {TextId::achievement_rain_of_fire_name, TextId::achievement_rain_of_fire_description,
     TextId::achievement_rain_of_fire_popup},
    {TextId::achievement_kingdom_destroyed_name, TextId::achievement_kingdom_destroyed_description,
     TextId::achievement_kingdom_destroyed_popup},
    {TextId::achievement_impossible_name, TextId::achievement_impossible_description,
     TextId::achievement_impossible_popup},
    {TextId::achievement_total_destruction_name, TextId::achievement_total_destruction_description,
     TextId::achievement_total_destruction_popup},
    {TextId::achievement_regular_name, TextId::achievement_regular_description, TextId::achievement_regular_popup},
    {TextId::achievement_demolition_crew_name, TextId::achievement_demolition_crew_description,
     TextId::achievement_demolition_crew_popup},
    {TextId::achievement_big_family_name, TextId::achievement_big_family_description,
     TextId::achievement_big_family_popup},
    {TextId::achievement_conqueror_name, TextId::achievement_conqueror_description,
     TextId::achievement_conqueror_popup},
    {TextId::achievement_completionist_name, TextId::achievement_completionist_description,
     TextId::achievement_completionist_popup},
    {TextId::achievement_unshown_17_name, TextId::achievement_unshown_17_description,
     TextId::achievement_unshown_17_popup},
    {TextId::achievement_unshown_18_name, TextId::achievement_unshown_18_description,
     TextId::achievement_unshown_18_popup},
    {TextId::achievement_unshown_19_name, TextId::achievement_unshown_19_description,
     TextId::achievement_unshown_19_popup},
    {TextId::achievement_unshown_20_name, TextId::achievement_unshown_20_description,
     TextId::achievement_unshown_20_popup},
    {TextId::achievement_unshown_21_name, TextId::achievement_unshown_21_description,
     TextId::achievement_unshown_21_popup},
};

GAME_SCRIPT(scr_achievements_init)
{
    trace.Line(1);
    const int32_t language = ToIndex(GetGlobalReal(VAR(LANG_DATA)));
    for (int32_t column = 2; column <= 4; ++column)
        for (int32_t row = 0; row <= 21; ++row)
            SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, column),
                        GetGlobalAt(VAR(LANG_CURRENT), At(language, kAchievementTexts[row][column - 2])));
    trace.Line(2);
    const Value height = Call(BUILTIN(array_height_2d), self, other, {GetGlobal(VAR(ACHIEVEMENT_ARRAY))});
    SetGlobal(VAR(NUM_ACHIEVEMENTS), height.Real() - 1);
    return result;
}
