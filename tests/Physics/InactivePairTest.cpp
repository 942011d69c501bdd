// Collision events of the contacts filed in a step go only to instances that can still run events: one
// destroyed or deactivated before the dispatch, or by an earlier pair's event, takes part in no later pair.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Base/Code_Targets.h"
#include "Files/Object/Event_Class.h"
#include "Files/Physics/PhysicsContactStack.h"
#include "Files/Run/Run_Command.h"

#include <box2d/box2d.h>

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
