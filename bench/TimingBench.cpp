// The run loop's clock against a bare monotonic clock read: Timing_Time is called several times a frame.
#include "Files/Base/Timing.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
void BM_Baseline_ClockGettime(benchmark::State& state)
{
    for (auto _ : state)
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_Baseline_ClockGettime);

void BM_TimingTime(benchmark::State& state)
{
    Timing_Init();
    for (auto _ : state)
        benchmark::DoNotOptimize(Timing_Time());
}
BENCHMARK(BM_TimingTime);
} // namespace
