// A client library of our own behind the runner's Steam layer: it answers "not running" unless
// SKARNHOLD_STEAM_DIR names its folder, and keeps the user's statistics, achievements, leaderboards and
// cloud files there as plain text files, with a log of the calls that change them. Every result is
// queued and handed back only inside SteamAPI_RunCallbacks, in the order it was made, so a run is
// deterministic.
//
// Files of the folder (all optional):
//   settings.txt      "key value" lines: logged_on, user_id, persona, overlay_enabled, language, languages,
//                     app_id, cloud_app, cloud_account, quota_total
//   friends.txt       "user-id persona name" lines
//   stats.txt         "name i value" or "name f value" lines
//   achievements.txt  one unlocked achievement name a line
//   leaderboards.txt  "B<TAB>name<TAB>sort<TAB>display" for a board, "E<TAB>board<TAB>user<TAB>score<TAB>
//                     detail,detail,..." for an entry
//   cloud/<name>      cloud files
//   workshop/items.txt "id<TAB>owner<TAB>visibility<TAB>file-type<TAB>title<TAB>description<TAB>tags" lines
//   workshop/subscribed.txt  one subscribed item id a line
//   workshop/content/<id>/   an installed item's folder
//   workshop/files/<handle>  a shared file that UGCDownloadToLocation copies
//   calls.log         one line per call that changes something
//
// The files are read only when they are regular files (a named pipe or a device is refused without waiting),
// replaced whole through a temporary file of their own, and the log is appended to only when it is a regular
// file of the folder, so that no link planted in the folder sends a write elsewhere. Temporaries of cloud files
// that an earlier process left when it ended in the middle of a write are removed at start-up. A number that
// does not fit the type the platform keeps it in is refused, and every refusal is told through the warning hook.
//
// The game's own leaderboard, "Skarnhold Leaderboard" (highest score first, shown as a number), is set up
// for the app beforehand, as a leaderboard is on the platform: a plain FindLeaderboard finds it in a fresh
// folder too, and it is written to leaderboards.txt once it has been asked for. Any other name must be in
// leaderboards.txt or made by FindOrCreateLeaderboard.
#include "Host/Steam/SteamApi.h"
#include "Host/Win32/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#define STEAM_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
struct Board
{
    std::string name;
    int32_t sort = 2; // 1 ascending (lower is better), 2 descending
    int32_t display = 1;
    struct Entry
    {
        uint64_t user;
        int32_t score;
        std::vector<int32_t> details;
    };
    std::vector<Entry> entries;
};

struct Downloaded
{
    std::vector<LeaderboardEntry_t> entries;
    std::vector<std::vector<int32_t>> details;
};

struct Pending
{
    bool isCall; // a call result (by handle) or a callback (by id)
    SteamAPICall_t call;
    int32_t id;
    bool ioFailure;
    std::vector<uint8_t> data;
};

// The leaderboard the app has set up on the platform.
constexpr struct
{
    const char* name;
    int32_t sort, display;
} kAppBoard{"Skarnhold Leaderboard", 2, 1};

// An interface under the one version string it answers to; any other version gets none.
template <typename Interface> Interface* Offer(const char* asked, const char* implemented, Interface* offered)
{
    return asked != nullptr && std::strcmp(asked, implemented) == 0 ? offered : nullptr;
}

class LocalClient;
LocalClient* g_Client = nullptr;
std::string g_Folder;
bool g_Running = false;
SteamAPIWarningMessageHook_t g_WarningHook = nullptr;

std::multimap<int32_t, CCallbackBase*> g_Callbacks;
std::map<SteamAPICall_t, CCallbackBase*> g_CallResults;
std::deque<Pending> g_Queue;
SteamAPICall_t g_NextCall = 1;

// Settings changed by tests through SteamLocal_Set.
int64_t g_StatsDelay = 0;
bool g_StatsFail = false;
int64_t g_IoFailures = 0;
int64_t g_ZeroHandles = 0;
int64_t g_StoreRefusals = 0;
int64_t g_StoreResult = 0; // 0: the result of writing the files

std::string PathOf(const std::string& name)
{
    return g_Folder + "/" + name;
}

// Messages about the folder's contents go to the warning hook; those from before the runner handed it over
// wait for it.
std::vector<std::string> g_UntoldWarnings;

void Warn(const std::string& text)
{
    const std::string line = "Steam client: " + text + "\n";
    if (g_WarningHook != nullptr)
        g_WarningHook(1, line.c_str());
    else
        g_UntoldWarnings.push_back(line);
}

// Whether every folder between the client's folder and the path is a folder of its own: one planted as a
// link (or a file in a folder's place) would lead out of it. A path outside the folder is not judged here; a
// folder not made yet holds nothing to lead anywhere.
bool InOwnFolders(const std::string& path)
{
    const std::string root = g_Folder + "/";
    if (path.compare(0, root.size(), root) != 0) return true;
    for (size_t cut = path.find('/', root.size()); cut != std::string::npos; cut = path.find('/', cut + 1))
    {
        const std::string folder = path.substr(0, cut);
        struct stat info{};
        if (lstat(folder.c_str(), &info) != 0) return errno == ENOENT;
        if (S_ISDIR(info.st_mode)) continue;
        Warn(folder + " is not a folder of the client's own; nothing in it is read or written");
        return false;
    }
    return true;
}

// lstat of a path whose folders are the client's own.
bool OwnStat(const std::string& path, struct stat* info)
{
    return InOwnFolders(path) && lstat(path.c_str(), info) == 0;
}

// Only a regular file of the folder is read: a link there is not followed (it may lead out of the folder),
// and a pipe or device is not waited on.
std::string ReadAll(const std::string& path, bool* found = nullptr)
{
    if (found != nullptr) *found = false;
    if (!InOwnFolders(path)) return std::string();
    std::vector<uint8_t> bytes;
    bool notRegular = false;
    const bool read = Host_ReadWholeFile(path.c_str(), true, bytes, &notRegular);
    const int error = errno;
    if (notRegular) Warn(path + " is not a regular file; it is not read");
    if (!read && !notRegular && error == ELOOP) Warn(path + " is a link; it is not read");
    if (found != nullptr) *found = read;
    return std::string(bytes.begin(), bytes.end());
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
    if (!InOwnFolders(path)) return false;
    if (Host_WriteFileAtomic(path.c_str(), bytes.data(), bytes.size())) return true;
    Warn(path + " could not be written: " + std::strerror(errno));
    return false;
}

bool g_LogRefusalTold = false;

// Appends only to a regular file of the folder: a link there is not followed, and a pipe or device is not
// waited on. The first refusal of a run is told.
void Log(const std::string& line)
{
    const std::string text = line + "\n";
    bool notRegular = false;
    std::FILE* file = Host_CreateRegularFile(PathOf("calls.log").c_str(), true, true, &notRegular);
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (written || g_LogRefusalTold) return;
    g_LogRefusalTold = true;
    const std::string refusal = notRegular ? "not a regular file of the folder" : std::strerror(errno);
    Warn("calls.log cannot be appended to (" + refusal + "); calls are not logged");
}

// A whole number that fits T; blanks around it are allowed, anything else in the text is not.
template <typename T> std::optional<T> WholeNumber(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    if (first == std::string::npos) return std::nullopt;
    T value{};
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A finite real that a single-precision float holds.
std::optional<double> FloatNumber(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    if (first == std::string::npos) return std::nullopt;
    double value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) ||
        std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return value;
}

