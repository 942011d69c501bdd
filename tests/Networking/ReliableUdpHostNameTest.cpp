// Reliable UDP to a peer named by a host name rather than by its dotted address: its acknowledgements come
// from the address the name resolves to, and they still clear what they list.
#include "Files/Base/Timing.h"
#include "Platform/Crc32.h"
#include "tests/Networking/NetworkFixture.h"

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
uint64_t s_HostNameNow = 0;
uint64_t HostNameClock()
{
    return s_HostNameNow;
}
} // namespace

TEST_F(Loopback, AcknowledgementsClearADatagramSentToAHostName)
{
    Crc32_InitTable();
    Rely_Reset();
    s_HostNameNow = 1000000;
    g_RelyClock = HostNameClock;
    const int32_t a = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    const int32_t b = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    Call("network_set_config", {R(2), R(a)});
    Call("network_set_config", {R(2), R(b)});
    Str name("localhost");
    EXPECT_EQ(Call("network_send_udp", {R(a), name, R(SocketPort(b)), R(Buffer(Bytes(5))), R(5)}), 5);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(Rely_PendingCount(), 1);
    // b acknowledges within the next second; its acknowledgement is then the only datagram waiting.
    s_HostNameNow += 1100000;
    const bool cleared = PollUntil([] { return Rely_PendingCount() == 1 && Rely_PeerCount() == 2; });
    g_RelyClock = Timing_Time;
    ASSERT_TRUE(cleared) << Rely_PendingCount() << " pending";
    EXPECT_EQ(Events().size(), 1u);
}
