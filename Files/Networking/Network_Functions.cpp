// The network built-ins over the socket table, the networking events with their shared map, and the frame's
// network poll.
#include "Files/Networking/Network_Functions.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/FrameServices.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/zvServer.h"
#include "Files/Networking/zvSocket.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Map.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

void (*g_NetworkFireEvent)(int32_t number) = Event_FireOther;

namespace
{
int32_t s_EventMap = -1;
CDS_Map* s_EventMapObject = nullptr;
uint64_t s_EventMapSerial = 0;
// Events running now, outermost first. An event fired while another runs (a blocking connect in an event
// services the servers) gets a map of its own; the maps of the events it interrupts wait here.
int32_t s_FireDepth = 0;
struct EventMapRecord
{
    int32_t index;
    CDS_Map* object;
    uint64_t serial;
};
std::vector<EventMapRecord> s_InterruptedMaps;

// The game may destroy the map it was handed, and a map it makes then may take the same id and address.
bool EventMapIsOurs()
{
    const CDS_Map* map = DsMap_FromIndex(s_EventMap);
    return map != nullptr && map == s_EventMapObject && map->m_Serial == s_EventMapSerial;
}

// Count and kinds ('r' number, 's' string); the first misuse is reported, not fatal.
bool CheckArguments(int32_t count, const RValue* arguments, const char* kinds)
{
    if (count != int32_t(std::strlen(kinds)))
    {
        Error_ShowAction("Illegal argument count", false);
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
        if ((kinds[i] == 'r' && !ZVIsNumber(arguments[i])) || (kinds[i] == 's' && arguments[i].Kind() != VALUE_STRING))
        {
            Error_ShowAction("Illegal argument type", false);
            return false;
        }
    return true;
}

// The socket that sends for a slot: its own, or a server's listening socket.
zvSocket* SendingSocket(int32_t index)
{
    NetworkSlot* slot = NetworkSlot_Get(index);
    if (slot == nullptr) return nullptr;
    if (slot->socket != nullptr) return slot->socket;
    return slot->server != nullptr ? slot->server->m_pListener.get() : nullptr;
}

// A count (a send's size, a server's maximum) by its whole value, held inside the 32-bit range: one past the range
// stays past every limit, where the integer getter read it as the lowest integer or a 64-bit integer by its low
// bits. NaN and the infinities count 0.
int32_t CountArgument(RValue* arguments, int32_t i)
{
    return Real_ClampInt32(ZVGetReal(arguments, i));
}

// A socket time-out in milliseconds by its whole value: one past the 32-bit range is the longest a socket keeps,
// where the unsigned getter took its low bits (2^32 + 1 made 1 ms). One below zero reads as it did.
uint32_t TimeoutArgument(RValue* arguments, int32_t i)
{
    return uint32_t(ZVGetWholeHeld(arguments, i, INT32_MIN, UINT32_MAX));
}

// The payload of a send: the buffer's bytes, never more than it holds. Its whole size counts, the bytes a
// resize added and nothing has written yet (zeros) among them.
bool Payload(int32_t bufferIndex, int32_t requested, const uint8_t** data, int32_t* size)
{
    IBuffer* buffer = Buffer_GetFromIndex(bufferIndex);
    if (buffer == nullptr || buffer->m_pData == nullptr) return false;
    *data = buffer->m_pData;
    *size = std::clamp(requested, 0, std::max(buffer->m_Size, 0));
    return true;
}

void Fire()
{
    const int32_t previous = g_AsyncLoad;
    g_AsyncLoad = s_EventMap;
    ++s_FireDepth;
    g_NetworkFireEvent(EVENT_OTHER_ASYNC_NETWORKING);
    --s_FireDepth;
    g_AsyncLoad = previous;
    // A nested event's own map goes with it, and the interrupted event's map is the map again.
    if (s_FireDepth > 0 && s_InterruptedMaps.size() == size_t(s_FireDepth))
    {
        if (EventMapIsOurs()) DsMap_Destroy(s_EventMap);
        const EventMapRecord outer = s_InterruptedMaps.back();
        s_InterruptedMaps.pop_back();
        s_EventMap = outer.index;
        s_EventMapObject = outer.object;
        s_EventMapSerial = outer.serial;
    }
}

void AddReal(const char* key, double value)
{
    if (s_EventMapObject != nullptr) s_EventMapObject->AddCString(key, value, nullptr);
}

void AddString(const char* key, const char* text)
{
    if (s_EventMapObject != nullptr) s_EventMapObject->AddCString(key, 0.0, text != nullptr ? text : "");
}

// The address and port that a slot's events report: its socket's, or its server's listening socket's.
zvSocket* ReportingSocket(int32_t index)
{
    if (index < 0 || index >= NETWORK_SLOT_COUNT) return nullptr;
    const NetworkSlot& slot = g_NetworkSlots[index];
    if (slot.socket != nullptr) return slot.socket;
    return slot.server != nullptr ? slot.server->m_pListener.get() : nullptr;
}

// Built-ins.

void F_CreateSocket(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments, bool ext)
{
    ZVSetReal(result, -1);
    Winsock_Startup();
    if (!CheckArguments(count, arguments, ext ? "rr" : "r")) return;
    // A type that is no whole number of 32 bits names no type: the socket is a TCP one, as for type 7, where a
    // 64-bit integer's low bits made it UDP.
    const int32_t type = ZVGetIndex(arguments, 0);
    if (type == 2) Error_ShowAction("Error: Bluetooth not yet implemented", false);
    const int32_t index = NetworkSlot_Alloc();
    if (index < 0)
    {
        Error_ShowAction("Cannot allocate any more sockets", false);
        return;
    }
    zvSocket* socket = new zvSocket(type);
    g_NetworkSlots[index].socket = socket;
    socket->m_Id = index;
    socket->AllocReceiveBuffer(65536);
    // A handle the system cannot give (no descriptors left) leaves no socket to hand out.
    if ((ext || type == 1) && socket->CreateHandle() == INVALID_SOCKET)
    {
        Winsock_ReportError();
        Network_Destroy(index);
        return;
    }
    if (ext && socket->Bind(Socket_AnyAddress(), ZVGetIndex(arguments, 1)) != 0)
    {
        Network_Destroy(index);
        return;
    }
    ZVSetReal(result, index);
}

void F_NetworkCreateSocket(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments)
{
    F_CreateSocket(result, self, other, count, arguments, false);
}

void F_NetworkCreateSocketExt(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments)
{
    F_CreateSocket(result, self, other, count, arguments, true);
}

void F_CreateServer(RValue* result, int32_t count, RValue* arguments, bool raw)
{
    ZVSetReal(result, -1);
    Winsock_Startup();
    if (!CheckArguments(count, arguments, "rrr")) return;
    // A type that is no whole number of 32 bits names no type, and the server is refused as for type 7.
    const int32_t type = ZVGetIndex(arguments, 0), port = ZVGetIndex(arguments, 1),
                  maximum = CountArgument(arguments, 2);
    if (maximum > SERVER_MAX_CLIENTS)
    {
        char text[128];
        std::snprintf(text, sizeof text, "Maximum number of clients for server must be less than %d on this platform",
                      SERVER_MAX_CLIENTS);
        Error_ShowAction(text, false);
        return;
    }
    if (maximum < 1)
    {
        Error_ShowAction("Maximum number of clients for server cannot be less than 1", false);
        return;
    }
    if (type == 2) Error_ShowAction("Error: Bluetooth not yet implemented", false);
    const int32_t index = NetworkSlot_Alloc();
    if (index < 0)
    {
        Error_ShowAction("Cannot allocate anymore sockets", false);
        return;
    }
    auto server = std::make_unique<zvServer>(raw);
    if (server->Start(type, port, maximum, false) < 0)
    {
        g_NetworkSlots[index] = NetworkSlot{};
        return;
    }
    server->SetId(index);
    g_NetworkSlots[index].server = server.release();
    ZVSetReal(result, index);
}

void F_NetworkCreateServer(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    F_CreateServer(result, count, arguments, false);
}

void F_NetworkCreateServerRaw(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    F_CreateServer(result, count, arguments, true);
}

void F_Connect(RValue* result, int32_t count, RValue* arguments, bool handshake)
{
    ZVSetReal(result, 0);
    Winsock_Startup();
    if (!CheckArguments(count, arguments, "rsr")) return;
    const int32_t index = ZVGetIndex(arguments, 0);
    if (index < 0)
    {
        Error_ShowAction("Illegal socket index", false);
        return;
    }
    NetworkSlot* slot = NetworkSlot_Get(index);
    if (slot == nullptr || slot->socket == nullptr || slot->serverClient)
    {
        ZVSetReal(result, -1);
        return;
    }
    zvSocket* socket = slot->socket;
    const char* host = RValueStringPtr(&arguments[1]);
    const int32_t port = ZVGetIndex(arguments, 2);
    NetworkBusy busy;
    ZVSetReal(result, handshake ? socket->ConnectBlocking(host, port) : socket->Connect(host, port));
}

void F_NetworkConnect(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    F_Connect(result, count, arguments, true);
}

void F_NetworkConnectRaw(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    F_Connect(result, count, arguments, false);
}

void F_NetworkSendPacket(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1);
    Winsock_Startup();
    if (!CheckArguments(count, arguments, "rrr")) return;
    zvSocket* socket = SendingSocket(ZVGetIndex(arguments, 0));
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (socket == nullptr || !Payload(ZVGetIndex(arguments, 1), CountArgument(arguments, 2), &data, &size)) return;
    ZVSetReal(result, socket->SendPacket(data, size));
}

void F_NetworkSendRaw(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1);
    Winsock_Startup();
    if (!CheckArguments(count, arguments, "rrr")) return;
    zvSocket* socket = SendingSocket(ZVGetIndex(arguments, 0));
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (socket == nullptr || !Payload(ZVGetIndex(arguments, 1), CountArgument(arguments, 2), &data, &size)) return;
    ZVSetReal(result, socket->Write(data, size));
}

