// The GUI pass in a real run: a GUI size or maximise set inside Draw GUI takes effect for the rest of that
// same pass, not only from the next frame on.
#include "tests/fixtures/CallsGame.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

namespace
{
// Every frame starts its GUI pass at scale 1 (the maximise of the frame before) and switches to a GUI of half
// the window (scale 2) for the first square, back to maximise for the second; frame 3 saves what it drew.
const std::vector<std::string> kGuiCalls = {
    "Draw64 * draw_set_colour 16777215",
    "Draw64 * display_set_gui_size 320 240",
    "Draw64 * draw_rectangle 0 0 15 11 0",
    "Draw64 * display_set_gui_maximise",
    "Draw64 * draw_rectangle 40 30 47 37 0",
    "Draw64 3 screen_save \"shot.png\"",
    "Step 5 game_end",
};

class GuiPassProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    }
};
} // namespace

TEST_F(GuiPassProcess, AGuiSizeSetInsideTheGuiPassAppliesToTheRestOfThatPass)
{
    Fixture::CProcessSaveArea save;
    Fixture::CallsScene scene;
    scene.width = 640;
    scene.height = 480;
    scene.calledDrawEvents = {64};
    Fixture::RunOptions options;
    options.files = {{"calls.txt", Fixture::CallsFile(kGuiCalls)}};
    const Fixture::RunResult run = Fixture::RunProcessOn(Fixture::CallsGame(scene), options);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.output;
    const Fixture::SavedImage shot = Fixture::DecodeSaved(save.Read("shot.png"));
    ASSERT_EQ(shot.width, 640) << run.output << run.debugLog;
    ASSERT_EQ(shot.height, 480);
    struct Expect
    {
        int32_t x, y;
        uint32_t colour;
        const char* what;
    } expected[] = {
        {4, 4, 0xFFFFFFu, "the first square"},
        {26, 20, 0xFFFFFFu, "the first square drawn at scale 2 reaches past 16 by 12"},
        {44, 34, 0xFFFFFFu, "the second square drawn at scale 1 after the maximise"},
        {36, 28, 0x000000u, "nothing between the squares"},
        {88, 66, 0x000000u, "nothing where the second square would be at scale 2"},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(shot.At(e.x, e.y), e.colour) << e.what << " at (" << e.x << ", " << e.y << ")";
}
