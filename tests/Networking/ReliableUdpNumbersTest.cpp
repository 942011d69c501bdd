// The reliable-UDP layer's sequence numbers at their limits: a peer whose counter has wrapped round to 0, and
// numbers near the top of the range.
#include "Files/Base/Timing.h"
#include "Platform/Crc32.h"
#include "tests/Networking/NetworkFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
uint64_t s_NumbersNow = 0;
uint64_t NumbersClock()
{
    return s_NumbersNow;
}

std::vector<uint8_t> Numbered(uint32_t sequence, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> d(12 + body.size());
    const uint32_t type = 1;
    std::memcpy(d.data() + 4, &type, 4);
    std::memcpy(d.data() + 8, &sequence, 4);
    std::copy(body.begin(), body.end(), d.begin() + 12);
    const uint32_t crc = Crc32_Bytes(d.data() + 4, d.size() - 4);
    std::memcpy(d.data(), &crc, 4);
    return d;
}

class ReliableUdpNumbers : public Loopback
{
protected:
    void SetUp() override
    {
        Loopback::SetUp();
        Crc32_InitTable();
        Rely_Reset();
        s_NumbersNow = 1000000;
        g_RelyClock = NumbersClock;
        receiver = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
        sender = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
        Call("network_set_config", {R(2), R(receiver)});
    }
    void TearDown() override
    {
        g_RelyClock = Timing_Time;
        Loopback::TearDown();
    }
    // The datagram as a peer's layer would number it, sent raw from a plain socket.
    void SendNumbered(uint32_t sequence, const std::vector<uint8_t>& body)
    {
        const std::vector<uint8_t> d = Numbered(sequence, body);
        Str host("127.0.0.1");
        Call("network_send_udp_raw", {R(sender), host, R(SocketPort(receiver)), R(Buffer(d)), R(double(d.size()))});
    }
    int32_t receiver = -1, sender = -1;
};
} // namespace

// A peer's counter runs through every number, 0 included once it wraps: each new number reaches the game once,
// whatever the ring of a peer that has sent fewer than it holds is filled with.
TEST_F(ReliableUdpNumbers, EveryNewNumberIsDeliveredOnceZeroAndTheLimitsIncluded)
{
    const uint32_t numbers[] = {4294967294u, 4294967295u, 0u, 1u};
    size_t expected = 0;
    for (uint32_t n : numbers)
    {
        SendNumbered(n, Bytes(3, uint8_t(n)));
        ++expected;
        ASSERT_TRUE(PollForEvents(expected)) << "number " << n << " was not delivered";
        EXPECT_EQ(Events().back().payload, Bytes(3, uint8_t(n)));
    }
    // Each sent again is a duplicate.
    for (uint32_t n : numbers)
        SendNumbered(n, Bytes(3, uint8_t(n)));
    std::string log;
    ASSERT_TRUE(PollUntil(
        [&]
        {
            log += testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            return log.find("Already received packet 1 from") != std::string::npos;
        }));
    EXPECT_EQ(Events().size(), expected);
    EXPECT_NE(log.find("Already received packet 0 from"), std::string::npos);
}

