// Socket, buffer, port, option, socket type and server type arguments that are no whole number of 32 bits name nothing: the
// socket in slot 0, buffer 0 and a TCP server are never reached through the 0 or the low bits the number getter
// would make of them.
#include "tests/Networking/NetworkFixture.h"

#include <cmath>
#include <limits>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

TEST_F(Loopback, ANumberThatIsNoWholeNumberNamesNoSocketBufferPortOrOption)
{
    const int32_t first = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const int32_t second = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    ASSERT_EQ(first, 0);
    ASSERT_EQ(Buffer(Bytes(3)), 0);
    ASSERT_EQ(Buffer(Bytes(3)), 1);
    Str host("127.0.0.1");
    const double inf = std::numeric_limits<double>::infinity();
    const RValue values[] = {R(std::nan("")), R(inf), R(-inf), R(3e9), Fixture::Kind(VALUE_INT64, int64_t(1) << 32)};
    for (const RValue& v : values)
    {
        SCOPED_TRACE(testing::Message() << "kind " << v.kind << " value " << v.val);
        Call("network_destroy", {v});
        ASSERT_TRUE(g_NetworkSlots[first].inUse) << "network_destroy took it for socket 0";
        EXPECT_EQ(Call("network_send_udp_raw", {v, host, R(SocketPort(second)), R(1), R(3)}), -1);
        EXPECT_EQ(Call("network_send_udp", {R(second), host, R(SocketPort(first)), v, R(3)}), -1);
        EXPECT_EQ(Call("network_send_packet", {v, R(1), R(3)}), -1);
        EXPECT_EQ(Call("network_send_raw", {R(second), v, R(3)}), -1);
        EXPECT_LT(Call("network_send_udp_raw", {R(second), host, v, R(1), R(3)}), 0);
        EXPECT_EQ(Call("network_set_timeout", {v, R(5), R(5)}), 0);
        EXPECT_EQ(g_NetworkSlots[first].socket->m_ReceiveTimeout, 120u);
        Call("network_set_config", {R(2), v});
        EXPECT_FALSE(g_NetworkSlots[first].socket->m_Reliable);
        EXPECT_EQ(Call("network_set_config", {v, R(7)}), -1);
        EXPECT_NE(LastError().find("network_set_config : unknown parameter"), std::string::npos);
        EXPECT_EQ(g_NetworkSettings.connectTimeout, 50000);
        Call("network_connect_raw", {v, host, R(SocketPort(second))});
        EXPECT_NE(LastError().find("Illegal socket index"), std::string::npos);
        EXPECT_EQ(Call("network_create_socket_ext", {R(1), v}), -1) << "bound to a port the system chose";
        EXPECT_EQ(Call("network_create_server_raw", {R(1), v, R(4)}), -1);
        EXPECT_EQ(Call("network_create_server_raw", {v, R(0), R(4)}), -1) << "a server of type 0 or the low bits'";
    }
    // A socket type past 32 bits names no type, so the socket is a TCP one as for type 7, not UDP by its low bits.
    const RValue types[] = {R(4294967297.0), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1)};
    for (const RValue& t : types)
    {
        SCOPED_TRACE(testing::Message() << "kind " << t.kind << " value " << t.val);
        const int32_t made = int32_t(Call("network_create_socket", {t}));
        ASSERT_GE(made, 0);
        EXPECT_NE(g_NetworkSlots[made].socket->m_Type, 1);
        EXPECT_EQ(g_NetworkSlots[made].socket->m_Handle, INVALID_SOCKET) << "a UDP handle was opened";
        Call("network_destroy", {R(made)});
    }
    for (int i = 0; i < 20; ++i)
        Network_Tick();
    EXPECT_TRUE(Events().empty()) << "a datagram went out from socket 0 or with buffer 0";
}

// A send's size, a socket's time-out and a server's maximum past the 32-bit range are counts past every limit: the
// send takes all the buffer holds, the time-out is the longest and the server refuses the maximum as too large.
TEST_F(Loopback, ACountPastThe32BitRangeIsACountPastEveryLimit)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t client = Events()[0].socket;
    const int32_t udp = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const int32_t buffer = Buffer(Bytes(4));
    Str host("127.0.0.1");
    struct Case
    {
        RValue size;
        double sent; // payload bytes
    };
    const Case cases[] = {
        {R(3e9), 4},
        {Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 2), 4},
        {R(-3e9), 0},
        {R(std::nan("")), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.size.kind << " value " << c.size.val);
        EXPECT_EQ(Call("network_send_raw", {R(client), R(buffer), c.size}), c.sent);
        EXPECT_EQ(Call("network_send_packet", {R(client), R(buffer), c.size}), c.sent + 12);
        EXPECT_EQ(ReadN(fd, size_t(c.sent) * 2 + 12).size(), size_t(c.sent) * 2 + 12);
        EXPECT_EQ(Call("network_send_udp_raw", {R(udp), host, R(SocketPort(udp)), R(buffer), c.size}), c.sent);
    }
    // A time-out past the range is the longest a socket keeps, where its low bits made it 1 ms.
    const RValue waits[] = {R(4294967297.0), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1), R(1e12)};
    for (const RValue& wait : waits)
    {
        SCOPED_TRACE(testing::Message() << "kind " << wait.kind << " value " << wait.val);
        EXPECT_EQ(Call("network_set_timeout", {R(client), wait, wait}), 0);
        EXPECT_EQ(g_NetworkSlots[client].socket->m_ReceiveTimeout, UINT32_MAX);
        EXPECT_EQ(g_NetworkSlots[client].socket->m_SendTimeout, UINT32_MAX);
    }
    const RValue maxima[] = {R(1e10), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1)};
    for (const RValue& maximum : maxima)
    {
        SCOPED_TRACE(testing::Message() << "kind " << maximum.kind << " value " << maximum.val);
        EXPECT_EQ(Call("network_create_server", {R(0), R(0), maximum}), -1);
        EXPECT_NE(LastError().find("must be less than 1014"), std::string::npos) << LastError();
    }
}
