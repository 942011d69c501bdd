// Sockets and servers over 127.0.0.1: framing on the wire, delivery units, the greeting handshake, refusals,
// UDP senders, non-blocking connects and sockets destroyed inside their own events.
#include "tests/Networking/NetworkFixture.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Platform/MemoryManager.h"

#include <arpa/inet.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
// Whether the kernel holds an established connection on 127.0.0.1 from port `local` to port `remote`.
bool Established(int32_t local, int32_t remote)
{
    char entry[64];
    std::snprintf(entry, sizeof entry, "0100007F:%04X 0100007F:%04X 01 ", unsigned(local), unsigned(remote));
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);)
        if (line.find(entry) != std::string::npos) return true;
    return false;
}

// Polls the kernel's table until the connection is (or is no longer) established, for a minute at most.
bool AwaitEstablished(int32_t local, int32_t remote, bool established)
{
    for (int i = 0; i < 6000 && Established(local, remote) != established; ++i)
        usleep(10000);
    return Established(local, remote) == established;
}

// A peer that takes nothing and goes after twenty seconds, so that a send that would never give up ends all the
// same; Gone tells whether it had gone already.
class PeerThatGoesLater
{
public:
    explicit PeerThatGoesLater(int fd)
        : m_Thread(
              [this, fd]
              {
                  for (int i = 0; i < 2000 && !m_Done; ++i)
                      usleep(10000);
                  m_Gone = true;
                  close(fd);
              })
    {
    }
    ~PeerThatGoesLater()
    {
        m_Done = true;
        m_Thread.join();
    }
    bool Gone() const { return m_Gone; }

private:
    std::atomic<bool> m_Done{false}, m_Gone{false};
    std::thread m_Thread;
};
} // namespace

TEST_F(Loopback, APacketGoesOutWithItsTwelveByteFrameAndCountsIt)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    ASSERT_GE(server, 0);
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const Event connected = Events()[0];
    EXPECT_EQ(connected.type, 1);
    EXPECT_EQ(connected.id, server);
    EXPECT_EQ(connected.ip, "127.0.0.1");
    const std::vector<uint8_t> payload = Bytes(10);
    EXPECT_EQ(Call("network_send_packet", {R(connected.socket), R(Buffer(payload)), R(10)}), 22);
    const std::vector<uint8_t> wire = ReadN(fd, 22);
    ASSERT_EQ(wire.size(), 22u);
    const std::vector<uint8_t> header = {0xDE, 0xC0, 0xAD, 0xDE, 12, 0, 0, 0, 10, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(wire.begin(), wire.begin() + 12), header);
    EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 12, wire.end()), payload);

    // A count larger than the buffer holds sends only what it holds.
    EXPECT_EQ(Call("network_send_raw", {R(connected.socket), R(Buffer(Bytes(4))), R(4000)}), 4);
    EXPECT_EQ(ReadN(fd, 4), Bytes(4));
}

// A buffer made larger by a resize holds its new bytes (zeros until written), and a send of its size sends them.
TEST_F(Loopback, ABufferGrownByAResizeSendsAllItHolds)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t client = Events()[0].socket;
    const int32_t buffer = Buffer(Bytes(4));
    Buffer_GetFromIndex(buffer)->Resize(8);
    std::vector<uint8_t> grown = Bytes(4);
    grown.resize(8, 0);
    EXPECT_EQ(Call("network_send_raw", {R(client), R(buffer), R(8)}), 8);
    EXPECT_EQ(ReadN(fd, 8), grown);
    EXPECT_EQ(Call("network_send_packet", {R(client), R(buffer), R(8)}), 20);
    EXPECT_EQ(ReadN(fd, 20), Framed(grown));

    // The same through the reliable-UDP layer.
    const int32_t udp = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    Call("network_set_config", {R(2), R(udp)});
    Str host("127.0.0.1");
    EXPECT_EQ(Call("network_send_udp", {R(udp), host, R(SocketPort(udp)), R(buffer), R(8)}), 8);
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(Events()[1].payload, grown);
}

