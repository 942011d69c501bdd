// The Steam layer against our local client library: start-up and its failures, the built-ins with Steam
// off and on, statistics and achievements stored in the client's folder, leaderboards with their queued
// requests and events, the overlay, screenshots, persona names and cloud files.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/steam_userstats.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Host/Steam/SteamApi.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using testing::HasSubstr;
using testing::Not;


namespace
{
constexpr int32_t kAppId = 424242;

std::string ProgramFolder()
{
    std::string path = Run_GetExePath();
    return path.substr(0, path.rfind('/'));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Written beside and renamed over, as the runner writes the app id file: other test programs sharing the
// program folder may be reading it.
void WriteFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + "." + std::to_string(getpid());
    std::ofstream(temporary, std::ios::binary) << bytes;
    std::rename(temporary.c_str(), path.c_str());
}

// The library's test settings, reached through the same loaded copy the runner uses.
template <typename Fn> Fn LocalEntry(const char* name)
{
    void* library = dlopen((ProgramFolder() + "/" + STEAM_LIBRARY_FILE).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    auto entry = reinterpret_cast<Fn>(dlsym(library, name));
    dlclose(library);
    return entry;
}

void LocalSet(const char* key, int64_t value)
{
    if (auto set = LocalEntry<SteamLocal_Set_t>("SteamLocal_Set")) set(key, value);
}

void RegisterOnce()
{
    static const bool done = [] {
        const int32_t appId = g_GameHeader.steamAppId;
        g_GameHeader.steamAppId = 0;
        Steam_RegisterFunctions();
        Function_Data_Structures_Init();
        g_GameHeader.steamAppId = appId;
        return true;
    }();
    (void)done;
}

struct Value
{
    RValue v;
    Value() { RValue_SetUndefined(&v); }
    ~Value()
    {
        if (RValue_CanOwn(&v)) RValueRelease(&v);
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    std::string Text() const
    {
        const char* t = RValueStringPtr(&v);
        return t != nullptr ? t : "";
    }
};

// A built-in by name with its console output captured; string arguments are released after the call unless
// they are bare copies of values held elsewhere.
std::string g_Console;
void Call(Value* out, const char* name, std::vector<RValue> args = {}, bool release = true)
{
    RegisterOnce();
    int32_t id = -1;
    for (int32_t i = 0; i < g_FunctionCount && id < 0; ++i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) id = i;
    ASSERT_GE(id, 0) << name;
    g_pCurrentFunction = &g_pFunctions[id];
    testing::internal::CaptureStdout();
    g_pFunctions[id].m_pFunction(&out->v, nullptr, nullptr, int32_t(args.size()), args.data());
    g_Console += testing::internal::GetCapturedStdout();
    if (!release) return;
    for (RValue& a : args)
        if (RValue_CanOwn(&a)) RValueRelease(&a);
}

double Real(const char* name, std::vector<RValue> args = {})
{
    Value out;
    Call(&out, name, std::move(args));
    EXPECT_EQ(out.v.Kind(), uint32_t(VALUE_REAL)) << name;
    return out.v.val;
}

RValue S(const char* text)
{
    return Fixture::String(text);
}

RValue N(double d)
{
    return Fixture::Real(d);
}

std::string Captured(void (*step)())
{
    testing::internal::CaptureStdout();
    step();
    const std::string out = testing::internal::GetCapturedStdout();
    g_Console += out;
    return out;
}

// The maps of events posted since the last look, as "key=value" texts in key order of the map.
struct Event
{
    int32_t number;
    int32_t map;
};
std::vector<Event> TakePostedEvents()
{
    std::vector<Event> events;
    HTTP_REQ_CONTEXT* request = g_pHttpRequests;
    while (request != nullptr)
    {
        HTTP_REQ_CONTEXT* next = request->m_pNext;
        if (request->m_Status == ASYNC_STATUS_FINISHED && request->m_pResult != nullptr)
        {
            int32_t map = -1;
            const int32_t number = request->m_pResult(request, request->m_pContext, &map);
            events.push_back({number, map});
            request->m_pResult = nullptr;
            HttpRequest_Remove(request);
        }
        request = next;
    }
    return events;
}

std::string MapValue(int32_t map, const char* key)
{
    RValue k = Fixture::String(key);
    const DsMapEntry* entry = DsMap_FromIndex(map)->Find(&k);
    RValueRelease(&k);
    if (entry == nullptr) return "<none>";
    switch (entry->m_Value.Kind())
    {
    case VALUE_REAL:
    {
        std::ostringstream text;
        text << entry->m_Value.val;
        return text.str();
    }
    case VALUE_INT64:
        return "int64 " + std::to_string(entry->m_Value.v64);
    case VALUE_STRING:
        return RValueStringPtr(&entry->m_Value) != nullptr ? RValueStringPtr(&entry->m_Value) : "";
    default:
        return "<kind " + std::to_string(entry->m_Value.Kind()) + ">";
    }
}

void DestroyMaps(const std::vector<Event>& events)
{
    for (const Event& e : events)
        if (e.map >= 0) DsMap_Destroy(e.map);
}

// A started client on a private folder; shut down and forgotten afterwards.
class SteamOn : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/skarnhold-steam-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        Prepare();
        setenv("SKARNHOLD_STEAM_DIR", m_Folder.c_str(), 1);
        RegisterOnce();
        g_GameHeader.steamAppId = kAppId;
        g_Console.clear();
        Captured([] { Steam_Init(); });
        ASSERT_TRUE(IsSteamInitialised()) << g_Console;
        DestroyMaps(TakePostedEvents());
    }
    void TearDown() override
    {
        Captured([] { Steam_Shutdown(); });
        Steam_ForgetFailedStart();
        unsetenv("SKARNHOLD_STEAM_DIR");
        g_GameHeader.steamAppId = 0;
        DestroyMaps(TakePostedEvents());
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }
    virtual void Prepare() {}
    std::string File(const char* name) const { return ReadFile(m_Folder + "/" + name); }
    static void Tick() { Captured([] { Steam_Tick(); }); }
    static void TickUntilStatsReady()
    {
        for (int i = 0; i < 10 && Real("steam_stats_ready") != 1; ++i)
            Tick();
    }

    std::string m_Folder;
};
} // namespace

TEST(SteamOff, NoAppIdLeavesEveryBuiltinAtItsNotStartedValue)
{
    g_GameHeader.steamAppId = 0;
    g_Console.clear();
    Captured([] { Steam_Init(); });
    EXPECT_EQ(g_Console, "");
    EXPECT_FALSE(IsSteamInitialised());
    EXPECT_EQ(Real("steam_initialised"), 0);
    for (const char* name : {"steam_is_user_logged_on", "steam_is_overlay_enabled", "steam_is_overlay_activated",
                             "steam_stats_ready", "steam_get_app_id", "steam_get_user_account_id",
                             "steam_is_screenshot_requested", "steam_is_cloud_enabled_for_app", "steam_get_quota_free",
                             "steam_ugc_num_subscribed_items"})
        EXPECT_EQ(Real(name), -1) << name;
    EXPECT_EQ(Real("steam_set_achievement", {S("ACH")}), -1);
    EXPECT_EQ(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(10)}), -1);
    EXPECT_EQ(Real("steam_activate_overlay", {N(5)}), -1);
    // No argument is read: a number given as a script object runs no game code.
    {
        Fixture::ValueOfObject number([] {}, 5);
        Real("steam_activate_overlay", {number});
        Real("steam_upload_score", {S("Skarnhold Leaderboard"), number});
        Real("steam_ugc_subscribe_item", {number});
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 0);
    }
    EXPECT_EQ(Real("steam_activate_overlay_browser", {S("https://example.org")}), 0);
    EXPECT_EQ(Real("steam_get_user_persona_name", {Fixture::Kind(VALUE_INT64, 5)}), 0);
    Value persona;
    Call(&persona, "steam_get_persona_name");
    EXPECT_EQ(persona.v.Kind(), uint32_t(VALUE_STRING));
    EXPECT_EQ(persona.Text(), "");
    Value id;
    Call(&id, "steam_get_user_steam_id");
    EXPECT_EQ(id.v.Kind(), uint32_t(VALUE_INT64));
    EXPECT_EQ(id.v.v64, -1);
    Value query;
    Call(&query, "steam_ugc_create_query_user_ex", {N(0), N(0), N(0), N(1), N(2), N(3), N(4)});
    EXPECT_EQ(query.v.Kind(), uint32_t(VALUE_INT64));
    Value reset;
    Call(&reset, "steam_reset_all_stats_achievements");
    EXPECT_EQ(reset.v.Kind(), uint32_t(VALUE_UNDEFINED));
    // Nothing to do per frame or at the end.
    EXPECT_EQ(Captured([] {
                  Steam_Tick();
                  Steam_Shutdown();
              }),
              "");
}

TEST(SteamStart, ClientNotRunningFailsOnceAndWritesTheAppId)
{
    unsetenv("SKARNHOLD_STEAM_DIR");
    // Other test programs sharing the folder read this file meanwhile: the stale text names the same game.
    WriteFile(ProgramFolder() + "/steam_appid.txt", "0424242\n");
    g_GameHeader.steamAppId = kAppId;
    const std::string out = Captured([] { Steam_Init(); });
    EXPECT_EQ(ReadFile(ProgramFolder() + "/steam_appid.txt"), "424242");
    EXPECT_THAT(out, HasSubstr("steamfile:" + ProgramFolder() + "/steam_appid.txt\n"));
    EXPECT_THAT(out, HasSubstr("Steam - SteamAPI_InitSafe\nSteamAPI_InitSafe() failed\nSteam_Init\n"
                               "SteamInit failed: Steam must be running to play this game (SteamAPI_InitSafe() "
                               "failed)\n"));
    EXPECT_FALSE(IsSteamInitialised());
    EXPECT_EQ(Captured([] { Steam_Init(); }), "Steam already initialised\n");
    Steam_ForgetFailedStart();
    g_GameHeader.steamAppId = 0;
}

// The program copied into a folder of its own, with no library or with one that lacks an entry point:
// the start-up fails with its lines and the game runs on.
std::string RunCopyWithLibrary(const std::string& library)
{
    char pattern[] = "/tmp/skarnhold-steam-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "";
    const std::string folder = pattern;
    const std::string copy = folder + "/program";
    std::string command = "cp '" + std::string(Run_GetExePath()) + "' '" + copy + "'";
    if (!library.empty()) command += " && cp '" + library + "' '" + folder + "/'";
    if (std::system(command.c_str()) != 0) return "";
    // The child runs one test whatever shard of the suite this process is.
    const std::string run = "unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX; SKARNHOLD_STEAM_CHILD=1 SKARNHOLD_STEAM_DIR='" + folder + "' '" + copy +
                            "' --gtest_filter=SteamStart.IncompleteLibrariesAreReportedAndTheGameRunsOn 2>&1";
    std::string out;
    if (FILE* pipe = popen(run.c_str(), "r"))
    {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    return out;
}

TEST(SteamStart, IncompleteLibrariesAreReportedAndTheGameRunsOn)
{
    if (std::getenv("SKARNHOLD_STEAM_CHILD") != nullptr)
    {
        g_GameHeader.steamAppId = kAppId;
        Steam_Init();
        std::printf("initialised=%d\n", IsSteamInitialised() ? 1 : 0);
        struct stat info{};
        if (stat((ProgramFolder() + "/steam_appid.txt").c_str(), &info) == 0)
            std::printf("app id file mode=%o\n", unsigned(info.st_mode & 0777));
        return;
    }
    const std::string missing = RunCopyWithLibrary("");
    // The app id file, new in the copy's folder, has the mode of a file the user may read.
    const mode_t mask = umask(0);
    umask(mask);
    char mode[40];
    std::snprintf(mode, sizeof mode, "app id file mode=%o\n", unsigned(0666 & ~mask));
    EXPECT_THAT(missing, HasSubstr(mode));
    EXPECT_THAT(missing, HasSubstr("ERROR: Failed to load steam_api.dll error "));
    EXPECT_THAT(missing, HasSubstr("Failed LoadSteamLib() call: Error loading steam_api.dll\n"
                                   "SteamInit failed: Error loading steam_api.dll\n"));
    EXPECT_THAT(missing, HasSubstr("initialised=0"));

    const std::string incomplete =
        RunCopyWithLibrary(ProgramFolder() + "/incomplete/" + STEAM_LIBRARY_FILE);
    EXPECT_THAT(incomplete, HasSubstr("ERROR: Failed to find function SteamAPI_UnregisterCallResult error "));
    EXPECT_THAT(incomplete, HasSubstr("Failed LoadSteamLib() call: Failed to find steam api functions\n"
                                      "SteamInit failed: Failed to find steam api functions\n"));
    EXPECT_THAT(incomplete, HasSubstr("initialised=0"));
}

TEST_F(SteamOn, StartsWithItsInterfacesAndSubStarts)
{
    EXPECT_THAT(g_Console, HasSubstr("Steam - Steam_UserStats_Init()\nSteam - Steam_RemoteStorage_Init()\n"
                                     "Steam - Steam_Screenshots_Init()\nSteam - Steam_Friends_Init()\n"
                                     "Steam - Steam_UGC_Init()\n"));
    EXPECT_THAT(g_Console, HasSubstr("g_bSteamInitialised being set to trueSteam_Init\n"
                                     "LoadSteamLib and _steamInit both ok\n"));
    // The client answers each interface only under the version it implements: all twenty were asked for by
    // their right names.
    ASSERT_NE(g_pSteamInterfaces, nullptr);
    const auto* entries = reinterpret_cast<void* const*>(g_pSteamInterfaces);
    for (size_t i = 0; i < sizeof(SteamInterfaceTable) / sizeof(void*); ++i)
        EXPECT_NE(entries[i], nullptr) << "interface " << i + 1;
    EXPECT_THAT(g_Console, Not(HasSubstr("SteamUGC is NULL")));
    EXPECT_EQ(Real("steam_initialised"), 1);
    EXPECT_EQ(Real("steam_is_user_logged_on"), 1);
    EXPECT_EQ(Real("steam_get_app_id"), kAppId);
    Value id;
    Call(&id, "steam_get_user_steam_id");
    ASSERT_EQ(id.v.Kind(), uint32_t(VALUE_INT64));
    EXPECT_EQ(Real("steam_get_user_account_id"), double(uint32_t(id.v.v64)));
    Value persona;
    Call(&persona, "steam_get_persona_name");
    EXPECT_EQ(persona.Text(), "Player");
    Value language;
    Call(&language, "steam_current_game_language", {N(0)});
    EXPECT_EQ(language.Text(), "english");
}

TEST_F(SteamOn, WarningHookPrintsItsTextAsData)
{
    auto warn = LocalEntry<void (*)(const char*)>("SteamLocal_Warn");
    ASSERT_NE(warn, nullptr);
    testing::internal::CaptureStdout();
    warn("50%s of %n\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "50%s of %n\n");
}

TEST_F(SteamOn, StatisticsWaitForTheirArrivalAndStoreOncePerTick)
{
    LocalSet("stats_delay", 0);
    EXPECT_EQ(Real("steam_stats_ready"), 0);
    EXPECT_EQ(Real("steam_set_achievement", {S("ACH_FIRST")}), 0);
    TickUntilStatsReady();
    EXPECT_THAT(g_Console, HasSubstr("Received stats and achievements from Steam\n"));
    EXPECT_EQ(Real("steam_set_achievement", {S("ACH_FIRST")}), 1);
    EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), N(2.75)}), 1);
    EXPECT_EQ(Real("steam_set_stat_float", {S("distance"), N(2.75)}), 1);
    g_Console.clear();
    Tick();
    Tick();
    size_t stores = 0;
    for (size_t at = g_Console.find("StoreStats called\n"); at != std::string::npos;
         at = g_Console.find("StoreStats called\n", at + 1))
        ++stores;
    EXPECT_EQ(stores, 1u) << g_Console;
    EXPECT_THAT(g_Console, HasSubstr("StoreStats - success\n"));
    EXPECT_EQ(File("achievements.txt"), "ACH_FIRST\n");
    EXPECT_EQ(File("stats.txt"), "distance f 2.75\nkills i 2\n");
    EXPECT_EQ(Real("steam_get_stat_int", {S("kills")}), 2);
    EXPECT_EQ(Real("steam_get_stat_float", {S("distance")}), 2.75);
    EXPECT_EQ(Real("steam_get_stat_int", {S("never_set")}), 0);
    EXPECT_EQ(Real("steam_get_achievement", {S("ACH_FIRST")}), 1);
    EXPECT_EQ(Real("steam_clear_achievement", {S("ACH_FIRST")}), 1);
    EXPECT_EQ(Real("steam_get_achievement", {S("ACH_FIRST")}), 0);
}

