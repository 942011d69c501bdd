// The debugger's reply to a batch of buffer pages, against ten replies of a tenth of the pages each: a reply
// whose buffer grows by just what each field adds copies all it holds at every field, so one large reply costs
// many times the ten small ones, and the more so the larger it is.
#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/Debug_NetworkInterface.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> PagesRequest(int32_t buffer, uint32_t pages)
{
    std::vector<uint8_t> packet(20 + size_t(pages) * 8);
    const uint32_t head[5] = {0xBE11C0DEu, 44u, uint32_t(packet.size()), 16u, pages};
    std::memcpy(packet.data(), head, sizeof head);
    for (uint32_t i = 0; i < pages; ++i)
    {
        const uint32_t entry[2] = {uint32_t(buffer), 0u};
        std::memcpy(packet.data() + 20 + size_t(i) * 8, entry, sizeof entry);
    }
    return packet;
}

void Run(benchmark::State& state, int32_t replies)
{
    const int32_t buffer = Buffer_Create(1024, BUFFER_FIXED, 1);
    const uint32_t pages = uint32_t(state.range(0)) / uint32_t(replies);
    std::vector<uint8_t> packet = PagesRequest(buffer, pages);
    for (auto _ : state)
    {
        // A fresh reply buffer of the size the link gives each debugger.
        Buffer_Standard reply(131072, BUFFER_GROW, 1);
        for (int32_t r = 0; r < replies; ++r)
        {
            reply.Seek(0, 0);
            ProcessDebugPacket(nullptr, &reply, packet.data(), int32_t(packet.size()));
        }
        benchmark::DoNotOptimize(reply.m_Position);
    }
    Buffer_Delete(buffer);
}

void Whole_Pages(benchmark::State& state)
{
    Run(state, 1);
}
BENCHMARK(Whole_Pages)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void Tenths_Pages(benchmark::State& state)
{
    Run(state, 10);
}
BENCHMARK(Tenths_Pages)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Whole", "Tenths",
                                   "One debugger reply of many buffer pages relative to ten replies of a tenth of "
                                   "them (goal: a few times, what the large reply's fresh memory costs, and not "
                                   "growing with the square of its size)");
}
