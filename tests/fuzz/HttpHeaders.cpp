// Response header text from a server: any bytes give a map (or none) whose names hold no line break.
#include "Files/IO/Http.h"
#include "Files/Support/DS_Map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t map = Http_HeadersMap(reinterpret_cast<const char*>(data), size);
    if (CDS_Map* headers = DsMap_FromIndex(map))
        for (DsMapEntry* e = headers->FindFirst(); e != nullptr; e = headers->FindNext(&e->m_Key))
        {
            const char* name = RValueStringPtr(&e->m_Key);
            if (name == nullptr || std::strpbrk(name, "\r\n") != nullptr) std::abort();
        }
    if (map >= 0) DsMap_Destroy(map);
    return 0;
}