TEST_F(SteamOn, RefusedStoreIsTriedAgainAtTheNextTick)
{
    TickUntilStatsReady();
    LocalSet("store_refusals", 1);
    Real("steam_set_achievement", {S("ACH_A")});
    g_Console.clear();
    Tick();
    EXPECT_EQ(File("achievements.txt"), "<missing>");
    Tick();
    EXPECT_EQ(File("achievements.txt"), "ACH_A\n");
    EXPECT_THAT(File("calls.log"), HasSubstr("StoreStats refused\nStoreStats\n"));
}


// Each store's answer is only logged; both resets and every accepted change lead to one store.
TEST_F(SteamOn, StoreResultsAreLoggedAndResetsAreStored)
{
    TickUntilStatsReady();
    const struct
    {
        const char* change;
        int64_t result;
        const char* logged;
    } cases[] = {
        {"steam_set_achievement", 1, "StoreStats - success\n"},
        {"steam_reset_all_stats", 8, "StoreStats - some failed to validate\n"},
        {"steam_reset_all_stats_achievements", 2, "Error storing stats\n"},
        {"steam_clear_achievement", 5, "Error storing stats\n"},
    };
    for (const auto& c : cases)
    {
        LocalSet("store_result", c.result);
        if (std::string(c.change).find("reset") != std::string::npos)
        {
            Value none;
            Call(&none, c.change);
            EXPECT_EQ(none.v.Kind(), uint32_t(VALUE_UNDEFINED)) << c.change;
        }
        else
            EXPECT_EQ(Real(c.change, {S("ACH_A")}), 1) << c.change;
        g_Console.clear();
        Tick();
        Tick();
        EXPECT_EQ(g_Console, std::string("StoreStats called\n") + c.logged) << c.change;
    }
    EXPECT_THAT(File("calls.log"), HasSubstr("ResetAllStats\n"));
    EXPECT_THAT(File("calls.log"), HasSubstr("ResetAllStats achievements\n"));
}
class SteamStatsFail : public SteamOn
{
    void Prepare() override { WriteFile(m_Folder + "/settings.txt", "logged_on 1\n"); }
};

TEST_F(SteamStatsFail, FailedReceptionKeepsEveryOperationAtZero)
{
    LocalSet("stats_fail", 1);
    for (int i = 0; i < 3; ++i)
        Tick();
    LocalSet("stats_fail", 0);
    EXPECT_THAT(g_Console, HasSubstr("RequestStats - failed: 2\n"));
    EXPECT_EQ(Real("steam_stats_ready"), 0);
    EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), N(3)}), 0);
}

std::string Words70()
{
    std::string words;
    for (int i = 1; i <= 70; ++i)
        words += (i > 1 ? "," : "") + std::to_string(i);
    return words;
}

class SteamBoards : public SteamOn
{
    void Prepare() override
    {
        std::string boards = "B\tSkarnhold Leaderboard\t2\t1\nB\tCrowded\t2\t1\n";
        for (int i = 0; i < 250; ++i)
            boards += "E\tCrowded\t" + std::to_string(1000 + i) + "\t" + std::to_string(i) + "\t" +
                      (i == 249 ? Words70() : "") +
                      "\n";
        WriteFile(m_Folder + "/leaderboards.txt", boards);
        // The third best player's name escapes to six times its length.
        WriteFile(m_Folder + "/friends.txt",
                  "1249 Say \"hi\"\\\n1248 Tab\tName\n1247 " + std::string(90, '\x01') + "\n");
    }
};

TEST_F(SteamBoards, FirstUploadWaitsForItsOneLookup)
{
    EXPECT_EQ(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(120)}), 1);
    EXPECT_EQ(File("calls.log"), "FindLeaderboard Skarnhold Leaderboard\n");
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("found leaderboard: Skarnhold Leaderboard\n"
                                     "Sending queued LB post: Skarnhold Leaderboard, 120 \n"));
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("uploaded score 120 to lb Skarnhold Leaderboard - score was updated\n"));
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].number, 69);
    EXPECT_EQ(MapValue(events[0].map, "event_type"), "leaderboard_upload");
    EXPECT_EQ(MapValue(events[0].map, "post_id"), "1");
    EXPECT_EQ(MapValue(events[0].map, "success"), "1");
    EXPECT_EQ(MapValue(events[0].map, "updated"), "1");
    EXPECT_EQ(MapValue(events[0].map, "score"), "120");
    DestroyMaps(events);
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("\t120\t\n"));
    // The handle is known now: the next upload leaves at once, and a worse score changes nothing.
    EXPECT_EQ(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(80)}), 2);
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("uploaded score 80 to lb Skarnhold Leaderboard - score was not updated\n"));
    DestroyMaps(TakePostedEvents());
}

TEST_F(SteamBoards, QueuedUploadsLeaveNewestFirst)
{
    EXPECT_EQ(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(10)}), 1);
    EXPECT_EQ(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(20)}), 2);
    EXPECT_EQ(File("calls.log"), "FindLeaderboard Skarnhold Leaderboard\n");
    Tick();
    Tick();
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(MapValue(events[0].map, "post_id"), "2");
    EXPECT_EQ(MapValue(events[1].map, "post_id"), "1");
    DestroyMaps(events);
}

TEST_F(SteamBoards, DownloadKeepsAHundredEntriesAndEscapesNames)
{
    const double id = Real("steam_download_scores", {S("Crowded"), N(1), N(300)});
    EXPECT_GE(id, 0);
    Tick();
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("got scores for lb:Crowded 100 entries\n"));
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    const int32_t map = events[0].map;
    EXPECT_EQ(MapValue(map, "event_type"), "leaderboard_download");
    EXPECT_EQ(MapValue(map, "id"), std::to_string(int(id)));
    EXPECT_EQ(MapValue(map, "status"), "0");
    EXPECT_EQ(MapValue(map, "lb_name"), "Crowded");
    EXPECT_EQ(MapValue(map, "num_entries"), "100");
    const std::string entries = MapValue(map, "entries");
    EXPECT_EQ(entries.rfind("{\n\"entries\": [\n", 0), 0u);
    // The best score first: its persona name escaped, its 70 detail words kept to 64.
    EXPECT_THAT(entries, HasSubstr("{ \"name\":\"Say \\\"hi\\\"\\\\\" , \"score\":249 , \"rank\":1, \"data\":\""));
    EXPECT_THAT(entries, HasSubstr("{ \"name\":\"Tab\\u0009Name\" , \"score\":248 , \"rank\":2 },\n"));
    std::string escaped;
    for (int i = 0; i < 90; ++i)
        escaped += "\\u0001";
    EXPECT_THAT(entries, HasSubstr("{ \"name\":\"" + escaped + "\" , \"score\":247 , \"rank\":3 },\n"));
    EXPECT_EQ(entries.substr(entries.size() - 3), "\n]}");
    DestroyMaps(events);
}

TEST_F(SteamBoards, UnknownLeaderboardAnswersDownloadsWithFailure)
{
    const double id = Real("steam_download_scores", {S("Nowhere"), N(1), N(10)});
    Real("steam_upload_score", {S("Nowhere"), N(5)});
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("Failed to find leaderboard \"Nowhere\"\n"));
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "id"), std::to_string(int(id)));
    EXPECT_EQ(MapValue(events[0].map, "status"), "-1");
    EXPECT_EQ(MapValue(events[0].map, "num_entries"), "0");
    EXPECT_EQ(MapValue(events[0].map, "lb_name"), "0");
    DestroyMaps(events);
}

TEST_F(SteamBoards, BufferDetailsArePaddedWords)
{
    const int32_t index = Buffer_Create(16, 1, 1);
    IBuffer* buffer = Buffer_GetFromIndex(index);
    ASSERT_NE(buffer, nullptr);
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    std::memcpy(buffer->m_pData, bytes, 5);
    buffer->m_Position = 5;
    Real("steam_create_leaderboard", {S("Skarnhold Leaderboard"), N(2), N(1)});
    Tick();
    Real("steam_upload_score_buffer", {S("Skarnhold Leaderboard"), N(7), N(index)});
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("\t7\t67305985,5\n"));
    Tick();
    DestroyMaps(TakePostedEvents());
}

TEST_F(SteamOn, LookupRetriedAfterAnIoFailure)
{
    LocalSet("io_failures", 1);
    Real("steam_upload_score", {S("Nowhere"), N(3)});
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("IO Error finding leaderboard \"Nowhere\" - retrying\n"));
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("Failed to find leaderboard \"Nowhere\"\n"));
    DestroyMaps(TakePostedEvents());
}

// A fresh client folder already has the game's leaderboard, as the platform has it for the app: the game's
// upload at game over is sent and lands in the client's log and its leaderboard file.
TEST_F(SteamOn, TheGamesLeaderboardTakesTheFirstUploadInAFreshFolder)
{
    EXPECT_EQ(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(4200)}), 1);
    Tick();
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("found leaderboard: Skarnhold Leaderboard\n"));
    EXPECT_EQ(File("calls.log"), "FindLeaderboard Skarnhold Leaderboard\nUploadLeaderboardScore Skarnhold Leaderboard 4200\n");
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("B\tSkarnhold Leaderboard\t2\t1\n"));
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("\t4200\t\n"));
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "event_type"), "leaderboard_upload");
    EXPECT_EQ(MapValue(events[0].map, "success"), "1");
    DestroyMaps(events);
}

TEST_F(SteamOn, OverlayScreenshotsAndPersonaNames)
{
    EXPECT_EQ(Real("steam_is_overlay_enabled"), 1);
    EXPECT_EQ(Real("steam_is_overlay_activated"), 0);
    LocalEntry<SteamLocal_PostOverlay_t>("SteamLocal_PostOverlay")(true);
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("Steam overlay now active\n"));
    EXPECT_EQ(Real("steam_is_overlay_activated"), 1);
    EXPECT_EQ(Real("steam_activate_overlay", {N(5)}), 1);
    EXPECT_EQ(Real("steam_activate_overlay", {N(6)}), 0);
    EXPECT_EQ(Real("steam_activate_overlay", {N(-1)}), 0);
    EXPECT_EQ(File("calls.log"), "ActivateGameOverlay Achievements\n");

    auto request = LocalEntry<SteamLocal_PostScreenshotRequest_t>("SteamLocal_PostScreenshotRequest");
    request();
    request();
    Tick();
    EXPECT_EQ(Real("steam_is_screenshot_requested"), 1);
    EXPECT_EQ(Real("steam_is_screenshot_requested"), 0);
    EXPECT_EQ(Real("steam_send_screenshot", {S("nowhere.png"), N(4), N(4)}), -1);
    EXPECT_THAT(g_Console, HasSubstr("steam_send_screenshot: failed to find file nowhere.png\n"));

    Value me;
    Call(&me, "steam_get_user_steam_id");
    const double first = Real("steam_get_user_persona_name", {me.v});
    const double second = Real("steam_get_user_persona_name", {me.v});
    EXPECT_NE(first, second);
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(MapValue(events[0].map, "id"), std::to_string(int(first)));
    EXPECT_EQ(MapValue(events[0].map, "event_type"), "user_persona_name");
    EXPECT_EQ(MapValue(events[0].map, "persona_name"), "Player");
    EXPECT_EQ(MapValue(events[0].map, "steamid"), "int64 " + std::to_string(me.v.v64));
    DestroyMaps(events);
}

TEST_F(SteamOn, CloudFilesWriteReadAndClampToTheText)
{
    EXPECT_EQ(Real("steam_file_write", {S("save.txt"), S("hello"), N(3)}), 1);
    Value text;
    Call(&text, "steam_file_read", {S("save.txt")});
    EXPECT_EQ(text.Text(), "hel");
    EXPECT_EQ(Real("steam_file_write", {S("long.txt"), S("abc"), N(1000)}), 1);
    EXPECT_EQ(Real("steam_file_size", {S("long.txt")}), 3);
    EXPECT_EQ(Real("steam_file_write", {S("../escape.txt"), S("abc"), N(3)}), 0);
    EXPECT_EQ(File("../escape.txt"), "<missing>");
    EXPECT_EQ(Real("steam_file_exists", {S("save.txt")}), 1);
    EXPECT_EQ(Real("steam_file_write", {S("empty.txt"), S(""), N(0)}), 1);
    g_Console.clear();
    Value empty;
    Call(&empty, "steam_file_read", {S("empty.txt")});
    EXPECT_EQ(empty.Text(), "");
    EXPECT_EQ(g_Console, "");
    EXPECT_EQ(Real("steam_file_delete", {S("save.txt")}), 1);
    Value gone;
    Call(&gone, "steam_file_read", {S("save.txt")});
    EXPECT_THAT(g_Console, HasSubstr("File read failed: file does not exist\n"));
}

