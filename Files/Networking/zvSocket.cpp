// Sockets: connects with the greeting handshake, framed and raw sends, stream and datagram receives, and the
// socket table with its deferred frees.
#include "Files/Networking/zvSocket.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Networking/zvServer.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

NetworkSlot g_NetworkSlots[NETWORK_SLOT_COUNT];
static int32_t s_NetworkSlotEnd = 0;
NetworkSettings g_NetworkSettings;
uint64_t (*g_SocketClock)() = Timing_Time;

namespace
{
const char* const kFile = "Files/Networking/zvSocket";

int32_t s_BusyDepth = 0;

// The buffer of a data event: tells whether the game deleted it during the event.
class EventBuffer final : public Buffer_Standard
{
public:
    EventBuffer(int32_t size, bool* alive) : Buffer_Standard(size, BUFFER_FIXED, 1), m_pAlive(alive) {}
    ~EventBuffer() override
    {
        if (m_pAlive != nullptr) *m_pAlive = false;
    }
    bool* m_pAlive;
};
std::vector<zvSocket*> s_RetiredSockets;
std::vector<zvServer*> s_RetiredServers;

inline uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void PutWord(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

void* Grow(void* block, int64_t size)
{
    return MemoryManager::Realloc(block, size_t(size), kFile, __LINE__, false);
}

bool Expired(uint64_t since, int64_t milliseconds)
{
    return g_SocketClock() - since > uint64_t(std::max<int64_t>(milliseconds, 0)) * 1000;
}
} // namespace

// The module.

void Winsock_Startup()
{
    if (g_NetworkSettings.winsockStarted) return;
    if (WSAStartup() != 0) RunnerConsole.Output("Error: Cant init winsock\n");
    g_NetworkSettings.winsockStarted = true;
}

const char* Winsock_ErrorText(int32_t code)
{
    switch (code)
    {
    case 10004: return "Error (WSAEINTR): interrupted system call\n";
    case 10009: return "Error (WSAEBADF): bad file number\n";
    case 10013: return "Error (WSAEACCES): permission denied\n";
    case 10014: return "Error (WSAEFAULT): bad address\n";
    case 10022: return "Error (WSAEINVAL): invalid argument\n";
    case 10024: return "Error (WSAEMFILE): too many open files\n";
    case 10035: return "Error (WSAEWOULDBLOCK): operation would block\n";
    case 10036: return "Error (WSAEINPROGRESS): operation now in progress\n";
    case 10037: return "Error (WSAEALREADY): operation already in progress\n";
    case 10038: return "Error (WSAENOTSOCK): socket operation on non-socket\n";
    case 10039: return "Error (WSAEDESTADDRREQ): destination address required\n";
    case 10041: return "Error (WSAEPROTOTYPE): protocol wrong type for socket\n";
    case 10043: return "Error (WSAEPROTONOSUPPORT): protocol not suppported\n";
    case 10045: return "Error (WSAEOPNOTSUPP): operation not supported on socket\n";
    case 10060: return "Error (WSAETIMEDOUT): Connection timed out.\n";
    case 10061: return "Error (WSAECONNREFUSED): Connection refused.\n";
    case 10108: return "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n";
    default: return nullptr;
    }
}

void Winsock_ReportError()
{
    const char* text = Winsock_ErrorText(WSAGetLastError());
    if (text != nullptr) RunnerConsole.Output("%s", text);
}

bool Socket_ResolveAddress(const char* host, uint32_t* address)
{
    if (Socket_Resolve(host, address)) return true;
    g_NetworkSettings.lastError = WSAGetLastError();
    return false;
}

char* Socket_ResolveToText(const char* host)
{
    uint32_t address = 0;
    if (!Socket_ResolveAddress(host, &address)) return nullptr;
    char text[16];
    Socket_FormatAddress(address, text, sizeof text);
    return ZVStrDup(text);
}

NetworkSlot* NetworkSlot_Get(int32_t index)
{
    if (index < 0 || index >= NETWORK_SLOT_COUNT || !g_NetworkSlots[index].inUse) return nullptr;
    return &g_NetworkSlots[index];
}

int32_t NetworkSlot_Alloc()
{
    for (int32_t i = 0; i < NETWORK_SLOT_COUNT; ++i)
    {
        NetworkSlot& slot = g_NetworkSlots[i];
        if (slot.inUse) continue;
        static uint32_t serial = 0;
        slot = NetworkSlot{1, 0, nullptr, nullptr, ++serial};
        s_NetworkSlotEnd = std::max(s_NetworkSlotEnd, i + 1);
        return i;
    }
    return -1;
}

int32_t NetworkSlot_End()
{
    return s_NetworkSlotEnd;
}

int32_t NetworkSlot_FreeBySocket(zvSocket* socket)
{
    for (int32_t i = 0; i < NETWORK_SLOT_COUNT; ++i)
    {
        NetworkSlot& slot = g_NetworkSlots[i];
        if (!slot.inUse || slot.socket != socket) continue;
        zvServer* server = slot.server;
        slot = NetworkSlot{};
        Rely_ForgetSocket(i);
        socket->Destroy();
        Network_Retire(socket);
        if (server != nullptr)
        {
            server->Shutdown();
            Network_Retire(server);
        }
        return i;
    }
    return -1;
}

void Network_ServiceServers()
{
    for (NetworkSlot& slot : g_NetworkSlots)
        if (slot.inUse && slot.server != nullptr) slot.server->Service();
}

void Network_Destroy(int32_t index)
{
    if (index < 0 || index >= NETWORK_SLOT_COUNT) return;
    NetworkSlot& slot = g_NetworkSlots[index];
    if (!slot.inUse) return;
    slot.inUse = 0;
    zvServer* server = slot.server;
    zvSocket* socket = slot.socket;
    slot.server = nullptr;
    slot.socket = nullptr;
    slot.serverClient = 0;
    Rely_ForgetSocket(index);
    if (server != nullptr)
    {
        // Its connected clients stay open in their slots and are polled as plain client sockets from now on.
        // One still in the greeting was never told to the game: it goes with its server, so that its answer
        // and what follows never reach the game as data of a socket it does not know.
        for (NetworkSlot& other : g_NetworkSlots)
        {
            if (!other.inUse || !other.serverClient || other.socket == nullptr) continue;
            if (server->m_pClients != nullptr && server->m_pClients->Contains(other.socket))
            {
                server->RemoveClient(other.socket);
                other.serverClient = 0;
                if (other.socket->m_State != SOCKET_STATE_CONNECTED) NetworkSlot_FreeBySocket(other.socket);
            }
        }
        server->Shutdown();
        Network_Retire(server);
    }
    else if (socket != nullptr)
    {
        for (NetworkSlot& other : g_NetworkSlots)
            if (other.inUse && other.server != nullptr) other.server->RemoveClient(socket);
        socket->Close();
        socket->m_State = SOCKET_STATE_CLOSED;
        socket->Destroy();
        Network_Retire(socket);
    }
}

void Network_HexDump(tagIConsole* console, const uint8_t* data, int32_t size)
{
    for (int32_t row = 0; row < size; row += 16)
    {
        const int32_t n = std::min(16, size - row);
        std::string line;
        char part[16];
        std::snprintf(part, sizeof part, "%08x :: ", row);
        line += part;
        for (int32_t i = 0; i < n; ++i)
        {
            std::snprintf(part, sizeof part, " %02x", data[row + i]);
            line += part;
        }
        line += "\t";
        for (int32_t i = 0; i < n; ++i)
        {
            const uint8_t c = data[row + i];
            line += ' ';
            line += std::isalnum(c) != 0 ? char(c) : '.';
        }
        line += "\n";
        console->Output("%s", line.c_str());
    }
}

NetworkBusy::NetworkBusy()
{
    ++s_BusyDepth;
}

NetworkBusy::~NetworkBusy()
{
    if (--s_BusyDepth > 0) return;
    // Freeing can run no events, so nothing joins the lists while they empty.
    std::vector<zvSocket*> sockets;
    sockets.swap(s_RetiredSockets);
    std::vector<zvServer*> servers;
    servers.swap(s_RetiredServers);
    for (zvSocket* s : sockets)
        delete s;
    for (zvServer* s : servers)
        delete s;
}

void Network_Retire(zvSocket* socket)
{
    if (socket == nullptr || socket->m_Dead) return;
    socket->m_Dead = true;
    if (s_BusyDepth > 0)
        s_RetiredSockets.push_back(socket);
    else
        delete socket;
}

void Network_Retire(zvServer* server)
{
    if (server == nullptr || server->m_Dead) return;
    server->m_Dead = true;
    if (s_BusyDepth > 0)
        s_RetiredServers.push_back(server);
    else
        delete server;
}

// zvSocket.

zvSocket::zvSocket(int32_t type) : m_Type(type) {}

zvSocket::zvSocket(SOCKET handle, int32_t type, bool withBuffer) : m_Handle(handle), m_Type(type)
{
    if (withBuffer) AllocReceiveBuffer(4096);
}

zvSocket::~zvSocket()
{
    Destroy();
}

void zvSocket::AllocReceiveBuffer(int32_t capacity)
{
    MemoryManager::Free(m_pReceiveBuffer);
    m_pReceiveBuffer = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(capacity), kFile, __LINE__, true));
    m_ReceiveCapacity = m_pReceiveBuffer != nullptr ? capacity : 0;
}

