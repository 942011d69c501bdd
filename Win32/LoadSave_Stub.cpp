// Stand-ins for the input, file and high-score steps until that subsystem lands; its owner deletes
// this file.
#include "Win32/RunnerServices.h"


void IO_ClearKeyState() {}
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
void Function_PushStubs_Init() {}

// The virtual-key table comes with the input layer; until then it is empty and takes no bytes.
void IO_SaveVirtualKeys(IBuffer*) {}
bool IO_LoadVirtualKeys(IBuffer*)
{
    return true;
}
