// Peers that connect and go at once, over and over, some with a reset: the server gives back every place and
// slot, and the game hears of each client of a raw server twice at most, connected and then gone.
#include "tests/Networking/NetworkFixture.h"

#include <map>

using BuiltinCall::R;
using namespace NetTest;

TEST_F(Loopback, PeersThatConnectAndGoAtOnceLeaveNoSlotAndEachGoneFollowsItsConnect)
{
    for (const bool raw : {true, false})
    {
        SCOPED_TRACE(raw ? "raw server" : "server with the greeting");
        Events().clear();
        const int32_t server =
            int32_t(Call(raw ? "network_create_server_raw" : "network_create_server", {R(0), R(0), R(3)}));
        for (int i = 0; i < 200; ++i)
        {
            const int fd = PosixConnect(ServerPort(server));
            if (i % 2 == 0)
            {
                const linger reset{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            close(fd);
            m_Posix.pop_back();
            // Some go before their first poll, some after it.
            if (i % 7 == 0) Network_Tick();
        }
        EXPECT_TRUE(PollUntil([&]
                              { return SlotsInUse() == 1 && g_NetworkSlots[server].server->m_ClientCount == 0; }));
        for (int i = 0; i < 50; ++i)
            Network_Tick();
        EXPECT_EQ(SlotsInUse(), 1);
        // A socket id is open between its connect and its disconnect, and never told twice in a row.
        std::map<int32_t, int32_t> open;
        for (const Event& e : Events())
        {
            ASSERT_TRUE(e.type == 1 || e.type == 2) << "event of type " << e.type;
            EXPECT_EQ(e.id, server);
            EXPECT_EQ(open[e.socket], e.type == 1 ? 0 : 1) << "socket " << e.socket;
            open[e.socket] += e.type == 1 ? 1 : -1;
        }
        for (const auto& [socket, n] : open)
            EXPECT_EQ(n, 0) << "socket " << socket << " was never told gone";
        if (!raw)
        {
            EXPECT_TRUE(Events().empty()) << "no peer answered the greeting";
        }
        Call("network_destroy", {R(server)});
    }
}
