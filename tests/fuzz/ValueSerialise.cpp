// Feeds arbitrary bytes to the serialised value reader, in a fixed buffer and in a wrapping one, and writes
// back whatever was read: reading must end cleanly and free all it made.
#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const int32_t bytesBefore = MemoryManager::BytesInUse();
    std::vector<uint8_t> copy(data, data + size);
    for (int32_t type : {BUFFER_FIXED, BUFFER_WRAP})
    {
        IBuffer buffer(copy.data(), static_cast<int32_t>(copy.size()), type, 1, false);
        RValue value;
        RValue_SetUndefined(&value);
        // A wrap buffer never runs out: read a bounded number of values from it.
        for (int i = 0; i < 4 && RValue_Deserialise(&value, &buffer); ++i)
        {
            IBuffer out(16, BUFFER_GROW, 1);
            RValue_Serialise(&value, &out);
            TextBuilder text;
            text.AppendValue(&value);
        }
        if (RValue_CanOwn(&value)) RValueRelease(&value);
    }
    if (MemoryManager::BytesInUse() != bytesBefore) std::abort();
    return 0;
}
