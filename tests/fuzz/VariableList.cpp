// Fuzz target: a saved variable list read from arbitrary bytes; a few variable names are known, so that
// entries are both loaded and skipped. Console lines are silenced.
#include "Files/Code/VariableList.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Platform/Console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = false;
    if (!prepared)
    {
        Console_SetQuiet(true);
        for (const char* name : {"a", "health", "playerName", "x"})
            UserVariable_FindOrAdd(name);
        prepared = true;
    }
    if (size > size_t(std::numeric_limits<int32_t>::max() / 2)) return 0;
    IBuffer buffer(int32_t(size > 0 ? size : 1), BUFFER_FIXED, 1);
    if (size > 0) std::memcpy(buffer.m_pData, data, size);
    buffer.m_Size = int32_t(size);
    buffer.m_UsedSize = int32_t(size);
    CVariableList list;
    if (VariableMap_Deserialise(&list, &buffer))
    {
        // What loaded must save again without trouble.
        IBuffer again(16, BUFFER_GROW, 1);
        VariableMap_Serialise(&list, &again);
    }
    return 0;
}
