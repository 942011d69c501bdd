// The run state, the start and end of a game, and the tick that paces frames and carries out room
// requests.
#include "Files/Run/Run_Main.h"

#include "Files/Base/FrameServices.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Messages.h"
#include "Files/Base/Options.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runtime/GameChange.h"
#include "Host/Win32/MessageBox.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdio>

RunHooks g_RunHooks;
int32_t g_RunRoomIndex = 0;
int32_t g_TransitionKind = 0;
int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100.0;
uint8_t g_ShowScore = 1;
uint8_t g_ShowLives = 0;
uint8_t g_ShowHealth = 0;
RefString* g_pCaptionScore = nullptr;
RefString* g_pCaptionLives = nullptr;
RefString* g_pCaptionHealth = nullptr;
bool g_DebugNoSleep = false;
uint8_t g_CaptionChanged = 0;
int32_t g_CursorSprite = -1;
int32_t g_GameId = 0;
int32_t g_Fps = 0;
int64_t g_DeltaTime = 0;
int32_t g_FrameCount = 0;
int64_t g_RunStartTime = 0;
int32_t g_AsyncLoad = -1;

bool g_GameRunning = false;
bool g_DebuggerHold = false;
uint8_t g_AutomaticDraw = 1;
bool g_FreezeWhenInactive = false;
bool g_PendingDraw65 = false;
bool g_EndAfterFrame = false;
RunTiming g_RunTiming = {};

namespace
{
void ReleaseCaption(RefString*& caption)
{
    if (caption != nullptr) RefStringRelease(caption);
    caption = nullptr;
}

void FreeCaptions()
{
    ReleaseCaption(g_pCaptionScore);
    ReleaseCaption(g_pCaptionLives);
    ReleaseCaption(g_pCaptionHealth);
}
} // namespace

void Run_State_Init()
{
    FreeCaptions();
    g_pCaptionScore = new RefString("Score: ");
    g_pCaptionLives = new RefString("Lives: ");
    g_pCaptionHealth = new RefString("Health: ");
    // Score and lives start without a caption; only health keeps its default text.
    ReleaseCaption(g_pCaptionScore);
    ReleaseCaption(g_pCaptionLives);
    g_CaptionChanged = 0;
    g_GameRunning = false;
    g_DebuggerHold = false;
    g_AutomaticDraw = 1;
    g_FreezeWhenInactive = false;
    g_PendingDraw65 = false;
    g_EndAfterFrame = false;
    g_RunRoomIndex = 0;
    Run_SetCurrentRoom(nullptr);
    g_FrameCount = 0;
    g_Score = 0;
    g_Lives = -1;
    g_Health = 100.0;
    g_ShowScore = 1;
    g_ShowLives = 0;
    g_ShowHealth = 0;
    g_CursorSprite = -1;
    g_TransitionKind = 0;
    g_GameId = 0;
    g_Fps = 0;
    g_DeltaTime = 0;
    g_AsyncLoad = -1;
    g_RunTiming = {};
    RoomRequest = ROOM_REQUEST_NONE;
}

void Run_State_Free()
{
    FreeCaptions();
    Run_SetText(&g_pGameFile, nullptr);
    RuntimeRooms_SetLength(0);
    CarryList_Free();
    g_ObjectChangeQueue.Free();
    g_DepthChangeQueue.Free();
    g_ActivationQueue.Free();
    // A load queued in the last frame belongs to this run, not to the next one in the same process.
    LoadGame_ClearQueue();
    Run_SetCurrentRoom(nullptr);
    g_GameRunning = false;
    g_FrameCount = 0;
    RoomRequest = ROOM_REQUEST_NONE;
    GlobalInstance_Free();
}

void Run_Start()
{
    g_GameId = g_GameHeader.gameId;
    g_FreezeWhenInactive = g_Options.pauseWhenInactive;
    // Made before the first room starts, so that a run that ends there still writes its report.
    if (g_pProfileDumpFile != nullptr && !Profiler::Created()) Profiler_Init(g_pProfileDumpFile, g_ProfileDumpPeriod);
    if (!g_GameRunning)
    {
        g_GameRunning = true;
        StartGame();
        // A game that cannot start has reported why; the pass goes to its end without a frame.
        if (g_StartFailed)
        {
            g_GameRunning = false;
            return;
        }
    }
    g_GameRunning = true;
    g_Running = 1;
    Run_EnterMainLoop();
}