TEST_F(SteamOn, CloudSettingsLocalFilesAndShares)
{
    TickUntilStatsReady();
    LocalSet("quota_total", 5000);
    LocalSet("cloud_app", 0);
    EXPECT_EQ(Real("steam_is_cloud_enabled_for_app"), 0);
    EXPECT_EQ(Real("steam_is_cloud_enabled_for_account"), 1);
    EXPECT_EQ(Real("steam_get_quota_total"), 5000);
    EXPECT_EQ(Real("steam_get_quota_free"), 5000);

    // A local file of the save area goes to the cloud whole; a name found nowhere is refused.
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "local.txt", "from disk");
    EXPECT_EQ(Real("steam_file_persisted", {S("copy.txt")}), 0);
    EXPECT_EQ(Real("steam_file_write_file", {S("copy.txt"), S("local.txt")}), 1);
    EXPECT_EQ(Real("steam_file_persisted", {S("copy.txt")}), 1);
    EXPECT_EQ(File("cloud/copy.txt"), "from disk");
    g_Console.clear();
    EXPECT_EQ(Real("steam_file_write_file", {S("other.txt"), S("nowhere.txt")}), 0);
    EXPECT_EQ(g_Console, "Failed to find local file nowhere.txt\n");

    // Shares and their answers, each with its own line.
    struct Case
    {
        const char* file;
        int64_t ioFailures;
        double result;
        const char* lines;
    };
    const Case cases[] = {
        {"copy.txt", 0, 1, "Uploading copy.txt to cloud...\nFile share success\n"},
        {"copy.txt", 1, 1, "Uploading copy.txt to cloud...\nFile share failed : IO Failure\n"},
        {"gone.txt", 0, 0, "File share failed: \"gone.txt\" does not exist, must write first\n"},
    };
    for (const Case& c : cases)
    {
        LocalSet("io_failures", c.ioFailures);
        g_Console.clear();
        EXPECT_EQ(Real("steam_file_share", {S(c.file)}), c.result) << c.lines;
        Tick();
        EXPECT_EQ(g_Console, c.lines);
    }
    LocalSet("logged_on", 0);
    g_Console.clear();
    EXPECT_EQ(Real("steam_file_share", {S("copy.txt")}), 0);
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("copy.txt"), S(""), S("t"), S("d")}), 0);
    EXPECT_EQ(g_Console, "File share failed: must be logged on\nWorkshop publish error - user must be logged on\n");
}

TEST_F(SteamOn, PublishSharesThenPublishesOnce)
{
    Real("steam_file_write", {S("level.dat"), S("data"), N(4)});
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("level.dat"), S(""), S("My level"), S("A level")}), 1);
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("level.dat"), S(""), S("Again"), S("")}), 0);
    EXPECT_THAT(g_Console, HasSubstr("Workshop publish already in progress...\n"));
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("File share success\n"));
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("workshop publish success\n"));
    EXPECT_THAT(File("calls.log"), HasSubstr("PublishWorkshopFile level.dat My level\n"));
    // A failed share publishes nothing and frees the next publish.
    Real("steam_file_write", {S("preview.png"), S("p"), N(1)});
    LocalSet("io_failures", 1);
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("level.dat"), S("preview.png"), S("Second"), S("")}), 1);
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("File share failed: IO Failure\n"));
    EXPECT_THAT(File("calls.log"), Not(HasSubstr("Second")));
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("level.dat"), S(""), S("Third"), S("")}), 1);
}

// A share the client never starts (a zero call handle) is a failed share: the other share's answer must not
// publish a file or preview that was never shared, and the next publish is free to start.
TEST_F(SteamOn, PublishWithAShareThatNeverStartsPublishesNothing)
{
    Real("steam_file_write", {S("level.dat"), S("data"), N(4)});
    Real("steam_file_write", {S("preview.png"), S("p"), N(1)});
    struct Case
    {
        const char* title;
        int64_t zeroHandles; // the first shares asked for get no call handle: the file's, then the preview's
        const char* preview;
        double answer; // 0 when no share is under way: nothing will ever answer
    };
    const Case cases[] = {
        {"FileNeverShared", 1, "preview.png", 1},
        {"NothingShared", 2, "preview.png", 0},
        {"AloneNeverShared", 1, "", 0},
    };
    for (const Case& c : cases)
    {
        LocalSet("zero_handles", c.zeroHandles);
        EXPECT_EQ(Real("steam_publish_workshop_file", {S("level.dat"), S(c.preview), S(c.title), S("")}), c.answer)
            << c.title;
        for (int i = 0; i < 3; ++i)
            Tick();
        EXPECT_THAT(File("calls.log"), Not(HasSubstr(c.title))) << c.title;
        LocalSet("zero_handles", 0);
        EXPECT_EQ(Real("steam_publish_workshop_file", {S("level.dat"), S(""), S("Next"), S("")}), 1) << c.title;
        for (int i = 0; i < 3; ++i)
            Tick();
    }
}

TEST_F(SteamOn, LateStatisticsAndUnansweredCalls)
{
    LocalSet("stats_delay", 3);
    for (int i = 0; i < 3; ++i)
    {
        Tick();
        EXPECT_EQ(Real("steam_stats_ready"), 0) << "tick " << i;
    }
    Tick();
    EXPECT_EQ(Real("steam_stats_ready"), 1);
    // A call the client never answers leaves its request without an event.
    LocalSet("zero_handles", 1);
    EXPECT_GE(Real("steam_download_scores", {S("Skarnhold Leaderboard"), N(1), N(10)}), 0);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_TRUE(TakePostedEvents().empty());
    HTTP_REQ_CONTEXT* request = g_pHttpRequests;
    while (request != nullptr)
    {
        HTTP_REQ_CONTEXT* next = request->m_pNext;
        HttpRequest_Remove(request);
        request = next;
    }
}

TEST_F(SteamOn, ShutDownEndsEveryService)
{
    const std::string out = Captured([] { Steam_Shutdown(); });
    EXPECT_EQ(out, "Steam_Shutdown\n");
    EXPECT_EQ(Real("steam_initialised"), 0);
    EXPECT_EQ(Real("steam_is_user_logged_on"), -1);
}

namespace
{
RValue TagArray(std::vector<RValue> items)
{
    RValue array = Fixture::Undefined();
    array.kind = VALUE_ARRAY;
    array.pRefArray = RefArray_Create(&array);
    for (size_t i = 0; i < items.size(); ++i)
    {
        RefArray_SetElement(&array, &items[i], int32_t(i));
        if (RValue_CanOwn(&items[i])) RValueRelease(&items[i]);
    }
    return array;
}
} // namespace

TEST_F(SteamOn, WorkshopItemsAreCreatedUpdatedAndQueried)
{
    const double create = Real("steam_ugc_create_item", {N(kAppId), N(0)});
    Tick();
    std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "id"), std::to_string(int(create)));
    EXPECT_EQ(MapValue(events[0].map, "event_type"), "ugc_create_item");
    EXPECT_EQ(MapValue(events[0].map, "result"), "1");
    EXPECT_EQ(MapValue(events[0].map, "published_file_id"), "int64 1000");
    DestroyMaps(events);

    Value update;
    Call(&update, "steam_ugc_start_item_update", {N(kAppId), Fixture::Kind(VALUE_INT64, 1000)});
    ASSERT_EQ(update.v.Kind(), uint32_t(VALUE_INT64));
    EXPECT_EQ(Real("steam_ugc_set_item_title", {update.v, S("Castle")}), 1);
    EXPECT_EQ(Real("steam_ugc_set_item_tags", {update.v, TagArray({S("a"), N(5), S("b")})}), 1);
    EXPECT_EQ(Real("steam_ugc_set_item_tags", {update.v, TagArray({N(5)})}), 0);
    EXPECT_EQ(Real("steam_ugc_get_item_update_progress", {update.v, N(-1)}), 1);
    EXPECT_EQ(Real("steam_ugc_set_item_content", {update.v, S("no_such_folder")}), 0);
    EXPECT_THAT(g_Console, HasSubstr("ERROR:failed to find content directory no_such_folder\n"));
    Real("steam_ugc_submit_item_update", {update.v, S("first")});
    Tick();
    events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "event_type"), "ugc_update_item");
    DestroyMaps(events);
    EXPECT_THAT(File("calls.log"), HasSubstr("SetItemTags a,b\n"));

    Value query;
    Call(&query, "steam_ugc_create_query_all", {N(0), N(0), N(1)});
    EXPECT_EQ(Real("steam_ugc_query_add_required_tag", {query.v, S("b")}), 1);
    Real("steam_ugc_send_query", {query.v});
    Tick();
    events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "num_results"), "1");
    EXPECT_EQ(MapValue(events[0].map, "total_matching"), "1");
    EXPECT_NE(MapValue(events[0].map, "results_list"), "<none>");
    DestroyMaps(events);

    // No match: no list; an IO failure: result 0.
    Value none;
    Call(&none, "steam_ugc_create_query_all", {N(0), N(0), N(1)});
    Real("steam_ugc_query_set_search_text", {none.v, S("nothing like it")});
    Real("steam_ugc_send_query", {none.v});
    Value failing;
    Call(&failing, "steam_ugc_create_query_all", {N(0), N(0), N(1)});
    LocalSet("io_failures", 1);
    Real("steam_ugc_send_query", {failing.v});
    Tick();
    events = TakePostedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(MapValue(events[0].map, "result"), "1");
    EXPECT_EQ(MapValue(events[0].map, "num_results"), "0");
    EXPECT_EQ(MapValue(events[0].map, "results_list"), "<none>");
    EXPECT_EQ(MapValue(events[1].map, "result"), "0");
    DestroyMaps(events);
}

TEST_F(SteamOn, SubscriptionsListsAndInstalledFolders)
{
    Fixture::CSaveArea area;
    Real("steam_ugc_subscribe_item", {Fixture::Kind(VALUE_INT64, 77)});
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("Steam UGC - an item was subscribed (77)\n"));
    DestroyMaps(TakePostedEvents());
    Value list;
    Call(&list, "ds_list_create");
    Value added;
    Call(&added, "ds_list_add", {N(list.v.val), N(3)});
    EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {N(list.v.val)}), 1);
    EXPECT_EQ(Real("ds_list_size", {N(list.v.val)}), 1);

    LocalEntry<void (*)(uint64_t)>("SteamLocal_InstallItem")(77);
    Tick();
    const std::string folder = m_Folder + "/workshop/content/77";
    EXPECT_THAT(g_Console, HasSubstr("Adding Workshop Item to whitelist: " + folder + "\n"));
    EXPECT_THAT(g_Console, HasSubstr("SteamUGC - an item was installed (4d)\n"));
    EXPECT_TRUE(AllowList_ContainsPrefix(SaveAllowList, (folder + "/level.txt").c_str()));
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "event_type"), "ugc_item_installed");
    DestroyMaps(events);
    AllowList_Clear();

    // Downloads land inside the save area only.
    EXPECT_EQ(Real("steam_ugc_download", {Fixture::Kind(VALUE_INT64, 5), S("../outside.txt")}), -1);
    EXPECT_EQ(Real("steam_ugc_download", {Fixture::Kind(VALUE_INT64, 5), S("/tmp/outside.txt")}), -1);
    mkdir((m_Folder + "/workshop/files").c_str(), 0700);
    WriteFile(m_Folder + "/workshop/files/5", "shared");
    EXPECT_GE(Real("steam_ugc_download", {Fixture::Kind(VALUE_INT64, 5), S("mods/shared.txt")}), 0);
    Tick();
    EXPECT_EQ(ReadFile(area.save + "mods/shared.txt"), "shared");
    DestroyMaps(TakePostedEvents());
}

// The client's folder as a player or another program may leave it: named pipes in place of its files, links
// planted where it writes, numbers its types cannot hold and names of any length.
namespace
{
// Watches named pipes while a test runs: after a few seconds it opens the other end of each, so that an open
// waiting on one goes on, and the test can tell that it had waited instead of hanging.
class PipeWatch
{
public:
    explicit PipeWatch(std::vector<std::string> pipes) : m_Pipes(std::move(pipes)), m_Thread([this] { Watch(); }) {}
    ~PipeWatch()
    {
        Finish();
        for (int fd : m_Held)
            close(fd);
    }
    // True when something waited on a pipe until the watch let it go.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable()) m_Thread.join();
        return m_Rescued;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_Done; })) return;
        m_Rescued = true;
        while (!m_Wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_Done; }))
            for (const std::string& pipe : m_Pipes)
            {
                // A reader waits for a writer: one that comes and goes gives it the end of the file. A writer
                // waits for a reader: one is kept open until the end, so that nothing written breaks the pipe.
                const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) close(writer);
                if (m_Held.size() < m_Pipes.size())
                {
                    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
                    if (reader >= 0) m_Held.push_back(reader);
                }
            }
    }

    std::vector<std::string> m_Pipes;
    std::vector<int> m_Held;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Done = false;
    bool m_Rescued = false;
    std::thread m_Thread;
};

const char* const kClientFiles[] = {"settings.txt",     "friends.txt", "stats.txt", "achievements.txt",
                                    "leaderboards.txt", "calls.log"};

class SteamPipes : public SteamOn
{
protected:
    void Prepare() override
    {
        std::vector<std::string> pipes;
        for (const char* name : kClientFiles)
        {
            pipes.push_back(m_Folder + "/" + name);
            ASSERT_EQ(mkfifo(pipes.back().c_str(), 0600), 0) << name;
        }
        m_Watch = std::make_unique<PipeWatch>(pipes);
    }
    std::unique_ptr<PipeWatch> m_Watch;
};
} // namespace

TEST_F(SteamPipes, NamedPipesAsTheClientsFilesAreRefusedWithoutWaiting)
{
    TickUntilStatsReady();
    EXPECT_EQ(Real("steam_set_achievement", {S("ACH_PIPE")}), 1);
    Tick();
    EXPECT_GE(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(10)}), 1);
    Tick();
    Tick();
    EXPECT_FALSE(m_Watch->Finish()) << "the client waited on a named pipe among its files";
    for (const char* name : {"settings.txt", "friends.txt", "stats.txt", "achievements.txt", "leaderboards.txt"})
        EXPECT_THAT(g_Console, HasSubstr("Steam client: " + m_Folder + "/" + name + " is not a regular file; it is not read\n"))
            << name;
    EXPECT_THAT(g_Console, HasSubstr("Steam client: calls.log cannot be appended to"));
    // What it writes whole replaces the pipe.
    EXPECT_EQ(File("achievements.txt"), "ACH_PIPE\n");
}

namespace
{
class SteamLinks : public SteamOn
{
protected:
    void Prepare() override
    {
        char pattern[] = "/tmp/skarnhold-outside-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Outside = pattern;
        for (const char* name : {"stats.txt.tmp", "achievements.txt.tmp", "leaderboards.txt.tmp", "calls.log"})
        {
            const std::string target = m_Outside + "/" + name;
            WriteFile(target, "untouched\n");
            ASSERT_EQ(symlink(target.c_str(), (m_Folder + "/" + name).c_str()), 0) << name;
        }
    }
    void TearDown() override
    {
        SteamOn::TearDown();
        std::system(("rm -rf '" + m_Outside + "'").c_str());
    }
    std::string m_Outside;
};
} // namespace

