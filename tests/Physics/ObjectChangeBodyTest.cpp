// An instance that changes into an object with physics gets a body in the current room's world, and loses
// it when it changes into one without.
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "tests/Physics/LendWorld.h"
#include "tests/Run/InstanceTestSupport.h"

#include <box2d/box2d.h>

namespace
{
// The fixture registers one object without physics and one with it, then lends its own world to
// the room and makes that room current. The tests make instances of both objects, on their own or
// through the room, and read the world's body count to see when bodies come and go. Each check on
// a body depends on the world still being lent, so the instances are deleted before TearDown takes
// it back.
class ObjectChangeBody : public InstanceFixture
{
protected:
    void SetUp() override
    {
        Object_Init();
        m_Plain = Object_Add();
        m_Physical = Object_Add();
        const int32_t sprite = AddSprite(16, 16, 8, 8, false);
        for (int32_t index : {m_Plain, m_Physical})
            FindObject(index)->m_SpriteIndex = sprite;
        CObject* physical = FindObject(m_Physical);
        physical->m_UsesPhysics = 1;
        physical->m_Density = 1.0f;
        physical->m_CollisionShape = 0;
        // Two points of two floats each fill the four floats allocated below, so index 2 is the
        // first float of the second point.
        physical->m_PointCount = 2;
        physical->m_pShapePoints =
            static_cast<float*>(MemoryManager::Alloc(4 * sizeof(float), __FILE__, __LINE__, true));
        physical->m_pShapePoints[2] = 8.0f;
        LendWorld(m_Room, &m_World);
        // ChangeObject is given no room, so the current room is what leads it to the lent world.
        Run_SetCurrentRoom(&m_Room);
    }

    void TearDown() override
    {
        Run_SetCurrentRoom(nullptr);
        // The room's pointer owns what it holds: left in place, the world would be deleted by the
        // room although it is a member of this fixture.
        LendWorld(m_Room, nullptr);
        // Both queues are global, so entries left by one test would carry over into the next.
        g_ObjectChangeQueue.Clear();
        g_DepthChangeQueue.Clear();
        Object_ClearAll();
        InstanceFixture::TearDown();
    }

    int32_t m_Plain = -1, m_Physical = -1;
    // Declared before the room, so the room is destroyed first and the world outlasts it.
    CPhysicsWorld m_World{0.1f, 30};
    CRoom m_Room;
};

TEST_F(ObjectChangeBody, BodyFollowsThePhysicsOfTheNewObject)
{
    // This instance is never added to the room; the unique_ptr owns it.
    auto instance = std::make_unique<CInstance>(40.0f, 20.0f, 100001, m_Plain, false);
    EXPECT_EQ(instance->m_pPhysicsObject, nullptr);
    instance->ChangeObject(m_Physical);
    ASSERT_NE(instance->m_pPhysicsObject, nullptr);
    EXPECT_EQ(instance->m_pPhysicsObject->m_pBody->GetType(), b2_dynamicBody);
    EXPECT_EQ(m_World.GetWorld()->GetBodyCount(), 1);
    instance->ChangeObject(m_Physical);
    EXPECT_EQ(m_World.GetWorld()->GetBodyCount(), 1) << "the old body goes before the new one is made";
    instance->ChangeObject(m_Plain);
    EXPECT_EQ(instance->m_pPhysicsObject, nullptr);
    EXPECT_EQ(m_World.GetWorld()->GetBodyCount(), 0);
    // The count is 0 here, so a body is made again to give the deletion below something to remove.
    instance->ChangeObject(m_Physical);
    instance.reset();
    EXPECT_EQ(m_World.GetWorld()->GetBodyCount(), 0) << "a deleted instance takes its body with it";
}
} // namespace

namespace
{
TEST_F(ObjectChangeBody, InstancesCreatedInAPhysicsRoomGetTheirBodiesThere)
{
    CInstance* physical = m_Room.CreateInstance(40.0f, 20.0f, m_Physical);
    CInstance* plain = m_Room.CreateInstance(80.0f, 20.0f, m_Plain);
    ASSERT_NE(physical->m_pPhysicsObject, nullptr);
    EXPECT_EQ(physical->m_pPhysicsObject->m_pWorld, &m_World);
    EXPECT_EQ(plain->m_pPhysicsObject, nullptr);
    EXPECT_EQ(m_World.GetWorld()->GetBodyCount(), 1);
    m_Room.DeleteInstance(physical);
    m_Room.DeleteInstance(plain);
    EXPECT_EQ(m_World.GetWorld()->GetBodyCount(), 0);
}

TEST_F(ObjectChangeBody, ACopyHasTheTurnAndSizeOfWhatItCopies)
{
    CInstance* source = m_Room.CreateInstance(40.0f, 20.0f, m_Physical);
    source->SetImageXScale(2.0f);
    source->SetImageYScale(2.0f);
    source->SetImageAngle(90.0f);
    // CreateInstance made the body before the scale and angle were set, so it is rebuilt to give
    // the copy a turned and enlarged body to match.
    source->RecreatePhysicsBody(&m_Room);
    CInstance* copy = Command_CopyInstance(source, false);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->m_pPhysicsObject, nullptr);
    EXPECT_EQ(m_World.GetWorld()->GetBodyCount(), 2) << "one body for each";
    const b2Body* made = source->m_pPhysicsObject->m_pBody;
    const b2Body* copied = copy->m_pPhysicsObject->m_pBody;
    // Both sides are read from Box2D bodies, so no conversion from degrees or pixels enters the
    // comparison.
    EXPECT_FLOAT_EQ(copied->GetAngle(), made->GetAngle());
    EXPECT_FLOAT_EQ(copied->GetFixtureList()->GetShape()->m_radius, made->GetFixtureList()->GetShape()->m_radius);
    EXPECT_FLOAT_EQ(copied->GetPosition().x, made->GetPosition().x);
    EXPECT_FLOAT_EQ(copied->GetPosition().y, made->GetPosition().y);
    m_Room.DeleteInstance(copy);
    m_Room.DeleteInstance(source);
}
} // namespace
