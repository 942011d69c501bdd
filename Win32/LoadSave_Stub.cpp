// Stand-ins for the input, file and high-score steps until that subsystem lands; its owner deletes
// this file.
#include "Win32/RunnerServices.h"

#include <cstdio>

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

bool LoadSave_BundleFileExists(const char* name)
{
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}
