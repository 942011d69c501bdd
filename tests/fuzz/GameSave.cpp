// Fuzz target: a saved game read from arbitrary bytes into a staged game, and applied when it reads whole,
// over a running game of two objects with globals and instance slots. Console lines are silenced.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_GameSave.h"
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
        Object_Init();
        Object_Add();
        Object_Add();
        for (const char* name : {"hp", "name", "x"})
            UserVariable_FindOrAdd(name);
        GlobalInstance_Create(3, 2);
        VariableFlags_Init();
        prepared = true;
    }
    if (size > size_t(std::numeric_limits<int32_t>::max() / 2)) return 0;
    IBuffer buffer(int32_t(size > 0 ? size : 1), BUFFER_FIXED, 1);
    if (size > 0) std::memcpy(buffer.m_pData, data, size);
    buffer.m_Size = int32_t(size);
    buffer.m_UsedSize = int32_t(size);
    if (!LoadGame_Check(&buffer)) return 0;

    // A stream that reads whole is applied, then saved again and read back.
    int32_t index = Buffer_Create(int32_t(size), BUFFER_GROW, 1);
    IBuffer* queued = Buffer_GetFromIndex(index);
    std::memcpy(queued->m_pData, data, size);
    queued->m_UsedSize = int32_t(size);
    if (LoadGame_QueueBuffer(index)) LoadGame_Apply();
    Buffer_Delete(index);
    int32_t again = Buffer_Create(1024, BUFFER_GROW, 1);
    SaveGame_ToBuffer(again);
    IBuffer* saved = Buffer_GetFromIndex(again);
    saved->m_Size = saved->m_Position;
    saved->Seek(0, 0);
    if (!LoadGame_Check(saved)) __builtin_trap();
    Buffer_Delete(again);
    return 0;
}
