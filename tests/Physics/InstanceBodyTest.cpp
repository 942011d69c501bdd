// Physics bodies of instances: circle, box and polygon shapes from the object's points and settings, the
// reports for unsound shapes (and no body for them), and bodies that follow the instance and its world.
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Physics/LendWorld.h"
#include "tests/Run/InstanceTestSupport.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Values for m_CollisionShape, which decides how the object's list of points is read.
constexpr int32_t SHAPE_CIRCLE = 0, SHAPE_BOX = 1, SHAPE_POLYGON = 2;

// Builds bodies the way the game does, from an object's settings. The tests change the one shared
// m_Object, mostly through SetShape(), then Spawn() makes an instance of it and asks for its body
// in m_World, which is lent to m_Room. Body() and Vertices() read back what Box2D received. The
// object is read when the body is made, so settings must be in place before Spawn().
class InstanceBody : public InstanceFixture
{
protected:
    void SetUp() override
    {
        m_Object.SetName("obj_crate");
        m_Object.m_UsesPhysics = 1;
        // The settings all differ from one another, so one copied into the wrong place shows. They
        // are also exact in binary.
        m_Object.m_Density = 0.5f;
        m_Object.m_Restitution = 0.25f;
        m_Object.m_Friction = 0.75f;
        // In Box2D, fixtures that share a negative group never collide, so bodies spawned with
        // this setting pass through each other.
        m_Object.m_Group = -2;
        m_Object.m_LinearDamping = 0.125f;
        m_Object.m_AngularDamping = 0.375f;
        m_Object.m_Awake = 1;
        // One pixel is 0.1 metres here, the factor behind the expected positions and sizes in the
        // tests.
        m_World = std::make_unique<CPhysicsWorld>(0.1f, 30);
        LendWorld(m_Room, m_World.get());
        // An instance without a sprite gets no body, so every spawned instance is given this one.
        m_Sprite = AddSprite(16, 16, 8, 8, false);
    }

    void TearDown() override
    {
        // The object is a member of the fixture, so the instances let go of it before they are
        // destroyed.
        for (auto& instance : m_Instances)
            instance->m_pObject = nullptr;
        // The instances go first, while the world that holds their bodies still exists. The room
        // then gives up its pointer before the world is freed, since it only borrows it.
        m_Instances.clear();
        LendWorld(m_Room, nullptr);
        m_World.reset();
        PhysicsFixture_FreeAll();
        InstanceFixture::TearDown();
    }

    // Replaces the points of the shared object. The pointer is nulled after the free, so an empty
    // list leaves a null pointer with a count of 0 and not a freed block.
    void SetShape(int32_t kind, std::vector<std::pair<float, float>> points)
    {
        m_Object.m_CollisionShape = kind;
        MemoryManager::Free(m_Object.m_pShapePoints);
        m_Object.m_pShapePoints = nullptr;
        m_Object.m_PointCount = int32_t(points.size());
        if (points.empty()) return;
        m_Object.m_pShapePoints =
            static_cast<float*>(MemoryManager::Alloc(sizeof(float) * 2 * points.size(), __FILE__, __LINE__, false));
        // Points are stored flat, x before y: {8, 4}, {6, 0} becomes 8, 4, 6, 0.
        for (size_t i = 0; i < points.size(); ++i)
        {
            m_Object.m_pShapePoints[i * 2] = points[i].first;
            m_Object.m_pShapePoints[i * 2 + 1] = points[i].second;
        }
    }

    // Object, sprite and scales are set before CreatePhysicsBody(), which builds the shape from
    // them. Ids count up from 100001 by the number of instances held, so after one is erased the
    // next spawn can repeat an id. The returned pointer stays good while the vector grows, as the
    // vector holds owning pointers and not the instances themselves.
    CInstance* Spawn(float x, float y, float xscale = 1.0f, float yscale = 1.0f)
    {
        m_Instances.push_back(Make(x, y, 100001 + int32_t(m_Instances.size())));
        CInstance* instance = m_Instances.back().get();
        instance->m_pObject = &m_Object;
        instance->SetSpriteIndex(m_Sprite);
        instance->SetImageXScale(xscale);
        instance->SetImageYScale(yscale);
        instance->CreatePhysicsBody(&m_Room);
        return instance;
    }

