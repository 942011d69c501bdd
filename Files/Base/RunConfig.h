// The run configuration: process-wide flags that the command line, "options.ini" and the container's
// header fill at every pass of the restart loop, and that the other modules test.
#pragma once

#include <cstdint>

// Texts are engine memory owned here; null when not given.
extern char* g_pGameFile;           // absolute after parsing; "-game", "data.win", the dialog or a game change
extern char* g_pExitFile;           // "-exit"
extern char* g_pDirFolder;          // "-dir"; nothing uses it
extern char* g_pRecordFile;         // "-record" and "-playback" share it
extern char* g_pOutputFile;         // "-output": the debug console's lines
extern char* g_pDebugOutputFile;    // "-debugoutput": the runner console's lines
extern char* g_pProfileDumpFile;    // "-profiledump" file
extern char* g_pInspectFile;        // "-inspect": frame hashes and, at chosen frames, what is on screen
extern char* g_pInspectFrames;      // "-inspectat": the chosen frames, separated by commas
extern char* g_pInputScript;        // "-inputscript": a scripted player's input
extern int32_t g_ProfileDumpPeriod; // "-profiledump" seconds
extern char* g_pLaunchArgs;         // from the "vtplayer:" token

extern bool g_DebugMode;                // "-debug", options.ini Debug
extern int32_t g_OverlayFlags;          // bit set of the debug overlay: 2 timing bars, 0x10 audio view
extern bool g_Trace;                    // "-trace", options.ini Trace
extern bool g_NoExternalCalls;          // "-ext"
extern bool g_ShowErrors;               // cleared by "-noerrors"; the full loading pass sets it again
extern bool g_NoAudio;                  // "-noaudio"
extern bool g_InAWindow;                // "-inawindow"
extern bool g_Record;                   // "-record"
extern bool g_Playback;                 // "-playback"
extern bool g_SteamBuild;               // "-steam", header info flag 0x1000, an exit-chain run
extern bool g_SteamBuildGiven;          // "-steam" was on the command line
extern bool g_SoftwareVertexProcessing; // "-software"
extern bool g_IntelWorkaround;          // "-intel" or the adapter check: no vertex buffers
extern bool g_IntelDrawPath;            // "-intel" or the adapter check: the alternative draw path
extern bool g_NetworkDebug;             // "-networkdebug"
extern int32_t g_RemoteDebugPort;       // "-remotedebug <port>": the debugger link listens on 127.0.0.1
extern int32_t g_RemoteDebugAnnouncePort; // "-debugannounce <port>": the link announces itself to 127.0.0.1
extern bool g_RemoteDebugWait;            // "-debugwait": the first room waits for the debugger
extern bool g_VanillaGraphics;          // "-vanillaGFX"
extern bool g_NullGraphics;             // "-nullgraphics": the null graphics device, which draws nothing

// "-headless" sets all four.
extern bool g_HeadlessExitAtRoomStart; // end with exit code 0 after a new room's creation code
extern bool g_HeadlessQuietConsole;    // nothing on standard output
extern bool g_HeadlessNoDialogs;       // no error dialog and no out-of-memory box
extern bool g_HeadlessNoSplash;        // no start-up picture

extern int32_t g_SleepMargin;         // milliseconds; "-sleepmargin", options.ini SleepMargin
extern bool g_SleepMarginGiven;       // "-sleepmargin" was on the command line
extern bool g_VertexMethodGiven;      // "-multivb" or "-novb" was on the command line
extern bool g_SingleVertexBuffer;     // vertex buffer method 0
extern bool g_NoVertexBuffer;         // vertex buffer method 2
extern bool g_CompressTextures;       // "-compresstextures"
extern bool g_AlternateSync;          // "-manualvsync", options.ini AlternateSyncMethod
extern bool g_AlternateSyncGiven;     // "-manualvsync" was on the command line
extern bool g_CreateTexturesOnDemand; // options.ini CreateTexturesOnDemand
extern bool g_CheckedMode;            // vtl_release_mode through Run_SetReleaseMode

// options.ini [DEFAULT]: the allowed orientations, handed to the display layer.
extern int32_t g_OrientLandscape;
extern int32_t g_OrientLandscapeFlipped;
extern int32_t g_OrientPortrait;
extern int32_t g_OrientPortraitFlipped;

// Process-wide state kept across the passes of the restart loop.
extern bool g_Restart;    // set by a game change; cleared at the start of every pass
extern bool g_FirstPass;  // true until the end of the first pass (zvw_player_restarted)
extern int32_t g_Running; // 1 while the frame loop runs; set by Run_Start, cleared by WM_QUIT
class CRoom;
extern CRoom* Run_Room; // the room being played, null between rooms
// Set when start-up failed (no game, a game that cannot be loaded or started): the pass skips the frame
// loop, runs its end and shut-down as usual and the process ends with exit code 1. Cleared by every pass.
extern bool g_StartFailed;
// True from the start of a pass until its main loop is entered: a close asked for meanwhile (the window's or
// a signal's) is held until then, so that the game it ends has started and still has its window.
extern bool g_StartingUp;

// Vertex buffer method as display_get_windows_vertex_buffer_method answers it (0, 1 or 2) and its setter
// (other values change nothing).
int32_t Run_GetVertexBufferMethod();
void Run_SetVertexBufferMethod(int32_t method);

// Replaces an engine-memory text variable by a copy of text (null frees it).
void Run_SetText(char** variable, const char* text);

// Cleared by "-oldexec": no code runs at all.
extern bool g_CodeMayRun;
// The run-code flag ("-oldexec" clears it): whether code entries run.
void Run_SetRunCode(bool run);

// Moves with the instance lists' version, whenever a walk array is taken again and at Walk_Interrupt: a walk
// that finds it where it was can go on along its array, with one comparison after each visit.
extern uint32_t g_WalkArrayGeneration;
// Makes every walk in progress look again after its current visit, as a change of the lists does, without
// taking its array again. A walk that calls compiled code straight from its array checks only this after each
// call, so whatever stops those calls (a room request, a change of the event tables, code stopped from running)
// goes through here.
inline void Walk_Interrupt()
{
    ++g_WalkArrayGeneration;
}

// Hands the log files and the quiet flag of the configuration to the consoles.
void Run_ApplyConsoleFiles();
