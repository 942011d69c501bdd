// Giving a sprite strip of many frames its texture slots: each new slot against a plain allocation of the
// slot's record, at a few hundred and at tens of thousands of slots, so that a table whose cost per slot grows
// with its size shows as a ratio that grows with the count.
#include "Files/Graphics_API/TextureSlots.h"
#include "Platform/MemoryManager.h"
#include "RatioReporter.h"

#include <vector>

namespace
{
void Slots_Added(benchmark::State& state)
{
    const auto count = int32_t(state.range(0));
    for (auto _ : state)
    {
        for (int32_t i = 0; i < count; ++i)
            benchmark::DoNotOptimize(Texture_AddDeviceTexture(nullptr, 16, 16));
        state.PauseTiming();
        Texture_ClearTable();
        state.ResumeTiming();
    }
}
BENCHMARK(Slots_Added)->Arg(256)->Arg(32768)->Unit(benchmark::kMillisecond);

void Records_Added(benchmark::State& state)
{
    const auto count = int32_t(state.range(0));
    std::vector<void*> records(size_t(count), nullptr);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < count; ++i)
            benchmark::DoNotOptimize(records[size_t(i)] = MemoryManager::Alloc(48, __FILE__, __LINE__, true));
        state.PauseTiming();
        for (void* record : records)
            MemoryManager::Free(record);
        state.ResumeTiming();
    }
}
BENCHMARK(Records_Added)->Arg(256)->Arg(32768)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Slots", "Records",
                                   "texture slots added over plain allocations of their records (goal: the same ratio "
                                   "at every count)");
}
