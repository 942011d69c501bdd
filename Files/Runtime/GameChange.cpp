// The next pass's command after a game change or an exit file. The command is kept as a list of
// arguments, so a path holding quotes or blanks stays one argument.
#include "Files/Runtime/GameChange.h"

#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Runtime/CommandLine.h"
#include "Files/Runtime/Paths.h"
#include "Platform/Console.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string g_Target;
std::string g_SaveFolder;
std::string g_ExitFile;
bool g_Pending;
bool g_HasExitFile;
} // namespace

void Run_RequestGameChange(const char* target, const char* saveFolder, const char* exitFile)
{
    g_Pending = target != nullptr;
    g_Target = target ? target : "";
    g_SaveFolder = saveFolder ? saveFolder : "";
    g_HasExitFile = exitFile != nullptr && exitFile[0] != 0;
    g_ExitFile = g_HasExitFile ? exitFile : "";
}

bool Run_GameChangePending()
{
    return g_Pending;
}

void Run_GameChange()
{
    if (g_Pending)
    {
        // A fatal error that ended this game does not silence the next one's errors, nor is it the next one's.
        Error_ResetForNextGame();
        std::vector<const char*> arguments = {"-game", g_Target.c_str()};
        if (g_HasExitFile)
        {
            arguments.push_back("-exit");
            arguments.push_back(g_ExitFile.c_str());
        }
        Run_SetCurrentCommandArguments(static_cast<int32_t>(arguments.size()), arguments.data());
        if (g_HasExitFile)
        {
            // The next command as a line, for whoever started this process; the command itself stays a list.
            char line[4096];
            std::snprintf(line, sizeof line, "-game \"%s\" -exit \"%s\"", g_Target.c_str(), g_ExitFile.c_str());
            std::printf("%s\n", line);
            std::fflush(stdout);
            g_ExitChain = true;
        }
        g_Restart = true;
        Run_SetSaveDirectory(g_SaveFolder.c_str());
        Run_RequestGameChange(nullptr, nullptr, nullptr);
        return;
    }
    // An exit file named by nothing ("-exit" last on the line) is none, as for a game change.
    if (g_pExitFile != nullptr && g_pExitFile[0] == 0) Run_SetText(&g_pExitFile, nullptr);
    if (g_pExitFile != nullptr)
    {
        Error_ResetForNextGame();
        const char* arguments[] = {"-game", g_pExitFile};
        Run_SetCurrentCommandArguments(2, arguments);
        g_ExitChain = false;
        g_Restart = true;
        Run_SetText(&g_pExitFile, nullptr);
        Run_SetSaveDirectory("");
        Run_SetText(&g_GameHeader.pGameName, "");
    }
}
