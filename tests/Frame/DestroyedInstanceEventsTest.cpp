// An instance whose Destroy event has run waits in the room until the frame deletes it; the frame's passes over
// the active list (the animation step, the motion stage) must give it no event in that time.
#include "Files/Base/Code_Targets.h"
#include "Files/Object/Event_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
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

// An instance that destroys or deactivates itself and then copies itself in the same Step: the copy is a new
// instance of the room, which runs its Create and draws in the frames after, and is neither deleted with its
// source as if it had been destroyed without a Destroy event nor left out of every event as if deactivated,
// where no activation would ever bring it back.
TEST_F(FrameWorld, ACopyOfAnInstanceDestroyedOrDeactivatedInTheSameEventLivesOn)
{
    static bool s_Destroy;
    for (const bool destroy : {true, false})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        s_Destroy = destroy;
        Start({Object("obj_a", {{EVENT_CREATE, 0, TEST_CODE_LOG},
                                {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK},
                                {EVENT_DESTROY, 0, TEST_CODE_LOG},
                                {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001)})});
        static int32_t s_Copy = -1;
        s_Copy = -1;
        g_TestLinkHook = [](CInstance* self, CInstance*)
        {
            if (self->m_ID != 100001) return;
            if (s_Destroy)
                Command_DestroyInstance(self);
            else
                Command_DeactivateObject(self, self, TARGET_SELF);
            s_Copy = Command_CopyInstance(self, true)->m_ID;
        };
        const std::string first = Joined(Only(Frames(1), {"event Create", "event Destroy"}));
        g_TestLinkHook = nullptr;
        ASSERT_GT(s_Copy, 100001);
        const std::string copy = "obj_a " + std::to_string(s_Copy) + "\n";
        EXPECT_EQ(first, (destroy ? "event Destroy obj_a 100001\n" : "") + ("event Create " + copy));
        ASSERT_NE(Instance(s_Copy), nullptr);
        EXPECT_TRUE(Instance(s_Copy)->IsActive());
        EXPECT_EQ(Joined(Only(Frames(1), {"event Draw"})), "event Draw0 " + copy);
        if (destroy)
        {
            EXPECT_EQ(Instance(100001), nullptr);
        }
        TearDown();
        SetUp();
    }
}

// An instance that destroys and deactivates itself in one event, in either order, is deleted with the frame's
// other destroyed instances, where it waited in the inactive list for ever, its id still taken and out of
// reach of every activation.
TEST_F(FrameWorld, AnInstanceDestroyedAndDeactivatedInOneEventIsDeletedWithTheFrame)
{
    static bool s_DestroyFirst;
    for (const bool destroyFirst : {true, false})
    {
        SCOPED_TRACE(destroyFirst ? "destroyed, then deactivated" : "deactivated, then destroyed");
        s_DestroyFirst = destroyFirst;
        Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}, {EVENT_DESTROY, 0, TEST_CODE_LOG}}),
               Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001), Place(1, 100002)})});
        g_TestLinkHook = [](CInstance* self, CInstance* other)
        {
            if (!s_DestroyFirst) Command_DeactivateObject(self, other, TARGET_SELF);
            Command_DestroyInstance(self);
            if (s_DestroyFirst) Command_DeactivateObject(self, other, TARGET_SELF);
        };
        EXPECT_EQ(Joined(Frames(1)), "event Step obj_a 100001\nevent Destroy obj_a 100001\n"
                                     "event Step obj_b 100002\n");
        g_TestLinkHook = nullptr;
        EXPECT_EQ(Instance(100001), nullptr);
        Command_ActivateAll();
        EXPECT_EQ(Joined(Frames(1)), "event Step obj_b 100002\n");
        EXPECT_EQ(Run_Room->m_Active.m_Count, 1);
        EXPECT_EQ(Run_Room->m_Deactive.m_Count, 0);
        TearDown();
        SetUp();
    }
}