TEST_F(SteamLinks, LinksPlantedInTheFolderAreNotFollowed)
{
    TickUntilStatsReady();
    EXPECT_EQ(Real("steam_set_achievement", {S("ACH_LINK")}), 1);
    EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), N(4)}), 1);
    Tick();
    EXPECT_GE(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(55)}), 1);
    Tick();
    Tick();
    for (const char* name : {"stats.txt.tmp", "achievements.txt.tmp", "leaderboards.txt.tmp", "calls.log"})
        EXPECT_EQ(ReadFile(m_Outside + "/" + name), "untouched\n") << name << " was written through its link";
    EXPECT_EQ(File("stats.txt"), "kills i 4\n");
    EXPECT_EQ(File("achievements.txt"), "ACH_LINK\n");
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("\t55\t\n"));
    for (const char* name : {"stats.txt", "achievements.txt", "leaderboards.txt"})
    {
        struct stat info{};
        ASSERT_EQ(lstat((m_Folder + "/" + name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name << " is not a file of the folder";
    }
}

namespace
{
class SteamNumbers : public SteamOn
{
protected:
    void Prepare() override
    {
        WriteFile(m_Folder + "/stats.txt", "big i 99999999999\nhuge f 1e39\nnothing f nan\nhalf i 2.5\n"
                                           "kept i 7\nfine f 2.5\n");
        WriteFile(m_Folder + "/leaderboards.txt", "B\tWide\t2\t99999999999\nB\tNarrow\t1\t0\n"
                                                  "E\tNarrow\t5\t99999999999\t\nE\tNarrow\t6\t12\t1,99999999999\n"
                                                  "E\tNarrow\t7\t3\t\n");
        WriteFile(m_Folder + "/settings.txt", "quota_total 99999999999\n");
    }
};
} // namespace

// Statistics are 32-bit integers and single-precision floats, leaderboard numbers 32-bit integers: what they
// cannot hold is refused where it comes in, with a message, and never written back as something else.
TEST_F(SteamNumbers, NumbersTheirTypesCannotHoldAreRefusedAndTold)
{
    TickUntilStatsReady();
    const std::string told = g_Console;
    EXPECT_THAT(told, HasSubstr("Steam client: stats.txt: \"big i 99999999999\" is not a 32-bit integer"));
    EXPECT_THAT(told, HasSubstr("Steam client: stats.txt: \"huge f 1e39\""));
    EXPECT_THAT(told, HasSubstr("Steam client: stats.txt: \"half i 2.5\""));
    EXPECT_THAT(told, HasSubstr("Steam client: leaderboards.txt: \"B\tWide\t2\t99999999999\" holds a number"));
    EXPECT_THAT(told, HasSubstr("Steam client: settings.txt: quota_total \"99999999999\" does not fit its type"));
    const struct
    {
        const char* builtin;
        RValue value;
        const char* told;
    } refused[] = {
        {"steam_set_stat_int", N(3e9), "steam_set_stat_int: 3000000000 does not fit the statistic \"kills\""},
        {"steam_set_stat_int", Fixture::Kind(VALUE_INT64, 99999999999), "steam_set_stat_int: 99999999999 does not"},
        {"steam_set_stat_int", N(-1e300), "steam_set_stat_int: -1e+300 does not"},
        {"steam_set_stat_float", N(1e39), "steam_set_stat_float: 1e+39 does not fit the statistic \"kills\""},
        {"steam_set_stat_avg_rate", N(-1e39), "steam_set_stat_avg_rate: -1e+39 does not"},
    };
    for (const auto& r : refused)
    {
        g_Console.clear();
        EXPECT_EQ(Real(r.builtin, {S("kills"), r.value, N(1)}), 0) << r.told;
        EXPECT_THAT(g_Console, HasSubstr(r.told));
    }
    EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), N(2147483647)}), 1);
    g_Console.clear();
    EXPECT_EQ(Real("steam_create_leaderboard", {S("Other"), N(2), Fixture::Kind(VALUE_INT64, 99999999999)}), 0);
    EXPECT_THAT(g_Console, HasSubstr("steam_create_leaderboard: the display type 99999999999 does not fit"));
    EXPECT_GE(Real("steam_upload_score", {S("Narrow"), N(2)}), 1);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(File("stats.txt"), "fine f 2.5\nkept i 7\nkills i 2147483647\n");
    const std::string boards = File("leaderboards.txt");
    EXPECT_EQ(boards, "B\tNarrow\t1\t0\nE\tNarrow\t7\t3\t\nE\tNarrow\t76561197960265729\t2\t\n");
    EXPECT_THAT(boards, Not(HasSubstr("1215752191")));
    EXPECT_EQ(Real("steam_get_quota_total"), 100 * 1024 * 1024) << "the default answers for a refused setting";
}

namespace
{
// A name with a two-byte character across byte 256, far longer than anything keeps.
const std::string kLongName = std::string(255, 'a') + "\xC3\xA9" + std::string(1 << 20, 'b');

class SteamLongNames : public SteamOn
{
protected:
    void Prepare() override
    {
        WriteFile(m_Folder + "/settings.txt", "persona " + kLongName + "\n");
        WriteFile(m_Folder + "/friends.txt", "5 " + kLongName + "\n");
    }
};
} // namespace

// Persona names are cut to what the high-score file keeps of a name, at a character boundary.
TEST_F(SteamLongNames, PersonaNamesAreCutToWhatTheHighScoreFileKeeps)
{
    Value persona;
    Call(&persona, "steam_get_persona_name");
    EXPECT_EQ(persona.Text(), std::string(255, 'a'));
    Real("steam_get_user_persona_name", {Fixture::Kind(VALUE_INT64, 5)});
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "persona_name"), std::string(255, 'a'));
    DestroyMaps(events);
    EXPECT_THAT(g_Console, HasSubstr("Steam client: a persona name in settings.txt of " +
                                     std::to_string(kLongName.size()) + " bytes is cut to 255\n"));
    EXPECT_THAT(g_Console, HasSubstr("a persona name in friends.txt of "));
}

namespace
{
// Every file the client reads, planted as a link to a file outside its folder, and a cloud file and a shared
// workshop file as named pipes.
class SteamReadLinks : public SteamOn
{
protected:
    void Prepare() override
    {
        char pattern[] = "/tmp/skarnhold-outside-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Outside = pattern;
        ASSERT_EQ(mkdir((m_Folder + "/cloud").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_Folder + "/workshop").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_Folder + "/workshop/files").c_str(), 0700), 0);
        const std::string target = m_Outside + "/secret.txt";
        WriteFile(target, "secret i outside\n");
        for (const char* name : kLinked)
            ASSERT_EQ(symlink(target.c_str(), (m_Folder + "/" + name).c_str()), 0) << name;
        // A subscribed item whose folder is a link to a folder outside.
        ASSERT_EQ(mkdir((m_Folder + "/workshop/content").c_str(), 0700), 0);
        ASSERT_EQ(symlink(m_Outside.c_str(), (m_Folder + "/workshop/content/9").c_str()), 0);
        WriteFile(m_Folder + "/workshop/subscribed.txt", "9\n");
        std::vector<std::string> pipes;
        for (const char* name : {"cloud/pipe.txt", "workshop/files/6"})
        {
            pipes.push_back(m_Folder + "/" + name);
            ASSERT_EQ(mkfifo(pipes.back().c_str(), 0600), 0) << name;
        }
        m_Watch = std::make_unique<PipeWatch>(pipes);
    }
    void TearDown() override
    {
        SteamOn::TearDown();
        std::system(("rm -rf '" + m_Outside + "'").c_str());
    }
    static constexpr const char* kLinked[] = {"settings.txt",     "friends.txt",      "stats.txt",
                                              "achievements.txt", "leaderboards.txt", "cloud/save.txt",
                                              "workshop/files/5", "calls.log"};
    std::string m_Outside;
    std::unique_ptr<PipeWatch> m_Watch;
};
} // namespace

TEST_F(SteamReadLinks, LinksAndPipesAmongTheFilesItReadsAreNotRead)
{
    TickUntilStatsReady();
    EXPECT_EQ(Real("steam_get_achievement", {S("secret i outside")}), 0);
    for (const char* cloud : {"save.txt", "pipe.txt"})
    {
        Value text;
        Call(&text, "steam_file_read", {S(cloud)});
        EXPECT_EQ(text.Text(), "") << cloud;
        EXPECT_EQ(Real("steam_file_size", {S(cloud)}), 0) << cloud;
        EXPECT_EQ(Real("steam_file_exists", {S(cloud)}), 0) << cloud;
    }
    Fixture::CSaveArea area;
    for (int64_t shared : {5, 6})
    {
        const std::string copy = "mods/" + std::to_string(shared) + ".txt";
        EXPECT_GE(Real("steam_ugc_download", {Fixture::Kind(VALUE_INT64, shared), S(copy.c_str())}), 0);
        Tick();
        EXPECT_EQ(ReadFile(area.save + copy), "<missing>") << shared;
    }
    DestroyMaps(TakePostedEvents());
    EXPECT_FALSE(m_Watch->Finish()) << "the client waited on a named pipe among its files";
    EXPECT_THAT(g_Console, Not(HasSubstr("outside")));
    EXPECT_THAT(g_Console, Not(HasSubstr("Adding Workshop Item to whitelist")));
    EXPECT_FALSE(AllowList_ContainsPrefix(SaveAllowList, (m_Folder + "/workshop/content/9/secret.txt").c_str()));
    AllowList_Clear();
    for (const char* name : {"settings.txt", "stats.txt", "workshop/files/5"})
        EXPECT_THAT(g_Console, HasSubstr("Steam client: " + m_Folder + "/" + name + " is a link; it is not read\n"))
            << name;
    // The call log is appended to, never written through a link.
    EXPECT_THAT(g_Console, HasSubstr("calls.log cannot be appended to ("));
    EXPECT_EQ(ReadFile(m_Outside + "/secret.txt"), "secret i outside\n");
}

// A plain lookup that the game's own create overtakes: the board the create makes takes the score that
// waited for the plain lookup, whose "not found" answer came first.
TEST_F(SteamOn, CreateAskedWhileAPlainLookupRunsKeepsTheQueuedUpload)
{
    EXPECT_EQ(Real("steam_upload_score", {S("Fresh"), N(42)}), 1);
    EXPECT_EQ(Real("steam_create_leaderboard", {S("Fresh"), N(2), N(1)}), 1);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_THAT(g_Console, Not(HasSubstr("ERROR: failed to find entry for leaderboard")));
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("\t42\t\n"));
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "event_type"), "leaderboard_upload");
    EXPECT_EQ(MapValue(events[0].map, "post_id"), "1");
    DestroyMaps(events);
    // The board is known: the next upload leaves without another lookup.
    g_Console.clear();
    EXPECT_EQ(Real("steam_upload_score", {S("Fresh"), N(50)}), 2);
    EXPECT_THAT(g_Console, Not(HasSubstr("FindLeaderboard")));
    Tick();
    EXPECT_THAT(File("calls.log"), HasSubstr("UploadLeaderboardScore Fresh 50\n"));
    DestroyMaps(TakePostedEvents());

    // A create the client never answers waits for nothing: the plain lookup's answer ends the requests.
    const double id = Real("steam_download_scores", {S("Unmade"), N(1), N(10)});
    LocalSet("zero_handles", 1);
    EXPECT_EQ(Real("steam_create_leaderboard", {S("Unmade"), N(2), N(1)}), 1);
    Tick();
    const std::vector<Event> failed = TakePostedEvents();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(MapValue(failed[0].map, "id"), std::to_string(int(id)));
    EXPECT_EQ(MapValue(failed[0].map, "status"), "-1");
    DestroyMaps(failed);
}

// Scores are 32-bit integers on the platform: one they cannot hold is refused, never uploaded as another.
TEST_F(SteamOn, ScoresThatDoNotFitAreRefusedAndTold)
{
    const struct
    {
        const char* builtin;
        RValue score;
        const char* told;
    } cases[] = {
        {"steam_upload_score", N(3e9), "steam_upload_score: the score 3000000000 does not fit"},
        {"steam_upload_score", N(std::nan("")), "steam_upload_score: the score nan does not fit"},
        {"steam_upload_score_buffer", Fixture::Kind(VALUE_INT64, -99999999999),
         "steam_upload_score_buffer: the score -99999999999 does not fit"},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        std::vector<RValue> args{S("Skarnhold Leaderboard"), c.score};
        if (std::string(c.builtin) == "steam_upload_score_buffer") args.push_back(N(-1));
        EXPECT_EQ(Real(c.builtin, args), -1) << c.told;
        EXPECT_THAT(g_Console, HasSubstr(c.told));
    }
    EXPECT_EQ(Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(-2147483648.0)}), 1);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(File("calls.log"),
              "FindLeaderboard Skarnhold Leaderboard\nUploadLeaderboardScore Skarnhold Leaderboard -2147483648\n");
    DestroyMaps(TakePostedEvents());
}

// A download's destination is any file of the save area, dots in its name included; only a name that climbs
// out of it is refused.
TEST_F(SteamOn, DownloadNamesWithDotsStayInTheSaveArea)
{
    Fixture::CSaveArea area;
    mkdir((m_Folder + "/workshop").c_str(), 0700);
    mkdir((m_Folder + "/workshop/files").c_str(), 0700);
    WriteFile(m_Folder + "/workshop/files/5", "shared");
    const struct
    {
        const char* name;
        const char* lands; // in the save area, or null when refused
    } cases[] = {
        {"level..2.dat", "level..2.dat"},
        {"..hidden", "..hidden"},
        {"mods/v1..v2/x.txt", "mods/v1..v2/x.txt"},
        {"mods\\..\\up.txt", nullptr},
        {"mods/../../up.txt", nullptr},
        {"..", nullptr},
        {"../x.txt", nullptr},
    };
    for (const auto& c : cases)
    {
        const double id = Real("steam_ugc_download", {Fixture::Kind(VALUE_INT64, 5), S(c.name)});
        Tick();
        if (c.lands == nullptr)
        {
            EXPECT_EQ(id, -1) << c.name;
            continue;
        }
        EXPECT_GE(id, 0) << c.name;
        EXPECT_EQ(ReadFile(area.save + c.lands), "shared") << c.name;
    }
    EXPECT_EQ(ReadFile(area.root + "/up.txt"), "<missing>");
    EXPECT_EQ(ReadFile(area.root + "/x.txt"), "<missing>");
    DestroyMaps(TakePostedEvents());
}

