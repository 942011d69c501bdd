// Fixture definitions: polygon points checked for convex clockwise order and a limit of eight, chains that
// grow, shapes that start again, and the reports of the physics built-ins for what they cannot do.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Run/Run_Room.h"

#include <box2d/box2d.h>

#include <cmath>
#include <csignal>
#include <cstdio>

namespace
{
using namespace PhysicsScene;

// Takes fixture definitions through the built-ins by name: a definition is created, given a shape,
// then points or settings, and at last bound, which gives the crate its body. A step is judged by
// the value it returns, by the last error text and by the definition or the Box2D shape behind it.
// The error text is one global shared by the process, so it is cleared before a step whose report
// matters. The tests at the end do without a room: they call the hook that turns failed library
// checks into reports, and let a check fail inside a child process.
constexpr int32_t kCrate = 100001;

// A room with a single crate that starts without a body, so a body found later can only come from
// a bind.
class PhysicsFixtures : public PhysicsRoom
{
protected:
    // Must run before m_Crate is used. With physics false the room is entered without a world,
    // which is how the missing-world reports are reached.
    void StartRoom(bool physics = true)
    {
        Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 50)}, 30, 10.0f, 0.1f, physics));
        m_Crate = Instance(kCrate);
    }
    CInstance* m_Crate = nullptr;
};

// The eight points lie 45 degrees apart on a circle of radius 10: (10, 0), then about (7.07,
// 7.07), which is down and to the right on screen, so the turn is clockwise and the outline
// convex. The ninth point would break both the limit and the convexity.
TEST_F(PhysicsFixtures, ANinthPolygonPointIsRefusedAndTheEightStay)
{
    StartRoom();
    // The id is 1 because SetUp frees the definitions of earlier tests, which starts the numbering
    // again.
    const double fixture = Call("physics_fixture_create", m_Crate, {});
    EXPECT_EQ(fixture, 1.0) << "the first definition of a run";
    Call("physics_fixture_set_polygon_shape", m_Crate, {fixture});
    // Eight points of a circle running clockwise on screen (y down).
    for (int32_t i = 0; i < 8; ++i)
    {
        const double angle = i * 3.14159265358979 / 4;
        Call("physics_fixture_add_point", m_Crate, {fixture, 10 * std::cos(angle), 10 * std::sin(angle)});
    }
    // Checked before the ninth point, since a report left by one of the eight would otherwise pass
    // for the refusal.
    EXPECT_EQ(LastError(), "");
    Call("physics_fixture_add_point", m_Crate, {fixture, 0, 0});
    EXPECT_NE(LastError().find("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 "
                               "points"),
              std::string::npos)
        << LastError();
    EXPECT_EQ(PhysicsFixture_Find(int32_t(fixture))->m_PointCount, 8);
    // A successful bind answers the fixture's index on the body, 0 for the first, whereas a failed
    // one answers -1.
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -1}), 0.0);
    // Box2D builds its own hull and may drop points that are too close or lie on one line, so a
    // count of 8 shows that the whole outline got through. The list head is the right fixture
    // because the body has just this one.
    EXPECT_EQ(static_cast<const b2PolygonShape*>(Body(kCrate)->GetFixtureList()->GetShape())->m_count, 8);
}

