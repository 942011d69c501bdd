// The Steam built-ins: their registration, and those of the user, the app, the overlay, persona names,
// languages, screenshots, statistics and leaderboards. Every one answers its not-started value without
// touching its arguments while Steam is off.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/TextArgument.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Steam/Steam_Builtins.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/steam_userstats.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using SteamBuiltin::Converted;
using SteamBuiltin::GivenReal;
using SteamBuiltin::Id64;
using SteamBuiltin::NumberText;
using SteamBuiltin::SetInt64;
using SteamBuiltin::Unsigned32;

namespace SteamBuiltin
{
void SetInt64(RValue* result, int64_t value)
{
    if (RValue_CanOwn(result)) RValueRelease(result);
    result->kind = VALUE_INT64;
    result->flags = 0;
    result->v64 = value;
}

// An argument the script runtime converts (a string, or an object whose valueOf is game code) as the number it
// converts to, converted once: the range check, the refusal's text and the value used then read the same
// number, and the game's code runs once.
RValue Converted(RValue* args, int32_t i)
{
    RValue value = args[i];
    if (value.Kind() == VALUE_STRING || value.Kind() == VALUE_OBJECT) value = ZVReal(ZVGetReal(args, i));
    return value;
}

// An argument's number as the game gave it: the getter reads one that is not finite as 0.
double GivenReal(RValue* args, int32_t i)
{
    return args[i].Kind() == VALUE_REAL ? args[i].val : ZVGetReal(args, i);
}

// An argument's number as a refusal names it.
std::string NumberText(RValue* args, int32_t i)
{
    if (args[i].Kind() == VALUE_INT64) return std::to_string(args[i].v64);
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", GivenReal(args, i));
    return text;
}

uint64_t Id64(RValue* args, int32_t i)
{
    const char* text = args[i].Kind() == VALUE_STRING ? RValueStringPtr(&args[i]) : nullptr;
    if (text != nullptr && text[0] != '\0')
    {
        const bool negative = text[0] == '-';
        const char* digits = negative ? text + 1 : text;
        const char* end = digits + std::strlen(digits);
        uint64_t magnitude = 0;
        const auto [stop, error] = std::from_chars(digits, end, magnitude);
        // A negative id is the unsigned id of its two's complement, as the 64-bit integer value would give it.
        if (digits != end && stop == end && error == std::errc() &&
            (!negative || magnitude <= uint64_t(INT64_MAX) + 1))
            return negative ? 0 - magnitude : magnitude;
    }
    // An unsigned id past the signed range, given as a real, is that id: the getter holds it at the lowest integer.
    if (args[i].Kind() == VALUE_REAL && args[i].val >= 9223372036854775808.0 && args[i].val < 18446744073709551616.0)
        return uint64_t(args[i].val);
    return uint64_t(ZVGetInt64(args, i));
}

uint32_t Unsigned32(RValue* args, int32_t i)
{
    RValue value = Converted(args, i);
    if (value.Kind() == VALUE_REAL && value.val >= 2147483648.0 && value.val < 4294967296.0) return uint32_t(value.val);
    // A kind the conversion left as it was is read where it was given, so that a wrong kind is reported as itself.
    return uint32_t(value.Kind() == args[i].Kind() ? ZVGetInt32(args, i) : ZVGetInt32(&value, 0));
}

bool TakenAsNumber(const RValue& value)
{
    const uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
           kind == VALUE_STRING || kind == VALUE_OBJECT;
}
} // namespace SteamBuiltin

namespace
{
const char* const kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                       "Achievements"};

