// Size limits shared by the image decoders: a decoded image is allocated before its data is read, so
// the size a file claims is checked first.
#pragma once

#include <cstdint>

// The pixel count bounds the memory; the side bounds only the buffers of one row that a decoder takes before any
// data is read (4 MB a row here). A strip of a sprite's frames may be far wider than tall, as the PNG writer
// writes it, and is read back whole.
constexpr int32_t kImageMaxSide = int32_t{1} << 20;
constexpr int64_t kImageMaxPixels = int64_t{1} << 28;

inline bool Image_SizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kImageMaxSide && height <= kImageMaxSide &&
           width * height <= kImageMaxPixels;
}
