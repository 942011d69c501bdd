// The path table and its PATH chunk reader.
#include "Files/Path/Path_Main.h"

#include "Files/Base/Container.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Path/Path_Class.h"
#include "Platform/AssetTable.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
// The index is the entry's place in the PATH list. An entry that is empty or unreadable leaves a
// hole instead of moving later ones down, and Path_Count includes the holes.
CAssetTable<CPath> s_Paths;

// The record at a container offset, null when its header or its points run past the container.
const uint8_t* PathRecord(uint32_t offset)
{
    // The header is proved to be inside first, because the point count is read from it.
    const uint8_t* header = Container_At(offset, PATH_RECORD_HEADER_SIZE);
    if (header == nullptr) return nullptr;
    // Summed in 64 bits, since a corrupt count times 12 could wrap in 32. Three points give 20 +
    // 36 = 56 bytes.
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
    s_Paths.SetCount(count);
    ContainerAllowance allowance(g_Container.size);
    bool sound = true;
    for (int32_t i = 0; i < count; ++i)
    {
        // The offsets follow the four-byte count, so entry 2 is read at byte 12.
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        // An offset of zero marks an empty slot and is not an error.
        if (offset == 0) continue;
        const uint8_t* record = PathRecord(offset);
        if (record == nullptr)
        {
            Container_Error("path %d at offset %u lies outside the container", i, offset);
            // One bad record does not stop the loop: the others still load, and the function
            // answers false at the end.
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
        // The points and the name are copied for each entry that names the record.
        const uint32_t points = Container_ReadU32(record + 16);
        // Many entries may name one large record, so each copy is charged. Running out ends the
        // load at once, with the earlier paths left in the table.
        if (!allowance.Charge(PATH_RECORD_HEADER_SIZE + uint64_t(points) * sizeof(PathPoint) + std::strlen(name) + 1,
                              "the path records"))
            return false;
        // PathRecord has checked the whole record, as LoadFromChunk requires.
        CPath* path = new CPath();
        path->LoadFromChunk(record);
        s_Paths.Set(i, path, name);
    }
    return sound;
}

void Path_Reset()
{
    s_Paths.SetCount(0);
}

void Path_Free()
{
    s_Paths.SetCount(0);
}

int32_t Path_Count()
{
    return s_Paths.Count();
}

bool Path_Exists(int32_t index)
{
    return Path_Data(index) != nullptr;
}

const char* Path_GetName(int32_t index)
{
    return s_Paths.Name(index);
}

int32_t Path_Find(const char* name)
{
    return s_Paths.Find(name);
}

CPath* Path_Data(int32_t index)
{
    return s_Paths.Data(index);
}

int32_t Path_Add()
{
    return s_Paths.Add(new CPath(), "__newpath");
}

bool Path_Delete(int32_t index)
{
    return s_Paths.Delete(index);
}

int32_t Path_Duplicate(int32_t index)
{
    if (!Path_Exists(index)) return -1;
    const int32_t copy = Path_Add();
    // Both pointers are fetched after Path_Add, which changes the table.
    s_Paths.Data(copy)->Assign(s_Paths.Data(index));
    return copy;
}

bool Path_Assign(int32_t target, int32_t source)
{
    if (!Path_Exists(source) || target < 0 || target >= s_Paths.Count()) return false;
    if (target == source)
    {
        Error_ShowAction("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    // A hole is filled in place, so the target keeps its index.
    if (!s_Paths.Exists(target)) s_Paths.Fill(target, new CPath());
    s_Paths.Data(target)->Assign(s_Paths.Data(source));
    return true;
}