class CSteamFriendsCallbacks
{
public:
    CSteamFriendsCallbacks() : m_Overlay(this, &CSteamFriendsCallbacks::OnOverlayActivated) {}
    void OnOverlayActivated(GameOverlayActivated_t* result)
    {
        m_OverlayActive = result->m_bActive != 0;
        RunnerConsole.Output(m_OverlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }
    bool m_OverlayActive = false;

private:
    CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> m_Overlay;
};

class ScreenshotCallbacks
{
public:
    ScreenshotCallbacks() : m_Requested(this, &ScreenshotCallbacks::OnScreenshotRequested) {}
    void OnScreenshotRequested(ScreenshotRequested_t*) { m_ScreenshotRequested = true; }
    bool m_ScreenshotRequested = false;

private:
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t> m_Requested;
};

CSteamFriendsCallbacks* g_pFriendsCallbacks = nullptr;
ScreenshotCallbacks* g_pScreenshotCallbacks = nullptr;

const SteamInterfaceTable& Interfaces()
{
    static const SteamInterfaceTable none{};
    return g_pSteamInterfaces != nullptr ? *g_pSteamInterfaces : none;
}

int32_t Steam_GetUserPersonaName(uint64_t user)
{
    ISteamFriends* friends = Interfaces().friends;
    if (friends == nullptr) return 0;
    if (friends->RequestUserInformation(user, true)) return AsyncRequestNextId++;
    const char* name = friends->GetFriendPersonaName(user);
    const int32_t id = AsyncRequestNextId++;
    const int32_t map = CreateDsMapFromPairs(3, "id", double(id), nullptr, "event_type", 0.0, "user_persona_name",
                                             "persona_name", 0.0, name != nullptr ? name : "");
    DsMap_AddInt64(map, "steamid", int64_t(user));
    Async_PostMapEvent(map, 69);
    return id;
}

double Steam_SendScreenshot(const char* name, int32_t width, int32_t height)
{
    char path[1024] = "";
    if (name != nullptr && LoadSave_SaveFileExists(name))
        LoadSave_SaveFileName(path, sizeof path, name);
    else if (name != nullptr && LoadSave_BundleFileExists(name))
        LoadSave_BundleFileName(path, sizeof path, name);
    if (path[0] == '\0')
    {
        RunnerConsole.Output("steam_send_screenshot: failed to find file %s\n", name != nullptr ? name : "");
        return -1;
    }
    ISteamScreenshots* screenshots = Interfaces().screenshots;
    if (screenshots == nullptr) return -1;
    return double(screenshots->AddScreenshotToLibrary(path, nullptr, width, height));
}

#define BUILTIN(name) void name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
// The not-started answer, before any argument is read.
#define UNLESS_STARTED(answer)                                                                                        \
    (void)argc;                                                                                                        \
    if (!IsSteamInitialised())                                                                                         \
    {                                                                                                                  \
        answer;                                                                                                        \
        return;                                                                                                        \
    }

BUILTIN(F_SteamActivateOverlay)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    // A number the getter cannot read as itself (NaN, an infinity, a 64-bit integer past 32 bits) names no
    // dialog: it is not read as the 0 or the low bits the getter would make of it.
    RValue given = Converted(args, 0);
    const int32_t index = ZVGetIndex(&given, 0);
    ISteamFriends* friends = Interfaces().friends;
    if (uint32_t(index) > 5 || friends == nullptr)
    {
        ZVSetReal(result, 0);
        return;
    }
    friends->ActivateGameOverlay(kOverlayDialogs[index]);
    ZVSetReal(result, 1);
}

BUILTIN(F_SteamIsOverlayEnabled)
{
    (void)args;
    UNLESS_STARTED(ZVSetReal(result, -1));
    ISteamUtils* utils = Interfaces().utils;
    ZVSetReal(result, utils != nullptr && utils->IsOverlayEnabled() ? 1 : 0);
}

BUILTIN(F_SteamIsOverlayActivated)
{
    (void)args;
    UNLESS_STARTED(ZVSetReal(result, -1));
    ZVSetReal(result, g_pFriendsCallbacks != nullptr && g_pFriendsCallbacks->m_OverlayActive ? 1 : 0);
}

BUILTIN(F_SteamGetPersonaName)
{
    (void)args;
    UNLESS_STARTED(ZVSetText(result, nullptr));
    ISteamFriends* friends = Interfaces().friends;
    ZVSetText(result, friends != nullptr ? friends->GetPersonaName() : "Unknown");
}