void F_NetworkSendBroadcast(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1);
    Winsock_Startup();
    if (!CheckArguments(count, arguments, "rrrr")) return;
    zvSocket* socket = SendingSocket(ZVGetIndex(arguments, 0));
    if (socket == nullptr) return;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (!Payload(ZVGetIndex(arguments, 2), CountArgument(arguments, 3), &data, &size))
    {
        Error_ShowAction("Illegal Buffer ID", false);
        return;
    }
    const int32_t sent = socket->Broadcast(ZVGetIndex(arguments, 1), data, size);
    ZVSetReal(result, sent < 0 ? sent : size);
}

void F_SendUdp(RValue* result, int32_t count, RValue* arguments, bool framed)
{
    ZVSetReal(result, -1);
    Winsock_Startup();
    if (!CheckArguments(count, arguments, "rsrrr")) return;
    ZVSetReal(result,
              Network_SendUdp(ZVGetIndex(arguments, 0), RValueStringPtr(&arguments[1]), ZVGetIndex(arguments, 2),
                              ZVGetIndex(arguments, 3), CountArgument(arguments, 4), framed));
}

void F_NetworkSendUdp(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    F_SendUdp(result, count, arguments, true);
}

void F_NetworkSendUdpRaw(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    F_SendUdp(result, count, arguments, false);
}

