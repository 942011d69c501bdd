// A socket connected once with one form of connect and then with the other: each connect does what its own
// form asks, whatever the one before it asked.
#include "tests/Networking/NetworkFixture.h"

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

TEST_F(Loopback, ARawConnectAfterAFailedHandshakeConnectNeedsNoGreeting)
{
    // A raw server sends no greeting: the handshake form fails against it, the raw form succeeds.
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    EXPECT_EQ(Call("network_set_config", {R(0), R(300)}), 0);
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    const auto resultCount = [] {
        size_t n = 0;
        for (const Event& e : Events())
            n += e.type == 4 ? 1 : 0;
        return n;
    };
    const auto lastResult = [] {
        const Event* found = nullptr;
        for (const Event& e : Events())
            if (e.type == 4) found = &e;
        return found;
    };
    ASSERT_EQ(Call("network_connect", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollUntil([&] { return resultCount() == 1; }));
    ASSERT_EQ(lastResult()->succeeded, 0) << "no greeting came from the raw server";

    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollUntil([&] { return resultCount() == 2; }));
    EXPECT_EQ(lastResult()->socket, client);
    EXPECT_EQ(lastResult()->succeeded, 1) << "the raw connect waited for a greeting";
    EXPECT_NE(g_NetworkSlots[client].socket->m_Handle, INVALID_SOCKET);
}

// A UDP socket given a peer by a blocking connect still reads only what is there: the poll that finds its
// queue empty goes on instead of waiting for the next datagram.
TEST_F(Loopback, AUdpSocketConnectedInBlockingModeLeavesThePollFree)
{
    const int32_t peer = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const int32_t client = int32_t(Call("network_create_socket", {R(1)}));
    ASSERT_GE(client, 0);
    Str host("127.0.0.1");
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(SocketPort(peer))}), 0);
    // The guard only ends a poll that would otherwise wait for ever.
    ASSERT_EXIT(
        {
            alarm(20);
            Network_Tick();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const int32_t buffer = Buffer(Bytes(3, 5));
    ASSERT_EQ(Call("network_send_udp_raw", {R(peer), host, R(SocketPort(client)), R(buffer), R(3)}), 3);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(Events()[0].id, client);
    EXPECT_EQ(Events()[0].payload, Bytes(3, 5));
}

// A UDP socket whose connect failed and closed its handle opens a datagram handle again at the next connect.
TEST_F(Loopback, AUdpSocketConnectedAgainAfterAFailedConnectIsStillUdp)
{
    const int32_t peer = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const int32_t client = int32_t(Call("network_create_socket", {R(1)}));
    // No datagram socket may take the broadcast address for its peer without asking for broadcasts.
    Str broadcast("255.255.255.255");
    ASSERT_NE(Call("network_connect_raw", {R(client), broadcast, R(SocketPort(peer))}), 0);
    ASSERT_EQ(g_NetworkSlots[client].socket->m_Handle, INVALID_SOCKET);
    Str host("127.0.0.1");
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(SocketPort(peer))}), 0);
    ASSERT_EQ(Call("network_send_udp_raw", {R(peer), host, R(SocketPort(client)), R(Buffer(Bytes(3, 8))), R(3)}), 3);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(Events()[0].id, client);
    EXPECT_EQ(Events()[0].payload, Bytes(3, 8));
}

// A non-blocking connect cut short by a second connect on the same socket still gets its outcome: the socket
// whose connect was abandoned reports it as failed.
TEST_F(Loopback, ANonBlockingConnectAbandonedForAnotherStillReportsItsOutcome)
{
    // A listener that accepts nothing, with its queue filled: the kernel answers no further connect.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    m_Posix.push_back(listener);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t size = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
    for (int i = 0; i < 3; ++i)
    {
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        m_Posix.push_back(filler);
        connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ntohs(a.sin_port))}), 0);
    ASSERT_NE(Call("network_connect_raw", {R(client), host, R(ntohs(a.sin_port))}), 0)
        << "a connect under way is not started again";
    ASSERT_TRUE(PollForEvents(1)) << "the first connect was never reported";
    EXPECT_EQ(Events()[0].type, 4);
    EXPECT_EQ(Events()[0].socket, client);
    EXPECT_EQ(Events()[0].succeeded, 0);
}