// A payload whose frame would pass the 32-bit range (a buffer of 2 GB) is refused whole: the framed sends, with
// and without the reliable-UDP layer, answer an error, put nothing on the wire and keep nothing for resending.
TEST_F(Loopback, APayloadWhoseFramePassesThe32BitRangeIsRefusedWithNothingSent)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t client = Events()[0].socket;
    const int32_t udp = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    // Fresh zero pages: the buffer costs no memory until something writes or copies it.
    const int32_t size = INT32_MAX - 1;
    const int32_t big = Buffer_Create(size, BUFFER_FIXED, 1);
    ASSERT_EQ(Buffer_GetFromIndex(big)->m_Size, size);
    Str host("127.0.0.1");

    EXPECT_LT(Call("network_send_packet", {R(client), R(big), R(size)}), 0);
    EXPECT_EQ(Call("network_send_packet", {R(client), R(Buffer(Bytes(3))), R(3)}), 15);
    EXPECT_EQ(ReadN(fd, 15), Framed(Bytes(3))) << "the stream lost its frame";

    // The receiver takes plain datagrams: an empty one sent in place of the payload would be an event.
    const int32_t receiver = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    EXPECT_LT(Call("network_send_udp", {R(udp), host, R(SocketPort(receiver)), R(big), R(size)}), 0);
    Call("network_set_config", {R(2), R(udp)});
    EXPECT_LT(Call("network_send_udp", {R(udp), host, R(SocketPort(receiver)), R(big), R(size)}), 0);
    EXPECT_EQ(Rely_PendingCount(), 0) << "kept for resending";
    for (int i = 0; i < 20; ++i)
    {
        Network_Tick();
        usleep(500);
    }
    EXPECT_EQ(Events().size(), 1u) << "a datagram went out in place of the refused one";
}

TEST_F(Loopback, ReceivedUnitsFollowTheFramesWhateverTheReadsBring)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t client = Events()[0].socket;

    // Two packets in one write arrive as two events in one poll.
    std::vector<uint8_t> two = Framed(Bytes(5, 1));
    const std::vector<uint8_t> second = Framed(Bytes(7, 50));
    two.insert(two.end(), second.begin(), second.end());
    SendAll(fd, two);
    ASSERT_TRUE(PollForEvents(3));
    EXPECT_EQ(Events()[1].payload, Bytes(5, 1));
    EXPECT_EQ(Events()[2].payload, Bytes(7, 50));
    EXPECT_EQ(Events()[1].type, 3);
    EXPECT_EQ(Events()[1].id, client);

    // A packet split inside its payload is completed by a later poll.
    const std::vector<uint8_t> whole = Framed(Bytes(40, 3));
    SendAll(fd, std::vector<uint8_t>(whole.begin(), whole.begin() + 20));
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    EXPECT_EQ(Events().size(), 3u);
    SendAll(fd, std::vector<uint8_t>(whole.begin() + 20, whole.end()));
    ASSERT_TRUE(PollForEvents(4));
    EXPECT_EQ(Events()[3].payload, Bytes(40, 3));

    // 100 KB through a 4 KB receive buffer arrives as one unit.
    const std::vector<uint8_t> big = Bytes(100000, 9);
    SendAll(fd, Framed(big));
    ASSERT_TRUE(PollForEvents(5));
    EXPECT_EQ(Events()[4].size, 100000);
    EXPECT_EQ(Events()[4].payload, big);

    // Bytes without a known header come as they were read.
    SendAll(fd, {'h', 'e', 'l', 'l', 'o'});
    ASSERT_TRUE(PollForEvents(6));
    EXPECT_EQ(Events()[5].payload, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // The data event's buffer is gone afterwards.
    EXPECT_EQ(Buffer_GetFromIndex(Events()[5].buffer), nullptr);
}

TEST_F(Loopback, AFrameThatAnnouncesTooMuchDropsTheConnection)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const uint32_t words[3] = {0xDEADC0DEu, 12u, 0xFFFFFFF0u};
    std::vector<uint8_t> header(12);
    std::memcpy(header.data(), words, 12);
    SendAll(fd, header);
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(Events()[1].type, 2);
    EXPECT_EQ(Events()[1].id, server);
    EXPECT_TRUE(ReadN(fd, 1).empty()) << "the runner closed its end";
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused, connection dropped"), std::string::npos);
    testing::internal::CaptureStdout();
}

// A header alone takes no room for the length it announces: the room grows with the bytes that come, so that
// peers sending headers of large frames and nothing more cannot make the game hold their lengths. The frame,
// once its bytes have come, still arrives as one unit.
TEST_F(Loopback, AFrameTakesRoomOnlyAsItsBytesCome)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(8)}));
    std::vector<int> peers;
    for (int i = 0; i < 4; ++i)
        peers.push_back(PosixConnect(ServerPort(server)));
    ASSERT_TRUE(PollForEvents(peers.size()));
    const int32_t before = MemoryManager::BytesInUse();
    const std::vector<uint8_t> big = Bytes(1 << 20, 5);
    const std::vector<uint8_t> frame = Framed(big);
    for (int fd : peers)
    {
        std::vector<uint8_t> header = Framed({});
        const uint32_t announced = 48u << 20;
        std::memcpy(header.data() + 8, &announced, 4);
        header.resize(100, 7);
        SendAll(fd, header);
    }
    SendAll(peers[0], std::vector<uint8_t>(frame.begin(), frame.begin() + 100));
    for (int i = 0; i < 20; ++i)
    {
        Network_Tick();
        usleep(500);
    }
    EXPECT_LT(MemoryManager::BytesInUse() - before, 1 << 20) << "the announced lengths were taken";

    // A megabyte frame cut inside its header and then every 64 KB, polled between the parts.
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(peers.size() + 1));
    const int32_t client = Events().back().socket;
    for (size_t at = 0; at < frame.size();)
    {
        const size_t end = std::min(frame.size(), at == 0 ? 5 : at + 65536);
        SendAll(fd, std::vector<uint8_t>(frame.begin() + long(at), frame.begin() + long(end)));
        at = end;
        for (int k = 0; k < 3; ++k)
            Network_Tick();
    }
    ASSERT_TRUE(PollForEvents(peers.size() + 2));
    EXPECT_EQ(Events().back().id, client);
    EXPECT_EQ(Events().back().payload, big);
    EXPECT_EQ(g_NetworkSlots[client].socket->m_ReceiveCapacity, int32_t(frame.size()));
}

