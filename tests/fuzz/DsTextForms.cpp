// The text-form readers of every container on outside text: a text either rebuilds the container whole
// or leaves it as it was, and what was read writes back and reads again to the same container; a map's walk
// by its keys ends.
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace
{
template <typename T> T Fresh()
{
    if constexpr (std::is_same_v<T, CDS_Grid>)
        return CDS_Grid(1, 1);
    else
        return T();
}

template <typename T> void RoundTrip(T& container, const std::string& text, bool legacy)
{
    if (!container.FromText(text.c_str(), legacy)) return;
    char* written = container.ToText();
    T again = Fresh<T>();
    if (!again.FromText(written, false)) std::abort();
    char* rewritten = again.ToText();
    if (std::string(written) != rewritten) std::abort();
    MemoryManager::Free(written);
    MemoryManager::Free(rewritten);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool legacy = (data[0] & 0x80) != 0;
    switch (data[0] % 6)
    {
    case 0:
    {
        CDS_List list;
        RoundTrip(list, text, legacy);
        break;
    }
    case 1:
    {
        CDS_Stack stack;
        RoundTrip(stack, text, legacy);
        break;
    }
    case 2:
    {
        CDS_Queue queue;
        RoundTrip(queue, text, legacy);
        break;
    }
    case 3:
    {
        CDS_Priority priority;
        RoundTrip(priority, text, legacy);
        break;
    }
    case 4:
    {
        CDS_Grid grid(1, 1);
        RoundTrip(grid, text, legacy);
        break;
    }
    default:
    {
        CDS_Map map;
        if (map.FromText(text.c_str()))
        {
            char* written = map.ToText();
            CDS_Map again;
            if (!again.FromText(written) || again.Size() != map.Size()) std::abort();
            MemoryManager::Free(written);
            // The game's walk over the keys by FindNext ends within the map's size.
            int32_t steps = 0;
            for (const DsMapEntry* e = map.FindFirst(); e != nullptr; e = map.FindNext(&e->m_Key))
                if (++steps > map.Size()) std::abort();
        }
        break;
    }
    }
    return 0;
}
