// The ids of the built-in variables come from their registration order: the per-instance list, then the
// global list ending with the operating-system variables; the read-only ones have no setter.
#include "Files/Variable/BuiltinVariable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Holds the expected registration table as plain data and compares the live table with it. Each
// test starts from a cleared and freshly initialised table. Two ordered lists fix the ids, one
// following the other, and a set of names says which entries must lack a setter. A change to the
// registration therefore needs the matching change here: the name at its exact place in a list,
// its entry in the set if it is read-only, and the counts in the tests.
const std::vector<std::string> kInstanceOrder = {
    "x",
    "y",
    "xprevious",
    "yprevious",
    "xstart",
    "ystart",
    "hspeed",
    "vspeed",
    "direction",
    "speed",
    "friction",
    "gravity",
    "gravity_direction",
    "object_index",
    "id",
    "alarm",
    "solid",
    "visible",
    "persistent",
    "depth",
    "bbox_left",
    "bbox_right",
    "bbox_top",
    "bbox_bottom",
    "sprite_index",
    "image_index",
    "image_single",
    "image_number",
    "sprite_width",
    "sprite_height",
    "sprite_xoffset",
    "sprite_yoffset",
    "image_xscale",
    "image_yscale",
    "image_angle",
    "image_alpha",
    "image_blend",
    "image_speed",
    "mask_index",
    "path_index",
    "path_position",
    "path_positionprevious",
    "path_speed",
    "path_scale",
    "path_orientation",
    "path_endaction",
    "timeline_index",
    "timeline_position",
    "timeline_speed",
    "timeline_running",
    "timeline_loop",
    "async_load",
    "iap_data",
    "phy_rotation",
    "phy_position_x",
    "phy_position_y",
    "phy_angular_velocity",
    "phy_linear_velocity_x",
    "phy_linear_velocity_y",
    "phy_speed_x",
    "phy_speed_y",
    "phy_angular_damping",
    "phy_linear_damping",
    "phy_bullet",
    "phy_fixed_rotation",
    "phy_active",
    "phy_mass",
    "phy_inertia",
    "phy_com_x",
    "phy_com_y",
    "phy_speed",
    "phy_dynamic",
    "phy_kinematic",
    "phy_sleeping",
    "phy_position_xprevious",
    "phy_position_yprevious",
    "phy_collision_points",
    "phy_collision_x",
    "phy_collision_y",
    "phy_col_normal_x",
    "phy_col_normal_y",
    "display_aa",
    "delta_time",
    "webgl_enabled",
};

// These ids continue where the instance list stops: the first name here has id 84, so argument0,
// third in this list, has id 86. Inserting a name in the middle shifts the id of each name after
// it. The colour variables stand here in both spellings, each with an id of its own.
const std::vector<std::string> kGlobalOrder = {
    "argument_relative",
    "argument",
    "argument0",
    "argument1",
    "argument2",
    "argument3",
    "argument4",
    "argument5",
    "argument6",
    "argument7",
    "argument8",
    "argument9",
    "argument10",
    "argument11",
    "argument12",
    "argument13",
    "argument14",
    "argument15",
    "argument_count",
    "debug_mode",
    "pointer_invalid",
    "pointer_null",
    "undefined",
    "null",
    "room",
    "room_first",
    "room_last",
    "transition_kind",
    "transition_steps",
    "score",
    "lives",
    "health",
    "game_id",
    "game_guid",
    "game_display_name",
    "game_project_name",
    "game_save_id",
    "working_directory",
    "temp_directory",
    "program_directory",
    "instance_count",
    "instance_id",
    "room_width",
    "room_height",
    "room_caption",
    "room_speed",
    "room_persistent",
    "background_color",
    "background_showcolor",
    "background_colour",
    "background_showcolour",
    "background_visible",
    "background_foreground",
    "background_index",
    "background_x",
    "background_y",
    "background_width",
    "background_height",
    "background_htiled",
    "background_vtiled",
    "background_xscale",
    "background_yscale",
    "background_hspeed",
    "background_vspeed",
    "background_blend",
    "background_alpha",
    "view_enabled",
    "view_current",
    "view_visible",
    "view_xview",
    "view_yview",
    "view_wview",
    "view_hview",
    "view_xport",
    "view_yport",
    "view_wport",
    "view_hport",
    "view_angle",
    "view_hborder",
    "view_vborder",
    "view_hspeed",
    "view_vspeed",
    "view_object",
    "view_surface_id",
    "mouse_x",
    "mouse_y",
    "mouse_button",
    "mouse_lastbutton",
    "keyboard_key",
    "keyboard_lastkey",
    "keyboard_lastchar",
    "keyboard_string",
    "cursor_sprite",
    "show_score",
    "show_lives",
    "show_health",
    "caption_score",
    "caption_lives",
    "caption_health",
    "fps",
    "fps_real",
    "current_time",
    "current_year",
    "current_month",
    "current_day",
    "current_weekday",
    "current_hour",
    "current_minute",
    "current_second",
    "event_type",
    "event_number",
    "event_object",
    "event_action",
    "secure_mode",
    "error_occurred",
    "error_last",
    "application_surface",
    "os_type",
    "os_device",
    "os_version",
    "os_browser",
    "browser_width",
    "browser_height",
};