namespace
{
std::atomic<long> s_FloodEvents{0};
void CountFloodEvent(int32_t)
{
    ++s_FloodEvents;
}
} // namespace

// A peer that sends faster than the game takes its events: each poll hands out what had come when it began, and
// the rest, every frame of it whole, in the polls after.
TEST_F(Loopback, APeerThatNeverPausesLetsEachPollEnd)
{
    for (const bool atServer : {true, false})
    {
        SCOPED_TRACE(atServer ? "a server's client" : "a plain client");
        Events().clear();
        int fd = -1;
        int32_t receiver = -1;
        if (atServer)
        {
            const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
            fd = PosixConnect(ServerPort(server));
            ASSERT_TRUE(PollForEvents(1));
            receiver = Events()[0].socket;
        }
        else
        {
            const int listener = socket(AF_INET, SOCK_STREAM, 0);
            m_Posix.push_back(listener);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            ASSERT_EQ(listen(listener, 1), 0);
            receiver = int32_t(Call("network_create_socket", {R(0)}));
            Str host("127.0.0.1");
            ASSERT_EQ(Call("network_connect_raw", {R(receiver), host, R(LocalPort(listener))}), 0);
            fd = accept(listener, nullptr, nullptr);
            ASSERT_GE(fd, 0);
            m_Posix.push_back(fd);
        }
        // Small windows keep what one poll finds queued, and what is left to drain, small.
        const int window = 65536;
        setsockopt(g_NetworkSlots[receiver].socket->m_Handle, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &window, sizeof window);
        std::vector<uint8_t> chunk;
        for (int i = 0; i < 1024; ++i)
        {
            const std::vector<uint8_t> frame = Framed(Bytes(4, uint8_t(i)));
            chunk.insert(chunk.end(), frame.begin(), frame.end());
        }
        std::atomic<bool> stop{false}, flooding{true};
        std::atomic<long> sent{0};
        const auto floodTime = std::chrono::seconds(10);
        std::thread flooder(
            [&]
            {
                const auto end = std::chrono::steady_clock::now() + floodTime;
                while (!stop && std::chrono::steady_clock::now() < end)
                    if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) == ssize_t(chunk.size())) sent += 1024;
                flooding = false;
            });
        s_FloodEvents = 0;
        g_NetworkFireEvent = CountFloodEvent;
        usleep(20000);
        Network_Tick();
        const bool peerStillSending = flooding;
        stop = true;
        const bool drained = PollUntil([&] { return !flooding && s_FloodEvents == sent; });
        flooder.join();
        g_NetworkFireEvent = Record;
        EXPECT_TRUE(peerStillSending) << "the poll went on for as long as the peer sent";
        EXPECT_TRUE(drained) << s_FloodEvents << " units for " << sent << " frames";
        Network_Shutdown();
        for (int posix : m_Posix)
            close(posix);
        m_Posix.clear();
    }
}

// Bytes that start like a frame header wait for the rest of it; a peer that closes instead has sent them as they
// are, and they reach the game before the connection's end, at a server and at a plain client alike.
TEST_F(Loopback, TheStartOfAHeaderThatNeverCompletesIsDeliveredWhenThePeerCloses)
{
    const std::vector<std::vector<uint8_t>> starts = {{0xDE}, {0xDE, 0xC0, 0xAD, 0xDE, 12, 0}, {0xDE, 0xC0, 0x11}};
    for (const std::vector<uint8_t>& start : starts)
    {
        SCOPED_TRACE(start.size());
        Events().clear();
        const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
        const int fd = PosixConnect(ServerPort(server));
        ASSERT_TRUE(PollForEvents(1));
        SendAll(fd, start);
        for (int i = 0; i < 3; ++i)
            Network_Tick();
        close(fd);
        m_Posix.pop_back();
        ASSERT_TRUE(PollForEvents(2));
        ASSERT_EQ(Events().size(), 3u) << "the bytes came before the end";
        EXPECT_EQ(Events()[1].type, 3);
        EXPECT_EQ(Events()[1].payload, start);
        EXPECT_EQ(Events()[2].type, 2);

        // The same bytes from the server's side reach a plain client when the server lets it go.
        Events().clear();
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        Str host("127.0.0.1");
        ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(server))}), 0);
        ASSERT_TRUE(PollForEvents(1));
        const int32_t accepted = Events()[0].socket;
        Call("network_send_raw", {R(accepted), R(Buffer(start)), R(double(start.size()))});
        for (int i = 0; i < 3; ++i)
            Network_Tick();
        Call("network_destroy", {R(accepted)});
        ASSERT_TRUE(PollForEvents(2)) << "the client lost the bytes";
        EXPECT_EQ(Events()[1].type, 3);
        EXPECT_EQ(Events()[1].id, client);
        EXPECT_EQ(Events()[1].payload, start);
        Call("network_destroy", {R(client)});
        Call("network_destroy", {R(server)});
    }
}