void zvSocket::FreeBuffers()
{
    MemoryManager::Free(m_pReceiveBuffer);
    MemoryManager::Free(m_pCopyBlock);
    m_pReceiveBuffer = m_pCopyBlock = nullptr;
    m_ReceiveCapacity = m_CopyCapacity = 0;
}

bool zvSocket::GrowReceiveBuffer(int64_t capacity)
{
    if (capacity <= m_ReceiveCapacity) return true;
    if (capacity > PACKET_MAX_LENGTH + 65536) return false;
    void* grown = Grow(m_pReceiveBuffer, capacity);
    if (grown == nullptr) return false;
    m_pReceiveBuffer = static_cast<uint8_t*>(grown);
    m_ReceiveCapacity = int32_t(capacity);
    return true;
}

SOCKET zvSocket::CreateHandle()
{
    m_Handle = Socket_Open(m_Type);
    // Datagram reads stop at an empty queue instead of waiting: a zero-length datagram must not hold the poll.
    if (m_Handle != INVALID_SOCKET && m_Type == 1) Socket_SetNonBlocking(m_Handle, true);
    return m_Handle;
}

SOCKET zvSocket::Open()
{
    m_Handle = Socket_Open(m_Type);
    if (m_Handle == INVALID_SOCKET)
    {
        RunnerConsole.Output("Error: Can't create socket\n");
        return m_Handle;
    }
    if (m_Type != 1)
    {
        if (!Socket_SetNoDelay(m_Handle))
        {
            RunnerConsole.Output("Error (0x%8x): Could not set socket option\n", WSAGetLastError());
            return m_Handle;
        }
        if (!Socket_SetLingerOff(m_Handle))
        {
            RunnerConsole.Output("Error (0x%08x): Could not set socket option\n", WSAGetLastError());
            return m_Handle;
        }
        // A server restarted at once must get its port back while old connections wait out their close.
        Socket_SetReuseAddress(m_Handle);
    }
    if (!Socket_SetNonBlocking(m_Handle, true)) RunnerConsole.Output("Error: Can't put socket into ASYNC mode\n");
    SetTimeouts(m_ReceiveTimeout, m_SendTimeout);
    return m_Handle;
}

