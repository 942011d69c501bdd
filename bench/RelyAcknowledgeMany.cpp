// A reliable-UDP acknowledgement that lists many numbers, taken by a socket whose datagrams wait to be
// acknowledged, against a numbered data datagram of the same size: when every listed number is looked for
// among all the waiting datagrams, one acknowledgement of a peer costs their product, and a peer that sends
// large ones holds the frame.
#include "BuiltinCalls.h"
#include "Files/Base/Code_Function.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/Network_Functions.h"
#include "Platform/Console.h"
#include "Platform/Crc32.h"
#include "RatioReporter.h"

#include <cstring>
#include <vector>

namespace
{
// As many numbers as a datagram of about 64 KB lists.
constexpr uint32_t kListed = 16000;
// More numbers than the ring of a peer remembers: each comes back as a new one.
constexpr uint32_t kRounds = 300;

using Bench::Builtin;
using Bench::Real;

std::vector<uint8_t> Datagram(uint32_t type, uint32_t sequence, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> d(12 + body.size());
    std::memcpy(d.data() + 4, &type, 4);
    std::memcpy(d.data() + 8, &sequence, 4);
    std::memcpy(d.data() + 12, body.data(), body.size());
    const uint32_t crc = Crc32_Bytes(d.data() + 4, d.size() - 4);
    std::memcpy(d.data(), &crc, 4);
    return d;
}

double Call(const char* name, std::vector<RValue> args)
{
    RValue result = Real(0);
    Builtin(name)(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result.val;
}

// A reliable socket with its whole bound of datagrams sent to a port where nothing answers.
int32_t WaitingSocket()
{
    static const bool registered = []
    {
        Network_RegisterFunctions();
        Crc32_InitTable();
        return true;
    }();
    (void)registered;
    Console_SetQuiet(true);
    const int32_t socket = int32_t(Call("network_create_socket_ext", {Real(1), Real(0)}));
    Call("network_set_config", {Real(2), Real(socket)});
    const int32_t buffer = Buffer_Create(16, BUFFER_FIXED, 1);
    for (int32_t i = 0; i < RELY_PENDING_LIMIT; ++i)
        Rely_Send(socket, "127.0.0.1", 9, buffer, 16);
    Buffer_Delete(buffer);
    return socket;
}

void Run(benchmark::State& state, uint32_t type)
{
    const int32_t socket = WaitingSocket();
    // Numbers that no waiting datagram has, so that every one is looked for to the end.
    std::vector<uint8_t> list(size_t(kListed) * 4);
    for (uint32_t i = 0; i < kListed; ++i)
    {
        const uint32_t number = 0x80000000u + i;
        std::memcpy(list.data() + size_t(i) * 4, &number, 4);
    }
    std::vector<std::vector<uint8_t>> datagrams;
    for (uint32_t r = 0; r < kRounds; ++r)
        datagrams.push_back(Datagram(type, 0x40000000u + r, list));
    size_t next = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t>& d = datagrams[next];
        next = (next + 1) % datagrams.size();
        int32_t length = 0;
        benchmark::DoNotOptimize(Rely_Receive(socket, d.data(), int32_t(d.size()), "127.0.0.1", 9, &length));
    }
    Network_Shutdown();
    Console_SetQuiet(false);
}

void Acknowledgement_Listing(benchmark::State& state)
{
    Run(state, 2);
}
BENCHMARK(Acknowledgement_Listing)->Unit(benchmark::kMicrosecond);

void Data_Listing(benchmark::State& state)
{
    Run(state, 1);
}
BENCHMARK(Data_Listing)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Acknowledgement", "Data",
                                   "a reliable-UDP acknowledgement of 16,000 numbers taken while 1024 datagrams "
                                   "wait, over a data datagram of the same size (goal: a few times, not the "
                                   "product of the two counts)");
}
