// CRC-32 over the reflected polynomial 0xEDB88320, started at 0xFFFFFFFF and left without the final
// inversion: the names, value keys and packets of the runner all hash with this form.
#pragma once

#include <cstddef>
#include <cstdint>

void Crc32_InitTable();
uint32_t Crc32_String(const char* text);
uint32_t Crc32_Bytes(const void* bytes, size_t length);