int32_t zvSocket::Bind(uint32_t address, int32_t port)
{
    const int32_t result = Socket_Bind(m_Handle, address, port);
    if (result != 0) RunnerConsole.Output("Error (0x%8x): Can't bind port\n", WSAGetLastError());
    return result;
}

int32_t zvSocket::Listen(int32_t backlog)
{
    const int32_t result = Socket_Listen(m_Handle, backlog);
    if (result != 0) RunnerConsole.Output("Error: Can't listen to socket\n");
    return result;
}

SOCKET zvSocket::Accept(uint32_t* address, int32_t* port)
{
    const SOCKET s = Socket_Accept(m_Handle, address, port);
    if (s == INVALID_SOCKET) Winsock_ReportError();
    return s;
}

int32_t zvSocket::Connect(const char* host, int32_t port)
{
    uint32_t address = 0;
    if (!Socket_ResolveAddress(host, &address)) return -1;
    Socket_FormatAddress(address, m_Address, sizeof m_Address);
    m_Port = port;
    // A new connection's stream starts afresh: nothing the last one left (part of a frame, a frame refused)
    // belongs to it.
    ++m_StreamStart;
    m_ReceivedLength = 0;
    m_ExpectedLength = 0;
    m_StreamBroken = false;
    // Nor does it inherit the greeting of the last connect: only network_connect asks for one, after this. A greeting
    // still under way ends here, and its connect is reported at the next poll as one whose connect was under way.
    if (m_Handshaking) m_Connecting = true;
    m_HandshakeWanted = false;
    m_Handshaking = false;
    // A handle closed by a failed connect comes back of the socket's own type.
    if (m_Handle == INVALID_SOCKET) CreateHandle();
    if (m_Handle == INVALID_SOCKET) return -1;
    Socket_SetNoDelay(m_Handle);
    if (!Socket_SetNonBlocking(m_Handle, true))
        RunnerConsole.Output("ioctlsocket failed with error: %ld\n", long(WSAGetLastError()));
    int32_t result = Socket_Connect(m_Handle, address, port);
    if (result != 0 && WSAGetLastError() != WSAEWOULDBLOCK)
    {
        RunnerConsole.Output("Error (0x%8x): Could not set socket option\n", WSAGetLastError());
        Close();
        return result;
    }
    if (g_NetworkSettings.nonBlocking)
    {
        m_Connecting = true;
        m_ConnectStartTime = g_SocketClock();
        return 0;
    }
    if (Socket_WaitWritable(m_Handle, g_NetworkSettings.connectTimeout) == 1 && Socket_PendingError(m_Handle) == 0)
    {
        // A datagram handle stays non-blocking: its receive reads until the queue is empty, and must find it so.
        if (m_Type != 1) Socket_SetNonBlocking(m_Handle, false);
        Socket_SetSendTimeout(m_Handle, m_SendTimeout);
        return 0;
    }
    RunnerConsole.Output("Socket timeout connecting\n");
    Close();
    return -1;
}

