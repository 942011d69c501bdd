// The reliable-UDP layer between two loopback sockets, with its clock moved by the test: duplicates reach the
// game once, damaged and short datagrams are dropped, acknowledgements go out each second and clear only the
// datagrams of the peer that sent them, resends come three seconds after the last send.
#include "Files/Base/Timing.h"
#include "Platform/Crc32.h"
#include "tests/Networking/NetworkFixture.h"

#include <chrono>
#include <initializer_list>
#include <string>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
uint64_t s_Now = 0;
uint64_t Clock()
{
    return s_Now;
}

std::vector<uint8_t> Datagram(uint32_t type, uint32_t sequence, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> d(12 + body.size());
    std::memcpy(d.data() + 4, &type, 4);
    std::memcpy(d.data() + 8, &sequence, 4);
    std::copy(body.begin(), body.end(), d.begin() + 12);
    const uint32_t crc = Crc32_Bytes(d.data() + 4, d.size() - 4);
    std::memcpy(d.data(), &crc, 4);
    return d;
}

class ReliableUdp : public Loopback
{
protected:
    void SetUp() override
    {
        Loopback::SetUp();
        Crc32_InitTable();
        Rely_Reset();
        s_Now = 1000000;
        g_RelyClock = Clock;
        a = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
        b = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
        Call("network_set_config", {R(2), R(a)});
        Call("network_set_config", {R(2), R(b)});
    }
    void TearDown() override
    {
        g_RelyClock = Timing_Time;
        Loopback::TearDown();
    }
    double SendUdp(int32_t from, int32_t to, const std::vector<uint8_t>& bytes, bool framed = true)
    {
        Str host("127.0.0.1");
        return Call(framed ? "network_send_udp" : "network_send_udp_raw",
                    {R(from), host, R(SocketPort(to)), R(Buffer(bytes)), R(double(bytes.size()))});
    }
    // Ticks until the datagrams in flight have landed and been read, as the output shows: it holds every one
    // of the texts. Returns the output; capturing goes on.
    std::string AwaitLog(std::initializer_list<const char*> texts)
    {
        std::string log;
        PollUntil(
            [&]
            {
                log += testing::internal::GetCapturedStdout();
                testing::internal::CaptureStdout();
                for (const char* text : texts)
                    if (log.find(text) == std::string::npos) return false;
                return true;
            });
        return log;
    }
    int32_t a = -1, b = -1;
};
} // namespace

TEST_F(ReliableUdp, ADatagramArrivesOnceAndItsResendIsRecognised)
{
    EXPECT_EQ(SendUdp(a, b, Bytes(10)), 10);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(Events()[0].id, b);
    EXPECT_EQ(Events()[0].payload, Bytes(10));
    EXPECT_EQ(Rely_PendingCount(), 1);

    // No acknowledgement has come back (none is due yet): after three seconds the datagram goes again.
    s_Now += 3100000;
    Rely_Service();
    const std::string log = AwaitLog({"Already received packet 1 from 127.0.0.1:"});
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_NE(log.find("Already received packet 1 from 127.0.0.1:"), std::string::npos);
}

TEST_F(ReliableUdp, AcknowledgementsGoOutEachSecondAndClearWhatTheyList)
{
    SendUdp(a, b, Bytes(4));
    SendUdp(a, b, Bytes(5));
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(Rely_PendingCount(), 2);
    Network_Tick();
    EXPECT_EQ(Rely_PendingCount(), 2) << "nothing is acknowledged within the second";
    s_Now += 1100000;
    Network_Tick(); // b acknowledges both in one datagram, which is itself pending until a acknowledges it
    EXPECT_EQ(Rely_PendingCount(), 3);
    ASSERT_TRUE(PollUntil([] { return Rely_PendingCount() == 1; }));
    s_Now += 1100000;
    Network_Tick();
    ASSERT_TRUE(PollUntil([] { return Rely_PendingCount() == 1; }));
    EXPECT_EQ(Events().size(), 2u) << "acknowledgements never reach the game";
}

