/*
 * Starts and stops the Steam client library for the runner and passes callback registrations on to
 * it. Steam_Init writes the app id file, loads the library, resolves its entry points, starts the
 * API and fills g_pSteamInterfaces, from which the other Steam code takes its interfaces. From
 * then on Steam_Tick delivers the library's answers, until Steam_Shutdown closes the services,
 * drops the waiting call results, closes the API and unloads the library. The entry points, the
 * pending list and the start flags are shared by these steps, so a step moved out of order meets
 * null pointers or unloaded code.
 */
#include "Files/Steam/Steam_Main.h"

#include "Files/Base/FrameServices.h"
#include "Files/Base/Gen8.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/DynamicLibrary.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// True from the last step of _steamInit until Steam_Shutdown has closed the API; the tick returns
// at once while it is false.
bool g_bSteamInitialised = false;
// Allocated by the first start that gets past SteamAPI_InitSafe and reused by later ones. A table
// that exists can still hold null members, so test both the pointer and the member.
SteamInterfaceTable* g_pSteamInterfaces = nullptr;

namespace
{
// Set by a failed start; it makes Steam_Init refuse another try until Steam_ForgetFailedStart
// clears it.
bool g_StartFailed = false;
bool g_Enabled = false;
// Written by whichever of LoadSteamLib and _steamInit failed, and printed by Steam_Init.
std::string g_FailureText;
// Call results registered and not yet answered, one entry per registration.
std::vector<CCallbackBase*> s_PendingResults;
HMODULE g_Library = nullptr;
// Stays true once one Resolve has failed, so LoadSteamLib can look up all the names and test the
// outcome once.
bool g_LookupFailed = false;

// These pointers are filled as a group by LoadSteamLib and nulled as a group by ForgetEntryPoints.
// The registration wrappers further down take null to mean that the library is not loaded.
SteamAPI_Init_t p_SteamAPI_Init = nullptr;
SteamAPI_InitSafe_t p_SteamAPI_InitSafe = nullptr;
SteamClient_t p_SteamClient = nullptr;
SteamAPI_RunCallbacks_t p_SteamAPI_RunCallbacks = nullptr;
SteamAPI_Shutdown_t p_SteamAPI_Shutdown = nullptr;
SteamAPI_GetHSteamUser_t p_SteamAPI_GetHSteamUser = nullptr;
SteamAPI_GetHSteamPipe_t p_SteamAPI_GetHSteamPipe = nullptr;
SteamAPI_RegisterCallback_t p_SteamAPI_RegisterCallback = nullptr;
SteamAPI_UnregisterCallback_t p_SteamAPI_UnregisterCallback = nullptr;
SteamAPI_RegisterCallResult_t p_SteamAPI_RegisterCallResult = nullptr;
SteamAPI_UnregisterCallResult_t p_SteamAPI_UnregisterCallResult = nullptr;

// Looks one name up in g_Library. A missing name does not stop the lookups after it, so one start
// logs every name the library lacks.
template <typename Pointer> void Resolve(Pointer* pointer, const char* name)
{
    *pointer = reinterpret_cast<Pointer>(GetProcAddress(g_Library, name));
    if (*pointer != nullptr) return;
    RunnerConsole.Output("ERROR: Failed to find function %s error %d\n", name, int(GetLastError()));
    g_LookupFailed = true;
}

// Needed because a pointer kept past FreeLibrary would lead into unmapped code, while a null one
// is caught by the wrappers' tests.
void ForgetEntryPoints()
{
    p_SteamAPI_Init = nullptr;
    p_SteamAPI_InitSafe = nullptr;
    p_SteamClient = nullptr;
    p_SteamAPI_RunCallbacks = nullptr;
    p_SteamAPI_Shutdown = nullptr;
    p_SteamAPI_GetHSteamUser = nullptr;
    p_SteamAPI_GetHSteamPipe = nullptr;
    p_SteamAPI_RegisterCallback = nullptr;
    p_SteamAPI_UnregisterCallback = nullptr;
    p_SteamAPI_RegisterCallResult = nullptr;
    p_SteamAPI_UnregisterCallResult = nullptr;
}

// Also fit for a start that failed before anything was loaded: a null handle is not freed.
void UnloadLibrary()
{
    ForgetEntryPoints();
    if (g_Library != nullptr) FreeLibrary(g_Library);
    g_Library = nullptr;
}

std::string ProgramFolder()
{
    // The extracted folder is a buffer this function has to free, so its text is copied first; a
    // null result becomes an empty string.
    char* folder = File_ExtractPath(Run_GetExePath());
    std::string text = folder != nullptr ? folder : "";
    MemoryManager::Free(folder);
    return text;
}
// The client library reads the file while other copies of the program may be writing theirs: each copy
// writes a file of its own beside it and renames it over, so a reader never sees it half written. A new file
// gets the ordinary mode of a file anyone may read, as an open for writing gives it.
bool WriteAppIdFile(const std::string& path, int32_t appId)
{
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
    // id. The file gets the digits without the terminator: id 480 writes 3 bytes.
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", appId);
    return Host_WriteFileAtomic(path.c_str(), digits, size_t(length));
}
} // namespace