int32_t zvSocket::ConnectBlocking(const char* host, int32_t port)
{
    NetworkBusy busy;
    const int32_t result = Connect(host, port);
    if (result != 0) return result;
    if (g_NetworkSettings.nonBlocking)
    {
        m_HandshakeWanted = true;
        return 0;
    }
    if (WaitForData(5000, 18) != 18 || std::memcmp(m_pReceiveBuffer, NETWORK_GREETING, 18) != 0)
    {
        Close();
        return -1;
    }
    uint8_t answer[16];
    PutWord(answer, NETWORK_ANSWER_WORD_1);
    PutWord(answer + 4, NETWORK_ANSWER_WORD_2);
    PutWord(answer + 8, 16);
    PutWord(answer + 12, 0);
    Write(answer, 16);
    if (WaitForData(5000, 12) >= 12 && Word(m_pReceiveBuffer) == NETWORK_CONFIRM_WORD_1 &&
        Word(m_pReceiveBuffer + 4) == NETWORK_CONFIRM_WORD_2 && Word(m_pReceiveBuffer + 8) == 12)
    {
        RunnerConsole.Output("Socket Connected.\n");
        m_State = SOCKET_STATE_CONNECTED;
        return 0;
    }
    Close();
    return -1;
}

int32_t zvSocket::WaitForData(int32_t milliseconds, int32_t count)
{
    const uint64_t start = g_SocketClock();
    for (;;)
    {
        const int32_t n = ReadAvailable(count);
        if (n > 0) return n;
        if (m_Handle == INVALID_SOCKET || Expired(start, milliseconds)) return 0;
        Network_ServiceServers();
        uint8_t ready;
        Socket_WaitReadable(&m_Handle, 1, 1000, &ready);
    }
}

int32_t zvSocket::ReadAvailable(int32_t count)
{
    if (m_pReceiveBuffer == nullptr) AllocReceiveBuffer(4096);
    int32_t total = 0;
    for (int32_t guard = 0; guard < 4096; ++guard)
    {
        const int32_t pending = Pending();
        if (pending <= 0) break;
        if (pending > m_ReceiveCapacity - total && !GrowReceiveBuffer(int64_t(m_ReceiveCapacity) + pending + 16384))
            break;
        const int32_t n = Read(m_pReceiveBuffer + total, std::min(count, m_ReceiveCapacity - total));
        if (n <= 0) break;
        total += n;
        if (n == count) break;
    }
    return total;
}

void zvSocket::PollConnect()
{
    NetworkBusy busy;
    if (m_Connecting && m_Handle != INVALID_SOCKET)
    {
        if (Socket_WaitWritable(m_Handle, 0) == 1)
        {
            // Reading the pending error clears it, so a refused connect would look connected a frame later:
            // it fails now.
            if (Socket_PendingError(m_Handle) != 0)
            {
                m_ConnectStartTime = 0;
                m_Connecting = false;
                Close();
                Network_PostConnectResult(m_Id, false);
                return;
            }
            {
                m_ConnectStartTime = 0;
                m_Connecting = false;
                if (m_HandshakeWanted)
                {
                    m_HandshakeState = 0;
                    m_Handshaking = true;
                }
                else
                {
                    m_State = SOCKET_STATE_CONNECTED;
                    Network_PostConnectResult(m_Id, true);
                    return;
                }
            }
        }
        else if (Expired(m_ConnectStartTime, g_NetworkSettings.connectTimeout))
        {
            m_ConnectStartTime = 0;
            m_Connecting = false;
            Close();
            Network_PostConnectResult(m_Id, false);
            return;
        }
    }
    else if (m_Connecting)
    {
        // Another connect on this socket closed the handle of the one under way: that one has failed.
        m_ConnectStartTime = 0;
        m_Connecting = false;
        Network_PostConnectResult(m_Id, false);
        return;
    }
    if (m_Handshaking)
    {
        const int32_t result = Handshake();
        if (result == 0)
        {
            m_Connecting = false;
            Close();
            m_Handshaking = false;
            Network_PostConnectResult(m_Id, false);
        }
        else if (result == 2)
        {
            m_Handshaking = false;
            m_State = SOCKET_STATE_CONNECTED;
            Network_PostConnectResult(m_Id, true);
        }
    }
}