TEST_F(ReliableUdp, DamagedShortAndForeignDatagramsChangeNothing)
{
    SendUdp(a, b, Bytes(6));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t pendingBefore = Rely_PendingCount();

    // An acknowledgement of a's datagram from a third socket is not an acknowledgement from b.
    const int32_t stranger = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const uint32_t first = 1;
    std::vector<uint8_t> list(4);
    std::memcpy(list.data(), &first, 4);
    SendUdp(stranger, a, Datagram(2, 900, list), false);
    // One byte changed after the CRC was computed.
    std::vector<uint8_t> damaged = Datagram(1, 901, Bytes(8));
    damaged[14] ^= 0x20;
    SendUdp(stranger, b, damaged, false);
    // Shorter than the header.
    SendUdp(stranger, b, {1, 2, 3, 4, 5}, false);
    // An unknown type.
    SendUdp(stranger, b, Datagram(7, 902, Bytes(2)), false);
    const std::string log = AwaitLog({"RELY: crc on incoming packet from 127.0.0.1:",
                                      "RELY: short packet from 127.0.0.1:", "RELY: malformed packet from 127.0.0.1:"});
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(Rely_PendingCount(), pendingBefore);
    EXPECT_NE(log.find("RELY: crc on incoming packet from 127.0.0.1:"), std::string::npos);
    EXPECT_NE(log.find("RELY: short packet from 127.0.0.1:"), std::string::npos);
    EXPECT_NE(log.find("RELY: malformed packet from 127.0.0.1:"), std::string::npos);

    // An unreliable datagram of the layer is delivered from offset 8.
    SendUdp(stranger, b, Datagram(0, 0, {0xAA, 0xBB}), false);
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(Events()[1].size, 6);
}

TEST_F(ReliableUdp, AFullRingIsAcknowledgedAtOnceAndASocketTakesItsEntriesAlong)
{
    for (int i = 0; i < 254; ++i)
        SendUdp(a, b, Bytes(1, uint8_t(i)));
    ASSERT_TRUE(PollForEvents(254));
    // b acknowledged without waiting for the second to pass, and a heard it.
    ASSERT_TRUE(PollUntil([] { return Rely_PendingCount() == 1; }));
    EXPECT_EQ(Rely_PeerCount(), 2);
    Call("network_destroy", {R(b)});
    EXPECT_EQ(Rely_PendingCount(), 0);
    EXPECT_EQ(Rely_PeerCount(), 1);
    Call("network_destroy", {R(a)});
    EXPECT_EQ(Rely_PeerCount(), 0);
}

