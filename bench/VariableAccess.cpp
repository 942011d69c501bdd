// Variable reads and writes by id against the same work on a plain field through a pointer: the cost that
// every variable access of the compiled game pays. Prints each figure as a ratio of its baseline.
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kSlots = 64;
constexpr int32_t kInstances = 256;

// The baseline object: what a hand-written runner would keep as plain fields.
struct PlainObject
{
    double m_Fields[kSlots];
};

struct World
{
    World()
    {
        g_VariableInstanceCount = kSlots;
        for (int32_t i = 0; i < kInstances; ++i)
        {
            auto* instance = new CInstance(0.0f, 0.0f, 100001 + i, -1, false);
            RValue value{};
            value.kind = VALUE_REAL;
            value.val = i;
            for (int32_t s = 0; s < kSlots; ++s)
                Variable_SetValue(instance, VARIABLE_USER_BASE + s, ARRAY_INDEX_NONE, &value);
            m_Instances.push_back(instance);
            auto* plain = new PlainObject();
            for (double& field : plain->m_Fields)
                field = i;
            m_Plain.push_back(plain);
        }
    }
    std::vector<CInstance*> m_Instances;
    std::vector<PlainObject*> m_Plain;
};

// Keeps a read value in a register. DoNotOptimize on a plain copy of a field let GCC hand the field's own
// memory to the empty barrier, so the baseline's loop loaded no field at all; a register operand needs the load.
inline void KeepRead(double value)
{
    asm volatile("" : : "x"(value));
}

World& TheWorld()
{
    static World world;
    return world;
}

void VariableRead(benchmark::State& state)
{
    World& world = TheWorld();
    int32_t id = VARIABLE_USER_BASE + 5;
    for (auto _ : state)
    {
        for (CInstance* instance : world.m_Instances)
        {
            // A fresh value for each read, as the compiled game's reads take one.
            RValue result{};
            Variable_GetValue(instance, id, ARRAY_INDEX_NONE, &result);
            KeepRead(result.val);
        }
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void FieldRead(benchmark::State& state)
{
    World& world = TheWorld();
    int32_t index = 5;
    benchmark::DoNotOptimize(index);
    for (auto _ : state)
    {
        for (PlainObject* plain : world.m_Plain)
        {
            KeepRead(plain->m_Fields[index]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void VariableWrite(benchmark::State& state)
{
    World& world = TheWorld();
    RValue value{};
    value.kind = VALUE_REAL;
    int32_t id = VARIABLE_USER_BASE + 7;
    for (auto _ : state)
    {
        value.val += 1.0;
        for (CInstance* instance : world.m_Instances)
            Variable_SetValue(instance, id, ARRAY_INDEX_NONE, &value);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void FieldWrite(benchmark::State& state)
{
    World& world = TheWorld();
    int32_t index = 7;
    benchmark::DoNotOptimize(index);
    double value = 0.0;
    for (auto _ : state)
    {
        value += 1.0;
        for (PlainObject* plain : world.m_Plain)
            plain->m_Fields[index] = value;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

BENCHMARK(VariableRead);
BENCHMARK(FieldRead);
BENCHMARK(VariableWrite);
BENCHMARK(FieldWrite);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Variable", "Field", "variable access by id / field through a pointer");
}