int32_t zvSocket::Handshake()
{
    const uint64_t now = g_SocketClock();
    const bool expired = now - m_HandshakeStepTime > uint64_t(int64_t(g_NetworkSettings.connectTimeout) * 1000);
    switch (m_HandshakeState)
    {
    case 0:
        m_HandshakeStepTime = now;
        RunnerConsole.Output("handshake start %lld\n", (long long)now);
        m_HandshakeState = 1;
        return 1;
    case 1:
    {
        const int32_t pending = Pending();
        RunnerConsole.Output("handshake wait1 peek %d\n", pending);
        if (expired && pending <= 0)
        {
            RunnerConsole.Output("handshake wait1 time_expired %lld %lld\n", (long long)m_HandshakeStepTime,
                                 (long long)now);
            Close();
            return 0;
        }
        if (pending < 18 && CannotBecome(reinterpret_cast<const uint8_t*>(NETWORK_GREETING), 18))
        {
            Close();
            return 0;
        }
        if (!expired && pending < 18)
        {
            RunnerConsole.Output("handshake wait1 %d < %d\n", pending, 18);
            return 1;
        }
        if (pending != 18)
        {
            Close();
            return 0;
        }
        uint8_t greeting[18];
        const int32_t n = Read(greeting, 18);
        RunnerConsole.Output("handshake wait1 read %d\n", n);
        if (n != 18 || std::memcmp(greeting, NETWORK_GREETING, 18) != 0)
        {
            Close();
            return 0;
        }
        uint8_t answer[16];
        PutWord(answer, NETWORK_ANSWER_WORD_1);
        PutWord(answer + 4, NETWORK_ANSWER_WORD_2);
        PutWord(answer + 8, 16);
        PutWord(answer + 12, 0);
        Write(answer, 16);
        m_HandshakeStepTime = now;
        m_HandshakeState = 3;
        return 1;
    }
    case 3:
    {
        const int32_t pending = Pending();
        RunnerConsole.Output("handshake wait2 peek %d\n", pending);
        // The game of the server may send at once from its connect event: its packets follow the confirmation
        // and stay in the stream for the receives that come after.
        uint8_t expected[12];
        PutWord(expected, NETWORK_CONFIRM_WORD_1);
        PutWord(expected + 4, NETWORK_CONFIRM_WORD_2);
        PutWord(expected + 8, 12);
        if (pending < 12)
        {
            if (!expired && !CannotBecome(expected, 12)) return 1;
            Close();
            return 0;
        }
        uint8_t confirmation[12];
        if (Read(confirmation, 12) == 12 && std::memcmp(confirmation, expected, 12) == 0)
        {
            RunnerConsole.Output("Socket Connected.\n");
            return 2;
        }
        Close();
        return 0;
    }
    default:
        return 1;
    }
}

bool zvSocket::CannotBecome(const uint8_t* expected, int32_t length)
{
    uint8_t queued[32];
    const int32_t n = Socket_PeekNow(m_Handle, queued, std::min<int32_t>(length, int32_t(sizeof queued)));
    if (n < 0) return WSAGetLastError() != WSAEWOULDBLOCK;
    // Fewer bytes than the message are queued: a peer that has closed will send no more of it.
    return n == 0 || std::memcmp(queued, expected, size_t(n)) != 0 || Socket_PeerClosed(m_Handle);
}

int32_t zvSocket::SetTimeouts(uint32_t receiveMs, uint32_t sendMs)
{
    m_ReceiveTimeout = receiveMs;
    m_SendTimeout = sendMs;
    if (m_Handle == INVALID_SOCKET) return -1;
    if (!Socket_SetReceiveTimeout(m_Handle, receiveMs)) return SOCKET_ERROR;
    if (!Socket_SetSendTimeout(m_Handle, sendMs)) return SOCKET_ERROR;
    return 0;
}

int32_t zvSocket::Read(void* block, int32_t size)
{
    if (m_Handle == INVALID_SOCKET) return SOCKET_ERROR;
    return Socket_Receive(m_Handle, block, size);
}

int32_t zvSocket::ReadFrom(void* block, int32_t size)
{
    if (m_Handle == INVALID_SOCKET) return SOCKET_ERROR;
    uint32_t address = 0;
    int32_t port = 0;
    const int32_t n = Socket_ReceiveFrom(m_Handle, block, size, &address, &port);
    if (n >= 0)
    {
        Socket_FormatAddress(address, m_Address, sizeof m_Address);
        m_Port = port;
    }
    return n;
}

int32_t zvSocket::Write(const void* block, int32_t size)
{
    if (m_Handle == INVALID_SOCKET) return SOCKET_ERROR;
    // A large packet goes in parts; the rest must follow or the stream loses its frame. Each part takes what
    // fits now and the wait for room is measured here: on a handle that waits in its sends, a send time-out of
    // 0 would wait without end.
    const auto* bytes = static_cast<const uint8_t*>(block);
    // An empty datagram is a message of its own, which the peer receives; on a stream nothing is sent.
    if (size <= 0 && m_Type == 1) return Socket_SendNow(m_Handle, bytes, 0) < 0 ? SOCKET_ERROR : 0;
    int32_t sent = 0;
    const uint64_t start = g_SocketClock();
    while (sent < size)
    {
        const int32_t n = Socket_SendNow(m_Handle, bytes + sent, size - sent);
        if (n > 0)
        {
            sent += n;
            continue;
        }
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return sent > 0 ? sent : SOCKET_ERROR;
        // A time-out of 2^31 ms or more is a wait of that long, which 32 signed bits cannot hold.
        const int64_t wait = std::max<int64_t>(m_SendTimeout, 1000);
        if (Expired(start, wait) || Socket_WaitWritable(m_Handle, 50) < 0) return sent > 0 ? sent : SOCKET_ERROR;
    }
    return sent;
}