// The turn is the cross product of two successive edges. Here (0, 20) and then (20, -20) give 0 *
// -20 - 20 * 20 = -400, while a clockwise corner with y down is positive. Two points have no turn,
// so the report can come with the third at the earliest.
TEST_F(PhysicsFixtures, AnAntiClockwisePolygonIsReportedOnItsThirdPointAndStillBinds)
{
    StartRoom();
    const double fixture = Call("physics_fixture_create", m_Crate, {});
    Call("physics_fixture_set_polygon_shape", m_Crate, {fixture});
    Call("physics_fixture_add_point", m_Crate, {fixture, 0, 0});
    Call("physics_fixture_add_point", m_Crate, {fixture, 0, 20});
    EXPECT_EQ(LastError(), "");
    // Two reports follow one call and the last error text holds just one of them, so both are read
    // from the console output.
    testing::internal::CaptureStdout();
    Call("physics_fixture_add_point", m_Crate, {fixture, 20, 0});
    const std::string reports = testing::internal::GetCapturedStdout();
    const size_t convexity = reports.find("ERROR: The polygon shape for fixture 1 is concave or ordered anti-clockwise");
    ASSERT_NE(convexity, std::string::npos) << reports;
    // Searching from the position of the first report proves the order of the two, not just their
    // presence.
    EXPECT_NE(reports.find("The fixture must be a polygon shape", convexity), std::string::npos)
        << "then the add-point report";
    // The report does not undo the point: it is kept, unlike the ninth one of a full polygon.
    EXPECT_EQ(PhysicsFixture_Find(int32_t(fixture))->m_PointCount, 3);
    ClearError();
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -1}), 0.0);
    EXPECT_EQ(LastError(), "");
    // Binding works because Box2D sorts the points into a hull itself, whatever order they arrive
    // in.
    EXPECT_EQ(static_cast<const b2PolygonShape*>(Body(kCrate)->GetFixtureList()->GetShape())->m_count, 3);
}

// Works on the definition directly, so it needs neither a room nor the crate. Capacity grows by
// half of itself, rounded down: 8 + 4 = 12, 12 + 6 = 18, 18 + 9 = 27, 27 + 13 = 40, 40 + 20 = 60.
TEST_F(PhysicsFixtures, ChainsGrowByHalvesAndANewShapeStartsEmpty)
{
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetChainShape(false);
    std::vector<int32_t> capacities;
    // The 41st point is the first that does not fit in 40, so the loop runs just far enough to see
    // the step to 60.
    for (int32_t i = 0; i < 41; ++i)
    {
        // The points zigzag between y 0 and 1, which a polygon would report as concave; a chain
        // takes them without a convexity check.
        EXPECT_TRUE(fixture->AddPoint(float(i), float(i % 2)));
        if (capacities.empty() || capacities.back() != fixture->m_PointCapacity)
            capacities.push_back(fixture->m_PointCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 12, 18, 27, 40, 60}));
    // Choosing a shape drops the 41 points and goes back from a capacity of 60 to 8.
    fixture->SetPolygonShape();
    EXPECT_EQ(fixture->m_PointCount, 0);
    EXPECT_EQ(fixture->m_PointCapacity, 8);
    fixture->SetCircleShape(1.0f);
    EXPECT_FALSE(fixture->AddPoint(0, 0)) << "a circle takes no points";
    EXPECT_EQ(PhysicsFixture_Create()->m_ID, fixture->m_ID + 1);
}

// An id kept in a game variable after a delete must not come to mean a newer definition. Here 1 is
// deleted, the next create answers 2, and a setter called with 1 finds nothing.
TEST_F(PhysicsFixtures, DeletedIdsAreNotReused)
{
    StartRoom();
    const double first = Call("physics_fixture_create", m_Crate, {});
    Call("physics_fixture_delete", m_Crate, {first});
    Call("physics_fixture_delete", m_Crate, {first});
    EXPECT_EQ(LastError(), "") << "deleting an absent id is silent";
    EXPECT_EQ(Call("physics_fixture_create", m_Crate, {}), first + 1);
    Call("physics_fixture_set_density", m_Crate, {first, 1});
    EXPECT_NE(LastError().find("The physics fixture does not exist"), std::string::npos);
}

