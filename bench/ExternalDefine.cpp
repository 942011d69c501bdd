// Defining many functions of one library, against calling one of them as many times, at a thousand and at
// sixteen thousand: a definition whose search for the loaded library grows with the definitions made before it
// shows as a ratio that grows with the count (a package of a million functions took over an hour to prepare).
// The library is a copy of the C maths library beside a game file in a folder of the benchmark's own.
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Extension/Extension.h"
#include "Files/Runtime/Paths.h"
#include "RatioReporter.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr const char* kLibrary = "mathlib.so";
const int32_t kOneReal[1] = {0};

struct GameFolder
{
    std::string folder, game;
    char* saved = nullptr;
    GameFolder()
    {
        char pattern[] = "/tmp/bench-externalXXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder = pattern;
        std::filesystem::copy_file("/lib/x86_64-linux-gnu/libm.so.6", folder + "/" + kLibrary);
        game = folder + "/game.win";
        saved = g_pGameFile;
        g_pGameFile = game.data();
        Run_ResetGameDirectory();
    }
    ~GameFolder()
    {
        External_FreeAll();
        g_pGameFile = saved;
        Run_ResetGameDirectory();
        std::filesystem::remove_all(folder);
    }
};

void Defines_Functions(benchmark::State& state)
{
    const GameFolder folder;
    const auto count = int32_t(state.range(0));
    for (auto _ : state)
    {
        for (int32_t i = 0; i < count; ++i)
            benchmark::DoNotOptimize(External_Define(kLibrary, "floor", 0, 1, kOneReal, 0));
        state.PauseTiming();
        External_FreeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(Defines_Functions)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

void Calls_Functions(benchmark::State& state)
{
    const GameFolder folder;
    const auto count = int32_t(state.range(0));
    const int32_t id = External_Define(kLibrary, "floor", 0, 1, kOneReal, 0);
    RValue argument;
    RValue_SetUndefined(&argument);
    argument.kind = VALUE_REAL;
    argument.val = 2.5;
    RValue result;
    RValue_SetUndefined(&result);
    for (auto _ : state)
        for (int32_t i = 0; i < count; ++i)
        {
            External_Call(id, 1, &argument, &result);
            benchmark::DoNotOptimize(result.val);
        }
}
BENCHMARK(Calls_Functions)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Defines", "Calls",
                                   "defining functions of one library over calling one as often (goal: the same "
                                   "ratio at every count)");
}