// Persona names are kept as long as the high-score file keeps a name, cut at a character boundary.
constexpr size_t kPersonaNameMax = 256;

std::string PersonaName(const std::string& name, const char* source)
{
    if (name.size() <= kPersonaNameMax) return name;
    size_t cut = kPersonaNameMax;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    Warn(std::string("a persona name in ") + source + " of " + std::to_string(name.size()) + " bytes is cut to " +
         std::to_string(cut));
    return name.substr(0, cut);
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Names become file names and lines: no separators, no control characters, no leading dot.
bool SafeName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '.' || std::strlen(name) > 255) return false;
    for (const char* c = name; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20) return false;
    return true;
}

bool PlainName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > 127) return false;
    for (const char* c = name; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) <= 0x20) return false;
    return true;
}

template <typename Record> void QueueCallback(const Record& record)
{
    Pending pending{false, 0, Record::k_iCallback, false, {}};
    pending.data.resize(sizeof record);
    std::memcpy(pending.data.data(), &record, sizeof record);
    g_Queue.push_back(std::move(pending));
}

template <typename Record> SteamAPICall_t QueueCallResult(const Record& record)
{
    if (g_ZeroHandles > 0)
    {
        g_ZeroHandles -= 1;
        return 0;
    }
    const SteamAPICall_t call = g_NextCall++;
    Pending pending{true, call, Record::k_iCallback, false, {}};
    if (g_IoFailures > 0)
    {
        g_IoFailures -= 1;
        pending.ioFailure = true;
    }
    pending.data.resize(sizeof record);
    std::memcpy(pending.data.data(), &record, sizeof record);
    g_Queue.push_back(std::move(pending));
    return call;
}

