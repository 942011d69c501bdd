// Large framed sends on a stream: one cut short by a peer that takes nothing ends the connection rather than
// leaving the peer a stream out of step.
#include "tests/Networking/NetworkFixture.h"

#include "Files/Base/Timing.h"

#include <sys/socket.h>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
// A socket clock that moves by a fixed step at every reading.
uint64_t s_StreamNow = 0;
uint64_t s_StreamStep = 0;
uint64_t SteppingClock()
{
    return s_StreamNow += s_StreamStep;
}

struct ClockStep
{
    explicit ClockStep(uint64_t step)
    {
        s_StreamNow = 0;
        s_StreamStep = step;
        g_SocketClock = SteppingClock;
    }
    ~ClockStep() { g_SocketClock = Timing_Time; }
};

// Everything the peer reads until the stream ends, or until it has waited two seconds for more.
std::vector<uint8_t> ReadToEnd(int fd, bool* ended)
{
    timeval t{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    std::vector<uint8_t> out;
    std::vector<uint8_t> part(1 << 16);
    for (;;)
    {
        const ssize_t r = recv(fd, part.data(), part.size(), 0);
        if (r <= 0)
        {
            *ended = r == 0;
            return out;
        }
        out.insert(out.end(), part.begin(), part.begin() + r);
    }
}
} // namespace

// A frame cut short leaves the peer a stream it can no longer follow: whatever was sent next would be read as the
// rest of the cut frame. The connection ends there, as the receiving side ends one whose frame it cannot hold: the
// peer reads the part that went and then the end, and a server's client is told gone at the next poll.
TEST_F(Loopback, AFrameCutShortByAPeerThatTakesNothingEndsTheConnection)
{
    struct Case
    {
        const char* name;
        bool serverClient; // the sender is a server's client; else a client socket
        bool udp;          // network_send_udp, which frames its payload too; else network_send_packet
    };
    const Case cases[] = {
        {"a client socket", false, false},
        {"a server's client", true, false},
        {"network_send_udp on a stream", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Events().clear();
        Str host("127.0.0.1");
        int peer = -1;
        int32_t sender = -1;
        OpenSenderToSmallWindow(c.serverClient, &sender, &peer);
        if (HasFatalFailure()) return;
        const int32_t big = Buffer_Create(32 << 20, BUFFER_FIXED, 1);
        double sent = 0;
        {
            // Five days at every reading: the peer, which reads nothing meanwhile, outlasts every wait.
            const ClockStep step(uint64_t(5) * 86400 * 1000000);
            sent = c.udp ? Call("network_send_udp", {R(sender), host, R(9), R(big), R(32 << 20)})
                         : Call("network_send_packet", {R(sender), R(big), R(32 << 20)});
        }
        if (c.udp)
            EXPECT_EQ(sent, -3) << "fewer bytes went than were asked for";
        else
        {
            ASSERT_GT(sent, 0);
            ASSERT_LT(sent, double((32 << 20) + 12)) << "the peer's window took the whole frame";
        }
        // The peer takes what came, up to the end; a send after it goes nowhere.
        bool ended = false;
        const size_t went = ReadToEnd(peer, &ended).size();
        EXPECT_TRUE(ended) << "the peer was left waiting for the rest of the frame";
        EXPECT_GT(went, 12u);
        if (!c.udp)
        {
            EXPECT_EQ(went, size_t(sent));
        }
        EXPECT_LT(Call("network_send_packet", {R(sender), R(Buffer(Bytes(5))), R(5)}), 0)
            << "a send went on in a stream whose frame was cut";
        if (c.serverClient)
        {
            ASSERT_TRUE(PollForEvents(2));
            EXPECT_EQ(Events()[1].type, 2);
            EXPECT_EQ(Events()[1].socket, sender);
            EXPECT_FALSE(g_NetworkSlots[sender].inUse);
        }
        Network_Shutdown();
        Buffer_DeleteAll();
    }
}
