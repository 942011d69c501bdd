// Skeletons and particles end to end: the runner with the test link as a real process loads a scrambled
// skeleton record from its container, poses it by image_index at room speed with an Animation Update each
// draw, lands a hit on its bounding polygon, and draws a particle emitter's additive squares beside it.
#include "tests/Animation/SkeletonTrio.h"
#include "tests/fixtures/CallsGame.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
std::vector<uint8_t> SkeletonGame()
{
    Fixture::CallsScene scene;
    scene.sprite = 0;
    scene.x = 100;
    scene.y = 120;
    scene.loggedOtherEvents = {58};
    scene.assets = [](Pack::CContainerWriter& w) { w.AddSprites({Trio::Sprite()}); };
    return Fixture::CallsGame(scene);
}

// The particle type: squares of 64 x 0.25 = 16 pixels, blue, added to what lies below, living long and still.
const std::vector<std::string> kCalls = {
    "Create 0 random_set_seed 7",
    "Create 0 part_system_create > system",
    "Create 0 part_type_create > type",
    "Create 0 part_type_shape $type 2",
    "Create 0 part_type_size $type 0.25 0.25 0 0",
    "Create 0 part_type_colour1 $type 16711680",
    "Create 0 part_type_blend $type 1",
    "Create 0 part_type_life $type 1000 1000",
    "Create 0 part_emitter_create $system > emitter",
    "Create 0 part_emitter_region $system $emitter 250 250 60 60 0 0",
    "Create 0 part_emitter_burst $system $emitter $type 2",
    "Draw0 * self.image_index",
    "Draw0 * draw_self",
    "Step 1 collision_point 105 125 0 1 0",
    "Step 1 collision_point 100 145 0 1 0",
    "Step 31 screen_save \"pose30.png\"",
    "Step 61 screen_save \"pose60.png\"",
    "Step 62 game_end",
};

} // namespace

TEST(SkeletonProcess, PoseParticlesAnimationUpdatesAndAHitInARealRun)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    Fixture::RunOptions options;
    options.files = {{"calls.txt", Fixture::CallsFile(kCalls)}};
    const Fixture::RunResult run = Fixture::RunProcessOn(SkeletonGame(), options);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.output;
    const std::vector<std::string> calls = Fixture::CallLines(run.output);
    auto has = [&](const std::string& line) { return std::find(calls.begin(), calls.end(), line) != calls.end(); };
    EXPECT_TRUE(has("call 1 collision_point = 100001")) << "a point inside the bounding polygon hits";
    EXPECT_TRUE(has("call 1 collision_point = -4")) << "a point inside the sprite's box but outside the polygon";
    // image_index advances one a frame; the walk lasts 2 s, 120 frames at 60 a second.
    EXPECT_TRUE(has("call 30 self.image_index = 31")) << run.output;
    EXPECT_TRUE(has("call 60 self.image_index = 61"));
    const size_t draws =
        size_t(std::count_if(calls.begin(), calls.end(),
                             [](const std::string& line) { return line.find(" draw_self = ") != std::string::npos; }));
    size_t updates = 0;
    for (size_t at = 0; (at = run.output.find("event Other58 obj_calls 100001\n", at)) != std::string::npos; ++at)
        ++updates;
    EXPECT_GT(draws, size_t(60));
    EXPECT_EQ(updates, draws) << "one Animation Update for each draw";

    // Saved in the Step of frames 31 and 61: what frames 30 and 60 drew, at image_index 31 and 61. The room
    // is shown at twice its size. The body (16 square on the root at (100, 120)) has walked 10 x 31/60 and
    // 10 x 61/60 to the right and faded with the walk's slot colour.
    const Fixture::SavedImage at30 = Fixture::DecodeSaved(save.Read("pose30.png")),
                              at60 = Fixture::DecodeSaved(save.Read("pose60.png"));
    ASSERT_EQ(at30.width, 640) << run.output;
    ASSERT_EQ(at60.width, 640);
    auto red = [](uint32_t rgb) { return (rgb & 0xFFFF) == 0 ? int32_t(rgb >> 16) : -1; };
    EXPECT_GT(red(at30.At(198, 240)), 0x40) << std::hex << at30.At(198, 240);
    EXPECT_EQ(at60.At(198, 240), 0u) << "the body has moved on";
    EXPECT_EQ(at30.At(230, 240), 0u);
    EXPECT_GT(red(at60.At(230, 240)), 0x20) << std::hex << at60.At(230, 240);
    EXPECT_GT(red(at30.At(210, 240)), red(at60.At(220, 240))) << "and faded";
    // Both particles of the burst sit on the emitter's one point, (250, 60): blue added to black.
    EXPECT_EQ(at30.At(500, 120), 0x0000FFu);
    EXPECT_EQ(at60.At(500, 120), 0x0000FFu);
    EXPECT_EQ(at60.At(500, 140), 0u) << "a square of 16";
}