class LocalClient final : public ISteamClient,
                          public ISteamUser,
                          public ISteamFriends,
                          public ISteamUtils,
                          public ISteamUserStats,
                          public ISteamApps,
                          public ISteamRemoteStorage,
                          public ISteamScreenshots,
                          public ISteamUGC
{
public:
    LocalClient()
    {
        for (const std::string& line : Split(ReadAll(PathOf("settings.txt")), '\n'))
        {
            const size_t blank = line.find(' ');
            if (blank != std::string::npos) Set(line.substr(0, blank), line.substr(blank + 1));
        }
        CheckSettings();
        for (const std::string& line : Split(ReadAll(PathOf("friends.txt")), '\n'))
        {
            const size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            const std::optional<uint64_t> user = WholeNumber<uint64_t>(line.substr(0, blank));
            if (user)
                m_Friends[*user] = PersonaName(line.substr(blank + 1), "friends.txt");
            else
                Warn("friends.txt: the user id of \"" + Shown(line) + "\" is not a 64-bit id; the line is left out");
        }
        m_AppId = Number<uint32_t>("app_id", 0);
        if (m_AppId == 0) m_AppId = AppIdBesideProgram();
        LoadBoards();
        mkdir(PathOf("cloud").c_str(), 0700);
    }

    void Set(const std::string& key, const std::string& value)
    {
        m_Settings[key] = key == "persona" ? PersonaName(value, "settings.txt") : value;
    }

    // ISteamClient. Each interface is offered only under the version this client implements, as a real
    // client answers none for a version it does not know.
    ISteamUser* GetISteamUser(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<ISteamUser>(v, "SteamUser018", this);
    }
    ISteamFriends* GetISteamFriends(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<ISteamFriends>(v, "SteamFriends015", this);
    }
    ISteamUtils* GetISteamUtils(HSteamPipe, const char* v) override
    {
        return Offer<ISteamUtils>(v, "SteamUtils007", this);
    }
    void* GetISteamMatchmaking(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "SteamMatchMaking009", &m_Opaque);
    }
    void* GetISteamMatchmakingServers(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "SteamMatchMakingServers002", &m_Opaque);
    }
    ISteamUserStats* GetISteamUserStats(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<ISteamUserStats>(v, "STEAMUSERSTATS_INTERFACE_VERSION011", this);
    }
    ISteamApps* GetISteamApps(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<ISteamApps>(v, "STEAMAPPS_INTERFACE_VERSION007", this);
    }
    void* GetISteamNetworking(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "SteamNetworking005", &m_Opaque);
    }
    ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<ISteamRemoteStorage>(v, "STEAMREMOTESTORAGE_INTERFACE_VERSION013", this);
    }
    ISteamScreenshots* GetISteamScreenshots(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<ISteamScreenshots>(v, "STEAMSCREENSHOTS_INTERFACE_VERSION002", this);
    }
    void* GetISteamHTTP(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMHTTP_INTERFACE_VERSION002", &m_Opaque);
    }
    void* GetISteamUnifiedMessages(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001", &m_Opaque);
    }
    void* GetISteamController(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "SteamController003", &m_Opaque);
    }
    ISteamUGC* GetISteamUGC(HSteamUser, HSteamPipe, const char* version) override;
    void* GetISteamAppList(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMAPPLIST_INTERFACE_VERSION001", &m_Opaque);
    }
    void* GetISteamMusic(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMMUSIC_INTERFACE_VERSION001", &m_Opaque);
    }
    void* GetISteamMusicRemote(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMMUSICREMOTE_INTERFACE_VERSION001", &m_Opaque);
    }
    void* GetISteamHTMLSurface(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMHTMLSURFACE_INTERFACE_VERSION_003", &m_Opaque);
    }
    void* GetISteamInventory(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMINVENTORY_INTERFACE_V001", &m_Opaque);
    }
    void* GetISteamVideo(HSteamUser, HSteamPipe, const char* v) override
    {
        return Offer<void>(v, "STEAMVIDEO_INTERFACE_V001", &m_Opaque);
    }
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override
    {
        g_WarningHook = hook;
        if (hook == nullptr) return;
        for (const std::string& line : g_UntoldWarnings)
            hook(1, line.c_str());
        g_UntoldWarnings.clear();
    }

    // ISteamUser.
    bool BLoggedOn() override { return Number<int64_t>("logged_on", 1) != 0; }
    uint64_t GetSteamID() override { return Number<uint64_t>("user_id", 76561197960265729ULL); }

    // ISteamFriends.
    const char* GetPersonaName() override { return Text("persona", "Player"); }
    const char* GetFriendPersonaName(uint64_t user) override
    {
        if (user == GetSteamID()) return GetPersonaName();
        const auto found = m_Friends.find(user);
        return found != m_Friends.end() ? found->second.c_str() : "[unknown]";
    }
    bool RequestUserInformation(uint64_t user, bool) override
    {
        return user != GetSteamID() && m_Friends.count(user) == 0;
    }
    void ActivateGameOverlay(const char* dialog) override { Log(std::string("ActivateGameOverlay ") + dialog); }
    void ActivateGameOverlayToUser(const char* dialog, uint64_t user) override
    {
        Log(std::string("ActivateGameOverlayToUser ") + dialog + " " + std::to_string(user));
    }
    void ActivateGameOverlayToWebPage(const char* url) override
    {
        Log(std::string("ActivateGameOverlayToWebPage ") + url);
    }
    void ActivateGameOverlayToStore(uint32_t app, int32_t flag) override
    {
        Log("ActivateGameOverlayToStore " + std::to_string(app) + " " + std::to_string(flag));
    }

    // ISteamUtils.
    uint32_t GetAppID() override { return m_AppId; }
    bool IsOverlayEnabled() override { return Number<int64_t>("overlay_enabled", 1) != 0; }

    // ISteamUserStats.
    bool RequestCurrentStats() override
    {
        if (!BLoggedOn()) return false;
        m_StatsAsked = true;
        m_RunsSinceAsked = 0;
        return true;
    }
    void DeliverStatsWhenDue()
    {
        if (!m_StatsAsked) return;
        if (m_RunsSinceAsked++ < g_StatsDelay) return;
        m_StatsAsked = false;
        if (!g_StatsFail) LoadStats();
        QueueCallback(UserStatsReceived_t{m_AppId, g_StatsFail ? STEAM_RESULT_FAIL : STEAM_RESULT_OK, GetSteamID()});
    }
    bool GetStat(const char* name, int32_t* value) override
    {
        const auto found = m_Stats.find(name != nullptr ? name : "");
        if (!m_StatsLoaded || found == m_Stats.end()) return false;
        // A float statistic read as an integer answers only when its whole part fits one.
        const double whole = std::trunc(found->second.value);
        if (!(whole >= -2147483648.0 && whole < 2147483648.0)) return false;
        *value = int32_t(whole);
        return true;
    }
    bool GetStat(const char* name, float* value) override
    {
        const auto found = m_Stats.find(name != nullptr ? name : "");
        if (!m_StatsLoaded || found == m_Stats.end()) return false;
        *value = float(found->second.value);
        return true;
    }
    bool SetStat(const char* name, int32_t value) override
    {
        if (!m_StatsLoaded || !PlainName(name)) return false;
        m_Stats[name] = {false, double(value)};
        Log(std::string("SetStat ") + name + " " + std::to_string(value));
        return true;
    }
    bool SetStat(const char* name, float value) override
    {
        if (!m_StatsLoaded || !PlainName(name)) return false;
        if (!std::isfinite(value))
        {
            Warn(std::string("SetStat ") + name + ": " + FloatText(value) + " is not a finite value; refused");
            return false;
        }
        m_Stats[name] = {true, double(value)};
        Log(std::string("SetStat ") + name + " " + FloatText(value));
        return true;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override
    {
        if (!m_StatsLoaded || !PlainName(name) || !(length > 0)) return false;
        const double rate = double(count) / length;
        if (!std::isfinite(rate) || std::fabs(rate) > double(std::numeric_limits<float>::max()))
        {
            Warn(std::string("UpdateAvgRateStat ") + name + ": the rate does not fit a float; refused");
            return false;
        }
        m_Stats[name] = {true, rate};
        Log(std::string("UpdateAvgRateStat ") + name);
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override
    {
        if (!m_StatsLoaded || !PlainName(name)) return false;
        *achieved = m_Achieved.count(name) != 0;
        return true;
    }
    bool SetAchievement(const char* name) override
    {
        if (!m_StatsLoaded || !PlainName(name)) return false;
        m_Achieved.insert(name);
        Log(std::string("SetAchievement ") + name);
        return true;
    }
    bool ClearAchievement(const char* name) override
    {
        if (!m_StatsLoaded || !PlainName(name)) return false;
        m_Achieved.erase(name);
        Log(std::string("ClearAchievement ") + name);
        return true;
    }
    bool StoreStats() override
    {
        if (!m_StatsLoaded) return false;
        if (g_StoreRefusals > 0)
        {
            g_StoreRefusals -= 1;
            Log("StoreStats refused");
            return false;
        }
        std::string stats;
        for (const auto& [name, stat] : m_Stats)
            stats += name + (stat.isFloat ? " f " + FloatText(float(stat.value)) : " i " + std::to_string(int32_t(stat.value))) + "\n";
        std::string achievements;
        for (const std::string& name : m_Achieved)
            achievements += name + "\n";
        const bool written = WriteAll(PathOf("stats.txt"), stats) && WriteAll(PathOf("achievements.txt"), achievements);
        Log("StoreStats");
        const int32_t stored = written ? STEAM_RESULT_OK : STEAM_RESULT_FAIL;
        QueueCallback(UserStatsStored_t{m_AppId, g_StoreResult != 0 ? int32_t(g_StoreResult) : stored});
        return true;
    }
    bool ResetAllStats(bool achievementsToo) override
    {
        if (!m_StatsLoaded) return false;
        m_Stats.clear();
        if (achievementsToo) m_Achieved.clear();
        Log(achievementsToo ? "ResetAllStats achievements" : "ResetAllStats");
        return true;
    }

    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override
    {
        return Find(name, true, sort, display);
    }
    SteamAPICall_t FindLeaderboard(const char* name) override { return Find(name, false, 2, 1); }
    const char* GetLeaderboardName(SteamLeaderboard_t board) override
    {
        return board >= 1 && board <= m_Boards.size() ? m_Boards[board - 1].name.c_str() : "";
    }
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t handle, int32_t kind, int32_t start,
                                              int32_t end) override
    {
        LeaderboardScoresDownloaded_t result{handle, 0, 0};
        if (handle >= 1 && handle <= m_Boards.size())
        {
            const std::vector<Board::Entry> ranked = Ranked(m_Boards[handle - 1]);
            // Ranks are worked out in 64 bits: a range may reach either end of the 32-bit numbers.
            const int64_t size = int64_t(ranked.size());
            int64_t first = 0;
            int64_t last = -1;
            if (kind == 0)
            {
                first = std::max<int64_t>(start, 1) - 1;
                last = std::min<int64_t>(end, size) - 1;
            }
            else if (kind == 1)
            {
                int64_t mine = -1;
                for (size_t i = 0; i < ranked.size(); ++i)
                    if (ranked[i].user == GetSteamID()) mine = int64_t(i);
                if (mine >= 0)
                {
                    first = std::max<int64_t>(mine + start, 0);
                    last = std::min<int64_t>(mine + end, size - 1);
                }
            }
            else
            {
                last = size - 1;
            }
            Downloaded downloaded;
            for (int64_t i = first; i <= last; ++i)
            {
                const Board::Entry& e = ranked[size_t(i)];
                // Among friends means the user and the users of friends.txt; each keeps its global rank.
                if (kind == 2 && e.user != GetSteamID() && m_Friends.count(e.user) == 0) continue;
                downloaded.entries.push_back({e.user, int32_t(i + 1), e.score, int32_t(e.details.size()), 0});
                downloaded.details.push_back(e.details);
            }
            result.m_hSteamLeaderboardEntries = m_Downloads.size() + 1;
            result.m_cEntryCount = int32_t(downloaded.entries.size());
            m_Downloads.push_back(std::move(downloaded));
        }
        Log("DownloadLeaderboardEntries " + std::string(GetLeaderboardName(handle)) + " " + std::to_string(kind));
        return QueueCallResult(result);
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t handle, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t maxDetails) override
    {
        if (handle < 1 || handle > m_Downloads.size()) return false;
        const Downloaded& d = m_Downloads[handle - 1];
        if (index < 0 || size_t(index) >= d.entries.size()) return false;
        *entry = d.entries[size_t(index)];
        const std::vector<int32_t>& words = d.details[size_t(index)];
        for (int32_t i = 0; details != nullptr && i < maxDetails && size_t(i) < words.size(); ++i)
            details[i] = words[size_t(i)];
        return true;
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t handle, int32_t, int32_t score, const int32_t* details,
                                          int32_t count) override
    {
        LeaderboardScoreUploaded_t result{0, handle, score, 0, 0, 0};
        if (handle >= 1 && handle <= m_Boards.size() && count >= 0 && count <= 64)
        {
            Board& board = m_Boards[handle - 1];
            const uint64_t me = GetSteamID();
            auto mine = std::find_if(board.entries.begin(), board.entries.end(),
                                     [me](const Board::Entry& e) { return e.user == me; });
            result.m_bSuccess = 1;
            const bool better = mine == board.entries.end() ||
                                (board.sort == 1 ? score < mine->score : score > mine->score);
            if (better)
            {
                const std::vector<Board::Entry> before = board.entries;
                std::vector<int32_t> words(details, details + (details != nullptr ? count : 0));
                if (mine == board.entries.end())
                    board.entries.push_back({me, score, words});
                else
                    *mine = {me, score, words};
                // A score that was not stored was not taken: the board keeps the one it held.
                if (SaveBoards())
                {
                    result.m_bScoreChanged = 1;
                }
                else
                {
                    board.entries = before;
                    result.m_bSuccess = 0;
                }
            }
            Log("UploadLeaderboardScore " + board.name + " " + std::to_string(score));
        }
        return QueueCallResult(result);
    }

    // ISteamApps.
    const char* GetCurrentGameLanguage() override { return Text("language", "english"); }
    const char* GetAvailableGameLanguages() override { return Text("languages", "english"); }

    // ISteamRemoteStorage.
    bool FileWrite(const char* name, const void* data, int32_t size) override
    {
        if (!SafeName(name) || size < 0 || (data == nullptr && size > 0)) return false;
        // The file's old contents give their room back; the others keep theirs.
        const bool fits = int64_t(size) <= int64_t(QuotaTotal()) - CloudUsed(name);
        const bool ok =
            fits && WriteAll(CloudPath(name), std::string(static_cast<const char*>(data), size_t(size)));
        Log(std::string("FileWrite ") + name + " " + std::to_string(size));
        return ok;
    }
    int32_t FileRead(const char* name, void* data, int32_t size) override
    {
        if (!SafeName(name) || size <= 0) return 0;
        bool found = false;
        const std::string bytes = ReadAll(CloudPath(name), &found);
        if (!found) return 0;
        const int32_t n = std::min<int32_t>(size, int32_t(bytes.size()));
        std::memcpy(data, bytes.data(), size_t(n));
        return n;
    }
    bool FileForget(const char* name) override { return SafeName(name) && FileExists(name); }
    bool FileDelete(const char* name) override
    {
        if (!SafeName(name)) return false;
        Log(std::string("FileDelete ") + name);
        return InOwnFolders(CloudPath(name)) && std::remove(CloudPath(name).c_str()) == 0;
    }
    SteamAPICall_t FileShare(const char* name) override
    {
        RemoteStorageFileShareResult_t result{};
        result.m_eResult = FileExists(name) ? STEAM_RESULT_OK : STEAM_RESULT_FILE_NOT_FOUND;
        result.m_hFile = result.m_eResult == STEAM_RESULT_OK ? std::hash<std::string>()(name) | 1 : 0;
        if (name != nullptr) std::snprintf(result.m_rgchFilename, sizeof result.m_rgchFilename, "%s", name);
        Log(std::string("FileShare ") + (name != nullptr ? name : ""));
        return QueueCallResult(result);
    }
    bool SetSyncPlatforms(const char* name, int32_t) override { return FileExists(name); }
    bool FileExists(const char* name) override
    {
        struct stat info{};
        return SafeName(name) && OwnStat(CloudPath(name), &info) && S_ISREG(info.st_mode);
    }
    bool FilePersisted(const char* name) override { return FileExists(name); }
    int32_t GetFileSize(const char* name) override
    {
        struct stat info{};
        if (!SafeName(name) || !OwnStat(CloudPath(name), &info) || !S_ISREG(info.st_mode)) return 0;
        return int32_t(std::min<off_t>(info.st_size, INT32_MAX));
    }
    bool GetQuota(int32_t* total, int32_t* available) override
    {
        *total = QuotaTotal();
        *available = int32_t(std::max<int64_t>(0, int64_t(*total) - CloudUsed(nullptr)));
        return true;
    }
    bool IsCloudEnabledForAccount() override { return Number<int64_t>("cloud_account", 1) != 0; }
    bool IsCloudEnabledForApp() override { return Number<int64_t>("cloud_app", 1) != 0; }
    SteamAPICall_t PublishWorkshopFile(const char* file, const char*, uint32_t, const char* title, const char*,
                                       int32_t, const void*, int32_t) override
    {
        RemoteStoragePublishFileResult_t result{};
        result.m_eResult = FileExists(file) ? STEAM_RESULT_OK : STEAM_RESULT_FILE_NOT_FOUND;
        result.m_nPublishedFileId = result.m_eResult == STEAM_RESULT_OK ? ++m_Published : 0;
        Log(std::string("PublishWorkshopFile ") + (file != nullptr ? file : "") + " " + (title != nullptr ? title : ""));
        return QueueCallResult(result);
    }
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t, const char*, uint32_t) override;

    // ISteamScreenshots.
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char*, int32_t width, int32_t height) override
    {
        Log(std::string("AddScreenshotToLibrary ") + (file != nullptr ? file : "") + " " + std::to_string(width) +
            "x" + std::to_string(height));
        return ++m_Screenshots;
    }
    void HookScreenshots(bool hook) override { m_ScreenshotsHooked = hook; }


    // ISteamUGC.
    UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t account, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                                               uint32_t page) override
    {
        return NewQuery(account, page);
    }
    UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t, int32_t, uint32_t, uint32_t, uint32_t page) override
    {
        return NewQuery(0, page);
    }
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t handle) override
    {
        SteamUGCQueryCompleted_t result{handle, STEAM_RESULT_FAIL, 0, 0, 0};
        const auto found = m_Queries.find(handle);
        if (found != m_Queries.end())
        {
            Query& query = found->second;
            query.results.clear();
            for (const Item& item : LoadItems())
            {
                if (query.account != 0 && uint32_t(item.owner) != query.account) continue;
                if (!query.search.empty() && item.title.find(query.search) == std::string::npos) continue;
                bool tagsMatch = query.required.empty() || !query.matchAny;
                for (const std::string& tag : query.required)
                {
                    const bool has = ("," + item.tags + ",").find("," + tag + ",") != std::string::npos;
                    tagsMatch = query.matchAny ? (tagsMatch || has) : (tagsMatch && has);
                }
                for (const std::string& tag : query.excluded)
                    if (("," + item.tags + ",").find("," + tag + ",") != std::string::npos) tagsMatch = false;
                if (tagsMatch) query.results.push_back(item);
            }
            result.m_eResult = STEAM_RESULT_OK;
            result.m_unTotalMatchingResults = uint32_t(query.results.size());
            // Fifty a page, pages from 1.
            const size_t first = size_t(std::max<uint32_t>(query.page, 1) - 1) * 50;
            std::vector<Item> page;
            for (size_t i = first; i < query.results.size() && i < first + 50; ++i)
                page.push_back(query.results[i]);
            query.results = query.totalOnly ? std::vector<Item>() : page;
            result.m_unNumResultsReturned = uint32_t(query.results.size());
        }
        Log("SendQueryUGCRequest");
        return QueueCallResult(result);
    }
    bool GetQueryUGCResult(UGCQueryHandle_t handle, uint32_t index, SteamUGCDetails_t* details) override
    {
        const auto found = m_Queries.find(handle);
        if (found == m_Queries.end() || index >= found->second.results.size()) return false;
        Fill(found->second.results[index], details);
        return true;
    }
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t handle) override { return m_Queries.erase(handle) != 0; }
    bool AddRequiredTag(UGCQueryHandle_t handle, const char* tag) override
    {
        return WithQuery(handle, [tag](Query& q) { q.required.push_back(tag != nullptr ? tag : ""); });
    }
    bool AddExcludedTag(UGCQueryHandle_t handle, const char* tag) override
    {
        return WithQuery(handle, [tag](Query& q) { q.excluded.push_back(tag != nullptr ? tag : ""); });
    }
    bool SetReturnLongDescription(UGCQueryHandle_t handle, bool) override
    {
        return WithQuery(handle, [](Query&) {});
    }
    bool SetReturnTotalOnly(UGCQueryHandle_t handle, bool value) override
    {
        return WithQuery(handle, [value](Query& q) { q.totalOnly = value; });
    }
    bool SetAllowCachedResponse(UGCQueryHandle_t handle, uint32_t) override
    {
        return WithQuery(handle, [](Query&) {});
    }
    bool SetCloudFileNameFilter(UGCQueryHandle_t handle, const char*) override
    {
        return WithQuery(handle, [](Query&) {});
    }
    bool SetMatchAnyTag(UGCQueryHandle_t handle, bool value) override
    {
        return WithQuery(handle, [value](Query& q) { q.matchAny = value; });
    }
    bool SetSearchText(UGCQueryHandle_t handle, const char* text) override
    {
        return WithQuery(handle, [text](Query& q) { q.search = text != nullptr ? text : ""; });
    }
    bool SetRankedByTrendDays(UGCQueryHandle_t handle, uint32_t) override
    {
        return WithQuery(handle, [](Query&) {});
    }
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t id, uint32_t) override
    {
        SteamUGCRequestUGCDetailsResult_t result{};
        result.m_details.m_nPublishedFileId = id;
        result.m_details.m_eResult = STEAM_RESULT_FILE_NOT_FOUND;
        for (const Item& item : LoadItems())
            if (item.id == id) Fill(item, &result.m_details);
        return QueueCallResult(result);
    }
    SteamAPICall_t CreateItem(uint32_t, int32_t fileType) override
    {
        std::vector<Item> items = LoadItems();
        PublishedFileId_t id = 1000;
        for (const Item& item : items)
            id = std::max(id, item.id + 1);
        items.push_back({id, GetSteamID(), 2, fileType, "", "", ""});
        // An item whose record was not stored is not made: its id would be handed out again.
        const bool saved = SaveItems(items);
        Log("CreateItem " + std::to_string(id));
        return QueueCallResult(saved ? CreateItemResult_t{STEAM_RESULT_OK, id, 0}
                                     : CreateItemResult_t{STEAM_RESULT_FAIL, 0, 0});
    }
    UGCUpdateHandle_t StartItemUpdate(uint32_t, PublishedFileId_t id) override
    {
        const UGCUpdateHandle_t handle = ++m_LastHandle;
        m_Updates[handle].item = id;
        return handle;
    }
    bool SetItemTitle(UGCUpdateHandle_t handle, const char* title) override
    {
        return WithUpdate(handle, [title](Update& u) { u.title = Flat(title); });
    }
    bool SetItemDescription(UGCUpdateHandle_t handle, const char* description) override
    {
        return WithUpdate(handle, [description](Update& u) { u.description = Flat(description); });
    }
    bool SetItemVisibility(UGCUpdateHandle_t handle, int32_t visibility) override
    {
        return WithUpdate(handle, [visibility](Update& u) { u.visibility = visibility; });
    }
    bool SetItemTags(UGCUpdateHandle_t handle, const SteamParamStringArray_t* tags) override
    {
        if (tags == nullptr || tags->m_nNumStrings < 0) return false;
        std::string joined;
        for (int32_t i = 0; i < tags->m_nNumStrings; ++i)
            joined += (i > 0 ? "," : "") + Flat(tags->m_ppStrings[i]);
        Log("SetItemTags " + joined);
        return WithUpdate(handle, [&joined](Update& u) { u.tags = joined; });
    }
    bool SetItemContent(UGCUpdateHandle_t handle, const char* folder) override
    {
        Log(std::string("SetItemContent ") + (folder != nullptr ? folder : ""));
        return WithUpdate(handle, [](Update&) {});
    }
    bool SetItemPreview(UGCUpdateHandle_t handle, const char* file) override
    {
        Log(std::string("SetItemPreview ") + (file != nullptr ? file : ""));
        return WithUpdate(handle, [](Update&) {});
    }
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t handle, const char*) override
    {
        SubmitItemUpdateResult_t result{STEAM_RESULT_FILE_NOT_FOUND, 0};
        const auto found = m_Updates.find(handle);
        if (found != m_Updates.end())
        {
            Update& update = found->second;
            std::vector<Item> items = LoadItems();
            for (Item& item : items)
                if (item.id == update.item)
                {
                    if (update.title) item.title = *update.title;
                    if (update.description) item.description = *update.description;
                    if (update.visibility) item.visibility = *update.visibility;
                    if (update.tags) item.tags = *update.tags;
                    result.m_eResult = STEAM_RESULT_OK;
                }
            if (result.m_eResult == STEAM_RESULT_OK && !SaveItems(items)) result.m_eResult = STEAM_RESULT_FAIL;
            update.submitted = true;
            Log("SubmitItemUpdate " + std::to_string(update.item));
        }
        return QueueCallResult(result);
    }
    int32_t GetItemUpdateProgress(UGCUpdateHandle_t handle, uint64_t* processed, uint64_t* total) override
    {
        *processed = 0;
        *total = 0;
        const auto found = m_Updates.find(handle);
        return found == m_Updates.end() || found->second.submitted ? 0 : 1;
    }
    SteamAPICall_t SubscribeItem(PublishedFileId_t id) override { return Subscription(id, true); }
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t id) override { return Subscription(id, false); }
    uint32_t GetNumSubscribedItems() override { return uint32_t(Subscribed().size()); }
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) override
    {
        const std::vector<PublishedFileId_t> ids = Subscribed();
        uint32_t n = 0;
        for (; n < maxEntries && n < ids.size(); ++n)
            items[n] = ids[n];
        return n;
    }
    uint32_t GetItemState(PublishedFileId_t id) override
    {
        uint32_t state = 0;
        for (PublishedFileId_t s : Subscribed())
            if (s == id) state |= STEAM_ITEM_STATE_SUBSCRIBED;
        // A link in place of an item's folder is not an installed item: the runner opens that folder to the game.
        struct stat info{};
        if (OwnStat(ContentFolder(id), &info) && S_ISDIR(info.st_mode)) state |= STEAM_ITEM_STATE_INSTALLED;
        return state;
    }
    bool GetItemInstallInfo(PublishedFileId_t id, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                            uint32_t* timeStamp) override
    {
        struct stat info{};
        const std::string path = ContentFolder(id);
        if (!OwnStat(path, &info) || !S_ISDIR(info.st_mode) || folderSize == 0) return false;
        *sizeOnDisk = uint64_t(info.st_size);
        *timeStamp = uint32_t(info.st_mtime);
        std::snprintf(folder, folderSize, "%s", path.c_str());
        return true;
    }
    bool GetItemDownloadInfo(PublishedFileId_t id, uint64_t* downloaded, uint64_t* total) override
    {
        if ((GetItemState(id) & STEAM_ITEM_STATE_SUBSCRIBED) == 0) return false;
        *downloaded = 0;
        *total = 0;
        return true;
    }
    // Makes an item installed during the run, as the client does when a download ends.
    void Install(PublishedFileId_t id)
    {
        mkdir(PathOf("workshop/content").c_str(), 0700);
        mkdir(ContentFolder(id).c_str(), 0700);
        QueueCallback(ItemInstalled_t{m_AppId, id});
    }

