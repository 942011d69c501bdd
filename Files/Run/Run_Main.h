// The run state of a game and the run loop: starting the game, the tick that paces frames to the room
// speed and carries out room requests, the frame with its stages, and the end of the game.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Room/Room_Class.h"

#include <cstdint>

// What the run loop asks of the modules above it; start-up sets them with the base tier's hooks.
struct RunHooks
{
    // True when the game's start is to wait for a debugger to connect.
    bool (*WaitingForDebugger)() = nullptr;
    // The frame's time-line stage: each running time line steps its instance.
    void (*DispatchTimeLines)() = nullptr;
};
extern RunHooks g_RunHooks;

// The values behind the run-state built-in variables.
extern int32_t g_RunRoomIndex; // `room`
extern int32_t g_TransitionKind;
extern int32_t g_Score;
extern int32_t g_Lives;
extern double g_Health;
extern uint8_t g_ShowScore;
extern uint8_t g_ShowLives;
extern uint8_t g_ShowHealth;
extern RefString* g_pCaptionScore; // empty when null
extern RefString* g_pCaptionLives;
extern RefString* g_pCaptionHealth;
extern uint8_t g_CaptionChanged;
extern int32_t g_CursorSprite;
extern int32_t g_GameId;
extern int32_t g_Fps;
extern int64_t g_DeltaTime;  // microseconds between the starts of the last two frames
extern int32_t g_FrameCount; // frames run since the game started
extern int64_t g_RunStartTime; // seconds since 1970 when the game was loaded
// The results map of the asynchronous event being performed, -1 at other times.
extern int32_t g_AsyncLoad;
// Set by the debugger link to run the frame without sleeping.
extern bool g_DebugNoSleep;

// Run flags.
extern bool g_GameRunning;      // false until Run_Start
extern bool g_DebuggerHold;     // the debugger link holds the game: ticks run no frames
extern uint8_t g_AutomaticDraw; // draw_enable_drawevent
extern bool g_FreezeWhenInactive;
extern bool g_PendingDraw65; // the frame fires Draw 65 once
extern bool g_EndAfterFrame; // the frame ends the game once it is done

// Timing of the run loop, in microseconds of Timing_Time.
struct RunTiming
{
    int64_t scheduled; // when the current tick was due
    int64_t now;       // read at the start of the tick
    int64_t elapsed;
    int64_t wait;
    int64_t frameStart;
    int64_t windowStart; // of the current one-second fps window
    int32_t windowFrames;
};
extern RunTiming g_RunTiming;

void Run_State_Init();
void Run_State_Free();

void Run_Start();
void Run_EnterMainLoop();
void StartGame();
// Starts the first room of the room order, and the room its creation code asks for.
void Run_StartFirstRoom();
// One pass of the main loop; answers the room speed, or 60 without a room or when the game just ended.
int32_t Run_Tick();
void Run_DoFrame();
// Object changes, then depth changes, then activations.
void Run_ProcessQueues();
// The motion stage; answers whether the room's physics world stepped instead.
bool Run_Motion(bool anyPath);
void Run_EndGame();
// A game that cannot be loaded or started: the pass ends through its usual end and shut-down, and the process
// with exit code 1; in a game-change run with an exit file, the end of the game is requested instead.
void LoadGame_EndWithoutGame();

// The wait of a tick: the rest of the frame period of the speed after elapsed microseconds, never below 0
// and at most one second.
int64_t Run_FrameWait(int32_t speed, int64_t elapsed);
// Schedules the next tick and counts a frame in the one-second window: when the scheduled time lies in a later
// whole second of the clock than the window's start, `fps` takes the window's count and a new window starts
// there. A window that starts after the scheduled time (the clock went back) moves back to it.
void Run_CountFrame(int64_t scheduled);
// The current room's speed repaired to at least 1; 60 without a room.
int32_t Run_RoomSpeed();
