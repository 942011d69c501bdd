// Loopback network tests: the built-ins called by name, every networking event recorded with its map and
// buffer, and polls that stop at a deadline.
#pragma once

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Networking/zvServer.h"
#include "Files/Networking/zvSocket.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Support/DS_Map.h"
#include "tests/Function/BuiltinCall.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace NetTest
{

// Drives the networking built-ins over loopback and keeps what they report. The fixture's set-up
// points the network's event callback at the recorder, which copies the current event map and
// buffer into one shared list and then runs an optional hook. Plain POSIX sockets act as the far
// ends, and events arrive while a test polls or while a built-in blocks. Tests index into the
// shared list, so they clear it or count on from what it already holds.
struct Event
{
    // A field left at -1 means the event's map had no such key, or no real number under it.
    int32_t type = -1, id = -1, socket = -1, port = -1, size = -1, buffer = -1, succeeded = -1;
    std::string ip;
    std::vector<uint8_t> payload;
};

inline std::vector<Event>& Events()
{
    static std::vector<Event> events;
    return events;
}

// Runs inside each event after it is recorded.
inline std::function<void(const Event&)>& OnEvent()
{
    static std::function<void(const Event&)> hook;
    return hook;
}

// An absent key and a value of another kind both give the fallback. The key can be released before
// the entry is read because the entry belongs to the map.
inline double MapReal(CDS_Map* map, const char* key, double missing = -1)
{
    RValue k = Fixture::String(key);
    DsMapEntry* entry = map->Find(&k);
    RValueRelease(&k);
    return entry != nullptr && entry->m_Value.Kind() == VALUE_REAL ? entry->m_Value.val : missing;
}

inline std::string MapText(CDS_Map* map, const char* key)
{
    RValue k = Fixture::String(key);
    DsMapEntry* entry = map->Find(&k);
    RValueRelease(&k);
    const char* t = entry != nullptr ? RValueStringPtr(&entry->m_Value) : nullptr;
    return t != nullptr ? t : "";
}

// Returns void because ASSERT_NE needs that to leave early.
inline void Record(int32_t number)
{
    EXPECT_EQ(number, 68);
    CDS_Map* map = DsMap_FromIndex(g_AsyncLoad);
    ASSERT_NE(map, nullptr);
    Event e;
    e.type = int32_t(MapReal(map, "type"));
    e.id = int32_t(MapReal(map, "id"));
    e.socket = int32_t(MapReal(map, "socket"));
    e.port = int32_t(MapReal(map, "port"));
    e.size = int32_t(MapReal(map, "size"));
    e.buffer = int32_t(MapReal(map, "buffer"));
    e.succeeded = int32_t(MapReal(map, "succeeded"));
    e.ip = MapText(map, "ip");
    // The payload is copied now, so tests can compare it after the event is over. The size test
    // keeps a missing size, -1, out of the pointer arithmetic.
    if (IBuffer* b = Buffer_GetFromIndex(e.buffer); b != nullptr && e.size > 0)
        e.payload.assign(b->m_pData, b->m_pData + e.size);
    Events().push_back(e);
    // The hook gets a reference into the list. If it causes nested events, these append to the
    // same list and may move it, so the hook must read the event before making such a call.
    if (OnEvent()) OnEvent()(Events().back());
}

inline std::string LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

// The port a POSIX socket is bound to.
inline int32_t LocalPort(int fd)
{
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

// A listening socket on the loopback address whose receive window is small, so that a peer's sends soon wait on
// it; -1 when it cannot listen.
inline int SmallWindowListener()
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    // Set before listening, since accepted sockets inherit the listener's buffer size. The port
    // stays 0, so the system picks one and LocalPort finds it.
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 4) != 0)
    {
        close(listener);
        return -1;
    }
    return listener;
}

class Loopback : public testing::Test
{
protected:
    void SetUp() override
    {
        // A static initialiser runs once per process, so the built-ins are registered for the
        // first test and shared by the rest.
        static const bool registered = []
        {
            BuiltinCall::Register();
            Network_RegisterFunctions();
            return true;
        }();
        (void)registered;
        g_NetworkFireEvent = Record;
        g_NetworkSettings.nonBlocking = false;
        g_NetworkSettings.connectTimeout = 50000;
        Events().clear();
        OnEvent() = nullptr;
        // Only one stdout capture can be active. A test that takes the captured text itself must
        // start a new capture before it ends, because TearDown takes it again.
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        Network_Shutdown();
        Buffer_DeleteAll();
        // Hooks capture a test's locals by reference, so none may survive into the next test.
        OnEvent() = nullptr;
        g_NetworkFireEvent = Event_FireOther;
        m_Log = testing::internal::GetCapturedStdout();
        // Failure messages went into the capture too.
        if (HasFailure()) std::printf("%s", m_Log.c_str());
        // The fixture owns these descriptors. A test that closes one early must also remove it
        // from the list, or the number would be closed twice.
        for (int fd : m_Posix)
            close(fd);
    }

