// Start-up of one pass of the restart loop, in the order the modules depend on each other.
#include "Win32/StartUp.h"

#include "Files/Base/Gen8.h"
#include "Files/Base/Messages.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Debug/FrameInspect.h"
#include "Files/Extension/Extension.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Physics_Joints.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/Http.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Object/Event_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/javascript/JS_Machine.h"
#include "Files/javascript/JS_Runtime.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Host/Win32/MessageBox.h"
#include "Platform/Console.h"
#include "Platform/Crc32.h"
#include "Win32/RunnerServices.h"
#include "Win32/Splash.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// A fatal error ends the process at once, without the shut-down that keeps what the player made: the saves the
// game asked for, the run's high scores and the statistics and achievements not yet stored with the platform are
// kept first, as the shut-down of a game that ends keeps them. Then the sound module's threads and the HTTP
// workers stop.
void BeforeFatalExit()
{
    BufferGroup_FinishSaves();
    HighScore_SaveIfChanged();
    Steam_StoreStatsIfPending();
    Audio_StopThreads();
    Http_Shutdown();
}
} // namespace

void Run_InstallBaseHooks()
{
    g_ErrorReportHooks.Object_GetName = Object_GetName;
    g_ErrorReportHooks.TimeLine_GetName = TimeLine_GetName;
    g_ErrorReportHooks.CodeLocation = VM_ErrorCodeLocation;
    g_ErrorReportHooks.Display_ApplyPendingReset = Display_ApplyPendingReset;
    g_ErrorReportHooks.IO_Clear = IO_Clear;
    g_ErrorReportHooks.Debugger_TakeReport = Debug_TakeErrorReport;
    g_ErrorReportHooks.Replay_TakeChoice = Replay_TakeChoice;
    g_ErrorReportHooks.Replay_RecordChoice = Replay_RecordChoice;
    g_ErrorReportHooks.BeforeFatalExit = BeforeFatalExit;
    g_FunctionTableHooks.Script_Find = Script_Find;
    g_FunctionTableHooks.Extension_FindFunction = Extension_FindFunction;
    g_FunctionTableHooks.Extension_CallById = Extension_CallById;
    g_FunctionTableHooks.Code_IsCompiledGame = Code_IsCompiledGame;
    g_FunctionTableHooks.F_JS_ToNumber = F_JS_ToNumber;
    g_ProfilerHooks.CodeNames = Code_ListNames;
    g_ProfilerHooks.LoadSave_SaveFileName = LoadSave_SaveFileName;
    g_PngWriteHooks.SaveFileName = LoadSave_SaveFileName;
    g_pObjectToString = JS_CallToString;
    g_pObjectSlotOfName = Variable_FindSlotForObject;
    g_pObjectForget = ZVObject_ForgetFates;
    g_pInstanceAccessorsAdd = JS_AddInstanceAccessors;
    g_pIOConstantFind = Constant_Find;
    g_RunHooks.WaitingForDebugger = Debug_IsWaitingForDebugger;
    g_RunHooks.DispatchTimeLines = Event_DispatchTimeLines;
    g_EventHooks.RoomPersistent = Run_RoomIsPersistent;
    g_RoomCodeHooks.Add = Code_Add;
    g_RoomCodeHooks.GetByIndex = Code_GetByIndex;
    g_WindowRoomHooks.Size = [](int32_t* width, int32_t* height)
    {
        *width = Run_Room->m_Width;
        *height = Run_Room->m_Height;
    };
    g_WindowRoomHooks.ViewInWindow = [](int32_t view)
    {
        const RoomView* v = view >= 0 && view < ROOM_VIEW_COUNT ? Run_Room->m_pViews[view] : nullptr;
        // A view whose surface is missing (never made, freed, or gone with a device reset) is drawn through its
        // port into the window, and the pointer is read through it there.
        return v != nullptr && v->enabled && !Surface_Exists(v->surfaceId);
    };
    g_JSMachineHooks.ExecuteCode = VM_ExecuteCode;
    g_JSMachineHooks.CurrentMachine = [] { return VM_CurrentMachine; };
    g_JSMachineHooks.MaxLocals = [] { return g_VMMaxLocals; };
    g_EffectHooks.Room = [](int32_t* speed, float* width, float* height)
    {
        if (Run_Room == nullptr) return false;
        *speed = Run_Room->GetSpeed();
        *width = float(Run_Room->m_Width);
        *height = float(Run_Room->m_Height);
        return true;
    };
    g_EffectHooks.MeasuredFps = [] { return g_Fps; };
    // The per-frame services, each registered by its own module, in the frame's order of work.
    ZVObject_RegisterFrameService();
    Services_RegisterFrameService();
    Network_RegisterFrameService();
    Steam_RegisterFrameService();
    DebugOverlay_RegisterDisplayServices();
    Particle_RegisterDisplayServices();
    Text_RegisterDisplayService();
    FrameInspect_RegisterDisplayService();
    Sound_RegisterFrameServices();
    Debug_RegisterFrameService();
    Extension_RegisterGameGates();
}

bool Run_InitSubsystems()
{
    DeviceTexture_SetBuiltinImages();
    Timing_Init();
    Crc32_InitTable();
    // Common controls and GDI+ have no counterpart here; the key-state array is cleared.
    IO_ClearKeyState();
    TempFolder_Init();
    Draw_InitCirclePrecision();
    ViewMouse_Clear();
    Constant_RegisterBuiltins();
    Graphics_ResetCounters();
    Particle_FreeAll();
    Run_State_Init();
    SoundLegacy_Init();
    BuiltinVariables_Init();
    Path_Init();
    HighScore_Init();
    Window_ResetForGame();
    Vector_ResetSettings();
    Run_ClearQueues();
    // The header pass registers the built-in functions through the loader's hook.
    g_LoadGameHooks.InitVTLFunctions = InitVTLFunctions;
    g_LoadGameHooks.Texture_CreateFromImage = Texture_CreateFromImage;
    g_LoadGameHooks.WorkingDirectory_Init = WorkingDirectory_Init;
    g_LoadGameHooks.IO_ReadVirtualButtons = IO_ReadVirtualButtons;
    Run_ProcessMessages();
    return true;
}