// A statistic given a number that is not finite is refused and told; the value it had stays.
TEST_F(SteamOn, StatisticsGivenNumbersThatAreNotFiniteKeepTheirValue)
{
    TickUntilStatsReady();
    EXPECT_EQ(Real("steam_set_stat_float", {S("distance"), N(2.5)}), 1);
    EXPECT_EQ(Real("steam_set_stat_avg_rate", {S("rate"), N(3), N(1)}), 1);
    const struct
    {
        const char* builtin;
        const char* stat;
        RValue value;
        const char* told;
    } cases[] = {
        {"steam_set_stat_float", "distance", N(std::nan("")), "steam_set_stat_float: nan does not fit"},
        {"steam_set_stat_float", "distance", N(HUGE_VAL), "steam_set_stat_float: inf does not fit"},
        {"steam_set_stat_avg_rate", "rate", N(-HUGE_VAL), "steam_set_stat_avg_rate: -inf does not fit"},
        {"steam_set_stat_int", "distance", N(std::nan("")), "steam_set_stat_int: nan does not fit"},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        EXPECT_EQ(Real(c.builtin, {S(c.stat), c.value, N(1)}), 0) << c.told;
        EXPECT_THAT(g_Console, HasSubstr(c.told));
    }
    Tick();
    EXPECT_EQ(Real("steam_get_stat_float", {S("distance")}), 2.5);
    EXPECT_EQ(Real("steam_get_stat_float", {S("rate")}), 3);
    EXPECT_EQ(File("stats.txt"), "distance f 2.5\nrate f 3\n");
}

// Download ranges at the ends of the 32-bit range reach as far as the board does.
TEST_F(SteamBoards, RangesAtTheEndsOfTheIntegerRangeAreWholeBoards)
{
    LocalSet("user_id", 1100);
    const struct
    {
        const char* builtin;
        double start, end;
        const char* entries;
    } cases[] = {
        {"steam_download_scores", 1, 2147483647, "100"},
        {"steam_download_scores", -2147483648.0, 2147483647, "100"},
        {"steam_download_scores", 1, -2147483648.0, "0"},
        {"steam_download_scores_around_user", -2147483648.0, 2147483647, "100"},
        {"steam_download_scores_around_user", 0, 2147483647, "100"},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        Real(c.builtin, {S("Crowded"), N(c.start), N(c.end)});
        Tick();
        Tick();
        const std::vector<Event> events = TakePostedEvents();
        ASSERT_EQ(events.size(), 1u) << c.builtin << " " << c.start << " " << c.end;
        EXPECT_EQ(MapValue(events[0].map, "num_entries"), c.entries) << c.builtin << " " << c.start << " " << c.end;
        DestroyMaps(events);
    }
}

// Ranges are 32-bit integers on the platform: a bound they cannot hold is refused and told, never sent as
// another number.
TEST_F(SteamBoards, RangeBoundsThatDoNotFitAreRefusedAndTold)
{
    const struct
    {
        const char* builtin;
        RValue start, end;
        const char* told;
    } cases[] = {
        {"steam_download_scores", N(1), N(1e10), "steam_download_scores: the range end 10000000000 does not fit"},
        {"steam_download_scores", N(std::nan("")), N(10), "steam_download_scores: the range start nan does not fit"},
        {"steam_download_scores_around_user", Fixture::Kind(VALUE_INT64, -99999999999), N(5),
         "steam_download_scores_around_user: the range start -99999999999 does not fit"},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        EXPECT_EQ(Real(c.builtin, {S("Crowded"), c.start, c.end}), -1) << c.told;
        EXPECT_THAT(g_Console, HasSubstr(c.told));
    }
    Tick();
    Tick();
    EXPECT_TRUE(TakePostedEvents().empty());
    EXPECT_THAT(File("calls.log"), Not(HasSubstr("DownloadLeaderboardEntries")));
}

// A change made in the last frame of a run is stored at shut-down: no later tick would store it.
TEST_F(SteamOn, ShutDownStoresTheChangesOfTheLastFrame)
{
    TickUntilStatsReady();
    EXPECT_EQ(Real("steam_set_achievement", {S("ACH_LAST")}), 1);
    EXPECT_EQ(Real("steam_set_stat_int", {S("kills"), N(9)}), 1);
    EXPECT_EQ(Captured([] { Steam_Shutdown(); }), "Steam_Shutdown\nStoreStats called\n");
    EXPECT_EQ(File("achievements.txt"), "ACH_LAST\n");
    EXPECT_EQ(File("stats.txt"), "kills i 9\n");
    // Nothing waiting: nothing stored.
    Captured([] { Steam_Init(); });
    TickUntilStatsReady();
    EXPECT_EQ(Captured([] { Steam_Shutdown(); }), "Steam_Shutdown\n");
}

namespace
{
// A client folder so deep that an item's install folder, ".../workshop/content/77", fills the built-in's
// room of 512 bytes and is cut right after ".../workshop/".
class SteamDeepFolder : public SteamOn
{
protected:
    void Prepare() override
    {
        m_Top = m_Folder;
        const size_t wanted = 511 - std::strlen("/workshop/");
        std::string deep = m_Folder;
        while (deep.size() < wanted)
        {
            const size_t part = std::min<size_t>(200, wanted - deep.size() - 1);
            deep += "/" + std::string(std::max<size_t>(part, 1), 'd');
            ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
        }
        ASSERT_EQ(deep.size(), wanted);
        m_Folder = deep;
        ASSERT_EQ(mkdir((m_Folder + "/workshop").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_Folder + "/workshop/content").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_Folder + "/workshop/content/77").c_str(), 0700), 0);
        WriteFile(m_Folder + "/workshop/subscribed.txt", "77\n");
    }
    void TearDown() override
    {
        SteamOn::TearDown();
        std::system(("rm -rf '" + m_Top + "'").c_str());
    }
    std::string m_Top;
};
} // namespace

// An install folder cut short by the room it is read into names another folder: it is not opened to the game.
TEST_F(SteamDeepFolder, AnInstallFolderCutShortIsNotAllowed)
{
    AllowList_Clear();
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Fixture::Kind(VALUE_INT64, 77), N(-1)}), 1);
    EXPECT_FALSE(AllowList_ContainsPrefix(SaveAllowList, (m_Folder + "/workshop/subscribed.txt").c_str()));
    EXPECT_THAT(g_Console, Not(HasSubstr("Adding Workshop Item to whitelist: " + m_Folder + "/workshop\n")));
    AllowList_Clear();
}

// A number given as a script object is converted once: its valueOf, game code, runs once, and what is checked
// against the 32-bit range is what is stored, uploaded or asked for, whatever a second conversion would answer.
TEST_F(SteamBoards, NumbersGivenAsObjectsAreConvertedOnce)
{
    TickUntilStatsReady();
    int32_t runs = 0;
    Fixture::ValueOfObject number([&] { Fixture::ValueOfObject::SetAnswer(++runs == 1 ? 7 : 3e9); }, 0);
    const struct
    {
        const char* builtin;
        std::vector<RValue> args;
    } cases[] = {
        {"steam_set_stat_int", {S("kills"), number}},
        {"steam_upload_score", {S("Skarnhold Leaderboard"), number}},
        {"steam_upload_score_buffer", {S("Skarnhold Leaderboard"), number, N(-1)}},
        {"steam_create_leaderboard", {S("Made"), number, N(1)}},
        {"steam_create_leaderboard", {S("Shown"), N(2), number}},
        {"steam_download_scores", {S("Crowded"), number, N(9)}},
        {"steam_download_scores", {S("Crowded"), N(1), number}},
    };
    for (const auto& c : cases)
    {
        runs = 0;
        Real(c.builtin, c.args);
        EXPECT_EQ(runs, 1) << c.builtin;
    }
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_THAT(File("stats.txt"), HasSubstr("kills i 7\n"));
    EXPECT_THAT(File("calls.log"), HasSubstr("UploadLeaderboardScore Skarnhold Leaderboard 7\n"));
    EXPECT_THAT(File("calls.log"), Not(HasSubstr("-2147483648")));
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("B\tMade\t7\t1\n"));
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("B\tShown\t2\t7\n"));
    // Ranks 7 to 9, and 1 to 7.
    const std::vector<Event> events = TakePostedEvents();
    std::vector<std::string> downloaded;
    for (const Event& e : events)
        if (MapValue(e.map, "event_type") == "leaderboard_download")
            downloaded.push_back(MapValue(e.map, "num_entries"));
    std::sort(downloaded.begin(), downloaded.end());
    EXPECT_EQ(downloaded, (std::vector<std::string>{"3", "7"}));
    DestroyMaps(events);
}

// A lookup the client could not start (no call handle) leaves no board behind: the next request for the
// name looks it up again, and the requests that waited for the first leave with the board it finds.
TEST_F(SteamBoards, ALookupThatNeverStartedIsTriedAgain)
{
    LocalSet("zero_handles", 1);
    EXPECT_EQ(Real("steam_upload_score", {S("Crowded"), N(5000)}), 1);
    for (int i = 0; i < 2; ++i)
        Tick();
    EXPECT_EQ(Real("steam_upload_score", {S("Crowded"), N(6000)}), 2);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_THAT(File("calls.log"), HasSubstr("UploadLeaderboardScore Crowded 6000\n"));
    EXPECT_THAT(File("calls.log"), HasSubstr("UploadLeaderboardScore Crowded 5000\n"));
    DestroyMaps(TakePostedEvents());
    // A retry after an IO failure that could not start, likewise.
    LocalSet("io_failures", 1);
    EXPECT_GE(Real("steam_download_scores", {S("Skarnhold Leaderboard"), N(1), N(5)}), 0);
    LocalSet("zero_handles", 1);
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("IO Error finding leaderboard \"Skarnhold Leaderboard\" - retrying\n"));
    EXPECT_GE(Real("steam_download_scores", {S("Skarnhold Leaderboard"), N(1), N(5)}), 0);
    for (int i = 0; i < 3; ++i)
        Tick();
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const Event& e : events)
        EXPECT_EQ(MapValue(e.map, "status"), "0");
    DestroyMaps(events);
}

// An item's content folder is a folder of the save area: a link planted there in its place, leading out of
// the save area, is not handed to the workshop to upload, and neither is a folder reached through one.
TEST_F(SteamOn, AContentFolderThatLeadsOutOfTheSaveAreaIsNotUploaded)
{
    Fixture::CSaveArea area;
    mkdir((area.outside + "private").c_str(), 0700);
    mkdir((area.save + "level").c_str(), 0700);
    ASSERT_EQ(symlink((area.outside + "private").c_str(), (area.save + "planted").c_str()), 0);
    ASSERT_EQ(symlink(area.outside.c_str(), (area.save + "way").c_str()), 0);
    Value update;
    Call(&update, "steam_ugc_start_item_update", {N(kAppId), Fixture::Kind(VALUE_INT64, 1000)});
    for (const char* folder : {"planted", "way/private"})
    {
        g_Console.clear();
        EXPECT_EQ(Real("steam_ugc_set_item_content", {update.v, S(folder)}), 0) << folder;
        EXPECT_THAT(g_Console, HasSubstr(std::string("ERROR:failed to find content directory ") + folder + "\n"));
    }
    EXPECT_THAT(File("calls.log"), Not(HasSubstr("SetItemContent")));
    EXPECT_EQ(Real("steam_ugc_set_item_content", {update.v, S("level")}), 1);
    EXPECT_THAT(File("calls.log"), HasSubstr("SetItemContent " + area.save + "level\n"));
    // A preview, likewise.
    Fixture::CSaveArea::Write(area.outside + "private.png", "secret");
    ASSERT_EQ(symlink((area.outside + "private.png").c_str(), (area.save + "shot.png").c_str()), 0);
    EXPECT_EQ(Real("steam_ugc_set_item_preview", {update.v, S("shot.png")}), 0);
    EXPECT_THAT(File("calls.log"), Not(HasSubstr("SetItemPreview")));
}

// A length below 0 or that is no number writes nothing: the cloud file keeps what it holds. One beyond the
// 32-bit range is longer than any text and writes the whole text.
TEST_F(SteamOn, CloudWritesOfLengthsBelowZeroLeaveTheFile)
{
    ASSERT_EQ(Real("steam_file_write", {S("save.txt"), S("hello"), N(5)}), 1);
    for (double length : {-1.0, -3e9, std::nan("")})
    {
        g_Console.clear();
        EXPECT_EQ(Real("steam_file_write", {S("save.txt"), S("other"), N(length)}), 0) << length;
        EXPECT_THAT(g_Console, HasSubstr("steam_file_write: ")) << length;
        EXPECT_EQ(File("cloud/save.txt"), "hello") << length;
    }
    EXPECT_EQ(Real("steam_file_write", {S("save.txt"), S("whole"), N(1e10)}), 1);
    EXPECT_EQ(File("cloud/save.txt"), "whole");
}

namespace
{
// The client's cloud and workshop folders planted as links to folders outside it.
class SteamFolderLinks : public SteamOn
{
protected:
    void Prepare() override
    {
        char pattern[] = "/tmp/skarnhold-outside-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Outside = pattern;
        ASSERT_EQ(mkdir((m_Outside + "/cloud").c_str(), 0700), 0);
        WriteFile(m_Outside + "/cloud/secret.txt", "secret");
        ASSERT_EQ(mkdir((m_Outside + "/workshop").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_Outside + "/workshop/content").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_Outside + "/workshop/content/9").c_str(), 0700), 0);
        WriteFile(m_Outside + "/workshop/subscribed.txt", "9\n");
        for (const char* name : {"cloud", "workshop"})
            ASSERT_EQ(symlink((m_Outside + "/" + name).c_str(), (m_Folder + "/" + name).c_str()), 0) << name;
    }
    void TearDown() override
    {
        SteamOn::TearDown();
        std::system(("rm -rf '" + m_Outside + "'").c_str());
    }
    std::string m_Outside;
};
} // namespace

// Cloud files and workshop items live in folders of the client's own: through a folder planted as a link the
// game reads, writes and is allowed nothing outside.
TEST_F(SteamFolderLinks, FoldersPlantedAsLinksLeadNowhere)
{
    EXPECT_THAT(g_Console, Not(HasSubstr("Adding Workshop Item to whitelist")));
    EXPECT_EQ(Real("steam_file_exists", {S("secret.txt")}), 0);
    EXPECT_EQ(Real("steam_file_size", {S("secret.txt")}), 0);
    Value text;
    Call(&text, "steam_file_read", {S("secret.txt")});
    EXPECT_EQ(text.Text(), "");
    EXPECT_EQ(Real("steam_file_delete", {S("secret.txt")}), 0);
    EXPECT_EQ(Real("steam_file_write", {S("new.txt"), S("data"), N(4)}), 0);
    EXPECT_EQ(ReadFile(m_Outside + "/cloud/new.txt"), "<missing>");
    EXPECT_EQ(ReadFile(m_Outside + "/cloud/secret.txt"), "secret");
    EXPECT_EQ(Real("steam_ugc_num_subscribed_items"), 0);
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Fixture::Kind(VALUE_INT64, 9), N(-1)}), 0);
    Real("steam_ugc_subscribe_item", {Fixture::Kind(VALUE_INT64, 12)});
    Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_EQ(ReadFile(m_Outside + "/workshop/subscribed.txt"), "9\n");
    EXPECT_THAT(g_Console, HasSubstr("Steam client: " + m_Folder + "/cloud is not a folder of the client's own"));
}

