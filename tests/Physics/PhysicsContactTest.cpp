// Contacts become collision events: categories from the objects' collision events decide which bodies meet,
// each filed pair fires one event on each instance with the other as other, the contact points and normals
// of the pair are answered while its events run, and the stack keeps at most eight manifolds a pair.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Class.h"
#include "Files/Physics/PhysicsContactStack.h"
#include "Files/Physics/PhysicsFixture.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
using namespace PhysicsScene;

// Objects: 0 ball (logs its collisions with the floor), 1 floor (records its collisions with the ball),
// 2 ghost (no collision event), 3 pebble (logs its collisions with itself).
constexpr int32_t kBallObject = 0, kFloorObject = 1, kGhostObject = 2, kPebbleObject = 3;
// Tests that need further instances choose ids outside this run, such as 100006 or kBall + 10.
constexpr int32_t kBall = 100001, kFloor = 100002, kGhost = 100003, kPebble = 100004, kPebble2 = 100005;

// The position in this list is the object's index, so the order has to match the constants above.
// The two kinds of test code leave different traces: the log code prints an "event" line that
// Count can find, and the event code fills g_TestLinkRecord.
std::vector<Pack::Object> Objects()
{
    return {
        Object("obj_ball", {{EVENT_COLLISION, kFloorObject, TEST_CODE_LOG}}),
        Object("obj_floor", {{EVENT_COLLISION, kBallObject, TEST_CODE_EVENT}}),
        Object("obj_ghost"),
        Object("obj_pebble", {{EVENT_COLLISION, kPebbleObject, TEST_CODE_LOG}}),
    };
}

// Joins the lines so that a failed count shows the whole frame output.
std::string FrameLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Only whole lines count; a line that merely contains the text is not a match.
int32_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return int32_t(std::count(lines.begin(), lines.end(), line));
}

// Runs whole rooms instead of single calls. Most tests build a room, let Frames play it and then
// look at positions, printed event lines and g_TestLinkRecord. Others step the Box2D world
// directly, which files contacts without firing events, so that the waiting pairs can be examined
// or disturbed before DispatchCollisions runs.
class PhysicsContacts : public PhysicsRoom
{
protected:
    void SetUp() override
    {
        PhysicsRoom::SetUp();
        // The record is global, so without this a test would see the event runs of the one before
        // it.
        g_TestLinkRecord = {};
    }

    // A floor 200 x 10 px whose top is at y 45, and the instances given, each bound as a 10 x 10 box of
    // density 1 (the floor of density 0).
    void StartOnFloor(std::vector<Pack::RoomInstance> instances, int32_t speed = 30)
    {
        // The half height is 5, so a centre at y 50 puts the top at 45. A ball placed at y 40
        // therefore touches it from the start.
        instances.push_back(Place(kFloorObject, kFloor, 100, 50));
        Start(Objects(), Room(instances, speed));
        const double floor = BoxFixture(Instance(kFloor), 100, 5, 0);
        // The last argument picks what is bound: an instance id here, and -1 below for the calling
        // instance itself.
        Call("physics_fixture_bind", Instance(kFloor), {floor, kFloor});
        // One definition serves all the boxes, since each bind makes its own body from it.
        const double box = BoxFixture(Instance(kFloor), 5, 5, 1);
        for (const Pack::RoomInstance& placed : instances)
            if (placed.id != kFloor) Call("physics_fixture_bind", Instance(placed.id), {box, -1});
    }
};

