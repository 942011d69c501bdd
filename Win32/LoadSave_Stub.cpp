// Stand-ins for the input, file and high-score steps until that subsystem lands; its owner deletes
// this file.
#include "Win32/RunnerServices.h"

#include "Files/IO/IO_Functions.h"

#include "Platform/MemoryManager.h"
#include "Win32/Paths.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

void TempFolder_Init() {}
void TempFolder_Remove() {}
void HighScore_Init() {}
void HighScore_Save() {}
void HighScore_RegisterFunctions() {}
void HighScore_CreateForm() {}
void File_CloseAll() {}
void Function_File_Init() {}
// The interaction registrar's own built-ins come with the files layer; the input ones are here already.
void Function_Interaction_Init()
{
    IO_RegisterInputFunctions();
}
void Function_Buffer_Init() {}
void Function_PushStubs_Init() {}

namespace
{
// The game bundle is the game file's folder; without a game file, the working folder.
std::string BundlePath(const char* name)
{
    return std::string(Run_GetGameDirectory()) + name;
}

// A name inside the save area: "\" becomes "/", and a name that would leave the folder (absolute, or with
// a ".." component) keeps only its last component. A path already inside the save area stays as it is.
std::string SavePath(const char* name)
{
    std::string folder = Run_GetSaveDirectory();
    std::string text = name != nullptr ? name : "";
    for (char& c : text)
        if (c == '\\') c = '/';
    if (!folder.empty() && text.compare(0, folder.size(), folder) == 0) text.erase(0, folder.size());
    bool leaves = !text.empty() && text[0] == '/';
    for (size_t start = 0; !leaves && start <= text.size();)
    {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, "..") == 0) leaves = true;
        start = end + 1;
    }
    if (leaves) text.erase(0, text.rfind('/') + 1);
    return folder + text;
}

void CopyPath(char* out, int32_t size, const std::string& path)
{
    if (out == nullptr || size <= 0) return;
    size_t n = path.size() < size_t(size) ? path.size() : size_t(size) - 1;
    std::memcpy(out, path.data(), n);
    out[n] = '\0';
}

void* ReadWholeFile(const std::string& path, int32_t* size)
{
    *size = 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    void* data = nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length > 0 && length <= 0x7FFFFFFFL && std::fseek(file, 0, SEEK_SET) == 0)
    {
        data = MemoryManager::Alloc(static_cast<size_t>(length), "Win32/LoadSave_Stub", __LINE__, false);
        if (std::fread(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length))
            *size = static_cast<int32_t>(length);
        else
        {
            MemoryManager::Free(data);
            data = nullptr;
        }
    }
    std::fclose(file);
    return data;
}
} // namespace

bool LoadSave_BundleFileExists(const char* name)
{
    FILE* file = std::fopen(BundlePath(name).c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

void* LoadSave_ReadBundleFile(const char* name, int32_t* size)
{
    return ReadWholeFile(BundlePath(name), size);
}

bool LoadSave_SaveFileExists(const char* name)
{
    FILE* file = std::fopen(SavePath(name).c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

void* LoadSave_ReadSaveFile(const char* name, int32_t* size)
{
    return ReadWholeFile(SavePath(name), size);
}

void LoadSave_SaveFileName(char* out, int32_t size, const char* name)
{
    CopyPath(out, size, SavePath(name));
}

void LoadSave_BundleFileName(char* out, int32_t size, const char* name)
{
    CopyPath(out, size, BundlePath(name));
}

bool LoadSave_WriteFile(const char* path, const void* bytes, int32_t size)
{
    if (path == nullptr || size < 0) return false;
    std::string target = SavePath(path);
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = size == 0 || std::fwrite(bytes, 1, size_t(size), file) == size_t(size);
    return std::fclose(file) == 0 && written;
}