void Run_EnterMainLoop()
{
    const int64_t now = int64_t(Timing_Time());
    g_RunTiming.scheduled = now;
    g_RunTiming.windowStart = now;
    g_RunTiming.frameStart = now;
    g_Fps = 0;
    g_RunTiming.windowFrames = 0;
    // A close held while the game started is seen by this pump, as by the pump of a frame.
    g_StartingUp = false;
    Display_ReleaseHeldClose();
    Run_ProcessMessages();
    RunnerConsole.Output("**********************************.\n");
    RunnerConsole.Output("Entering main loop.\n");
    RunnerConsole.Output("**********************************.\n");
    MemoryManager_OnMainLoop(-1, "Current Memory Stats");
}

void StartGame()
{
    RunnerConsole.Output("StartGame()\n");
    ObjectLists_Build();
    g_Score = 0;
    g_Lives = -1;
    g_CursorSprite = -1;
    g_FrameCount = 0;
    g_TransitionKind = 0;
    // A game starts drawing, whatever the game before it switched off with draw_enable_drawevent.
    g_AutomaticDraw = 1;
    if (!GameGate_Pass(GAME_GATE_START)) return;
    Window_SetCursor(g_Options.showCursor ? 0 : -1);
    Graphics_SetTextureInterpolation((g_CreationFlags & CREATE_INTERPOLATE) != 0);
    RuntimeRooms_SetLength(Room_Count());
    for (int32_t i = 0; i < Run_RuntimeRoomCount; ++i)
        Run_RuntimeRooms[i] = nullptr;
    CarryList_Free();

    // A game whose room order is empty or names a missing room cannot run: it fails with the reason
    // instead of entering the main loop with nothing to run.
    char reason[160] = "";
    if (RoomOrder_Count() == 0)
        std::snprintf(reason, sizeof reason, "the room order is empty");
    for (int32_t i = 0; i < RoomOrder_Count() && reason[0] == 0; ++i)
        if (!Room_Exists(RoomOrder_Get(i)))
            std::snprintf(reason, sizeof reason, "entry %d of the room order names room %d, which does not exist", i,
                          RoomOrder_Get(i));
    if (reason[0] != 0)
    {
        char text[256];
        std::snprintf(text, sizeof text, "Failed to start the game: %s", reason);
        DebugConsole.Output("ERROR!!! :: %s\n", text);
        RunnerConsole.Output("%s\n", text);
        RoomRequest = ROOM_REQUEST_ABORT;
        MessageBoxUtf8(text, "", MB_OK | MB_TOPMOST);
        LoadGame_EndWithoutGame();
        return;
    }
    if (g_RunHooks.WaitingForDebugger != nullptr && g_RunHooks.WaitingForDebugger())
    {
        // Held without a room: the debugger's resume starts the first one (Debug_ServiceLink). The held ticks
        // run no frame, and the profiler waits with them as through any other hold, until that resume.
        DebugConsole.Output("...Waiting for debugger to connect...\n");
        g_DebuggerHold = true;
        Profiler::SetPaused(true);
    }
    else
        Run_StartFirstRoom();
    RunnerConsole.Output("StartGame() - DONE\n");
    MemoryManager_LogUsage();
}

void LoadGame_EndWithoutGame()
{
    if (g_ExitChain)
    {
        Game_End();
        return;
    }
    // What start-up made (sounds, extensions, the temporary folder, the audio device) is released by the
    // pass's usual end and shut-down.
    g_StartFailed = true;
    g_Running = 0;
}

void Run_StartFirstRoom()
{
    const int32_t first = Room_First();
    RoomRequest = first;
    Run_StartRoom(first, true);
    if (RoomRequest >= 0) Run_GotoRoom(RoomRequest);
}

int32_t Run_RoomSpeed()
{
    if (Run_Room == nullptr) return 60;
    if (Run_Room->m_Speed <= 0) Run_Room->m_Speed = 1;
    return Run_Room->m_Speed;
}

int64_t Run_FrameWait(int32_t speed, int64_t elapsed)
{
    double wait = 1000000.0 / double(speed) - double(elapsed);
    if (wait < 0.0) wait = 0.0;
    float capped = float(wait);
    if (capped > 1000000.0f) capped = 1000000.0f;
    return int64_t(capped);
}

void Run_CountFrame(int64_t scheduled)
{
    RunTiming& t = g_RunTiming;
    t.scheduled = scheduled;
    if (t.scheduled < t.windowStart) t.windowStart = t.scheduled;
    if (t.scheduled / 1000000 > t.windowStart / 1000000)
    {
        g_Fps = t.windowFrames;
        t.windowFrames = 0;
        t.windowStart = t.scheduled;
    }
    ++t.windowFrames;
}