// Each case builds a definition from scratch, binds it and expects -1, the report and no body on
// the crate. A case that left a body behind would spoil the next, so the order of steps in the
// loop matters.
TEST_F(PhysicsFixtures, ShapesTheLibraryCannotBuildAreReportedInsteadOfBound)
{
    StartRoom();
    // The sizes are chosen against the largest float, about 3.4e38: a radius of 1e21 fits, yet its
    // square, 1e42, does not, and a room scale of 0.1 still leaves 1e40.
    struct Case
    {
        const char* what;
        // Each inner list is an x and a y in pixels and must have both. Doubles are used so that
        // the values reach the built-in before any narrowing to float.
        std::vector<std::vector<double>> points; // added after the shape call
        // Null skips the shape call, so the definition is bound as it was created.
        const char* shape;
        // Passed after the fixture id, which the loop puts in front.
        std::vector<double> shapeArguments;
        // Any part of the error text will do: the wording of a report, or the source text of the
        // Box2D condition that failed, such as m_I > 0.0f.
        const char* report;
        bool fatal;
        // A fixture setter called with the value before binding, and where the instance stands.
        const char* setter = nullptr;
        // For the sliver this is the density, without which the body would have no mass and no
        // inertia to check. Box2D takes the inertia about the body's origin, then subtracts mass
        // times squared distance to the centre. At 100000 pixels out and half a pixel wide, the
        // two are nearly equal, and float rounding can leave zero or less.
        double value = 0.0;
        // A NaN here makes the body's position invalid although the shape itself is good.
        float x = 100.0f;
    } cases[] = {
        {"no shape", {}, nullptr, {}, "No fixture shape data present for obj_crate", true},
        {"polygon of two points",
         {{0, 0}, {20, 0}},
         "physics_fixture_set_polygon_shape",
         {},
         "Too few vertices in polygon shape fixture for obj_crate",
         true},
        {"polygon on one line",
         {{0, 0}, {10, 0}, {20, 0}},
         "physics_fixture_set_polygon_shape",
         {},
         "Too few vertices in polygon shape fixture for obj_crate",
         true},
        // Straight to within the float precision of its length: the library's hull of it runs the wrong way
        // round and has no area.
        {"polygon all but on one line",
         {{0, 0}, {1, 0.5}, {464, 232.01}},
         "physics_fixture_set_polygon_shape",
         {},
         "Too few vertices in polygon shape fixture for obj_crate",
         true},
        // Its centre passes the float range: the library puts it at no place, where a body that comes near
        // stops the library.
        {"polygon too large for its area to be a float",
         {{-1e21, 10}, {1e21, 10}, {0, 1e21}},
         "physics_fixture_set_polygon_shape",
         {},
         "Too few vertices in polygon shape fixture for obj_crate",
         true},
        {"circle too large for its square to be a float",
         {},
         "physics_fixture_set_circle_shape",
         {1e21},
         "Corrupt shape data for obj_crate",
         false},
        {"box too large for its sides to be a float",
         {},
         "physics_fixture_set_box_shape",
         {10, -1e30},
         "Corrupt shape data for obj_crate",
         false},
        {"edge too long for its length to be a float",
         {},
         "physics_fixture_set_edge_shape",
         {-1e21, 10, 1e21, 10},
         "Corrupt shape data for obj_crate",
         false},
        {"chain with a side too long for its length to be a float",
         {{0, 0}, {20, 0}, {2e21, 0}},
         "physics_fixture_set_chain_shape",
         {0},
         "Corrupt shape data for obj_crate",
         false},
        {"closed chain of two points", {{0, 0}, {20, 0}}, "physics_fixture_set_chain_shape", {1},
         "Corrupt shape data for obj_crate", false},
        {"chain with a repeated point", {{0, 0}, {0, 0}, {20, 0}}, "physics_fixture_set_chain_shape", {0},
         "Corrupt shape data for obj_crate", false},
        // Bodies the library would stop the process on: its check is reported and the game goes on.
        {"negative linear damping", {}, "physics_fixture_set_circle_shape", {8},
         "bd->linearDamping >= 0.0f", false, "physics_fixture_set_linear_damping", -1},
        {"angular damping beyond a float", {}, "physics_fixture_set_circle_shape", {8},
         "b2IsValid(bd->angularDamping)", false, "physics_fixture_set_angular_damping", 1e300},
        {"instance at no number", {}, "physics_fixture_set_circle_shape", {8}, "bd->position.IsValid()", false,
         nullptr, 0, std::nanf("")},
        {"dense sliver far from the body's origin",
         {{100000, 100000}, {100000.5, 100000}, {100000.5, 100000.5}},
         "physics_fixture_set_polygon_shape",
         {},
         "m_I > 0.0f",
         false,
         "physics_fixture_set_density",
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const double fixture = Call("physics_fixture_create", m_Crate, {});
        if (c.shape != nullptr)
        {
            // The shape is set before the points because setting one empties the point list.
            std::vector<double> arguments{fixture};
            arguments.insert(arguments.end(), c.shapeArguments.begin(), c.shapeArguments.end());
            Call(c.shape, m_Crate, arguments);
        }
        for (const std::vector<double>& point : c.points)
            Call("physics_fixture_add_point", m_Crate, {fixture, point[0], point[1]});
        if (c.setter != nullptr) Call(c.setter, m_Crate, {fixture, c.value});
        // Assigned in every case, so the NaN of one does not carry over to the next.
        m_Crate->m_X = c.x;
        // Adding points may already have reported, as a polygon on one line can; clearing here
        // leaves the report of the bind alone to be checked.
        ClearError();
        EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -1}), -1.0);
        EXPECT_NE(LastError().find(c.report), std::string::npos) << LastError();
        EXPECT_EQ(m_Crate->m_pPhysicsObject, nullptr);
        // The expectation above does not stop the loop, so a body made against it is removed here
        // and the next case again starts without one.
        if (m_Crate->m_pPhysicsObject != nullptr) m_Crate->DestroyPhysicsBody();
        ClearError();
    }
    m_Crate->m_X = 100.0f;
}