BUILTIN(F_SteamInitialised)
{
    (void)args;
    (void)argc;
    ZVSetReal(result, IsSteamInitialised() ? 1 : 0);
}

BUILTIN(F_SteamIsScreenshotRequested)
{
    (void)args;
    UNLESS_STARTED(ZVSetReal(result, -1));
    const bool requested = g_pScreenshotCallbacks != nullptr && g_pScreenshotCallbacks->m_ScreenshotRequested;
    if (requested) g_pScreenshotCallbacks->m_ScreenshotRequested = false;
    ZVSetReal(result, requested ? 1 : 0);
}

BUILTIN(F_SteamSendScreenshot)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    // Taken before the sizes are converted: a script object's valueOf may free the text.
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    // The width and height are 32-bit integers on the platform: a size they cannot hold is refused rather than
    // handed on as the 0 or the lowest integer the getter reads it as.
    RValue size[] = {Converted(args, 1), Converted(args, 2)};
    for (int32_t i = 0; i < 2; ++i)
        if (!ZVFitsInt32(size, i))
        {
            RunnerConsole.Output("steam_send_screenshot: the %s %s does not fit a 32-bit integer; \"%s\" is not "
                                 "sent\n",
                                 i == 0 ? "width" : "height", NumberText(size, i).c_str(), name != nullptr ? name : "");
            ZVSetReal(result, -1);
            return;
        }
    ZVSetReal(result, Steam_SendScreenshot(name, ZVGetInt32(size, 0), ZVGetInt32(size, 1)));
}

BUILTIN(F_SteamIsUserLoggedOn)
{
    (void)args;
    UNLESS_STARTED(ZVSetReal(result, -1));
    ISteamUser* user = Interfaces().user;
    ZVSetReal(result, user != nullptr && user->BLoggedOn() ? 1 : 0);
}

BUILTIN(F_SteamGetUserSteamId)
{
    (void)args;
    UNLESS_STARTED(SetInt64(result, -1));
    ISteamUser* user = Interfaces().user;
    SetInt64(result, user != nullptr ? int64_t(user->GetSteamID()) : -1);
}

BUILTIN(F_SteamGetUserAccountId)
{
    (void)args;
    UNLESS_STARTED(ZVSetReal(result, -1));
    ISteamUser* user = Interfaces().user;
    ZVSetReal(result, user != nullptr ? double(uint32_t(user->GetSteamID())) : -1);
}

BUILTIN(F_SteamGetAppId)
{
    (void)args;
    UNLESS_STARTED(ZVSetReal(result, -1));
    ISteamUtils* utils = Interfaces().utils;
    ZVSetReal(result, utils != nullptr ? double(utils->GetAppID()) : -1);
}

BUILTIN(F_SteamCurrentGameLanguage)
{
    (void)args;
    UNLESS_STARTED(ZVSetText(result, nullptr));
    ISteamApps* apps = Interfaces().apps;
    ZVSetText(result, apps != nullptr ? apps->GetCurrentGameLanguage() : nullptr);
}

BUILTIN(F_SteamAvailableLanguages)
{
    (void)args;
    UNLESS_STARTED(ZVSetText(result, nullptr));
    ISteamApps* apps = Interfaces().apps;
    ZVSetText(result, apps != nullptr ? apps->GetAvailableGameLanguages() : nullptr);
}

BUILTIN(F_SteamActivateOverlayBrowser)
{
    UNLESS_STARTED(ZVSetReal(result, 0));
    const char* url = ZVGetString(args, 0);
    if (ISteamFriends* friends = Interfaces().friends) friends->ActivateGameOverlayToWebPage(url != nullptr ? url : "");
    ZVSetReal(result, 1);
}

BUILTIN(F_SteamActivateOverlayUser)
{
    UNLESS_STARTED(ZVSetReal(result, 0));
    const TextArgument dialogText(args, argc, 0);
    const char* dialog = dialogText.Get();
    const uint64_t user = Id64(args, 1);
    if (ISteamFriends* friends = Interfaces().friends)
        friends->ActivateGameOverlayToUser(dialog != nullptr ? dialog : "", user);
    ZVSetReal(result, 1);
}

