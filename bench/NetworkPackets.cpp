// Framed packets over loopback: sixteen 64-byte packets sent with network_send_packet to a server client and
// received as data events through the frame's poll, against a plain POSIX loop that sends the same framed
// bytes and reads each header and payload back.
#include "BuiltinCalls.h"
#include "Files/Base/Code_Function.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Networking/zvServer.h"
#include "Files/Networking/zvSocket.h"
#include "RatioReporter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Both sides send these same counts, so a pass moves the same bytes in each: 16 frames of 12 + 64
// bytes, 1,216 in all.
constexpr int kPackets = 16;
constexpr int kPayload = 64;

// Shared between the event handler and the benchmark's poll loop, which zeroes it before each
// batch and spins until it reaches kPackets.
int32_t s_Received = 0;
// The argument is ignored, so every event fired adds one, whatever its kind.
void Count(int32_t)
{
    ++s_Received;
}

using Bench::Builtin;
using Bench::Real;

// One thread holds both ends of the connection. All sixteen frames are sent before the first is
// read, so the batch has to fit in the kernel's socket buffers; a much larger kPackets or kPayload
// could leave send waiting with nobody reading.
void Loop_FramedPackets(benchmark::State& state)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from a{}, so the system picks a free one. getsockname writes it back
    // into a, which is the address connect uses below.
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    listen(listener, 1);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // The kernel completes the handshake for a listening socket, so connect returns before accept
    // has been called and no second thread is needed.
    connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int server = accept(listener, nullptr, nullptr);
    int one = 1;
    // Without this, Nagle's algorithm could hold back the small frames to merge them, and the loop
    // would measure that delay.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<uint8_t> payload(kPayload, 7), frame(12 + kPayload), received(kPayload);
    for (auto _ : state)
    {
        for (int i = 0; i < kPackets; ++i)
        {
            const uint32_t header[3] = {0xDEADC0DEu, 12u, uint32_t(kPayload)};
            std::memcpy(frame.data(), header, 12);
            std::memcpy(frame.data() + 12, payload.data(), kPayload);
            send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
        }
        for (int i = 0; i < kPackets; ++i)
        {
            uint32_t header[3];
            // TCP keeps no packet borders. MSG_WAITALL waits for the full 12 bytes; a short read
            // would make every later read start at the wrong byte. The header's third word then
            // gives the length of the payload read.
            recv(server, header, 12, MSG_WAITALL);
            recv(server, received.data(), header[2], MSG_WAITALL);
            benchmark::DoNotOptimize(received.data());
        }
    }
    close(client);
    close(server);
    close(listener);
}
BENCHMARK(Loop_FramedPackets);

void Network_FramedPackets(benchmark::State& state)
{
    // The benchmark library may call this function several times while it looks for an iteration
    // count; the static makes the registration happen once.
    static const bool registered = []
    {
        Network_RegisterFunctions();
        return true;
    }();
    (void)registered;
    g_NetworkFireEvent = Count;
    RValue result = Real(0);
    RValue args[3] = {Real(0), Real(0), Real(4)};
    Builtin("network_create_server_raw")(&result, nullptr, nullptr, 3, args);
    const int32_t serverSlot = int32_t(result.val);
    // The server was asked for port 0, so the port to connect to is read from the listener itself.
    const int32_t port = g_NetworkSlots[serverSlot].server->m_pListener->m_Port;
    args[0] = Real(0);
    Builtin("network_create_socket")(&result, nullptr, nullptr, 1, args);
    const int32_t client = int32_t(result.val);
    RValue host;
    RValue_SetUndefined(&host);
    ZVSetString(&host, "127.0.0.1");
    RValue connectArgs[3] = {Real(client), host, Real(port)};
    Builtin("network_connect_raw")(&result, nullptr, nullptr, 3, connectArgs);
    for (int i = 0; i < 1000 && s_Received == 0; ++i)
        Network_Tick();
    const int32_t buffer = Buffer_Create(kPayload, BUFFER_FIXED, 1);
    std::vector<uint8_t> payload(kPayload, 7);
    Buffer_GetFromIndex(buffer)->WriteBytes(payload.data(), 1, kPayload);
    // Looked up once here, so the timed loop pays for the call and not for finding the built-in by
    // name.
    TRoutine send = Builtin("network_send_packet");
    RValue sendArgs[3] = {Real(client), Real(buffer), Real(kPayload)};
    for (auto _ : state)
    {
        s_Received = 0;
        for (int i = 0; i < kPackets; ++i)
            send(&result, nullptr, nullptr, 3, sendArgs);
        // Polls until the whole batch has been counted. The limit of a million ticks ends the pass
        // if events stop coming, where a wait on the count alone would hang.
        for (int spin = 0; s_Received < kPackets && spin < 1000000; ++spin)
            Network_Tick();
    }
    RValueRelease(&host);
    Network_Shutdown();
    Buffer_Delete(buffer);
}
BENCHMARK(Network_FramedPackets);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Network", "Loop",
                                   "framed packets through the network built-ins and the frame's poll over a plain "
                                   "POSIX send/recv loop of the same bytes (goal: at most 1.5)");
}
