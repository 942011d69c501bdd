// Stand-ins for the input, file and high-score steps until that subsystem lands; its owner deletes
// this file.
#include "Win32/RunnerServices.h"

#include "Platform/MemoryManager.h"
#include "Win32/Paths.h"

#include <cstdio>
#include <string>

void IO_ClearKeyState() {}
void TempFolder_Init() {}
void TempFolder_Remove() {}
void HighScore_Init() {}
void HighScore_Save() {}
void HighScore_RegisterFunctions() {}
void HighScore_CreateForm() {}
void IO_Init() {}
void IO_EndRun() {}
void File_CloseAll() {}
void Function_File_Init() {}
void Function_Interaction_Init() {}
void Function_Gamepad_Init() {}
void Function_Buffer_Init() {}
void Function_PushStubs_Init() {}

namespace
{
// The game bundle is the game file's folder; without a game file, the working folder.
std::string BundlePath(const char* name)
{
    return std::string(Run_GetGameDirectory()) + name;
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
    *size = 0;
    FILE* file = std::fopen(BundlePath(name).c_str(), "rb");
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