// The resting heights follow from the half extents: 45 - 5 = 40 for the ball, and 100 - 5 - 5 = 90
// for the upper pebble on the lower one. Sixty frames at speed 30 are two seconds, enough to fall
// and settle.
TEST_F(PhysicsContacts, OnlyObjectsWithACollisionEventBetweenThemMeet)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 0), Place(kGhostObject, kGhost, 100, 0),
                  Place(kPebbleObject, kPebble, 140, 100), Place(kPebbleObject, kPebble2, 140, 0)});
    // The lower pebble holds still below the floor.
    Instance(kPebble)->DestroyPhysicsBody();
    // StartOnFloor gave this pebble a box of density 1, which would fall. A density of 0 makes the
    // new body static, but the old one has to go first.
    Call("physics_fixture_bind", Instance(kPebble), {BoxFixture(Instance(kPebble), 5, 5, 0), kPebble});
    Frames(60);
    EXPECT_NEAR(Instance(kBall)->m_Y, 40.0, 0.5) << "the ball rests on the floor";
    EXPECT_GT(Instance(kGhost)->m_Y, 150.0) << "no collision event: it falls through";
    EXPECT_NEAR(Instance(kPebble2)->m_Y, 90.0, 0.5) << "a pebble passes the floor and rests on the other pebble";
}

// No bind is called here: the bodies come from the objects' own settings when the room starts. The
// ghost falls within the floor's width of x 50 to 150, so passing y 150 shows that it went through
// and not past the edge.
TEST_F(PhysicsContacts, ObjectsWithPhysicsSettingsGetTheirBodiesAndMeetThroughTheirEvents)
{
    std::vector<Pack::Object> objects = Objects();
    for (Pack::Object& object : objects)
    {
        object.sprite = 0;
        object.usesPhysics = 1;
        object.linearDamping = object.angularDamping = 0.0f;
    }
    objects[kBallObject].shape = 0; // a circle of radius 8 about (8, 8)
    objects[kBallObject].points = {{8, 8}, {8, 0}};
    objects[kBallObject].density = 1.0f;
    objects[kFloorObject].shape = 1; // a box of 100 x 8 about the origin
    objects[kFloorObject].points = {{-50, -4}, {50, -4}, {50, 4}, {-50, 4}};
    objects[kFloorObject].density = 0.0f;
    objects[kGhostObject].shape = 0;
    objects[kGhostObject].points = {{8, 8}, {8, 0}};
    // The objects refer to sprite 0, so the sprite has to be asked for before Start builds the
    // room.
    m_WithSprite = true;
    Start(objects, Room({Place(kBallObject, kBall, 100, 0), Place(kFloorObject, kFloor, 100, 100),
                         Place(kGhostObject, kGhost, 80, 0)}));
    ASSERT_NE(Body(kBall), nullptr);
    ASSERT_NE(Body(kFloor), nullptr);
    // The instance is at y 0 and the circle's centre lies 8 below its origin, so the body is at 8.
    EXPECT_NEAR(Get(Instance(kBall), "phy_position_y"), 8.0, 1e-4) << "the body sits at the circle's centre";
    const std::vector<std::string> lines = Frames(60);
    // The floor's top is at 96: the ball's centre rests 8 above it, its instance 8 above that.
    EXPECT_NEAR(Instance(kBall)->m_Y, 80.0, 0.5);
    EXPECT_NEAR(Instance(kBall)->m_X, 100.0, 1e-3);
    EXPECT_GT(Count(lines, "event Collision1 obj_ball 100001"), 0);
    EXPECT_GT(g_TestLinkRecord.eventRuns, 0);
    EXPECT_GT(Instance(kGhost)->m_Y, 150.0);
}