void InitVTLFunctions()
{
    RunnerConsole.Output("HighScore..");
    HighScore_Load();
    RunnerConsole.Output("Game..");
    Run_Command_Init();
    RunnerConsole.Output("Math..");
    Function_Math_Init();
    RunnerConsole.Output("Graphic..");
    Graphics_InitFunctions();
    RunnerConsole.Output("Action..");
    Function_Action_Init();
    RunnerConsole.Output("File..");
    Function_File_Init();
    RunnerConsole.Output("Resource..");
    Function_Resource_Init();
    RunnerConsole.Output("Interaction..");
    Function_Interaction_Init();
    RunnerConsole.Output("3D..");
    D3D_InitFunctions();
    RunnerConsole.Output("Particle..");
    Particle_InitFunctions();
    RunnerConsole.Output("Misc..");
    Function_Misc_Init();
    RunnerConsole.Output("DS..");
    Function_Data_Structures_Init();
    RunnerConsole.Output("Sound..");
    Audio_InitFunctions();
    RunnerConsole.Output("Physics..");
    Physics_RegisterFunctions();
    Physics_RegisterJointFunctions();
    Physics_RegisterParticleFunctions();
    Physics_RegisterDebugDrawFunctions();
    RunnerConsole.Output("Gamepad..");
    Function_Gamepad_Init();
    RunnerConsole.Output("Buffers..");
    Function_Buffer_Init();
    VertexBuffer_InitFunctions();
    RunnerConsole.Output("Networking..");
    Network_RegisterFunctions();
    RunnerConsole.Output("Shaders..");
    Shader_InitFunctions();
    VertexFormat_InitFunctions();
    Steam_RegisterFunctions();
    Function_PushStubs_Init();
    Function_Win8Stubs_Init();
    RunnerConsole.Output("Zuvo..");
    Services_RegisterFunctions();
    RunnerConsole.Output("Fini\n");
}

bool PrepareGame()
{
    std::srand(2101988);
    if (!LoadGameData())
    {
        RunnerConsole.Output("Failed to load the game\n");
        LoadGame_ReportFailure();
        return false;
    }
    // A load error that let loading finish has reported itself and ended the start.
    if (g_StartFailed) return false;
    VariableFlags_Init();
    RunnerConsole.Output("PrepareGame()\n");
    if (!PrepareGameSteps())
    {
        // The step has shown its reason; a game that cannot be prepared must not end as a success.
        LoadGame_EndWithoutGame();
        return false;
    }
    RunnerConsole.Output("Run_Start\n");
    Run_Start();
    return true;
}

void Runner_StartUp()
{
    RunnerConsole.Output("\n***************************************\n*     Zuvo Works Runner v%d.%d(%d)[r%d]    *\n"
                         "***************************************\t \n",
                         1, 0, 999, 32908);
    RunnerLoadGame();
    g_RunStartTime = static_cast<int64_t>(std::time(nullptr));

    RunnerConsole.Output("Get Resolution\n");
    if (LoadGame_Container() == nullptr) return; // a game-change run whose game is missing has ended it
    if (!LoadGameHeaders(LoadGame_Container(), LoadGame_ContainerSize()))
    {
        RunnerConsole.Output("Failed to load the game\n");
        LoadGame_ReportFailure();
        return;
    }
    // The game's name is known now; its files may be opened for writing from the first event on.
    Run_PrepareSaveDirectory();

    RunnerConsole.Output("Create Window\n");
    Display_CreateWindow(g_GameHeader.windowWidth, g_GameHeader.windowHeight);
    Display_SetCloseShortcutHandler(Game_End);
    Display_SetDeactivateHandler(OS_RequestPauseEvent);

    RunnerConsole.Output("Init Graphics\n");
    if (!Runner_InitGraphics())
    {
        // The device layer has shown why in its own message box: a second one would report the failure twice.
        RunnerConsole.Output("Failed to initialise the graphics device\n");
        LoadGame_EndWithoutGame();
        return;
    }

    RunnerConsole.Output("IO Init\n");
    IO_Init();
    if (std::string bad; !FrameInspect_Init(g_pInspectFile, g_pInspectFrames, &bad))
    {
        // A run asked to inspect frames it cannot name would pass unseen: it does not start.
        const std::string text = "-inspectat: \"" + bad.substr(0, 100) + "\" is not a frame number";
        RunnerConsole.Output("%s\n", text.c_str());
        MessageBoxUtf8(text.c_str(), "", MB_OK | MB_TOPMOST);
        LoadGame_EndWithoutGame();
        return;
    }
    RunnerConsole.Output("Process Messages\n");
    Run_ProcessMessages();

    RunnerConsole.Output("Splash!\n");
    if (!g_HeadlessNoSplash && Splash_Exists()) Splash_Show();

    RunnerConsole.Output("Start Frame\n");
    Graphics_BeginFrame();
    RunnerConsole.Output("Part Create Textures\n");
    Particle_CreateTextures();
    RunnerConsole.Output("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    RunnerConsole.Output("VM Init\n");
    VM_Init();
    RunnerConsole.Output("Create Score Form\n");
    HighScore_CreateForm();
    RunnerConsole.Output("Create Load Form\n");
    RunnerConsole.Output("Create Error Form\n");
    ErrorForm_Create();
    RunnerConsole.Output("Do The Work\n");
    PrepareGame();
}