private:
    struct Item
    {
        PublishedFileId_t id;
        uint64_t owner;
        int32_t visibility;
        int32_t fileType;
        std::string title;
        std::string description;
        std::string tags;
    };
    struct Query
    {
        uint32_t account = 0;
        uint32_t page = 1;
        bool matchAny = false;
        bool totalOnly = false;
        std::string search;
        std::vector<std::string> required;
        std::vector<std::string> excluded;
        std::vector<Item> results;
    };
    struct Update
    {
        PublishedFileId_t item = 0;
        bool submitted = false;
        std::optional<std::string> title;
        std::optional<std::string> description;
        std::optional<int32_t> visibility;
        std::optional<std::string> tags;
    };

    static std::string Flat(const char* text)
    {
        std::string flat = text != nullptr ? text : "";
        for (char& c : flat)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        return flat;
    }
    static std::string ContentFolder(PublishedFileId_t id) { return PathOf("workshop/content/") + std::to_string(id); }

    std::vector<Item> LoadItems() const
    {
        std::vector<Item> items;
        for (const std::string& line : Split(ReadAll(PathOf("workshop/items.txt")), '\n'))
        {
            std::vector<std::string> parts = Split(line, '\t');
            if (parts.size() < 4) continue;
            parts.resize(7);
            const std::optional<uint64_t> id = WholeNumber<uint64_t>(parts[0]);
            const std::optional<uint64_t> owner = WholeNumber<uint64_t>(parts[1]);
            const std::optional<int32_t> visibility = WholeNumber<int32_t>(parts[2]);
            const std::optional<int32_t> fileType = WholeNumber<int32_t>(parts[3]);
            if (!id || !owner || !visibility || !fileType)
            {
                Warn("workshop/items.txt: \"" + Shown(line) + "\" holds a number its field cannot keep; the item is left out");
                continue;
            }
            items.push_back({*id, *owner, *visibility, *fileType, parts[4], parts[5], parts[6]});
        }
        return items;
    }
    bool SaveItems(const std::vector<Item>& items) const
    {
        mkdir(PathOf("workshop").c_str(), 0700);
        std::string text;
        for (const Item& i : items)
            text += std::to_string(i.id) + "\t" + std::to_string(i.owner) + "\t" + std::to_string(i.visibility) + "\t" +
                    std::to_string(i.fileType) + "\t" + i.title + "\t" + i.description + "\t" + i.tags + "\n";
        return WriteAll(PathOf("workshop/items.txt"), text);
    }
    std::vector<PublishedFileId_t> Subscribed() const
    {
        std::vector<PublishedFileId_t> ids;
        for (const std::string& line : Split(ReadAll(PathOf("workshop/subscribed.txt")), '\n'))
        {
            if (line.empty()) continue;
            if (const std::optional<uint64_t> id = WholeNumber<uint64_t>(line))
                ids.push_back(*id);
            else
                Warn("workshop/subscribed.txt: \"" + Shown(line) + "\" is not an item id; it is left out");
        }
        return ids;
    }
    SteamAPICall_t Subscription(PublishedFileId_t id, bool subscribe)
    {
        std::vector<PublishedFileId_t> ids = Subscribed();
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (subscribe) ids.push_back(id);
        std::string text;
        for (PublishedFileId_t s : ids)
            text += std::to_string(s) + "\n";
        mkdir(PathOf("workshop").c_str(), 0700);
        const bool saved = WriteAll(PathOf("workshop/subscribed.txt"), text);
        Log((subscribe ? "SubscribeItem " : "UnsubscribeItem ") + std::to_string(id));
        // A change that was not stored did not happen: no notice of it, and the call fails.
        const int32_t code = saved ? STEAM_RESULT_OK : STEAM_RESULT_FAIL;
        if (subscribe)
        {
            if (saved) QueueCallback(RemoteStoragePublishedFileSubscribed_t{id, m_AppId});
            return QueueCallResult(RemoteStorageSubscribePublishedFileResult_t{code, id});
        }
        if (saved) QueueCallback(RemoteStoragePublishedFileUnsubscribed_t{id, m_AppId});
        return QueueCallResult(RemoteStorageUnsubscribePublishedFileResult_t{code, id});
    }
    UGCQueryHandle_t NewQuery(uint32_t account, uint32_t page)
    {
        const UGCQueryHandle_t handle = ++m_LastHandle;
        m_Queries[handle].account = account;
        m_Queries[handle].page = page;
        return handle;
    }
    template <typename Change> bool WithQuery(UGCQueryHandle_t handle, Change change)
    {
        const auto found = m_Queries.find(handle);
        if (found == m_Queries.end()) return false;
        change(found->second);
        return true;
    }
    template <typename Change> bool WithUpdate(UGCUpdateHandle_t handle, Change change)
    {
        const auto found = m_Updates.find(handle);
        if (found == m_Updates.end() || found->second.submitted) return false;
        change(found->second);
        return true;
    }
    void Fill(const Item& item, SteamUGCDetails_t* d) const
    {
        std::memset(d, 0, sizeof *d);
        d->m_nPublishedFileId = item.id;
        d->m_eResult = STEAM_RESULT_OK;
        d->m_eFileType = item.fileType;
        d->m_nCreatorAppID = m_AppId;
        d->m_nConsumerAppID = m_AppId;
        std::snprintf(d->m_rgchTitle, sizeof d->m_rgchTitle, "%s", item.title.c_str());
        std::snprintf(d->m_rgchDescription, sizeof d->m_rgchDescription, "%s", item.description.c_str());
        d->m_ulSteamIDOwner = item.owner;
        d->m_eVisibility = item.visibility;
        d->m_bAcceptedForUse = 1;
        d->m_bTagsTruncated = item.tags.size() >= sizeof d->m_rgchTags ? 1 : 0;
        std::snprintf(d->m_rgchTags, sizeof d->m_rgchTags, "%s", item.tags.c_str());
        d->m_hFile = item.id << 8;
        d->m_flScore = 0.5f;
    }

    std::map<UGCQueryHandle_t, Query> m_Queries;
    std::map<UGCUpdateHandle_t, Update> m_Updates;
    uint64_t m_LastHandle = 0;

    struct Stat
    {
        bool isFloat;
        double value;
    };

    template <typename T> T Number(const char* key, T fallback) const
    {
        const auto found = m_Settings.find(key);
        return found != m_Settings.end() ? WholeNumber<T>(found->second).value_or(fallback) : fallback;
    }
    // A number of settings.txt that its type cannot hold is dropped, so that the default answers for it.
    void CheckSettings()
    {
        const struct
        {
            const char* key;
            bool (*fits)(const std::string&);
        } numbers[] = {
            {"logged_on", [](const std::string& t) { return WholeNumber<int64_t>(t).has_value(); }},
            {"overlay_enabled", [](const std::string& t) { return WholeNumber<int64_t>(t).has_value(); }},
            {"cloud_app", [](const std::string& t) { return WholeNumber<int64_t>(t).has_value(); }},
            {"cloud_account", [](const std::string& t) { return WholeNumber<int64_t>(t).has_value(); }},
            {"user_id", [](const std::string& t) { return WholeNumber<uint64_t>(t).has_value(); }},
            {"app_id", [](const std::string& t) { return WholeNumber<uint32_t>(t).has_value(); }},
            {"quota_total", [](const std::string& t) { return WholeNumber<int32_t>(t).has_value(); }},
        };
        for (const auto& number : numbers)
        {
            const auto found = m_Settings.find(number.key);
            if (found == m_Settings.end() || number.fits(found->second)) continue;
            Warn(std::string("settings.txt: ") + number.key + " \"" + Shown(found->second) +
                 "\" does not fit its type; the default is used");
            m_Settings.erase(found);
        }
    }
    // A piece of a file's line as a message shows it: a long one is cut.
    static std::string Shown(const std::string& text)
    {
        return text.size() <= 64 ? text : text.substr(0, 64) + "...";
    }
    const char* Text(const char* key, const char* fallback) const
    {
        const auto found = m_Settings.find(key);
        return found != m_Settings.end() ? found->second.c_str() : fallback;
    }
    static std::string FloatText(float value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", double(value));
        return text;
    }
    static std::string CloudPath(const char* name) { return PathOf("cloud") + "/" + name; }
    int32_t QuotaTotal() const { return Number<int32_t>("quota_total", 100 * 1024 * 1024); }
    // The bytes the cloud's files take, but for the file named (null: every file).
    static int64_t CloudUsed(const char* except)
    {
        const std::string folder = PathOf("cloud");
        struct stat info{};
        if (!OwnStat(folder, &info) || !S_ISDIR(info.st_mode)) return 0;
        DIR* listing = opendir(folder.c_str());
        if (listing == nullptr) return 0;
        int64_t used = 0;
        while (const dirent* entry = readdir(listing))
        {
            if (!SafeName(entry->d_name) || (except != nullptr && std::strcmp(entry->d_name, except) == 0)) continue;
            if (lstat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                used += int64_t(info.st_size);
        }
        closedir(listing);
        return used;
    }

    static uint32_t AppIdBesideProgram()
    {
        char program[4096];
        const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
        if (n <= 0) return 0;
        program[n] = '\0';
        std::string folder(program);
        folder.resize(folder.rfind('/'));
        return WholeNumber<uint32_t>(ReadAll(folder + "/steam_appid.txt")).value_or(0);
    }

    void LoadStats()
    {
        m_Stats.clear();
        m_Achieved.clear();
        for (const std::string& line : Split(ReadAll(PathOf("stats.txt")), '\n'))
        {
            const std::vector<std::string> parts = Split(line, ' ');
            if (parts.size() != 3) continue;
            // Integer statistics are 32-bit integers and the others single-precision floats.
            std::optional<double> value;
            if (parts[1] == "i")
                value = WholeNumber<int32_t>(parts[2]);
            else if (parts[1] == "f")
                value = FloatNumber(parts[2]);
            if (value)
                m_Stats[parts[0]] = {parts[1] == "f", *value};
            else
                Warn("stats.txt: \"" + Shown(line) + "\" is not a 32-bit integer (i) or a finite float (f); the "
                     "statistic is left out");
        }
        for (const std::string& line : Split(ReadAll(PathOf("achievements.txt")), '\n'))
            if (!line.empty()) m_Achieved.insert(line);
        m_StatsLoaded = true;
    }

    void LoadBoards()
    {
        std::vector<std::pair<std::string, Board::Entry>> entries;
        for (const std::string& line : Split(ReadAll(PathOf("leaderboards.txt")), '\n'))
        {
            const std::vector<std::string> parts = Split(line, '\t');
            if (parts.size() < 4 || (parts[0] != "B" && parts[0] != "E")) continue;
            const auto refuse = [&line] {
                Warn("leaderboards.txt: \"" + Shown(line) + "\" holds a number its field cannot keep; the line is left out");
            };
            if (parts[0] == "B")
            {
                const std::optional<int32_t> sort = WholeNumber<int32_t>(parts[2]);
                const std::optional<int32_t> display = WholeNumber<int32_t>(parts[3]);
                const bool known = std::any_of(m_Boards.begin(), m_Boards.end(),
                                               [&parts](const Board& board) { return board.name == parts[1]; });
                // A board is kept once: its entries lines would go to each copy and be written back once per copy.
                if (known)
                    Warn("leaderboards.txt: the board \"" + Shown(parts[1]) +
                         "\" is named again; the line is left out");
                else if (!sort || !display)
                    refuse();
                else
                    m_Boards.push_back({parts[1], *sort, *display, {}});
                continue;
            }
            const std::optional<uint64_t> user = WholeNumber<uint64_t>(parts[2]);
            const std::optional<int32_t> score = WholeNumber<int32_t>(parts[3]);
            Board::Entry entry{user.value_or(0), score.value_or(0), {}};
            bool whole = user && score;
            if (parts.size() >= 5)
                for (const std::string& word : Split(parts[4], ','))
                {
                    // A blank field (the line end of another system among them) holds no word.
                    if (word.find_first_not_of(" \t\r") == std::string::npos) continue;
                    const std::optional<int32_t> detail = WholeNumber<int32_t>(word);
                    whole = whole && detail;
                    entry.details.push_back(detail.value_or(0));
                }
            if (!whole)
            {
                refuse();
                continue;
            }
            entries.emplace_back(line, entry);
        }
        // An entry goes to its board wherever the board's line stands.
        for (const auto& [line, entry] : entries)
        {
            const std::string board = Split(line, '\t')[1];
            const auto found = std::find_if(m_Boards.begin(), m_Boards.end(),
                                            [&board](const Board& b) { return b.name == board; });
            if (found != m_Boards.end())
                found->entries.push_back(entry);
            else
                Warn("leaderboards.txt: \"" + Shown(line) + "\" names no board; the line is left out");
        }
    }

    bool SaveBoards()
    {
        std::string text;
        for (const Board& board : m_Boards)
        {
            text += "B\t" + board.name + "\t" + std::to_string(board.sort) + "\t" + std::to_string(board.display) + "\n";
            for (const Board::Entry& e : board.entries)
            {
                text += "E\t" + board.name + "\t" + std::to_string(e.user) + "\t" + std::to_string(e.score) + "\t";
                for (size_t i = 0; i < e.details.size(); ++i)
                    text += (i > 0 ? "," : "") + std::to_string(e.details[i]);
                text += "\n";
            }
        }
        return WriteAll(PathOf("leaderboards.txt"), text);
    }

    static std::vector<Board::Entry> Ranked(const Board& board)
    {
        std::vector<Board::Entry> ranked = board.entries;
        std::stable_sort(ranked.begin(), ranked.end(), [&board](const Board::Entry& a, const Board::Entry& b) {
            return board.sort == 1 ? a.score < b.score : a.score > b.score;
        });
        return ranked;
    }

    SteamAPICall_t Find(const char* name, bool create, int32_t sort, int32_t display)
    {
        LeaderboardFindResult_t result{0, 0};
        const bool usable = name != nullptr && name[0] != '\0' && std::strlen(name) < 128 &&
                            std::strpbrk(name, "\t\r\n") == nullptr;
        for (size_t i = 0; usable && i < m_Boards.size(); ++i)
            if (m_Boards[i].name == name) result = {i + 1, 1};
        const bool appBoard = usable && std::strcmp(name, kAppBoard.name) == 0;
        if (usable && result.m_bLeaderboardFound == 0 && (create || appBoard))
        {
            if (appBoard)
            {
                sort = kAppBoard.sort;
                display = kAppBoard.display;
            }
            m_Boards.push_back({name, sort, display, {}});
            // A board made by the game whose record was not stored is not made; the app's own board is there
            // whether or not the file could take it.
            if (SaveBoards() || appBoard)
                result = {m_Boards.size(), 1};
            else
                m_Boards.pop_back();
        }
        Log(std::string(create ? "FindOrCreateLeaderboard " : "FindLeaderboard ") + (name != nullptr ? name : ""));
        return QueueCallResult(result);
    }

    std::map<std::string, std::string> m_Settings;
    std::map<uint64_t, std::string> m_Friends;
    std::map<std::string, Stat> m_Stats;
    std::set<std::string> m_Achieved;
    std::vector<Board> m_Boards;
    std::vector<Downloaded> m_Downloads;
    uint32_t m_AppId = 0;
    bool m_StatsAsked = false;
    bool m_StatsLoaded = false;
    int64_t m_RunsSinceAsked = 0;
    uint64_t m_Published = 0;
    ScreenshotHandle m_Screenshots = 0;
    bool m_ScreenshotsHooked = false;
    int m_Opaque = 0;
};

