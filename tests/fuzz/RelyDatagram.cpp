// Datagrams of the reliable-UDP layer from any peer: checked by length and CRC, acknowledgement lists read
// only within the datagram, and the layer's lists stay bounded.
#include "Files/Networking/Network_Functions.h"
#include "Platform/Crc32.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
uint64_t s_Now = 0;
uint64_t Clock()
{
    return s_Now;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        Crc32_InitTable();
        g_RelyClock = Clock;
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    // The first byte asks for a valid CRC to be written over the input, so the fuzzer reaches past the check.
    std::vector<uint8_t> datagram(data + 1, data + size);
    if ((data[0] & 1) != 0 && datagram.size() >= 4)
    {
        const uint32_t crc = Crc32_Bytes(datagram.data() + 4, datagram.size() - 4);
        std::memcpy(datagram.data(), &crc, 4);
    }
    int32_t length = 0;
    const uint8_t* payload =
        Rely_Receive(3, datagram.data(), int32_t(datagram.size()), "127.0.0.1", 4000 + (data[0] >> 4), &length);
    if (payload != nullptr && (payload < datagram.data() || length < 0 ||
                               payload + length > datagram.data() + datagram.size()))
        std::abort();
    s_Now += uint64_t(data[0]) * 20000;
    Rely_Service();
    if (Rely_PeerCount() > 64 || Rely_PendingCount() > 256) Rely_Reset();
    return 0;
}