// The points are relative to the floor, so -90 to 90 becomes x 10 to 190, and 100 becomes y 150.
// Both winding orders are tried because a one-sided edge would hold the boxes for one order and
// let them drop for the other.
TEST_F(PhysicsContacts, ChainsAreWallsFromBothSidesWhicheverWayTheirPointsRun)
{
    // Chains round the floor's origin at (100, 50): each case drops a box and a ball (both 10 px across)
    // from inside a loop or above a line, onto a side at y 150 (the box and the ball come to rest at 145).
    const struct
    {
        const char* name;
        bool closed;
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {"a loop running one way", true, {{-90, -40}, {90, -40}, {90, 100}, {-90, 100}}},
        {"a loop running the other way", true, {{-90, 100}, {90, 100}, {90, -40}, {-90, -40}}},
        {"a line running left to right", false, {{-90, 100}, {90, 100}}},
        {"a line running right to left", false, {{90, 100}, {-90, 100}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // StartOnFloor is not used, as it would give the floor a box instead of a chain.
        Start(Objects(), Room({Place(kFloorObject, kFloor, 100, 50), Place(kBallObject, kBall, 60, 100),
                               Place(kBallObject, kBall + 10, 140, 100)}));
        CInstance* floor = Instance(kFloor);
        const double chain = Call("physics_fixture_create", floor, {});
        Call("physics_fixture_set_chain_shape", floor, {chain, c.closed ? 1.0 : 0.0});
        for (const auto& [x, y] : c.points)
            Call("physics_fixture_add_point", floor, {chain, x, y});
        // A chain that could not be bound would make the resting heights meaningless, so the case
        // stops here and shows the error.
        ASSERT_EQ(Call("physics_fixture_bind", floor, {chain, kFloor}), 0.0) << LastError();
        // The floor makes the call, but the id given decides which instance gets the body.
        Call("physics_fixture_bind", floor, {BoxFixture(floor, 5, 5, 1), kBall});
        const double ball = Call("physics_fixture_create", floor, {});
        Call("physics_fixture_set_circle_shape", floor, {ball, 5});
        Call("physics_fixture_set_density", floor, {ball, 1});
        Call("physics_fixture_bind", floor, {ball, kBall + 10});
        Frames(60);
        EXPECT_NEAR(Instance(kBall)->m_Y, 145.0, 0.5);
        EXPECT_NEAR(Instance(kBall + 10)->m_Y, 145.0, 0.5);
        // Each case needs a new room, so the fixture is taken down and set up again by hand. The
        // SetUp after the last case is matched by the TearDown that the test framework runs.
        TearDown();
        SetUp();
    }
}

// The ball's bottom is at 40 + 5 = 45, exactly the floor's top, so one frame is enough for
// contact. The ball's side is seen in the printed line and the floor's side in the record, where
// self and other are swapped.
TEST_F(PhysicsContacts, EachPairFiresOneEventOnEachInstanceWithTheOtherAsOther)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 40)}); // touching the floor already
    const std::vector<std::string> lines = Frames(1);
    EXPECT_EQ(Count(lines, "event Collision1 obj_ball 100001"), 1) << FrameLines(lines);
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 1);
    EXPECT_EQ(g_TestLinkRecord.eventSelf, Instance(kFloor));
    EXPECT_EQ(g_TestLinkRecord.eventOther, Instance(kBall));
    // The pair is current only while its events run, so after the frame there are no points left
    // to answer.
    EXPECT_EQ(Get(Instance(kBall), "phy_collision_points"), 0.0) << "outside a collision event";
}

// Each partner's mask must equal the other's bit exactly, so neither lets any further category
// through. The ghost has no collision event and gets neither a category nor any bits.
TEST_F(PhysicsContacts, CategoriesAreSharedByBothPartnersWhicheverBindsFirst)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 0), Place(kGhostObject, kGhost, 100, 0)});
    const int32_t ball = Instance(kBall)->m_pPhysicsObject->m_Category;
    const int32_t floor = Instance(kFloor)->m_pPhysicsObject->m_Category;
    ASSERT_GE(ball, 0);
    ASSERT_GE(floor, 0);
    EXPECT_NE(ball, floor);
    EXPECT_EQ(World()->Category(ball).m_Mask, World()->Category(floor).m_Bit);
    EXPECT_EQ(World()->Category(floor).m_Mask, World()->Category(ball).m_Bit);
    EXPECT_EQ(Instance(kGhost)->m_pPhysicsObject->m_Category, -1);
    // Both start at 1 so that the zeros expected below must have been written by the call.
    uint32_t category = 1, mask = 1;
    Physics_UnpackFilter(Body(kGhost)->GetFixtureList()->GetUserData().pointer, &category, &mask);
    EXPECT_EQ(category, 0u);
    EXPECT_EQ(mask, 0u);
    // The floor was bound first: its fixture took the ball's bit when the ball's body was made.
    Physics_UnpackFilter(Body(kFloor)->GetFixtureList()->GetUserData().pointer, &category, &mask);
    EXPECT_EQ(mask, World()->Category(ball).m_Bit);
}

