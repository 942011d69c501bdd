// The compiled game's test of a state machine's text (Game::StateIs on fsm_state, as every unit's step asks
// several times) against a strcmp of a text held in a plain field: the test that looks at the string where it
// stands in the instance's slot, and the same test through a copy of the value (count taken and dropped).
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance.h"
#include "game/Game.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kSlots = 16;
constexpr int32_t kInstances = 256;
constexpr int32_t kStateSlot = 5;
const char* const kStates[] = {"IDLE [EXE]", "WALK [EXE]", "ATTACK [EXE]", "DIE [EXE]"};

struct PlainObject
{
    double fields[kSlots];
    const char* state;
};

struct World
{
    World()
    {
        GlobalInstance_Create(kSlots, kSlots);
        for (int32_t i = 0; i < kInstances; ++i)
        {
            auto* instance = new CInstance(0.0f, 0.0f, 100001 + i, -1, false);
            RValue text{};
            ZVCreateString(&text, kStates[i % 4]);
            Variable_SetValue(instance, VARIABLE_USER_BASE + kStateSlot, ARRAY_INDEX_NONE, &text);
            RValueRelease(&text);
            instances.push_back(instance);
            auto* object = new PlainObject();
            object->state = strdup(kStates[i % 4]);
            plain.push_back(object);
        }
    }
    std::vector<CInstance*> instances;
    std::vector<PlainObject*> plain;
    VariableSlotRecord state{"fsm_state", VARIABLE_USER_BASE + kStateSlot};
};

World& TheWorld()
{
    static World world;
    return world;
}

void InPlace(benchmark::State& state)
{
    World& world = TheWorld();
    int32_t idle = 0;
    for (auto _ : state)
        for (CInstance* instance : world.instances)
            idle += Game::StateIs(instance, world.state, "IDLE [EXE]");
    benchmark::DoNotOptimize(idle);
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void ThroughCopy(benchmark::State& state)
{
    World& world = TheWorld();
    int32_t idle = 0;
    for (auto _ : state)
        for (CInstance* instance : world.instances)
            idle += Game::StateIs(Game::Get(instance, world.state), "IDLE [EXE]");
    benchmark::DoNotOptimize(idle);
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void Plain(benchmark::State& state)
{
    World& world = TheWorld();
    int32_t idle = 0;
    const char* name = "IDLE [EXE]";
    benchmark::DoNotOptimize(name);
    for (auto _ : state)
        for (PlainObject* object : world.plain)
            idle += std::strcmp(object->state, name) == 0;
    benchmark::DoNotOptimize(idle);
    state.SetItemsProcessed(state.iterations() * kInstances);
}

BENCHMARK(Plain)->Name("Plain/StateIsInPlace");
BENCHMARK(InPlace)->Name("Game/StateIsInPlace");
BENCHMARK(Plain)->Name("Plain/StateIsThroughCopy");
BENCHMARK(ThroughCopy)->Name("Game/StateIsThroughCopy");
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Game/", "Plain/",
                                   "The game's test of a state's text / strcmp of a plain field:");
}