BUILTIN(F_SteamActivateOverlayStore)
{
    UNLESS_STARTED(ZVSetReal(result, 0));
    const uint32_t app = Unsigned32(args, 0);
    if (ISteamFriends* friends = Interfaces().friends) friends->ActivateGameOverlayToStore(app, 0);
    ZVSetReal(result, 1);
}

BUILTIN(F_SteamGetUserPersonaName)
{
    UNLESS_STARTED(ZVSetReal(result, 0));
    ZVSetReal(result, Steam_GetUserPersonaName(Id64(args, 0)));
}

// Statistics and achievements.
template <double (*Operation)(const char*)> BUILTIN(F_SteamNamed)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    ZVSetReal(result, Operation(ZVGetString(args, 0)));
}

bool FitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(FLT_MAX);
}

// Statistics are kept as 32-bit integers and single-precision floats: a value they cannot hold is refused
// (the operation answers 0) rather than stored as something else.
bool StatValueRefused(const char* builtin, const char* name, RValue* args, int32_t i, bool fits)
{
    if (fits) return false;
    RunnerConsole.Output("%s: %s does not fit the statistic \"%s\"; it is not changed\n", builtin,
                         NumberText(args, i).c_str(), name != nullptr ? name : "");
    return true;
}

BUILTIN(F_SteamSetStatInt)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    RValue value = Converted(args, 1);
    if (StatValueRefused("steam_set_stat_int", name, &value, 0, ZVFitsInt32(&value, 0)))
    {
        ZVSetReal(result, 0);
        return;
    }
    ZVSetReal(result, Steam_SetStatInt(name, ZVGetInt32(&value, 0)));
}

BUILTIN(F_SteamSetStatFloat)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    RValue given = Converted(args, 1);
    const double value = GivenReal(&given, 0);
    if (StatValueRefused("steam_set_stat_float", name, &given, 0, FitsFloat(value)))
    {
        ZVSetReal(result, 0);
        return;
    }
    ZVSetReal(result, Steam_SetStatFloat(name, value));
}

BUILTIN(F_SteamSetStatAvgRate)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    RValue given = Converted(args, 1);
    const double count = GivenReal(&given, 0);
    if (StatValueRefused("steam_set_stat_avg_rate", name, &given, 0, FitsFloat(count)))
    {
        ZVSetReal(result, 0);
        return;
    }
    // The session length is a double on the platform: one that is no finite number (which the getter reads as
    // 0, and a text that is no number as NaN) is refused rather than handed on as another length.
    RValue length = Converted(args, 2);
    const double session = GivenReal(&length, 0);
    if (!std::isfinite(session))
    {
        RunnerConsole.Output("steam_set_stat_avg_rate: the session length %s is no number of seconds; \"%s\" is not "
                             "changed\n",
                             NumberText(&length, 0).c_str(), name != nullptr ? name : "");
        ZVSetReal(result, 0);
        return;
    }
    ZVSetReal(result, Steam_SetStatAvgRate(name, count, session));
}

BUILTIN(F_SteamResetAllStats)
{
    (void)result;
    (void)args;
    UNLESS_STARTED((void)0);
    Steam_ResetAllStats();
}

BUILTIN(F_SteamResetAllStatsAchievements)
{
    (void)result;
    (void)args;
    UNLESS_STARTED((void)0);
    Steam_ResetAllStatsAchievements();
}

BUILTIN(F_SteamStatsReady)
{
    (void)args;
    UNLESS_STARTED(ZVSetReal(result, -1));
    ZVSetReal(result, Steam_StatsReady());
}

// Leaderboards.

// An argument of a kind that is no number (nor converts to one) is reported by its getter, which stops the game;
// where the report returns, the 0 the getter gave in its place is not sent as a number the game asked for.
bool NoNumber(RValue* args, int32_t i)
{
    if (SteamBuiltin::TakenAsNumber(args[i])) return false;
    (void)ZVGetInt32(args, i);
    return true;
}