    // Answers null when no physics object was made, so a test can check for a missing body without
    // reaching through a null pointer.
    static b2Body* Body(const CInstance* instance)
    {
        return instance->m_pPhysicsObject != nullptr ? instance->m_pPhysicsObject->m_pBody : nullptr;
    }

    // The instance must have a body whose first fixture is a polygon, since the cast is not
    // checked. Box2D builds a hull and may start it at another corner, so the corners are sorted
    // before they are compared. They are in metres, relative to the body.
    std::vector<std::pair<float, float>> Vertices(const CInstance* instance)
    {
        const auto* shape = static_cast<const b2PolygonShape*>(Body(instance)->GetFixtureList()->GetShape());
        std::vector<std::pair<float, float>> vertices;
        for (int32_t i = 0; i < shape->m_count; ++i)
            vertices.emplace_back(shape->m_vertices[i].x, shape->m_vertices[i].y);
        std::sort(vertices.begin(), vertices.end());
        return vertices;
    }

    int32_t BodyCount() const { return m_World->GetWorld()->GetBodyCount(); }

    // Declared before the world and the instances, so it is destroyed after them.
    CObject m_Object{7};
    CRoom m_Room;
    std::unique_ptr<CPhysicsWorld> m_World;
    std::vector<std::unique_ptr<CInstance>> m_Instances;
    int32_t m_Sprite = -1;
};

// The first point is the centre and the x of the second the radius. At scale 2 the centre is (16,
// 8) from the instance, so the body stands at (100 + 16) * 0.1 = 11.6 and (50 + 8) * 0.1 = 5.8,
// and the radius is 6 * 2 * 0.1 = 1.2.
TEST_F(InstanceBody, CircleTakesItsRadiusAndCentreFromTheFirstTwoPointsScaled)
{
    SetShape(SHAPE_CIRCLE, {{8, 4}, {6, 0}});
    CInstance* instance = Spawn(100, 50, 2, 2);
    b2Body* body = Body(instance);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // The body sits at the circle's centre; the instance keeps its origin through the offset.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 11.6f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 5.8f);
    EXPECT_EQ(reinterpret_cast<CInstance*>(body->GetUserData().pointer), instance);
    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_EQ(fixture->GetType(), b2Shape::e_circle);
    const auto* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 1.2f);
    // The body has moved to the centre, so the circle sits at the body's own zero point and the
    // offset of -16, -8 leads back to the instance.
    EXPECT_FLOAT_EQ(circle->m_p.x, 0.0f);
    EXPECT_FLOAT_EQ(circle->m_p.y, 0.0f);
    EXPECT_FLOAT_EQ(instance->m_pPhysicsObject->m_OffsetX, -16.0f);
    EXPECT_FLOAT_EQ(instance->m_pPhysicsObject->m_OffsetY, -8.0f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 0.5f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.25f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.75f);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, -2);
    EXPECT_FALSE(fixture->IsSensor());
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.125f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.375f);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(InstanceBody, ACircleScaledBelowZeroOnBothAxesKeepsItsSizeWithItsCentreTurnedRound)
{
    // A scale of -2 on both axes is a half turn at twice the size: the centre goes round, the radius does not
    // turn inside out (a negative radius meets nothing and falls through every floor).
    SetShape(SHAPE_CIRCLE, {{8, 4}, {6, 0}});
    CInstance* instance = Spawn(100, 50, -2, -2);
    ASSERT_NE(Body(instance), nullptr);
    const auto* circle = static_cast<const b2CircleShape*>(Body(instance)->GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 1.2f);
    // The centre is now (-16, -8) from the instance, so the offset changes sign and the body
    // stands at (100 - 16) * 0.1 = 8.4 and (50 - 8) * 0.1 = 4.2.
    EXPECT_FLOAT_EQ(instance->m_pPhysicsObject->m_OffsetX, 16.0f);
    EXPECT_FLOAT_EQ(instance->m_pPhysicsObject->m_OffsetY, 8.0f);
    EXPECT_FLOAT_EQ(Body(instance)->GetPosition().x, 8.4f);
    EXPECT_FLOAT_EQ(Body(instance)->GetPosition().y, 4.2f);
}