TEST_F(Loopback, TheHandshakeConnectsBothSidesAndPacketsFlowBothWays)
{
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    ASSERT_GE(client, 0);
    Str host("127.0.0.1");
    EXPECT_EQ(Call("network_connect", {R(client), host, R(ServerPort(server))}), 0);
    // The server's connect event fired while the client waited for the confirmation.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].type, 1);
    const int32_t accepted = Events()[0].socket;
    EXPECT_EQ(Call("network_send_packet", {R(client), R(Buffer(Bytes(10))), R(10)}), 22);
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(Events()[1].id, accepted);
    EXPECT_EQ(Events()[1].size, 10);
    EXPECT_EQ(Call("network_send_packet", {R(accepted), R(Buffer(Bytes(3, 77))), R(3)}), 15);
    ASSERT_TRUE(PollForEvents(3));
    EXPECT_EQ(Events()[2].id, client);
    EXPECT_EQ(Events()[2].payload, Bytes(3, 77));
    EXPECT_EQ(Events()[2].ip, "127.0.0.1");

    // The client going is seen by the server.
    EXPECT_EQ(Call("network_destroy", {R(client)}), -1);
    ASSERT_TRUE(PollForEvents(4));
    EXPECT_EQ(Events()[3].type, 2);
    EXPECT_EQ(Events()[3].socket, accepted);
}

TEST_F(Loopback, AClientThatAnswersTheGreetingWronglyIsDroppedWithoutAnEvent)
{
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    PollUntil([&] { return g_NetworkSlots[server].server->m_ClientCount == 1; });
    EXPECT_EQ(ReadN(fd, 18).size(), 18u);
    SendAll(fd, std::vector<uint8_t>(16, 0x41));
    PollUntil([&] { return g_NetworkSlots[server].server->m_ClientCount == 0; });
    EXPECT_EQ(g_NetworkSlots[server].server->m_ClientCount, 0);
    EXPECT_TRUE(Events().empty());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: login failed\n"), std::string::npos);
    testing::internal::CaptureStdout();
}

TEST_F(Loopback, AServerAtItsMaximumSaysByeAndTakesANewClientOnceOneLeaves)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(1)}));
    const int first = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int second = PosixConnect(ServerPort(server));
    const std::vector<uint8_t> bye = {'V', 'T', ':', 'B', 'Y', 'E'};
    PollUntil([&] {
        int n = 0;
        ioctl(second, FIONREAD, &n);
        return n >= 6;
    });
    EXPECT_EQ(ReadN(second, 6), bye);
    EXPECT_EQ(Events().size(), 1u);
    close(first);
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(Events()[1].type, 2);
    PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(3));
    EXPECT_EQ(Events()[2].type, 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Client Refused: 127.0.0.1\n"), std::string::npos);
    testing::internal::CaptureStdout();
}

TEST_F(Loopback, AClientGoneBeforeItsGreetingGivesBackItsPlaceAndItsSlot)
{
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(1)}));
    // Connected and reset before the server's poll: the greeting cannot be sent. The server's side of the
    // connection is established in the kernel before the reset, and gone once the reset has reached it.
    const int gone = PosixConnect(ServerPort(server));
    const int32_t goneFrom = LocalPort(gone);
    ASSERT_TRUE(AwaitEstablished(ServerPort(server), goneFrom, true)) << "the server's side never established";
    const linger reset{1, 0};
    setsockopt(gone, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(gone);
    m_Posix.erase(std::find(m_Posix.begin(), m_Posix.end(), gone));
    ASSERT_TRUE(AwaitEstablished(ServerPort(server), goneFrom, false)) << "the reset never reached the server's side";
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("send error"), std::string::npos);
    testing::internal::CaptureStdout();
    int32_t slotsInUse = 0;
    for (const NetworkSlot& slot : g_NetworkSlots)
        slotsInUse += slot.inUse;
    EXPECT_EQ(slotsInUse, 1) << "only the server keeps a slot";

    // The server's one place is free again: the next client is greeted, not refused.
    const int next = PosixConnect(ServerPort(server));
    PollUntil([&] {
        int n = 0;
        ioctl(next, FIONREAD, &n);
        return n >= 18;
    });
    EXPECT_EQ(ReadN(next, 18), std::vector<uint8_t>(NETWORK_GREETING, NETWORK_GREETING + 18));
    EXPECT_TRUE(Events().empty());
}

