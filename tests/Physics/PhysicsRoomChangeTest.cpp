// Bodies across room changes: a persistent instance takes a new body in each room's world, a persistent room
// keeps its world and the bodies of the instances it keeps, and a room left for good takes its world with it.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Function/Function_Physics_Joints.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"

#include <box2d/box2d.h>

namespace
{
using namespace PhysicsScene;

constexpr int32_t kHero = 100001, kCrate = 100002, kCrate2 = 100003;

class PhysicsRoomChange : public PhysicsRoom
{
protected:
    // Room 0 (persistent, gravity 10, 0.1 m per pixel) holds the persistent hero and a crate (and a second
    // crate when asked); room 1 (not persistent, no gravity, 0.05 m per pixel) is empty.
    void StartGame(bool secondCrate = false)
    {
        Pack::Object hero = Object("obj_hero");
        hero.persistent = true;
        Pack::Object crate = Object("obj_crate");
        for (Pack::Object* object : {&hero, &crate})
        {
            object->sprite = 0;
            object->usesPhysics = 1;
            object->density = 1.0f;
            object->shape = 1;
            object->points = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
        }
        Pack::Room first = Room({Place(0, kHero, 100, 50), Place(1, kCrate, 300, 50)});
        if (secondCrate) first.instances.push_back(Place(1, kCrate2, 350, 50));
        first.persistent = 1;
        Pack::Room second = Room({}, 30, 0.0f, 0.05f);
        second.name = "rm_second";
        m_WithSprite = true;
        StartRooms({hero, crate}, {first, second});
    }

    void GoTo(int32_t room)
    {
        testing::internal::CaptureStdout();
        Run_EndRoom(false);
        Run_StartRoom(room, false);
        testing::internal::GetCapturedStdout();
    }

    static CPhysicsWorld* WorldOf(int32_t room) { return Run_RuntimeRooms[room]->m_pPhysicsWorld.get(); }
};

TEST_F(PhysicsRoomChange, BodiesFollowTheirInstancesFromWorldToWorld)
{
    StartGame();
    CPhysicsWorld* first = World();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Body(kHero), nullptr);
    ASSERT_NE(Body(kCrate), nullptr);
    Frames(2);

    GoTo(1);
    CPhysicsWorld* second = World();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_NE(Body(kHero), nullptr) << "the carried instance is given a body in the new room's world";
    EXPECT_EQ(Instance(kHero)->m_pPhysicsObject->m_pWorld, second);
    EXPECT_EQ(second->GetWorld()->GetBodyCount(), 1);
    EXPECT_NEAR(Body(kHero)->GetPosition().x, 100.0f * 0.05f, 1e-5) << "placed at this world's scale";
    EXPECT_EQ(WorldOf(0), first) << "the persistent room keeps its world";
    EXPECT_EQ(first->GetWorld()->GetBodyCount(), 1) << "with the crate's body, the hero's left with it";
    const float heroY = Instance(kHero)->m_Y;
    Frames(3);
    EXPECT_NEAR(Instance(kHero)->m_Y, heroY, 1e-3) << "no gravity here";

    GoTo(0);
    EXPECT_EQ(World(), first);
    ASSERT_NE(Body(kHero), nullptr);
    EXPECT_EQ(Instance(kHero)->m_pPhysicsObject->m_pWorld, first);
    EXPECT_EQ(first->GetWorld()->GetBodyCount(), 2);
    const float crateY = Instance(kCrate)->m_Y;
    Frames(1);
    EXPECT_GT(Instance(kCrate)->m_Y, crateY) << "the kept crate falls on in its kept world";
    EXPECT_GT(Instance(kHero)->m_Y, heroY);
}

