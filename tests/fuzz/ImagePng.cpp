// Fuzz target: the PNG reader on arbitrary bytes, both the header read and the full decode.
#include "Files/Graphics/PNG_Reader.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(std::numeric_limits<int32_t>::max())) return 0;
    int32_t width = 0, height = 0;
    PNG_GetSize(data, int32_t(size), &width, &height, false);
    if (uint32_t* pixels = PNG_Decode(data, int32_t(size), &width, &height, false))
    {
        // Touch the last pixel: the block must hold width x height words.
        volatile uint32_t last = pixels[size_t(width) * height - 1];
        (void)last;
    }
    PNG_Release();
    return 0;
}