TEST_F(Loopback, UdpDatagramsReportTheirSender)
{
    const int32_t a = int32_t(Call("network_create_socket", {R(1)}));
    const int32_t b = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Str host("localhost");
    EXPECT_EQ(Call("network_send_udp", {R(a), host, R(SocketPort(b)), R(Buffer(Bytes(5))), R(5)}), 17);
    EXPECT_EQ(Call("network_send_udp_raw", {R(a), host, R(SocketPort(b)), R(Buffer(Bytes(3, 9))), R(3)}), 3);
    ASSERT_TRUE(PollForEvents(2));
    for (const Event& e : Events())
    {
        EXPECT_EQ(e.type, 3);
        EXPECT_EQ(e.id, b);
        EXPECT_EQ(e.ip, "127.0.0.1");
        EXPECT_EQ(e.port, SocketPort(a));
    }
    EXPECT_EQ(Events()[0].payload, Bytes(5));
    EXPECT_EQ(Events()[1].payload, Bytes(3, 9));

    // A UDP server hears datagrams under its own id, with the sender in its fields.
    const int32_t server = int32_t(Call("network_create_server", {R(1), R(0), R(4)}));
    EXPECT_EQ(Call("network_send_udp", {R(a), host, R(ServerPort(server)), R(Buffer(Bytes(2))), R(2)}), 14);
    ASSERT_TRUE(PollForEvents(3));
    EXPECT_EQ(Events()[2].id, server);
    EXPECT_EQ(Events()[2].port, SocketPort(a));
    EXPECT_EQ(Events()[2].payload, Bytes(2));
}

TEST_F(Loopback, NonBlockingConnectsReportTheirOutcomeInALaterFrame)
{
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    EXPECT_EQ(Call("network_set_config", {R(0), R(300)}), 0);
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    EXPECT_EQ(Call("network_connect", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollUntil([&] {
        for (const Event& e : Events())
            if (e.type == 4) return true;
        return false;
    }));
    const Event* result = nullptr;
    for (const Event& e : Events())
        if (e.type == 4) result = &e;
    EXPECT_EQ(result->socket, client);
    EXPECT_EQ(result->succeeded, 1);

    // Nothing listens on a port just freed: the time-out reports failure.
    const int32_t probe = int32_t(Call("network_create_server_raw", {R(0), R(0), R(1)}));
    const int32_t deadPort = ServerPort(probe);
    Call("network_destroy", {R(probe)});
    Events().clear();
    const int32_t lonely = int32_t(Call("network_create_socket", {R(0)}));
    EXPECT_EQ(Call("network_connect_raw", {R(lonely), host, R(deadPort)}), 0);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(Events()[0].type, 4);
    EXPECT_EQ(Events()[0].succeeded, 0);
    EXPECT_EQ(g_NetworkSlots[lonely].socket->m_Handle, INVALID_SOCKET);
}

namespace
{
// A socket clock that moves five days at every reading; the peer is dropped after 40 readings (200 days, past
// every time-out a socket holds), so that a send that never gives up ends all the same.
constexpr uint64_t kFiveDays = uint64_t(5) * 86400 * 1000000;
uint64_t s_SocketNow = 0;
int32_t s_SocketReadings = 0;
int s_SilentPeer = -1;
uint64_t MovingClock()
{
    if (++s_SocketReadings == 40 && s_SilentPeer >= 0)
    {
        close(s_SilentPeer);
        s_SilentPeer = -1;
    }
    return s_SocketNow += kFiveDays;
}
} // namespace

// A send to a peer that takes nothing waits out the socket's send time-out, the longest ones included: from 2^31 ms
// up the wait was read as a negative number and the send never gave up.
TEST_F(Loopback, ASendToAPeerThatTakesNothingGivesUpAfterTheLongestTimeOuts)
{
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    const int listener = SmallWindowListener();
    ASSERT_GE(listener, 0);
    m_Posix.push_back(listener);
    const int32_t port = LocalPort(listener);
    const int32_t payload = Buffer_Create(64 << 20, BUFFER_FIXED, 1);
    Str host("127.0.0.1");
    for (const double timeout : {2147483648.0, 4294967295.0})
    {
        SCOPED_TRACE(testing::Message() << "send time-out " << timeout << " ms");
        Events().clear();
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        EXPECT_EQ(Call("network_connect_raw", {R(client), host, R(port)}), 0);
        ASSERT_TRUE(PollForEvents(1));
        ASSERT_EQ(Events()[0].succeeded, 1);
        s_SilentPeer = accept(listener, nullptr, nullptr);
        ASSERT_GE(s_SilentPeer, 0);
        Call("network_set_timeout", {R(client), R(120), R(timeout)});
        s_SocketNow = 0;
        s_SocketReadings = 0;
        g_SocketClock = MovingClock;
        const double sent = Call("network_send_raw", {R(client), R(payload), R(64 << 20)});
        g_SocketClock = Timing_Time;
        const double days = double(s_SocketReadings - 1) * 5;
        EXPECT_GT(sent, 0);
        EXPECT_LT(sent, 64 << 20);
        EXPECT_GE(days * 86400000.0, timeout) << "gave up before the time-out";
        EXPECT_LE(days * 86400000.0, timeout + 2 * 5 * 86400000.0) << "waited past the time-out";
        if (s_SilentPeer >= 0) close(s_SilentPeer);
        s_SilentPeer = -1;
        Call("network_destroy", {R(client)});
    }
}

// A send time-out of 0 is the system's "wait without end" on a handle that waits in its sends (a client connected
// in blocking mode, a server's client): a send to a peer that takes nothing held the frame until the peer went.
TEST_F(Loopback, ASendTimeOutOfZeroStillGivesUpOnAPeerThatTakesNothing)
{
    const int listener = SmallWindowListener();
    ASSERT_GE(listener, 0);
    m_Posix.push_back(listener);
    Str host("127.0.0.1");
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(LocalPort(listener))}), 0);
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(Call("network_set_timeout", {R(client), R(120), R(0)}), 0);
    const PeerThatGoesLater guard(peer);
    const int32_t payload = Buffer_Create(64 << 20, BUFFER_FIXED, 1);
    const double sent = Call("network_send_raw", {R(client), R(payload), R(64 << 20)});
    EXPECT_FALSE(guard.Gone()) << "the send waited for the peer to go";
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 64 << 20);
}