TEST_F(PhysicsRoomChange, ABodyWaitingInAKeptRoomsWorldIsReadAndMovedAtThatWorldsScale)
{
    StartGame();
    CInstance* crate = Instance(kCrate);
    Set(crate, "phy_linear_velocity_x", 40);
    GoTo(1);
    ASSERT_EQ(crate->m_pPhysicsObject->m_pWorld, WorldOf(0));
    // Room 0 has 0.1 m per pixel, room 1 0.05.
    EXPECT_NEAR(Get(crate, "phy_position_x"), 300.0, 1e-3);
    EXPECT_NEAR(Get(crate, "phy_linear_velocity_x"), 40.0, 1e-3);
    EXPECT_NEAR(Get(crate, "phy_com_x"), 300.0, 1e-3);
    EXPECT_NEAR(Get(crate, "phy_position_xprevious"), 300.0, 1e-3);
    // The built-ins the crate calls (in a with block) place their points at its world's scale too.
    Call("physics_apply_impulse", crate, {300, 60, 0, 1});
    EXPECT_NEAR(crate->m_pPhysicsObject->m_pBody->GetAngularVelocity(), 0.0f, 1e-4) << "pushed through its centre";
    Set(crate, "phy_position_x", 320);
    EXPECT_NEAR(crate->m_pPhysicsObject->m_pBody->GetPosition().x, 32.0f, 1e-4);
    EXPECT_EQ(LastError(), "");
    GoTo(0);
    EXPECT_NEAR(Get(crate, "phy_position_x"), 320.0, 1e-3);
}

// A kept room's instance changed from another room (in a with block on its id) takes its new body in the world
// of the room that holds it: one made in the current room's world would outlive that world once the room is left.
TEST_F(PhysicsRoomChange, AKeptRoomsInstanceChangedFromAnotherRoomKeepsItsBodyInItsOwnRoomsWorld)
{
    StartGame();
    CInstance* crate = Instance(kCrate);
    GoTo(1);
    ASSERT_EQ(crate->m_pPhysicsObject->m_pWorld, WorldOf(0));
    Command_ChangeInstance(crate, 0, false);
    ASSERT_NE(crate->m_pPhysicsObject, nullptr);
    EXPECT_EQ(crate->m_pPhysicsObject->m_pWorld, WorldOf(0));
    EXPECT_EQ(World()->GetWorld()->GetBodyCount(), 1) << "only the hero's body in this room's world";
    GoTo(0);
    ASSERT_NE(crate->m_pPhysicsObject, nullptr);
    EXPECT_EQ(crate->m_pPhysicsObject->m_pWorld, World());
    Call("physics_remove_fixture", crate, {kCrate, 0});
    Frames(1);
}

TEST_F(PhysicsRoomChange, JointsLastAsLongAsTheirBodiesInWhicheverRoomTheyWait)
{
    static const bool registered = (Physics_RegisterJointFunctions(), true);
    (void)registered;
    StartGame(true);
    CInstance* hero = Instance(kHero);
    const double carried = Call("physics_joint_revolute_create", hero, {kHero, kCrate, 200, 50, 0, 0, 0, 0, 0, 0, 0});
    const double kept = Call("physics_joint_distance_create", hero, {kCrate, kCrate2, 300, 50, 350, 50, 0});
    ASSERT_GT(kept, carried);
    Frames(2);

    // The hero's body stays behind with its joint; the crates' joint waits in the kept room's world, where
    // it is read at that world's scale and can be deleted from here.
    GoTo(1);
    EXPECT_EQ(PhysicsJoint_Find(int32_t(carried)), nullptr);
    ASSERT_NE(PhysicsJoint_Find(int32_t(kept)), nullptr);
    EXPECT_NEAR(Call("physics_joint_get_value", Instance(kHero), {kept, 15}), 50.0, 1e-3);
    Frames(2);
    GoTo(0);
    Frames(2);
    EXPECT_NEAR(Call("physics_joint_get_value", Instance(kHero), {kept, 15}), 50.0, 1e-3);

    // A restart lets go of every joint with the worlds of its rooms.
    testing::internal::CaptureStdout();
    Run_EndGame();
    ::StartGame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(PhysicsJointTable_Count(), 0);
    Frames(2);
}
} // namespace
