// Putting many instances on the depth-change queue (a depth set on every instance of a room, each set twice)
// against appending their pointers to a plain array, at a few hundred and at tens of thousands of instances, so
// that a queue whose cost per instance grows with its length shows as a ratio that grows with the count.
#include "Files/Run/Run_Room.h"
#include "RatioReporter.h"

#include <vector>

namespace
{
std::vector<CInstance*> MakeInstances(int32_t count)
{
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < count; ++i)
        instances.push_back(new CInstance(0, 0, 100001 + i, -1, false));
    return instances;
}

void FreeInstances(std::vector<CInstance*>& instances)
{
    for (CInstance* instance : instances)
        delete instance;
    instances.clear();
}

void Queue_Added(benchmark::State& state)
{
    std::vector<CInstance*> instances = MakeInstances(int32_t(state.range(0)));
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (CInstance* instance : instances)
                g_DepthChangeQueue.Add(instance);
        benchmark::DoNotOptimize(g_DepthChangeQueue.m_Count);
        g_DepthChangeQueue.Clear();
    }
    g_DepthChangeQueue.Free();
    FreeInstances(instances);
}
BENCHMARK(Queue_Added)->Arg(256)->Arg(32768)->Unit(benchmark::kMicrosecond);

void Array_Added(benchmark::State& state)
{
    std::vector<CInstance*> instances = MakeInstances(int32_t(state.range(0)));
    std::vector<CInstance*> array;
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (CInstance* instance : instances)
                if (pass == 0) array.push_back(instance);
        benchmark::DoNotOptimize(array.data());
        array.clear();
    }
    FreeInstances(instances);
}
BENCHMARK(Array_Added)->Arg(256)->Arg(32768)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Queue", "Array",
                                   "instances put on the depth-change queue twice over appending them to an array once "
                                   "(goal: the same ratio at every count)");
}
