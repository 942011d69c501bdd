// The run configuration's storage and its few operations.
#include "Files/Base/RunConfig.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Holds the process-wide settings as plain globals, which start with the values given here and are
// read and written directly by other modules. The text pointers own engine memory: Run_SetText
// copies a new text in and frees the old one, so none of them may point at a literal. The vertex
// buffer method is not stored but worked out from two flags, and the run-code flag goes through
// its setter so that walks in progress notice the change.
char* g_pGameFile;
char* g_pExitFile;
char* g_pDirFolder;
char* g_pRecordFile;
char* g_pOutputFile;
char* g_pDebugOutputFile;
char* g_pProfileDumpFile;
char* g_pInspectFile;
char* g_pInspectFrames;
char* g_pInputScript;
int32_t g_ProfileDumpPeriod;
char* g_pLaunchArgs;

bool g_DebugMode;
int32_t g_OverlayFlags;
bool g_Trace;
bool g_NoExternalCalls;
bool g_ShowErrors = true;
bool g_NoAudio;
bool g_InAWindow;
bool g_Record;
bool g_Playback;
bool g_SteamBuild;
bool g_SteamBuildGiven;
bool g_SoftwareVertexProcessing;
bool g_IntelWorkaround;
bool g_IntelDrawPath;
bool g_NetworkDebug;
int32_t g_RemoteDebugPort;
int32_t g_RemoteDebugAnnouncePort;
bool g_RemoteDebugWait;
bool g_VanillaGraphics;
bool g_NullGraphics;

bool g_HeadlessExitAtRoomStart;
bool g_HeadlessQuietConsole;
bool g_HeadlessNoDialogs;
bool g_HeadlessNoSplash;

int32_t g_SleepMargin = 10;
bool g_SleepMarginGiven;
bool g_VertexMethodGiven;
bool g_SingleVertexBuffer = true;
bool g_NoVertexBuffer;
bool g_CompressTextures;
bool g_AlternateSync;
bool g_AlternateSyncGiven;
bool g_CreateTexturesOnDemand;
bool g_CheckedMode = true;

int32_t g_OrientLandscape = 1;
int32_t g_OrientLandscapeFlipped = 1;
int32_t g_OrientPortrait = 1;
int32_t g_OrientPortraitFlipped = 1;

bool g_CodeMayRun = true;
uint32_t g_WalkArrayGeneration = 0;

bool g_ExitChain;
bool g_Restart;
bool g_FirstPass = true;
bool g_StartFailed;
bool g_StartingUp;
int32_t g_Running;
CRoom* Run_Room = nullptr;

int32_t Run_GetVertexBufferMethod()
{
    // The single buffer wins: "-novb" alone leaves the method at 0 until the game picks another.
    if (g_SingleVertexBuffer) return 0;
    return g_NoVertexBuffer ? 2 : 1;
}

// Each valid method writes both flags, so nothing of the earlier method is left and
// Run_GetVertexBufferMethod answers the number given here.
void Run_SetVertexBufferMethod(int32_t method)
{
    switch (method)
    {
    case 0:
        g_SingleVertexBuffer = true;
        g_NoVertexBuffer = false;
        break;
    case 1:
        g_SingleVertexBuffer = false;
        g_NoVertexBuffer = false;
        break;
    case 2:
        g_SingleVertexBuffer = false;
        g_NoVertexBuffer = true;
        break;
    default:
        break;
    }
}

void Run_SetText(char** variable, const char* text)
{
    // The text may lie in the variable's own copy: copy it before that copy is released.
    char* copy = nullptr;
    if (text != nullptr)
    {
        // The length leaves out the terminating zero, hence the extra byte: "abc" takes 4. An
        // empty text becomes a one-byte copy, not null, and so stays distinct from a text not
        // given.
        size_t length = std::strlen(text);
        copy = static_cast<char*>(MemoryManager::Alloc(length + 1, "Files/Base/RunConfig", __LINE__, false));
        std::memcpy(copy, text, length + 1);
    }
    if (*variable != nullptr) MemoryManager::Free(*variable);
    *variable = copy;
}

void Run_SetRunCode(bool run)
{
    g_CodeMayRun = run;
    // The flag is written first, so that a walk which looks again because of the moved generation
    // already finds the new value.
    Walk_Interrupt();
}

void Run_ApplyConsoleFiles()
{
    Console_SetOutputFile(g_pOutputFile);
    Console_SetDebugOutputFile(g_pDebugOutputFile);
    Console_SetQuiet(g_HeadlessQuietConsole);
}