int32_t zvSocket::Pending()
{
    if (m_Handle == INVALID_SOCKET) return -1;
    return Socket_Pending(m_Handle);
}

int32_t zvSocket::SendPacket(const void* data, int32_t size)
{
    if (size < 0) size = 0;
    const int64_t total = int64_t(size) + PACKET_HEADER_SIZE;
    // A send counts its bytes in 32 bits: a payload that takes its frame past them is refused whole.
    if (total > INT32_MAX) return SOCKET_ERROR;
    if (total > m_SendCapacity)
    {
        void* grown = Grow(m_pSendBlock, total);
        if (grown == nullptr) return SOCKET_ERROR;
        m_pSendBlock = static_cast<uint8_t*>(grown);
        m_SendCapacity = int32_t(total);
    }
    PutWord(m_pSendBlock, PACKET_MAGIC);
    PutWord(m_pSendBlock + 4, PACKET_HEADER_SIZE);
    PutWord(m_pSendBlock + 8, uint32_t(size));
    if (size > 0) std::memcpy(m_pSendBlock + PACKET_HEADER_SIZE, data, size_t(size));
    if (g_NetworkDebug)
    {
        RunnerConsole.Output("WRI : ");
        Network_HexDump(&RunnerConsole, static_cast<const uint8_t*>(data), size);
    }
    return WriteFrame(m_pSendBlock, int32_t(total));
}

int32_t zvSocket::WriteFrame(const void* block, int32_t size)
{
    const int32_t sent = Write(block, size);
    if (m_Type == 1 || sent <= 0 || sent >= size) return sent;
    // A frame goes whole or the connection goes: the peer would read what follows a cut frame as its rest, and
    // every frame after it from the wrong place. Shut down, the connection ends for both sides: the peer reads the
    // part that went and then the end, and a server's next poll tells its client gone.
    RunnerConsole.Output("Error: a packet of %d bytes to %s could not be sent whole, connection dropped\n", size,
                         m_Address);
    Socket_ShutdownHandle(m_Handle);
    return sent;
}

int32_t zvSocket::SendTo(const char* host, int32_t port, const void* data, int32_t size, bool framed)
{
    if (size < 0) size = 0;
    const void* block = data;
    int32_t length = size;
    if (framed)
    {
        const int64_t total = int64_t(size) + PACKET_HEADER_SIZE;
        if (total > INT32_MAX) return -2;
        if (total > m_SendCapacity)
        {
            void* grown = Grow(m_pSendBlock, total);
            if (grown == nullptr) return -2;
            m_pSendBlock = static_cast<uint8_t*>(grown);
            m_SendCapacity = int32_t(total);
        }
        PutWord(m_pSendBlock, PACKET_MAGIC);
        PutWord(m_pSendBlock + 4, PACKET_HEADER_SIZE);
        PutWord(m_pSendBlock + 8, uint32_t(size));
        if (size > 0) std::memcpy(m_pSendBlock + PACKET_HEADER_SIZE, data, size_t(size));
        block = m_pSendBlock;
        length = int32_t(total);
    }
    const int32_t result = SendDatagram(host, port, block, length, framed);
    return result < 0 ? result : length;
}

int32_t zvSocket::SendDatagram(const char* host, int32_t port, const void* data, int32_t size, bool framed)
{
    uint32_t address = 0;
    // A name that does not resolve is a failure the caller must see, never a count of bytes sent.
    if (!Socket_ResolveAddress(host, &address)) return -1;
    if (m_Handle == INVALID_SOCKET) return -2;
    // A stream ignores the address and takes the bytes as any send of its own, which gives up on a peer that takes
    // nothing: on a handle that waits in its sends, a send time-out of 0 would wait without end.
    const int32_t n = m_Type == 1 ? Socket_SendTo(m_Handle, data, size, address, port)
                      : framed      ? WriteFrame(data, size)
                                    : Write(data, size);
    if (n < 0) return -2;
    return n < size ? -3 : 0;
}

int32_t zvSocket::Broadcast(int32_t port, const void* data, int32_t size)
{
    if (m_BroadcastHandle == INVALID_SOCKET)
    {
        m_BroadcastHandle = Socket_Open(1);
        if (m_BroadcastHandle == INVALID_SOCKET) return -1;
        Socket_SetBroadcast(m_BroadcastHandle);
    }
    const int32_t n = Socket_SendTo(m_BroadcastHandle, data, size, Socket_BroadcastAddress(), port);
    if (n < 0) return -2;
    return n < size ? -3 : 0;
}

