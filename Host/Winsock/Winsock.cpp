// The socket layer over POSIX: errno is mapped once here, so the runner keeps speaking Winsock numbers.
#include "Host/Winsock/Winsock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace
{
// Turns POSIX socket results into Winsock-style ones. A failing system call goes through Fail(),
// which translates errno at once and stores the number here for WSAGetLastError; refusals decided
// without a system call store their number directly. The value belongs to one thread, and success
// does not clear it, so it only means something right after a call that reported failure. Ports
// are checked by PortFits before MakeAddress builds the address.
thread_local int32_t t_LastError = 0;

int32_t MapErrno(int e)
{
    switch (e)
    {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // On Linux EWOULDBLOCK is the same value as EAGAIN, so this case covers both, and a second
    // label would not compile.
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK; // a connect under way reads as Winsock's would-block
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETUNREACH: return WSAENETUNREACH;
    // A send on a stream that can no longer be written gives EPIPE; callers see it as the same
    // lost connection, 10054.
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOTCONN: return WSAENOTCONN;
    case EISCONN: return WSAEISCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    // The offset keeps unmapped errors clear of the Winsock range while the errno stays readable:
    // Linux's EHOSTUNREACH, 113, becomes 100113.
    default: return 100000 + e;
    }
}

int32_t Fail()
{
    // Must run straight after the failing call, since any library call in between may overwrite
    // errno.
    t_LastError = MapErrno(errno);
    return SOCKET_ERROR;
}

// A port has sixteen bits; a number beyond them names no port rather than the one its low bits give.
bool PortFits(int32_t port)
{
    // Without this check the cast in MakeAddress would turn 65616 into port 80. Zero passes: in a
    // bind it lets the system pick a port.
    if (port >= 0 && port <= 65535) return true;
    t_LastError = WSAEADDRNOTAVAIL;
    return false;
}

// The address is already in network byte order and is copied as it is; only the port is swapped.
// The port must have passed PortFits.
sockaddr_in MakeAddress(uint32_t address, int32_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(uint16_t(port));
    return a;
}

bool SetInt(SOCKET s, int level, int option, int value)
{
    if (setsockopt(s, level, option, &value, sizeof value) == 0) return true;
    Fail();
    return false;
}

bool SetTime(SOCKET s, int option, uint32_t milliseconds)
{
    timeval t{};
    // Split because tv_usec has to stay below one million: 2500 ms becomes 2 s and 500000 us.
    t.tv_sec = time_t(milliseconds / 1000);
    t.tv_usec = suseconds_t((milliseconds % 1000) * 1000);
    if (setsockopt(s, SOL_SOCKET, option, &t, sizeof t) == 0) return true;
    Fail();
    return false;
}
} // namespace

int32_t WSAGetLastError()
{
    return t_LastError;
}

void WSASetLastError(int32_t error)
{
    t_LastError = error;
}

int32_t WSAStartup()
{
    static std::once_flag once;
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
    return 0;
}

SOCKET Socket_Open(int32_t type)
{
    // SOCK_CLOEXEC marks the handle as it is created, leaving no moment in which a program started
    // by another thread could inherit it.
    const int s = type == 1 ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)
                            : socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
    {
        Fail();
        return INVALID_SOCKET;
    }
    return s;
}

void Socket_CloseHandle(SOCKET s)
{
    if (s >= 0) close(s);
}

void Socket_ShutdownHandle(SOCKET s)
{
    // Ends the traffic but keeps the descriptor, which still has to go to Socket_CloseHandle.
    if (s >= 0) shutdown(s, SHUT_RDWR);
}

bool Socket_SetNonBlocking(SOCKET s, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes.
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0)
    {
        Fail();
        return false;
    }
    return true;
}

bool Socket_SetNoDelay(SOCKET s)
{
    return SetInt(s, IPPROTO_TCP, TCP_NODELAY, 1);
}

bool Socket_SetLingerOff(SOCKET s)
{
    // All zero means l_onoff is 0: close returns at once and the system still tries to deliver
    // queued data. Switching it on with a zero time would reset the connection instead.
    linger l{};
    if (setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0) return true;
    Fail();
    return false;
}