    double Call(const char* name, std::vector<RValue> args) { return BuiltinCall::Call(name, std::move(args)).Real(); }

    // A fixed buffer holding the bytes; its index.
    int32_t Buffer(const std::vector<uint8_t>& bytes)
    {
        const int32_t b = Buffer_Create(int32_t(bytes.size()), BUFFER_FIXED, 1);
        if (!bytes.empty()) Buffer_GetFromIndex(b)->WriteBytes(bytes.data(), 1, int32_t(bytes.size()));
        return b;
    }

    int32_t ServerPort(int32_t slot) { return g_NetworkSlots[slot].server->m_pListener->m_Port; }
    int32_t SocketPort(int32_t slot) { return Socket_LocalPort(g_NetworkSlots[slot].socket->m_Handle); }

    // Polls until the predicate holds, for half a minute (or the given time) at most.
    bool PollUntil(const std::function<bool()>& done,
                   std::chrono::steady_clock::duration limit = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The network advances here by ticks on the test's own thread. Both the number of rounds
        // and the clock bound the wait.
        for (int i = 0; i < 60000 && std::chrono::steady_clock::now() < end; ++i)
        {
            Network_Tick();
            if (done()) return true;
            usleep(500);
        }
        return done();
    }
    bool PollForEvents(size_t count)
    {
        // The count is the list's total, not new arrivals: after one event, waiting for 2 waits
        // for one more.
        return PollUntil([&] { return Events().size() >= count; });
    }

    // A sender on the loopback address whose peer, a plain POSIX socket with a small receive window that the test
    // reads from or not, soon makes its sends wait: a server's client, or a client socket connected to the peer.
    void OpenSenderToSmallWindow(bool serverClient, int32_t* sender, int* peer)
    {
        BuiltinCall::Str host("127.0.0.1");
        if (serverClient)
        {
            const int32_t server = int32_t(Call("network_create_server_raw", {BuiltinCall::R(0), BuiltinCall::R(0), BuiltinCall::R(4)}));
            *peer = socket(AF_INET, SOCK_STREAM, 0);
            const int small = 4096;
            // The buffer is shrunk before connecting because TCP settles window scaling in the
            // handshake.
            setsockopt(*peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(ServerPort(server)));
            ASSERT_EQ(connect(*peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            // Clearing first makes entry 0 the event of this connection. The kernel completes the
            // connect from the backlog, so the server may be polled afterwards.
            Events().clear();
            ASSERT_TRUE(PollForEvents(1));
            *sender = Events()[0].socket;
        }
        else
        {
            const int listener = SmallWindowListener();
            ASSERT_GE(listener, 0);
            m_Posix.push_back(listener);
            *sender = int32_t(Call("network_create_socket", {BuiltinCall::R(0)}));
            ASSERT_EQ(Call("network_connect_raw", {BuiltinCall::R(*sender), host.v, BuiltinCall::R(LocalPort(listener))}), 0);
            *peer = accept(listener, nullptr, nullptr);
        }
        ASSERT_GE(*peer, 0);
        m_Posix.push_back(*peer);
    }

    // A plain POSIX TCP client on 127.0.0.1.
    int PosixConnect(int32_t port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // A two-second receive time-out lets ReadN return short instead of hanging the test.
        timeval t{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        m_Posix.push_back(fd);
        return fd;
    }
    static void SendAll(int fd, const std::vector<uint8_t>& bytes)
    {
        // MSG_NOSIGNAL makes a send to a closed peer fail here rather than kill the process with
        // SIGPIPE.
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Reads exactly n bytes (or what came before the time-out).
    static std::vector<uint8_t> ReadN(int fd, size_t n)
    {
        std::vector<uint8_t> out(n);
        size_t got = 0;
        while (got < n)
        {
            const ssize_t r = recv(fd, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += size_t(r);
        }
        out.resize(got);
        return out;
    }

    std::vector<int> m_Posix;
    std::string m_Log;
};

inline std::vector<uint8_t> Framed(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out(12);
    // The header is the magic, its own length and the payload length, in host byte order. Five
    // payload bytes give 0xDEADC0DE, 12, 5 and a 17-byte frame.
    const uint32_t words[3] = {0xDEADC0DEu, 12u, uint32_t(payload.size())};
    std::memcpy(out.data(), words, 12);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// How many network slots are taken.
inline int32_t SlotsInUse()
{
    int32_t n = 0;
    // Servers count as well as sockets: one server with one client makes 2.
    for (const NetworkSlot& slot : g_NetworkSlots)
        n += slot.inUse;
    return n;
}



inline std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> out(n);
    // Values wrap at 256: seed 1 gives 1, 8, 15. The pattern repeats only after 256 bytes, so lost
    // or shifted bytes show, and different seeds tell packets apart.
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(seed + i * 7);
    return out;
}

} // namespace NetTest
