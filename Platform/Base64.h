// Base64 with the standard alphabet and "=" padding.
#pragma once

#include <cstdint>

// Writes 4 characters per 3 bytes and a terminating zero: out holds at least 4 * length / 3 + 4 bytes.
void Base64_Encode(const void* bytes, int32_t length, char* out);

// Decodes up to the first "=", character outside the alphabet, or the end; writes at most size - 1 bytes,
// then a zero byte when terminate is set and room remains. Answers the number of bytes decoded.
int32_t Base64_Decode(const char* text, int32_t size, void* out, bool terminate);
