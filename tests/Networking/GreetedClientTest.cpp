// A game server's client between the greeting and its answer: a peer that never answers, or sends something
// else, is no client of the game's and must not keep a place, a slot or memory of the server's for it.
#include "tests/Networking/NetworkFixture.h"

#include "Files/Base/Timing.h"

#include <sys/ioctl.h>

using BuiltinCall::R;
using namespace NetTest;

namespace
{
uint64_t s_Ahead = 0;
uint64_t AheadClock()
{
    return Timing_Time() + s_Ahead;
}
struct ClockAhead
{
    ClockAhead()
    {
        s_Ahead = 0;
        g_SocketClock = AheadClock;
    }
    ~ClockAhead() { g_SocketClock = Timing_Time; }
};

int32_t Queued(int fd)
{
    int n = 0;
    ioctl(fd, FIONREAD, &n);
    return n;
}

std::vector<uint8_t> Answer()
{
    std::vector<uint8_t> out(16);
    const uint32_t words[4] = {NETWORK_ANSWER_WORD_1, NETWORK_ANSWER_WORD_2, 16, 0};
    std::memcpy(out.data(), words, 16);
    return out;
}

// Whether the peer's connection was closed by the server: what it holds is read first.
bool ClosedByServer(int fd)
{
    uint8_t byte;
    for (;;)
    {
        const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
    }
}
} // namespace

// A greeted peer that stays silent, or sends only part of its answer, or the start of a packet, gives back the
// server's one place once its answer is overdue, as a peer whose connection has died without a word would; an
// answer that came in time but waits unread still connects.
TEST_F(Loopback, AGreetedPeerThatLeavesItsAnswerOverdueGivesBackItsPlace)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> sent; // after the greeting
        bool connects;
    };
    const std::vector<uint8_t> answer = Answer();
    const Case cases[] = {
        {"silent", {}, false},
        {"part of the answer", std::vector<uint8_t>(answer.begin(), answer.begin() + 7), false},
        {"the start of a packet header", {0xDE, 0xC0, 0xAD}, false},
        {"the answer, unread when the time is past", answer, true},
    };
    const ClockAhead clock;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Events().clear();
        s_Ahead = 0;
        const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(1)}));
        ASSERT_GE(server, 0);
        const int peer = PosixConnect(ServerPort(server));
        ASSERT_TRUE(PollUntil([&] { return Queued(peer) >= 18; }));
        ASSERT_EQ(ReadN(peer, 18).size(), 18u);
        if (!c.sent.empty()) SendAll(peer, c.sent);
        for (int i = 0; i < 50 && Queued(peer) == 0 && c.connects; ++i)
            usleep(1000);
        usleep(20000);
        // Two minutes pass without a poll (the game was held), then the frames go on.
        s_Ahead += 120 * 1000000ull;
        for (int i = 0; i < 5; ++i)
            Network_Tick();
        if (c.connects)
        {
            ASSERT_EQ(Events().size(), 1u);
            EXPECT_EQ(Events()[0].type, 1);
            EXPECT_EQ(SlotsInUse(), 2);
        }
        else
        {
            EXPECT_TRUE(Events().empty());
            EXPECT_EQ(SlotsInUse(), 1) << "only the server keeps a slot";
            EXPECT_TRUE(ClosedByServer(peer));
            // The place is free: the next peer is greeted, not told "VT:BYE".
            const int next = PosixConnect(ServerPort(server));
            ASSERT_TRUE(PollUntil([&] { return Queued(next) >= 18; }));
            EXPECT_EQ(ReadN(next, 18), std::vector<uint8_t>(NETWORK_GREETING, NETWORK_GREETING + 18));
        }
        Call("network_destroy", {R(server)});
        Network_Shutdown();
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: login timed out"), std::string::npos);
    testing::internal::CaptureStdout();
}

// Within its time a greeted peer keeps its place, whatever it sent so far.
TEST_F(Loopback, AGreetedPeerKeepsItsPlaceWhileItsAnswerMayStillCome)
{
    const ClockAhead clock;
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(1)}));
    const int peer = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollUntil([&] { return Queued(peer) >= 18; }));
    ASSERT_EQ(ReadN(peer, 18).size(), 18u);
    const std::vector<uint8_t> answer = Answer();
    SendAll(peer, std::vector<uint8_t>(answer.begin(), answer.begin() + 5));
    s_Ahead += 5 * 1000000ull;
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    EXPECT_EQ(SlotsInUse(), 2);
    SendAll(peer, std::vector<uint8_t>(answer.begin() + 5, answer.end()));
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(Events()[0].type, 1);
}

// A greeted peer that sends a packet in place of its answer fails its login as soon as that shows, where the
// server waited for the whole packet (up to 64 MB held for a peer that was never a client) before it looked.
TEST_F(Loopback, AGreetedPeerThatSendsAPacketInPlaceOfItsAnswerIsDroppedAtOnce)
{
    const uint32_t headers[][3] = {
        {PACKET_MAGIC, PACKET_HEADER_SIZE, 60u << 20},
        {DEBUG_PACKET_MAGIC, DEBUG_PACKET_TAG, 60u << 20},
        {PACKET_MAGIC, PACKET_HEADER_SIZE, 4},
    };
    for (const auto& header : headers)
    {
        SCOPED_TRACE(testing::Message() << "announcing " << header[2] << " bytes");
        Events().clear();
        const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(1)}));
        const int peer = PosixConnect(ServerPort(server));
        ASSERT_TRUE(PollUntil([&] { return Queued(peer) >= 18; }));
        ASSERT_EQ(ReadN(peer, 18).size(), 18u);
        std::vector<uint8_t> bytes(12 + 100);
        std::memcpy(bytes.data(), header, 12);
        SendAll(peer, bytes);
        EXPECT_TRUE(PollUntil([] { return SlotsInUse() == 1; }, std::chrono::seconds(5)));
        EXPECT_TRUE(Events().empty());
        EXPECT_TRUE(ClosedByServer(peer));
        Call("network_destroy", {R(server)});
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: login failed"), std::string::npos);
    testing::internal::CaptureStdout();
}