void Steam_Init()
{
    // A failed start counts as well as a successful one, so a repeated call neither rewrites the
    // file nor loads the library again.
    if (g_bSteamInitialised || g_StartFailed)
    {
        RunnerConsole.Output("Steam already initialised\n");
        return;
    }
    const int32_t appId = g_GameHeader.steamAppId;
    // A game without a Steam app id leaves here with no flag set and no file written.
    if (appId == 0) return;
    g_Enabled = true;
    const std::string path = ProgramFolder() + "/steam_appid.txt";
    RunnerConsole.Output("steamfile:%s\n", path.c_str());
    // The file has to be in place before SteamAPI_InitSafe runs, since Steam reads the app id from
    // it. A failed write is logged and the start goes on.
    if (!WriteAppIdFile(path, appId)) RunnerConsole.Output("Failed to open %s\n", path.c_str());
    RunnerConsole.Output("Steam_Init\n");
    bool started = false;
    if (!LoadSteamLib())
    {
        RunnerConsole.Output("Failed LoadSteamLib() call: %s\n", g_FailureText.c_str());
    }
    else
    {
        started = _steamInit();
        RunnerConsole.Output("Steam_Init\n");
    }
    if (started)
    {
        RunnerConsole.Output("LoadSteamLib and _steamInit both ok\n");
        return;
    }
    g_StartFailed = true;
    if (!g_FailureText.empty())
        RunnerConsole.Output("SteamInit failed: %s\n", g_FailureText.c_str());
    else
        RunnerConsole.Output("SteamInit failed with no msg\n");
    // Covers both kinds of failure: a library that loaded but lacked a name, and an API that
    // refused to start.
    UnloadLibrary();
}

bool LoadSteamLib()
{
    // Only our own library in the program's folder is ever loaded, by its absolute path.
    const std::string path = ProgramFolder() + "/" + STEAM_LIBRARY_FILE;
    // A path that does not begin with '/' is refused without a load attempt, so the system's
    // library search path is not consulted.
    g_Library = path[0] == '/' ? LoadLibraryA(path.c_str()) : nullptr;
    if (g_Library == nullptr)
    {
        RunnerConsole.Output("ERROR: Failed to load steam_api.dll error %d\n", int(GetLastError()));
        g_FailureText = "Error loading steam_api.dll";
        return false;
    }
    // Cleared before the lookups, or a failure from an earlier try would condemn this one.
    g_LookupFailed = false;
    Resolve(&p_SteamAPI_Init, "SteamAPI_Init");
    Resolve(&p_SteamAPI_InitSafe, "SteamAPI_InitSafe");
    Resolve(&p_SteamClient, "SteamClient");
    Resolve(&p_SteamAPI_RunCallbacks, "SteamAPI_RunCallbacks");
    Resolve(&p_SteamAPI_Shutdown, "SteamAPI_Shutdown");
    Resolve(&p_SteamAPI_GetHSteamUser, "SteamAPI_GetHSteamUser");
    Resolve(&p_SteamAPI_GetHSteamPipe, "SteamAPI_GetHSteamPipe");
    Resolve(&p_SteamAPI_RegisterCallback, "SteamAPI_RegisterCallback");
    Resolve(&p_SteamAPI_UnregisterCallback, "SteamAPI_UnregisterCallback");
    Resolve(&p_SteamAPI_RegisterCallResult, "SteamAPI_RegisterCallResult");
    Resolve(&p_SteamAPI_UnregisterCallResult, "SteamAPI_UnregisterCallResult");
    if (g_LookupFailed)
    {
        g_FailureText = "Failed to find steam api functions";
        // The library stays loaded here with some pointers set; Steam_Init unloads it when it sees
        // the failure.
        return false;
    }
    return true;
}

