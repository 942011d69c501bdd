// A stage as set-up leaves it: geometry, ground blocks and their slots, scenery, the monster, the camera, the
// clock, and what a second set-up replaces or leaves alone.
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Game;

// Runs the stage's set-up script directly and checks the world it leaves before any step of the
// controller. The first test compares geometry, slots, blocks, layers, monster and camera with
// multiples of the two rulers, so it holds for whatever size the framework gives them. The second
// runs the script twice in one room and counts instances, to separate what is replaced from what
// piles up. The order inside the script matters to both, because layers are placed before the
// room's centre moves and the monster and camera after it.
class StageSetUp : public StageWorld
{
};

TEST_F(StageSetUp, LeavesTheGeometryBlocksSceneryMonsterAndCameraWhereTheStageNeedsThem)
{
    const double R = Global(VAR(RULER_LARGE));
    const double tiny = Global(VAR(RULER_TINY));
    ASSERT_GT(R, 0);
    // A clock left at 17 shows that set-up resets it; from a fresh controller a 0 would prove
    // nothing.
    Set(m_pSelf, VAR(timer_gameplay), 17);
    Run(Script::scr_gameplay_init);

    // The ground line is rounded while the layers below keep the raw product: an R of 512 would
    // give 506.88 for the layers and 507 for the ground.
    EXPECT_EQ(Global(VAR(ROOM_GROUND)), std::round(0.99 * R));
    EXPECT_DOUBLE_EQ(Global(VAR(ROOM_TOP)), -4 * R);
    EXPECT_DOUBLE_EQ(Global(VAR(ROOM_BOTTOM)), 1.6 * R);
    EXPECT_EQ(Global(VAR(ROOM_LEFT)), -3600);
    EXPECT_EQ(Global(VAR(ROOM_RIGHT)), 3600);
    EXPECT_EQ(Global(VAR(ROOM_WIDTH)), 7200);
    // Follows from the two edges: 1.6 R - (-4 R) = 5.6 R, with the centre halfway at (-4 R + 1.6
    // R) / 2 = -1.2 R.
    EXPECT_DOUBLE_EQ(Global(VAR(ROOM_HEIGHT)), 5.6 * R);
    EXPECT_EQ(Global(VAR(ROOM_CENTER_X)), 0);
    EXPECT_DOUBLE_EQ(Global(VAR(ROOM_CENTER_Y)), -1.2 * R);
    EXPECT_EQ(GetReal(m_pSelf, VAR(ROOM_LEFT_TARGET)), -3600);
    EXPECT_EQ(GetReal(m_pSelf, VAR(ROOM_RIGHT_TARGET)), 3600);

    for (const VariableSlotRecord* v : {&VAR(timer_gameplay), &VAR(timer_gameplay_mod), &VAR(timer_gameplay_pause),
                                        &VAR(last_gameplay_num_combo), &VAR(last_timer_gameplay)})
        EXPECT_EQ(GetReal(m_pSelf, *v), 0);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_gameplay_mod_init)), 100);
    EXPECT_EQ(GetReal(m_pSelf, VAR(num_blocks)), 21);
    EXPECT_EQ(Global(VAR(NUM_ENTITIES)), 15) << "the spawn table is rebuilt";

    const Value slots = Get(m_pSelf, VAR(buildings_array));
    EXPECT_EQ(Call(BUILTIN(array_length_1d), m_pSelf, m_pSelf, {slots}).Real(), 101);
    // Slots 0 to 100 start at 0, which means free; the village later stores a house's id there.
    for (int32_t i = 0; i <= 100; ++i)
        EXPECT_EQ(GetAt(m_pSelf, VAR(buildings_array), i).Real(), 0) << i;

    // Forty-one blocks on the 200-unit grid, below the ground line, owning slots 30 to 70.
    std::vector<CInstance*> blocks = Instances(Object::obj_fg_001);
    // Must stop the test on a mismatch, since the loop below indexes the list up to 40.
    ASSERT_EQ(blocks.size(), 41u);
    // Sorted by x so that place k + 20 in the list is the block at 200 x k, whatever order the
    // instances were found in.
    std::sort(blocks.begin(), blocks.end(), [](CInstance* a, CInstance* b) { return a->m_X < b->m_X; });
    for (int32_t k = -20; k <= 20; ++k)
    {
        CInstance* block = blocks[size_t(k + 20)];
        EXPECT_FLOAT_EQ(block->m_X, 200 * k);
        EXPECT_FLOAT_EQ(block->m_Y, R);
        // Slot 50 is the middle of the stage: k = -20 gives slot 30 at x = -4000, and k = 20 gives
        // slot 70 at x = 4000. The houses' slots, 32 to 68, lie inside that span.
        EXPECT_EQ(GetReal(block, VAR(my_slot)), k + 50);
    }
    // The layers were placed while the centre was still (0, 0).
    for (int32_t layer : {Object::obj_fg_draw_001, Object::obj_bg_trees_draw_001, Object::obj_bg_trees_draw_002,
                          Object::obj_bg_mountain_draw_001, Object::obj_bg_mountain_draw_002})
    {
        const std::vector<CInstance*> found = Instances(layer);
        ASSERT_EQ(found.size(), 1u) << layer;
        EXPECT_FLOAT_EQ(found[0]->m_X, 0);
        EXPECT_FLOAT_EQ(found[0]->m_Y, float(0.99 * R));
    }
    EXPECT_EQ(Count(Object::obj_bg_cloud_draw_001), 0) << "the clouds come with the opening";
    // The monster and the camera after the centre has moved.
    CInstance* player = Instance(GetGlobal(VAR(ID_PLAYER)));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_ObjectIndex, Object::obj_monster_001);
    EXPECT_FLOAT_EQ(player->m_X, 0);
    // One R below the new centre, as -1.2 R + R = -0.2 R; y grows downwards. The camera sits one
    // tiny above that centre.
    EXPECT_FLOAT_EQ(player->m_Y, float(-0.2 * R));
    CInstance* camera = Instance(GetGlobal(VAR(ID_CAMERA)));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_ObjectIndex, Object::obj_camera);
    EXPECT_FLOAT_EQ(camera->m_X, 0);
    EXPECT_FLOAT_EQ(camera->m_Y, float(-1.2 * R - tiny));
    CInstance* hud = Instance(GetGlobal(VAR(ID_GUI_HUD)));
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->m_ObjectIndex, Object::obj_gui_hud);
    EXPECT_EQ(Count(Object::obj_lighting), 1);
    EXPECT_EQ(Count(Object::obj_gui_meters), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)), 0);

    // Guards the index size - 2, which would wrap round on a shorter list because sizes are
    // unsigned. Just the last two sounds and their order are fixed.
    ASSERT_GE(g_Fake.plays.size(), 2u);
    EXPECT_EQ(g_Fake.plays[g_Fake.plays.size() - 2].sound, Sound::sfx_combo_001);
    EXPECT_EQ(g_Fake.plays.back().sound, Sound::sfx_priestess_off);
}

