// The socket calls the network layer makes, over POSIX sockets: IPv4 only, handles as small integers, and
// failures reported with the Winsock error numbers the runner's messages are keyed by.
#pragma once

#include <cstddef>
#include <cstdint>

using SOCKET = int32_t;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int32_t SOCKET_ERROR = -1;

// Winsock error numbers that POSIX errors map to; any other error reads as its errno plus 100000.
enum WinsockError : int32_t
{
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAEPROTONOSUPPORT = 10043,
    WSAEOPNOTSUPP = 10045,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETUNREACH = 10051,
    WSAECONNRESET = 10054,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAHOST_NOT_FOUND = 11001,
};

// The error of the last failing call of this thread, as a Winsock number.
int32_t WSAGetLastError();
void WSASetLastError(int32_t error);

// Ignores SIGPIPE for the process once; sends never raise it either way.
int32_t WSAStartup();

// type 1: UDP datagrams, anything else a TCP stream.
SOCKET Socket_Open(int32_t type);
void Socket_CloseHandle(SOCKET s);
// Both directions.
void Socket_ShutdownHandle(SOCKET s);
bool Socket_SetNonBlocking(SOCKET s, bool on);
bool Socket_SetNoDelay(SOCKET s);
bool Socket_SetLingerOff(SOCKET s);
bool Socket_SetBroadcast(SOCKET s);
bool Socket_SetReuseAddress(SOCKET s);
// Milliseconds; 0 waits for ever.
bool Socket_SetReceiveTimeout(SOCKET s, uint32_t milliseconds);
bool Socket_SetSendTimeout(SOCKET s, uint32_t milliseconds);

// Addresses are IPv4 in network byte order.
int32_t Socket_Bind(SOCKET s, uint32_t address, int32_t port);
int32_t Socket_Listen(SOCKET s, int32_t backlog);
// The new handle and the peer, INVALID_SOCKET on failure.
SOCKET Socket_Accept(SOCKET s, uint32_t* address, int32_t* port);
// 0, or SOCKET_ERROR with the error set (WSAEWOULDBLOCK for a non-blocking connect under way, WSAEISCONN for a
// stream that is connected already).
int32_t Socket_Connect(SOCKET s, uint32_t address, int32_t port);
// The handle's pending error (SO_ERROR) as a Winsock number; 0 none.
int32_t Socket_PendingError(SOCKET s);

// Bytes sent or received, SOCKET_ERROR on failure; a receive of 0 is an orderly close.
int32_t Socket_Receive(SOCKET s, void* data, int32_t size);
// A send that never waits: what fits now goes, SOCKET_ERROR with WSAEWOULDBLOCK when nothing does.
int32_t Socket_SendNow(SOCKET s, const void* data, int32_t size);
// A receive that never waits: SOCKET_ERROR with WSAEWOULDBLOCK when nothing is there.
int32_t Socket_ReceiveNow(SOCKET s, void* data, int32_t size);
// Reads without taking and without waiting: the bytes stay queued; 0 when the peer has closed.
int32_t Socket_PeekNow(SOCKET s, void* data, int32_t size);
int32_t Socket_SendTo(SOCKET s, const void* data, int32_t size, uint32_t address, int32_t port);
int32_t Socket_ReceiveFrom(SOCKET s, void* data, int32_t size, uint32_t* address, int32_t* port);
// Bytes waiting to be read (for UDP the size of the next datagram), -1 on failure.
int32_t Socket_Pending(SOCKET s);
// Whether the peer of a stream has closed its side (or the connection failed): nothing more will arrive.
bool Socket_PeerClosed(SOCKET s);

// Waits up to the time for the handle to become writable; 1 writable, 0 time over, -1 failure.
int32_t Socket_WaitWritable(SOCKET s, int32_t milliseconds);
// Waits up to the time (microseconds, 0 not at all) for any of the handles to become readable; sets
// ready[i] for each; the number ready or -1.
int32_t Socket_WaitReadable(const SOCKET* handles, int32_t count, int64_t microseconds, uint8_t* ready);

// "localhost" and dotted text directly, other names through the resolver; false with the error set.
bool Socket_Resolve(const char* host, uint32_t* address);
// "%d.%d.%d.%d" into out (at least 16 bytes).
void Socket_FormatAddress(uint32_t address, char* out, size_t size);
uint32_t Socket_AnyAddress();
uint32_t Socket_BroadcastAddress();
uint32_t Socket_LoopbackAddress();
// The port a handle is bound to, -1 when it cannot be read.
int32_t Socket_LocalPort(SOCKET s);