// An overlay index that is no whole number of 0 to 5 opens no dialog, whatever the getter would make of it.
TEST_F(SteamOn, OverlayIndexesThatAreNoIndexOpenNothing)
{
    const struct
    {
        const char* shown;
        RValue index;
    } cases[] = {
        {"nan", N(std::nan(""))},
        {"inf", N(HUGE_VAL)},
        {"-inf", N(-HUGE_VAL)},
        {"1e10", N(1e10)},
        {"int64 2^32+5", Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 5)},
        {"text", S("Friends")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Real("steam_activate_overlay", {c.index}), 0) << c.shown;
    EXPECT_EQ(File("calls.log"), "<missing>");
    EXPECT_EQ(Real("steam_activate_overlay", {S("2")}), 1);
    EXPECT_EQ(File("calls.log"), "ActivateGameOverlay Players\n");
}

namespace
{
// The statistics interface in the client's place, noting every name and session length it is handed: the
// platform's calls take a text, and a null one is no name it can read.
class NotingStats final : public ISteamUserStats
{
public:
    int32_t nullNames = 0;
    int32_t calls = 0;
    std::vector<double> lengths;
    bool Note(const char* name)
    {
        ++calls;
        if (name == nullptr) ++nullNames;
        return false;
    }
    bool RequestCurrentStats() override { return true; }
    bool GetStat(const char* name, int32_t*) override { return Note(name); }
    bool GetStat(const char* name, float*) override { return Note(name); }
    bool SetStat(const char* name, int32_t) override { return Note(name); }
    bool SetStat(const char* name, float) override { return Note(name); }
    bool UpdateAvgRateStat(const char* name, float, double length) override
    {
        lengths.push_back(length);
        return Note(name);
    }
    bool GetAchievement(const char* name, bool*) override { return Note(name); }
    bool SetAchievement(const char* name) override { return Note(name); }
    bool ClearAchievement(const char* name) override { return Note(name); }
    bool StoreStats() override { return true; }
    bool ResetAllStats(bool) override { return true; }
    SteamAPICall_t FindOrCreateLeaderboard(const char*, int32_t, int32_t) override { return 0; }
    SteamAPICall_t FindLeaderboard(const char*) override { return 0; }
    const char* GetLeaderboardName(SteamLeaderboard_t) override { return ""; }
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t, int32_t, int32_t, int32_t) override { return 0; }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t, int32_t, LeaderboardEntry_t*, int32_t*,
                                       int32_t) override
    {
        return false;
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t, int32_t, int32_t, const int32_t*, int32_t) override
    {
        return 0;
    }
};
} // namespace

// A name argument that holds no text (a string without text, a script object) is refused with 0 and never
// handed to the platform as a null text.
TEST_F(SteamOn, StatisticNamesWithoutATextAreNotPassedOn)
{
    TickUntilStatsReady();
    ASSERT_EQ(Real("steam_stats_ready"), 1);
    NotingStats noting;
    ISteamUserStats* const client = g_pSteamInterfaces->userStats;
    g_pSteamInterfaces->userStats = &noting;
    Fixture::ValueOfObject object([] {}, 1);
    for (const char* builtin : {"steam_set_achievement", "steam_get_achievement", "steam_clear_achievement",
                                "steam_set_stat_int", "steam_set_stat_float", "steam_set_stat_avg_rate",
                                "steam_get_stat_int", "steam_get_stat_float", "steam_get_stat_avg_rate"})
    {
        RValue noText = Fixture::Undefined();
        ZVSetString(&noText, nullptr);
        EXPECT_EQ(Real(builtin, {noText, N(1), N(1)}), 0) << builtin;
        EXPECT_EQ(Real(builtin, {object, N(1), N(1)}), 0) << builtin;
    }
    g_pSteamInterfaces->userStats = client;
    EXPECT_EQ(noting.nullNames, 0) << "of " << noting.calls << " calls";
    // Nothing was changed: nothing is stored.
    g_Console.clear();
    Tick();
    EXPECT_THAT(g_Console, Not(HasSubstr("StoreStats called")));
}

namespace
{
// A cloud that has every file and notes the names it is handed.
class NotingStorage final : public ISteamRemoteStorage
{
public:
    int32_t nullNames = 0;
    int32_t calls = 0;
    bool Note(const char* name)
    {
        ++calls;
        if (name == nullptr) ++nullNames;
        return true;
    }
    bool FileWrite(const char* name, const void*, int32_t) override { return Note(name); }
    int32_t FileRead(const char* name, void*, int32_t) override
    {
        Note(name);
        return 0;
    }
    bool FileForget(const char* name) override { return Note(name); }
    bool FileDelete(const char* name) override { return Note(name); }
    SteamAPICall_t FileShare(const char* name) override
    {
        Note(name);
        return 0;
    }
    bool SetSyncPlatforms(const char* name, int32_t) override { return Note(name); }
    bool FileExists(const char* name) override { return Note(name); }
    bool FilePersisted(const char* name) override { return Note(name); }
    int32_t GetFileSize(const char* name) override { return Note(name) ? 1 : 0; }
    bool GetQuota(int32_t*, int32_t*) override { return true; }
    bool IsCloudEnabledForAccount() override { return true; }
    bool IsCloudEnabledForApp() override { return true; }
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, uint32_t, const char*, const char*,
                                       int32_t, const void*, int32_t) override
    {
        Note(file);
        Note(preview);
        return 0;
    }
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t, const char* location, uint32_t) override
    {
        Note(location);
        return 0;
    }
};
} // namespace

// A cloud file name that holds no text (a string without text, a script object) names no file: the cloud
// built-ins answer as for a file that is not there and never hand the platform a null text.
TEST_F(SteamOn, CloudFileNamesWithoutATextAreNotPassedOn)
{
    NotingStorage noting;
    ISteamRemoteStorage* const client = g_pSteamInterfaces->remoteStorage;
    g_pSteamInterfaces->remoteStorage = &noting;
    Fixture::ValueOfObject object([] {}, 1);
    for (int32_t given = 0; given < 2; ++given)
    {
        const auto name = [given, &object]
        {
            if (given == 1) return RValue(object);
            RValue noText = Fixture::Undefined();
            ZVSetString(&noText, nullptr);
            return noText;
        };
        for (const char* builtin :
             {"steam_file_persisted", "steam_file_delete", "steam_file_exists", "steam_file_size", "steam_file_share"})
            EXPECT_EQ(Real(builtin, {name()}), 0) << builtin << " " << given;
        EXPECT_EQ(Real("steam_file_write", {name(), S("data"), N(4)}), 0) << given;
        EXPECT_EQ(Real("steam_publish_workshop_file", {name(), name(), S("title"), S("text")}), 0) << given;
        Value read;
        Call(&read, "steam_file_read", {name()});
        EXPECT_EQ(read.Text(), "") << given;
    }
    g_pSteamInterfaces->remoteStorage = client;
    EXPECT_EQ(noting.nullNames, 0) << "of " << noting.calls << " calls";
}

// A session length that is no finite number is refused and told, never handed on as the 0 the getter reads it
// as; a length the game gives is handed on as it is.
TEST_F(SteamOn, AverageRatesOverSessionsOfNoLengthAreRefused)
{
    TickUntilStatsReady();
    NotingStats noting;
    ISteamUserStats* const client = g_pSteamInterfaces->userStats;
    g_pSteamInterfaces->userStats = &noting;
    const struct
    {
        RValue length;
        const char* told;
    } cases[] = {
        {N(std::nan("")), "steam_set_stat_avg_rate: the session length nan"},
        {N(HUGE_VAL), "steam_set_stat_avg_rate: the session length inf"},
        {N(-HUGE_VAL), "steam_set_stat_avg_rate: the session length -inf"},
        {S("long"), "steam_set_stat_avg_rate: the session length nan"},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        EXPECT_EQ(Real("steam_set_stat_avg_rate", {S("rate"), N(3), c.length}), 0) << c.told;
        EXPECT_THAT(g_Console, HasSubstr(c.told));
    }
    EXPECT_TRUE(noting.lengths.empty()) << noting.lengths.size() << " lengths handed on";
    Real("steam_set_stat_avg_rate", {S("rate"), N(3), N(0)});
    Real("steam_set_stat_avg_rate", {S("rate"), N(3), S("2.5")});
    g_pSteamInterfaces->userStats = client;
    EXPECT_EQ(noting.lengths, (std::vector<double>{0, 2.5}));
}

// A screenshot's width and height are 32-bit integers on the platform: one they cannot hold is refused with -1
// and told, never handed to the library as the 0 or the lowest integer the getter reads it as.
TEST_F(SteamOn, ScreenshotSizesThatDoNotFitAreRefused)
{
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "shot.png", "png");
    const struct
    {
        RValue width, height;
        const char* told;
    } cases[] = {
        {N(std::nan("")), N(4), "steam_send_screenshot: the width nan does not fit"},
        {N(4), N(HUGE_VAL), "steam_send_screenshot: the height inf does not fit"},
        {N(1e10), N(4), "steam_send_screenshot: the width 10000000000 does not fit"},
        {N(4), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 4), "steam_send_screenshot: the height 4294967300"},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        EXPECT_EQ(Real("steam_send_screenshot", {S("shot.png"), c.width, c.height}), -1) << c.told;
        EXPECT_THAT(g_Console, HasSubstr(c.told));
    }
    EXPECT_THAT(File("calls.log"), Not(HasSubstr("AddScreenshotToLibrary")));
    EXPECT_EQ(Real("steam_send_screenshot", {S("shot.png"), N(4), S("3")}), 1);
    EXPECT_EQ(File("calls.log"), "AddScreenshotToLibrary " + area.save + "shot.png 4x3\n");
}

// A map or list named by a number that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past
// 32 bits) names none: it is filled as a map or list id below 0 is, not taken for map or list 0.
TEST_F(SteamOn, WorkshopMapsAndListsNamedByNoWholeNumberAreNone)
{
    Real("steam_ugc_subscribe_item", {Fixture::Kind(VALUE_INT64, 77)});
    LocalEntry<void (*)(uint64_t)>("SteamLocal_InstallItem")(77);
    Tick();
    DestroyMaps(TakePostedEvents());
    const int32_t madeMap = DsMap_Create();
    if (madeMap != 0) DsMap_Destroy(madeMap);
    ASSERT_NE(DsMap_FromIndex(0), nullptr);
    DsMap_AddString(0, "kept", "map zero");
    const int32_t madeList = DsList_Create();
    if (madeList != 0) delete g_DsLists.Take(madeList);
    ASSERT_NE(g_DsLists.Find(0), nullptr);
    DsList_AddInt64(0, 5);
    const int32_t mapSize = DsMap_FromIndex(0)->Size();
    const int32_t listSize = g_DsLists.Find(0)->Size();

    const RValue item = Fixture::Kind(VALUE_INT64, 77);
    for (const RValue& bad : {N(std::nan("")), N(INFINITY), N(-INFINITY), Fixture::Kind(VALUE_INT64, int64_t(1) << 32)})
    {
        EXPECT_EQ(Real("steam_ugc_get_item_update_progress", {Fixture::Kind(VALUE_INT64, 1), bad}), 1);
        EXPECT_EQ(Real("steam_ugc_get_item_install_info", {item, bad}), 1);
        EXPECT_EQ(Real("steam_ugc_get_item_update_info", {item, bad}), 1);
        EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {bad}), 0);
        EXPECT_EQ(MapValue(0, "kept"), "map zero");
        EXPECT_EQ(DsMap_FromIndex(0)->Size(), mapSize);
        EXPECT_EQ(g_DsLists.Find(0)->Size(), listSize);
    }
    AllowList_Clear();
    if (madeMap == 0)
    {
        DsMap_Destroy(0);
    }
    else
    {
        RValue kept = Fixture::String("kept");
        DsMap_FromIndex(0)->Delete(&kept);
        RValueRelease(&kept);
    }
    if (madeList == 0)
        delete g_DsLists.Take(0);
    else
        g_DsLists.Find(0)->Delete(listSize - 1);
}

// The game's variables reach a built-in as bare copies: a text whose variable a later argument's conversion
// frees is the text the call was given.
TEST_F(SteamOn, TextsThatALaterConversionFreesAreTheTextsGiven)
{
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "shot.png", "png");
    Fixture::HeldText name;
    Fixture::HeldText data;
    Fixture::ValueOfObject freeing([&] {
        name.Free();
        data.Free();
    });
    const auto call = [](const char* builtin, std::vector<RValue> args) {
        Value out;
        Call(&out, builtin, std::move(args), false);
        return out.v.val;
    };
    Fixture::ValueOfObject::SetAnswer(5);
    EXPECT_EQ(call("steam_file_write", {name.Hold("save.txt"), data.Hold("hello"), freeing}), 1);
    EXPECT_EQ(File("cloud/save.txt"), "hello");
    Fixture::ValueOfObject::SetAnswer(4);
    EXPECT_EQ(call("steam_send_screenshot", {name.Hold("shot.png"), freeing, N(3)}), 1);
    Fixture::ValueOfObject::SetAnswer(12);
    EXPECT_EQ(call("steam_activate_overlay_user", {name.Hold("steamid"), freeing}), 1);
    EXPECT_THAT(File("calls.log"), HasSubstr("AddScreenshotToLibrary " + area.save + "shot.png 4x3\n"));
    EXPECT_THAT(File("calls.log"), HasSubstr("ActivateGameOverlayToUser steamid 12\n"));
}

// A visibility that is no whole number of 32 bits is refused with a line, where NaN and the infinities were
// handed on as 0, which makes a private item public.
TEST_F(SteamOn, VisibilitiesThatDoNotFitAreRefused)
{
    Real("steam_ugc_create_item", {N(kAppId), N(0)});
    Tick();
    DestroyMaps(TakePostedEvents());
    Value update;
    Call(&update, "steam_ugc_start_item_update", {N(kAppId), Fixture::Kind(VALUE_INT64, 1000)});
    const struct
    {
        RValue visibility;
        const char* told;
    } cases[] = {
        {N(std::nan("")), "steam_ugc_set_item_visibility: the visibility nan does not fit"},
        {N(-HUGE_VAL), "steam_ugc_set_item_visibility: the visibility -inf does not fit"},
        {Fixture::Kind(VALUE_INT64, int64_t(1) << 32), "steam_ugc_set_item_visibility: the visibility 4294967296"},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        EXPECT_EQ(Real("steam_ugc_set_item_visibility", {update.v, c.visibility}), 0) << c.told;
        EXPECT_THAT(g_Console, HasSubstr(c.told));
    }
    Real("steam_ugc_submit_item_update", {update.v, S("note")});
    Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_THAT(File("workshop/items.txt"), testing::MatchesRegex("1000\t[0-9]+\t2\t.*"));
    // A text that is a number is that number.
    Call(&update, "steam_ugc_start_item_update", {N(kAppId), Fixture::Kind(VALUE_INT64, 1000)});
    EXPECT_EQ(Real("steam_ugc_set_item_visibility", {update.v, S("1")}), 1);
    Real("steam_ugc_submit_item_update", {update.v, S("note")});
    Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_THAT(File("workshop/items.txt"), testing::MatchesRegex("1000\t[0-9]+\t1\t.*"));
}

