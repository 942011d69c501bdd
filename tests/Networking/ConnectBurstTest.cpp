// Many clients connecting in the same frame: the server takes one a frame, and every one of them is answered.
#include "tests/Networking/NetworkFixture.h"

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
size_t Count(int32_t type, int32_t succeeded = -1)
{
    size_t n = 0;
    for (const Event& e : Events())
        n += e.type == type && (succeeded < 0 || e.succeeded == succeeded) ? 1 : 0;
    return n;
}
} // namespace

// A client the server's queue could not hold was lost on this system: its connect reported success (or waited out
// the whole time-out for a greeting) while the server never met it.
TEST_F(Loopback, EveryClientOfABurstIsMetByTheServer)
{
    constexpr int kClients = 40;
    Str host("127.0.0.1");
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);

    // Raw: each client that reports its connect is a client of the server.
    const int32_t raw = int32_t(Call("network_create_server_raw", {R(0), R(0), R(100)}));
    for (int i = 0; i < kClients; ++i)
    {
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(raw))}), 0);
    }
    EXPECT_TRUE(PollUntil([] { return Count(1) == kClients && Count(4, 1) == kClients; }, std::chrono::seconds(10)))
        << Count(1) << " clients met by the server, " << Count(4, 1) << " connects reported";
    Network_Shutdown();
    Events().clear();

    // With the greeting and room for one: the others are told so at once, not left waiting for a greeting.
    const int32_t one = int32_t(Call("network_create_server", {R(0), R(0), R(1)}));
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    for (int i = 0; i < kClients; ++i)
    {
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        ASSERT_EQ(Call("network_connect", {R(client), host, R(ServerPort(one))}), 0);
    }
    EXPECT_TRUE(PollUntil([] { return Count(4) == kClients; }, std::chrono::seconds(10)))
        << Count(4) << " of " << kClients << " connects answered";
    EXPECT_EQ(Count(4, 1), 1u);
    EXPECT_EQ(Count(1), 1u);
}