ISteamUGC* LocalClient::GetISteamUGC(HSteamUser, HSteamPipe, const char* version)
{
    return Offer<ISteamUGC>(version, "STEAMUGC_INTERFACE_VERSION007", this);
}

// The shared file of the handle, copied to the location the runner names.
SteamAPICall_t LocalClient::UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t)
{
    RemoteStorageDownloadUGCResult_t result{};
    result.m_hFile = content;
    result.m_nAppID = m_AppId;
    bool found = false;
    const std::string bytes = ReadAll(PathOf("workshop/files/") + std::to_string(content), &found);
    result.m_eResult = found && location != nullptr && WriteAll(location, bytes) ? STEAM_RESULT_OK
                                                                                 : STEAM_RESULT_FILE_NOT_FOUND;
    result.m_nSizeInBytes = int32_t(bytes.size());
    std::snprintf(result.m_pchFileName, sizeof result.m_pchFileName, "%s", std::to_string(content).c_str());
    Log("UGCDownloadToLocation " + std::to_string(content));
    return QueueCallResult(result);
}
} // namespace

STEAM_EXPORT bool SteamAPI_Init()
{
    return false;
}

STEAM_EXPORT bool SteamAPI_InitSafe()
{
    if (g_Running) return true;
    const char* folder = std::getenv("SKARNHOLD_STEAM_DIR");
    struct stat info{};
    if (folder == nullptr || folder[0] != '/' || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    g_Folder = folder;
    // A cloud file whose write the end of an earlier process cut off left its temporary: it holds no file of
    // the cloud, and its bytes would be taken from the quota on every run.
    Host_RemoveStaleTemporaries(PathOf("cloud").c_str());
    g_Client = new LocalClient();
    g_Running = true;
    return true;
}

STEAM_EXPORT ISteamClient* SteamClient()
{
    return g_Running ? g_Client : nullptr;
}

STEAM_EXPORT void SteamAPI_RunCallbacks()
{
    if (!g_Running) return;
    g_Client->DeliverStatsWhenDue();
    // Only what was due when the run began: results made by the handlers come at the next run.
    std::deque<Pending> due;
    due.swap(g_Queue);
    for (Pending& pending : due)
    {
        if (pending.isCall)
        {
            const auto found = g_CallResults.find(pending.call);
            if (found == g_CallResults.end()) continue;
            CCallbackBase* handler = found->second;
            g_CallResults.erase(found);
            handler->Run(pending.data.data(), pending.ioFailure, pending.call);
            continue;
        }
        std::vector<CCallbackBase*> listeners;
        const auto [first, last] = g_Callbacks.equal_range(pending.id);
        for (auto it = first; it != last; ++it)
            listeners.push_back(it->second);
        for (CCallbackBase* listener : listeners)
        {
            bool stillThere = false;
            const auto [a, b] = g_Callbacks.equal_range(pending.id);
            for (auto it = a; it != b; ++it)
                stillThere = stillThere || it->second == listener;
            if (stillThere) listener->Run(pending.data.data());
        }
    }
}

STEAM_EXPORT void SteamAPI_Shutdown()
{
    if (!g_Running) return;
    delete g_Client;
    g_Client = nullptr;
    g_Running = false;
    g_Queue.clear();
    g_Callbacks.clear();
    g_CallResults.clear();
    g_WarningHook = nullptr;
    g_UntoldWarnings.clear();
    g_LogRefusalTold = false;
    g_StatsDelay = 0;
    g_StatsFail = false;
    g_IoFailures = 0;
    g_ZeroHandles = 0;
    g_StoreRefusals = 0;
    g_StoreResult = 0;
}

STEAM_EXPORT HSteamUser SteamAPI_GetHSteamUser()
{
    return g_Running ? 1 : 0;
}

STEAM_EXPORT HSteamPipe SteamAPI_GetHSteamPipe()
{
    return g_Running ? 1 : 0;
}

STEAM_EXPORT void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t id)
{
    callback->m_iCallback = id;
    g_Callbacks.emplace(id, callback);
}

