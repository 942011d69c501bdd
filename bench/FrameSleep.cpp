// The frame sleep against a plain sleep of the same length: the wall ratio is how closely the frame starts on
// time, the CPU ratio what waiting out the sleep margin costs the processor on a menu that has nothing to do.
#include "Files/Base/Timing.h"
#include "RatioReporter.h"

#include <chrono>
#include <thread>

namespace
{
constexpr int64_t kFrameMicros = 16667;

void Sleep_Frame(benchmark::State& state)
{
    Timing_Init();
    for (auto _ : state)
        Timing_Sleep(kFrameMicros);
}
BENCHMARK(Sleep_Frame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void Plain_Frame(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::microseconds(kFrameMicros));
}
BENCHMARK(Plain_Frame)->Unit(benchmark::kMillisecond)->MinTime(0.5);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Sleep", "Plain",
                                   "the frame sleep over a plain sleep of one frame (goal: wall near 1, CPU near 1)");
}
