// A server's clients meeting the networking events: a client that comes and goes in one frame, a server
// destroyed while its clients' frames wait to be handed out, a port already taken, and streams and datagrams
// of every size and mix reaching the game whole.
#include "tests/Networking/NetworkFixture.h"

#include <algorithm>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
// Concatenates the parts in order, so several frames can go out in a single send. An empty part
// adds nothing, while an empty frame still adds its 12 header bytes.
std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
} // namespace

TEST_F(Loopback, AClientThatConnectsSendsAndLeavesInOneFrameIsToldInOrderAndGivesBackItsPlace)
{
    for (const bool raw : {true, false})
    {
        SCOPED_TRACE(raw ? "raw" : "with the greeting");
        Events().clear();
        const int32_t server =
            int32_t(Call(raw ? "network_create_server_raw" : "network_create_server", {R(0), R(0), R(1)}));
        const int fd = PosixConnect(ServerPort(server));
        // A greeting server fires no connect event until the client has answered, so this waits on
        // m_ClientCount instead. The 18 greeting bytes are read off before the answer goes out.
        if (!raw)
        {
            ASSERT_TRUE(PollUntil([&] { return g_NetworkSlots[server].server->m_ClientCount == 1; }));
            ASSERT_EQ(ReadN(fd, 18).size(), 18u);
            // The answer is four 32-bit words, 16 bytes in all, sent with the host's byte order.
            const uint32_t answer[4] = {NETWORK_ANSWER_WORD_1, NETWORK_ANSWER_WORD_2, 16, 0};
            SendAll(fd, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(answer),
                                             reinterpret_cast<const uint8_t*>(answer) + 16));
        }
        SendAll(fd, Joined({Framed({}), Framed(Bytes(3))}));
        // Closing before the next poll leaves the frames and the end of the stream waiting in the
        // kernel together, which is the situation under test.
        close(fd);
        // The descriptor is closed already, so it must leave the list: its number may be reused,
        // and a second close would then hit another connection.
        m_Posix.clear();
        ASSERT_TRUE(PollForEvents(4));
        // The wait above ends once four events are in. These extra polls let a surplus event show
        // itself before the exact count is checked.
        for (int i = 0; i < 5; ++i)
            Network_Tick();
        ASSERT_EQ(Events().size(), 4u);
        // Connect is 1, data is 3 and disconnect is 2, so both packets must come before the
        // departure.
        const int32_t types[4] = {1, 3, 3, 2};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(Events()[i].type, types[i]) << i;
            EXPECT_EQ(Events()[i].ip, "127.0.0.1") << i;
        }
        // Connect and disconnect events carry the server in id and the client in socket, while a
        // data event carries the client itself in id.
        EXPECT_EQ(Events()[0].id, server);
        EXPECT_EQ(Events()[3].id, server);
        EXPECT_EQ(Events()[3].socket, Events()[0].socket);
        EXPECT_EQ(Events()[1].id, Events()[0].socket);
        EXPECT_EQ(Events()[1].size, 0);
        EXPECT_NE(Events()[1].buffer, -1) << "an empty packet still comes with a buffer";
        EXPECT_EQ(Events()[2].payload, Bytes(3));
        EXPECT_EQ(g_NetworkSlots[server].server->m_ClientCount, 0);
        EXPECT_EQ(SlotsInUse(), 1);
        Network_Shutdown();
    }
}

TEST_F(Loopback, AServerDestroyedInAClientsDataEventLeavesEveryWaitingFrameToItsClient)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int a = PosixConnect(ServerPort(server));
    const int b = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(2));
    const int32_t clientA = Events()[0].socket, clientB = Events()[1].socket;
    bool destroyed = false;
    // Five more data events follow the first one, so the flag keeps the handler from destroying
    // the same id again.
    OnEvent() = [&](const Event& e)
    {
        if (e.type != 3 || destroyed) return;
        destroyed = true;
        Call("network_destroy", {R(server)});
    };
    // Each frame is 12 header bytes plus 5 of payload, so every client has 51 bytes sent to it in
    // one go, holding three separate units.
    const std::vector<uint8_t> three = Joined({Framed(Bytes(5, 0)), Framed(Bytes(5, 1)), Framed(Bytes(5, 2))});
    SendAll(a, three);
    SendAll(b, three);
    // Eight is two connects plus three data events for each of the two clients; the destroyed
    // server adds no disconnects.
    ASSERT_TRUE(PollForEvents(8));
    for (int i = 0; i < 10; ++i)
        Network_Tick();
    ASSERT_EQ(Events().size(), 8u);
    // Payloads are gathered per client because the order between the two clients is left open;
    // within one client the order sent must hold.
    for (const int32_t client : {clientA, clientB})
    {
        std::vector<std::vector<uint8_t>> payloads;
        for (const Event& e : Events())
            if (e.type == 3 && e.id == client) payloads.push_back(e.payload);
        EXPECT_EQ(payloads, (std::vector<std::vector<uint8_t>>{Bytes(5, 0), Bytes(5, 1), Bytes(5, 2)})) << client;
    }
    // The clients are plain sockets now: their leaving raises nothing, and they keep their slots until destroyed.
    close(a);
    close(b);
    m_Posix.clear();
    for (int i = 0; i < 10; ++i)
        Network_Tick();
    EXPECT_EQ(Events().size(), 8u);
    EXPECT_EQ(SlotsInUse(), 2);
    Call("network_destroy", {R(clientA)});
    Call("network_destroy", {R(clientB)});
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(Loopback, APortAlreadyTakenStartsNoServerAndKeepsNoSlot)
{
    for (const int32_t type : {0, 1})
    {
        SCOPED_TRACE(type);
        // Port 0 lets the system choose a free port, which ServerPort then reads back for the
        // colliding attempts.
        const int32_t first = int32_t(Call("network_create_server", {R(type), R(0), R(4)}));
        ASSERT_GE(first, 0);
        const int32_t port = ServerPort(first);
        // Each of the three attempts must give back whatever slot it took, so the count below
        // stays at the first server's one.
        EXPECT_EQ(Call("network_create_server", {R(type), R(port), R(4)}), -1);
        EXPECT_EQ(Call("network_create_server_raw", {R(type), R(port), R(4)}), -1);
        EXPECT_EQ(Call("network_create_socket_ext", {R(type), R(port)}), -1);
        EXPECT_EQ(SlotsInUse(), 1);
        Network_Shutdown();
    }
}