BUILTIN(F_SteamCreateLeaderboard)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    // The sort method and display type are 32-bit integers on the platform: others are not passed on cut.
    RValue numbers[] = {Converted(args, 1), Converted(args, 2)};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (NoNumber(args, i + 1))
        {
            ZVSetReal(result, 0);
            return;
        }
        if (!ZVFitsInt32(numbers, i))
        {
            RunnerConsole.Output("steam_create_leaderboard: the %s %s does not fit a 32-bit integer; \"%s\" is not "
                                 "created\n",
                                 i == 0 ? "sort method" : "display type", NumberText(numbers, i).c_str(),
                                 name != nullptr ? name : "");
            ZVSetReal(result, 0);
            return;
        }
    }
    ZVSetReal(result, Steam_CreateLeaderboard(name, ZVGetInt32(numbers, 0), ZVGetInt32(numbers, 1)));
}

// Scores are 32-bit integers on the platform: one they cannot hold is refused (the upload answers -1) rather
// than uploaded as another.
bool ScoreRefused(const char* builtin, const char* name, RValue* score)
{
    if (ZVFitsInt32(score, 0)) return false;
    RunnerConsole.Output("%s: the score %s does not fit a 32-bit integer; it is not uploaded to \"%s\"\n", builtin,
                         NumberText(score, 0).c_str(), name != nullptr ? name : "");
    return true;
}

BUILTIN(F_SteamUploadScore)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    RValue score = Converted(args, 1);
    if (NoNumber(args, 1) || ScoreRefused("steam_upload_score", name, &score))
    {
        ZVSetReal(result, -1);
        return;
    }
    ZVSetReal(result, Steam_UploadScore(name, ZVGetInt32(&score, 0), -1));
}

BUILTIN(F_SteamUploadScoreBuffer)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    RValue score = Converted(args, 1);
    if (NoNumber(args, 1) || ScoreRefused("steam_upload_score_buffer", name, &score))
    {
        ZVSetReal(result, -1);
        return;
    }
    // A buffer named by a number that is no whole number of 32 bits names none, not buffer 0 or its low bits'.
    ZVSetReal(result, Steam_UploadScore(name, ZVGetInt32(&score, 0), ZVGetIndex(args, 2)));
}

constexpr char kDownloadScores[] = "steam_download_scores";
constexpr char kDownloadScoresAroundUser[] = "steam_download_scores_around_user";

template <int32_t (*Download)(const char*, int32_t, int32_t), const char* Builtin> BUILTIN(F_SteamDownloadRange)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    const TextArgument nameText(args, argc, 0);
    const char* name = nameText.Get();
    // The range is two 32-bit integers on the platform: a bound they cannot hold is not sent as another.
    RValue range[] = {Converted(args, 1), Converted(args, 2)};
    for (int32_t i = 0; i < 2; ++i)
        if (!ZVFitsInt32(range, i))
        {
            RunnerConsole.Output("%s: the range %s %s does not fit a 32-bit integer; \"%s\" is not downloaded\n",
                                 Builtin, i == 0 ? "start" : "end", NumberText(range, i).c_str(),
                                 name != nullptr ? name : "");
            ZVSetReal(result, -1);
            return;
        }
    ZVSetReal(result, Download(name, ZVGetInt32(range, 0), ZVGetInt32(range, 1)));
}

BUILTIN(F_SteamDownloadFriendsScores)
{
    UNLESS_STARTED(ZVSetReal(result, -1));
    ZVSetReal(result, Steam_DownloadFriendsScores(ZVGetString(args, 0)));
}

const ServiceEntry kFirst[] = {
    {"steam_activate_overlay", F_SteamActivateOverlay, 1, false},
    {"steam_is_overlay_enabled", F_SteamIsOverlayEnabled, 0, false},
    {"steam_is_overlay_activated", F_SteamIsOverlayActivated, 0, false},
    {"steam_get_persona_name", F_SteamGetPersonaName, 0, false},
    {"steam_initialised", F_SteamInitialised, 0, false},
};