// Runs the built-ins in a room without a world and on an instance without a body. The two binds
// show which check comes first: id 99 is reported as missing although there is no world either,
// and the existing id gets as far as the world check.
TEST_F(PhysicsFixtures, BuiltInsReportWhatTheyLack)
{
    const std::string noWorld = "The current room does not have a physics world representation";
    const std::string noBody = "The instance does not have an associated physics representation";
    StartRoom(false);
    // Creating a definition works without a world, which gives the rows below a valid id, so their
    // reports are about the world and not the fixture.
    const double fixture = Call("physics_fixture_create", m_Crate, {});
    struct Case
    {
        const char* name;
        std::vector<double> arguments;
        // An owned string, since one row joins the built-in's name and the shared text.
        std::string report;
        double result; // NAN: the result is left alone
    } cases[] = {
        {"physics_world_gravity", {0, 1}, noWorld, NAN},
        {"physics_world_update_speed", {60}, noWorld, NAN},
        {"physics_world_update_iterations", {5}, noWorld, NAN},
        {"physics_pause_enable", {1}, "physics_pause_enable() " + noWorld, NAN},
        {"physics_fixture_set_circle_shape", {fixture, 5}, noWorld, NAN},
        {"physics_fixture_set_box_shape", {fixture, 5, 5}, noWorld, NAN},
        {"physics_fixture_set_edge_shape", {fixture, 0, 0, 5, 5}, noWorld, NAN},
        {"physics_fixture_add_point", {fixture, 0, 0}, noWorld, NAN},
        {"physics_fixture_set_friction", {99, 1}, "The physics fixture does not exist", NAN},
        {"physics_fixture_set_friction", {NAN, 1}, "The physics fixture does not exist", NAN},
        {"physics_fixture_set_friction", {INFINITY, 1}, "The physics fixture does not exist", NAN},
        {"physics_fixture_bind", {99, -1}, "The physics fixture does not exist", -1},
        {"physics_fixture_bind", {fixture, -1}, "Cannot bind a fixture if no physics world exists for the current room",
         -1},
        {"physics_apply_force", {0, 0, 1, 1}, noBody, NAN},
        {"physics_apply_impulse", {0, 0, 1, 1}, noBody, NAN},
        {"physics_apply_local_force", {0, 0, 1, 1}, noBody, NAN},
        {"physics_apply_local_impulse", {0, 0, 1, 1}, noBody, NAN},
        {"physics_apply_angular_impulse", {1}, noBody, NAN},
        {"physics_apply_torque", {1}, noBody, NAN},
        {"physics_mass_properties", {1, 0, 0, 1}, noBody, NAN},
        {"physics_get_density", {0}, noBody, -1},
        {"physics_set_density", {0, 1}, noBody, 0},
        {"physics_test_overlap", {0, 0, 0, -3}, noBody, 0},
        {"physics_remove_fixture", {-1, 0}, noWorld, NAN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearError();
        // A result that is not a real comes back as 0.0, so rows that expect no result must look
        // at the kind instead of this number.
        const double result = Call(c.name, m_Crate, c.arguments);
        EXPECT_NE(LastError().find(c.report), std::string::npos) << LastError();
        // NaN compares unequal to itself, so it can serve as a marker but not as an expected
        // value.
        if (std::isnan(c.result))
            EXPECT_TRUE(LastCallSetNoResult());
        else
            EXPECT_EQ(result, c.result);
    }
    ClearError();
    // Without a current room the report is about the room and no longer about its world.
    Run_SetCurrentRoom(nullptr);
    for (const char* name : {"physics_world_create", "physics_world_gravity"})
    {
        Call(name, nullptr, {1, 1});
        EXPECT_NE(LastError().find("No room is available to create a physics world for"), std::string::npos) << name;
        ClearError();
    }
}

// Has no room fixture around it, so it saves, empties and restores the global error state itself.
TEST(PhysicsAssertHook, AFailedConditionIsReportedWithItsTextAndTheContext)
{
    const bool exitChain = g_ExitChain;
    // Lets the failed condition report and return; the lines after the hook call would not run if
    // the report ended the process.
    g_ExitChain = true;
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
    Physics_InstallAssertHook();
    EXPECT_EQ(g_pPhysicsAssertHook, &Physics_AssertHook);
    EXPECT_STREQ(Physics_AssertContext, "");
    testing::internal::CaptureStdout();
    g_pPhysicsAssertHook(true, L"area > b2_epsilon");
    EXPECT_EQ(g_pLastErrorText, nullptr) << "a condition that holds reports nothing";
    // The context is appended to the condition after a space, as the text expected below shows.
    std::snprintf(Physics_AssertContext, sizeof Physics_AssertContext, "%s", "while stepping");
    g_pPhysicsAssertHook(false, L"area > b2_epsilon");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(g_pLastErrorText, nullptr);
    EXPECT_NE(std::string(g_pLastErrorText->m_pText).find("area > b2_epsilon while stepping"), std::string::npos);
    RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
    // Installing again empties the context, so "while stepping" does not turn up in the reports of
    // later tests.
    Physics_InstallAssertHook();
    EXPECT_STREQ(Physics_AssertContext, "");
    g_ExitChain = exitChain;
}
} // namespace

