// Loading a 40 MB container (mostly texture and audio bytes, like the game's) through RunnerLoadGame and
// both chunk passes, against a plain read of the same file into memory. Prints load / read.
#include "Files/Base/RunConfig.h"
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "Win32/StartUp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Set by main before the benchmarks run, since both of them open this file.
std::string g_Path;

// Appends v with its low byte first, whatever the host's byte order: 24 becomes 24, 0, 0, 0.
void Put(std::vector<uint8_t>& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// The stored length leaves out the eight bytes of tag and length. A chunk's data therefore starts
// at out.size() + 8, which is how the builder below gets its base offsets.
void Chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data)
{
    out.insert(out.end(), tag, tag + 4);
    Put(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// GEN8, 2,000 texture pages, 40 images of 512 KiB, 20 MB of audio, 5,000 strings.
std::vector<uint8_t> BuildContainer()
{
    // The four zeros hold the place of the total length, which is known only at the end.
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    std::vector<uint8_t> gen8(132, 0);
    gen8[1] = 15;
    Chunk(out, "GEN8", gen8);

    const uint32_t pages = 2000, images = 40, imageSize = 512 * 1024;
    // Offsets in the container count from its first byte, so base must be taken before the chunk
    // is appended. Here it is 8 + 140 + 8 = 156.
    uint32_t base = static_cast<uint32_t>(out.size()) + 8;
    std::vector<uint8_t> tpag;
    Put(tpag, pages);
    // The offset table comes first and the 24-byte records follow it: the first record is at 156 +
    // 4 + 8000 = 8160, the second at 8184.
    for (uint32_t i = 0; i < pages; ++i)
        Put(tpag, base + 4 + 4 * pages + 24 * i);
    for (uint32_t i = 0; i < pages; ++i)
    {
        std::vector<uint8_t> entry(24, 0);
        // Spreads the pages evenly over the images, 50 pages to each. The index stays below 40, so
        // one byte holds it.
        entry[20] = static_cast<uint8_t>(i % images);
        tpag.insert(tpag.end(), entry.begin(), entry.end());
    }
    Chunk(out, "TPAG", tpag);

    base = static_cast<uint32_t>(out.size()) + 8;
    std::vector<uint8_t> txtr;
    Put(txtr, images);
    const uint32_t records = base + 4 + 4 * images;
    for (uint32_t i = 0; i < images; ++i)
        Put(txtr, records + 8 * i);
    for (uint32_t i = 0; i < images; ++i)
    {
        Put(txtr, 0);
        // The image data begins right after the 40 records of eight bytes, and image i lies i *
        // 512 KiB further on.
        Put(txtr, records + 8 * images + imageSize * i);
    }
    // The product wraps at 32 bits and its top byte is kept, which gives varied bytes that are the
    // same on every run.
    for (uint32_t i = 0; i < images * imageSize; ++i)
        txtr.push_back(static_cast<uint8_t>(i * 2654435761u >> 24));
    Chunk(out, "TXTR", txtr);

    std::vector<uint8_t> audio(20u * 1024 * 1024);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<uint8_t>(i * 40503u >> 8);
    Chunk(out, "AUDO", audio);

    base = static_cast<uint32_t>(out.size()) + 8;
    std::vector<uint8_t> strg;
    const uint32_t strings = 5000;
    Put(strg, strings);
    // The step of 16 is the size of one string entry: four bytes of length, 11 characters and the
    // terminator. Changing the text format means changing this step too.
    for (uint32_t i = 0; i < strings; ++i)
        Put(strg, base + 4 + 4 * strings + 16 * i);
    for (uint32_t i = 0; i < strings; ++i)
    {
        // Exactly room for "s", ten digits and the terminator, as in s0000000042. The length
        // written below, 11, leaves the terminator out.
        char text[12];
        std::snprintf(text, sizeof text, "s%010u", i);
        Put(strg, 11);
        strg.insert(strg.end(), text, text + 12);
    }
    Chunk(out, "STRG", strg);

    // The total leaves out the first eight bytes, just as a chunk's length does.
    const uint32_t stored = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &stored, 4);
    return out;
}

void BM_Baseline_ReadFile(benchmark::State& state)
{
    for (auto _ : state)
    {
        FILE* f = std::fopen(g_Path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        // Allocated and freed inside the timed loop, so the baseline also pays for fresh memory on
        // each pass.
        uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        benchmark::DoNotOptimize(std::fread(data, 1, static_cast<size_t>(size), f));
        std::fclose(f);
        std::free(data);
    }
}
BENCHMARK(BM_Baseline_ReadFile)->Unit(benchmark::kMillisecond);

void BM_LoadContainer(benchmark::State& state)
{
    for (auto _ : state)
    {
        Run_SetText(&g_pGameFile, g_Path.c_str());
        RunnerLoadGame();
        // The data pass runs only if the header pass succeeded. RunnerUnloadGame follows in either
        // case, so each pass starts with nothing loaded from the last.
        const bool ok = LoadGameHeaders(LoadGame_Container(), LoadGame_ContainerSize()) && LoadGameData();
        if (!ok) state.SkipWithError("the container did not load");
        RunnerUnloadGame();
    }
}
BENCHMARK(BM_LoadContainer)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Adds up the times as they are reported, for Finalize to average. Aggregate rows such as mean
    // and median are left out, as they would count the same runs twice.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The mean over repetitions of each benchmark, by its plain name.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
            {
                // The time is in the unit the benchmark was registered with. Both use
                // milliseconds, so the ratio is free of units; giving one of them another unit
                // would skew it.
                m_Times[run.run_name.function_name] += run.GetAdjustedRealTime();
                m_Counts[run.run_name.function_name] += 1;
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double read = Mean("BM_Baseline_ReadFile");
        const double load = Mean("BM_LoadContainer");
        // If a filter leaves one benchmark out, its mean is 0 and no ratio is printed.
        if (read > 0 && load > 0) std::printf("\ncontainer load / plain read of the same file: %.2f\n", load / read);
    }

private:
    // Looking up a name that never ran inserts a count of 0, so the result is 0 and nothing is
    // divided by zero.
    double Mean(const std::string& name) { return m_Counts[name] > 0 ? m_Times[name] / m_Counts[name] : 0; }
    std::map<std::string, double> m_Times;
    std::map<std::string, int> m_Counts;
};
} // namespace

int main(int argc, char** argv)
{
    // The base tier reaches the modules above it as the runner's does.
    Run_InstallBaseHooks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    // A writable array, because mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/containerbenchXXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    g_Path = std::string(folder) + "/game.win";
    const std::vector<uint8_t> bytes = BuildContainer();
    FILE* f = std::fopen(g_Path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // With the sizes above this prints 42099712: 8 for the outer header, then 140, 56012,
    // 20972012, 20971528 and 100012 for the five chunks.
    std::printf("container: %zu bytes\n", bytes.size());

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The file goes first, since a folder can be removed only when it is empty.
    std::remove(g_Path.c_str());
    std::remove(folder);
    return 0;
}