// A share the client does not start (no call handle) is no share under way: it answers 0 with a line, as a
// publish's share does, where it answered 1 and no answer ever came.
TEST_F(SteamOn, AShareThatNeverStartsAnswersZero)
{
    Real("steam_file_write", {S("level.dat"), S("data"), N(4)});
    LocalSet("zero_handles", 1);
    g_Console.clear();
    EXPECT_EQ(Real("steam_file_share", {S("level.dat")}), 0);
    EXPECT_EQ(g_Console, "Uploading level.dat to cloud...\nFile share failed: \"level.dat\" could not be started\n");
    EXPECT_EQ(Real("steam_file_share", {S("level.dat")}), 1);
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("File share success\n"));
}

// A map or list id that names none is reported once, by the clearing, where every key or id added after it
// raised the report again: five error reports for one call.
TEST_F(SteamOn, AMissingMapOrListIsReportedOnce)
{
    Real("steam_ugc_subscribe_item", {Fixture::Kind(VALUE_INT64, 77)});
    LocalEntry<void (*)(uint64_t)>("SteamLocal_InstallItem")(77);
    Tick();
    DestroyMaps(TakePostedEvents());
    const RValue item = Fixture::Kind(VALUE_INT64, 77);
    const struct
    {
        const char* builtin;
        std::vector<RValue> args;
        double answer;
    } cases[] = {
        {"steam_ugc_get_item_update_progress", {Fixture::Kind(VALUE_INT64, 1), N(4321)}, 1},
        {"steam_ugc_get_item_install_info", {item, N(4321)}, 1},
        {"steam_ugc_get_item_update_info", {item, N(4321)}, 1},
        {"steam_ugc_get_subscribed_items", {N(4321)}, 0},
    };
    for (const auto& c : cases)
    {
        g_Console.clear();
        EXPECT_EQ(Real(c.builtin, c.args), c.answer) << c.builtin;
        size_t reports = 0;
        for (size_t at = g_Console.find(DS_ERROR_NO_INDEX); at != std::string::npos;
             at = g_Console.find(DS_ERROR_NO_INDEX, at + 1))
            ++reports;
        EXPECT_EQ(reports, 1u) << c.builtin;
    }
    AllowList_Clear();
}

// A Steam id or workshop id given as the text of a whole number is read digit for digit: through a double it
// kept only 53 bits and named another user or item.
TEST_F(SteamOn, IdsGivenAsTextAreReadWhole)
{
    EXPECT_EQ(Real("steam_activate_overlay_user", {S("steamid"), S("76561198000000001")}), 1);
    Real("steam_ugc_subscribe_item", {S("9007199254740993")});
    Real("steam_ugc_subscribe_item", {S("18446744073709551615")});
    Real("steam_ugc_subscribe_item", {S("-1")});
    // Any other text is read as before, as the number it converts to.
    Real("steam_ugc_subscribe_item", {S("1e3")});
    // A real past the signed range is the unsigned id it names, where it was held at 2^63.
    Real("steam_ugc_subscribe_item", {N(1e19)});
    EXPECT_EQ(File("calls.log"), "ActivateGameOverlayToUser steamid 76561198000000001\n"
                                 "SubscribeItem 9007199254740993\n"
                                 "SubscribeItem 18446744073709551615\n"
                                 "SubscribeItem 18446744073709551615\n"
                                 "SubscribeItem 1000\n"
                                 "SubscribeItem 10000000000000000000\n");
    Tick();
    DestroyMaps(TakePostedEvents());
}

// Data that is no text (a script object, or a kind the getter reports) writes nothing: the cloud file keeps
// what it holds, where an empty file was written over it and the call answered 1.
TEST_F(SteamOn, CloudWritesOfDataThatIsNoTextLeaveTheFile)
{
    ASSERT_EQ(Real("steam_file_write", {S("save.txt"), S("hello"), N(5)}), 1);
    Fixture::ValueOfObject object([] {});
    g_Console.clear();
    EXPECT_EQ(Real("steam_file_write", {S("save.txt"), object, N(5)}), 0);
    EXPECT_THAT(g_Console, HasSubstr("steam_file_write: the data is no text; \"save.txt\" is not written\n"));
    EXPECT_EQ(File("cloud/save.txt"), "hello");
}

// The game's variables reach a built-in as bare copies: a statistic or leaderboard name whose variable the
// conversion of a later argument frees is the name the call was given, where the scrawl left in its place was
// set, created, uploaded to or downloaded.
TEST_F(SteamBoards, NamesThatALaterConversionFreesAreTheNamesGiven)
{
    TickUntilStatsReady();
    Fixture::HeldText name;
    Fixture::ValueOfObject freeing([&] { name.Free(); }, 7);
    const auto call = [](const char* builtin, std::vector<RValue> args) {
        Value out;
        Call(&out, builtin, std::move(args), false);
    };
    call("steam_set_stat_int", {name.Hold("kills"), freeing});
    call("steam_set_stat_float", {name.Hold("ratio"), freeing});
    call("steam_set_stat_avg_rate", {name.Hold("rate"), freeing, N(2)});
    call("steam_set_stat_avg_rate", {name.Hold("pace"), N(2), freeing});
    call("steam_create_leaderboard", {name.Hold("Made"), freeing, N(1)});
    call("steam_upload_score", {name.Hold("Crowded"), freeing});
    call("steam_upload_score_buffer", {name.Hold("Crowded"), freeing, N(-1)});
    call("steam_download_scores", {name.Hold("Crowded"), freeing, N(9)});
    call("steam_download_scores_around_user", {name.Hold("Crowded"), freeing, N(9)});
    for (int i = 0; i < 3; ++i)
        Tick();
    for (const Event& e : TakePostedEvents())
    {
        if (MapValue(e.map, "event_type") == "leaderboard_download")
        {
            EXPECT_EQ(MapValue(e.map, "lb_name"), "Crowded");
        }
        DsMap_Destroy(e.map);
    }
    const std::string calls = File("calls.log");
    EXPECT_THAT(calls, Not(HasSubstr("#")));
    for (const char* line : {"SetStat kills 7\n", "SetStat ratio 7\n", "UploadLeaderboardScore Crowded 7\n"})
        EXPECT_THAT(calls, HasSubstr(line));
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("B\tMade\t7\t1\n"));
}

// A workshop text or tag array whose variable the conversion of the handle before it frees is what the call
// was given, where the workshop was handed a freed text or array.
TEST_F(SteamOn, WorkshopTextsThatTheHandleConversionFreesAreTheTextsGiven)
{
    Fixture::CSaveArea area;
    mkdir((area.save + "level").c_str(), 0700);
    Fixture::CSaveArea::Write(area.save + "shot.png", "png");
    mkdir((m_Folder + "/workshop").c_str(), 0700);
    mkdir((m_Folder + "/workshop/files").c_str(), 0700);
    WriteFile(m_Folder + "/workshop/files/5", "shared");
    Real("steam_ugc_create_item", {N(kAppId), N(0)});
    Tick();
    DestroyMaps(TakePostedEvents());
    Value update;
    Call(&update, "steam_ugc_start_item_update", {N(kAppId), Fixture::Kind(VALUE_INT64, 1000)});
    Fixture::HeldText text;
    RValue tags = Fixture::Undefined();
    Fixture::ValueOfObject freeing([&] {
        text.Free();
        RValueRelease(&tags);
        RValue_SetUndefined(&tags);
    });
    const auto call = [](const char* builtin, std::vector<RValue> args) {
        Value out;
        Call(&out, builtin, std::move(args), false);
        return out.v.val;
    };
    Fixture::ValueOfObject::SetAnswer(double(update.v.v64));
    EXPECT_EQ(call("steam_ugc_set_item_title", {freeing, text.Hold("Castle")}), 1);
    EXPECT_EQ(call("steam_ugc_set_item_content", {freeing, text.Hold("level")}), 1);
    EXPECT_EQ(call("steam_ugc_set_item_preview", {freeing, text.Hold("shot.png")}), 1);
    tags = TagArray({S("castle"), S("keep")});
    EXPECT_EQ(call("steam_ugc_set_item_tags", {freeing, tags}), 1);
    call("steam_ugc_submit_item_update", {freeing, text.Hold("first")});
    Fixture::ValueOfObject::SetAnswer(5);
    EXPECT_GE(call("steam_ugc_download", {freeing, text.Hold("got.txt")}), 0);
    Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_EQ(ReadFile(area.save + "got.txt"), "shared");
    const std::string calls = File("calls.log");
    EXPECT_THAT(calls, HasSubstr("SetItemContent " + area.save + "level\n"));
    EXPECT_THAT(calls, HasSubstr("SetItemPreview " + area.save + "shot.png\n"));
    EXPECT_THAT(calls, HasSubstr("SetItemTags castle,keep\n"));
    EXPECT_THAT(File("workshop/items.txt"), HasSubstr("\tCastle\t"));
}

// The cloud's quota holds what its files take: a write that would pass it is refused and leaves the files as
// they were, and the free space is what the files leave, where every write was taken and the whole quota was
// always free.
TEST_F(SteamOn, CloudWritesBeyondTheQuotaAreRefused)
{
    LocalSet("quota_total", 10);
    EXPECT_EQ(Real("steam_file_write", {S("a.txt"), S("123456"), N(6)}), 1);
    EXPECT_EQ(Real("steam_get_quota_free"), 4);
    EXPECT_EQ(Real("steam_file_write", {S("b.txt"), S("12345"), N(5)}), 0);
    EXPECT_EQ(Real("steam_file_exists", {S("b.txt")}), 0);
    // A file written again gives back what it took.
    EXPECT_EQ(Real("steam_file_write", {S("a.txt"), S("0123456789"), N(10)}), 1);
    EXPECT_EQ(Real("steam_get_quota_free"), 0);
    EXPECT_EQ(Real("steam_get_quota_total"), 10);
    EXPECT_EQ(Real("steam_file_delete", {S("a.txt")}), 1);
    EXPECT_EQ(Real("steam_get_quota_free"), 10);
}

// A buffer named by a number that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32
// bits) names none: the score goes up without details, where it was read as buffer 0 or by its low bits and that
// buffer's bytes went up with it.
TEST_F(SteamBoards, ScoreBuffersNamedByNoWholeNumberAreNone)
{
    const int32_t made = Buffer_Create(16, 1, 1);
    if (made != 0) Buffer_Delete(made);
    IBuffer* buffer = Buffer_GetFromIndex(0);
    ASSERT_NE(buffer, nullptr);
    const uint8_t bytes[] = {1, 2, 3, 4};
    std::memcpy(buffer->m_pData, bytes, 4);
    const int32_t position = buffer->m_Position;
    buffer->m_Position = 4;
    Real("steam_create_leaderboard", {S("Skarnhold Leaderboard"), N(2), N(1)});
    Tick();
    double score = 10;
    for (const RValue& bad : {N(std::nan("")), N(INFINITY), Fixture::Kind(VALUE_INT64, int64_t(1) << 32)})
    {
        score += 1;
        Real("steam_upload_score_buffer", {S("Skarnhold Leaderboard"), N(score), bad});
        const std::string boards = File("leaderboards.txt");
        EXPECT_THAT(boards, testing::ContainsRegex("E\tSkarnhold Leaderboard\t[0-9]+\t" +
                                                   std::to_string(int(score)) + "\t\n"));
        EXPECT_THAT(boards, Not(HasSubstr("67305985")));
    }
    Tick();
    DestroyMaps(TakePostedEvents());
    if (made == 0)
        Buffer_Delete(0);
    else
        buffer->m_Position = position;
}

// A create retried after an IO failure that the client could not start (no call handle) leaves the board to be
// looked up again, as a plain lookup's retry does: the requests asked for it afterwards are not kept waiting for
// an answer that never comes.
TEST_F(SteamOn, ACreateRetryThatNeverStartedIsTriedAgain)
{
    LocalSet("io_failures", 1);
    EXPECT_EQ(Real("steam_create_leaderboard", {S("Made Later"), N(2), N(1)}), 1);
    LocalSet("zero_handles", 1);
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("IO Error finding leaderboard \"Made Later\" - retrying\n"));
    EXPECT_EQ(Real("steam_create_leaderboard", {S("Made Later"), N(2), N(1)}), 1);
    EXPECT_EQ(Real("steam_upload_score", {S("Made Later"), N(77)}), 1);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_THAT(File("calls.log"), HasSubstr("UploadLeaderboardScore Made Later 77\n"));
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "post_id"), "1");
    DestroyMaps(events);
}

// App and account ids are unsigned 32-bit numbers, and the built-ins hand them to the game as such: one from 2^31
// on, given back as the real, the 64-bit integer or the text it is, names the same app or account.
class SteamHighAccount : public SteamOn
{
    void Prepare() override
    {
        mkdir((m_Folder + "/workshop").c_str(), 0700);
        // The owner's account id, its low 32 bits, is 3000000000.
        WriteFile(m_Folder + "/workshop/items.txt", "1000\t" + std::to_string(76561197960265728ULL + 3000000000ULL) +
                                                         "\t0\t0\tHigh\t\t\n");
    }
};

TEST_F(SteamHighAccount, UnsignedIdsFromTwoToTheThirtyFirstAreThemselves)
{
    const std::vector<RValue> accounts = {N(3000000000.0), Fixture::Kind(VALUE_INT64, 3000000000LL), S("3000000000")};
    for (size_t i = 0; i < accounts.size(); ++i)
    {
        Value query;
        Call(&query, "steam_ugc_create_query_user_ex", {N(0), N(0), N(0), N(1), accounts[i], N(0), N(kAppId)});
        Real("steam_ugc_send_query", {query.v});
        Tick();
        const std::vector<Event> events = TakePostedEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(MapValue(events[0].map, "num_results"), "1") << "account " << i;
        DestroyMaps(events);
    }
    EXPECT_EQ(Real("steam_activate_overlay_store", {N(3000000000.0)}), 1);
    EXPECT_EQ(Real("steam_activate_overlay_store", {S("4294967295")}), 1);
    EXPECT_THAT(File("calls.log"), HasSubstr("ActivateGameOverlayToStore 3000000000 0\n"
                                             "ActivateGameOverlayToStore 4294967295 0\n"));
}

