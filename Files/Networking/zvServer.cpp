// Servers: accepting and refusing clients, the server side of the greeting handshake, the TCP poll and the
// UDP service, and where each received unit goes.
#include "Files/Networking/zvServer.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/Network_Functions.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <memory>

DebuggerHooks g_DebuggerHooks;

namespace
{
const char* const kFile = "Files/Networking/zvServer";
constexpr int32_t kListenQueue = 4096;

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
} // namespace

int32_t ClientList::Add(zvSocket* socket)
{
    for (zvSocket*& entry : sockets)
    {
        if (entry != nullptr) continue;
        entry = socket;
        break;
    }
    for (uint32_t i = 0; i < handleCount; ++i)
        if (handles[i] == socket->m_Handle) return 0;
    if (handleCount < CLIENT_LIST_SIZE) handles[handleCount++] = socket->m_Handle;
    return 0;
}

bool ClientList::Remove(zvSocket* socket)
{
    bool found = false;
    for (zvSocket*& entry : sockets)
        if (entry == socket)
        {
            entry = nullptr;
            found = true;
            break;
        }
    if (!found) return false;
    for (uint32_t i = 0; i < handleCount; ++i)
        if (handles[i] == socket->m_Handle)
        {
            std::memmove(&handles[i], &handles[i + 1], sizeof(SOCKET) * (handleCount - i - 1));
            --handleCount;
            break;
        }
    return true;
}

bool ClientList::Contains(const zvSocket* socket) const
{
    for (const zvSocket* entry : sockets)
        if (entry == socket) return true;
    return false;
}

zvServer::zvServer(bool raw) : m_Raw(raw)
{
    Winsock_Startup();
}

zvServer::~zvServer()
{
    Shutdown();
}

int32_t zvServer::Start(int32_t type, int32_t port, int32_t maximumClients, bool debugger)
{
    m_MaxClients = maximumClients;
    m_Type = type;
    if (type != 0 && type != 1) return -1;
    auto listener = std::make_unique<zvSocket>(type);
    listener->Setup();
    listener->m_Debugger = debugger;
    listener->Open();
    if (listener->m_Handle == INVALID_SOCKET)
    {
        RunnerConsole.Output("Error: Can't open main server socket\n");
        return -1;
    }
    int32_t result = listener->Bind(m_LoopbackOnly ? Socket_LoopbackAddress() : Socket_AnyAddress(), port);
    if (result != 0)
    {
        RunnerConsole.Output("cannot bind port ");
        return result;
    }
    if (type == 0)
    {
        // A queue of five loses here the clients that come in the same moment past it: their side reports them
        // connected, while this side never meets them and never refuses them either. The queue holds as many as
        // the system keeps; each is still taken one a frame, and refused past the maximum.
        result = listener->Listen(kListenQueue);
        if (result != 0)
        {
            RunnerConsole.Output("cannot listen on selected port");
            return result;
        }
    }
    else
        listener->m_pReplyBuffer = std::make_unique<Buffer_Standard>(m_ReplyBufferSize, BUFFER_GROW, 1);
    // Port 0 asks the system for one: the socket keeps the port it really got.
    listener->m_Port = port != 0 ? port : Socket_LocalPort(listener->m_Handle);
    m_pListener = std::move(listener);
    m_pClients = std::make_unique<ClientList>();
    m_pClients->Add(m_pListener.get());
    m_pScratch = std::make_unique<ClientList>();
    m_DatagramCapacity = 65536;
    m_pDatagram = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(m_DatagramCapacity), kFile, __LINE__, true));
    return 0;
}

void zvServer::SetId(int32_t slot)
{
    ZV_ASSERT(m_pListener != nullptr, "a server takes its slot only once it has started listening");
    m_Id = slot;
    m_pListener->m_Id = slot;
}

void zvServer::Service()
{
    if (m_pListener == nullptr || m_Dead) return;
    if (m_Type == 0)
        Poll();
    else
        ServiceUdp();
}

void zvServer::Refuse(zvSocket* socket)
{
    RunnerConsole.Output("Client Refused: %s\n", socket->m_Address);
    if (socket->Write("VT:BYE", 6) != 6) RunnerConsole.Output("send error");
    socket->Close();
    delete socket;
}

