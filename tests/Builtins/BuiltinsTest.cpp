// Every built-in of the runner's table, called on a started runner with numbers that no game should pass but
// any game can: NaN, the infinities, ±1e20, the 32-bit limits and just past them. Each number goes into every
// argument at once and into each argument alone beside zeros (which name the container's resources), a
// variadic built-in gets a few counts of it. The test passes when every call returns; the sanitized build
// makes each conversion that the numbers reach without a check a failure of its own.
#include "tests/Builtins/BuiltinWorld.h"

#include "Files/Code/Code_Compiled.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using Fixture::Real;

namespace
{

// The runner starts with the first test and stops after the last, before the process ends.
class RunnerStop : public ::testing::Environment
{
public:
    void TearDown() override { BuiltinWorld::Stop(); }
};
const ::testing::Environment* const kStop = ::testing::AddGlobalTestEnvironment(new RunnerStop);

class BuiltinTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(BuiltinWorld::Start(&why)) << why;
    }
};

TEST_F(BuiltinTable, TheExcludedBuiltinsAreInTheTableEachOnce)
{
    std::set<std::string> seen;
    for (const BuiltinWorld::Excluded& e : BuiltinWorld::kExcluded)
    {
        EXPECT_TRUE(seen.insert(e.name).second) << e.name << " is excluded twice";
        EXPECT_GE(BuiltinWorld::Find(e.name), 0) << e.name << " is excluded but not in the table";
    }
}

TEST_F(BuiltinTable, EveryBuiltinTakesHostileNumbersInEachArgument)
{
    const std::vector<double>& hostile = BuiltinWorld::HostileNumbers();
    for (int32_t index = 0; index < g_FunctionCount; ++index)
    {
        const BuiltinFunctionEntry& entry = g_pFunctions[index];
        if (BuiltinWorld::ExclusionReason(entry.m_Name) != nullptr || entry.m_pFunction == nullptr) continue;
        SCOPED_TRACE(entry.m_Name);
        const std::vector<int32_t> counts = entry.m_ArgumentCount >= 0 ? std::vector<int32_t>{entry.m_ArgumentCount}
                                                                       : std::vector<int32_t>{0, 1, 2, 3, 5};
        for (const int32_t count : counts)
            for (const double number : hostile)
            {
                // All of them at once: the first check a built-in makes meets the number.
                std::vector<RValue> arguments(size_t(count), Real(number));
                BuiltinWorld::Call(index, BuiltinWorld::Self(), arguments.data(), count);
                // One at a time beside zeros, which name the resources at index 0: the later arguments are
                // reached as well.
                for (int32_t at = 0; at < count && count > 1; ++at)
                {
                    std::vector<RValue> one(size_t(count), Real(0));
                    one[size_t(at)] = Real(number);
                    BuiltinWorld::Call(index, BuiltinWorld::Self(), one.data(), count);
                }
            }
    }
    EXPECT_EQ(g_Running, 1) << "the game still runs";
}

// Assigning the room being played to itself, twice, leaves its live instances findable by their ids.
TEST_F(BuiltinTable, AssigningARoomTwiceKeepsTheLiveInstancesFindable)
{
    CInstance* live = BuiltinWorld::Self();
    const int32_t id = live->m_ID;
    const int32_t assign = BuiltinWorld::Find("room_assign");
    const RValue rooms[2] = {Real(0), Real(0)};
    BuiltinWorld::Call(assign, live, rooms, 2);
    BuiltinWorld::Call(assign, live, rooms, 2);
    EXPECT_EQ(g_InstanceIdMap.Find(id), live);
}

// An assignment in the body of a with-statement over an object replaces the asset of the room being played again
// and again while the walk goes on: the walk stays on the room's own instances, and their ids keep naming them.
TEST_F(BuiltinTable, ARoomAssignedInsideAWithOverItsInstancesLeavesTheWalkOnLiveInstances)
{
    CInstance* live = BuiltinWorld::Self();
    const int32_t assign = BuiltinWorld::Find("room_assign");
    const int32_t exists = BuiltinWorld::Find("instance_exists");
    const RValue rooms[2] = {Real(0), Real(0)};
    BuiltinWorld::Call(assign, live, rooms, 2);
    EXPECT_EQ(Room_Data(0)->m_Active.m_pFirst, nullptr) << "the assigned room holds instances before it is entered";
    CInstance* self = live;
    CInstance* other = live;
    WithIterator walk;
    int32_t visited = 0;
    if (WithIteratorBegin(&walk, &self, &other, 1) > 0) // obj_wall: the room's
        do
        {
            ++visited;
            const RValue id[1] = {Real(self->m_ID)};
            BuiltinWorld::Call(assign, self, rooms, 2);
            BuiltinWorld::Call(exists, self, id, 1);
        } while (WithIteratorNext(&walk, &self));
    WithIteratorEnd(&walk, &self, &other);
    EXPECT_EQ(visited, 4) << "the room's own walls alone";
    BuiltinWorld::Frame();
    EXPECT_EQ(g_InstanceIdMap.Find(live->m_ID), live);
    for (int32_t id = 100002; id <= 100005; ++id)
        ASSERT_NE(g_InstanceIdMap.Find(id), nullptr) << id;
}

} // namespace