int32_t Run_Tick()
{
    if (Display_WindowLost())
    {
        // Every draw would fail from here on: the game ends with the reason instead of running blind.
        RunnerConsole.Output("The game's window is gone: the game cannot go on without it\n");
        MessageBoxUtf8("The game's window is gone: the game cannot go on without it", "", MB_OK | MB_TOPMOST);
        g_GameRunning = false;
        LoadGame_EndWithoutGame();
        g_Running = 0;
        return 60;
    }
    Profiler_BeginFrame();
    RunTiming& t = g_RunTiming;
    t.now = int64_t(Timing_Time());
    if (t.now < t.scheduled) t.scheduled = t.now;
    const int32_t speed = Run_RoomSpeed();
    t.elapsed = t.now - t.scheduled;
    if (Profiler_Enabled()) t.elapsed -= Profiler_LastOverhead();
    t.wait = Run_FrameWait(speed, t.elapsed);
    // Lifting the frame-rate limit is for frames: a held tick runs none, and still waits out its period.
    if (!g_DebugNoSleep || g_DebuggerHold)
    {
        Profiler::BeginMarker(6, 20);
        Timing_Sleep(t.wait);
        Profiler::EndMarker();
    }
    if (!g_GameRunning)
    {
        Profiler_EndFrame();
        return 60;
    }
    Run_CountFrame(t.now + t.wait);

    FrameService_Run(TICK_SERVICE_SOUND);
    if (!g_DebuggerHold)
    {
        Display_FollowWindowSize();
        if (g_DisplayChangeCountdown > 1)
        {
            Graphics_ResizeWindow();
            --g_DisplayChangeCountdown;
        }
        else if (g_DisplayChangeCountdown == 1)
        {
            // Cleared first: a reset the device refuses may ask for another at the next frame.
            g_DisplayChangeCountdown = 0;
            Graphics_ResetDevice();
        }
        Graphics_BeginFrame();
        Profiler::BeginStep();
        Run_DoFrame();
        Profiler::EndStep();
        IO_DrawVirtualButtons();
        FrameService_Run(TICK_SERVICE_FRAME_DRAWN);
        Graphics_EndFrame(RoomRequest < 0 && g_AutomaticDraw != 0);
        if (Run_GameChangePending()) RoomRequest = ROOM_REQUEST_ABORT;

        const int32_t request = RoomRequest;
        // The frame that ends the game is counted, and the game's end after it is no part of a frame.
        if (request == ROOM_REQUEST_END_GAME || request == ROOM_REQUEST_ABORT)
        {
            Profiler_EndFrame();
            g_GameRunning = false;
            g_Running = 0;
            return 60;
        }
        if (request == ROOM_REQUEST_RESTART)
        {
            const bool aborting = g_ErrorAborting;
            Run_EndGame();
            // A fatal error in the ending game's Room End or Game End stops it here: no new game starts after it.
            // In a game that a game change started with an exit file the error asks for the game's end instead.
            if (RoomRequest == ROOM_REQUEST_ABORT || (!aborting && g_ErrorAborting))
            {
                Profiler_EndFrame();
                g_GameRunning = false;
                g_Running = 0;
                return 60;
            }
            Gamepad_PostDiscovered();
            StartGame();
        }
        else if (request >= 0)
        {
            Run_GotoRoom(request);
        }
    }
    Profiler_EndFrame();
    FrameService_Run(TICK_SERVICE_DEBUGGER);
    return Run_RoomSpeed();
}

void Run_EndGame()
{
    Run_EndRoom(true);
    RuntimeRooms_SetLength(0);
    Run_SetCurrentRoom(nullptr);
    // The rooms took their instances with them; nothing queued may name one.
    Run_ClearQueues();
    if (!GameGate_Pass(GAME_GATE_END)) return;
    Window_SetCursor(0);
    FrameService_Run(GAME_END_SERVICE_SOUND);
    Text_ResetState();
    RenderStateCache::Reset();
    // The device still samples and blends as this game left it: the next game starts as start-up left it, and
    // the device is told, so that the cache's values are the device's.
    Graphics_RestoreRenderStates();
    // Nor does it draw through the world matrix this game left, or return to the matrices it pushed.
    Graphics_ResetTransforms();
    // The next game starts without a shader, as a new one does, whatever shader this one left set.
    Shader_SetPending(nullptr);
    Shader_CommitState();
    // Nor do its shaders sample a texture this one gave a further stage.
    for (int32_t stage = 0; stage <= 8; ++stage)
        Graphics_SetTexture(stage, nullptr);
    VertexFormat_Reset();
    // Nor does it light with the lights this one defined and enabled, take in a primitive this one began and
    // never ended, or mark the corners of its quads for a shader this one had.
    Light_EndGame();
    D3D_PrimitiveDiscard();
    Draw_PrimitiveDiscard();
    Texture_SetCornerId(false);
    FrameService_Run(GAME_END_SERVICE_BUILTINS);
    FrameService_Run(FRAME_SERVICE_COLLECT);
}
