// Deactivation and activation: flags change at once, lists when the queue is applied, and the counts
// and searches follow the flags in the same stage.
#include "CommandTestSupport.h"

#include <vector>

namespace CommandTest
{
namespace
{
using Activation = CommandWorld;

TEST_F(Activation, DeactivateAllNotmeKeepsTheCallerAndActivateAllBringsEveryoneBack)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* a = Spawn(OBJ_PLAIN, 50, 0);
    CInstance* b = Spawn(OBJ_CHILD, 100, 0);
    Call("instance_deactivate_all", self, {1});
    EXPECT_EQ(self->m_Deactivated, 0);
    EXPECT_EQ(a->m_Deactivated, 1);
    EXPECT_EQ(b->m_Deactivated, 1);
    EXPECT_EQ(Real("instance_number", self, {TARGET_ALL}), 1) << "counts follow the flags before the queue is applied";
    EXPECT_EQ(Real("position_meeting", self, {55, 5, TARGET_ALL}), 0);
    ApplyQueues();
    EXPECT_EQ(m_Room.m_Active.m_Count, 1);
    EXPECT_EQ(m_Room.m_Deactive.m_Count, 2);

    Call("instance_activate_all", self, {});
    EXPECT_EQ(Real("instance_number", self, {TARGET_ALL}), 1) << "the active list does not hold them yet";
    EXPECT_EQ(Real("instance_exists", self, {OBJ_PARENT}), 1) << "but the activation queue does";
    ApplyQueues();
    EXPECT_EQ(Real("instance_number", self, {TARGET_ALL}), 3);
    EXPECT_EQ(Real("instance_number", self, {OBJ_PARENT}), 1);

    Call("instance_deactivate_all", self, {0});
    EXPECT_EQ(self->m_Deactivated, 1) << "without notme the caller goes too";
}

TEST_F(Activation, AnInstanceComesBackAsItWasLeftNotAsItsObjectDefines)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* wall = Spawn(OBJ_WALL, 50, 0);
    wall->m_Depth = -7.0f;
    wall->m_Solid = false;
    wall->m_Visible = false;
    wall->m_Persistent = true;
    Call("instance_deactivate_object", self, {OBJ_WALL});
    ApplyQueues();
    EXPECT_EQ(Real("instance_number", self, {OBJ_WALL}), 0);
    Call("instance_activate_object", self, {OBJ_WALL});
    ApplyQueues();
    EXPECT_EQ(Real("instance_number", self, {OBJ_WALL}), 1) << "back in its object's list";
    EXPECT_EQ(wall->m_Depth, -7.0f);
    EXPECT_FALSE(wall->m_Solid);
    EXPECT_FALSE(wall->m_Visible);
    EXPECT_TRUE(wall->m_Persistent);
    EXPECT_EQ(wall->m_SpriteIndex, m_Box);
}

TEST_F(Activation, DeactivateObjectTakesDescendantsIdsSelfAndOther)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* other = Spawn(OBJ_WALL, 0, 0);
    CInstance* child = Spawn(OBJ_CHILD, 0, 0);
    CInstance* plain = Spawn(OBJ_PLAIN, 0, 0);
    Call("instance_deactivate_object", self, {OBJ_PARENT});
    EXPECT_EQ(child->m_Deactivated, 1);
    EXPECT_EQ(plain->m_Deactivated + self->m_Deactivated + other->m_Deactivated, 0);
    Call("instance_deactivate_object", self, {TARGET_OTHER}, other);
    EXPECT_EQ(other->m_Deactivated, 1);
    Call("instance_deactivate_object", self, {double(plain->m_ID)});
    EXPECT_EQ(plain->m_Deactivated, 1);
    Call("instance_deactivate_object", self, {88});
    EXPECT_EQ(self->m_Deactivated, 0) << "a missing object deactivates nothing";
    ApplyQueues();
    EXPECT_EQ(m_Room.m_Deactive.m_Count, 3);

    Call("instance_activate_object", self, {OBJ_PARENT});
    EXPECT_EQ(child->m_Deactivated, 0);
    EXPECT_EQ(plain->m_Deactivated, 1);
    Call("instance_activate_object", self, {double(plain->m_ID)});
    EXPECT_EQ(plain->m_Deactivated, 0);
    plain->m_Marked = 1;
    Call("instance_deactivate_object", self, {double(plain->m_ID)});
    EXPECT_EQ(plain->m_Deactivated, 0) << "a marked instance is not live";
}

