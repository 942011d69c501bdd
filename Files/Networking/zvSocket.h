// The socket layer: the table of 1024 slots the network built-ins hand out, one TCP or UDP socket with its
// packet framing and client handshake, and the module's start-up, error texts and hex dump.
#pragma once

#include "Host/Winsock/Winsock.h"

#include <cstdint>
#include <memory>

class IBuffer;
class zvServer;
class tagIConsole;

constexpr int32_t NETWORK_SLOT_COUNT = 1024;
constexpr uint32_t PACKET_MAGIC = 0xDEADC0DEu;
constexpr uint32_t PACKET_HEADER_SIZE = 12;
constexpr uint32_t DEBUG_PACKET_MAGIC = 0xBE11C0DEu;
constexpr uint32_t DEBUG_PACKET_TAG = 44;
// A frame that announces more than this is not a packet this runner will hold: the connection goes.
constexpr int64_t PACKET_MAX_LENGTH = int64_t(64) << 20;

// The greeting handshake, shared by the client side here and the servers.
constexpr char NETWORK_GREETING[18] = "SKARNHOLD-LINK-01";
constexpr uint32_t NETWORK_ANSWER_WORD_1 = 0x534B4831u;
constexpr uint32_t NETWORK_ANSWER_WORD_2 = 0x4C4E4B21u;
constexpr uint32_t NETWORK_CONFIRM_WORD_1 = 0x4F4B4159u;
constexpr uint32_t NETWORK_CONFIRM_WORD_2 = 0x21484B53u;

enum SocketState : int32_t
{
    SOCKET_STATE_NEW = 0,
    SOCKET_STATE_GREETED = 1,
    SOCKET_STATE_CONNECTED = 2,
    SOCKET_STATE_CLOSED = 3,
};

class zvSocket
{
public:
    explicit zvSocket(int32_t type);
    // An accepted handle; withBuffer gives it a 4096-byte receive buffer.
    zvSocket(SOCKET handle, int32_t type, bool withBuffer);
    ~zvSocket();
    zvSocket(const zvSocket&) = delete;
    zvSocket& operator=(const zvSocket&) = delete;

    int32_t Setup() { return 0; }
    void AllocReceiveBuffer(int32_t capacity);
    void FreeBuffers();
    SOCKET CreateHandle();
    // A server's listening handle: options, non-blocking, time-outs.
    SOCKET Open();
    int32_t Bind(uint32_t address, int32_t port);
    int32_t Listen(int32_t backlog);
    SOCKET Accept(uint32_t* address, int32_t* port);
    int32_t Connect(const char* host, int32_t port);
    int32_t ConnectBlocking(const char* host, int32_t port);
    void PollConnect();
    // 0 failed (handle closed), 1 under way, 2 connected.
    int32_t Handshake();
    int32_t SetTimeouts(uint32_t receiveMs, uint32_t sendMs);
    int32_t Read(void* block, int32_t size);
    int32_t ReadFrom(void* block, int32_t size);
    int32_t Write(const void* block, int32_t size);
    int32_t Pending();
    int32_t SendPacket(const void* data, int32_t size);
    int32_t SendTo(const char* host, int32_t port, const void* data, int32_t size, bool framed);
    int32_t Broadcast(int32_t port, const void* data, int32_t size);
    // framed: the bytes are one frame, which on a stream goes whole or ends the connection.
    int32_t SendDatagram(const char* host, int32_t port, const void* data, int32_t size, bool framed = false);
    // False when the peer has gone or its stream cannot be followed: nothing came and the read found the end.
    bool ReceiveStream(zvServer* server);
    void ReceiveDatagrams();
    // A delivered unit: null data means the receive buffer.
    void ReceivePacket(int32_t size, const uint8_t* data);
    void DeliverPending(zvServer* server);
    int32_t WaitForData(int32_t milliseconds, int32_t count);
    int32_t ReadAvailable(int32_t count);
    void Close();
    void Destroy();