void F_NetworkResolve(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Winsock_Startup();
    ZVSetString(result, "");
    if (!CheckArguments(count, arguments, "s")) return;
    char* text = Socket_ResolveToText(RValueStringPtr(&arguments[0]));
    if (text == nullptr) return;
    ZVSetString(result, text);
    MemoryManager::Free(text);
}

void F_NetworkReceivePacket(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    if (!CheckArguments(count, arguments, "rrr")) return;
    if (Buffer_GetFromIndex(ZVGetIndex(arguments, 1)) == nullptr) Error_ShowAction("Illegal Buffer ID", false);
}

void F_NetworkDestroy(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1);
    if (!CheckArguments(count, arguments, "r")) return;
    Network_Destroy(ZVGetIndex(arguments, 0));
}

void F_NetworkSetTimeout(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    if (!CheckArguments(count, arguments, "rrr")) return;
    zvSocket* socket = SendingSocket(ZVGetIndex(arguments, 0));
    if (socket == nullptr) return;
    ZVSetReal(result, socket->SetTimeouts(TimeoutArgument(arguments, 1), TimeoutArgument(arguments, 2)));
}

void F_NetworkSetConfig(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    if (!CheckArguments(count, arguments, "rr")) return;
    const int32_t option = ZVGetIndex(arguments, 0);
    switch (option)
    {
    case 0:
        // Waits are measured in unsigned time: below zero is no wait at all, not one that never ends.
        g_NetworkSettings.connectTimeout = Real_ClampInt32(ZVGetReal(arguments, 1), 0);
        return;
    case 1:
        g_NetworkSettings.nonBlocking = ZVGetReal(arguments, 1) > 0.5;
        return;
    case 2:
    case 3:
    {
        NetworkSlot* slot = NetworkSlot_Get(ZVGetIndex(arguments, 1));
        if (slot != nullptr && slot->socket != nullptr) slot->socket->m_Reliable = option == 2;
        return;
    }
    default:
        Error_ShowAction("network_set_config : unknown parameter", false);
        ZVSetReal(result, -1);
        return;
    }
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

constexpr Registration kFunctions[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
    {"network_create_server", F_NetworkCreateServer, 3},
    {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
    {"network_connect", F_NetworkConnect, 3},
    {"network_connect_raw", F_NetworkConnectRaw, 3},
    {"network_send_packet", F_NetworkSendPacket, 3},
    {"network_send_raw", F_NetworkSendRaw, 3},
    {"network_send_broadcast", F_NetworkSendBroadcast, 4},
    {"network_send_udp", F_NetworkSendUdp, 5},
    {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
    {"network_resolve", F_NetworkResolve, 1},
    {"network_receive_packet", F_NetworkReceivePacket, 3},
    {"network_destroy", F_NetworkDestroy, 1},
    {"network_set_timeout", F_NetworkSetTimeout, 3},
    {"network_set_config", F_NetworkSetConfig, 2},
};
} // namespace

int32_t Network_SendUdp(int32_t socketIndex, const char* host, int32_t port, int32_t buffer, int32_t size, bool framed)
{
    NetworkSlot* slot = NetworkSlot_Get(socketIndex);
    zvSocket* socket = SendingSocket(socketIndex);
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (socket == nullptr || !Payload(buffer, size, &data, &length)) return -1;
    // The layer numbers datagrams, which a stream has none of: a TCP socket given it sends into its stream framed
    // as without it. Its datagram would be no frame the peer could follow, and resent into the stream every three
    // seconds, since nothing on a stream ever acknowledges it.
    if (framed && slot->socket != nullptr && slot->socket->m_Reliable && slot->socket->m_Type == 1)
        return Rely_Send(socketIndex, host, port, buffer, length);
    return socket->SendTo(host, port, data, length, framed);
}

void Network_ResetEventMap()
{
    if (s_FireDepth > 0)
        s_InterruptedMaps.push_back({s_EventMap, s_EventMapObject, s_EventMapSerial});
    // The game may have destroyed the map it was handed: then a new one is made.
    else if (EventMapIsOurs())
    {
        s_EventMapObject->Clear();
        return;
    }
    // Six keys at most: a small table keeps the clear before every event cheap.
    s_EventMap = DsMap_AllocSlot();
    s_EventMapObject = new CDS_Map(16);
    s_EventMapSerial = s_EventMapObject->m_Serial;
    g_DsMaps.Store(s_EventMap, s_EventMapObject);
}

int32_t Network_EventMap()
{
    return s_EventMap;
}

void Network_PostEvent(int32_t serverId, int32_t socketId, int32_t port, const char* address, bool connected)
{
    Network_ResetEventMap();
    AddReal("type", connected ? 1 : 2);
    AddReal("id", serverId);
    AddReal("socket", socketId);
    AddReal("port", port);
    AddString("ip", address);
    Fire();
}

void Network_PostConnectResult(int32_t socketId, bool succeeded)
{
    zvSocket* socket = ReportingSocket(socketId);
    Network_ResetEventMap();
    AddReal("type", 4);
    AddReal("socket", socketId);
    AddReal("id", socketId);
    AddReal("succeeded", succeeded ? 1 : 0);
    AddString("ip", socket != nullptr ? socket->m_Address : "");
    AddReal("port", socket != nullptr ? socket->m_Port : 0);
    Fire();
}

void Network_PostData(int32_t socketId, int32_t buffer, int32_t size)
{
    zvSocket* socket = ReportingSocket(socketId);
    // The address is copied first: the event may destroy the socket it came from.
    char address[16] = {};
    int32_t port = 0;
    if (socket != nullptr)
    {
        std::memcpy(address, socket->m_Address, sizeof address);
        port = socket->m_Port;
    }
    Network_ResetEventMap();
    AddReal("type", 3);
    AddReal("id", socketId);
    AddReal("buffer", buffer);
    AddReal("size", size);
    AddString("ip", address);
    AddReal("port", port);
    Fire();
}

void Network_RegisterFunctions()
{
    for (NetworkSlot& slot : g_NetworkSlots)
        slot = NetworkSlot{};
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, false);
}

void Network_Tick()
{
    NetworkBusy busy;
    // Read at every turn: a socket's service may open another slot.
    for (int32_t i = 0; i < NetworkSlot_End(); ++i)
    {
        NetworkSlot& slot = g_NetworkSlots[i];
        if (!slot.inUse) continue;
        zvSocket* socket = slot.socket;
        if (socket != nullptr) socket->PollConnect();
        if (slot.server != nullptr)
            slot.server->Service();
        else if (socket != nullptr && slot.socket == socket && !socket->m_Dead && socket->m_pReceiveBuffer != nullptr &&
                 !slot.serverClient && !socket->m_Connecting && !socket->m_Handshaking &&
                 socket->m_Handle != INVALID_SOCKET)
        {
            if (socket->m_Type == 1)
                socket->ReceiveDatagrams();
            else
                socket->ReceiveStream(nullptr);
        }
    }
    Rely_Service();
}

void Network_Shutdown()
{
    NetworkBusy busy;
    for (int32_t i = 0; i < NETWORK_SLOT_COUNT; ++i)
        Network_Destroy(i);
    Rely_EndPass();
    // What network_set_config chose belongs to the game ending here, not to one started after it.
    const NetworkSettings defaults;
    g_NetworkSettings.connectTimeout = defaults.connectTimeout;
    g_NetworkSettings.nonBlocking = defaults.nonBlocking;
    if (EventMapIsOurs()) DsMap_Destroy(s_EventMap);
    s_EventMap = -1;
    s_EventMapObject = nullptr;
}

void Network_RegisterFrameService()
{
    FrameService_Register(FRAME_SERVICE_NETWORK, Network_Tick);
}
