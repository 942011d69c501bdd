// Fuzz target: arbitrary bytes as a BMP stream; a bitmap that loads must hold every row it claims.
#include "Files/Graphics/TBitmap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBitmap bitmap;
    if (bitmap.LoadFromStream(data, size) && bitmap.GetHeight() > 0)
    {
        int32_t stride = 0;
        uint8_t* row = nullptr;
        bitmap.GetRows(bitmap.GetHeight() - 1, &row, &stride);
        volatile uint8_t last = row[stride - 1];
        (void)last;
    }
    return 0;
}