// A port number has sixteen bits: a larger one names no port, so it is refused instead of standing for
// the port its low bits give.
TEST_F(Loopback, PortsBeyondSixteenBitsNameNoPort)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    ASSERT_GE(server, 0);
    const int32_t port = ServerPort(server);
    const int32_t udp = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    Str host("127.0.0.1");
    struct Case
    {
        double port;
    } cases[] = {{port + 65536.0}, {port + 65536.0 * 3}, {-65536.0 + port}, {-1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.port);
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        EXPECT_LT(Call("network_connect_raw", {R(client), host, R(c.port)}), 0);
        const int32_t buffer = Buffer(Bytes(3));
        EXPECT_LT(Call("network_send_udp_raw", {R(udp), host, R(c.port), R(buffer), R(3)}), 0);
        EXPECT_LT(Call("network_create_server_raw", {R(0), R(c.port), R(4)}), 0);
        Call("network_destroy", {R(client)});
    }
    Network_Tick();
    for (const Event& e : Events())
        EXPECT_NE(e.type, 1) << "a client reached the server through a port of more than sixteen bits";
}

// The settings a game gives with network_set_config are its own: the next game started in the same process
// (a game change runs start-up again after shut-down) begins with blocking connects and the usual wait.
TEST_F(Loopback, ConnectSettingsEndWithTheGameThatSetThem)
{
    const NetworkSettings defaults;
    ASSERT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    ASSERT_EQ(Call("network_set_config", {R(0), R(7)}), 0);
    Network_Shutdown();
    Network_RegisterFunctions();
    EXPECT_EQ(g_NetworkSettings.nonBlocking, defaults.nonBlocking);
    EXPECT_EQ(g_NetworkSettings.connectTimeout, defaults.connectTimeout);
}

// A socket that has a peer, or whose connect to one is under way, refuses a connect to another: the connect fails
// and closes the handle, the connect under way is reported failed, and the next connect opens a new handle. A
// stream keeps the peer it has, so a success there would send to the first peer while naming the second.
TEST_F(Loopback, AConnectOnASocketThatHasAPeerFailsAndTheNextOneStartsAfresh)
{
    struct Case
    {
        const char* name;
        bool nonBlocking;
        bool greeting; // the first connect asks for the greeting, which its raw server never sends
    };
    const Case cases[] = {
        {"connected in blocking mode", false, false},
        {"connected without blocking, not yet polled", true, false},
        {"connected without blocking, greeting awaited", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Events().clear();
        const int32_t first = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
        const int32_t second = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        zvSocket* socket = g_NetworkSlots[client].socket;
        Str host("127.0.0.1");
        EXPECT_EQ(Call("network_set_config", {R(1), R(c.nonBlocking ? 1 : 0)}), 0);
        ASSERT_EQ(Call(c.greeting ? "network_connect" : "network_connect_raw", {R(client), host, R(ServerPort(first))}),
                  0);
        if (c.greeting)
            ASSERT_TRUE(PollUntil([&] { return socket->m_Handshaking; }));
        else
            usleep(20000); // the kernel completes the connect meanwhile
        const auto connectsTo = [](int32_t server) {
            size_t n = 0;
            for (const Event& e : Events())
                n += e.type == 1 && e.id == server ? 1 : 0;
            return n;
        };
        const auto results = [client] {
            std::vector<int32_t> out;
            for (const Event& e : Events())
                if (e.type == 4 && e.socket == client) out.push_back(e.succeeded);
            return out;
        };
        EXPECT_NE(Call("network_connect_raw", {R(client), host, R(ServerPort(second))}), 0);
        EXPECT_EQ(socket->m_Handle, INVALID_SOCKET);
        if (c.nonBlocking)
        {
            ASSERT_TRUE(PollUntil([&] { return !results().empty(); }, std::chrono::seconds(5)));
            EXPECT_EQ(results(), std::vector<int32_t>{0}) << "the connect under way is reported once, failed";
        }
        for (int i = 0; i < 5; ++i)
            Network_Tick();
        EXPECT_EQ(connectsTo(second), 0u);

        EXPECT_EQ(Call("network_set_config", {R(1), R(0)}), 0);
        ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(second))}), 0);
        ASSERT_TRUE(PollUntil([&] { return connectsTo(second) == 1; }));
        Network_Shutdown();
    }
}
