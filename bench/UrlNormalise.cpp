// The folding of doubled slashes in an address of two million slashes against a copy of the same text alone: an
// address comes from game code, so its length is not ours to choose.
#include "RatioReporter.h"

#include "Files/Function/Zuvo_Functions.h"

#include <string>

namespace
{
const std::string& Address()
{
    static const std::string address = "http://x" + std::string(2000000, '/') + "a";
    return address;
}

void FoldUrlSlashes(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string text = Address();
        Url_Normalise(text.data());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Address().size()));
}

void CopyUrlSlashes(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string text = Address();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Address().size()));
}

BENCHMARK(FoldUrlSlashes)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyUrlSlashes)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Fold", "Copy", "slash folding time / copy time");
}
