// Fuzz target: the DDS decoder on arbitrary bytes.
#include "Files/Graphics/DDS_Reader.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// Runs DDS_Decode on the input and, when pixels come back, reads the last one before freeing them,
// so a block smaller than width times height shows under a memory checker.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(std::numeric_limits<int32_t>::max())) return 0;
    int32_t width = 0, height = 0;
    if (uint32_t* pixels = DDS_Decode(data, int32_t(size), &width, &height))
    {
        volatile uint32_t last = pixels[size_t(width) * height - 1];
        (void)last;
        MemoryManager::Free(pixels);
    }
    return 0;
}
