// Process entry and the restart loop: one process can run several games in turn.
#include "Win32/WinMain.h"

#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Runtime/CommandLine.h"
#include "Files/Runtime/GameChange.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/CloseSignals.h"
#include "Host/Win32/CrashHandler.h"
#include "Host/Win32/HostMode.h"
#include "Host/Win32/Process.h"
#include "Win32/FlattenedFiles.h"
#include "Win32/OutOfMemory.h"
#include "Win32/RunnerServices.h"
#include "Win32/Shutdown.h"
#include "Win32/StartUp.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// 1 when the last game ended on a fatal error of a built-in (the process reports the failure as compiled code's
// fatal errors do) or could not be started.
int s_ExitCode = 0;

void OnRuntimeError(int type, const char* file, int line, const char* text)
{
    std::printf("Error type %d at %s line %d in %s", type, file, line, text);
    std::fflush(stdout);
    std::_Exit(1);
}

void InstallHeadlessHandlers()
{
    Host_InstallFaultHandler("Exception detected during the unit tests!\n");
    Host_InstallRuntimeErrorHook(OnRuntimeError);
}

void RunPass()
{
    g_Restart = false;
    g_StartFailed = false;
    if (char* dataWin = Run_FindDataWinBesideExe())
    {
        Run_SetText(&g_pGameFile, dataWin);
        Run_SetText(&dataWin, nullptr);
    }
    Run_ParseCurrentCommand();
    Host_SetHeadless(g_HeadlessNoDialogs);
    if (Run_CommandLineHasHeadless()) InstallHeadlessHandlers();
    Run_MakeGameFileAbsolute();
    // Before the window layer starts, so that its own signal handling leaves ours in place.
    Host_InstallCloseSignals();

    g_StartingUp = true;
    const bool started = Run_InitSubsystems();
    if (started) Runner_StartUp();
    g_StartingUp = false;
    if (!started) return;

    while (g_Running == 1)
    {
        Run_CopyKeyStates();
        Run_Tick();
        Run_ProcessMessages();
    }
    // After the game's end: a fatal error in its Room End or Game End fails the run as one in a frame does.
    Run_EndGame();
    s_ExitCode = g_ErrorAborting || g_StartFailed ? 1 : 0;

    Profiler_DumpAtExit();
    Run_PostQuit();
    Run_Shutdown();
    Run_GameChange();
    Run_State_Free();
    Run_SetText(&g_pGameFile, nullptr);
    Run_ResetGameDirectory();
}
} // namespace

int WinMain(void* instance, void* previousInstance, const char* commandLine, int show)
{
    Run_SetCurrentCommandLine(GetCommandLineUtf8());
    Run_RestoreFlattenedFiles(".");
    do
    {
        RunPass();
        g_FirstPass = false;
    } while (g_Restart);
    return s_ExitCode;
}

int Run_ProcessEntry(int argc, char** argv, CompiledGameLinkInit linkInit)
{
    Run_InstallOutOfMemoryHandler();
    Run_InstallBaseHooks();
    Host_SetProcessArguments(argc, argv);
    // The executable names its link record here; the loader fills it through this at every pass.
    g_pCompiledGameLinkInit = linkInit;
    return WinMain(nullptr, nullptr, GetCommandLineUtf8(), 1);
}
