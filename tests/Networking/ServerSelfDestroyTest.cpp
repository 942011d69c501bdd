// A server destroyed by the game inside one of its own events: the poll that fired the event stops there, the
// game hears nothing more of the server, and its port can be taken again at once.
#include "tests/Networking/NetworkFixture.h"

#include <sys/ioctl.h>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

TEST_F(Loopback, AServerDestroyedInItsOwnEventStopsItsPollThere)
{
    struct Case
    {
        const char* name;
        int32_t type;      // of the server
        bool raw;
        int32_t destroyOn; // the event type in which the game destroys the server
    };
    const Case cases[] = {
        {"raw TCP, connect", 0, true, 1},
        {"TCP with the greeting, connect", 0, false, 1},
        {"raw TCP, disconnect", 0, true, 2},
        {"UDP, data", 1, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Events().clear();
        OnEvent() = nullptr;
        const int32_t server =
            int32_t(Call(c.raw ? "network_create_server_raw" : "network_create_server", {R(c.type), R(0), R(4)}));
        ASSERT_GE(server, 0);
        const int32_t port = ServerPort(server);
        bool destroyed = false;
        OnEvent() = [&](const Event& e)
        {
            if (e.type != c.destroyOn || destroyed) return;
            destroyed = true;
            Call("network_destroy", {R(server)});
        };
        Str host("127.0.0.1");
        int fd = -1;
        if (c.type == 1)
        {
            const int32_t sender = int32_t(Call("network_create_socket", {R(1)}));
            for (int i = 0; i < 2; ++i)
                Call("network_send_udp", {R(sender), host, R(port), R(Buffer(Bytes(4, uint8_t(i)))), R(4)});
        }
        else if (c.raw)
        {
            fd = PosixConnect(port);
            if (c.destroyOn == 2)
            {
                ASSERT_TRUE(PollForEvents(1));
                close(fd);
                m_Posix.pop_back();
            }
        }
        else
        {
            const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
            ASSERT_EQ(Call("network_connect", {R(client), host, R(port)}), 0);
        }
        ASSERT_TRUE(PollUntil([&] { return destroyed; }));
        const size_t seen = Events().size();
        for (int i = 0; i < 5; ++i)
            Network_Tick();
        for (size_t i = seen; i < Events().size(); ++i)
            EXPECT_NE(Events()[i].id, server) << "an event of the destroyed server, type " << Events()[i].type;
        EXPECT_FALSE(g_NetworkSlots[server].inUse && g_NetworkSlots[server].server != nullptr);
        const int32_t again =
            int32_t(Call(c.raw ? "network_create_server_raw" : "network_create_server", {R(c.type), R(port), R(4)}));
        EXPECT_GE(again, 0) << "the port is free again";
        Network_Shutdown();
        for (int posix : m_Posix)
            close(posix);
        m_Posix.clear();
    }
}

// A server destroyed in the connect event of a client whose packets came with its answer: those packets reach the
// game as the client's own, and the client, a plain socket now, still sends and receives under its id.
TEST_F(Loopback, AServerDestroyedInAGreetedClientsConnectEventLeavesItThePacketsThatCameWithItsAnswer)
{
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    const int a = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollUntil(
        [&]
        {
            int n = 0;
            ioctl(a, FIONREAD, &n);
            return n >= 18;
        }));
    ASSERT_EQ(ReadN(a, 18).size(), 18u);
    OnEvent() = [&](const Event& e)
    {
        if (e.type == 1) Call("network_destroy", {R(server)});
    };
    std::vector<uint8_t> bytes(16);
    const uint32_t words[4] = {NETWORK_ANSWER_WORD_1, NETWORK_ANSWER_WORD_2, 16, 0};
    std::memcpy(bytes.data(), words, 16);
    for (const auto& frame : {Framed(Bytes(5, 0)), Framed(Bytes(6, 1))})
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    SendAll(a, bytes);
    ASSERT_TRUE(PollForEvents(3));
    for (int i = 0; i < 10; ++i)
        Network_Tick();
    ASSERT_EQ(Events().size(), 3u);
    const int32_t client = Events()[0].socket;
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(Events()[i].type, 3);
        EXPECT_EQ(Events()[i].id, client);
    }
    EXPECT_EQ(Events()[1].payload, Bytes(5, 0));
    EXPECT_EQ(Events()[2].payload, Bytes(6, 1));
    EXPECT_EQ(ReadN(a, 12).size(), 12u) << "the confirmation";
    EXPECT_EQ(Call("network_send_packet", {R(client), R(Buffer(Bytes(5))), R(5)}), 17);
    EXPECT_EQ(ReadN(a, 17), Framed(Bytes(5)));
    SendAll(a, Framed(Bytes(3, 4)));
    ASSERT_TRUE(PollForEvents(4));
    EXPECT_EQ(Events()[3].payload, Bytes(3, 4));
    EXPECT_EQ(Events()[3].id, client);
    EXPECT_EQ(SlotsInUse(), 1) << "the client's slot alone";
}