// A circle cannot be stretched into an ellipse, so with scales 2 and 3 neither is used: the radius
// stays 6 * 0.1 = 0.6 and the centre 8 * 0.1 = 0.8.
TEST_F(InstanceBody, CircleWithUnevenScaleIsReportedAndKeepsItsUnscaledSize)
{
    SetShape(SHAPE_CIRCLE, {{8, 4}, {6, 0}});
    ErrorCapture errors;
    CInstance* instance = Spawn(0, 0, 2, 3);
    EXPECT_TRUE(errors.Reported("Image scale for physics object using circle collision should not vary across axes: "
                                "obj_crate"));
    ASSERT_NE(Body(instance), nullptr);
    const auto* circle = static_cast<const b2CircleShape*>(Body(instance)->GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 0.6f);
    EXPECT_FLOAT_EQ(Body(instance)->GetPosition().x, 0.8f);
}

// The first three cases have too few points for their kind. The last two have enough, but they
// enclose no area: four points on one line, and three that are the same.
TEST_F(InstanceBody, ShapesThatCannotBeBuiltAreReportedAndMakeNoBody)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        std::vector<std::pair<float, float>> points;
    } cases[] = {
        {"circle without points", SHAPE_CIRCLE, {}},
        {"circle with only its centre", SHAPE_CIRCLE, {{8, 8}}},
        {"box of two points", SHAPE_BOX, {{0, 0}, {16, 16}}},
        {"polygon on one line", SHAPE_POLYGON, {{0, 0}, {8, 8}, {16, 16}, {4, 4}}},
        {"polygon of one repeated point", SHAPE_POLYGON, {{3, 3}, {3, 3}, {3, 3}}},
    };
    for (const Case& c : cases)
    {
        SetShape(c.kind, c.points);
        // A new capture for each case, so that an earlier report cannot pass for this one.
        ErrorCapture errors;
        CInstance* instance = Spawn(10, 10);
        EXPECT_TRUE(errors.Reported("Corrupt shape data for obj_crate")) << c.what;
        EXPECT_EQ(instance->m_pPhysicsObject, nullptr) << c.what;
    }
    // Also rules out a body left in the world that no instance points to.
    EXPECT_EQ(BodyCount(), 0);
}

TEST_F(InstanceBody, BoxAndPolygonPointsAreScaledAndMirrorsStayValid)
{
    m_Object.m_Density = 0.0f;
    SetShape(SHAPE_BOX, {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}});
    CInstance* box = Spawn(20, 20, 2, 1);
    ASSERT_NE(Body(box), nullptr);
    // Without density the body is static unless the object is kinematic, as the mirrored polygon
    // below is with the same density of 0.
    EXPECT_EQ(Body(box)->GetType(), b2_staticBody) << "no density and not kinematic";
    EXPECT_EQ(box->m_pPhysicsObject->m_OffsetX, 0.0f);
    using V = std::vector<std::pair<float, float>>;
    // Compares corner by corner, so both lists must be in sorted order; the tolerance takes up
    // rounding from the scaling.
    auto near = [](const V& a, const V& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i].first - b[i].first) > 1e-5f || std::abs(a[i].second - b[i].second) > 1e-5f) return false;
        return true;
    };
    // The x scale of 2 turns 8 pixels into 16, or 1.6 metres, while y stays at 0.8. The instance's
    // place (20, 20) does not appear, as corners are relative to the body.
    EXPECT_TRUE(near(Vertices(box), V{{-1.6f, -0.8f}, {-1.6f, 0.8f}, {1.6f, -0.8f}, {1.6f, 0.8f}}));

    m_Object.m_Kinematic = 1;
    SetShape(SHAPE_POLYGON, {{0, 0}, {16, 0}, {0, 8}});
    CInstance* mirrored = Spawn(0, 0, -1, 1);
    ASSERT_NE(Body(mirrored), nullptr) << "a mirrored polygon is given in reverse order and stays buildable";
    EXPECT_EQ(Body(mirrored)->GetType(), b2_kinematicBody);
    // The corner (16, 0) is mirrored to (-16, 0), or -1.6 metres, and the other two lie on the
    // axis and stay where they are.
    EXPECT_TRUE(near(Vertices(mirrored), V{{-1.6f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.8f}}));
}

