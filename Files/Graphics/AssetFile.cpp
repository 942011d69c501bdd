// Lookup and reading of image files named by the game.
#include "Files/Graphics/AssetFile.h"

#include "Files/Runtime/LoadSave.h"
#include "Platform/MemoryManager.h"

#include <cstring>

bool AssetFile_Find(const char* name, char* out, size_t size)
{
    if (name == nullptr || name[0] == '\0' || out == nullptr || size == 0) return false;
    // Found where every file the game names is found: the save area first, then the bundle.
    char path[LOADSAVE_PATH_SIZE];
    // Starts empty so that, when neither place holds the file, the length test below sees 0 and
    // the lookup fails.
    path[0] = '\0';
    if (LoadSave_SaveFileExists(name)) LoadSave_SaveFileName(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name)) LoadSave_BundleFileName(path, sizeof path, name);
    const size_t length = std::strlen(path);
    // A path of exactly size characters is refused as well, since its terminator needs one more
    // byte. On failure out is left unwritten.
    if (length == 0 || length >= size) return false;
    std::memcpy(out, path, length + 1);
    return true;
}

uint8_t* AssetFile_Read(const char* name, int32_t* size)
{
    *size = 0;
    char path[LOADSAVE_PATH_SIZE];
    if (!AssetFile_Find(name, path, sizeof path)) return nullptr;
    int32_t length = 0;
    auto* data = static_cast<uint8_t*>(LoadSave_ReadWholeFile(path, &length));
    // An empty file is freed here and reported as null, so a non-null result holds at least one
    // byte.
    if (data != nullptr && length <= 0)
    {
        MemoryManager::Free(data);
        return nullptr;
    }
    *size = length;
    return data;
}

const char* AssetFile_Extension(const char* name)
{
    if (name == nullptr) return "";
    const char* slash = std::strrchr(name, '/');
    const char* back = std::strrchr(name, '\\');
    const char* part = slash > back ? slash : back;
    // Searching from the last separator keeps a folder's dot out: "pack.v2/icon" gives "". A found
    // extension points into name and lives no longer than it.
    const char* dot = std::strrchr(part != nullptr ? part : name, '.');
    return dot != nullptr ? dot : "";
}
