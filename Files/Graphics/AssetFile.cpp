// Lookup and reading of image files named by the game.
#include "Files/Graphics/AssetFile.h"

#include "Files/Runtime/Paths.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
constexpr long kLargestFile = 1L << 30;

bool Relative(const char* name, std::string* out)
{
    if (name == nullptr || name[0] == '\0') return false;
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s[0] == '/') return false;
    size_t start = 0;
    for (;;)
    {
        const size_t end = s.find('/', start);
        if (s.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0 &&
            (end == std::string::npos ? s.size() - start : end - start) == 2)
            return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    *out = s;
    return true;
}

bool IsFile(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

bool AssetFile_Find(const char* name, char* out, size_t size)
{
    std::string relative;
    if (!Relative(name, &relative)) return false;
    for (const char* folder : {Run_GetSaveDirectory(), Run_GetGameDirectory()})
    {
        if (folder == nullptr || folder[0] == '\0') continue;
        const std::string path = std::string(folder) + relative;
        if (IsFile(path) && path.size() < size)
        {
            std::memcpy(out, path.c_str(), path.size() + 1);
            return true;
        }
    }
    return false;
}

uint8_t* AssetFile_Read(const char* name, int32_t* size)
{
    *size = 0;
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    uint8_t* data = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long length = std::ftell(file);
        if (length > 0 && length < kLargestFile && std::fseek(file, 0, SEEK_SET) == 0)
        {
            data = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(length), __FILE__, __LINE__, false));
            if (std::fread(data, 1, size_t(length), file) == size_t(length))
                *size = int32_t(length);
            else
            {
                MemoryManager::Free(data);
                data = nullptr;
            }
        }
    }
    std::fclose(file);
    return data;
}

const char* AssetFile_Extension(const char* name)
{
    if (name == nullptr) return "";
    const char* slash = std::strrchr(name, '/');
    const char* back = std::strrchr(name, '\\');
    const char* part = slash > back ? slash : back;
    const char* dot = std::strrchr(part != nullptr ? part : name, '.');
    return dot != nullptr ? dot : "";
}
