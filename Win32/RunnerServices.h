// Start-up, loading and shut-down steps of the other modules that the process entry calls, by the names
// those modules give them. A module's own header replaces its block here when it lands.
#pragma once

#include <cstdint>

// Graphics device layer.
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
void DeviceTexture_SetBuiltinImages();
void Draw_InitCirclePrecision();
void Graphics_ResetCounters();
void VertexFormat_FreeAll();
void Texture_Shutdown();
void VertexFormat_FreeScratch();
void VertexBuffer_SetWriterMode(bool checked);
void D3D_InitFunctions();
void VertexBuffer_InitFunctions();
void Shader_InitFunctions();
// A shader by exact name, -1 when none.
int32_t Shader_Find(const char* name);
void VertexFormat_InitFunctions();

// Window, input, dialogs and files.
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Score.h"
void File_CloseAll();
void Function_File_Init();
#include "Files/Function/Function_Interaction.h"
void Function_Buffer_Init();
#include "Files/Function/Function_PlatformStubs.h"
#include "Files/IO/FileSupport.h"
#include "Files/IO/LoadSave.h"

// Platform services.
void Debug_InitRemoteInterface();
void Services_Shutdown();
void Network_Shutdown();
void Steam_Shutdown();
void Steam_ShutdownStub();
void Network_RegisterFunctions();
void Steam_RegisterFunctions();
void Services_RegisterFunctions();
// The operating-system, device and browser constants, after the built-in constants.
void Services_RegisterConstants();

// Value runtime and code interface.
void Constant_RegisterBuiltins();
void Constant_ClearAll();
void Function_Free();
void Code_Main_Shutdown();
void Code_Variable_Shutdown();
void VariableFlags_Init();
void BuiltinVariables_Init();
void BuiltinVariables_Clear();
void Script_Shutdown();
void VM_Init();
void VM_Shutdown();

// Runner core.
void Run_State_Init();
void Run_State_Free();
void Run_ClearQueues();
void Run_Command_Init(); // the motion, placement and instance built-ins ("Game..")
void Run_Start();
int32_t Run_Tick();
void Run_EndGame();
void CarryList_Free();
void Run_SetStartTime(int64_t secondsSince1970);
void Path_Init();
void Path_Free();
void MPGrid_FreeAll();
void Room_Shutdown();
void Instance_FreeAll();
void ObjectLists_Free();
void Object_ClearAll();
void Object_ShutdownStep();
void TimeLine_Free();
void Profiler_Free();
bool Profiler_HasDumpFile();
void Profiler_FinalDump();
void ErrorForm_Create();
void Game_End();