bool Socket_SetBroadcast(SOCKET s)
{
    return SetInt(s, SOL_SOCKET, SO_BROADCAST, 1);
}

bool Socket_SetReuseAddress(SOCKET s)
{
    return SetInt(s, SOL_SOCKET, SO_REUSEADDR, 1);
}

bool Socket_SetReceiveTimeout(SOCKET s, uint32_t milliseconds)
{
    return SetTime(s, SO_RCVTIMEO, milliseconds);
}

bool Socket_SetSendTimeout(SOCKET s, uint32_t milliseconds)
{
    return SetTime(s, SO_SNDTIMEO, milliseconds);
}

int32_t Socket_Bind(SOCKET s, uint32_t address, int32_t port)
{
    if (!PortFits(port)) return SOCKET_ERROR;
    const sockaddr_in a = MakeAddress(address, port);
    return bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : Fail();
}

int32_t Socket_Listen(SOCKET s, int32_t backlog)
{
    return listen(s, backlog) == 0 ? 0 : Fail();
}

SOCKET Socket_Accept(SOCKET s, uint32_t* address, int32_t* port)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // On Linux the accepted handle does not inherit O_NONBLOCK from the listener, so it starts out
    // blocking.
    const int n = accept4(s, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC);
    if (n < 0)
    {
        Fail();
        return INVALID_SOCKET;
    }
    if (address != nullptr) *address = a.sin_addr.s_addr;
    if (port != nullptr) *port = ntohs(a.sin_port);
    return n;
}

int32_t Socket_Connect(SOCKET s, uint32_t address, int32_t port)
{
    if (!PortFits(port)) return SOCKET_ERROR;
    // A stream whose non-blocking connect has completed answers a second connect with success, whatever address it
    // names, and stays connected to the first: a stream with a peer already refuses any other connect.
    int type = 0;
    // Only streams are refused here; a datagram socket may connect again to change its peer. While
    // a connect is still under way getpeername fails, so the call goes on to connect.
    socklen_t typeLength = sizeof type;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM &&
        getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0)
    {
        t_LastError = WSAEISCONN;
        return SOCKET_ERROR;
    }
    const sockaddr_in a = MakeAddress(address, port);
    return connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : Fail();
}

int32_t Socket_PendingError(SOCKET s)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a second call returns 0. The result is returned directly
    // and the thread's last error stays as it was.
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return MapErrno(errno);
    return error == 0 ? 0 : MapErrno(error);
}

