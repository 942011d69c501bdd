// Reliable UDP: numbered datagrams checked by CRC, duplicates dropped, acknowledged once a second and resent
// after three seconds without an acknowledgement.
#include "Files/Networking/Network_Functions.h"

#include "Files/Base/Timing.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/zvSocket.h"
#include "Platform/Console.h"
#include "Platform/Crc32.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <random>
#include <string>
#include <vector>

uint64_t (*g_RelyClock)() = Timing_Time;

namespace
{
constexpr uint64_t kAckInterval = 1000000;
constexpr uint64_t kResendInterval = 3000000;

enum RelyType : uint32_t
{
    RELY_UNRELIABLE = 0,
    RELY_DATA = 1,
    RELY_ACK = 2,
};

struct RelyPeer
{
    std::string address;
    int32_t port = 0;
    int32_t socket = -1;
    uint32_t ring[RELY_RING_SIZE] = {};
    uint8_t read = 0;
    uint8_t write = 0;
    // Ring entries written so far, up to the ring's size: the unwritten zeros are no number received.
    int32_t filled = 0;
    uint64_t lastAck = 0;
};

// The whole datagram is kept here rather than in a game-visible buffer, which the game could delete.
struct RelyPending
{
    uint32_t sequence = 0;
    std::vector<uint8_t> datagram;
    std::string address;
    int32_t port = 0;
    int32_t socket = -1;
    uint64_t lastSend = 0;
};

// Each run of the process numbers from a start of its own: a peer that outlives this run and hears from the next
// one on the same port still holds this run's numbers, and would take the next run's datagrams of the same
// numbers for copies, dropping them for good.
uint32_t FirstNumber()
{
    std::random_device entropy;
    return entropy();
}

uint32_t s_Sequence = FirstNumber();
std::list<RelyPeer> s_Peers;
std::list<RelyPending> s_Pending; // oldest send first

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

std::vector<uint8_t> MakeDatagram(uint32_t type, uint32_t sequence, const uint8_t* body, int32_t size)
{
    std::vector<uint8_t> d(size_t(RELY_HEADER_SIZE) + size_t(size > 0 ? size : 0));
    PutWord(d.data() + 4, type);
    PutWord(d.data() + 8, sequence);
    if (size > 0) std::memcpy(d.data() + RELY_HEADER_SIZE, body, size_t(size));
    PutWord(d.data(), Crc32_Bytes(d.data() + 4, d.size() - 4));
    return d;
}

// A raw send from a socket slot; a slot that no longer has a socket sends nothing.
int32_t SendRaw(int32_t socketIndex, const std::string& address, int32_t port, const std::vector<uint8_t>& datagram)
{
    NetworkSlot* slot = NetworkSlot_Get(socketIndex);
    if (slot == nullptr || slot->socket == nullptr) return -1;
    return slot->socket->SendTo(address.c_str(), port, datagram.data(), int32_t(datagram.size()), false);
}

void AddPending(int32_t socketIndex, const char* address, int32_t port, std::vector<uint8_t> datagram,
                uint32_t sequence)
{
    RelyPending entry;
    entry.sequence = sequence;
    entry.datagram = std::move(datagram);
    entry.address = address;
    entry.port = port;
    entry.socket = socketIndex;
    entry.lastSend = g_RelyClock();
    s_Pending.push_back(std::move(entry));
    int32_t held = 0;
    for (const RelyPending& p : s_Pending)
        held += p.socket == socketIndex ? 1 : 0;
    if (held <= RELY_PENDING_LIMIT) return;
    // The list runs oldest first: the socket's first entry has waited longest.
    for (auto it = s_Pending.begin(); it != s_Pending.end(); ++it)
        if (it->socket == socketIndex)
        {
            RunnerConsole.Output("RELY: packet %d to %s:%d never acknowledged, given up\n", int32_t(it->sequence),
                                 it->address.c_str(), it->port);
            s_Pending.erase(it);
            return;
        }
}

RelyPeer* FindPeer(const char* address, int32_t port, int32_t socketIndex)
{
    for (RelyPeer& peer : s_Peers)
        if (peer.port == port && peer.socket == socketIndex && peer.address == address) return &peer;
    return nullptr;
}

int32_t Unacknowledged(const RelyPeer& peer)
{
    return (int32_t(peer.write) - int32_t(peer.read) + RELY_RING_SIZE) % RELY_RING_SIZE;
}

void SendAck(int32_t socketIndex, const std::string& address, int32_t port, const std::vector<uint32_t>& numbers)
{
    const uint32_t sequence = s_Sequence++;
    std::vector<uint8_t> list(numbers.size() * 4);
    for (size_t i = 0; i < numbers.size(); ++i)
        PutWord(list.data() + i * 4, numbers[i]);
    std::vector<uint8_t> datagram = MakeDatagram(RELY_ACK, sequence, list.data(), int32_t(list.size()));
    SendRaw(socketIndex, address, port, datagram);
    AddPending(socketIndex, address.c_str(), port, std::move(datagram), sequence);
}

void SendAcks(RelyPeer& peer)
{
    const int32_t count = Unacknowledged(peer);
    if (count == 0) return;
    std::vector<uint32_t> numbers;
    numbers.reserve(size_t(count));
    for (int32_t i = peer.read; i != peer.write; i = (i + 1) % RELY_RING_SIZE)
        numbers.push_back(peer.ring[i]);
    SendAck(peer.socket, peer.address, peer.port, numbers);
    peer.read = peer.write;
    peer.lastAck = g_RelyClock();
}

// The number joins the ring and is owed an acknowledgement.
void Owe(RelyPeer& peer, uint32_t sequence)
{
    peer.ring[peer.write] = sequence;
    peer.write = uint8_t((peer.write + 1) % RELY_RING_SIZE);
    peer.filled = std::min(peer.filled + 1, RELY_RING_SIZE);
    // A full ring would lose count of what is owed: everything is acknowledged at once instead.
    if (Unacknowledged(peer) == RELY_RING_SIZE - 1) SendAcks(peer);
}

// False for a number already received from that peer.
bool NoteReceived(int32_t socketIndex, const char* address, int32_t port, uint32_t sequence)
{
    RelyPeer* peer = FindPeer(address, port, socketIndex);
    if (peer == nullptr)
    {
        int32_t held = 0;
        for (const RelyPeer& p : s_Peers)
            held += p.socket == socketIndex ? 1 : 0;
        // The list runs in order of creation: the socket's first peer is its oldest.
        if (held >= RELY_PEER_LIMIT)
            for (auto it = s_Peers.begin(); it != s_Peers.end(); ++it)
                if (it->socket == socketIndex)
                {
                    if (Unacknowledged(*it) > 0) SendAcks(*it);
                    RunnerConsole.Output("RELY: too many peers, forgetting %s:%d\n", it->address.c_str(), it->port);
                    s_Peers.erase(it);
                    break;
                }
        s_Peers.emplace_back();
        peer = &s_Peers.back();
        peer->address = address;
        peer->port = port;
        peer->socket = socketIndex;
        peer->lastAck = g_RelyClock();
    }
    else
    {
        for (int32_t i = 0; i < peer->filled; ++i)
            if (peer->ring[i] == sequence)
            {
                RunnerConsole.Output("Already received packet %d from %s:%d\n", int32_t(sequence), address, port);
                // The peer sends it again because no acknowledgement reached it: it is owed one more, once.
                bool owed = false;
                for (int32_t k = peer->read; k != peer->write; k = (k + 1) % RELY_RING_SIZE)
                    owed = owed || peer->ring[k] == sequence;
                if (!owed) Owe(*peer, sequence);
                return false;
            }
    }
    Owe(*peer, sequence);
    return true;
}

// A socket whose layer was turned off reads what comes as plain datagrams: it sends no acknowledgement or resend
// until the layer is on again, which finds what it owes and what it waits for as they were.
bool LayerOn(int32_t socketIndex)
{
    const NetworkSlot* slot = NetworkSlot_Get(socketIndex);
    return slot != nullptr && slot->socket != nullptr && slot->socket->m_Reliable;
}

bool Loopback(const char* address)
{
    return std::strncmp(address, "127.", 4) == 0;
}

// An acknowledgement counts from the address and port the datagram went to, on the socket that sent it: the
// numbers run on one by one through the process, so any other host that knows the port and one number could name
// them and stop the resends. A datagram to a loopback address is answered from the loopback address this machine's
// routing picks, which need not be the one it was sent to (an alias such as 127.0.0.2): there any loopback address
// counts.
// Each listed number drops the first waiting datagram of its number: the list is sorted once and the waiting
// datagrams are walked once, so that a long list costs no search of every waiting datagram for each of its
// numbers.
void AcknowledgeListed(int32_t socketIndex, const char* address, int32_t port, const uint8_t* list, int32_t count)
{
    struct Waiting
    {
        uint32_t sequence;
        std::list<RelyPending>::iterator entry;
        bool dropped;
    };
    std::vector<Waiting> waiting;
    for (auto it = s_Pending.begin(); it != s_Pending.end(); ++it)
        if (it->socket == socketIndex && it->port == port &&
            (it->address == address || (Loopback(it->address.c_str()) && Loopback(address))))
            waiting.push_back({it->sequence, it, false});
    if (waiting.empty()) return;
    // Oldest first among datagrams of one number.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Waiting& a, const Waiting& b) { return a.sequence < b.sequence; });
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t number = Word(list + size_t(i) * 4);
        auto found = std::lower_bound(waiting.begin(), waiting.end(), number,
                                      [](const Waiting& w, uint32_t n) { return w.sequence < n; });
        while (found != waiting.end() && found->sequence == number && found->dropped)
            ++found;
        if (found == waiting.end() || found->sequence != number) continue;
        found->dropped = true;
        s_Pending.erase(found->entry);
    }
}
} // namespace