// The child has no events of its own and inherits the ball's single pair with the floor, so the
// two can share one category.
TEST_F(PhysicsContacts, AChildWithAsManyPairsAsItsParentSharesItsCategory)
{
    std::vector<Pack::Object> objects = Objects();
    objects.push_back(Object("obj_child", {}, kBallObject)); // 4: inherits the ball's event with the floor
    Start(objects, Room({Place(0, kBall, 60, 0), Place(4, 100006, 90, 0), Place(kFloorObject, kFloor, 100, 50)}));
    const double box = BoxFixture(Instance(kBall), 5, 5, 1);
    // The child is bound before its parent, so the sharing cannot depend on the parent already
    // having a category.
    Call("physics_fixture_bind", Instance(100006), {box, -1});
    Call("physics_fixture_bind", Instance(kBall), {box, -1});
    EXPECT_GE(Instance(kBall)->m_pPhysicsObject->m_Category, 0);
    EXPECT_EQ(Instance(100006)->m_pPhysicsObject->m_Category, Instance(kBall)->m_pPhysicsObject->m_Category);
}

// There are 32 categories, numbered 0 to 31. The wall and objects 1 to 31 use them all up, so
// object 32, whose instance is 100033, is the first to go without.
TEST_F(PhysicsContacts, TheThirtyThirdObjectGetsNoCategoryAndMeetsNothing)
{
    // Object 0 is the wall; objects 1 to 32 each have a collision event with it.
    std::vector<Pack::Object> objects{Object("obj_wall")};
    std::vector<Pack::RoomInstance> placed{Place(0, 100001, 0, 50)};
    for (int32_t i = 1; i <= 32; ++i)
    {
        objects.push_back(Object("obj_" + std::to_string(i), {{EVENT_COLLISION, 0, TEST_CODE_LOG}}));
        placed.push_back(Place(i, 100001 + i, i * 20, 0));
    }
    Start(objects, Room(placed));
    const double box = BoxFixture(Instance(100001), 5, 5, 1);
    Call("physics_fixture_bind", Instance(100001), {box, -1});
    // The loop stops at 31 so that the bind expected to fail can be made apart, after checking
    // that no earlier one reported anything.
    for (int32_t i = 1; i < 32; ++i)
        Call("physics_fixture_bind", Instance(100001 + i), {box, -1});
    EXPECT_EQ(LastError(), "");
    Call("physics_fixture_bind", Instance(100033), {box, -1});
    EXPECT_NE(LastError().find("Unable to assign a collision category for object obj_32.\nConsider using parenting "
                               "to reduce collision overheads where possible."),
              std::string::npos)
        << LastError();
    EXPECT_EQ(Instance(100033)->m_pPhysicsObject->m_Category, -1);
    // Categories were handed out in the order of binding, so object 31 holds the last one.
    EXPECT_EQ(Instance(100032)->m_pPhysicsObject->m_Category, 31);
}

// The hook below is a lambda without captures, so the id of the definition reaches it through this
// variable.
int32_t s_DefinitionToDelete = -1;

