// The compiled game's read of one number (Game::GetReal, Game::GetGlobalReal) against a load of a plain field
// through a pointer: what every variable a script reads as a number costs. Prints each figure as a ratio of
// its baseline; the same reads through the general read and copy of a value are printed beside them. A
// built-in variable (x) is read through its getter.
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/BuiltinVariable.h"
#include "game/Game.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int32_t kSlots = 16;
constexpr int32_t kInstances = 256;
constexpr int32_t kRealSlot = 5;
constexpr int32_t kIntSlot = 6;

struct PlainObject
{
    double fields[kSlots];
};

struct World
{
    World()
    {
        GlobalInstance_Create(kSlots, kSlots);
        if (BuiltinVariable_Find("x") < 0) BuiltinVariables_Init();
        builtinVariable.id = BuiltinVariable_Find("x");
        RValue real{};
        real.kind = VALUE_REAL;
        RValue whole{};
        whole.kind = VALUE_INT32;
        for (int32_t i = 0; i < kInstances; ++i)
        {
            auto* instance = new CInstance(0.0f, 0.0f, 100001 + i, -1, false);
            real.val = i;
            whole.v32 = i;
            Variable_SetValue(instance, VARIABLE_USER_BASE + kRealSlot, ARRAY_INDEX_NONE, &real);
            Variable_SetValue(instance, VARIABLE_USER_BASE + kIntSlot, ARRAY_INDEX_NONE, &whole);
            instances.push_back(instance);
            auto* object = new PlainObject();
            for (double& field : object->fields)
                field = i;
            plain.push_back(object);
        }
        real.val = 7;
        Global_SetValue(VARIABLE_USER_BASE + kRealSlot, ARRAY_INDEX_NONE, &real);
    }
    std::vector<CInstance*> instances;
    std::vector<PlainObject*> plain;
    VariableSlotRecord realVariable{"real_variable", VARIABLE_USER_BASE + kRealSlot};
    VariableSlotRecord intVariable{"int_variable", VARIABLE_USER_BASE + kIntSlot};
    VariableSlotRecord builtinVariable{"x", -1};
};

World& TheWorld()
{
    static World world;
    return world;
}

// Keeps a read number in a register, so that neither side's load can be left out.
inline void KeepRead(double value)
{
    asm volatile("" : : "x"(value));
}

void ReadOfInstances(benchmark::State& state, const VariableSlotRecord& variable)
{
    World& world = TheWorld();
    for (auto _ : state)
        for (CInstance* instance : world.instances)
            KeepRead(Game::GetReal(instance, variable));
    state.SetItemsProcessed(state.iterations() * kInstances);
}

// The same number through the general read: a value copied out of the slot, converted, and released.
void CopyOfInstances(benchmark::State& state, const VariableSlotRecord& variable)
{
    World& world = TheWorld();
    for (auto _ : state)
        for (CInstance* instance : world.instances)
            KeepRead(Game::Get(instance, variable).Real());
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void FieldOfInstances(benchmark::State& state, int32_t index)
{
    World& world = TheWorld();
    benchmark::DoNotOptimize(index);
    for (auto _ : state)
        for (PlainObject* object : world.plain)
            KeepRead(object->fields[index]);
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void GetRealOfReal(benchmark::State& state)
{
    ReadOfInstances(state, TheWorld().realVariable);
}
void FieldOfReal(benchmark::State& state)
{
    FieldOfInstances(state, kRealSlot);
}
void GetRealOfInt32(benchmark::State& state)
{
    ReadOfInstances(state, TheWorld().intVariable);
}
// A built-in variable (x): no slot, its getter.
void GetRealOfBuiltin(benchmark::State& state)
{
    ReadOfInstances(state, TheWorld().builtinVariable);
}
void FieldOfBuiltin(benchmark::State& state)
{
    FieldOfInstances(state, 0);
}
void CopyOfReal(benchmark::State& state)
{
    CopyOfInstances(state, TheWorld().realVariable);
}
void CopyOfInt32(benchmark::State& state)
{
    CopyOfInstances(state, TheWorld().intVariable);
}
void FieldOfInt32(benchmark::State& state)
{
    FieldOfInstances(state, kIntSlot);
}

void GetRealOfGlobal(benchmark::State& state)
{
    const VariableSlotRecord& variable = TheWorld().realVariable;
    for (auto _ : state)
        for (int32_t i = 0; i < kInstances; ++i)
            KeepRead(Game::GetGlobalReal(variable));
    state.SetItemsProcessed(state.iterations() * kInstances);
}
void CopyOfGlobal(benchmark::State& state)
{
    const VariableSlotRecord& variable = TheWorld().realVariable;
    for (auto _ : state)
        for (int32_t i = 0; i < kInstances; ++i)
            KeepRead(Game::GetGlobal(variable).Real());
    state.SetItemsProcessed(state.iterations() * kInstances);
}
void FieldOfGlobal(benchmark::State& state)
{
    World& world = TheWorld();
    PlainObject* object = world.plain[7];
    int32_t index = kRealSlot;
    benchmark::DoNotOptimize(object);
    benchmark::DoNotOptimize(index);
    for (auto _ : state)
        for (int32_t i = 0; i < kInstances; ++i)
        {
            benchmark::DoNotOptimize(object);
            KeepRead(object->fields[index]);
        }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

BENCHMARK(GetRealOfReal);
BENCHMARK(FieldOfReal);
BENCHMARK(GetRealOfInt32);
BENCHMARK(FieldOfInt32);
BENCHMARK(GetRealOfGlobal);
BENCHMARK(GetRealOfBuiltin);
BENCHMARK(FieldOfBuiltin);
BENCHMARK(CopyOfReal);
BENCHMARK(CopyOfInt32);
BENCHMARK(CopyOfGlobal);
BENCHMARK(FieldOfGlobal);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "GetReal", "Field",
                                   "The game's read of one number / a plain field through a pointer:");
}