// The frame at the start of the bytes: 1 a whole frame of *total bytes, 0 more bytes are needed, -1 the bytes
// are no frame (or the start of one that is too large, which sets m_StreamBroken).
int32_t zvSocket::FrameAt(const uint8_t* bytes, int32_t available, int64_t* total)
{
    static constexpr uint8_t kMagics[2][4] = {{0xDE, 0xC0, 0xAD, 0xDE}, {0xDE, 0xC0, 0x11, 0xBE}};
    // A greeted client's first unit is its answer to the greeting, whatever follows it in the same read. Bytes
    // that cannot become the answer are a failed login as they stand: a packet's header in their place is not
    // waited for, which would hold up to the largest packet for a peer that is no client yet.
    if (m_State == SOCKET_STATE_GREETED)
    {
        uint8_t answer[12];
        PutWord(answer, NETWORK_ANSWER_WORD_1);
        PutWord(answer + 4, NETWORK_ANSWER_WORD_2);
        PutWord(answer + 8, 16);
        if (std::memcmp(bytes, answer, size_t(std::min<int32_t>(available, 12))) != 0) return -1;
        *total = 16;
        return available >= *total ? 1 : 0;
    }
    if (available < int32_t(PACKET_HEADER_SIZE))
    {
        // A header cut by the network waits for its rest; any other short start goes out as it is.
        for (const auto& magic : kMagics)
            if (std::memcmp(bytes, magic, size_t(std::min(available, 4))) == 0) return 0;
        return -1;
    }
    const uint32_t magic = Word(bytes), tag = Word(bytes + 4), length = Word(bytes + 8);
    if (magic == PACKET_MAGIC && tag == PACKET_HEADER_SIZE)
        *total = int64_t(length) + PACKET_HEADER_SIZE;
    else if (magic == DEBUG_PACKET_MAGIC && tag == DEBUG_PACKET_TAG)
        *total = int64_t(length);
    else
        return -1;
    if (*total < int64_t(PACKET_HEADER_SIZE) || *total > PACKET_MAX_LENGTH)
    {
        RunnerConsole.Output("Error: packet of %lld bytes from %s refused, connection dropped\n", (long long)*total,
                             m_Address);
        m_StreamBroken = true;
        return -1;
    }
    return available >= *total ? 1 : 0;
}

void zvSocket::Deliver(zvServer* server, const uint8_t* data, int32_t size)
{
    if (server != nullptr)
        server->OnClientPacket(this, data, size);
    else
        ReceivePacket(size, data);
}

bool zvSocket::ReceiveStream(zvServer* server)
{
    NetworkBusy busy;
    // An event of the receive under way may wait on the network, which polls the servers again: the frames
    // in the buffer and the bytes still in the kernel stay with the receive that reads them, which goes on
    // reading once its event has run.
    if (m_Receiving) return true;
    if (m_pReceiveBuffer == nullptr || m_Handle == INVALID_SOCKET) return false;
    struct Receiving
    {
        bool* flag;
        ~Receiving() { *flag = false; }
    } receiving{&m_Receiving};
    m_Receiving = true;
    // An event may connect the socket again: the frames of the old stream are then left behind.
    const uint32_t stream = m_StreamStart;
    bool any = false;
    // Only an end of stream or a failed read says that the peer has gone; a read that would block says that
    // someone read first (a poll nested in one of this walk's events).
    bool ended = false;
    // Reads what the kernel held when the receive began, in as few calls as it takes, then hands on every whole
    // frame in it; bytes that start no frame go out as one unit. What arrives while the events run waits for
    // the next poll: a peer that sends faster than the game takes its events would otherwise hold the frame for
    // as long as it sends. Nothing queued still reads once, to see an end of stream. Each pass reads or
    // delivers, so the bound only guards.
    int64_t budget = std::max(Pending(), 1);
    for (int32_t pass = 0; pass < 65536 && !m_Dead && !m_StreamBroken && m_StreamStart == stream; ++pass)
    {
        bool read = false;
        // The length of the frame whose rest is still coming, 0 when none (or its header is not whole yet).
        int64_t awaited = 0;
        if (m_ReceivedLength < m_ReceiveCapacity && budget > 0)
        {
            const int32_t n = Socket_ReceiveNow(m_Handle, m_pReceiveBuffer + m_ReceivedLength,
                                                int32_t(std::min<int64_t>(m_ReceiveCapacity - m_ReceivedLength, budget)));
            if (n > 0)
            {
                m_ReceivedLength += n;
                budget -= n;
                any = read = true;
            }
            else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
                ended = true;
        }
        int32_t offset = 0;
        while (offset < m_ReceivedLength && !m_Dead && !m_StreamBroken && m_StreamStart == stream)
        {
            int64_t total = 0;
            const int32_t frame = FrameAt(m_pReceiveBuffer + offset, m_ReceivedLength - offset, &total);
            if (frame == 0)
            {
                awaited = total;
                break;
            }
            const int32_t size = frame == 1 ? int32_t(total) : m_ReceivedLength - offset;
            if (m_StreamBroken) break;
            const uint8_t* data = m_pReceiveBuffer + offset;
            offset += size;
            Deliver(server, data, size);
        }
        if (m_Dead || m_StreamBroken || m_StreamStart != stream) break;
        if (offset > 0)
        {
            std::memmove(m_pReceiveBuffer, m_pReceiveBuffer + offset, size_t(m_ReceivedLength - offset));
            m_ReceivedLength -= offset;
        }
        // A full buffer grows as the bytes come, twice over and never past the frame under way: a header alone
        // takes no room for the length it announces, which the peer may never send.
        int64_t room = int64_t(m_ReceiveCapacity) * 2;
        if (awaited > m_ReceiveCapacity) room = std::min(room, awaited);
        if (m_ReceivedLength == m_ReceiveCapacity && !GrowReceiveBuffer(room)) m_StreamBroken = true;
        if (!read) break;
    }
    if (m_StreamBroken && m_StreamStart == stream)
    {
        m_ReceivedLength = 0;
        if (server == nullptr) Close();
        return false;
    }
    // What is held now is the start of a header waiting for its rest: a peer that closed instead sent those
    // bytes as they are, and they go out as one unit before the end is told.
    if (ended && !m_Dead && m_StreamStart == stream && m_ReceivedLength > 0 &&
        m_ReceivedLength < int32_t(PACKET_HEADER_SIZE))
    {
        const int32_t length = m_ReceivedLength;
        m_ReceivedLength = 0;
        Deliver(server, m_pReceiveBuffer, length);
    }
    return any || !ended || m_StreamStart != stream;
}