// The order is judged as the object gives it, before scaling: mirroring turns the winding round,
// yet the report does not change with it. With y downwards, (0, 0), (16, 0), (0, 8) runs
// clockwise. A triangle in the wrong order still makes a body, since Box2D takes the hull of the
// points.
TEST_F(InstanceBody, PolygonPointsOutOfOrderAreReportedAndStillMakeTheBody)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<float, float>> points;
        float xscale;
        bool reported;
    } cases[] = {
        {"clockwise", {{0, 0}, {16, 0}, {0, 8}}, 1.0f, false},
        {"clockwise, mirrored", {{0, 0}, {16, 0}, {0, 8}}, -1.0f, false},
        {"anti-clockwise", {{0, 0}, {0, 8}, {16, 0}}, 1.0f, true},
        {"anti-clockwise, mirrored", {{0, 0}, {0, 8}, {16, 0}}, -1.0f, true},
    };
    for (const Case& c : cases)
    {
        SetShape(SHAPE_POLYGON, c.points);
        ErrorCapture errors;
        CInstance* instance = Spawn(0, 0, c.xscale, 1.0f);
        EXPECT_EQ(errors.Reported("is concave or ordered anti-clockwise"), c.reported) << c.what;
        ASSERT_NE(Body(instance), nullptr) << c.what;
        EXPECT_EQ(Vertices(instance).size(), 3u) << c.what;
    }
}

// Kept outside the test because the hook below captures nothing and has to find the id somewhere.
// Ids count from 1, so -1 names no definition.
int32_t s_TemporaryDefinition = -1;

// Whoever takes a report about the object's shape (a debugger) may delete the definition the body is being
// described in: it is not read again and the instance gets no body, where the points after the report and the
// settings were written into the freed definition and the body was made from it.
TEST_F(InstanceBody, ATemporaryDefinitionDeletedWhileItsShapeIsReportedMakesNoBody)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        std::vector<std::pair<float, float>> points;
        float yscale;
    } cases[] = {
        {"polygon out of order", SHAPE_POLYGON, {{0, 0}, {0, 8}, {16, 8}, {16, 0}}, 1.0f},
        {"circle of uneven scale", SHAPE_CIRCLE, {{0, 0}, {8, 0}}, 2.0f},
    };
    // These globals are changed for the whole loop and put back after it. The loop uses only
    // EXPECT checks, because a failing ASSERT would return before they are restored.
    const auto saved = g_ErrorReportHooks.Debugger_TakeReport;
    const bool savedShow = g_ShowErrors, savedHeadless = g_HeadlessNoDialogs;
    // Runs in the middle of the report, while Spawn() is still describing the shape, and deletes
    // the definition being filled.
    g_ErrorReportHooks.Debugger_TakeReport = [](const char*)
    {
        PhysicsFixture_Delete(s_TemporaryDefinition);
        return true;
    };
    g_ShowErrors = true;
    g_HeadlessNoDialogs = false;
    for (const Case& c : cases)
    {
        SetShape(c.kind, c.points);
        // The body's definition takes the next id.
        CPhysicsFixture* before = PhysicsFixture_Create();
        // Ids go up by one and are not handed out again, so if this definition gets 5, the body's
        // own will be 6 even after 5 is deleted. The guess holds only while nothing else creates a
        // definition before Spawn() does.
        s_TemporaryDefinition = before->m_ID + 1;
        PhysicsFixture_Delete(before->m_ID);
        CInstance* instance = nullptr;
        bool reported = false;
        {
            // The capture covers just the spawn, and its answer is kept for the checks after the
            // scope.
            ErrorCapture errors;
            instance = Spawn(0, 0, 1.0f, c.yscale);
            reported = errors.Raised();
        }
        EXPECT_TRUE(reported) << c.what;
        EXPECT_EQ(instance->m_pPhysicsObject, nullptr) << c.what;
        EXPECT_EQ(PhysicsFixture_Find(s_TemporaryDefinition), nullptr) << c.what;
    }
    g_ErrorReportHooks.Debugger_TakeReport = saved;
    g_ShowErrors = savedShow;
    g_HeadlessNoDialogs = savedHeadless;
    EXPECT_EQ(BodyCount(), 0);
}

