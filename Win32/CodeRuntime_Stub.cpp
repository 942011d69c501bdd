// Stand-ins for the value runtime's and code interface's steps and flags until they land; their owners
// delete the parts they provide.
#include "Files/Code/Code_Main.h"
#include "Win32/RunnerServices.h"
#include "Win32/RuntimeErrorReporting.h"

bool g_CodeMayRun = true;
bool g_ErrorAborting;
bool g_ExitChain;

void Constant_RegisterBuiltins() {}
void Constant_ClearAll() {}
void Code_Main_Shutdown() {}
void Script_Shutdown() {}
void VM_Init() {}
void VM_Shutdown() {}
