// A blocking connect made inside a networking event services every server while it waits: a server whose
// poll is already under way, with a client whose data is being handed out, is met again from inside itself.
#include "tests/Networking/NetworkFixture.h"

#include <algorithm>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace

// Each packet reaches the game once and in order, whatever the nested poll of the same server finds.
TEST_F(Loopback, AConnectInsideAClientsDataEventLeavesItsStreamWhole)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int32_t other = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t accepted = Events()[0].socket;
    const int32_t joiner = int32_t(Call("network_create_socket", {R(0)}));
    bool connected = false;
    OnEvent() = [&](const Event& e)
    {
        if (e.type != 3 || e.id != accepted || connected) return;
        connected = true;
        // More data for the client whose earlier packets are still being handed out, then a connect that
        // waits for its greeting and polls the servers meanwhile.
        SendAll(fd, Framed(Bytes(7, 3)));
        Str host("127.0.0.1");
        EXPECT_EQ(Call("network_connect", {R(joiner), host, R(ServerPort(other))}), 0);
    };
    SendAll(fd, Concat({Framed(Bytes(5, 1)), Framed(Bytes(6, 2))}));
    ASSERT_TRUE(PollUntil(
        [&]
        {
            size_t data = 0;
            for (const Event& e : Events())
                data += e.type == 3 ? 1 : 0;
            return data >= 3;
        }));
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    std::vector<std::vector<uint8_t>> received;
    for (const Event& e : Events())
        if (e.type == 3)
        {
            EXPECT_EQ(e.id, accepted);
            received.push_back(e.payload);
        }
    const std::vector<std::vector<uint8_t>> expected = {Bytes(5, 1), Bytes(6, 2), Bytes(7, 3)};
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(g_NetworkSlots[accepted].inUse) << "the client is still connected";
}

// A client that left earlier in the same walk changes the live list before the nested poll copies it; the
// walk's clients that sent nothing are still not taken for ready, nor for gone.
TEST_F(Loopback, AConnectInsideADataEventAfterAClientLeftDropsNoOtherClient)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int32_t other = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    // Accepted in this order, they take the client entries in this order.
    const int leaving = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int sending = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(2));
    const int32_t sender = Events()[1].socket;
    PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(3));
    const int32_t quiet = Events()[2].socket;
    const int32_t joiner = int32_t(Call("network_create_socket", {R(0)}));
    bool connected = false;
    OnEvent() = [&](const Event& e)
    {
        if (e.type != 3 || e.id != sender || connected) return;
        connected = true;
        Str host("127.0.0.1");
        EXPECT_EQ(Call("network_connect", {R(joiner), host, R(ServerPort(other))}), 0);
    };
    // Both are ready for one walk: the one leaving comes first.
    close(leaving);
    m_Posix.erase(std::find(m_Posix.begin(), m_Posix.end(), leaving));
    SendAll(sending, Framed(Bytes(4)));
    usleep(20000);
    ASSERT_TRUE(PollUntil([&] { return connected; }));
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    int32_t gone = 0;
    for (const Event& e : Events())
        if (e.type == 2)
        {
            ++gone;
            EXPECT_NE(e.socket, quiet) << "a client that sent nothing was taken for gone";
        }
    EXPECT_EQ(gone, 1);
    EXPECT_TRUE(g_NetworkSlots[quiet].inUse);
}

// The events that fire while the blocking connect waits are told with a map of their own: the event that made
// the connect still reads its own values afterwards.
TEST_F(Loopback, EventsNestedInADataEventLeaveItsMapAlone)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int32_t other = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    const int fd = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t accepted = Events()[0].socket;
    const int32_t joiner = int32_t(Call("network_create_socket", {R(0)}));
    int32_t typeAfter = -1, sizeAfter = -1, nestedMap = -1;
    size_t nested = 0;
    OnEvent() = [&](const Event& e)
    {
        if (e.type != 3 || e.id != accepted) return;
        const int32_t map = g_AsyncLoad;
        const size_t before = Events().size();
        Str host("127.0.0.1");
        EXPECT_EQ(Call("network_connect", {R(joiner), host, R(ServerPort(other))}), 0);
        nested = Events().size() - before;
        EXPECT_EQ(g_AsyncLoad, map);
        CDS_Map* own = DsMap_FromIndex(map);
        ASSERT_NE(own, nullptr);
        typeAfter = int32_t(MapReal(own, "type"));
        sizeAfter = int32_t(MapReal(own, "size"));
        OnEvent() = [&](const Event&) { nestedMap = g_AsyncLoad; };
    };
    SendAll(fd, Framed(Bytes(9)));
    ASSERT_TRUE(PollUntil([&] { return typeAfter != -1; }));
    EXPECT_EQ(nested, 1u) << "the other server's connect event fired inside";
    EXPECT_EQ(typeAfter, 3);
    EXPECT_EQ(sizeAfter, 9);
    // Later events use the one map again, and the nested one is gone.
    SendAll(fd, Framed(Bytes(2)));
    ASSERT_TRUE(PollUntil([&] { return nestedMap != -1; }));
    EXPECT_EQ(nestedMap, Network_EventMap());
}

// A client whose data the nested poll has already handed out is still ready in the walk that was interrupted:
// finding nothing left to read there is no sign that it has gone.
TEST_F(Loopback, AClientReadByTheNestedPollIsNotTakenForGoneByTheInterruptedWalk)
{
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int32_t other = int32_t(Call("network_create_server", {R(0), R(0), R(4)}));
    // Accepted in this order, they take the client entries in this order.
    const int first = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(1));
    const int32_t firstSocket = Events()[0].socket;
    const int second = PosixConnect(ServerPort(server));
    ASSERT_TRUE(PollForEvents(2));
    const int32_t secondSocket = Events()[1].socket;
    const int32_t joiner = int32_t(Call("network_create_socket", {R(0)}));
    bool connected = false;
    OnEvent() = [&](const Event& e)
    {
        if (e.type != 3 || e.id != firstSocket || connected) return;
        connected = true;
        Str host("127.0.0.1");
        EXPECT_EQ(Call("network_connect", {R(joiner), host, R(ServerPort(other))}), 0);
    };
    // Both are ready for one walk.
    SendAll(first, Framed(Bytes(4, 1)));
    SendAll(second, Framed(Bytes(5, 2)));
    usleep(20000);
    ASSERT_TRUE(PollUntil([&] { return connected; }));
    for (int i = 0; i < 5; ++i)
        Network_Tick();
    std::vector<std::vector<uint8_t>> fromSecond;
    for (const Event& e : Events())
    {
        EXPECT_NE(e.type, 2) << "socket " << e.socket << " was taken for gone";
        if (e.type == 3 && e.id == secondSocket) fromSecond.push_back(e.payload);
    }
    EXPECT_EQ(fromSecond, std::vector<std::vector<uint8_t>>{Bytes(5, 2)});
    EXPECT_TRUE(g_NetworkSlots[secondSocket].inUse);
}