void zvSocket::DeliverPending(zvServer* server)
{
    const int32_t length = m_ReceivedLength;
    m_ExpectedLength = 0;
    m_ReceivedLength = 0;
    if (length > 0) Deliver(server, m_pReceiveBuffer, length);
}

void zvSocket::ReceiveDatagrams()
{
    NetworkBusy busy;
    if (m_pReceiveBuffer == nullptr) return;
    for (int32_t guard = 0; guard < 4096 && !m_Dead && m_Handle != INVALID_SOCKET; ++guard)
    {
        const int32_t pending = Pending();
        if (pending < 0) break;
        if (pending > m_ReceiveCapacity && !GrowReceiveBuffer(int64_t(m_ReceiveCapacity) + 32768)) break;
        const int32_t n = ReadFrom(m_pReceiveBuffer, m_ReceiveCapacity);
        if (n < 0) break;
        if (m_Reliable)
        {
            int32_t length = 0;
            const uint8_t* payload = Rely_Receive(m_Id, m_pReceiveBuffer, n, m_Address, m_Port, &length);
            if (payload != nullptr) ReceivePacket(length, payload);
        }
        else
            ReceivePacket(n, m_pReceiveBuffer);
    }
}

void zvSocket::ReceivePacket(int32_t size, const uint8_t* data)
{
    if (data == nullptr) data = m_pReceiveBuffer;
    if (size < 0 || data == nullptr) return;
    if (g_NetworkDebug)
    {
        RunnerConsole.Output("RCV : ");
        Network_HexDump(&RunnerConsole, data, size);
    }
    if (size > m_CopyCapacity)
    {
        void* grown = Grow(m_pCopyBlock, size);
        if (grown == nullptr) return;
        m_pCopyBlock = static_cast<uint8_t*>(grown);
        m_CopyCapacity = size;
    }
    if (size > 0) std::memcpy(m_pCopyBlock, data, size_t(size));
    const uint8_t* payload = m_pCopyBlock;
    int32_t length = size;
    if (size >= int32_t(PACKET_HEADER_SIZE) && Word(m_pCopyBlock) == PACKET_MAGIC &&
        Word(m_pCopyBlock + 4) == PACKET_HEADER_SIZE)
    {
        // A datagram's header may claim more than arrived: only what arrived is handed on.
        payload = m_pCopyBlock + PACKET_HEADER_SIZE;
        length = int32_t(std::min<int64_t>(Word(m_pCopyBlock + 8), size - int64_t(PACKET_HEADER_SIZE)));
    }
    // The game may delete the event's buffer and make another that takes its index: only the event's own
    // buffer, still alive after the event, is deleted.
    bool alive = true;
    auto* b = new EventBuffer(length, &alive);
    const int32_t buffer = Buffer_Store(b);
    if (length > 0)
    {
        b->WriteBytes(payload, 1, length);
        b->Seek(0, 0);
    }
    Network_PostData(m_Id, buffer, length);
    if (alive)
    {
        b->m_pAlive = nullptr;
        Buffer_Delete(buffer);
    }
}

void zvSocket::Close()
{
    if (m_Handle == INVALID_SOCKET) return;
    Socket_ShutdownHandle(m_Handle);
    Socket_CloseHandle(m_Handle);
    m_Handle = INVALID_SOCKET;
}

void zvSocket::Destroy()
{
    FreeBuffers();
    MemoryManager::Free(m_pSendBlock);
    m_pSendBlock = nullptr;
    m_SendCapacity = 0;
    m_pReplyBuffer.reset();
    Close();
    if (m_BroadcastHandle != INVALID_SOCKET)
    {
        Socket_CloseHandle(m_BroadcastHandle);
        m_BroadcastHandle = INVALID_SOCKET;
    }
}
