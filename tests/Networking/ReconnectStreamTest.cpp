// A client socket connected again after its first connection was dropped for a frame it refused: the new
// stream starts afresh and its packets arrive.
#include "tests/Networking/NetworkFixture.h"

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

// Drives both ends in one process: the accepted socket, taken from the server's connect event,
// sends a bare 12-byte header that makes the client close its handle, and the same client slot
// then connects again and must receive an ordinary packet.
TEST_F(Loopback, AReconnectedClientReadsTheNewStreamFromItsStart)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(8)}));
    Str host("127.0.0.1");
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollForEvents(1));
    const int32_t first = Events()[0].socket;
    const uint32_t tooLarge[3] = {0xDEADC0DEu, 12u, 0xFFFFFFF0u};
    std::vector<uint8_t> refused(12);
    std::memcpy(refused.data(), tooLarge, 12);
    Call("network_send_raw", {R(first), R(Buffer(refused)), R(12)});
    ASSERT_TRUE(PollUntil([&] { return g_NetworkSlots[client].socket->m_Handle == INVALID_SOCKET; }))
        << "the client dropped the connection";
    Call("network_destroy", {R(first)});

    // Without this the first connect event would satisfy the next poll at once, and index 0 would
    // still name the destroyed socket.
    Events().clear();
    ASSERT_EQ(Call("network_connect_raw", {R(client), host, R(ServerPort(server))}), 0);
    ASSERT_TRUE(PollForEvents(1));
    const int32_t second = Events()[0].socket;
    // 18 is the 6 payload bytes plus 12 of framing. Bytes of the refused header left in the
    // client's stream state would be read ahead of this frame and spoil it.
    EXPECT_EQ(Call("network_send_packet", {R(second), R(Buffer(Bytes(6, 9))), R(6)}), 18);
    ASSERT_TRUE(PollForEvents(2)) << "nothing reached the client";
    EXPECT_EQ(Events()[1].type, 3);
    EXPECT_EQ(Events()[1].id, client);
    EXPECT_EQ(Events()[1].payload, Bytes(6, 9));
    EXPECT_TRUE(g_NetworkSlots[second].inUse) << "the server kept the new connection";
}
