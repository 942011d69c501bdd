// An instance whose Destroy event has run waits in the room until the frame deletes it; the frame's passes over
// the active list (the animation step, the motion stage) must give it no event in that time.
#include "Files/Object/Event_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run_Command.h"
#include "tests/Frame/FrameWorld.h"

using namespace FrameScene;

// Destroyed by an earlier instance's Animation End, or by its own Draw event in the frame before, an instance
// still takes its animation step but runs no Animation End: its Destroy event was its last.
TEST_F(FrameWorld, AnInstanceDestroyedBeforeItsAnimationStepRunsNoAnimationEnd)
{
    Start({Object("obj_killer", {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, TEST_CODE_HOOK}}),
           Object("obj_victim",
                  {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, TEST_CODE_LOG}, {EVENT_DESTROY, 0, TEST_CODE_LOG}}),
           Object("obj_fading", {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, TEST_CODE_LOG},
                                 {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_DESTROY_SELF}})},
          {Room("rm", {Place(0, 100001), Place(1, 100002), Place(2, 100003)})});
    const int32_t sprite = SolidSprite(8, 1);
    for (int32_t id = 100001; id <= 100003; ++id)
        Instance(id)->SetSpriteIndex(sprite);
    g_TestLinkHook = [&](CInstance*, CInstance*) { Command_DestroyInstance(Instance(100002)); };
    const std::string first = Joined(Frames(1));
    g_TestLinkHook = nullptr;
    EXPECT_EQ(first, "event Other7 obj_killer 100001\nevent Destroy obj_victim 100002\n"
                     "event Other7 obj_fading 100003\nevent Draw0 obj_fading 100003\n");
    EXPECT_EQ(Joined(Frames(1)), "event Other7 obj_killer 100001\n");
    EXPECT_EQ(Instance(100003), nullptr);
}

// Destroyed in its Step, an instance whose path ends in the same frame's motion stage runs no End of Path.
TEST_F(FrameWorld, AnInstanceDestroyedBeforeTheMotionStageRunsNoEndOfPath)
{
    Start({Object("obj_walker", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_DESTROY_SELF},
                                 {EVENT_OTHER, EVENT_OTHER_END_OF_PATH, TEST_CODE_LOG}}),
           Object("obj_runner", {{EVENT_OTHER, EVENT_OTHER_END_OF_PATH, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(1, 100002)})});
    const int32_t line = StraightLine();
    Instance(100001)->StartPath(line, 200.0f, 1.0f, 0.0f, false, 0);
    Instance(100002)->StartPath(line, 200.0f, 1.0f, 0.0f, false, 0);
    const std::string lines = Joined(Frames(1));
    Path_Reset();
    EXPECT_EQ(lines, "event Step obj_walker 100001\nevent Other8 obj_runner 100002\n");
}
