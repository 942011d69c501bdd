// Stages over rooms of many instances.
#include "Files/Instance/InstanceQueue.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "tests/Frame/FrameWorld.h"

#include <vector>

using namespace FrameScene;

namespace
{
// The ids of the instances of object 2 in the order of the room's list, and whether they are exactly the
// range from `first` up (or down), with the instance of object 1 before them and that of object 0 after.
bool StandInOrder(int32_t first, int32_t count, int32_t step)
{
    const CInstance* at = Run_Room->m_Active.m_pFirst;
    if (at == nullptr || at->m_ObjectIndex != 1) return false;
    int32_t expected = first;
    int32_t seen = 0;
    for (at = at->m_pNext; at != nullptr && at->m_ObjectIndex == 2; at = at->m_pNext, ++seen, expected += step)
        if (at->m_ID != expected) return false;
    return seen == count && at != nullptr && at->m_ObjectIndex == 0 && at == Run_Room->m_Active.m_pLast;
}
} // namespace

// 100,000 instances made in one Step, in front of an instance of a greater depth and behind one of a smaller,
// then given depths that reverse their order, then destroyed: each takes its place by depth, and leaves its
// object's list, found from the nearer end (making them took 43 s, deleting them in the reversed order 90 s).
TEST_F(FrameWorld, AHundredThousandInstancesMadeReorderedAndDestroyedKeepTheirOrder)
{
    constexpr int32_t kMade = 100000;
    constexpr int32_t kFirstId = 100011;
    Pack::Object back = Object("obj_back", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}});
    back.depth = 10;
    Pack::Object front = Object("obj_front", {});
    front.depth = -kMade - 10;
    Start({back, front, Object("obj_many", {})}, {Room("rm", {Place(0, 100001), Place(1, 100002)})});
    std::vector<CInstance*> made;
    int32_t step = 0;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        if (step == 0)
            for (int32_t i = 0; i < kMade; ++i)
                made.push_back(Command_CreateInstance(2, float(i % 500), float(i / 500)));
        if (step == 1)
            for (int32_t i = 0; i < kMade; ++i)
            {
                made[size_t(i)]->m_Depth = float(-i);
                g_DepthChangeQueue.Add(made[size_t(i)]);
            }
        if (step == 2)
            for (CInstance* instance : made)
                Command_DestroyInstance(instance);
        ++step;
    };
    Frames(1);
    EXPECT_TRUE(StandInOrder(kFirstId, kMade, 1));
    Frames(1);
    EXPECT_TRUE(StandInOrder(kFirstId + kMade - 1, kMade, -1));
    Frames(1);
    g_TestLinkHook = nullptr;
    EXPECT_EQ(Run_Room->m_Active.m_Count, 2);
    EXPECT_EQ(FindObject(2)->m_Instances.m_Count, 0);
    EXPECT_EQ(FindObject(2)->m_Instances.m_pFirst, nullptr);
}
