// Stages played one after another in one process: each starts from what the first started from, with nothing
// of the stages before it left behind (instances, data structures, particle systems and types, surfaces).
#include "Files/Support/DS_IdTable.h"
#include "tests/Game/GameRun.h"
#include "tests/Game/Inventory.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{
double CallByName(const char* name, std::initializer_list<Game::Value> arguments, CInstance* self)
{
    int32_t index = -1;
    if (!Code_Function_Find(name, &index)) return -1;
    std::vector<Game::Value> copies(arguments);
    std::vector<RValue*> pointers;
    for (Game::Value& c : copies)
        pointers.push_back(c.Raw());
    Game::Value result;
    ZVCallBuiltin(self, self, result.Raw(), int32_t(pointers.size()), index, pointers.data());
    return result.Real();
}

template <typename T> int32_t Live(const DsIdTable<T>& table)
{
    int32_t n = 0;
    for (int32_t i = 0; i < table.count; ++i)
        n += table.slots[i] != nullptr ? 1 : 0;
    return n;
}
} // namespace

class GameStageRepeat : public GameRun
{
protected:
    // What a stage holds at its first gameplay step, object by object and resource by resource.
    std::vector<double> Census()
    {
        CInstance* c = Controller();
        std::vector<double> counts;
        for (int32_t object = 0; object < int32_t(std::size(Inventory::kObjects)); ++object)
            counts.push_back(CallByName("instance_number", {object}, c));
        for (const char* exists : {"part_system_exists", "part_type_exists", "surface_exists"})
        {
            double n = 0;
            for (int32_t i = 0; i < 4096; ++i)
                n += CallByName(exists, {i}, c) > 0.5 ? 1 : 0;
            counts.push_back(n);
        }
        for (int32_t n : {Live(g_DsMaps), Live(g_DsLists), Live(g_DsGrids), Live(g_DsStacks), Live(g_DsQueues),
                          Live(g_DsPriorities)})
            counts.push_back(n);
        return counts;
    }
};

TEST_F(GameStageRepeat, EachStageStartsAsTheFirstDid)
{
    ASSERT_TRUE(StartBuiltStage());
    // Every stage is laid from the same random sequence, so that the opening's draws (the first spawn
    // attempt may place no one) are the same each time.
    const auto restart = [&] {
        CallByName("random_set_seed", {12345}, Controller());
        Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
        return RunUntilState("STAGE GAMEPLAY [EXE]", 20);
    };
    ASSERT_TRUE(restart());
    const std::vector<double> first = Census();
    for (int32_t stage = 1; stage <= 2; ++stage)
    {
        for (int32_t i = 0; i < 600; ++i)
            Frame();
        ASSERT_TRUE(restart()) << stage;
        const std::vector<double> again = Census();
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(again[i], first[i]) << "stage " << stage << ", entry " << i
                                          << (i < std::size(Inventory::kObjects) ? Inventory::kObjects[i] : "");
    }
}