// A UDP send on a stream goes into the stream, as on any stream the address is ignored: it gives up on a peer
// that takes nothing as the stream's own sends do, where it waited, with a send time-out of 0, until the peer went.
TEST_F(Loopback, AUdpSendOnAStreamGivesUpOnAPeerThatTakesNothing)
{
    struct Case
    {
        const char* name;
        bool serverClient; // the sending socket is a server's client; else a client connected in blocking mode
        const char* send;
    };
    const Case cases[] = {
        {"a client connected in blocking mode", false, "network_send_udp_raw"},
        {"a server's client", true, "network_send_udp"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Str host("127.0.0.1");
        int peer = -1;
        int32_t sender = -1;
        OpenSenderToSmallWindow(c.serverClient, &sender, &peer);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Call("network_set_timeout", {R(sender), R(120), R(0)}), 0);
        const double sent = [&]
        {
            const PeerThatGoesLater guard(peer);
            const int32_t payload = Buffer_Create(64 << 20, BUFFER_FIXED, 1);
            const double answer = Call(c.send, {R(sender), host, R(9), R(payload), R(64 << 20)});
            EXPECT_FALSE(guard.Gone()) << "the send waited for the peer to go";
            return answer;
        }();
        EXPECT_EQ(sent, -3) << "fewer bytes went than were asked for";
        Network_Shutdown();
        Buffer_DeleteAll();
    }
}

TEST_F(Loopback, ASocketDestroyedInsideItsOwnDataEventIsFreedAfterThePoll)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    OnEvent() = [this](const Event& e) {
        if (e.type == 3) Call("network_destroy", {R(e.id)});
    };
    std::vector<uint8_t> two = Framed(Bytes(5));
    const std::vector<uint8_t> second = Framed(Bytes(6));
    two.insert(two.end(), second.begin(), second.end());
    SendAll(fd, two);
    ASSERT_TRUE(PollForEvents(2));
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    ASSERT_EQ(Events().size(), 2u) << "nothing is delivered from a destroyed socket";
    EXPECT_EQ(Events()[1].size, 5);

    // The same for a server destroyed in its client's event, and for a client socket destroying itself.
    const int32_t other = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    ASSERT_EQ(Call("network_connect", {R(client), host, R(ServerPort(other))}), 0);
    OnEvent() = [this, other](const Event& e) {
        if (e.type == 3) Call("network_destroy", {R(other)});
    };
    Call("network_send_packet", {R(client), R(Buffer(Bytes(4))), R(4)});
    ASSERT_TRUE(PollForEvents(4));
    EXPECT_FALSE(g_NetworkSlots[other].inUse);
}