// A download the client cannot start never answers: its request is completed as a failure, whether the board
// was known when it was asked for or the download waited for the board's lookup.
TEST_F(SteamBoards, ADownloadThatNeverStartedReportsFailure)
{
    EXPECT_GE(Real("steam_download_scores", {S("Crowded"), N(1), N(5)}), 0);
    for (int i = 0; i < 3; ++i)
        Tick();
    DestroyMaps(TakePostedEvents());
    LocalSet("zero_handles", 1);
    EXPECT_GE(Real("steam_download_scores", {S("Crowded"), N(1), N(5)}), 0);
    // The lookup starts; the queued download it releases does not.
    EXPECT_GE(Real("steam_download_scores", {S("Skarnhold Leaderboard"), N(1), N(5)}), 0);
    LocalSet("zero_handles", 1);
    for (int i = 0; i < 3; ++i)
        Tick();
    std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const Event& e : events)
        EXPECT_EQ(MapValue(e.map, "status"), "-1");
    DestroyMaps(events);
}


// A friends download holds the entries of the user and of the user's friends, each at its global rank, not
// those of every player on the board.
TEST_F(SteamBoards, FriendsDownloadsHoldTheUserAndFriendsOnly)
{
    Real("steam_upload_score", {S("Crowded"), N(500)});
    for (int i = 0; i < 2; ++i)
        Tick();
    DestroyMaps(TakePostedEvents());
    const double id = Real("steam_download_friends_scores", {S("Crowded")});
    for (int i = 0; i < 2; ++i)
        Tick();
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "id"), std::to_string(int(id)));
    EXPECT_EQ(MapValue(events[0].map, "num_entries"), "4");
    const std::string entries = MapValue(events[0].map, "entries");
    EXPECT_THAT(entries, HasSubstr("{ \"name\":\"Player\" , \"score\":500 , \"rank\":1 },\n"));
    EXPECT_THAT(entries, HasSubstr("\"score\":247 , \"rank\":4 }\n]}"));
    DestroyMaps(events);
}

// A leaderboard name longer than the client takes is cut at a character boundary: the board, its file and the
// event name it by valid UTF-8.
TEST_F(SteamOn, LongLeaderboardNamesAreCutAtACharacterBoundary)
{
    const std::string kept(126, 'B');
    const std::string name = kept + "\xC3\xA9xyz";
    EXPECT_EQ(Real("steam_create_leaderboard", {S(name.c_str()), N(2), N(1)}), 1);
    EXPECT_EQ(Real("steam_upload_score", {S(name.c_str()), N(3)}), 1);
    for (int i = 0; i < 3; ++i)
        Tick();
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "lb_name"), kept);
    DestroyMaps(events);
    EXPECT_THAT(File("leaderboards.txt"), HasSubstr("B\t" + kept + "\t2\t1\n"));
}

// A cloud file whose write was cut off by the end of the process leaves its temporary in the cloud folder: it
// took its bytes from the quota on every later run. A temporary written since the last minute may be a write
// in progress and stays.
class SteamLeftovers : public SteamOn
{
protected:
    void Prepare() override
    {
        mkdir((m_Folder + "/cloud").c_str(), 0700);
        for (const char* name : {"cloud/save.dat.Ab12Cd", "cloud/save.dat.Xy34Zw"})
        {
            const std::string path = m_Folder + "/" + name;
            std::FILE* file = std::fopen(path.c_str(), "wb");
            std::fputs("12345", file);
            std::fclose(file);
            chmod(path.c_str(), 0);
        }
        const struct timeval old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
        utimes((m_Folder + "/cloud/save.dat.Ab12Cd").c_str(), old);
    }
};

TEST_F(SteamLeftovers, TemporariesOfCutOffWritesGiveTheirRoomBack)
{
    LocalSet("quota_total", 100);
    EXPECT_EQ(Real("steam_get_quota_free"), 95);
    struct stat info{};
    EXPECT_NE(lstat((m_Folder + "/cloud/save.dat.Ab12Cd").c_str(), &info), 0);
    EXPECT_EQ(lstat((m_Folder + "/cloud/save.dat.Xy34Zw").c_str(), &info), 0);
}

// Workshop changes the client cannot store are failures: a created item whose record was not written handed its
// id out again at the next create, and an update or subscription that was lost answered success.
class SteamUnwritableWorkshop : public SteamOn
{
protected:
    void Prepare() override
    {
        mkdir((m_Folder + "/workshop").c_str(), 0700);
        mkdir((m_Folder + "/workshop/items.txt").c_str(), 0700);
        mkdir((m_Folder + "/workshop/subscribed.txt").c_str(), 0700);
    }
};

TEST_F(SteamUnwritableWorkshop, ChangesThatAreNotStoredAnswerFailure)
{
    Real("steam_ugc_create_item", {N(kAppId), N(0)});
    Real("steam_ugc_create_item", {N(kAppId), N(0)});
    Value update;
    Call(&update, "steam_ugc_start_item_update", {N(kAppId), Fixture::Kind(VALUE_INT64, 1000)});
    Real("steam_ugc_set_item_title", {update.v, S("Castle")});
    Real("steam_ugc_submit_item_update", {update.v, S("first")});
    Real("steam_ugc_subscribe_item", {Fixture::Kind(VALUE_INT64, 1000)});
    Real("steam_ugc_unsubscribe_item", {Fixture::Kind(VALUE_INT64, 1000)});
    Tick();
    std::vector<Event> events = TakePostedEvents();
    std::vector<std::string> seen;
    for (const Event& e : events)
        seen.push_back(MapValue(e.map, "event_type") + " " + MapValue(e.map, "result") + " " +
                       MapValue(e.map, "published_file_id"));
    DestroyMaps(events);
    EXPECT_THAT(seen, testing::ElementsAre("ugc_create_item 2 int64 0", "ugc_create_item 2 int64 0",
                                           "ugc_update_item 9 <none>", "ugc_subscribe_item 2 int64 1000",
                                           "ugc_unsubscribe_item 2 int64 1000"));
}

// Leaderboard changes the client cannot store are failures, as workshop changes are: an upload that was not
// written answered success with its score changed, and kept the score in memory for the rest of the run.
class SteamUnwritableBoards : public SteamOn
{
protected:
    void Prepare() override { mkdir((m_Folder + "/leaderboards.txt").c_str(), 0700); }
};

TEST_F(SteamUnwritableBoards, ScoresAndBoardsThatAreNotStoredAnswerFailure)
{
    // The app's own board is there all the same; a board the game makes is not.
    Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(50)});
    Real("steam_create_leaderboard", {S("Mine"), N(2), N(1)});
    Tick();
    Tick();
    Real("steam_upload_score", {S("Skarnhold Leaderboard"), N(40)});
    Tick();
    EXPECT_THAT(g_Console, HasSubstr("found leaderboard: Skarnhold Leaderboard\n"));
    EXPECT_THAT(g_Console, HasSubstr("Failed to find leaderboard \"Mine\"\n"));
    std::vector<Event> events = TakePostedEvents();
    std::vector<std::string> seen;
    for (const Event& e : events)
        seen.push_back(MapValue(e.map, "event_type") + " " + MapValue(e.map, "score") + " " +
                       MapValue(e.map, "success") + " " + MapValue(e.map, "updated"));
    DestroyMaps(events);
    EXPECT_THAT(seen, testing::ElementsAre("leaderboard_upload 50 0 0", "leaderboard_upload 40 0 0"));
}

namespace
{
class SteamBoardNamedTwice : public SteamOn
{
protected:
    void Prepare() override
    {
        WriteFile(m_Folder + "/leaderboards.txt", "B\tTwice\t2\t1\nB\tTwice\t1\t1\nE\tTwice\t77\t5\t\n");
    }
};
} // namespace

// A board named twice in the client's file is one board: its entry lines went to each copy and were written
// back once per copy, so that every stored upload doubled them.
TEST_F(SteamBoardNamedTwice, IsOneBoardWithItsEntriesOnce)
{
    EXPECT_THAT(g_Console, HasSubstr("Steam client: leaderboards.txt: the board \"Twice\" is named again; the line "
                                     "is left out\n"));
    Real("steam_upload_score", {S("Twice"), N(9)});
    Tick();
    Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_EQ(File("leaderboards.txt"), "B\tTwice\t2\t1\nE\tTwice\t77\t5\t\nE\tTwice\t76561197960265729\t9\t\n");
    const double id = Real("steam_download_scores", {S("Twice"), N(1), N(10)});
    Tick();
    Tick();
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "id"), std::to_string(int(id)));
    EXPECT_EQ(MapValue(events[0].map, "num_entries"), "2");
    DestroyMaps(events);
}

namespace
{
// The client's own file with the line ends an editor on another system gives it.
class SteamBoardsWithCrLf : public SteamOn
{
protected:
    void Prepare() override
    {
        WriteFile(m_Folder + "/leaderboards.txt", "B\tSaved\t2\t1\r\nE\tSaved\t77\t5\t\r\nE\tSaved\t78\t6\t1,2\r\n");
    }
};
} // namespace

// An entry line ends in its details field, empty for an entry without details: a carriage return there is a
// blank and no detail word, where it refused the line and the next stored upload wrote the board without it.
TEST_F(SteamBoardsWithCrLf, EntriesKeepTheirLines)
{
    EXPECT_THAT(g_Console, Not(HasSubstr("left out")));
    Real("steam_download_scores", {S("Saved"), N(1), N(10)});
    Tick();
    Tick();
    const std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "num_entries"), "2");
    EXPECT_THAT(MapValue(events[0].map, "entries"), HasSubstr("\"score\":5 , \"rank\":2 }\n]}"));
    DestroyMaps(events);
}

namespace
{
// The client's file as an editor may leave it: an entry above its board, an entry of a board it does not hold.
class SteamBoardLinesInAnyOrder : public SteamOn
{
protected:
    void Prepare() override
    {
        WriteFile(m_Folder + "/leaderboards.txt", "E\tSaved\t79\t7\t\nB\tSaved\t2\t1\nE\tSaved\t77\t5\t\n"
                                                  "E\tGone\t80\t8\t\n");
    }
};
} // namespace

// An entry goes to its board wherever the board's line stands, where one above it was dropped unsaid and the next
// stored upload wrote the board without it; an entry of no board is told.
TEST_F(SteamBoardLinesInAnyOrder, EntriesGoToTheirBoard)
{
    EXPECT_THAT(g_Console, HasSubstr("Steam client: leaderboards.txt: \"E\tGone\t80\t8\t\" names no board; the "
                                     "line is left out\n"));
    Real("steam_upload_score", {S("Saved"), N(6)});
    Tick();
    Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_EQ(File("leaderboards.txt"),
              "B\tSaved\t2\t1\nE\tSaved\t79\t7\t\nE\tSaved\t77\t5\t\nE\tSaved\t76561197960265729\t6\t\n");
}

// A length of a kind that is no number is reported by its getter, which stops the game; in a game started by a
// game change the report returns, and the write went on with the 0 the getter gave, emptying the cloud's file.
TEST_F(SteamOn, CloudWritesOfLengthsThatAreNoNumberLeaveTheFile)
{
    ASSERT_EQ(Real("steam_file_write", {S("save.txt"), S("hello"), N(5)}), 1);
    const bool exitChain = g_ExitChain;
    g_ExitChain = true;
    for (uint32_t kind : {uint32_t(VALUE_UNDEFINED), uint32_t(VALUE_PTR)})
    {
        EXPECT_EQ(Real("steam_file_write", {S("save.txt"), S("other"), Fixture::Kind(kind)}), 0) << kind;
        EXPECT_EQ(File("cloud/save.txt"), "hello") << kind;
        g_ErrorAborting = false;
    }
    g_ExitChain = exitChain;
    g_ErrorAborting = false;
    RoomRequest = ROOM_REQUEST_NONE;
}

namespace
{
// A board where the lower score is the better, holding the user's best.
class SteamAscendingBoard : public SteamOn
{
protected:
    void Prepare() override
    {
        WriteFile(m_Folder + "/leaderboards.txt", "B\tFast\t1\t1\nE\tFast\t76561197960265729\t120\t\n");
    }
};
} // namespace

// A score, sort method or display type of a kind that is no number is reported by its getter, which stops the
// game; in a game started by a game change the report returns, and the 0 the getter gave was uploaded as the
// user's best on a board where lower is better, or made a board sorted by method 0.
TEST_F(SteamAscendingBoard, NumbersOfAKindThatIsNoNumberAreNotSent)
{
    const bool exitChain = g_ExitChain;
    g_ExitChain = true;
    for (uint32_t kind : {uint32_t(VALUE_UNDEFINED), uint32_t(VALUE_PTR)})
    {
        EXPECT_EQ(Real("steam_upload_score", {S("Fast"), Fixture::Kind(kind)}), -1) << kind;
        g_ErrorAborting = false;
        EXPECT_EQ(Real("steam_upload_score_buffer", {S("Fast"), Fixture::Kind(kind), N(-1)}), -1) << kind;
        g_ErrorAborting = false;
        EXPECT_EQ(Real("steam_create_leaderboard", {S("Made"), Fixture::Kind(kind), N(1)}), 0) << kind;
        g_ErrorAborting = false;
        EXPECT_EQ(Real("steam_create_leaderboard", {S("Made"), N(1), Fixture::Kind(kind)}), 0) << kind;
        g_ErrorAborting = false;
    }
    g_ExitChain = exitChain;
    RoomRequest = ROOM_REQUEST_NONE;
    for (int i = 0; i < 3; ++i)
        Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_EQ(File("leaderboards.txt"), "B\tFast\t1\t1\nE\tFast\t76561197960265729\t120\t\n");
}

// An item's file type and a query's flag are taken by their whole value: a 64-bit integer past 32 bits is none of
// the file types and a flag that is not zero, where its low word made an item of type 1 for 2^32 + 1, and left the
// flag clear for 2^32, so that a query for the total only listed its results.
TEST_F(SteamOn, AFileTypeOrQueryFlagPast32BitsIsTakenWhole)
{
    Real("steam_ugc_create_item", {N(kAppId), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1)});
    Tick();
    DestroyMaps(TakePostedEvents());
    EXPECT_THAT(File("workshop/items.txt"), testing::MatchesRegex("1000\t[0-9]+\t2\t2147483647\t.*"));
    Value query;
    Call(&query, "steam_ugc_create_query_all", {N(0), N(0), N(1)});
    EXPECT_EQ(Real("steam_ugc_query_set_return_total_only", {query.v, Fixture::Kind(VALUE_INT64, int64_t(1) << 32)}),
              1);
    Real("steam_ugc_send_query", {query.v});
    Tick();
    std::vector<Event> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MapValue(events[0].map, "total_matching"), "1");
    EXPECT_EQ(MapValue(events[0].map, "num_results"), "0") << "the total only";
    DestroyMaps(events);
}
