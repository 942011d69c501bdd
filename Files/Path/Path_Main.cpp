// The path table and its PATH chunk reader.
#include "Files/Path/Path_Main.h"

#include "Files/Code/RValue.h"
#include "Files/Path/Path_Class.h"
#include "Files/Runner/Container.h"
#include "Platform/MemoryManager.h"
#include "Platform/cARRAY.h"
#include "Win32/RuntimeErrorReporting.h"

#include <cstdio>
#include <cstring>

namespace
{
// The count never shrinks; a deleted path leaves an empty slot so that other indices stay valid.
cARRAY_CLASS<CPath> s_Paths;
cARRAY_MEMORY<char> s_Names;

void SetCount(int32_t count)
{
    s_Paths.SetLength(count);
    s_Names.SetLength(count);
}

// The record at a container offset, null when its header or its points run past the container.
const uint8_t* PathRecord(uint32_t offset)
{
    const uint8_t* header = Container_At(offset, PATH_RECORD_HEADER_SIZE);
    if (header == nullptr) return nullptr;
    const uint64_t length = PATH_RECORD_HEADER_SIZE + uint64_t(Container_ReadU32(header + 16)) * sizeof(PathPoint);
    if (length > 0x7FFFFFFFu) return nullptr;
    return Container_At(offset, static_cast<uint32_t>(length));
}
} // namespace

void Path_Init()
{
    Path_Reset();
}

bool Path_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    Path_Reset();
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("PATH list of %u bytes does not hold its count", size);
        return false;
    }
    SetCount(count);
    bool sound = true;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        const uint8_t* record = PathRecord(offset);
        if (record == nullptr)
        {
            Container_Error("path %d at offset %u lies outside the container", i, offset);
            sound = false;
            continue;
        }
        const uint32_t nameOffset = Container_ReadU32(record);
        const char* name = nameOffset == 0 ? "" : Container_Text(nameOffset);
        if (name == nullptr)
        {
            Container_Error("path %d names a text at offset %u outside the container", i, nameOffset);
            sound = false;
            continue;
        }
        CPath* path = new CPath();
        path->LoadFromChunk(record);
        s_Paths[i] = path;
        s_Names[i] = ZVStrDup(name);
    }
    return sound;
}

void Path_Reset()
{
    SetCount(0);
}

void Path_Free()
{
    SetCount(0);
}

int32_t Path_Count()
{
    return s_Paths.Length();
}

bool Path_Exists(int32_t index)
{
    return Path_Data(index) != nullptr;
}

const char* Path_GetName(int32_t index)
{
    if (!Path_Exists(index)) return "<undefined>";
    return s_Names[index] != nullptr ? s_Names[index] : "";
}

int32_t Path_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Paths.Length(); ++i)
        if (s_Paths[i] != nullptr && s_Names[i] != nullptr && std::strcmp(s_Names[i], name) == 0) return i;
    return -1;
}

CPath* Path_Data(int32_t index)
{
    if (index < 0 || index >= s_Paths.Length()) return nullptr;
    return s_Paths[index];
}

int32_t Path_Add()
{
    const int32_t index = s_Paths.Length();
    SetCount(index + 1);
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    s_Names[index] = ZVStrDup(name);
    s_Paths[index] = new CPath();
    return index;
}

bool Path_Delete(int32_t index)
{
    if (!Path_Exists(index)) return false;
    delete s_Paths[index];
    s_Paths[index] = nullptr;
    MemoryManager::Free(s_Names[index]);
    s_Names[index] = nullptr;
    return true;
}

int32_t Path_Duplicate(int32_t index)
{
    if (!Path_Exists(index)) return -1;
    const int32_t copy = Path_Add();
    s_Paths[copy]->Assign(s_Paths[index]);
    return copy;
}

bool Path_Assign(int32_t target, int32_t source)
{
    if (!Path_Exists(source) || target < 0 || target >= s_Paths.Length()) return false;
    if (target == source)
    {
        Error_ShowAction("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    if (s_Paths[target] == nullptr) s_Paths[target] = new CPath();
    s_Paths[target]->Assign(s_Paths[source]);
    return true;
}
