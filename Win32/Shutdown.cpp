// Shut-down of one pass, in the reverse order of the modules' dependencies, leaving every table clean
// for the next pass of the restart loop.
#include "Win32/Shutdown.h"

#include "Files/Background/Background_Main.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Debug/FrameInspect.h"
#include "Files/Extension/Extension.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/DS_IdTable.h"
#include "Win32/RunnerServices.h"
#include "Win32/Splash.h"

void Profiler_DumpAtExit()
{
    IO_Shutdown();
    FrameInspect_Shutdown();
    Sound_Quit();
    if (Profiler_HasDumpFile()) Profiler_FinalDump();
}

void Run_Shutdown()
{
    Services_Shutdown();
    // The debugger link goes before the network: its announcement holds a network slot that the next pass
    // gives out again, and its listening socket would otherwise stay open into the next pass.
    Debug_StopServer();
    Network_Shutdown();
    Steam_Shutdown();
    HighScore_SaveIfChanged();
    Constant_ClearAll();
    Function_Free();
    Extension_Free();
    Code_Main_Shutdown();
    Code_Variable_Shutdown();
    MPGrid_FreeAll();
    Room_Shutdown();
    Instance_FreeAll();
    PhysicsJointTable_Clear();
    PhysicsFixture_FreeAll();
    CarryList_Free();
    ObjectLists_Free();
    Object_ClearAll();
    Object_ShutdownStep();
    Particle_Shutdown();
    Sprite_ShutdownClasses();
    Sprite_Shutdown();
    TempFolder_Remove();
    // Vertex buffers go with their game, as its formats do: the next game's first buffer is buffer 0.
    VertexBuffer_DeleteAll();
    // So do models, with the device buffers of their recordings: the next game's first model is model 0.
    Model_DestroyAll();
    VertexFormat_FreeAll();
    Display_ReportFPS();
    Background_Shutdown();
    Texture_Shutdown();
    Script_Shutdown();
    BuiltinVariables_Clear();
    Font_Shutdown();
    Text_Shutdown();
    VertexFormat_FreeScratch();
    BufferGroup_FinishSaves();
    File_CloseAll();
    // A group the game left open is not open in the game of the next pass, nor are its items saved there.
    BufferGroup_Reset();
    // Only now: the files saved above are mapped into the save area through it, as during the game, when the
    // game was started from another folder.
    WorkingDirectory_Free();
    TimeLine_Free();
    // The shaders name texts of the container and hold programs of the device: both go with this pass.
    Shader_FreeAll();
    RunnerUnloadGame();
    Sound_Shutdown();
    // The buffers go with the game that made them: the next game's first buffer is index 0 again.
    Buffer_DeleteAll();
    // So do the data structures, with the values and script objects they hold: the next game's first list,
    // map, grid, stack, queue and priority queue are index 0.
    DS_FreeAll();
    Steam_ShutdownStub();
    Profiler_Free();
    Splash_Shutdown();
    Graphics_Shutdown();
    if (Display_WindowExists()) Display_DestroyWindow(Display_GetMainWindow());
    // GDI+ has no counterpart here.
    VM_Shutdown();
}