// Takes away one need at a time: the object's use of physics, the sprite, and a world in the room.
// RecreatePhysicsBody() drops the old body even when no new one can be made, which the counts of 0
// confirm.
TEST_F(InstanceBody, NoBodyWithoutPhysicsASpriteOrAWorld)
{
    SetShape(SHAPE_CIRCLE, {{0, 0}, {8, 0}});
    m_Object.m_UsesPhysics = 0;
    EXPECT_EQ(Spawn(0, 0)->m_pPhysicsObject, nullptr);
    m_Object.m_UsesPhysics = 1;
    CInstance* spriteless = Spawn(0, 0);
    spriteless->RecreatePhysicsBody(&m_Room);
    EXPECT_NE(spriteless->m_pPhysicsObject, nullptr);
    spriteless->SetSpriteIndex(-1);
    spriteless->RecreatePhysicsBody(&m_Room);
    EXPECT_EQ(spriteless->m_pPhysicsObject, nullptr);
    CRoom plain;
    EXPECT_EQ(BodyCount(), 0);
    // Spawn() first makes a body in m_Room's world. Recreating it for a room without a world
    // removes that body and makes none.
    Spawn(0, 0)->RecreatePhysicsBody(&plain);
    EXPECT_EQ(BodyCount(), 0);
}

TEST_F(InstanceBody, BodiesLeaveTheWorldWithTheirInstanceAndTheWorldLetsGoOfItsInstances)
{
    SetShape(SHAPE_CIRCLE, {{0, 0}, {8, 0}});
    CInstance* a = Spawn(0, 0);
    Spawn(30, 0);
    EXPECT_EQ(BodyCount(), 2);
    a->RecreatePhysicsBody(&m_Room);
    EXPECT_EQ(BodyCount(), 2) << "the old body is destroyed before the new one is made";
    // The same step as in TearDown: the instance lets go of the shared object before the erase
    // destroys it. Its body leaves the world with it.
    m_Instances.front()->m_pObject = nullptr;
    m_Instances.erase(m_Instances.begin());
    EXPECT_EQ(BodyCount(), 1);

    CInstance* b = m_Instances.front().get();
    // Here the world ends before its instance, the reverse of the order in TearDown. The world has
    // to clear the instance's pointer, or it would be left pointing at a freed physics object.
    LendWorld(m_Room, nullptr);
    m_World.reset();
    EXPECT_EQ(b->m_pPhysicsObject, nullptr) << "no physics object outlives its world";
}

TEST_F(InstanceBody, ContactDataIsOnlyAnsweredForTheCollisionBeingProcessed)
{
    SetShape(SHAPE_BOX, {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}});
    m_Object.m_Group = 0; // a shared negative group would never collide
    // Only objects with a collision event for each other collide: here the instances' object with itself.
    CollisionPair self{5000, 5000, &m_Object, &m_Object};
    CollisionPair* pairs = g_pCollisionPairs;
    const int32_t pairCount = g_CollisionPairCount;
    // The pairs are consulted when the bodies are made, so the single pair is in place for the
    // spawns and the former table returns before the step. The global must not keep pointing at
    // this local variable.
    g_pCollisionPairs = &self;
    g_CollisionPairCount = 1;
    CInstance* a = Spawn(0, 0);
    // The boxes are 16 pixels wide and 12 apart, so they overlap between x = 4 and x = 8. The
    // third stands far off and touches neither.
    CInstance* b = Spawn(12, 0);
    CInstance* bystander = Spawn(500, 0);
    g_pCollisionPairs = pairs;
    g_CollisionPairCount = pairCount;
    m_World->GetWorld()->Step(1.0f / 30.0f, 8, 3);
    b2Contact* contact = m_World->GetWorld()->GetContactList();
    // Box2D also lists contacts whose bounding boxes meet but whose shapes do not touch, so the
    // first entry may not be the one wanted.
    while (contact != nullptr && !contact->IsTouching())
        contact = contact->GetNext();
    ASSERT_NE(contact, nullptr);

    float x = 0, y = 0;
    EXPECT_EQ(m_World->GetContactPointCount(a), 0) << "no collision is being processed";
    EXPECT_FALSE(m_World->GetContactPoint(a, 0, &x, &y));
    // Stands in for the dispatch, which is not run here: the queries answer from this contact
    // alone, and only for the two instances in it.
    m_World->m_pProcessingContact = contact;
    ASSERT_GT(m_World->GetContactPointCount(a), 0);
    EXPECT_EQ(m_World->GetContactPointCount(b), m_World->GetContactPointCount(a));
    EXPECT_EQ(m_World->GetContactPointCount(bystander), 0);
    ASSERT_TRUE(m_World->GetContactPoint(b, 0, &x, &y));
    EXPECT_GT(x, 2.0f) << "in pixels, between the two boxes";
    EXPECT_LT(x, 10.0f);
    EXPECT_TRUE(m_World->GetContactNormal(a, 0, &x, &y));
    // The boxes meet side by side, so the normal lies along x. Its sign depends on which of them
    // is asked, so only the size is checked.
    EXPECT_NEAR(std::abs(x), 1.0f, 1e-3);
    // Indices run from 0 to one less than the count; below and above that the answer is false.
    EXPECT_FALSE(m_World->GetContactPoint(a, -1, &x, &y));
    EXPECT_FALSE(m_World->GetContactPoint(a, m_World->GetContactPointCount(a), &x, &y));
    m_World->m_pProcessingContact = nullptr;
}