// Whoever takes the report of a category that cannot be given (a debugger) may delete the definition being
// bound: the body is still made from the definition as it was, and the instances after it bind nothing, where the
// binding went on reading the freed definition.
TEST_F(PhysicsContacts, ADefinitionDeletedWhileItsCategoryIsReportedIsNotReadAgain)
{
    std::vector<Pack::Object> objects{Object("obj_wall")};
    std::vector<Pack::RoomInstance> placed{Place(0, 100001, 0, 50)};
    for (int32_t i = 1; i <= 32; ++i)
    {
        objects.push_back(Object("obj_" + std::to_string(i), {{EVENT_COLLISION, 0, TEST_CODE_LOG}}));
        placed.push_back(Place(i, 100001 + i, i * 20, 0));
    }
    // A second instance of object 32 is needed, so that one is still waiting when the definition
    // disappears.
    placed.push_back(Place(32, 100034, 700, 0));
    Start(objects, Room(placed));
    const double box = BoxFixture(Instance(100001), 5, 5, 1);
    // The wall and objects 1 to 31 take all 32 categories, which leaves the next bind to make the
    // report.
    for (int32_t i = 0; i < 32; ++i)
        Call("physics_fixture_bind", Instance(100001 + i), {box, -1});
    ASSERT_EQ(LastError(), "");

    const auto saved = g_ErrorReportHooks.Debugger_TakeReport;
    const bool savedShow = g_ShowErrors, savedHeadless = g_HeadlessNoDialogs;
    s_DefinitionToDelete = int32_t(box);
    g_ErrorReportHooks.Debugger_TakeReport = [](const char*)
    {
        PhysicsFixture_Delete(s_DefinitionToDelete);
        return true;
    };
    // The report has to reach the hook, so errors are shown and headless mode is off for this one
    // call.
    g_ShowErrors = true;
    g_HeadlessNoDialogs = false;
    // 32 is an object index here, so the bind goes through both of its instances, 100033 and then
    // 100034.
    Call("physics_fixture_bind", Instance(100001), {box, 32});
    // The globals are restored before the first assertion below, because a failed ASSERT returns
    // at once and would leave the hook in place for later tests.
    g_ErrorReportHooks.Debugger_TakeReport = saved;
    g_ShowErrors = savedShow;
    g_HeadlessNoDialogs = savedHeadless;

    ASSERT_NE(Instance(100033)->m_pPhysicsObject, nullptr);
    const b2Body* body = Instance(100033)->m_pPhysicsObject->m_pBody;
    // The type and the density both come from the definition's density of 1, so they show that its
    // values outlived the deletion.
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetDensity(), 1.0f);
    EXPECT_EQ(Instance(100034)->m_pPhysicsObject, nullptr) << "its definition went before its turn";
    ClearError();
}

TEST_F(PhysicsContacts, ContactPointsAndNormalsAreThoseOfThePairBeingProcessed)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 40)});
    // Stepping the Box2D world directly files the contact but does not dispatch it, so the entry
    // stays on the stack.
    World()->GetWorld()->Step(1.0f / 30.0f, 10, 10);
    PhysicsContactStack* stack = World()->GetContactStack();
    ASSERT_EQ(stack->Count(), 1);
    // This puts the pair in the state it has during its events, so the built-ins can be asked from
    // outside one.
    World()->m_pCurrentPair = stack->Entry(0);
    CInstance* ball = Instance(kBall);
    ASSERT_EQ(Get(ball, "phy_collision_points"), 2.0) << "a box on a box touches at two corners";
    EXPECT_EQ(Get(Instance(kFloor), "phy_collision_points"), 2.0);
    std::vector<double> xs{Get(ball, "phy_collision_x", 0), Get(ball, "phy_collision_x", 1)};
    // The order of the two corners is not part of what is tested, so they are sorted. The ball
    // spans 60 - 5 = 55 to 60 + 5 = 65.
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 55.0, 0.5);
    EXPECT_NEAR(xs[1], 65.0, 0.5);
    EXPECT_NEAR(Get(ball, "phy_collision_y", 0), 45.0, 0.5);
    // Box2D's normal points from fixture A to fixture B, so its sign depends on which of the two
    // the ball is. Only its size is checked.
    EXPECT_NEAR(std::fabs(Get(ball, "phy_col_normal_y", 0)), 1.0, 1e-4) << "a unit vector, not scaled";
    EXPECT_NEAR(Get(ball, "phy_col_normal_x", 1), 0.0, 1e-4);
    double value = 0;
    EXPECT_FALSE(TryGet(ball, "phy_collision_x", 2, &value)) << "past the points";
    EXPECT_FALSE(TryGet(ball, "phy_collision_x", -1, &value));
    // The pair set by hand is withdrawn first, then the dispatch must leave the stack empty.
    World()->m_pCurrentPair = nullptr;
    World()->DispatchCollisions();
    EXPECT_EQ(stack->Count(), 0);
}

