// The frame's pass over the asynchronous request list while many requests wait for a worker, with a few
// results finished behind them, against ten passes over lists a tenth as long: the pass walks the list again
// after every result it hands over, and a record it has examined must be told from one it has not at every
// step, so a lookup that searches the examined records one by one makes a long list cost the square of its
// length.
#include "Files/IO/AsyncRequest.h"
#include "Files/Run/Run_Stages.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32_t kFinished = 50;

int32_t Complete(HTTP_REQ_CONTEXT*, void*, int32_t*)
{
    return 0; // fires nothing
}

void Run(benchmark::State& state, int32_t passes)
{
    const int64_t waiting = state.range(0) / passes;
    for (auto _ : state)
    {
        for (int32_t p = 0; p < passes; ++p)
        {
            for (int64_t i = 0; i < waiting; ++i)
                new HTTP_REQ_CONTEXT(nullptr, 0, Complete, nullptr, nullptr, false);
            for (int32_t i = 0; i < kFinished; ++i)
                (new HTTP_REQ_CONTEXT(nullptr, 0, Complete, nullptr, nullptr, true))->m_Status = ASYNC_STATUS_FINISHED;
            Event_DispatchAsync();
            benchmark::DoNotOptimize(g_pHttpRequests);
            Async_ClearAll();
        }
    }
}

void Long_Waiting(benchmark::State& state)
{
    Run(state, 1);
}
BENCHMARK(Long_Waiting)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void Tenths_Waiting(benchmark::State& state)
{
    Run(state, 10);
}
BENCHMARK(Tenths_Waiting)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Long", "Tenths",
                                   "One pass over a request list of many waiting requests relative to ten passes "
                                   "over lists a tenth as long (goal: about 1 for a walk as long as the list each "
                                   "time a result is handed over, and not growing with the list)");
}