// Framed packets (empty, small, larger than the client's buffer) and raw bytes that start no header, sent in
// pieces of any size with polls between: each unit is a frame's payload or bytes as they came, and together
// they are the stream that was sent.
TEST_F(Loopback, AStreamOfFramedAndRawBytesInAnyPiecesReachesTheGameWhole)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    // A fixed seed makes the stream repeatable. The product wraps at 32 bits and the low 8 bits
    // are dropped: the first call gives seed 3554416254 and returns 13884438, which divides by 3,
    // so the first part is raw.
    uint32_t seed = 12345;
    auto next = [&]
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    std::vector<std::vector<uint8_t>> parts;
    for (int i = 0; i < 300; ++i)
    {
        if (next() % 3 == 0)
        {
            // Never a byte that starts a header.
            std::vector<uint8_t> raw(1 + next() % 40);
            // The remainder runs from 0 to 0xCF, so the bytes run from 0x01 to 0xD0 and stay below
            // 0xDE, the first byte of a frame header.
            for (uint8_t& byte : raw)
                byte = uint8_t(1 + next() % 0xD0);
            parts.push_back(raw);
        }
        else
            parts.push_back(Framed(Bytes(i % 50 == 0 ? 0 : next() % (next() % 10 == 0 ? 20000 : 300), uint8_t(i))));
    }
    const std::vector<uint8_t> sent = Joined(parts);
    // Pieces are 1 to 3000 bytes, cut without regard to the parts, so a header or payload may be
    // split anywhere. The minimum keeps the last piece inside the stream.
    for (size_t at = 0; at < sent.size();)
    {
        const size_t n = std::min(sent.size() - at, size_t(1 + next() % 3000));
        SendAll(fd, std::vector<uint8_t>(sent.begin() + long(at), sent.begin() + long(at + n)));
        at += n;
        if (next() % 2 == 0)
        {
            usleep(200);
            Network_Tick();
        }
    }
    close(fd);
    m_Posix.clear();
    ASSERT_TRUE(PollUntil([&] { return Events().size() > 1 && Events().back().type == 2; }));
    size_t position = 0;
    // The first event is the connect and the last the disconnect, so both are skipped; everything
    // between must be data.
    for (size_t i = 1; i + 1 < Events().size(); ++i)
    {
        const Event& e = Events()[i];
        ASSERT_EQ(e.type, 3) << i;
        ASSERT_EQ(size_t(e.size), e.payload.size()) << i;
        // A unit doesn't say whether it was framed, so its framed form is tried first at the
        // current position. A framed payload of 5 bytes moves the position by 17, 5 raw bytes by
        // 5. The length test comes first so that the comparison can't read past the end.
        const std::vector<uint8_t> framed = Framed(e.payload);
        const auto at = sent.begin() + long(position);
        if (position + framed.size() <= sent.size() && std::equal(framed.begin(), framed.end(), at))
            position += framed.size();
        else
        {
            ASSERT_LE(position + e.payload.size(), sent.size()) << "unit " << i;
            ASSERT_TRUE(std::equal(e.payload.begin(), e.payload.end(), at)) << "unit " << i << " at byte " << position;
            position += e.payload.size();
        }
    }
    // Reaching the exact end shows that no trailing bytes were lost; gaps and repeats would have
    // failed a comparison above.
    EXPECT_EQ(position, sent.size());
}

