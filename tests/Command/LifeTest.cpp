// Creating, copying, changing and destroying instances, with their Create and Destroy events and the
// reports for missing objects and sprites.
#include "CommandTestSupport.h"

#include "Files/Object/Object_Main.h"

#include <cmath>
#include <vector>

namespace CommandTest
{
namespace
{
using InstanceLife = CommandWorld;

std::string Tag(char kind, const CInstance* instance)
{
    return kind + std::to_string(instance->m_ID) + " ";
}

TEST_F(InstanceLife, CreateFiresCreateAndSetsTheCreatedFlag)
{
    double id = Real("instance_create", nullptr, {32, 48, OBJ_EVENTS});
    CInstance* made = FindInstance(int32_t(id));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_X, 32.0f);
    EXPECT_EQ(made->m_Y, 48.0f);
    EXPECT_EQ(made->m_Created, 1);
    EXPECT_EQ(EventLog(), Tag('C', made));
    EXPECT_EQ(m_Room.m_Active.m_Count, 1);
    EXPECT_EQ(Instance_CreateAt(0, 0, OBJ_PLAIN) > TARGET_INSTANCE_ID_BASE, true);
}

TEST_F(InstanceLife, CreatingAMissingObjectReportsAndGivesMinusOne)
{
    EXPECT_EQ(Real("instance_create", nullptr, {0, 0, 42}), -1);
    EXPECT_NE(LastError().find("Creating instance for non-existing object: 42"), std::string::npos) << LastError();
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE) << "not fatal";
    EXPECT_EQ(m_Room.m_Active.m_Count, 0);
}

TEST_F(InstanceLife, DestroyFiresTheDestroyEventOnceAndMarks)
{
    CInstance* self = Spawn(OBJ_EVENTS, 0, 0);
    Call("instance_destroy", self, {});
    Call("instance_destroy", self, {});
    Instance_DestroySelf(self);
    EXPECT_EQ(EventLog(), Tag('D', self));
    EXPECT_EQ(self->m_Marked, 1);
    EXPECT_EQ(Real("instance_number", nullptr, {OBJ_EVENTS}), 0);
}

TEST_F(InstanceLife, ChangeFiresDestroyThenCreateOnlyIntoAnotherObject)
{
    CInstance* self = Spawn(OBJ_EVENTS, 0, 0);
    Call("instance_change", self, {OBJ_EVENTS, 1});
    EXPECT_EQ(EventLog(), "") << "into its own object: nothing";
    Call("instance_change", self, {OBJ_EVENTS_B, 1});
    EXPECT_EQ(EventLog(), Tag('D', self) + Tag('C', self));
    EXPECT_EQ(self->m_ObjectIndex, OBJ_EVENTS_B);
    EventLog().clear();
    Call("instance_change", self, {OBJ_WALL, 0});
    EXPECT_EQ(EventLog(), "") << "without performevents";
    EXPECT_EQ(self->m_Solid, 1) << "takes the new object's settings";
    Call("instance_change", self, {31, 1});
    EXPECT_NE(LastError().find("Asking to change into non-existing object: 31"), std::string::npos) << LastError();
    EXPECT_EQ(self->m_ObjectIndex, OBJ_WALL);
}

// An instance changed into an object in this stage exists as one of it at once, as instance_number counts it, though
// it joins the object's list only when the queue is applied.
TEST_F(InstanceLife, AnInstanceChangedIntoAnObjectExistsAsOneOfItBeforeTheQueueIsApplied)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    ASSERT_EQ(Real("instance_exists", self, {OBJ_WALL}), 0);
    Call("instance_change", self, {OBJ_WALL, 0});
    EXPECT_EQ(Real("instance_number", self, {OBJ_WALL}), 1);
    EXPECT_EQ(Real("instance_exists", self, {OBJ_WALL}), 1);
    ApplyQueues();
    EXPECT_EQ(Real("instance_exists", self, {OBJ_WALL}), 1);
    EXPECT_EQ(Real("instance_exists", self, {OBJ_PLAIN}), 0);
}

// An instance that destroys itself in the Destroy event of its change is destroyed: that event was its Destroy
// event, so it does not run again, and the instance, on its way out, is not changed nor given a Create event.
TEST_F(InstanceLife, AnInstanceThatDestroysItselfInTheDestroyEventOfItsChangeIsDestroyedUnchanged)
{
    CInstance* self = Spawn(OBJ_EVENTS, 0, 0);
    int32_t hooks = 0;
    DestroyHook() = [&](CInstance* instance)
    {
        if (++hooks == 1) Call("instance_destroy", instance, {});
    };
    Call("instance_change", self, {OBJ_EVENTS_B, 1});
    EXPECT_EQ(EventLog(), Tag('D', self));
    EXPECT_EQ(self->m_Marked, 1);
    EXPECT_EQ(self->m_ObjectIndex, OBJ_EVENTS);
    Call("instance_destroy", self, {});
    EXPECT_EQ(EventLog(), Tag('D', self)) << "destroyed once";
    EXPECT_EQ(Real("instance_number", nullptr, {OBJ_EVENTS_B}), 0);
}

TEST_F(InstanceLife, CopyTakesEveryPropertyButKeepsItsOwnId)
{
    CInstance* self = Spawn(OBJ_EVENTS, 24, 36);
    self->SetSpeed(3.0f);
    self->m_ImageXScale = 2.0f;
    double id = Real("instance_copy", self, {1});
    CInstance* copy = FindInstance(int32_t(id));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, self);
    EXPECT_EQ(copy->m_ID, int32_t(id));
    EXPECT_EQ(copy->m_X, 24.0f);
    EXPECT_EQ(copy->m_Speed, 3.0f);
    EXPECT_EQ(copy->m_ImageXScale, 2.0f);
    EXPECT_EQ(copy->m_Created, 1);
    EXPECT_EQ(EventLog(), Tag('C', copy));
    EXPECT_EQ(Real("instance_number", nullptr, {OBJ_EVENTS}), 2) << "in the object's list once";
    double quiet = Real("instance_copy", self, {0});
    EXPECT_EQ(FindInstance(int32_t(quiet))->m_Created, 0);
    EXPECT_EQ(EventLog(), Tag('C', copy)) << "no Create without performevent";
}

