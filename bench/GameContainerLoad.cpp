// The game's embedded container: taking it from the link record through RunnerLoadGame, against a plain read
// of the same bytes from a file. Prints embedded load / plain read.
#include "Files/Base/RunConfig.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "bench/RatioReporter.h"
#include "game/GameLink.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Main writes the embedded container to a temporary file, whose path is kept here, so both
// benchmarks work on the same bytes. The baseline opens, reads and closes that file in each
// iteration; the other loads the container and unloads it again.
std::string g_Path;

void BM_Baseline_Container(benchmark::State& state)
{
    for (auto _ : state)
    {
        FILE* f = std::fopen(g_Path.c_str(), "rb");
        // Seeking to the end gives the size for the buffer. The allocation and its release are
        // timed along with the read.
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        benchmark::DoNotOptimize(std::fread(data, 1, static_cast<size_t>(size), f));
        std::fclose(f);
        std::free(data);
    }
}
BENCHMARK(BM_Baseline_Container)->Unit(benchmark::kMicrosecond);

void BM_Embedded_Container(benchmark::State& state)
{
    for (auto _ : state)
    {
        RunnerLoadGame();
        if (LoadGame_Container() == nullptr) state.SkipWithError("the embedded container was not taken");
        benchmark::DoNotOptimize(LoadGame_ContainerSize());
        // Unloading in every iteration makes the next RunnerLoadGame start afresh.
        RunnerUnloadGame();
    }
}
BENCHMARK(BM_Embedded_Container)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    // This program runs with the game's link record.
    g_pCompiledGameLinkInit = SkarnholdGameLink_Init;
    // A second record, filled only to get the container's address and size for the file.
    CompiledGameLink link;
    SkarnholdGameLink_Init(&link);
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/gamecontainerXXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    g_Path = std::string(folder) + "/skarnhold.win";
    FILE* f = std::fopen(g_Path.c_str(), "wb");
    std::fwrite(link.pContainer, 1, link.containerSize, f);
    std::fclose(f);
    std::printf("container: %u bytes\n", link.containerSize);

    RatioReporter reporter("BM_Embedded", "BM_Baseline", "embedded container load / plain read of the same bytes:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The file goes first, because a folder can only be removed once it is empty.
    std::remove(g_Path.c_str());
    std::remove(folder);
    return 0;
}
