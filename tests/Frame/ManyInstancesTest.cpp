// Stages over rooms of many instances.
#include "Files/Object/Event_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "tests/Frame/FrameWorld.h"

using namespace FrameScene;

// 100,000 instances made in one Step, in front of an instance of a greater depth and behind one of a smaller:
// each takes its place by depth after those of its depth made before it, found without a walk over all of them
// (the room took 44 s to make them).
TEST_F(FrameWorld, AHundredThousandInstancesMadeInOneStepStandInDepthOrder)
{
    constexpr int32_t kMade = 100000;
    Pack::Object back = Object("obj_back", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}});
    back.depth = 10;
    Pack::Object front = Object("obj_front", {});
    front.depth = -10;
    Start({back, front, Object("obj_many", {})}, {Room("rm", {Place(0, 100001), Place(1, 100002)})});
    bool made = false;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        if (made) return;
        made = true;
        for (int32_t i = 0; i < kMade; ++i)
            Command_CreateInstance(2, float(i % 500), float(i / 500));
    };
    Frames(2);
    g_TestLinkHook = nullptr;
    ASSERT_EQ(Run_Room->m_Active.m_Count, kMade + 2);
    const CInstance* at = Run_Room->m_Active.m_pFirst;
    EXPECT_EQ(at->m_ID, 100002);
    int32_t expected = 100011;
    for (at = at->m_pNext; at != nullptr && at->m_ObjectIndex == 2; at = at->m_pNext)
        if (at->m_ID != expected++) break;
    EXPECT_EQ(expected, 100011 + kMade);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->m_ID, 100001);
    EXPECT_EQ(at, Run_Room->m_Active.m_pLast);
}