// The entry is filled in by hand so that the split is known: one point in the first manifold and
// two in the second. Index 0 falls in the first, and indices 1 and 2 in the second. Positions are
// stored in metres and answered in pixels, so 1.0 comes back as 10, while normals are not scaled.
TEST_F(PhysicsContacts, ContactPointsRunOnThroughTheManifoldsOfAPair)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 40)});
    PhysicsContactEntry entry{};
    entry.m_pFixtureA = Body(kBall)->GetFixtureList();
    entry.m_pFixtureB = Body(kFloor)->GetFixtureList();
    entry.m_ManifoldCount = 2;
    entry.m_Manifolds[0].pointCount = 1;
    entry.m_WorldManifolds[0].points[0].Set(1.0f, 2.0f);
    entry.m_WorldManifolds[0].normal.Set(0.0f, 1.0f);
    entry.m_Manifolds[1].pointCount = 2;
    entry.m_WorldManifolds[1].points[0].Set(3.0f, 4.0f);
    entry.m_WorldManifolds[1].points[1].Set(5.0f, 6.0f);
    entry.m_WorldManifolds[1].normal.Set(1.0f, 0.0f);
    World()->m_pCurrentPair = &entry;
    CInstance* ball = Instance(kBall);
    EXPECT_EQ(Get(ball, "phy_collision_points"), 3.0);
    EXPECT_NEAR(Get(ball, "phy_collision_x", 0), 10.0, 1e-4);
    EXPECT_NEAR(Get(ball, "phy_collision_x", 1), 30.0, 1e-4) << "the first point of the second manifold";
    EXPECT_NEAR(Get(ball, "phy_collision_y", 2), 60.0, 1e-4);
    // Index 1 belongs to the second manifold, so it takes that manifold's normal (1, 0) and not
    // the first one's (0, 1).
    EXPECT_EQ(Get(ball, "phy_col_normal_x", 1), 1.0);
    EXPECT_EQ(Get(ball, "phy_col_normal_y", 0), 1.0);
    double value = 0;
    EXPECT_FALSE(TryGet(ball, "phy_collision_x", 3, &value));
    EXPECT_EQ(Get(Instance(kFloor), "phy_collision_points"), 3.0);
    // The entry is a local variable, so the world must let go of it before the test ends.
    World()->m_pCurrentPair = nullptr;
}

// The touching pair is filed again in every step. Ten steps in a frame fill the eight places and
// leave two over, hence two warnings, but the pair remains one entry and fires one event on each
// side.
TEST_F(PhysicsContacts, APairFiledMoreThanEightTimesInAFrameWarnsAndStillFiresOnce)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 40)});
    Call("physics_world_update_speed", nullptr, {300}); // ten steps a frame
    const std::vector<std::string> lines = Frames(1);
    EXPECT_EQ(Count(lines, "WARNING: Too many manifolds in collision"), 2) << FrameLines(lines);
    EXPECT_EQ(Count(lines, "event Collision1 obj_ball 100001"), 1);
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 1);
}

