// Size limits shared by the image decoders: a decoded image is allocated before its data is read, so
// the size a file claims is checked first.
#pragma once

#include <cstdint>

constexpr int32_t kImageMaxSide = 32768;
constexpr int64_t kImageMaxPixels = int64_t{1} << 28;

inline bool Image_SizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kImageMaxSide && height <= kImageMaxSide &&
           width * height <= kImageMaxPixels;
}