    SOCKET m_Handle = INVALID_SOCKET;
    SOCKET m_BroadcastHandle = INVALID_SOCKET;
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    int32_t m_State = SOCKET_STATE_NEW;
    bool m_Debugger = false;
    bool m_Connecting = false;
    bool m_HandshakeWanted = false;
    bool m_Handshaking = false;
    bool m_Reliable = false;
    // Set when the socket's slot was destroyed while a receive or an event was using it; the object is
    // freed once the network work in progress ends.
    bool m_Dead = false;
    int32_t m_HandshakeState = 0;
    uint64_t m_HandshakeStepTime = 0;
    uint64_t m_ConnectStartTime = 0;
    // When a server's client was sent the greeting (g_SocketClock).
    uint64_t m_GreetedTime = 0;
    std::unique_ptr<IBuffer> m_pReplyBuffer;
    uint8_t* m_pReceiveBuffer = nullptr;
    int32_t m_ReceiveCapacity = 0;
    uint8_t* m_pSendBlock = nullptr;
    int32_t m_SendCapacity = 0;
    uint8_t* m_pCopyBlock = nullptr;
    int32_t m_CopyCapacity = 0;
    int32_t m_Id = -1;
    char m_Address[16] = {};
    int32_t m_Port = 0;
    uint32_t m_ReceiveTimeout = 120;
    uint32_t m_SendTimeout = 120;
    int32_t m_ExpectedLength = 0;
    // Bytes read and not yet handed on, at the start of the receive buffer.
    int32_t m_ReceivedLength = 0;
    // Set by a frame header that announced too much: the stream cannot be followed any further.
    bool m_StreamBroken = false;
    // A stream receive is handing out this socket's frames; one started from inside its events leaves the
    // socket to it.
    bool m_Receiving = false;
    // Counts the connections begun on this socket: a receive tells by it that its stream was replaced.
    uint32_t m_StreamStart = 0;

private:
    // Whether what the peer sent so far (fewer bytes than the message) can no longer become the expected message
    // of the handshake: it closed the connection, or the bytes queued differ from the message's start (a full
    // server's "VT:BYE").
    bool CannotBecome(const uint8_t* expected, int32_t length);
    int32_t FrameAt(const uint8_t* bytes, int32_t available, int64_t* total);
    bool GrowReceiveBuffer(int64_t capacity);
    // Write of one frame: on a stream, a frame that went only in part shuts the connection down.
    int32_t WriteFrame(const void* block, int32_t size);
    void Deliver(zvServer* server, const uint8_t* data, int32_t size);
};

struct NetworkSlot
{
    uint8_t inUse;
    uint8_t serverClient;
    zvSocket* socket;
    zvServer* server;
    uint32_t serial; // unique to each allocation of a slot: tells a reused slot from the one a holder kept
};
extern NetworkSlot g_NetworkSlots[NETWORK_SLOT_COUNT];

struct NetworkSettings
{
    int32_t connectTimeout = 50000; // milliseconds
    bool nonBlocking = false;
    bool winsockStarted = false;
    int32_t lastError = 0;
};
extern NetworkSettings g_NetworkSettings;
// The clock of the connect, handshake and send waits, microseconds; tests move it.
extern uint64_t (*g_SocketClock)();

void Winsock_Startup();
void Winsock_ReportError();
// The Winsock text of an error number, null when it has none.
const char* Winsock_ErrorText(int32_t code);
bool Socket_ResolveAddress(const char* host, uint32_t* address);
// New engine-memory dotted text, or null.
char* Socket_ResolveToText(const char* host);

// The slot of an index in the table, null outside 0..1023 or for a free slot.
NetworkSlot* NetworkSlot_Get(int32_t index);
int32_t NetworkSlot_Alloc();
// One past the highest slot ever allocated: every slot in use lies below it, so a poll need not look further.
int32_t NetworkSlot_End();
int32_t NetworkSlot_FreeBySocket(zvSocket* socket);
void Network_ServiceServers();
// Frees the slot and what it holds; nothing for a free slot or an index outside the table.
void Network_Destroy(int32_t index);
void Network_HexDump(tagIConsole* console, const uint8_t* data, int32_t size);

// While network work runs (a poll, a waiting connect), sockets and servers destroyed by the events it fires
// are only closed; they are freed when the outermost work ends.
struct NetworkBusy
{
    NetworkBusy();
    ~NetworkBusy();
    NetworkBusy(const NetworkBusy&) = delete;
    NetworkBusy& operator=(const NetworkBusy&) = delete;
};
void Network_Retire(zvSocket* socket);
void Network_Retire(zvServer* server);