TEST_F(StageSetUp, ASecondStageReplacesTheMonsterHudCameraAndLayersButNotTheBlocks)
{
    Run(Script::scr_gameplay_init);
    const Value firstPlayer = GetGlobal(VAR(ID_PLAYER));
    // A timer and a cloud layer are added by hand, since set-up makes neither; they show which
    // leftovers the second run clears.
    Create(Object::obj_gui_timer);
    Create(Object::obj_bg_cloud_draw_001);
    Run(Script::scr_gameplay_init);
    EXPECT_NE(GetGlobal(VAR(ID_PLAYER)).Real(), firstPlayer.Real());
    // The monster is made as obj_monster_001 but counted as obj_player, as object lookups take in
    // child objects.
    for (int32_t object : {Object::obj_player, Object::obj_gui_hud, Object::obj_camera, Object::obj_lighting,
                           Object::obj_gui_meters, Object::obj_fg_draw_001, Object::obj_bg_trees_draw_001,
                           Object::obj_bg_trees_draw_002, Object::obj_bg_mountain_draw_001,
                           Object::obj_bg_mountain_draw_002})
        EXPECT_EQ(Count(object), 1) << object;
    EXPECT_EQ(Count(Object::obj_gui_timer), 0) << "destroyed and not made again";
    EXPECT_EQ(Count(Object::obj_bg_cloud_draw_001), 1) << "the clouds are left to the opening";
    // Two runs of 41 blocks each.
    EXPECT_EQ(Count(Object::obj_fg_001), 82) << "the blocks of the earlier stage stay";
}
