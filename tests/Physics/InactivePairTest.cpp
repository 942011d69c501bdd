// Collision events of the contacts filed in a step go only to instances that can still run events: one
// destroyed or deactivated before the dispatch, or by an earlier pair's event, takes part in no later pair.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Base/Code_Targets.h"
#include "Files/Function/Function_Physics_Joints.h"
#include "Files/Object/Event_Class.h"
#include "Files/Physics/PhysicsContactStack.h"
#include "Files/Run/Run_Command.h"

#include <box2d/box2d.h>

#include <functional>
#include <sstream>

namespace
{
using namespace PhysicsScene;

constexpr int32_t kCrateObject = 0, kGroundObject = 1;
constexpr int32_t kGroundInstance = 100002, kLeftCrate = 100001, kRightCrate = 100006;

std::vector<Pack::Object> CrateObjects()
{
    return {
        Object("obj_crate", {{EVENT_COLLISION, kGroundObject, TEST_CODE_LOG}}),
        Object("obj_ground", {{EVENT_COLLISION, kCrateObject, TEST_CODE_LOG}}),
    };
}

class PhysicsInactivePairs : public PhysicsRoom
{
protected:
    void StartTwoCrates(const std::vector<Pack::Object>& objects = CrateObjects())
    {
        Start(objects, Room({Place(kCrateObject, kLeftCrate, 60, 40), Place(kCrateObject, kRightCrate, 140, 40),
                                    Place(kGroundObject, kGroundInstance, 100, 50)},
                                   30));
        Call("physics_fixture_bind", Instance(kGroundInstance), {BoxFixture(Instance(kGroundInstance), 100, 5, 0), kGroundInstance});
        const double box = BoxFixture(Instance(kGroundInstance), 5, 5, 1);
        Call("physics_fixture_bind", Instance(kLeftCrate), {box, -1});
        Call("physics_fixture_bind", Instance(kRightCrate), {box, -1});
        World()->GetWorld()->Step(1.0f / 30.0f, 10, 10);
    }
    std::vector<std::string> Dispatch()
    {
        testing::internal::CaptureStdout();
        World()->DispatchCollisions();
        std::istringstream out(testing::internal::GetCapturedStdout());
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);)
            if (line.rfind("event ", 0) == 0) lines.push_back(line);
        return lines;
    }
};
} // namespace

// The events of the right crate's pair, all that is left.
const std::vector<std::string> kRightCratePairOnly = {"event Collision0 obj_ground " + std::to_string(kGroundInstance),
                                                      "event Collision1 obj_crate " + std::to_string(kRightCrate)};

TEST_F(PhysicsInactivePairs, AnInstanceDestroyedBeforeTheDispatchMeetsNothing)
{
    StartTwoCrates();
    ASSERT_EQ(World()->GetContactStack()->Count(), 2);
    Command_DestroyInstance(Instance(kLeftCrate));
    EXPECT_EQ(Dispatch(), kRightCratePairOnly);
}

TEST_F(PhysicsInactivePairs, AnInstanceDeactivatedBeforeTheDispatchMeetsNothing)
{
    StartTwoCrates();
    ASSERT_EQ(World()->GetContactStack()->Count(), 2);
    Command_DeactivateObject(Instance(kGroundInstance), Instance(kGroundInstance), kLeftCrate);
    EXPECT_EQ(Dispatch(), kRightCratePairOnly);
}