TEST_F(Activation, RegionsUseTheBoundingBoxWithTouchingEdgesInside)
{
    CInstance* self = Spawn(OBJ_PLAIN, 500, 500);
    CInstance* inside = Spawn(OBJ_PLAIN, 10, 10);    // box 10..25
    CInstance* touching = Spawn(OBJ_PLAIN, 100, 40); // box 100..115 touches right = 100
    CInstance* outside = Spawn(OBJ_PLAIN, 101, 10);  // box 101..116
    CInstance* point = Spawn(OBJ_PLAIN, 50, 50, -1); // no sprite: its position
    CInstance* pointOut = Spawn(OBJ_PLAIN, 50, 100.5, -1);
    Call("instance_deactivate_region", self, {0, 0, 100, 100, 1, 1});
    EXPECT_EQ(inside->m_Deactivated, 1);
    EXPECT_EQ(touching->m_Deactivated, 1);
    EXPECT_EQ(point->m_Deactivated, 1);
    EXPECT_EQ(outside->m_Deactivated, 0);
    EXPECT_EQ(pointOut->m_Deactivated, 0);
    EXPECT_EQ(self->m_Deactivated, 0);

    Call("instance_deactivate_region", self, {0, 0, 100, 100, 0, 1});
    EXPECT_EQ(outside->m_Deactivated, 1) << "inside false takes those outside";
    EXPECT_EQ(pointOut->m_Deactivated, 1);
    EXPECT_EQ(self->m_Deactivated, 0) << "notme brings the caller back";
    ApplyQueues();

    Call("instance_activate_region", self, {0, 0, 100, 100, 1});
    EXPECT_EQ(inside->m_Deactivated, 0);
    EXPECT_EQ(point->m_Deactivated, 0);
    EXPECT_EQ(outside->m_Deactivated, 1);
    ApplyQueues();
    EXPECT_EQ(m_Room.m_Active.m_Count, 4);
}

TEST_F(Activation, ClearingTheQueuesForgetsAPendingActivation)
{
    // At a game's end or start the rooms and their instances are gone: a queued activation left behind
    // would be read by the next search for an object's instances.
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Spawn(OBJ_CHILD, 50, 0);
    Call("instance_deactivate_object", self, {OBJ_CHILD});
    ApplyQueues();
    Call("instance_activate_object", self, {OBJ_CHILD});
    ASSERT_EQ(g_ActivationQueue.m_Count, 1);
    Run_ClearQueues();
    EXPECT_EQ(g_ActivationQueue.m_Count, 0);
    EXPECT_EQ(g_ObjectChangeQueue.m_Count, 0);
    EXPECT_EQ(g_DepthChangeQueue.m_Count, 0);
}
// The links of a list, walked both ways, hold exactly its count of instances.
std::vector<CInstance*> Linked(const InstanceList& list)
{
    std::vector<CInstance*> items;
    CInstance* previous = nullptr;
    for (CInstance* q = list.m_pFirst; q != nullptr && items.size() <= size_t(list.m_Count); q = q->m_pNext)
    {
        EXPECT_EQ(q->m_pPrev, previous);
        items.push_back(q);
        previous = q;
    }
    EXPECT_EQ(list.m_pLast, previous);
    EXPECT_EQ(items.size(), size_t(list.m_Count));
    return items;
}

TEST_F(Activation, AnInstanceMovedInTheStageItWasActivatedInLeavesBothListsWhole)
{
    // Activated and then given a new depth or object before the stage ends, the instance still sits in the
    // inactive list when the queues are applied: it must come out of that list, not out of the active one.
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* a = Spawn(OBJ_CHILD, 50, 0);
    CInstance* b = Spawn(OBJ_CHILD, 100, 0);
    CInstance* c = Spawn(OBJ_WALL, 150, 0);
    Call("instance_deactivate_object", self, {OBJ_CHILD});
    Call("instance_deactivate_object", self, {OBJ_WALL});
    ApplyQueues();
    ASSERT_EQ(Linked(m_Room.m_Deactive), (std::vector<CInstance*>{a, b, c}));

    Call("instance_activate_object", self, {double(a->m_ID)});
    a->m_Depth = -10.0f; // as a write of `depth` does
    g_DepthChangeQueue.Add(a);
    Call("instance_activate_object", self, {double(c->m_ID)});
    c->ChangeObject(OBJ_PLAIN);
    Run_ProcessQueues();
    EXPECT_EQ(Linked(m_Room.m_Active), (std::vector<CInstance*>{a, self, c}));
    EXPECT_EQ(Linked(m_Room.m_Deactive), (std::vector<CInstance*>{b}));
    EXPECT_EQ(Real("instance_number", self, {OBJ_PLAIN}), 2);
    EXPECT_EQ(Real("instance_number", self, {OBJ_WALL}), 0);
    EXPECT_EQ(Real("instance_number", self, {OBJ_PARENT}), 1);
}
TEST_F(Activation, AnInstanceDeactivatedAndDestroyedBeforeTheQueuesAreAppliedLeavesItsListWhole)
{
    // Room start and end delete the marked instances without applying the queues first: the instance is
    // still in the active list although its flag says deactivated.
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* a = Spawn(OBJ_PLAIN, 50, 0);
    CInstance* b = Spawn(OBJ_PLAIN, 100, 0);
    Call("instance_deactivate_object", self, {double(a->m_ID)});
    Call("instance_destroy", a, {});
    Run_DeleteMarkedInstances(&m_Room);
    EXPECT_EQ(Linked(m_Room.m_Active), (std::vector<CInstance*>{self, b}));
    EXPECT_EQ(Linked(m_Room.m_Deactive), (std::vector<CInstance*>{}));
    Run_ProcessQueues();
    EXPECT_EQ(Linked(m_Room.m_Active), (std::vector<CInstance*>{self, b}));
}
} // namespace
} // namespace CommandTest
