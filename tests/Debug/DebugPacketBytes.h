// Debugger packets as a test writes and reads them: little-endian words appended to a byte vector.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& b, uint32_t v)
{
    const size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

inline void Put64(Bytes& b, uint64_t v)
{
    Put(b, uint32_t(v));
    Put(b, uint32_t(v >> 32));
}