// Covers both lists, 32 names from the instance list and 46 from the global one. Order does not
// matter here, since the names are only looked up. A misspelt name does not go unnoticed: the real
// variable would then be expected to have a setter, and the check on its entry would fail.
const std::set<std::string> kReadOnly = {
    "object_index",
    "id",
    "bbox_left",
    "bbox_right",
    "bbox_top",
    "bbox_bottom",
    "image_number",
    "sprite_width",
    "sprite_height",
    "sprite_xoffset",
    "sprite_yoffset",
    "path_index",
    "async_load",
    "iap_data",
    "phy_mass",
    "phy_inertia",
    "phy_com_x",
    "phy_com_y",
    "phy_speed",
    "phy_dynamic",
    "phy_kinematic",
    "phy_sleeping",
    "phy_position_xprevious",
    "phy_position_yprevious",
    "phy_collision_points",
    "phy_collision_x",
    "phy_collision_y",
    "phy_col_normal_x",
    "phy_col_normal_y",
    "display_aa",
    "delta_time",
    "webgl_enabled",
    "argument_relative",
    "argument_count",
    "debug_mode",
    "pointer_invalid",
    "pointer_null",
    "undefined",
    "null",
    "room_first",
    "room_last",
    "game_id",
    "game_guid",
    "game_display_name",
    "game_project_name",
    "game_save_id",
    "working_directory",
    "temp_directory",
    "program_directory",
    "instance_count",
    "instance_id",
    "background_width",
    "background_height",
    "view_current",
    "mouse_x",
    "mouse_y",
    "fps",
    "fps_real",
    "event_type",
    "event_number",
    "event_object",
    "event_action",
    "secure_mode",
    "application_surface",
    "current_time",
    "current_year",
    "current_month",
    "current_day",
    "current_weekday",
    "current_hour",
    "current_minute",
    "current_second",
    "os_type",
    "os_device",
    "os_version",
    "os_browser",
    "browser_width",
    "browser_height",
};

// Clears before initialising so that ids start at 0 whatever an earlier test left in the table,
// and clears again afterwards so that the registrations do not carry over.
class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuiltinVariables_Clear();
        BuiltinVariables_Init();
    }
    void TearDown() override { BuiltinVariables_Clear(); }
};