// The C library function that a failed assert calls. Declared here so that the last test can call
// it directly with a file, line and condition of its own choosing.
extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                           const char* function) noexcept;

namespace
{
// What a game's two-point polygon would hand the library if nothing checked it first.
void SetTwoPointPolygon()
{
    // These globals are set in the child process of the exit test, so the other tests do not see
    // them.
    g_HeadlessNoDialogs = true;
    Physics_InstallAssertHook();
    const b2Vec2 points[2] = {b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f)};
    b2PolygonShape polygon;
    // Two points are below the minimum of three, so the condition 3 <= count fails on entry.
    polygon.Set(points, 2);
}

TEST(PhysicsAssertHook, ACheckFailedInsideTheLibraryEndsTheGameWithAFatalReportInsteadOfAnAbort)
{
    // This style starts the test program afresh for the child, so what the child needs has to be
    // set up inside the statement under test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both the exit code and a match in the error output are required, so a plain crash or a
    // silent exit would fail.
    EXPECT_EXIT(SetTwoPointPolygon(), testing::ExitedWithCode(PHYSICS_CHECK_EXIT_CODE),
                "Physics library check failed: 3 <= count && count <= 8");
    // Every other failed assertion still stops the process as the C library's does.
    EXPECT_EXIT(__assert_fail("count > 0", "Other.cpp", 12, "Count"), testing::KilledBySignal(SIGABRT),
                "Other.cpp:12: Count: Assertion `count > 0' failed");
}
} // namespace
