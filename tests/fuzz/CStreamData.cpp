// Memory streams on outside bytes: hexadecimal text, values and strings read until the end, and the
// same bytes as an embedded zlib block; nothing reads past the stream or inflates without bound.
#include "Files/Runtime/CStream.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (Console_SetQuiet(true), true);
    (void)quiet;
    if (size > 1 << 20) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CStream hex;
    hex.FromHex(text.c_str());
    int32_t count = 0;
    hex.SetPosition(hex.GetSize());
    MemoryManager::Free(hex.ToHex(&count));
    if (count != hex.GetSize()) std::abort();

    CStream values(0);
    values.Write(data, int32_t(size));
    values.m_Size = int64_t(size);
    values.SetPosition(0);
    for (int i = 0; values.GetPosition() < values.GetSize() && i < 100000; ++i)
    {
        const int64_t before = values.GetPosition();
        switch (i % 3)
        {
        case 0:
            values.ReadInteger();
            break;
        case 1:
            values.ReadReal();
            break;
        default:
            MemoryManager::Free(values.ReadString());
            break;
        }
        if (values.GetPosition() <= before || values.GetPosition() > values.GetSize()) std::abort();
    }

    CStream block(0);
    block.WriteInteger(int32_t(size));
    block.Write(data, int32_t(size));
    block.m_Size = block.GetPosition();
    block.SetPosition(0);
    delete ZDecompressStream(&block);
    return 0;
}
