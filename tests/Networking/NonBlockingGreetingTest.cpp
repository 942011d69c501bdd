// A non-blocking connect with the greeting handshake, to a server whose game sends a packet from its connect
// event: the packet follows the confirmation on the wire, and the client must take both.
#include "tests/Networking/NetworkFixture.h"

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

TEST_F(Loopback, ANonBlockingClientTakesAWelcomePacketSentRightAfterTheConfirmation)
{
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    EXPECT_EQ(Call("network_set_config", {R(0), R(300)}), 0);
    OnEvent() = [&](const Event& e)
    {
        if (e.type == 1 && e.id == server) Call("network_send_packet", {R(e.socket), R(Buffer(Bytes(6, 40))), R(6)});
    };
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    EXPECT_EQ(Call("network_connect", {R(client), host, R(ServerPort(server))}), 0);
    const auto dataFor = [&]
    {
        for (const Event& e : Events())
            if (e.type == 3 && e.id == client) return &e;
        return static_cast<const Event*>(nullptr);
    };
    ASSERT_TRUE(PollUntil(
        [&]
        {
            for (const Event& e : Events())
                if (e.type == 4) return dataFor() != nullptr || e.succeeded == 0;
            return false;
        }));
    const Event* result = nullptr;
    for (const Event& e : Events())
        if (e.type == 4) result = &e;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->socket, client);
    EXPECT_EQ(result->succeeded, 1);
    ASSERT_NE(dataFor(), nullptr);
    EXPECT_EQ(dataFor()->payload, Bytes(6, 40));
}

// A connect time-out below zero waits for nothing: the greeting that a raw server never sends is given up at the
// next poll, where the wait used to be read as an unsigned number of milliseconds that never ran out.
TEST_F(Loopback, ANegativeConnectTimeOutGivesUpTheGreetingAtOnce)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    EXPECT_EQ(Call("network_set_config", {R(0), R(-1)}), 0);
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    EXPECT_EQ(Call("network_connect", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollUntil(
        [&]
        {
            for (const Event& e : Events())
                if (e.type == 4 && e.socket == client) return true;
            return false;
        }))
        << "the connect never gave up waiting for a greeting";
    for (const Event& e : Events())
    {
        if (e.type == 4 && e.socket == client)
        {
            EXPECT_EQ(e.succeeded, 0);
        }
    }
}
