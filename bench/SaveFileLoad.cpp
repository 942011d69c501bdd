// The save file read back by the game's own load, its first line followed by a damaged tail of a mebibyte:
// bars (a line filled with "|") against letters. The ratio is what the many empty fields of the bars cost
// over a tail of the same length.
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Runtime/Paths.h"
#include "Platform/Console.h"
#include "Win32/StartUp.h"
#include "bench/RatioReporter.h"
#include "bench/StartedGame.h"
#include "game/Game.h"
#include "game/GameLink.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Times the game's load script on a save file whose first line ends in a mebibyte of one repeated
// character. main starts the game, then points the save directory at a temporary folder; Load
// writes the file there and calls the script in the timed loop. The controller and the folder path
// are shared through these two statics, so both must be set before the benchmarks run.
static CInstance* s_Controller = nullptr;
static std::string s_SaveArea;

static bool StartGameOnce()
{
    if (!StartedGame_Start(40)) return false;
    s_Controller = StartedGame_Controller();
    return s_Controller != nullptr;
}

static std::string Base64(const std::string& text)
{
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3)
    {
        // The last group may hold one or two bytes; the missing ones count as zero bits.
        const size_t n = std::min<size_t>(3, text.size() - i);
        uint32_t group = 0;
        // The cast keeps a byte above 127 from being sign-extended over the bytes already in the
        // group.
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(text[i + k]) : 0u);
        // n bytes need n + 1 digits and the rest is padding: "A" gives the group 0x410000, whose
        // first two digits are both 16, so the result is "QQ==".
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

static void Load(benchmark::State& state, char tail)
{
    // The tail is joined on before encoding, so it lies inside the one Base64 line, and both
    // variants give files of equal size.
    const std::string first =
        "HEY QUIT SNOOPING!! ;) SERIOUSLY THOUGH, DON'T EDIT THIS FILE OR YOU MIGHT BLOW SOMETHING "
        "UP...OR UNLOCK THE SECRETS OF THE UNIVERSE.  ONE OF THE TWO.|1|3|0|0|" +
        std::string(size_t(1) << 20, tail);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the first load.
    std::ofstream(s_SaveArea + "DATA.QLM", std::ios::binary) << Base64(first) << "\r\n";
    for (auto _ : state)
        Game::CallScript(Script::scr_data_load, s_Controller, s_Controller);
}

static void BM_Letters(benchmark::State& state)
{
    Load(state, 'x');
}
static void BM_Bars(benchmark::State& state)
{
    Load(state, '|');
}

BENCHMARK(BM_Letters)->Name("Letters/1MiBtail")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bars)->Name("Bars/1MiBtail")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    g_pCompiledGameLinkInit = SkarnholdGameLink_Init;
    if (!StartGameOnce())
    {
        // No folder has been made yet, so this exit has nothing to remove.
        std::fprintf(stderr, "the game did not start\n");
        return 1;
    }
    // The process id keeps simultaneous runs apart. The closing slash is needed because Load
    // appends the file name directly.
    s_SaveArea =
        (std::filesystem::temp_directory_path() / ("skarnhold_bench_save_" + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(s_SaveArea);
    Run_SetSaveDirectory(s_SaveArea.c_str());
    RatioReporter reporter("Bars/", "Letters/",
                           "The save file with a first line of bars as a ratio to one of letters:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    // The error_code form reports a failed removal without throwing, so the exit status stays 0.
    std::filesystem::remove_all(s_SaveArea, error);
    return 0;
}
