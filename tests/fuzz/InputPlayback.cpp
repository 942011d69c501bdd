// The playback frame reader and the saved virtual keys take outside bytes: whatever they hold, the typed
// text stays inside its table and the key table is only replaced by a whole, valid stream.
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Ready = [] { return IO_Init(), true; }();
    (void)s_Ready;
    IO_FrameFromBytes(data, size < size_t(IO_RECORD_FRAME_SIZE) ? size : size_t(IO_RECORD_FRAME_SIZE));
    if (IO_TextLength < 0 || IO_TextLength > IO_KEYBOARD_STRING_MAX) std::abort();
    if (std::strlen(IO_GetKeyboardString()) > size_t(IO_KEYBOARD_STRING_MAX) * 3) std::abort();

    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    IBuffer buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
    IOVirtualKey before = IO_VirtualKeys()[0];
    bool loaded = IO_LoadVirtualKeys(&buffer);
    if (!loaded && std::memcmp(&before, &IO_VirtualKeys()[0], sizeof before) != 0) std::abort();
    return 0;
}