const ServiceEntry kMiddle[] = {
    {"steam_is_screenshot_requested", F_SteamIsScreenshotRequested, 0, false},
    {"steam_send_screenshot", F_SteamSendScreenshot, 3, false},
    {"steam_is_user_logged_on", F_SteamIsUserLoggedOn, 0, false},
    {"steam_get_user_steam_id", F_SteamGetUserSteamId, 0, false},
    {"steam_current_game_language", F_SteamCurrentGameLanguage, 1, false},
    {"steam_available_languages", F_SteamAvailableLanguages, 1, false},
    {"steam_activate_overlay_browser", F_SteamActivateOverlayBrowser, 1, false},
    {"steam_activate_overlay_user", F_SteamActivateOverlayUser, 2, false},
    {"steam_activate_overlay_store", F_SteamActivateOverlayStore, 1, false},
    {"steam_get_user_persona_name", F_SteamGetUserPersonaName, 1, false},
    {"steam_set_achievement", F_SteamNamed<Steam_SetAchievement>, 1, false},
    {"steam_get_achievement", F_SteamNamed<Steam_GetAchievement>, 1, false},
    {"steam_clear_achievement", F_SteamNamed<Steam_ClearAchievement>, 1, false},
    {"steam_set_stat_int", F_SteamSetStatInt, 2, false},
    {"steam_set_stat_float", F_SteamSetStatFloat, 2, false},
    {"steam_set_stat_avg_rate", F_SteamSetStatAvgRate, 3, false},
    {"steam_get_stat_int", F_SteamNamed<Steam_GetStatInt>, 1, false},
    {"steam_get_stat_float", F_SteamNamed<Steam_GetStatFloat>, 1, false},
    {"steam_get_stat_avg_rate", F_SteamNamed<Steam_GetStatAvgRate>, 1, false},
    {"steam_reset_all_stats", F_SteamResetAllStats, 0, false},
    {"steam_reset_all_stats_achievements", F_SteamResetAllStatsAchievements, 0, false},
    {"steam_stats_ready", F_SteamStatsReady, 0, false},
    {"steam_create_leaderboard", F_SteamCreateLeaderboard, 3, false},
    {"steam_upload_score", F_SteamUploadScore, 2, false},
    {"steam_download_scores_around_user",
     F_SteamDownloadRange<Steam_DownloadScoresAroundUser, kDownloadScoresAroundUser>, 3, false},
    {"steam_download_scores", F_SteamDownloadRange<Steam_DownloadScores, kDownloadScores>, 3, false},
    {"steam_download_friends_scores", F_SteamDownloadFriendsScores, 1, false},
    {"steam_upload_score_buffer", F_SteamUploadScoreBuffer, 3, false},
    {"steam_get_app_id", F_SteamGetAppId, 0, false},
    {"steam_get_user_account_id", F_SteamGetUserAccountId, 0, false},
};
} // namespace

void Steam_RegisterFunctions()
{
    Steam_Init();
    for (ServiceEntries group : {ServiceEntries(kFirst), RemoteStorage_Entries(), ServiceEntries(kMiddle),
                                 Workshop_Entries()})
        for (const ServiceEntry& entry : group)
            Function_Add(entry.name, entry.function, entry.arguments, false);
}

void Steam_Friends_Init()
{
    g_pFriendsCallbacks = new CSteamFriendsCallbacks();
}

void Steam_Friends_Shutdown()
{
    delete g_pFriendsCallbacks;
    g_pFriendsCallbacks = nullptr;
}

void Steam_Screenshots_Init()
{
    g_pScreenshotCallbacks = new ScreenshotCallbacks();
    if (ISteamScreenshots* screenshots = Interfaces().screenshots) screenshots->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown()
{
    delete g_pScreenshotCallbacks;
    g_pScreenshotCallbacks = nullptr;
}