STEAM_EXPORT void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    for (auto it = g_Callbacks.begin(); it != g_Callbacks.end();)
        it = it->second == callback ? g_Callbacks.erase(it) : std::next(it);
}

STEAM_EXPORT void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    g_CallResults[call] = callback;
}

// A build without this entry point shows how start-up handles a library that lacks one.
#ifndef STEAM_LOCAL_WITHOUT_UNREGISTER_CALL_RESULT
STEAM_EXPORT void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    const auto found = g_CallResults.find(call);
    if (found != g_CallResults.end() && found->second == callback) g_CallResults.erase(found);
}
#endif

// Settings for tests: logged_on, overlay_enabled and the other keys of settings.txt, and
//   stats_delay     runs of SteamAPI_RunCallbacks before the requested statistics arrive
//   stats_fail      1: the statistics request fails
//   io_failures     the next this many call results report an IO failure
//   zero_handles    the next this many asynchronous calls return handle 0
//   store_refusals  the next this many StoreStats calls are refused
//   store_result    the result code every accepted StoreStats reports (0: the result of writing the files)
STEAM_EXPORT void SteamLocal_Set(const char* key, int64_t value)
{
    const std::string k = key != nullptr ? key : "";
    if (k == "stats_delay")
        g_StatsDelay = value;
    else if (k == "stats_fail")
        g_StatsFail = value != 0;
    else if (k == "io_failures")
        g_IoFailures = value;
    else if (k == "zero_handles")
        g_ZeroHandles = value;
    else if (k == "store_refusals")
        g_StoreRefusals = value;
    else if (k == "store_result")
        g_StoreResult = value;
    else if (g_Client != nullptr)
        g_Client->Set(k, std::to_string(value));
}

STEAM_EXPORT void SteamLocal_SetText(const char* key, const char* value)
{
    if (g_Client != nullptr && key != nullptr && value != nullptr) g_Client->Set(key, value);
}

STEAM_EXPORT void SteamLocal_PostOverlay(bool active)
{
    if (g_Running) QueueCallback(GameOverlayActivated_t{uint8_t(active ? 1 : 0)});
}

STEAM_EXPORT void SteamLocal_InstallItem(uint64_t item)
{
    if (g_Running) g_Client->Install(item);
}

STEAM_EXPORT void SteamLocal_PostScreenshotRequest()
{
    if (g_Running) QueueCallback(ScreenshotRequested_t{});
}

// The warning hook is handed text of the client's own; it passes it on as data, never as a format.
STEAM_EXPORT void SteamLocal_Warn(const char* text)
{
    if (g_WarningHook != nullptr) g_WarningHook(0, text);
}