// Numbered datagrams from ever new addresses, and sends to a peer that never acknowledges: the socket keeps
// a bounded number of each, giving up the oldest, and what is recent still works.
TEST_F(ReliableUdpNumbers, PeersAndUnacknowledgedDatagramsAreBoundedPerSocket)
{
    const std::vector<uint8_t> datagram = Numbered(7, Bytes(2));
    int32_t length = 0;
    for (int32_t port = 1; port <= RELY_PEER_LIMIT + 500; ++port)
        ASSERT_NE(Rely_Receive(receiver, datagram.data(), int32_t(datagram.size()), "10.1.2.3", port, &length),
                  nullptr);
    EXPECT_LE(Rely_PeerCount(), RELY_PEER_LIMIT);
    // The newest peer is still known: its number again is a duplicate.
    EXPECT_EQ(Rely_Receive(receiver, datagram.data(), int32_t(datagram.size()), "10.1.2.3", RELY_PEER_LIMIT + 500,
                           &length),
              nullptr);

    // Nothing listens where these go, so nothing is ever acknowledged.
    const int peer = socket(AF_INET, SOCK_DGRAM, 0);
    m_Posix.push_back(peer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t size = sizeof at;
    getsockname(peer, reinterpret_cast<sockaddr*>(&at), &size);
    Str host("127.0.0.1");
    const int32_t payload = Buffer(Bytes(16));
    // The peer reads what arrives (and answers nothing), so that its queue never fills. A send the system
    // refuses for the moment (-2: its buffers are full, on a loaded machine) is kept for resending like any
    // other, so it still counts against the bound.
    int32_t taken = 0;
    uint8_t drained[64];
    for (int32_t i = 0; i < RELY_PENDING_LIMIT + 300; ++i)
    {
        const double sent = Call("network_send_udp", {R(receiver), host, R(ntohs(at.sin_port)), R(payload), R(16)});
        ASSERT_TRUE(sent == 16 || sent == -2) << "send " << i << " answered " << sent;
        taken += sent == 16 ? 1 : 0;
        while (recv(peer, drained, sizeof drained, MSG_DONTWAIT) > 0)
        {
        }
        if (sent == -2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(taken, RELY_PENDING_LIMIT) << "the system took most of the sends";
    EXPECT_LE(Rely_PendingCount(), RELY_PENDING_LIMIT + 1) << "the socket's datagrams, and at most one acknowledgement";
    EXPECT_GE(Rely_PendingCount(), RELY_PENDING_LIMIT);
}

// A payload larger than any datagram can carry is refused by every send: nothing of it is kept for resending,
// while a send that fits is kept as ever.
TEST_F(ReliableUdpNumbers, ADatagramTooLargeToSendIsNotKeptForResending)
{
    Str host("127.0.0.1");
    const int32_t large = Buffer(Bytes(70000));
    EXPECT_EQ(Call("network_send_udp", {R(receiver), host, R(SocketPort(sender)), R(large), R(70000)}), -2);
    EXPECT_EQ(Rely_PendingCount(), 0);
    EXPECT_EQ(Call("network_send_udp", {R(receiver), host, R(SocketPort(sender)), R(large), R(1000)}), 1000);
    EXPECT_EQ(Rely_PendingCount(), 1);
}

// A host that names no address, or a port that names none, cannot be sent to, now or by any resend: nothing is
// kept for resending, which would look the name up again every few seconds in the middle of a frame, or fail
// every three seconds for ever.
TEST_F(ReliableUdpNumbers, ADatagramToAHostOrPortThatNamesNoneIsNotKeptForResending)
{
    // (A name that no lookup answers takes the same way; the empty one fails without asking the network.)
    const int32_t payload = Buffer(Bytes(10));
    Str empty("");
    EXPECT_LT(Call("network_send_udp", {R(receiver), empty, R(SocketPort(sender)), R(payload), R(10)}), 0);
    EXPECT_EQ(Rely_PendingCount(), 0);
    // A port that names none: one past either end of the range, one past 32 bits, and 0, which no datagram can
    // be sent to.
    for (double port : {0.0, -1.0, 65536.0, 70000.0, 4294967296.0 + 5000})
    {
        Str host("127.0.0.1");
        EXPECT_LT(Call("network_send_udp", {R(receiver), host, R(port), R(payload), R(10)}), 0) << port;
        EXPECT_EQ(Rely_PendingCount(), 0) << "a datagram to port " << port << " waits to be resent";
    }
}

// An acknowledgement can be lost as well as the datagram: the peer then sends the datagram again, and the
// copy, not delivered a second time, is acknowledged again so that the peer stops resending it.
TEST_F(ReliableUdpNumbers, ADuplicateIsAcknowledgedAgainSinceItsAcknowledgementWasLost)
{
    // The acknowledgements reach the sending socket, which has no layer, as data events of the whole datagram.
    const auto acknowledgementsOf = [&](uint32_t number)
    {
        int32_t count = 0;
        for (const Event& e : Events())
        {
            if (e.id != sender || e.payload.size() < 12 || e.payload[4] != 2) continue;
            for (size_t at = 12; at + 4 <= e.payload.size(); at += 4)
            {
                uint32_t listed = 0;
                std::memcpy(&listed, e.payload.data() + at, 4);
                count += listed == number ? 1 : 0;
            }
        }
        return count;
    };
    SendNumbered(5, Bytes(4));
    ASSERT_TRUE(PollForEvents(1));
    s_NumbersNow += 1100000;
    ASSERT_TRUE(PollUntil([&] { return acknowledgementsOf(5) == 1; }));
    // That acknowledgement is taken as lost: the datagram comes again.
    SendNumbered(5, Bytes(4));
    std::string log;
    ASSERT_TRUE(PollUntil(
        [&]
        {
            log += testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            return log.find("Already received packet 5 from") != std::string::npos;
        }));
    s_NumbersNow += 1100000;
    EXPECT_TRUE(PollUntil([&] { return acknowledgementsOf(5) == 2; })) << "the copy was never acknowledged";
    int32_t delivered = 0;
    for (const Event& e : Events())
        delivered += e.id == receiver ? 1 : 0;
    EXPECT_EQ(delivered, 1);
}

// A peer may outlive the pass that sent to it (a game change in this process while the other game runs on): the
// next pass numbers its datagrams on from where this one stopped, so that none of them is taken for a copy of an
// earlier one and dropped, as a numbering that started at 1 again would have them.
TEST_F(ReliableUdpNumbers, TheNextPassNumbersOnFromTheOneBefore)
{
    // The number of the datagram that the reliable socket sends to the plain one, as the plain one gets it.
    const auto numberSent = [&]
    {
        Events().clear();
        Str host("127.0.0.1");
        Call("network_send_udp", {R(receiver), host, R(SocketPort(sender)), R(Buffer(Bytes(4))), R(4)});
        uint32_t number = 0;
        if (PollForEvents(1) && Events()[0].payload.size() >= 12) std::memcpy(&number, Events()[0].payload.data() + 8, 4);
        return number;
    };
    const uint32_t first = numberSent();
    ASSERT_NE(first, 0u);
    Network_Shutdown();
    EXPECT_EQ(Rely_PendingCount(), 0);
    EXPECT_EQ(Rely_PeerCount(), 0);
    receiver = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    sender = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    Call("network_set_config", {R(2), R(receiver)});
    EXPECT_GT(numberSent(), first);
}

// An acknowledgement drops the waiting datagrams whose numbers it lists, in whatever order it lists them and
// whatever else it lists, and no other: a long list is matched in one walk of the waiting datagrams.
TEST_F(ReliableUdpNumbers, AnAcknowledgementDropsJustTheDatagramsItLists)
{
    Str host("127.0.0.1");
    std::vector<uint32_t> sent;
    for (int i = 0; i < 3; ++i)
    {
        Call("network_send_udp", {R(receiver), host, R(SocketPort(sender)), R(Buffer(Bytes(4))), R(4)});
        ASSERT_TRUE(PollForEvents(size_t(i) + 1));
        uint32_t number = 0;
        std::memcpy(&number, Events().back().payload.data() + 8, 4);
        sent.push_back(number);
    }
    ASSERT_EQ(Rely_PendingCount(), 3);
    std::vector<uint8_t> list;
    for (uint32_t number : {sent[2], 7777777u, sent[0], sent[2]})
    {
        list.resize(list.size() + 4);
        std::memcpy(list.data() + list.size() - 4, &number, 4);
    }
    std::vector<uint8_t> ack = Numbered(9000, list);
    ack[4] = 2;
    const uint32_t crc = Crc32_Bytes(ack.data() + 4, ack.size() - 4);
    std::memcpy(ack.data(), &crc, 4);
    Call("network_send_udp_raw", {R(sender), host, R(SocketPort(receiver)), R(Buffer(ack)), R(double(ack.size()))});
    ASSERT_TRUE(PollUntil([] { return Rely_PendingCount() == 1; }));
    // What is left is the one it did not list: it is the one resent once its three seconds are up (beside the
    // acknowledgement of the acknowledgement, which goes out as well).
    Events().clear();
    s_NumbersNow += 3100000;
    std::vector<uint32_t> resent;
    ASSERT_TRUE(PollUntil(
        [&]
        {
            resent.clear();
            for (const Event& e : Events())
                if (e.payload.size() >= 12 && e.payload[4] == 1)
                {
                    uint32_t number = 0;
                    std::memcpy(&number, e.payload.data() + 8, 4);
                    resent.push_back(number);
                }
            return !resent.empty();
        }));
    EXPECT_EQ(resent, std::vector<uint32_t>{sent[1]});
}

// The clock runs on while a frame does its work: an acknowledgement that the frame's service sends is stamped a
// moment after the service began, and is still three seconds from its resend, not one that is overdue.
TEST_F(ReliableUdpNumbers, AnAcknowledgementIsNotResentByTheFrameThatSentIt)
{
    g_RelyClock = [] { return s_NumbersNow++; };
    const auto acknowledgements = [&]
    {
        int32_t count = 0;
        for (const Event& e : Events())
            count += e.id == sender && e.payload.size() >= 12 && e.payload[4] == 2 ? 1 : 0;
        return count;
    };
    SendNumbered(5, Bytes(4));
    ASSERT_TRUE(PollForEvents(1));
    s_NumbersNow += 1100000;
    ASSERT_TRUE(PollUntil([&] { return acknowledgements() > 0; }));
    PollUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(acknowledgements(), 1) << "the acknowledgement went out twice at once";
}

// A peer may outlive this process and hear from its next run on the same port (a game started again): it still
// holds the numbers that this run sent, and would take the next run's datagrams of the same numbers for copies,
// drop them and acknowledge them, so that they were never resent. Each run numbers from a start of its own.
// The test runs this executable twice for it; each run reports the number of its first datagram.
class ReliableUdpProcess : public Loopback
{
};

TEST_F(ReliableUdpProcess, EachRunOfTheProcessNumbersFromAStartOfItsOwn)
{
    if (std::getenv("SKARNHOLD_RELY_FIRST_NUMBER") != nullptr)
    {
        const int32_t reliable = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
        const int32_t plain = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
        Call("network_set_config", {R(2), R(reliable)});
        Str host("127.0.0.1");
        Call("network_send_udp", {R(reliable), host, R(SocketPort(plain)), R(Buffer(Bytes(4))), R(4)});
        ASSERT_TRUE(PollForEvents(1));
        ASSERT_GE(Events()[0].payload.size(), 12u);
        uint32_t number = 0;
        std::memcpy(&number, Events()[0].payload.data() + 8, 4);
        std::fprintf(stderr, "first number %u\n", number);
        return;
    }
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    ASSERT_FALSE(error);
    const auto firstNumber = [&]() -> std::string
    {
        const std::string command = "SKARNHOLD_RELY_FIRST_NUMBER=1 '" + self +
                                    "' --gtest_filter=ReliableUdpProcess.EachRunOfTheProcessNumbersFromAStartOfItsOwn"
                                    " 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char chunk[512];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
                output.append(chunk, n);
            pclose(pipe);
        }
        const size_t at = output.find("first number ");
        return at == std::string::npos ? "none" : output.substr(at + 13, output.find('\n', at) - at - 13);
    };
    const std::string first = firstNumber(), second = firstNumber();
    ASSERT_NE(first, "none");
    ASSERT_NE(second, "none");
    EXPECT_NE(first, second) << "both runs numbered their first datagram " << first;
}