TEST_F(Loopback, MisuseIsReportedAndTouchesNothingOutsideTheTable)
{
    Str host("127.0.0.1");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        double result;
    };
    const Case cases[] = {
        {"network_set_config", {R(5), R(1)}, -1},
        {"network_destroy", {R(2000)}, -1},
        {"network_destroy", {R(-3)}, -1},
        {"network_send_packet", {R(-5), R(0), R(4)}, -1},
        {"network_send_packet", {R(1023), R(0), R(4)}, -1},
        {"network_send_raw", {R(4096), R(0), R(4)}, -1},
        {"network_connect", {R(5000), host, R(80)}, -1},
        {"network_connect_raw", {R(77), host, R(80)}, -1},
        {"network_set_timeout", {R(9999), R(1), R(1)}, 0},
        {"network_create_server", {R(0), R(0), R(2000)}, -1},
        {"network_create_server", {R(0), R(0), R(0)}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
    EXPECT_EQ(BuiltinCall::Call("network_resolve", {host}).Text(), "127.0.0.1");
    Str localhost("localhost");
    EXPECT_EQ(BuiltinCall::Call("network_resolve", {localhost}).Text(), "127.0.0.1");
    Str bad("");
    EXPECT_EQ(BuiltinCall::Call("network_resolve", {bad}).Text(), "");
    Call("network_set_config", {R(5), R(1)});
    EXPECT_NE(LastError().find("network_set_config : unknown parameter"), std::string::npos);
    Call("network_connect", {R(-1), host, R(80)});
    EXPECT_NE(LastError().find("Illegal socket index"), std::string::npos);
    Call("network_connect", {R(0), R(1), R(80)});
    EXPECT_NE(LastError().find("Illegal argument type"), std::string::npos);

    struct Message
    {
        const char* name;
        std::vector<RValue> args;
        const char* text;
    };
    const Message messages[] = {
        {"network_create_server", {R(0), R(0), R(1015)},
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {"network_create_server_raw", {R(0), R(0), R(0)}, "Maximum number of clients for server cannot be less than 1"},
        {"network_create_socket", {R(2)}, "Error: Bluetooth not yet implemented"},
        {"network_send_broadcast", {R(0), R(9), R(4321), R(4)}, "Illegal Buffer ID"},
        {"network_receive_packet", {R(0), R(4321), R(4)}, "Illegal Buffer ID"},
        {"network_set_config", {R(1), host}, "Illegal argument type"},
        {"network_create_socket", {R(0), R(0), R(0)}, "Illegal argument count"},
    };
    for (const Message& m : messages)
    {
        Call("network_set_config", {R(5), R(1)});
        Call(m.name, m.args);
        EXPECT_NE(LastError().find(m.text), std::string::npos) << m.name << ": " << LastError();
    }
    // A port already taken: the slot is given back and the result is -1.
    const int32_t holder = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    ASSERT_GE(holder, 0);
    int32_t before = 0;
    for (const NetworkSlot& slot : g_NetworkSlots)
        before += slot.inUse;
    EXPECT_EQ(Call("network_create_socket_ext", {R(1), R(SocketPort(holder))}), -1);
    int32_t after = 0;
    for (const NetworkSlot& slot : g_NetworkSlots)
        after += slot.inUse;
    EXPECT_EQ(after, before);
    // The largest maximum is allowed.
    EXPECT_GE(Call("network_create_server", {R(0), R(0), R(1014)}), 0);
}

TEST_F(Loopback, ABufferTheGameMakesInADataEventOutlivesTheEvent)
{
    const int32_t a = int32_t(Call("network_create_socket", {R(1)}));
    const int32_t b = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    ASSERT_GE(b, 0);
    // The game deletes the event's buffer and makes one of its own, which takes the freed index.
    int32_t made = -1, eventBuffer = -1;
    OnEvent() = [&](const Event& e) {
        eventBuffer = e.buffer;
        Buffer_Delete(e.buffer);
        made = Buffer_Create(8, BUFFER_GROW, 1);
    };
    Str host("127.0.0.1");
    Call("network_send_udp", {R(a), host, R(SocketPort(b)), R(Buffer(Bytes(5))), R(5)});
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(made, eventBuffer) << "the freed index is taken again";
    EXPECT_NE(Buffer_GetFromIndex(made), nullptr) << "the game's own buffer was deleted after the event";
}

TEST_F(Loopback, AMapTheGameMakesInPlaceOfTheEventMapIsNotTakenForIt)
{
    const int32_t a = int32_t(Call("network_create_socket", {R(1)}));
    const int32_t b = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    ASSERT_GE(b, 0);
    // In the first event the game destroys the event's map and makes one of its own, which may take the
    // freed index and even the freed memory.
    int32_t made = -1;
    OnEvent() = [&](const Event&) {
        if (made >= 0) return;
        DsMap_Destroy(g_AsyncLoad);
        made = CreateDsMapFromPairs(1, "mine", 7.0, nullptr);
    };
    Str host("127.0.0.1");
    Call("network_send_udp", {R(a), host, R(SocketPort(b)), R(Buffer(Bytes(5))), R(5)});
    Call("network_send_udp", {R(a), host, R(SocketPort(b)), R(Buffer(Bytes(3))), R(3)});
    ASSERT_TRUE(PollForEvents(2));
    ASSERT_NE(DsMap_FromIndex(made), nullptr);
    EXPECT_EQ(MapReal(DsMap_FromIndex(made), "mine"), 7) << "the game's map was emptied for the next event";
    EXPECT_EQ(MapReal(DsMap_FromIndex(made), "type"), -1) << "the game's map was filled with the next event";
    EXPECT_EQ(Events()[1].size, 3);
}

TEST_F(Loopback, AServerDestroyedWhileAClientIsGreetedLeavesTheGameNothingOfIt)
{
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollUntil([&] { return g_NetworkSlots[server].server->m_ClientCount == 1; }));
    EXPECT_EQ(ReadN(fd, 18).size(), 18u);
    Call("network_destroy", {R(server)});
    // The client answers the greeting of a server that is gone, then sends a packet.
    uint8_t answer[16];
    const uint32_t words[4] = {NETWORK_ANSWER_WORD_1, NETWORK_ANSWER_WORD_2, 16, 0};
    std::memcpy(answer, words, 16);
    std::vector<uint8_t> sent(answer, answer + 16);
    const std::vector<uint8_t> packet = Framed(Bytes(4));
    sent.insert(sent.end(), packet.begin(), packet.end());
    // A closed end may refuse the bytes: that is the point.
    (void)send(fd, sent.data(), sent.size(), MSG_NOSIGNAL);
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    for (const Event& e : Events())
        ADD_FAILURE() << "event type " << e.type << " of socket " << e.id << " size " << e.size;
    for (const NetworkSlot& slot : g_NetworkSlots)
        EXPECT_FALSE(slot.inUse) << "the greeted client keeps a slot";
    EXPECT_TRUE(ReadN(fd, 1).empty()) << "the client's end is closed";
}

// A client's answer to the greeting is a unit of its own, however the stream cuts it: a packet sent right
// behind it in the same read reaches the game, and an answer cut in two is read whole before it is judged.
TEST_F(Loopback, TheGreetingAnswerIsReadAsAUnitOfItsOwnWhateverTheReadsBring)
{
    uint8_t answer[16];
    const uint32_t words[4] = {NETWORK_ANSWER_WORD_1, NETWORK_ANSWER_WORD_2, 16, 0};
    std::memcpy(answer, words, 16);
    const std::vector<uint8_t> packet = Framed(Bytes(4, 9));
    struct Case
    {
        const char* name;
        size_t firstPart; // bytes of the answer in the first send; the rest goes with the packet
    } cases[] = {{"answer and packet in one send", 16}, {"answer cut after 8 bytes", 8}, {"answer cut after 13 bytes", 13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Events().clear();
        const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
        const int fd = PosixConnect(ServerPort(server));
        ASSERT_TRUE(PollUntil([&] { return g_NetworkSlots[server].server->m_ClientCount == 1; }));
        ASSERT_EQ(ReadN(fd, 18).size(), 18u);
        const size_t cut = c.firstPart < 16 ? c.firstPart : 0;
        std::vector<uint8_t> rest(answer + cut, answer + 16);
        rest.insert(rest.end(), packet.begin(), packet.end());
        if (cut > 0)
        {
            SendAll(fd, std::vector<uint8_t>(answer, answer + cut));
            for (int i = 0; i < 3; ++i)
                Network_Tick();
        }
        SendAll(fd, rest);
        ASSERT_TRUE(PollForEvents(2));
        for (int i = 0; i < 5; ++i)
            Network_Tick();
        ASSERT_EQ(Events().size(), 2u);
        EXPECT_EQ(Events()[0].type, 1) << "the client is connected";
        EXPECT_EQ(Events()[1].type, 3);
        EXPECT_EQ(Events()[1].payload, Bytes(4, 9));
        EXPECT_EQ(ReadN(fd, 12).size(), 12u) << "the confirmation came";
        Call("network_destroy", {R(server)});
    }
}

// With -networkdebug a framed send logs its payload and a delivery the unit it received (the frame, header and
// all); without it neither is logged.
TEST_F(Loopback, TheNetworkDebugFlagLogsWhatIsSentAndReceived)
{
    struct FlagGuard
    {
        ~FlagGuard() { g_NetworkDebug = false; }
    } guard;
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollForEvents(1));
    const std::string sent = "WRI : 00000000 ::  41 42 43\t A B C\n";
    const std::string received = "RCV : 00000000 ::  de c0 ad de 0c 00 00 00 03 00 00 00 41 42 43\t . . . . . . . . . "
                                 ". . . A B C\n";
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on ? "on" : "off");
        g_NetworkDebug = on;
        Events().clear();
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("network_send_packet", {R(client), R(Buffer({0x41, 0x42, 0x43})), R(3)}), 15);
        ASSERT_TRUE(PollForEvents(1));
        const std::string log = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        EXPECT_EQ(log.find(sent) != std::string::npos, on) << log;
        EXPECT_EQ(log.find(received) != std::string::npos, on) << log;
        EXPECT_EQ(Events()[0].payload, std::vector<uint8_t>({0x41, 0x42, 0x43}));
    }
}