TEST_F(ReliableUdp, NumberedDatagramsGoOutCheckedAndOnlyTheOldestIsResentEachFrame)
{
    // A plain UDP socket listens in for the layer's datagrams.
    const int peer = socket(AF_INET, SOCK_DGRAM, 0);
    m_Posix.push_back(peer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    getsockname(peer, reinterpret_cast<sockaddr*>(&at), &length);
    timeval t{0, 200000};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    const auto next = [&]
    {
        std::vector<uint8_t> d(2048);
        const ssize_t n = recv(peer, d.data(), d.size(), 0);
        d.resize(n > 0 ? size_t(n) : 0);
        return d;
    };
    Str host("127.0.0.1");
    const auto send = [&](const std::vector<uint8_t>& bytes) {
        return Call("network_send_udp", {R(a), host, R(ntohs(at.sin_port)), R(Buffer(bytes)), R(double(bytes.size()))});
    };

    EXPECT_EQ(send(Bytes(10)), 10);
    EXPECT_EQ(send(Bytes(3, 9)), 3);
    const std::vector<uint8_t> first = next(), second = next();
    EXPECT_EQ(first, Datagram(1, 1, Bytes(10))) << "CRC of bytes 4 on, type 1, number 1, then the payload";
    EXPECT_EQ(second, Datagram(1, 2, Bytes(3, 9)));

    // Both are overdue: each frame resends one, oldest first, and a resent one waits another three seconds.
    s_Now += 3000001;
    const std::vector<std::vector<uint8_t>> expected[] = {{first}, {second}, {}};
    for (const auto& resent : expected)
    {
        Rely_Service();
        std::vector<std::vector<uint8_t>> got;
        for (std::vector<uint8_t> d = next(); !d.empty(); d = next())
            got.push_back(d);
        EXPECT_EQ(got, resent);
    }
    s_Now += 3000001;
    Rely_Service();
    EXPECT_EQ(next(), first);
}

TEST_F(ReliableUdp, ALayerTurnedOffSendsNothingMoreAndTurnedOnAgainGoesOnWhereItWas)
{
    SendUdp(a, b, Bytes(4));
    ASSERT_TRUE(PollForEvents(1));
    // Both ends turn the layer off before anything is acknowledged: a's datagram and b's acknowledgement wait.
    Call("network_set_config", {R(3), R(a)});
    Call("network_set_config", {R(3), R(b)});
    for (int i = 0; i < 4; ++i)
    {
        s_Now += 3100000;
        PollUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Events().size(), 1u) << "a resend or an acknowledgement reached a game as a plain datagram";
    EXPECT_EQ(Rely_PendingCount(), 1);

    // On again, the layer resends what waited, and b, which kept its count, takes it for the copy it is.
    Call("network_set_config", {R(2), R(a)});
    Call("network_set_config", {R(2), R(b)});
    s_Now += 3100000;
    Network_Tick();
    const std::string log = AwaitLog({"Already received packet 1 from 127.0.0.1:"});
    EXPECT_NE(log.find("Already received packet 1 from 127.0.0.1:"), std::string::npos);
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(ReliableUdp, ADatagramSentToAnotherAddressOfThePeerIsClearedByItsAcknowledgement)
{
    // b answers from 127.0.0.1, the address its routing picks, whatever address a sent to.
    Str alias("127.0.0.2");
    EXPECT_EQ(Call("network_send_udp", {R(a), alias, R(SocketPort(b)), R(Buffer(Bytes(4))), R(4)}), 4);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(Events()[0].ip, "127.0.0.1");
    std::string log;
    for (int i = 0; i < 8; ++i)
    {
        s_Now += 1100000;
        PollUntil([] { return false; }, std::chrono::milliseconds(30));
        log += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
    }
    EXPECT_EQ(log.find("Already received packet 1 from"), std::string::npos)
        << "b's acknowledgement left a's datagram pending, and it was resent\n"
        << log;
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(ReliableUdp, AnAcknowledgementFromAnotherHostOnThePeersPortClearsNothing)
{
    SendUdp(a, b, Bytes(4));
    ASSERT_TRUE(PollForEvents(1));
    ASSERT_EQ(Rely_PendingCount(), 1);
    // The numbers run from 1 and the port is the peer's: all another host needs to forge its acknowledgement.
    // It is handed to a's layer as read, so that nothing goes out to that host.
    const uint32_t first = 1;
    std::vector<uint8_t> list(4);
    std::memcpy(list.data(), &first, 4);
    const std::vector<uint8_t> forged = Datagram(2, 900, list);
    int32_t length = -1;
    EXPECT_EQ(Rely_Receive(a, forged.data(), int32_t(forged.size()), "192.0.2.1", SocketPort(b), &length), nullptr);
    EXPECT_EQ(Rely_PendingCount(), 1) << "a's datagram to 127.0.0.1 was cleared by 192.0.2.1";
    Call("network_destroy", {R(a)});
}

// The layer numbers datagrams: a stream has none. A TCP socket given the layer sends network_send_udp into its
// stream framed as without it, where the layer's datagram went in its place (no frame the peer could follow) and
// was sent into the stream again every three seconds, since no stream ever acknowledges it.
TEST_F(ReliableUdp, AStreamSocketGivenTheLayerSendsAsWithoutIt)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollForEvents(1));
    const int32_t accepted = Events()[0].socket;
    Call("network_set_config", {R(2), R(client)});
    Call("network_set_config", {R(2), R(accepted)});
    EXPECT_EQ(Call("network_send_udp", {R(client), host, R(ServerPort(server)), R(Buffer(Bytes(4))), R(4)}), 16);
    EXPECT_EQ(Call("network_send_udp", {R(accepted), host, R(SocketPort(client)), R(Buffer(Bytes(6))), R(6)}), 18);
    ASSERT_TRUE(PollForEvents(3));
    EXPECT_EQ(Rely_PendingCount(), 0);
    for (int i = 0; i < 3; ++i)
    {
        s_Now += 3100000;
        PollUntil([] { return false; }, std::chrono::milliseconds(30));
    }
    ASSERT_EQ(Events().size(), 3u) << "a resend reached the stream";
    for (const Event& e : {Events()[1], Events()[2]})
        EXPECT_EQ(e.payload, Bytes(e.id == client ? 6 : 4)) << "the unit of socket " << e.id;
}

// A socket destroyed in its own data event takes its layer's state along, whatever datagrams still wait for it; a
// socket the event makes in its slot starts with none of it.
TEST_F(ReliableUdp, ASocketDestroyedInItsOwnDataEventLeavesItsSlotNothingOfItsLayer)
{
    for (int i = 0; i < 3; ++i)
        SendUdp(a, b, Bytes(4, uint8_t(i)));
    int32_t again = -1;
    OnEvent() = [&](const Event& e)
    {
        if (e.id != b || again >= 0) return;
        Call("network_destroy", {R(b)});
        again = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
        Call("network_set_config", {R(2), R(again)});
    };
    ASSERT_TRUE(PollForEvents(1));
    PollUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_EQ(Events().size(), 1u) << "a datagram of the destroyed socket reached the game";
    ASSERT_EQ(again, b) << "the new socket takes the freed slot";
    EXPECT_EQ(Rely_PeerCount(), 0);
    OnEvent() = nullptr;
    EXPECT_EQ(SendUdp(a, again, Bytes(7)), 7);
    ASSERT_TRUE(PollForEvents(2));
    PollUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[1].id, again);
    EXPECT_EQ(Events()[1].payload, Bytes(7));
}