bool _steamInit()
{
    RunnerConsole.Output("Steam - SteamAPI_InitSafe\n");
    if (!p_SteamAPI_InitSafe())
    {
        RunnerConsole.Output("SteamAPI_InitSafe() failed\n");
        g_FailureText = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";
        return false;
    }
    // Kept across starts, hence the clearing that follows: Steam_GetInterfaces stops at the first
    // gap and leaves the later members as it found them.
    if (g_pSteamInterfaces == nullptr) g_pSteamInterfaces = new SteamInterfaceTable();
    *g_pSteamInterfaces = SteamInterfaceTable{};
    // Must come before the services start, as Steam_UGC_Init reads the table. The answer is not
    // tested: a table with gaps still lets start-up go on.
    Steam_GetInterfaces(g_pSteamInterfaces);
    RunnerConsole.Output("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (ISteamClient* client = p_SteamClient()) client->SetWarningMessageHook(Steam_WarningHook);
    RunnerConsole.Output("Steam - Steam_UserStats_Init()\n");
    Steam_UserStats_Init();
    RunnerConsole.Output("Steam - Steam_RemoteStorage_Init()\n");
    Steam_RemoteStorage_Init();
    RunnerConsole.Output("Steam - Steam_Screenshots_Init()\n");
    Steam_Screenshots_Init();
    RunnerConsole.Output("Steam - Steam_Friends_Init()\n");
    Steam_Friends_Init();
    RunnerConsole.Output("Steam - Steam_UGC_Init()\n");
    Steam_UGC_Init();
    // Set last, so code that tests the flag does not run against half-started services.
    g_bSteamInitialised = true;
    RunnerConsole.Output("g_bSteamInitialised being set to true");
    return true;
}

// Expects a zeroed table. If the client gave no HTTP interface, for example, the chain would stop
// there and ugc, which comes later, would stay null too, so the workshop built-ins would answer as
// not ready.
bool Steam_GetInterfaces(SteamInterfaceTable* table)
{
    ISteamClient* client = p_SteamClient != nullptr ? p_SteamClient() : nullptr;
    if (client == nullptr) return false;
    const HSteamUser user = p_SteamAPI_GetHSteamUser();
    const HSteamPipe pipe = p_SteamAPI_GetHSteamPipe();
    // In table order; the first interface the client does not give leaves it and the rest empty.
    return (table->user = client->GetISteamUser(user, pipe, "SteamUser018")) != nullptr &&
           (table->friends = client->GetISteamFriends(user, pipe, "SteamFriends015")) != nullptr &&
           (table->utils = client->GetISteamUtils(pipe, "SteamUtils007")) != nullptr &&
           (table->matchmaking = client->GetISteamMatchmaking(user, pipe, "SteamMatchMaking009")) != nullptr &&
           (table->matchmakingServers =
                client->GetISteamMatchmakingServers(user, pipe, "SteamMatchMakingServers002")) != nullptr &&
           (table->userStats = client->GetISteamUserStats(user, pipe, "STEAMUSERSTATS_INTERFACE_VERSION011")) !=
               nullptr &&
           (table->apps = client->GetISteamApps(user, pipe, "STEAMAPPS_INTERFACE_VERSION007")) != nullptr &&
           (table->networking = client->GetISteamNetworking(user, pipe, "SteamNetworking005")) != nullptr &&
           (table->remoteStorage =
                client->GetISteamRemoteStorage(user, pipe, "STEAMREMOTESTORAGE_INTERFACE_VERSION013")) != nullptr &&
           (table->screenshots = client->GetISteamScreenshots(user, pipe, "STEAMSCREENSHOTS_INTERFACE_VERSION002")) !=
               nullptr &&
           (table->http = client->GetISteamHTTP(user, pipe, "STEAMHTTP_INTERFACE_VERSION002")) != nullptr &&
           (table->unifiedMessages =
                client->GetISteamUnifiedMessages(user, pipe, "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001")) != nullptr &&
           (table->controller = client->GetISteamController(user, pipe, "SteamController003")) != nullptr &&
           (table->ugc = client->GetISteamUGC(user, pipe, "STEAMUGC_INTERFACE_VERSION007")) != nullptr &&
           (table->appList = client->GetISteamAppList(user, pipe, "STEAMAPPLIST_INTERFACE_VERSION001")) != nullptr &&
           (table->music = client->GetISteamMusic(user, pipe, "STEAMMUSIC_INTERFACE_VERSION001")) != nullptr &&
           (table->musicRemote = client->GetISteamMusicRemote(user, pipe, "STEAMMUSICREMOTE_INTERFACE_VERSION001")) !=
               nullptr &&
           (table->htmlSurface = client->GetISteamHTMLSurface(user, pipe, "STEAMHTMLSURFACE_INTERFACE_VERSION_003")) !=
               nullptr &&
           (table->inventory = client->GetISteamInventory(user, pipe, "STEAMINVENTORY_INTERFACE_V001")) != nullptr &&
           (table->video = client->GetISteamVideo(user, pipe, "STEAMVIDEO_INTERFACE_V001")) != nullptr;
}

bool IsSteamInitialised()
{
    return g_bSteamInitialised;
}

void Steam_Tick()
{
    if (!g_bSteamInitialised) return;
    // Handlers run inside this call. Storing statistics comes after it, so changes the handlers
    // leave pending are seen in the same tick.
    p_SteamAPI_RunCallbacks();
    Steam_StoreStatsIfPending();
}

void Steam_Shutdown()
{
    if (!g_bSteamInitialised) return;
    RunnerConsole.Output("Steam_Shutdown\n");
    // Changes made since the last tick have no later tick to store them.
    Steam_StoreStatsIfPending();
    Steam_UserStats_Shutdown();
    Steam_RemoteStorage_Shutdown();
    Steam_Screenshots_Shutdown();
    Steam_Friends_Shutdown();
    Steam_UGC_Shutdown();
    // What the services own went above; a call still waiting now never gets its answer, and its handler is
    // its own owner.
    while (!s_PendingResults.empty())
    {
        // Taken off the list before it is deleted: the destructor unbinds the handler, which
        // searches and edits this same list.
        CCallbackBase* pending = s_PendingResults.back();
        s_PendingResults.pop_back();
        delete pending;
    }
    // Comes after the deletions above because the handlers' destructors still unregister
    // themselves through the library.
    p_SteamAPI_Shutdown();
    g_bSteamInitialised = false;
    UnloadLibrary();
}

void Steam_Finalise() {}

void Steam_ShutdownStub()
{
    Steam_Finalise();
}

void Steam_WarningHook(int32_t, const char* text)
{
    // The text goes through "%s", so a percent sign in it is not read as a format.
    RunnerConsole.Output("%s", text != nullptr ? text : "");
}

void Steam_ForgetFailedStart()
{
    g_StartFailed = false;
    g_FailureText.clear();
}

// With 0 as the answer, the workshop callbacks drop any event that carries a real app id.
uint32_t Steam_AppId()
{
    return g_pSteamInterfaces != nullptr && g_pSteamInterfaces->utils != nullptr ? g_pSteamInterfaces->utils->GetAppID()
                                                                                   : 0;
}

bool Steam_IsOwnGame(uint64_t gameId)
{
    // The upper 32 bits must be zero: for app 480 the id 480 matches, but 4294967776, which is
    // 2^32 + 480, does not, although its low half is the same.
    return (gameId >> 32) == 0 && uint32_t(gameId) == Steam_AppId();
}

void Steam_RegisterCallback(CCallbackBase* callback, int32_t id)
{
    if (p_SteamAPI_RegisterCallback != nullptr) p_SteamAPI_RegisterCallback(callback, id);
}

void Steam_UnregisterCallback(CCallbackBase* callback)
{
    if (p_SteamAPI_UnregisterCallback != nullptr) p_SteamAPI_UnregisterCallback(callback);
}

void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    // Listed even when the library is not loaded; the list is what Steam_Shutdown uses to find
    // handlers still waiting.
    s_PendingResults.push_back(callback);
    if (p_SteamAPI_RegisterCallResult != nullptr) p_SteamAPI_RegisterCallResult(callback, call);
}

// Reached from a handler that has just been answered and from Steam_UnregisterCallResult. A
// handler that is not listed is left alone.
void Steam_ForgetCallResult(CCallbackBase* callback)
{
    if (auto found = std::find(s_PendingResults.begin(), s_PendingResults.end(), callback);
        found != s_PendingResults.end())
        s_PendingResults.erase(found);
}

void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    Steam_ForgetCallResult(callback);
    if (p_SteamAPI_UnregisterCallResult != nullptr) p_SteamAPI_UnregisterCallResult(callback, call);
}

void Steam_RegisterFrameService()
{
    // May be registered before Steam has started, since the tick tests the flag itself.
    FrameService_Register(FRAME_SERVICE_STEAM, Steam_Tick);
}
