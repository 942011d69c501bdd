// The network built-ins, the networking events they and the frame poll fire, and the reliable-UDP layer
// that numbered UDP sends go through.
#pragma once

#include <cstdint>

class zvSocket;

void Network_RegisterFunctions();
void Network_Tick();
// Registers the tick as a per-frame service (Files/Base/FrameServices.h).
void Network_RegisterFrameService();
void Network_Shutdown();

// Networking events (Other 68) with the shared event map as async_load.
void Network_PostEvent(int32_t serverId, int32_t socketId, int32_t port, const char* address, bool connected);
void Network_PostConnectResult(int32_t socketId, bool succeeded);
void Network_PostData(int32_t socketId, int32_t buffer, int32_t size);
void Network_ResetEventMap();
// The map the events fill, -1 before the first event.
int32_t Network_EventMap();
// How the events reach the game: the asynchronous Other event of that number. Tests watch it here.
extern void (*g_NetworkFireEvent)(int32_t number);

// A UDP send of the built-ins: framed through the reliable layer when the socket has it on.
int32_t Network_SendUdp(int32_t socketIndex, const char* host, int32_t port, int32_t buffer, int32_t size, bool framed);

// The reliable-UDP layer.
constexpr int32_t RELY_HEADER_SIZE = 12;
constexpr int32_t RELY_RING_SIZE = 255;
// What one socket keeps at most: the peers it heard numbered datagrams from, and its datagrams (data and
// acknowledgements) not yet acknowledged. Past either, the oldest is forgotten, so that a peer that never
// acknowledges, or datagrams from ever new addresses, cannot grow them without end.
constexpr int32_t RELY_PEER_LIMIT = 1024;
constexpr int32_t RELY_PENDING_LIMIT = 1024;
int32_t Rely_Send(int32_t socketIndex, const char* host, int32_t port, int32_t buffer, int32_t size);
// The payload to deliver (inside the datagram) and its length, or null.
const uint8_t* Rely_Receive(int32_t socketIndex, const uint8_t* datagram, int32_t length, const char* address,
                            int32_t port, int32_t* payloadLength);
void Rely_Service();
// Peers and pending datagrams of a socket that is going.
void Rely_ForgetSocket(int32_t socketIndex);
// The end of a pass: the peers and unacknowledged datagrams go with its sockets, while the numbering goes on
// through the process, so that a peer outliving the pass never takes the next pass's datagrams for copies.
void Rely_EndPass();
// All of it, the numbering from 1 again.
void Rely_Reset();
int32_t Rely_PendingCount();
int32_t Rely_PeerCount();
// The layer's clock, microseconds; tests move it.
extern uint64_t (*g_RelyClock)();