// Positive y points down, so gravity of 10 pulls downwards. A copy takes the scale, the speed and
// the current gravity, and the body added to the original shows that its contents stay behind.
TEST(PhysicsWorld, StartsWithDownwardGravityAndCopiesItsSettingsWithoutBodies)
{
    CPhysicsWorld world(0.05f, 60);
    EXPECT_EQ(world.GetWorld()->GetGravity(), b2Vec2(0.0f, 10.0f));
    world.SetGravity(1.5f, -2.0f);
    b2BodyDef def;
    world.GetWorld()->CreateBody(&def);
    // CopyConstruct() hands over a new world that the caller must free.
    std::unique_ptr<CPhysicsWorld> copy(CPhysicsWorld::CopyConstruct(&world));
    EXPECT_EQ(copy->m_PixelToMetre, 0.05f);
    EXPECT_EQ(copy->GetUpdateSpeed(), 60);
    EXPECT_EQ(copy->GetWorld()->GetGravity(), b2Vec2(1.5f, -2.0f));
    EXPECT_EQ(copy->GetWorld()->GetBodyCount(), 0);
}

TEST(PhysicsFixture, IdsCountFromOneAreNeverReusedAndPolygonsHoldAtMostEightPoints)
{
    // Starts the numbering again at 1, whatever definitions other tests made before.
    PhysicsFixture_FreeAll();
    CPhysicsFixture* first = PhysicsFixture_Create();
    CPhysicsFixture* second = PhysicsFixture_Create();
    EXPECT_EQ(first->m_ID, 1);
    EXPECT_EQ(second->m_ID, 2);
    // The id is copied first, as the definition is gone after the delete and its fields must not
    // be read.
    const int32_t freed = first->m_ID;
    EXPECT_TRUE(PhysicsFixture_Delete(freed));
    EXPECT_FALSE(PhysicsFixture_Delete(freed));
    EXPECT_EQ(PhysicsFixture_Find(freed), nullptr);
    CPhysicsFixture* third = PhysicsFixture_Create();
    EXPECT_EQ(third->m_ID, 3);
    third->SetPolygonShape();
    // The points (0, 0), (1, 1), (2, 4) and so on lie on a parabola, so they always turn the same
    // way and form a convex shape. The last two of the ten are dropped without harm to the first
    // eight.
    for (int32_t i = 0; i < 10; ++i)
        third->AddPoint(float(i), float(i * i));
    EXPECT_EQ(third->m_PointCount, PHYSICS_POLYGON_MAX_POINTS);
    EXPECT_TRUE(third->IsBuildable());
    PhysicsFixture_FreeAll();
}
} // namespace

// An object's group as the game file stores it (32 bits) keeps its sign in the 16 bits of the body's filter.
TEST_F(InstanceBody, AnObjectsGroupBeyondSixteenBitsIsHeldAtTheEndOnItsOwnSide)
{
    // Box2D reads the sign of a group: fixtures sharing a positive one always collide, those
    // sharing a negative one never do. Merely cutting to 16 bits would turn 40000 into -25536 and
    // 65536 into 0, so values are held at 32767 or -32768.
    SetShape(SHAPE_BOX, {{0, 0}, {16, 0}, {16, 16}, {0, 16}});
    for (const auto& [group, bound] : {std::pair<int32_t, int16_t>{40000, 32767}, {65536, 32767},
                                       {-40000, -32768}, {INT32_MIN, -32768}})
    {
        SCOPED_TRACE(group);
        m_Object.m_Group = group;
        CInstance* instance = Spawn(100, 50);
        ASSERT_NE(Body(instance), nullptr);
        EXPECT_EQ(Body(instance)->GetFixtureList()->GetFilterData().groupIndex, bound);
    }
}