TEST_F(InstanceLife, PositionDestroyAndPositionChangeActOnEveryInstanceAtThePoint)
{
    CInstance* a = Spawn(OBJ_EVENTS, 0, 0);
    CInstance* b = Spawn(OBJ_EVENTS, 8, 8);
    CInstance* c = Spawn(OBJ_EVENTS, 100, 100);
    Call("position_destroy", nullptr, {10, 10});
    EXPECT_EQ(EventLog(), Tag('D', a) + Tag('D', b));
    EXPECT_EQ(a->m_Marked + b->m_Marked + c->m_Marked, 2);
    Call("position_destroy", nullptr, {10, 10});
    EXPECT_EQ(EventLog(), Tag('D', a) + Tag('D', b)) << "marked instances are not hit again";

    EventLog().clear();
    CInstance* d = Spawn(OBJ_PLAIN, 100, 100);
    Call("position_change", nullptr, {105, 105, OBJ_EVENTS_B, 1});
    EXPECT_EQ(c->m_ObjectIndex, OBJ_EVENTS_B);
    EXPECT_EQ(d->m_ObjectIndex, OBJ_EVENTS_B);
    EXPECT_EQ(EventLog(), Tag('D', c) + Tag('C', c) + Tag('C', d)) << "OBJ_PLAIN has no Destroy event";
    Call("position_change", nullptr, {105, 105, 60, 1});
    EXPECT_NE(LastError().find("Asking to change into non-existing object: 60"), std::string::npos);
}

TEST_F(InstanceLife, PositionDestroyAndPositionChangeLeaveWhatTheirEventsMakeAtThePoint)
{
    // A Destroy event that leaves debris where the instance was: the debris is not what the call found there
    // (and debris that leaves debris would have the call go on for ever).
    std::vector<CInstance*> debris;
    DestroyHook() = [&](CInstance* self)
    {
        if (debris.size() < 20) debris.push_back(Spawn(OBJ_EVENTS, self->m_X, self->m_Y));
    };
    CInstance* a = Spawn(OBJ_EVENTS, 0, 0);
    Spawn(OBJ_PLAIN, 300, 300); // the walk's next, read before the event runs
    Call("position_destroy", nullptr, {5, 5});
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(debris[0]->m_Marked, 0);
    EXPECT_EQ(EventLog(), Tag('D', a));

    EventLog().clear();
    Call("position_change", nullptr, {5, 5, OBJ_EVENTS_B, 1});
    ASSERT_EQ(debris.size(), 2u);
    EXPECT_EQ(debris[0]->m_ObjectIndex, OBJ_EVENTS_B);
    EXPECT_EQ(debris[1]->m_ObjectIndex, OBJ_EVENTS) << "made by the Destroy event of the change";
    EXPECT_EQ(EventLog(), Tag('D', debris[0]) + Tag('C', debris[0]));
}

TEST_F(InstanceLife, PositionDestroyAndPositionChangePassOverAnInstanceDeactivatedInThisStage)
{
    // Until the queue is applied a deactivated instance stays in the active list; it is no longer live, and
    // it must fare as it will once it has left the list: no Destroy event, no change of object.
    for (bool applied : {false, true})
    {
        SCOPED_TRACE(applied ? "queue applied" : "queue not yet applied");
        EventLog().clear();
        CInstance* kept = Spawn(OBJ_EVENTS, 0, 0);
        CInstance* unchanged = Spawn(OBJ_EVENTS, 100, 100);
        for (CInstance* q : {kept, unchanged})
            Call("instance_deactivate_object", nullptr, {double(q->m_ID)});
        if (applied) ApplyQueues();
        Call("position_destroy", nullptr, {4, 4});
        Call("position_change", nullptr, {104, 104, OBJ_EVENTS_B, 1});
        EXPECT_EQ(EventLog(), "");
        EXPECT_EQ(kept->m_Marked, 0);
        EXPECT_EQ(kept->m_DestroyDone, 0);
        EXPECT_EQ(unchanged->m_ObjectIndex, OBJ_EVENTS);
        for (CInstance* q : {kept, unchanged})
        {
            Call("instance_activate_object", nullptr, {double(q->m_ID)});
            ApplyQueues();
            q->m_DestroyDone = 1;
            q->m_Marked = 1;
        }
        Run_DeleteMarkedInstances(&m_Room);
    }
}

TEST_F(InstanceLife, SpriteOfAMissingIndexReportsAndKeepsTheSprite)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    int32_t other = AddSprite(4, 4, 0, 0, false);
    Call("instance_sprite", self, {double(other)});
    EXPECT_EQ(self->m_SpriteIndex, other);
    Call("instance_sprite", self, {57});
    EXPECT_EQ(self->m_SpriteIndex, other);
    EXPECT_NE(LastError().find("Setting instance to non-existing sprite: 57"), std::string::npos) << LastError();
    ForgetErrors();
    ASSERT_EQ(m_Box, 0);
    Call("instance_sprite", self, {std::nan("")});
    EXPECT_EQ(self->m_SpriteIndex, other) << "NaN names no sprite, where it was read as sprite 0";
    EXPECT_NE(LastError().find("Setting instance to non-existing sprite: "), std::string::npos) << LastError();
}
} // namespace
} // namespace CommandTest