void zvServer::AcceptClient()
{
    uint32_t address = 0;
    int32_t port = 0;
    const SOCKET handle = m_pListener->Accept(&address, &port);
    if (handle == INVALID_SOCKET) return;
    zvSocket* socket = new zvSocket(handle, m_Type, true);
    Socket_FormatAddress(address, socket->m_Address, sizeof socket->m_Address);
    if (m_LoopbackOnly && address != Socket_LoopbackAddress())
    {
        RunnerConsole.Output("Client Refused: %s\n", socket->m_Address);
        delete socket;
        return;
    }
    // A client that stops reading must not hold the frame: sends wait at most the send time-out.
    socket->SetTimeouts(socket->m_ReceiveTimeout, socket->m_SendTimeout);
    if (m_ClientCount >= m_MaxClients) return Refuse(socket);
    int32_t slot = -1;
    if (m_pListener->m_Debugger)
        socket->m_Debugger = true;
    else
    {
        slot = NetworkSlot_Alloc();
        if (slot < 0) return Refuse(socket);
        g_NetworkSlots[slot].serverClient = 1;
        g_NetworkSlots[slot].socket = socket;
    }
    ++m_ClientCount;
    m_pClients->Add(socket);
    RunnerConsole.Output("Client(%d) Connected: %s\n", slot, socket->m_Address);
    socket->m_Port = m_pListener->m_Port;
    socket->m_Id = slot;
    if (!m_Raw)
    {
        socket->m_State = SOCKET_STATE_GREETED;
        socket->m_GreetedTime = g_SocketClock();
        if (socket->Write(NETWORK_GREETING, 18) != 18)
        {
            // A client that cannot take the greeting has gone already: it gives back its place and its slot.
            RunnerConsole.Output("send error");
            DropClient(socket);
            return;
        }
    }
    if (socket->m_Debugger)
        socket->m_pReplyBuffer = std::make_unique<Buffer_Standard>(m_ReplyBufferSize, BUFFER_GROW, 1);
    if (m_Raw)
    {
        socket->m_State = SOCKET_STATE_CONNECTED;
        Network_PostEvent(m_Id, slot, socket->m_Port, socket->m_Address, true);
    }
}

void zvServer::ClientGone(zvSocket* socket)
{
    RunnerConsole.Output("Client(%d) Disconnected: %s\n", socket->m_Id, socket->m_Address);
    const int32_t port = socket->m_Port;
    char address[16];
    std::memcpy(address, socket->m_Address, sizeof address);
    const int32_t stateBefore = socket->m_State;
    const bool debugger = socket->m_Debugger;
    if (debugger && g_DebuggerHooks.onConnect != nullptr && stateBefore == SOCKET_STATE_CONNECTED)
        g_DebuggerHooks.onConnect(false);
    const int32_t slot = DropClient(socket);
    if (!debugger && stateBefore == SOCKET_STATE_CONNECTED) Network_PostEvent(m_Id, slot, port, address, false);
}

// Closes a client and gives back its place and its slot (the debugger's connection, which has no slot of the
// game's, is retired instead). Answers the freed slot, -1 for the debugger's.
int32_t zvServer::DropClient(zvSocket* socket)
{
    RemoveClient(socket);
    socket->Close();
    socket->m_State = SOCKET_STATE_CLOSED;
    if (socket->m_Debugger)
    {
        socket->Destroy();
        Network_Retire(socket);
        return -1;
    }
    return NetworkSlot_FreeBySocket(socket);
}

// A client that leaves the greeting unanswered past the server's limit gives back its place, as one whose answer
// was wrong: a peer that connects and stays silent (or sends part of an answer), or whose connection died unseen,
// would otherwise hold its place and its slot for good.
void zvServer::DropOverdueClients()
{
    if (m_AnswerTimeout == 0 || m_pClients == nullptr) return;
    const uint64_t now = g_SocketClock();
    for (zvSocket* socket : m_pClients->sockets)
    {
        if (socket == nullptr || socket == m_pListener.get() || socket->m_Dead ||
            socket->m_State != SOCKET_STATE_GREETED || now <= socket->m_GreetedTime ||
            now - socket->m_GreetedTime <= m_AnswerTimeout)
            continue;
        // Bytes not read yet may be an answer that came in time while the game was held: they are read first.
        // A peer that has sent part of something already gets no such wait, or a byte kept waiting at every
        // poll would hold the place for good.
        if (socket->Pending() > 0 && socket->m_ReceivedLength == 0) continue;
        RunnerConsole.Output("ERROR: login timed out: %s\n", socket->m_Address);
        DropClient(socket);
    }
}

void zvServer::Poll()
{
    NetworkBusy busy;
    DropOverdueClients();
    // A blocking connect made by an event of this walk services the servers while it waits, this one
    // included: that poll walks a copy of its own, so that this walk's copy still matches its ready flags.
    std::unique_ptr<ClientList> nested;
    ClientList* scratch = m_pScratch.get();
    if (m_Polling)
    {
        nested = std::make_unique<ClientList>();
        scratch = nested.get();
    }
    struct Walk
    {
        zvServer* server;
        bool outer;
        ~Walk()
        {
            if (outer) server->m_Polling = false;
        }
    } walk{this, !m_Polling};
    m_Polling = true;
    *scratch = *m_pClients;
    uint8_t ready[CLIENT_LIST_SIZE];
    const int32_t n = Socket_WaitReadable(scratch->handles, int32_t(scratch->handleCount), 0, ready);
    if (n < 0) Winsock_ReportError();
    if (n <= 0) return;
    // The listening socket is answered after the clients: a client that left in this poll has given back its
    // place by then, so one that came after it is taken instead of refused.
    bool accept = false;
    for (int32_t entry = 0; entry < CLIENT_LIST_SIZE; ++entry)
    {
        // An event of this walk may have shut the server down, lists and all.
        if (m_Dead) return;
        zvSocket* socket = scratch->sockets[entry];
        // A client dropped by an earlier event of this walk is no longer in the live list.
        if (socket == nullptr || socket->m_Dead || !m_pClients->Contains(socket)) continue;
        bool isReady = false;
        for (uint32_t i = 0; i < scratch->handleCount; ++i)
            if (scratch->handles[i] == socket->m_Handle && ready[i] != 0) isReady = true;
        if (!isReady) continue;
        if (socket == m_pListener.get())
            accept = true;
        else if (!socket->ReceiveStream(this) && !socket->m_Dead && !m_Dead && m_pClients->Contains(socket))
            ClientGone(socket);
    }
    if (accept && !m_Dead) AcceptClient();
}