int32_t Rely_Send(int32_t socketIndex, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    IBuffer* source = Buffer_GetFromIndex(buffer);
    if (source == nullptr || source->m_pData == nullptr) return -1;
    size = std::clamp(size, 0, std::max(source->m_Size, 0));
    // A datagram counts its bytes in 32 bits: one whose header takes it past them is too large for any network.
    if (size > INT32_MAX - RELY_HEADER_SIZE) return -2;
    const uint32_t sequence = s_Sequence++;
    std::vector<uint8_t> datagram = MakeDatagram(RELY_DATA, sequence, source->m_pData, size);
    // A name is looked up once: the entry keeps the address it gave, which every resend goes to. A name that
    // gives none is sent to as it stands (the send reports the failure) and is not kept, since each resend would
    // look it up again in the middle of a frame.
    uint32_t resolved = 0;
    char dotted[16] = {};
    if (host != nullptr && Socket_ResolveAddress(host, &resolved))
        Socket_FormatAddress(resolved, dotted, sizeof dotted);
    const char* to = dotted[0] != '\0' ? dotted : host != nullptr ? host : "";
    NetworkSlot* slot = NetworkSlot_Get(socketIndex);
    WSASetLastError(0);
    const int32_t sent = slot != nullptr && slot->socket != nullptr
                             ? slot->socket->SendTo(to, port, datagram.data(), int32_t(datagram.size()), false)
                             : -1;
    // A datagram too large for the network, or to a port that names none (0 among them), is refused by every
    // resend as well: it is not kept.
    if (dotted[0] != '\0' && port >= 1 && port <= 65535 && (sent >= 0 || WSAGetLastError() != WSAEMSGSIZE))
        AddPending(socketIndex, to, port, std::move(datagram), sequence);
    if (sent < 0) return sent;
    if (sent <= RELY_HEADER_SIZE) return -4;
    return sent - RELY_HEADER_SIZE;
}