// Within one pair: the first instance's event that deactivates the other leaves it out of the game at once, so
// the other runs no event of its own for the meeting; destroyed, it still meets the first, as in the ordinary
// collision stage.
TEST_F(PhysicsInactivePairs, AnInstanceDeactivatedByItsPartnersEventRunsNoEventOfItsOwn)
{
    for (bool deactivate : {true, false})
    {
        SCOPED_TRACE(deactivate ? "deactivated" : "destroyed");
        StartTwoCrates({Object("obj_crate", {{EVENT_COLLISION, kGroundObject, TEST_CODE_HOOK}}),
                        Object("obj_ground", {{EVENT_COLLISION, kCrateObject, TEST_CODE_HOOK}})});
        Command_DestroyInstance(Instance(kLeftCrate));
        ASSERT_EQ(World()->GetContactStack()->Count(), 2);
        g_TestLinkHook = [&](CInstance* self, CInstance* other)
        {
            if (deactivate)
                Command_DeactivateObject(self, other, TARGET_OTHER);
            else
                Command_DestroyInstance(other);
        };
        const std::vector<std::string> lines = Dispatch();
        g_TestLinkHook = nullptr;
        EXPECT_EQ(lines, deactivate ? std::vector<std::string>{kRightCratePairOnly[0]} : kRightCratePairOnly);
        TearDown();
        SetUp();
    }
}

// An event of the dispatch that takes, changes or rebuilds a body of the pair being processed leaves the pair
// still waiting only with the fixtures that are still there, and every body of the world to the instance that
// holds it. The first pair is the ground's with the right crate, the ground's event first; the one waiting is the
// ground's with the left crate.
TEST_F(PhysicsInactivePairs, AnEventThatTakesOrRebuildsABodyLeavesTheWorldSound)
{
    constexpr int32_t kPlainObject = 2;
    static const bool registered = (Physics_RegisterJointFunctions(), true);
    (void)registered;
    struct Case
    {
        const char* name;
        std::function<void(CInstance* self, CInstance* other)> change;
        // Collision events run in the dispatch: a crate changed to the plain object has none of its own.
        int32_t runs;
    };
    const std::vector<Case> cases = {
        {"the crate changes object", [](CInstance*, CInstance* other) { Command_ChangeInstance(other, kPlainObject, true); },
         3},
        {"the ground changes object", [](CInstance* self, CInstance*) { Command_ChangeInstance(self, kPlainObject, true); },
         2},
        {"the ground takes a new body",
         [this](CInstance* self, CInstance*)
         {
             self->DestroyPhysicsBody();
             Call("physics_fixture_bind", self, {BoxFixture(self, 100, 5, 0), -1});
         },
         2},
        {"the crate loses its fixture",
         [this](CInstance* self, CInstance* other) { Call("physics_remove_fixture", self, {double(other->m_ID), 0}); }, 4},
        {"joined, then the crate changes object",
         [this](CInstance* self, CInstance* other)
         {
             Call("physics_joint_distance_create", self,
                  {double(self->m_ID), double(other->m_ID), self->m_X, self->m_Y, other->m_X, other->m_Y, 0});
             Command_ChangeInstance(other, kPlainObject, true);
         },
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartTwoCrates({Object("obj_crate", {{EVENT_COLLISION, kGroundObject, TEST_CODE_HOOK}}),
                        Object("obj_ground", {{EVENT_COLLISION, kCrateObject, TEST_CODE_HOOK}}), Object("obj_plain")});
        ASSERT_EQ(World()->GetContactStack()->Count(), 2);
        int32_t runs = 0;
        g_TestLinkHook = [&](CInstance* self, CInstance* other)
        {
            if (runs++ == 0) c.change(self, other);
            // The pair's points are read after the change as well: a fixture that went is not reached.
            double points;
            TryGet(self, "phy_collision_points", ARRAY_INDEX_NONE, &points);
            TryGet(self, "phy_collision_x", 0, &points);
        };
        Dispatch();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(World()->m_pCurrentPair, nullptr);
        Frames(5);
        g_TestLinkHook = nullptr;
        EXPECT_EQ(World()->GetContactStack()->Count(), 0);
        for (b2Body* body = World()->GetWorld()->GetBodyList(); body != nullptr; body = body->GetNext())
        {
            const auto* instance = reinterpret_cast<const CInstance*>(body->GetUserData().pointer);
            ASSERT_NE(instance, nullptr);
            ASSERT_NE(instance->m_pPhysicsObject, nullptr);
            EXPECT_EQ(instance->m_pPhysicsObject->m_pBody, body);
        }
        TearDown();
        SetUp();
    }
}