TEST_F(Loopback, DatagramsOfEverySizeReachAUdpServerAndAPlainUdpSocket)
{
    const int32_t server = int32_t(Call("network_create_server", {R(1), R(0), R(4)}));
    const int32_t plain = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const int32_t sender = int32_t(Call("network_create_socket", {R(1)}));
    Str host("127.0.0.1");
    // A header that claims more than came hands on what came.
    std::vector<uint8_t> claimsMore = Framed(Bytes(4));
    // Byte 8 is the low byte of the payload length, so the header now announces 255 bytes while 4
    // follow it.
    claimsMore[8] = 0xFF;
    // 65507 is the largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP
    // header.
    const std::vector<std::vector<uint8_t>> datagrams = {{}, Bytes(1), Bytes(65507), Framed({}), claimsMore};
    // Entries pair up with the list above: framed datagrams lose their 12-byte header, and the
    // others arrive as sent.
    const std::vector<std::vector<uint8_t>> arrive = {{}, Bytes(1), Bytes(65507), {}, Bytes(4)};
    const int32_t receivers[2] = {server, plain};
    const int32_t ports[2] = {ServerPort(server), SocketPort(plain)};
    for (const int32_t port : ports)
        for (const std::vector<uint8_t>& d : datagrams)
            ASSERT_EQ(Call("network_send_udp_raw", {R(sender), host, R(port), R(Buffer(d)), R(double(d.size()))}),
                      double(d.size()));
    ASSERT_TRUE(PollForEvents(2 * datagrams.size()));
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    ASSERT_EQ(Events().size(), 2 * datagrams.size());
    for (size_t i = 0; i < Events().size(); ++i)
    {
        SCOPED_TRACE(i);
        const Event& e = Events()[i];
        EXPECT_EQ(e.type, 3);
        // The server's five events are expected before the plain socket's five. Event 7 gives 7 /
        // 5 = 1, the plain socket, and 7 % 5 = 2, the datagram of 65507 bytes.
        EXPECT_EQ(e.id, receivers[i / datagrams.size()]);
        EXPECT_EQ(e.payload, arrive[i % datagrams.size()]);
        EXPECT_EQ(e.size, int32_t(arrive[i % datagrams.size()].size()));
        EXPECT_EQ(e.port, SocketPort(sender));
    }
}

// A raw send on a UDP socket connected to its peer is one datagram, an empty one among them: it arrives as a
// data event of size 0, as an empty network_send_udp_raw does.
TEST_F(Loopback, AnEmptyRawSendOnAConnectedUdpSocketArrivesAsAnEmptyDatagram)
{
    const int32_t receiver = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const int32_t sender = int32_t(Call("network_create_socket", {R(1)}));
    Str host("127.0.0.1");
    // Connecting the UDP socket sets its peer, so the raw sends below need no address.
    ASSERT_EQ(Call("network_connect_raw", {R(sender), host, R(SocketPort(receiver))}), 0);
    // Empty datagrams stand on both sides of a full one, so a dropped or merged one would shift
    // the sequence.
    const std::vector<std::vector<uint8_t>> sent = {{}, Bytes(3), {}};
    for (const std::vector<uint8_t>& d : sent)
        EXPECT_EQ(Call("network_send_raw", {R(sender), R(Buffer(d)), R(double(d.size()))}), double(d.size()));
    ASSERT_TRUE(PollUntil([&] { return Events().size() >= sent.size(); }, std::chrono::seconds(5)));
    for (size_t i = 0; i < sent.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Events()[i].type, 3);
        EXPECT_EQ(Events()[i].id, receiver);
        EXPECT_EQ(Events()[i].size, int32_t(sent[i].size()));
        EXPECT_EQ(Events()[i].payload, sent[i]);
    }
}

TEST_F(Loopback, AServerAtItsMaximumTakesAClientThatCameAfterOneLeftInTheSameFrame)
{
    for (const bool raw : {true, false})
    {
        SCOPED_TRACE(raw ? "raw" : "with the greeting");
        Events().clear();
        const int32_t server =
            int32_t(Call(raw ? "network_create_server_raw" : "network_create_server", {R(0), R(0), R(1)}));
        const int first = PosixConnect(ServerPort(server));
        // The first client must hold the server's one place before it leaves, or the second would
        // simply find it free.
        ASSERT_TRUE(PollUntil([&] { return g_NetworkSlots[server].server->m_ClientCount == 1; }));
        close(first);
        m_Posix.clear();
        const int second = PosixConnect(ServerPort(server));
        // The departure and the arrival both wait for the same poll.
        usleep(20000);
        // A single poll has to notice the departure before it judges the newcomer; taken the other
        // way round, the server would still be full.
        Network_Tick();
        EXPECT_EQ(g_NetworkSlots[server].server->m_ClientCount, 1) << "the second client was refused";
        // A count of 1 could also mean the first client was still held, so the checks below prove
        // that the second was taken.
        if (raw)
        {
            ASSERT_EQ(Events().size(), 3u);
            EXPECT_EQ(Events()[1].type, 2);
            EXPECT_EQ(Events()[2].type, 1);
        }
        else
        {
            // The second client hasn't answered, so no connect event can be expected; receiving
            // the greeting is the sign that it was accepted.
            EXPECT_EQ(ReadN(second, 18), std::vector<uint8_t>(NETWORK_GREETING, NETWORK_GREETING + 18));
        }
        Network_Shutdown();
        close(second);
        m_Posix.clear();
    }
}
