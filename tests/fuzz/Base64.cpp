// Base64 decoding of outside text: never writes past the size it is given.
#include "Platform/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int32_t outSize = data[0] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<unsigned char> out(static_cast<size_t>(outSize));
    const int32_t written = Base64_Decode(text.c_str(), outSize, out.data(), (data[0] & 0x40) != 0);
    if (written < 0 || (outSize > 0 && written > outSize - 1) || (outSize == 0 && written != 0)) std::abort();
    return 0;
}