// Walks both lists with one running id and checks the table in both directions, id to name and
// name to id. The second direction also catches a name registered twice, because a lookup can
// return only one of the two ids.
TEST_F(RegistrationTest, IdsFollowTheInstanceListThenTheGlobalList)
{
    // The counts are asserted first, 84 + 123 = 207, because with a different total the loop would
    // report a long run of shifted ids instead of the one real difference.
    ASSERT_EQ(kInstanceOrder.size(), 84u);
    ASSERT_EQ(kGlobalOrder.size(), 123u);
    ASSERT_EQ(g_BuiltinVariableCount, 207);
    // The id is not reset between the two lists; that is what ties the start of the global list to
    // the end of the instance list.
    int32_t id = 0;
    for (const std::vector<std::string>* list : {&kInstanceOrder, &kGlobalOrder})
        for (const std::string& name : *list)
        {
            EXPECT_STREQ(BuiltinVariable_GetName(id), name.c_str()) << "id " << id;
            EXPECT_EQ(BuiltinVariable_Find(name.c_str()), id) << name;
            ++id;
        }
    // These ids are written as numbers on purpose. The loop only shows that the table agrees with
    // the lists above; the literals pin the first and last id of each list, so the same shift made
    // in both places still fails.
    EXPECT_EQ(BuiltinVariable_Find("x"), 0);
    EXPECT_EQ(BuiltinVariable_Find("y"), 1);
    EXPECT_EQ(BuiltinVariable_Find("webgl_enabled"), 83);
    EXPECT_EQ(BuiltinVariable_Find("argument_relative"), 84);
    EXPECT_EQ(BuiltinVariable_Find("browser_height"), 206);
    // 207 is the first id past the end. It must give a readable placeholder, not a null pointer or
    // the last name.
    EXPECT_STREQ(BuiltinVariable_GetName(207), "<unknown built-in variable>");
}

// Goes through the whole table, not just the read-only names, so it fails both when a read-only
// variable gains a setter and when a writable one loses it.
TEST_F(RegistrationTest, ExactlyTheReadOnlyVariablesHaveNoSetter)
{
    // A set drops duplicates, so a name listed twice would make the size fall short of 78.
    ASSERT_EQ(kReadOnly.size(), 32u + 46u);
    for (int32_t id = 0; id < g_BuiltinVariableCount; ++id)
    {
        const BuiltinVariableEntry& entry = g_BuiltinVariables[id];
        bool readOnly = kReadOnly.count(entry.m_pName) != 0;
        // The settable flag and the setter pointer are stored separately and must agree, so each
        // is checked against the set.
        EXPECT_EQ(entry.m_Settable, readOnly ? 0 : 1) << entry.m_pName;
        // Comparing two booleans covers both cases at once: a null setter for a read-only name and
        // a real one for any other.
        EXPECT_EQ(entry.m_pSetter == nullptr, readOnly) << entry.m_pName;
        // Reading has no exception: even a variable that cannot be written needs a getter.
        EXPECT_NE(entry.m_pGetter, nullptr) << entry.m_pName;
    }
}

// The two spellings get different ids but share the same functions, so a write through one is seen
// by a read through the other. Giving one spelling a function of its own would break that.
TEST_F(RegistrationTest, BothSpellingsOfTheColourVariablesAreSeparateEntriesOverOneField)
{
    int32_t color = BuiltinVariable_Find("background_color");
    int32_t colour = BuiltinVariable_Find("background_colour");
    // Asserted rather than expected, because both ids index the table below and a negative one
    // would read in front of it.
    ASSERT_GE(color, 0);
    ASSERT_GE(colour, 0);
    EXPECT_NE(color, colour);
    EXPECT_EQ(g_BuiltinVariables[color].m_pGetter, g_BuiltinVariables[colour].m_pGetter);
    EXPECT_EQ(g_BuiltinVariables[color].m_pSetter, g_BuiltinVariables[colour].m_pSetter);
    int32_t show = BuiltinVariable_Find("background_showcolor");
    int32_t showu = BuiltinVariable_Find("background_showcolour");
    // For the show pair it is the shared setter that is compared, which is enough to show that a
    // write under either name runs the same code.
    EXPECT_NE(show, showu);
    EXPECT_EQ(g_BuiltinVariables[show].m_pSetter, g_BuiltinVariables[showu].m_pSetter);
}
} // namespace
