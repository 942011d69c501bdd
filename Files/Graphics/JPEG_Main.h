// JPEG and GIF decoding from memory into 32-bit pixels (bytes blue, green, red, alpha; rows from the
// top) in a new memory-manager block that the caller frees; null when the data cannot be decoded.
#pragma once

#include <cstdint>

uint32_t* JPEG_Decode(const void* data, int32_t size, int32_t* width, int32_t* height);
uint32_t* GIF_Decode(const void* data, int32_t size, int32_t* width, int32_t* height);
