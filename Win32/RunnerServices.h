// Start-up, loading and shut-down steps of the other modules that the process entry calls: their modules'
// headers, and the steps of modules not built yet by the names those modules will give them.
#pragma once

#include <cstdint>

// Graphics device layer.
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Function/Function_D3D.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/Model.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Files/Graphics_API/VertexFormat.h"

// Window, input, dialogs and files.
#include "Files/Function/Function_Buffer.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_PlatformStubs.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Score.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/LoadSave.h"

// Platform services.
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Steam/Steam_Main.h"

// Value runtime and code interface.
#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Script/Script_Main.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Variable/BuiltinVariable.h"

// Runner core.
#include "Files/Base/ErrorDialog.h"
#include "Files/Base/Profiler.h"
#include "Files/Instance/Instance.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/timeline/TimeLine_Main.h"