// The order in which Box2D reports the two balls is not assumed. It is read from the stack first,
// and the printed events must then come out the other way round.
TEST_F(PhysicsContacts, PairsFireInReverseOrderOfTheirFirstFiling)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 40), Place(kBallObject, 100006, 140, 40)});
    World()->GetWorld()->Step(1.0f / 30.0f, 10, 10);
    PhysicsContactStack* stack = World()->GetContactStack();
    ASSERT_EQ(stack->Count(), 2);
    // The ball may be fixture A or B of its pair, so both are tried. Each body's user data holds
    // its instance.
    auto ballOf = [](const PhysicsContactEntry* entry) {
        for (b2Fixture* fixture : {entry->m_pFixtureA, entry->m_pFixtureB})
        {
            auto* instance = reinterpret_cast<CInstance*>(fixture->GetBody()->GetUserData().pointer);
            if (instance->m_ObjectIndex == kBallObject) return instance->m_ID;
        }
        return -1;
    };
    const int32_t first = ballOf(stack->Entry(0)), second = ballOf(stack->Entry(1));
    // Capturing starts only now, so what is read back comes from the dispatch alone.
    testing::internal::CaptureStdout();
    World()->DispatchCollisions();
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    // Other console output may be mixed in, so only the event lines are kept.
    for (std::string line; std::getline(out, line);)
        if (line.rfind("event ", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"event Collision1 obj_ball " + std::to_string(second),
                                               "event Collision1 obj_ball " + std::to_string(first)}));
}

// The pair is filed while the fixture exists, and the fixture goes before the dispatch. Neither
// side may then get its event, which the floor's run count of 0 shows.
TEST_F(PhysicsContacts, ARemovedFixtureFiresNoEventsFromPairsStillWaiting)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 40)});
    World()->GetWorld()->Step(1.0f / 30.0f, 10, 10);
    ASSERT_EQ(World()->GetContactStack()->Count(), 1);
    EXPECT_EQ(Call("physics_remove_fixture", Instance(kBall), {-1, 0}), 1.0);
    World()->DispatchCollisions();
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 0);
}

// Destroying the body clears its fixture in the filed entry, and the entry itself stays on the
// stack. It therefore remains readable as the current pair, but from then on answers for the floor
// alone.
TEST_F(PhysicsContacts, ABodyDestroyedBeforeTheEventsTakesItsWaitingPairsWithIt)
{
    StartOnFloor({Place(kBallObject, kBall, 60, 40)});
    World()->GetWorld()->Step(1.0f / 30.0f, 10, 10);
    ASSERT_EQ(World()->GetContactStack()->Count(), 1);
    PhysicsContactEntry* pair = World()->GetContactStack()->Entry(0);
    World()->m_pCurrentPair = pair;
    Instance(kBall)->DestroyPhysicsBody();
    // The ball may have been either fixture of the pair, so it is enough that one of them is null.
    EXPECT_EQ(pair->m_pFixtureA == nullptr || pair->m_pFixtureB == nullptr, true);
    EXPECT_EQ(Get(Instance(kBall), "phy_collision_points"), 0.0) << "the ball is no longer of the pair";
    EXPECT_EQ(Get(Instance(kFloor), "phy_collision_points"), 2.0) << "the floor keeps the filed points";
    World()->m_pCurrentPair = nullptr;
    World()->DispatchCollisions();
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 0);
}

// The ball starts with its bottom at y 25 and falls through the floor's top at 45. It overlaps the
// floor over several steps, but only the beginning of the contact counts, so there is one event on
// each side in all 60 frames.
TEST_F(PhysicsContacts, ASensorFiresOnceAsTheContactBegins)
{
    Start(Objects(), Room({Place(kBallObject, kBall, 60, 20), Place(kFloorObject, kFloor, 100, 50)}));
    Call("physics_fixture_bind", Instance(kFloor), {BoxFixture(Instance(kFloor), 100, 5, 0), kFloor});
    const double sensor = BoxFixture(Instance(kBall), 5, 5, 1);
    // The flag is set on the definition, so it has to come before the bind that makes the body
    // from it.
    Call("physics_fixture_set_sensor", nullptr, {sensor, 1});
    Call("physics_fixture_bind", Instance(kBall), {sensor, kBall});
    const std::vector<std::string> lines = Frames(60);
    EXPECT_EQ(Count(lines, "event Collision1 obj_ball 100001"), 1) << FrameLines(lines);
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 1);
    EXPECT_GT(Instance(kBall)->m_Y, 150.0) << "a sensor passes through";
}
} // namespace
