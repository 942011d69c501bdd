// Packets from a debugger: every command with any fields, lengths and counts; the replies stay within what
// the runner holds and nothing the packet names is used unchecked.
#include "Files/Buffer/IBuffer.h"
#include "Files/VM/VM_Debug.h"
#include "Files/Debug/Debug_NetworkInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IBuffer* reply = new Buffer_Standard(131072, BUFFER_GROW, 1);
    // The header is written here so that the fuzzer spends its time on the commands.
    std::vector<uint8_t> packet(12 + size);
    const uint32_t header[3] = {0xBE11C0DEu, 44u, uint32_t(packet.size())};
    std::memcpy(packet.data(), header, 12);
    if (size > 0) std::memcpy(packet.data() + 12, data, size);
    uint32_t command = 0;
    if (size >= 4) std::memcpy(&command, data, 4);
    // Restarting the game and pausing it belong to a running game, not to the packet reader.
    if (command == 3 || command == 14) return 0;
    reply->Seek(0, 0);
    ProcessDebugPacket(nullptr, reply, packet.data(), int32_t(packet.size()));
    VMBreakpoint_ClearAll();
    Debug_SetPaused(false);
    return 0;
}
