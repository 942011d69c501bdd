// Fuzz target: the JPEG decoder on arbitrary bytes.
#include "Files/Graphics/JPEG_Main.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// Hands the input to JPEG_Decode; a picture that comes back has its last pixel read, which proves
// the block as large as the reported size, and is then freed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(std::numeric_limits<int32_t>::max())) return 0;
    int32_t width = 0, height = 0;
    if (uint32_t* pixels = JPEG_Decode(data, int32_t(size), &width, &height))
    {
        volatile uint32_t last = pixels[size_t(width) * height - 1];
        (void)last;
        MemoryManager::Free(pixels);
    }
    return 0;
}