const uint8_t* Rely_Receive(int32_t socketIndex, const uint8_t* datagram, int32_t length, const char* address,
                            int32_t port, int32_t* payloadLength)
{
    *payloadLength = 0;
    if (datagram == nullptr || length < RELY_HEADER_SIZE)
    {
        RunnerConsole.Output("RELY: short packet from %s:%d, discarding!\n", address, port);
        return nullptr;
    }
    if (Crc32_Bytes(datagram + 4, size_t(length - 4)) != Word(datagram))
    {
        RunnerConsole.Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return nullptr;
    }
    const uint32_t sequence = Word(datagram + 8);
    switch (Word(datagram + 4) & 0xFF)
    {
    case RELY_UNRELIABLE:
        *payloadLength = length - 8;
        return datagram + 8;
    case RELY_DATA:
        if (!NoteReceived(socketIndex, address, port, sequence)) return nullptr;
        *payloadLength = length - RELY_HEADER_SIZE;
        return datagram + RELY_HEADER_SIZE;
    case RELY_ACK:
        if (NoteReceived(socketIndex, address, port, sequence))
            AcknowledgeListed(socketIndex, address, port, datagram + RELY_HEADER_SIZE, (length - RELY_HEADER_SIZE) / 4);
        return nullptr;
    default:
        RunnerConsole.Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
        return nullptr;
    }
}

void Rely_Service()
{
    const uint64_t now = g_RelyClock();
    for (RelyPeer& peer : s_Peers)
        if (now - peer.lastAck > kAckInterval && LayerOn(peer.socket)) SendAcks(peer);
    const auto oldest =
        std::find_if(s_Pending.begin(), s_Pending.end(), [](const RelyPending& p) { return LayerOn(p.socket); });
    // An acknowledgement sent just above is stamped after now: it has waited no time, not the whole clock round.
    if (oldest == s_Pending.end() || oldest->lastSend > now || now - oldest->lastSend <= kResendInterval) return;
    oldest->lastSend = now;
    s_Pending.splice(s_Pending.end(), s_Pending, oldest);
    const RelyPending& entry = s_Pending.back();
    SendRaw(entry.socket, entry.address, entry.port, entry.datagram);
}

void Rely_ForgetSocket(int32_t socketIndex)
{
    s_Peers.remove_if([&](const RelyPeer& p) { return p.socket == socketIndex; });
    s_Pending.remove_if([&](const RelyPending& p) { return p.socket == socketIndex; });
}

void Rely_EndPass()
{
    s_Peers.clear();
    s_Pending.clear();
}

void Rely_Reset()
{
    Rely_EndPass();
    s_Sequence = 1;
}

int32_t Rely_PendingCount()
{
    return int32_t(s_Pending.size());
}

int32_t Rely_PeerCount()
{
    return int32_t(s_Peers.size());
}