void zvServer::ServiceUdp()
{
    NetworkBusy busy;
    zvSocket* listener = m_pListener.get();
    uint8_t ready = 0;
    if (Socket_WaitReadable(&listener->m_Handle, 1, 100, &ready) <= 0) return;
    for (int32_t guard = 0; guard < 4096 && !m_Dead; ++guard)
    {
        const int32_t pending = listener->Pending();
        if (pending < 0) break;
        if (pending > m_DatagramCapacity)
        {
            void* grown = MemoryManager::Realloc(m_pDatagram, size_t(m_DatagramCapacity) + 32768, kFile, __LINE__, false);
            if (grown == nullptr) break;
            m_pDatagram = static_cast<uint8_t*>(grown);
            m_DatagramCapacity += 32768;
        }
        uint32_t address = 0;
        int32_t port = 0;
        const int32_t n = Socket_ReceiveFrom(listener->m_Handle, m_pDatagram, m_DatagramCapacity, &address, &port);
        if (n < 0) break;
        Socket_FormatAddress(address, listener->m_Address, sizeof listener->m_Address);
        listener->m_Port = port;
        OnClientPacket(listener, m_pDatagram, n);
    }
}

void zvServer::OnClientPacket(zvSocket* socket, const uint8_t* data, int32_t size)
{
    if (socket->m_State == SOCKET_STATE_GREETED && m_Type == 0)
    {
        if (size >= 12 && Word(data) == NETWORK_ANSWER_WORD_1 && Word(data + 4) == NETWORK_ANSWER_WORD_2 &&
            Word(data + 8) == 16)
        {
            uint8_t confirmation[12];
            PutWord(confirmation, NETWORK_CONFIRM_WORD_1);
            PutWord(confirmation + 4, NETWORK_CONFIRM_WORD_2);
            PutWord(confirmation + 8, 12);
            socket->Write(confirmation, 12);
            socket->m_State = SOCKET_STATE_CONNECTED;
            if (socket->m_Debugger)
            {
                if (g_DebuggerHooks.destroyAnnouncement != nullptr) g_DebuggerHooks.destroyAnnouncement();
                if (g_DebuggerHooks.onConnect != nullptr) g_DebuggerHooks.onConnect(true);
            }
            else
                Network_PostEvent(m_Id, socket->m_Id, socket->m_Port, socket->m_Address, true);
            return;
        }
        RunnerConsole.Output("ERROR: login failed\n");
        RemoveClient(socket);
        if (socket->m_Debugger)
        {
            socket->Destroy();
            Network_Retire(socket);
        }
        else
            NetworkSlot_FreeBySocket(socket);
        return;
    }
    if (socket->m_State == SOCKET_STATE_CONNECTED || m_Type == 1)
    {
        if (socket->m_Debugger && size >= 12 && Word(data) == DEBUG_PACKET_MAGIC && Word(data + 4) == DEBUG_PACKET_TAG)
        {
            if (socket->m_pReplyBuffer != nullptr) socket->m_pReplyBuffer->Seek(0, 0);
            if (g_DebuggerHooks.onPacket != nullptr) g_DebuggerHooks.onPacket(socket, socket->m_pReplyBuffer.get(), data, size);
            return;
        }
        // The debugger's connection is no socket of the game's: anything else on it is no event of the game
        // (which would run the game's code inside a pause, or on the link's worker during a dialog).
        if (socket->m_Debugger)
        {
            RunnerConsole.Output("Debugger: %d bytes that are no debugger packet ignored\n", size);
            return;
        }
        socket->ReceivePacket(size, data);
    }
}

bool zvServer::RemoveClient(zvSocket* socket)
{
    if (m_pClients == nullptr || socket == m_pListener.get() || !m_pClients->Remove(socket)) return false;
    --m_ClientCount;
    return true;
}

void zvServer::Shutdown()
{
    if (m_pListener != nullptr)
    {
        m_pListener->Destroy();
        m_pListener.reset();
    }
    m_pClients.reset();
    m_pScratch.reset();
    MemoryManager::Free(m_pDatagram);
    m_pDatagram = nullptr;
    m_DatagramCapacity = 0;
}
