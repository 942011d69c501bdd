// PNG decoding from memory into 32-bit pixels (bytes blue, green, red, alpha; rows from the top).
// One decoded image is held at a time: its pixels stay valid until PNG_Release or the next PNG_Decode.
// The runner never asks for a shrunk image; the shrink flag is accepted and has no effect.
#pragma once

#include <cstdint>

uint32_t* PNG_Decode(const void* data, int32_t size, int32_t* width, int32_t* height, bool shrink);
void PNG_Release();
bool PNG_GetSize(const void* data, int32_t size, int32_t* width, int32_t* height, bool shrink);