int32_t Socket_SendNow(SOCKET s, const void* data, int32_t size)
{
    // A negative size would become a huge size_t.
    if (size < 0) size = 0;
    // MSG_DONTWAIT applies to this call alone, whatever mode the socket is in. The count may be
    // less than size, and the caller has to send the rest.
    const ssize_t n = send(s, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n < 0 ? Fail() : int32_t(n);
}

int32_t Socket_Receive(SOCKET s, void* data, int32_t size)
{
    if (size < 0) size = 0;
    // When a time set by Socket_SetReceiveTimeout runs out, recv gives EAGAIN, so the caller sees
    // WSAEWOULDBLOCK and not WSAETIMEDOUT.
    const ssize_t n = recv(s, data, size_t(size), 0);
    return n < 0 ? Fail() : int32_t(n);
}

int32_t Socket_ReceiveNow(SOCKET s, void* data, int32_t size)
{
    if (size < 0) size = 0;
    const ssize_t n = recv(s, data, size_t(size), MSG_DONTWAIT);
    return n < 0 ? Fail() : int32_t(n);
}

int32_t Socket_PeekNow(SOCKET s, void* data, int32_t size)
{
    if (size < 0) size = 0;
    const ssize_t n = recv(s, data, size_t(size), MSG_PEEK | MSG_DONTWAIT);
    return n < 0 ? Fail() : int32_t(n);
}

int32_t Socket_SendTo(SOCKET s, const void* data, int32_t size, uint32_t address, int32_t port)
{
    if (size < 0) size = 0;
    if (!PortFits(port)) return SOCKET_ERROR;
    const sockaddr_in a = MakeAddress(address, port);
    const ssize_t n = sendto(s, data, size_t(size), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return n < 0 ? Fail() : int32_t(n);
}

int32_t Socket_ReceiveFrom(SOCKET s, void* data, int32_t size, uint32_t* address, int32_t* port)
{
    if (size < 0) size = 0;
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // A datagram longer than size is cut: the rest is discarded and n counts only the bytes
    // copied.
    const ssize_t n = recvfrom(s, data, size_t(size), 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (n < 0) return Fail();
    if (address != nullptr) *address = a.sin_addr.s_addr;
    if (port != nullptr) *port = ntohs(a.sin_port);
    return int32_t(n);
}

int32_t Socket_Pending(SOCKET s)
{
    int n = 0;
    if (ioctl(s, FIONREAD, &n) != 0)
    {
        Fail();
        return -1;
    }
    return n;
}

bool Socket_PeerClosed(SOCKET s)
{
    // The hang-up shows even while received bytes are still queued, so a caller that wants them
    // must read on. A failed poll counts as not closed.
    pollfd p{s, POLLRDHUP, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int32_t Socket_WaitWritable(SOCKET s, int32_t milliseconds)
{
    pollfd p{s, POLLOUT, 0};
    // poll takes a negative time as endless, so it is made 0.
    const int n = poll(&p, 1, milliseconds < 0 ? 0 : milliseconds);
    if (n < 0)
    {
        Fail();
        return -1;
    }
    // Errors and hang-ups count as writable, so a failed connect ends the wait too;
    // Socket_PendingError tells the two apart.
    return n > 0 && (p.revents & (POLLOUT | POLLERR | POLLHUP)) != 0 ? 1 : 0;
}

int32_t Socket_WaitReadable(const SOCKET* handles, int32_t count, int64_t microseconds, uint8_t* ready)
{
    std::vector<pollfd> polls(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
    {
        // poll skips negative handles, so an INVALID_SOCKET entry is never ready. Clearing the
        // flags here leaves them all 0 if the wait fails.
        polls[size_t(i)] = pollfd{handles[i], POLLIN, 0};
        ready[i] = 0;
    }
    // The wait keeps its microseconds: a UDP server's 100 must not become a whole millisecond every frame.
    const int64_t wait = microseconds <= 0 ? 0 : microseconds;
    // 1500000 us becomes 1 s and 500000000 ns; the nanoseconds must stay below one billion.
    const timespec timeout{time_t(wait / 1000000), long(wait % 1000000) * 1000};
    const int n = ppoll(polls.data(), nfds_t(polls.size()), &timeout, nullptr);
    if (n < 0)
    {
        Fail();
        return -1;
    }
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i)
        if ((polls[size_t(i)].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
            ready[i] = 1;
            ++found;
        }
    return found;
}

bool Socket_Resolve(const char* host, uint32_t* address)
{
    if (host == nullptr || host[0] == '\0')
    {
        t_LastError = WSAHOST_NOT_FOUND;
        return false;
    }
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    in_addr a{};
    // Takes only full four-part dotted text; anything else goes to the resolver, which may block
    // on a lookup.
    if (inet_pton(AF_INET, host, &a) == 1)
    {
        *address = a.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // The AF_INET hint makes the later cast to sockaddr_in valid. Only the first result is used,
    // and every resolver failure reads as host not found.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
    {
        t_LastError = WSAHOST_NOT_FOUND;
        return false;
    }
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

void Socket_FormatAddress(uint32_t address, char* out, size_t size)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
    std::snprintf(out, size, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

uint32_t Socket_AnyAddress()
{
    return htonl(INADDR_ANY);
}

uint32_t Socket_BroadcastAddress()
{
    // Sending to this address needs Socket_SetBroadcast first; otherwise the system refuses with
    // EACCES.
    return htonl(INADDR_BROADCAST);
}

uint32_t Socket_LoopbackAddress()
{
    return htonl(INADDR_LOOPBACK);
}

int32_t Socket_LocalPort(SOCKET s)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // After a bind to port 0 this gives the port the system chose. A failure does not touch the
    // last error.
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) return -1;
    return ntohs(a.sin_port);
}
