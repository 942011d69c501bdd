// A TCP stream from a peer, in the pieces it arrives in: framing, lengths and delivery never read or write
// outside the socket's buffers, and an oversized frame only drops the connection.
#include "Files/Networking/Network_Functions.h"
#include "Files/Networking/zvSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace
{
void Ignore(int32_t) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    g_NetworkFireEvent = Ignore;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    const int32_t slot = NetworkSlot_Alloc();
    zvSocket* socket = new zvSocket(pair[0], 0, true);
    socket->m_Id = slot;
    g_NetworkSlots[slot].socket = socket;
    // The first byte cuts the stream into pieces of that many bytes (0: all at once).
    const size_t piece = data[0] == 0 ? size : data[0];
    for (size_t at = 1; at < size; at += piece)
    {
        const size_t n = at + piece <= size ? piece : size - at;
        if (send(pair[1], data + at, n, MSG_NOSIGNAL) < 0) break;
        socket->ReceiveStream(nullptr);
    }
    close(pair[1]);
    socket->ReceiveStream(nullptr);
    Network_Destroy(slot);
    return 0;
}
