// The group's built-ins are registered in their fixed order, with their argument counts and flags.
#include "Files/Base/Code_Function.h"
#include "Files/Run/Run_Command.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One row of the expected table. The flag is kept as 0 or 1 in an int32_t, the type
// Function_GetEntry reports it in, so the two compare directly.
struct Expected
{
    const char* name;
    int32_t arguments;
    int32_t flag;
};

// The position of a row is part of what is tested: row i is compared with registry entry 1 + i.
// Adding or removing a built-in in the middle of the group needs the same change at the same place
// here, or every later row is compared with its neighbour.
const Expected kOrder[] = {
    {"move_random", 2, 0},
    {"place_free", 2, 0},
    {"place_empty", 2, 0},
    {"place_meeting", 3, 0},
    {"place_snapped", 2, 0},
    {"move_snap", 2, 0},
    {"move_towards_point", 3, 0},
    {"move_contact", 1, 0},
    {"move_contact_solid", 2, 0},
    {"move_contact_all", 2, 0},
    {"move_outside_solid", 2, 0},
    {"move_outside_all", 2, 0},
    {"move_bounce", 1, 0},
    {"move_bounce_solid", 1, 0},
    {"move_bounce_all", 1, 0},
    {"move_wrap", 3, 0},
    {"motion_set", 2, 0},
    {"motion_add", 2, 0},
    {"distance_to_point", 2, 0},
    {"distance_to_object", 1, 0},
    {"path_start", 4, 0},
    {"path_end", 0, 0},
    {"mp_linear_step", 4, 0},
    {"mp_linear_path", 5, 1},
    {"mp_linear_step_object", 4, 0},
    {"mp_linear_path_object", 5, 1},
    {"mp_potential_settings", 4, 0},
    {"mp_potential_step", 4, 0},
    {"mp_potential_path", 6, 1},
    {"mp_potential_step_object", 4, 0},
    {"mp_potential_path_object", 6, 1},
    {"mp_grid_create", 6, 1},
    {"mp_grid_destroy", 1, 1},
    {"mp_grid_clear_all", 1, 1},
    {"mp_grid_clear_cell", 3, 1},
    {"mp_grid_clear_rectangle", 5, 1},
    {"mp_grid_add_cell", 3, 1},
    {"mp_grid_get_cell", 3, 1},
    {"mp_grid_add_rectangle", 5, 1},
    {"mp_grid_add_instances", 3, 1},
    {"mp_grid_path", 7, 1},
    {"mp_grid_draw", 1, 1},
    {"mp_grid_to_ds_grid", 2, 1}, // reads the source and the destination grid
    {"collision_point", 5, 0},
    {"collision_rectangle", 7, 0},
    {"collision_circle", 6, 0},
    {"collision_ellipse", 7, 0},
    {"collision_line", 7, 0},
    {"instance_find", 2, 0},
    {"instance_exists", 1, 0},
    {"instance_number", 1, 0},
    {"instance_position", 3, 0},
    {"instance_nearest", 3, 0},
    {"instance_furthest", 3, 0},
    {"instance_place", 3, 0},
    {"instance_create", 3, 0},
    {"instance_copy", 1, 0},
    {"instance_change", 2, 0},
    {"instance_destroy", 0, 0},
    {"instance_sprite", 1, 0},
    {"position_empty", 2, 0},
    {"position_meeting", 3, 0},
    {"position_destroy", 2, 0},
    {"position_change", 4, 0},
    {"instance_deactivate_all", 1, 0},
    {"instance_deactivate_object", 1, 0},
    {"instance_deactivate_region", 6, 0},
    {"instance_activate_all", 0, 0},
    {"instance_activate_object", 1, 0},
    {"instance_activate_region", 5, 0},
    {"room_goto", 1, 0},
    {"room_goto_previous", 0, 0},
    {"room_goto_next", 0, 0},
    {"room_previous", 1, 0},
    {"room_next", 1, 0},
    {"room_restart", 0, 0},
    {"game_end", 0, 0},
    {"game_restart", 0, 0},
    {"game_load", 1, 0},
    {"game_save", 1, 0},
    {"game_save_buffer", 1, 0},
    {"game_load_buffer", 1, 0},
    {"transition_define", 2, 1},
    {"transition_exists", 1, 1},
    {"sleep", 1, 0},
    {"point_in_rectangle", 6, 1},
    {"point_in_triangle", 8, 1},
    {"point_in_circle", 5, 1},
    {"rectangle_in_rectangle", 8, 1},
    {"rectangle_in_triangle", 10, 1},
    {"rectangle_in_circle", 7, 1},
};

class CommandRegistration : public ::testing::Test
{
protected:
    // The function table is global, so it is emptied first. The placeholder entry then takes index
    // 0, which makes the group start at 1 and would expose an initialiser that resets the table or
    // writes from a fixed index.
    void SetUp() override
    {
        Function_Free();
        Function_Add("earlier_group_builtin", nullptr, 0, false);
        Run_Command_Init();
    }
    // Empties the global table again, so the placeholder and the group do not remain for tests
    // that run later in the same process.
    void TearDown() override { Function_Free(); }
};

TEST_F(CommandRegistration, RegistersEveryBuiltinInOrderWithItsArgumentCountAndFlag)
{
    // Taken from the table, so a new row needs no second edit.
    constexpr int32_t kExpected = int32_t(std::size(kOrder));
    // The placeholder accounts for the 1. This is an assertion that stops the test, because the
    // loop below reads kExpected entries after the placeholder and a shorter registry would not
    // have them.
    ASSERT_EQ(g_FunctionCount, 1 + kExpected) << "the group appends after what was registered before it";
    for (int32_t i = 0; i < kExpected; ++i)
    {
        // Reset on each pass, so an entry that is not filled in shows up as a null name and
        // routine instead of repeating the values of the entry before it.
        const char* name = nullptr;
        TRoutine routine = nullptr;
        int32_t arguments = 0, flag = 0;
        Function_GetEntry(1 + i, &name, &routine, &arguments, &flag);
        // The number in the trace is the registry index, one above the row index: the first row
        // reads "entry 1 move_random".
        SCOPED_TRACE(std::string("entry ") + std::to_string(i + 1) + " " + kOrder[i].name);
        EXPECT_STREQ(name, kOrder[i].name);
        EXPECT_EQ(arguments, kOrder[i].arguments);
        EXPECT_EQ(flag, kOrder[i].flag);
        EXPECT_NE(routine, nullptr);
    }
}

// Compares the registered routines by address. Two names with one address share their whole
// behaviour, so a change made for move_bounce_solid also changes move_bounce, while
// move_bounce_all can be changed separately.
TEST_F(CommandRegistration, MoveBounceAndMoveBounceSolidAreOneFunctionAndMoveBounceAllAnother)
{
    int32_t bounce = -1, solid = -1, all = -1;
    // The lookups must succeed before the indices are used: a failed one could leave -1, and
    // g_pFunctions[-1] lies outside the table.
    ASSERT_TRUE(Code_Function_Find("move_bounce", &bounce));
    ASSERT_TRUE(Code_Function_Find("move_bounce_solid", &solid));
    ASSERT_TRUE(Code_Function_Find("move_bounce_all", &all));
    EXPECT_EQ(g_pFunctions[bounce].m_pFunction, g_pFunctions[solid].m_pFunction);
    EXPECT_NE(g_pFunctions[bounce].m_pFunction, g_pFunctions[all].m_pFunction);
}
} // namespace
