// DDS decoding from memory: level 0 of a 2D image, uncompressed (16, 24 or 32 bits with channel masks) or
// block-compressed DXT1 to DXT5, into 32-bit pixels (bytes blue, green, red, alpha; rows from the top) in a
// new memory-manager block that the caller frees; null when the data cannot be decoded.
#pragma once

#include <cstdint>

bool DDS_IsImage(const void* data, int32_t size);
uint32_t* DDS_Decode(const void* data, int32_t size, int32_t* width, int32_t* height);
