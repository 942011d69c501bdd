/*
 * Passes the game's achievement, stat and leaderboard calls to the Steam client and turns its
 * later answers into state and events. Steam_UserStats_Init registers the callbacks and requests
 * the stats; until they arrive, stat and achievement calls answer 0. Accepted changes only mark a
 * store as due, which Steam_StoreStatsIfPending sends. Uploads and downloads need a board handle:
 * Leaderboard_Lookup gives a known one at once, otherwise the request waits in g_pPending until
 * the find handler flushes or drops it. Upload answers are posted as events directly, while
 * download answers fill a request context from which Leaderboard_DownloadToMap builds the event's
 * map.
 */
#include "Files/Steam/steam_userstats.h"

#include "Files/Base/Utf8.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Base64.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Counts the closing zero, so a board name has at most 127 bytes of text.
constexpr int32_t kLeaderboardNameSize = 128;
// An answer with more entries is cut to this many, because the result block holds a fixed array.
constexpr int32_t kMaxDownloadedEntries = 100;
constexpr int32_t kMaxDetails = 64;
// Has to stay four times kMaxDetails: an upload packs its bytes four to a detail, so 256 bytes
// fill exactly 64 details.
constexpr int32_t kMaxDetailBytes = 256;
constexpr int32_t kSteamEvent = 69;

// Receives the client's answers about stats. The CCallback members hold this object's address, so
// it must not be copied or moved while they live; it is kept on the heap from Init to Shutdown.
class UserStatCallbacks
{
public:
    UserStatCallbacks()
        : m_Stored(this, &UserStatCallbacks::OnUserStatsStored),
          m_AchievementStored(this, &UserStatCallbacks::OnAchievementStored),
          m_Received(this, &UserStatCallbacks::OnUserStatsReceived)
    {
    }
    void OnUserStatsStored(UserStatsStored_t* result);
    void OnAchievementStored(UserAchievementStored_t* result);
    void OnUserStatsReceived(UserStatsReceived_t* result);

private:
    CCallback<UserStatCallbacks, UserStatsStored_t> m_Stored;
    CCallback<UserStatCallbacks, UserAchievementStored_t> m_AchievementStored;
    CCallback<UserStatCallbacks, UserStatsReceived_t> m_Received;
};

// What is known of one board name. An entry exists only while its board is found or a lookup for
// it still runs; an entry without either would make later requests wait for an answer that cannot
// come.
struct KnownLeaderboard
{
    // Meaningful only once found is true.
    SteamLeaderboard_t handle = 0;
    std::string name;
    bool found = false;
    // Set when a create call is under way, so that further create calls for the name start no
    // second one; cleared again if its retry cannot start.
    bool createRequested = false;
    // The plain lookup that made the entry has not answered yet.
    bool plainRunning = false;
};

// A post or get that waits for its board's handle. Posts use score, postId and details; gets use
// kind, start, end and request. Freeing the entry does not free the request, which lives on to
// report its result.
struct PendingLeaderboardRequest
{
    std::string name;
    bool isPost = false;
    // Handed to DownloadLeaderboardEntries as it is: 0 from Steam_DownloadScores, 1 for the scores
    // around the user, 2 for friends.
    int32_t kind = 0;
    int32_t score = 0;
    int32_t start = 0;
    int32_t end = 0;
    HTTP_REQ_CONTEXT* request = nullptr;
    int32_t postId = 0;
    std::vector<int32_t> details;
    PendingLeaderboardRequest* next = nullptr;
};

struct DownloadedEntry
{
    LeaderboardEntry_t entry;
    // Clamped to 0..kMaxDetails when it is stored, so that readers can index details by it without
    // a test of their own.
    int32_t detailCount;
    int32_t details[kMaxDetails];
};

// What a download gathers between its answer and its event.
struct LeaderboardDownloadResult
{
    // The whole struct lives in the raw m_pData block of a request, is cleared with memset and
    // read back through a cast. Its members must therefore stay plain data: a std::string here
    // would break.
    SteamLeaderboard_t handle;
    char name[kLeaderboardNameSize];
    int32_t count;
    DownloadedEntry entries[kMaxDownloadedEntries];
};

UserStatCallbacks* g_pCallbacks = nullptr;
bool g_StatsReady = false;
// Raised by each accepted change and lowered once StoreStats accepts the store, so many changes
// can share one store.
bool g_StorePending = false;
// Null before Init and after Shutdown. Adding or removing an entry can move the others, so a
// pointer from FindBoard holds only until the next push_back or pop_back.
std::unique_ptr<std::vector<KnownLeaderboard>> g_pLeaderboards;
// Singly linked with new requests put at the head, so a walk meets the newest first.
PendingLeaderboardRequest* g_pPending = nullptr;
int32_t g_NextPostId = 1;

ISteamUserStats* Stats()
{
    return g_pSteamInterfaces != nullptr ? g_pSteamInterfaces->userStats : nullptr;
}

// Asked before each leaderboard request. A missing interface table or user interface counts as not
// logged on.
bool LoggedOn()
{
    return g_pSteamInterfaces != nullptr && g_pSteamInterfaces->user != nullptr &&
           g_pSteamInterfaces->user->BLoggedOn();
}

// Back ends answer 0 until the statistics arrived, and when the interface is missing.
ISteamUserStats* ReadyStats()
{
    return g_StatsReady ? Stats() : nullptr;
}

// The platform's calls take the name as a text: an argument that held none (a string without text, a script
// object) names nothing and is not handed on as a null text.
ISteamUserStats* ReadyStats(const char* name)
{
    return name != nullptr ? ReadyStats() : nullptr;
}

// Turns the client's answer to a change into the 1 or 0 the game gets and notes that a store is
// due. A refused change leaves g_StorePending as it was, since an earlier change may still wait.
double Changed(bool accepted)
{
    if (!accepted) return 0;
    g_StorePending = true;
    return 1;
}

// Gives an empty text for null. Names of up to 127 bytes pass unchanged and longer ones are cut,
// the same way for create, upload and download, so that a long name leads all three to the same
// entry.
std::string NameOf(const char* name)
{
    std::string text = name != nullptr ? name : "";
    // Cut at a character boundary: the name reaches the client, its file and the game's events as UTF-8.
    if (text.size() >= size_t(kLeaderboardNameSize))
        text.resize(Utf8_WholeLength(text.data(), size_t(kLeaderboardNameSize - 1)));
    return text;
}

KnownLeaderboard* FindBoard(const std::string& name)
{
    if (g_pLeaderboards == nullptr) return nullptr;
    for (KnownLeaderboard& board : *g_pLeaderboards)
        if (board.name == name) return &board;
    return nullptr;
}

// Download handlers keep a request's id instead of its pointer: the request may be gone by the
// time the client answers, and the search then gives null instead of a dangling pointer.
HTTP_REQ_CONTEXT* FindRequest(int32_t id)
{
    for (HTTP_REQ_CONTEXT* request = g_pHttpRequests; request != nullptr; request = request->m_pNext)
        if (request->m_ID == id) return request;
    return nullptr;
}

// Runs one find or find-or-create call and keeps its arguments, both to match the answer to its
// entry by name and to repeat the call after an IO error. Whoever starts it deletes it when
// Bound() is false afterwards.
class CLeaderboardFindHandler final : public CCallResult<LeaderboardFindResult_t>
{
public:
    CLeaderboardFindHandler(std::string name, bool create, int32_t sort, int32_t display)
        : m_Name(std::move(name)), m_Create(create), m_Sort(sort), m_Display(display)
    {
    }
    // Also serves as the retry from OnResult. Without the interface nothing is bound, so callers
    // learn from Bound() whether an answer will come.
    void Start()
    {
        ISteamUserStats* stats = Stats();
        if (stats == nullptr) return;
        Bind(m_Create ? stats->FindOrCreateLeaderboard(m_Name.c_str(), m_Sort, m_Display)
                      : stats->FindLeaderboard(m_Name.c_str()));
    }

protected:
    void OnResult(LeaderboardFindResult_t* result, bool ioFailure) override;

private:
    std::string m_Name;
    bool m_Create;
    int32_t m_Sort;
    int32_t m_Display;
};

// Carries the post id through the call so that the upload event can name the same id
// Steam_UploadScore returned.
class CLeaderboardUploadHandler final : public CCallResult<LeaderboardScoreUploaded_t>
{
public:
    explicit CLeaderboardUploadHandler(int32_t postId) : m_PostId(postId) {}

protected:
    void OnResult(LeaderboardScoreUploaded_t* result, bool ioFailure) override;

private:
    int32_t m_PostId;
};

class CLeaderboardDownloadHandler final : public CCallResult<LeaderboardScoresDownloaded_t>
{
public:
    explicit CLeaderboardDownloadHandler(int32_t requestId) : m_RequestId(requestId) {}

protected:
    void OnResult(LeaderboardScoresDownloaded_t* result, bool ioFailure) override;

private:
    int32_t m_RequestId;
};

// Answers true with the handle when the lookup already answered; otherwise starts one when none runs.
bool Leaderboard_Lookup(const std::string& name, bool create, int32_t sort, int32_t display,
                        SteamLeaderboard_t* handle)
{
    if (g_pLeaderboards == nullptr) return false;
    if (KnownLeaderboard* board = FindBoard(name))
    {
        // A found board answers a create as well: no call is made, and the sort and display
        // arguments have no effect.
        if (board->found)
        {
            *handle = board->handle;
            return true;
        }
        // The plain lookup already running cannot make the board, so a create needs a call of its
        // own. Both handlers then share this one entry.
        if (create && !board->createRequested)
        {
            auto* handler = new CLeaderboardFindHandler(name, true, sort, display);
            handler->Start();
            // Only a create under way answers for the board.
            board->createRequested = handler->Bound();
            if (!handler->Bound()) delete handler;
        }
        return false;
    }
    if (g_pLeaderboards->size() == g_pLeaderboards->capacity()) g_pLeaderboards->reserve(g_pLeaderboards->size() + 64);
    auto* handler = new CLeaderboardFindHandler(name, create, sort, display);
    handler->Start();
    // A lookup the client could not start will never answer: no entry is kept for it, so the next request
    // for the name looks it up again instead of waiting behind it for good.
    if (handler->Bound())
        g_pLeaderboards->push_back({0, name, false, create, !create});
    else
        delete handler;
    return false;
}

// A download the client could not start never answers: its request is completed as a failure, so that its
// event reports status -1 instead of never coming.
void BindDownload(HTTP_REQ_CONTEXT* request, SteamAPICall_t call)
{
    auto* handler = new CLeaderboardDownloadHandler(request->m_ID);
    handler->Bind(call);
    if (handler->Bound()) return;
    delete handler;
    request->m_HttpStatus = -1;
    request->m_Status = ASYNC_STATUS_FINISHED;
}

void FreePending(PendingLeaderboardRequest* pending)
{
    delete pending;
}

// Sends one queued request now that its board has a handle. The caller has already unlinked the
// entry and frees it afterwards, so nothing started here may keep a pointer to it; the handlers
// take only the post id or request id.
void SendPending(PendingLeaderboardRequest* pending, SteamLeaderboard_t handle)
{
    ISteamUserStats* stats = Stats();
    if (stats == nullptr) return;
    const char* name = stats->GetLeaderboardName(handle);
    if (pending->isPost)
    {
        RunnerConsole.Output("Sending queued LB post: %s, %d \n", name, pending->score);
        auto* handler = new CLeaderboardUploadHandler(pending->postId);
        handler->Bind(stats->UploadLeaderboardScore(handle, 1, pending->score,
                                                    pending->details.empty() ? nullptr : pending->details.data(),
                                                    int32_t(pending->details.size())));
        if (!handler->Bound()) delete handler;
        return;
    }
    RunnerConsole.Output("Sending queued LB get: %s, %d, %d, %d, %d \n", name, pending->request->m_ID, pending->kind,
                         pending->start, pending->end);
    BindDownload(pending->request,
                 stats->DownloadLeaderboardEntries(handle, pending->kind, pending->start, pending->end));
}

// Gives up the requests queued for a board that was not found. A get is completed as a failure, so
// that its event arrives with status -1; a post is only removed from the list.
void Leaderboard_DropPending(const std::string& name)
{
    // Points at the pointer that leads to the current entry, either the list head or a
    // predecessor's next, so both are unlinked by the same assignment.
    PendingLeaderboardRequest** link = &g_pPending;
    while (PendingLeaderboardRequest* pending = *link)
    {
        if (pending->name != name)
        {
            link = &pending->next;
            continue;
        }
        *link = pending->next;
        if (!pending->isPost && pending->request != nullptr)
        {
            pending->request->m_HttpStatus = -1;
            pending->request->m_Status = ASYNC_STATUS_FINISHED;
        }
        FreePending(pending);
    }
}

// Settles one answer in the order IO error, found, not found. An IO error repeats the same call, a
// found board releases the queued requests, and a missing one drops them along with the entry.
void CLeaderboardFindHandler::OnResult(LeaderboardFindResult_t* result, bool ioFailure)
{
    // Searched again by name because entries move. It can be gone: a create that answered "not
    // found" removes the entry even while a plain lookup for the same name still runs.
    KnownLeaderboard* board = FindBoard(m_Name);
    if (board == nullptr)
    {
        RunnerConsole.Output("ERROR: failed to find entry for leaderboard: %s\n", m_Name.c_str());
        return;
    }
    // This lookup has answered, so the mark comes off before anything else is decided; a retry
    // that starts sets it again.
    if (!m_Create) board->plainRunning = false;
    if (ioFailure)
    {
        RunnerConsole.Output("IO Error finding leaderboard \"%s\" - retrying\n", m_Name.c_str());
        Start();
        if (Bound())
        {
            if (!m_Create) board->plainRunning = true;
            return;
        }
        // A retry that the client could not start never answers: a create no longer waits for it, and a board
        // that no lookup runs for is left to be looked up again by the next request, as a first lookup that
        // could not start is.
        if (m_Create) board->createRequested = false;
        if (!board->found && !board->createRequested && !board->plainRunning)
        {
            *board = g_pLeaderboards->back();
            // The last entry has been copied over the removed one, which needs no shifting. The
            // order of entries carries no meaning, as FindBoard compares names.
            g_pLeaderboards->pop_back();
        }
        return;
    }
    if (result->m_bLeaderboardFound != 0)
    {
        RunnerConsole.Output("found leaderboard: %s\n", m_Name.c_str());
        board->handle = result->m_hSteamLeaderboard;
        board->found = true;
        // Comes after found and handle are set, because the flush sends only requests whose board
        // is marked found.
        Leaderboard_FlushPending();
        return;
    }
    RunnerConsole.Output("Failed to find leaderboard \"%s\"\n", m_Name.c_str());
    // A board another lookup found stays known, and a plain lookup's "not found" says nothing of the board
    // that a create asked for meanwhile makes: the requests wait for the create's answer.
    if (board->found || (!m_Create && board->createRequested)) return;
    // Dropping the entry too lets the next request for the name ask the client again instead of
    // finding a dead entry.
    Leaderboard_DropPending(m_Name);
    *board = g_pLeaderboards->back();
    g_pLeaderboards->pop_back();
}

// Reports every upload answer as a "leaderboard_upload" event, failures included. A score the
// service took but did not store as the new one gives success 1 and updated 0.
void CLeaderboardUploadHandler::OnResult(LeaderboardScoreUploaded_t* result, bool ioFailure)
{
    ISteamUserStats* stats = Stats();
    const std::string name = stats != nullptr ? stats->GetLeaderboardName(result->m_hSteamLeaderboard) : "";
    double success = 0;
    double updated = 0;
    if (ioFailure)
    {
        RunnerConsole.Output("IO Error uploading score %d to \"%s\"\n", result->m_nScore, name.c_str());
    }
    else if (result->m_bSuccess != 0)
    {
        RunnerConsole.Output(result->m_bScoreChanged != 0 ? "uploaded score %d to lb %s - score was updated\n"
                                                          : "uploaded score %d to lb %s - score was not updated\n",
                             result->m_nScore, name.c_str());
        success = 1;
        updated = result->m_bScoreChanged != 0 ? 1 : 0;
    }
    else
    {
        RunnerConsole.Output("Failed to upload score %d to \"%s\"\n", result->m_nScore, name.c_str());
    }
    // Each entry is a key, a number and a text, with a null text for the numeric ones; the leading
    // 6 must match the number of entries.
    const int32_t map = CreateDsMapFromPairs(6, "event_type", 0.0, "leaderboard_upload", "lb_name", 0.0, name.c_str(),
                                             "success", success, nullptr, "updated", updated, nullptr, "post_id",
                                             double(m_PostId), nullptr, "score", double(result->m_nScore), nullptr);
    Async_PostMapEvent(map, kSteamEvent);
}

// Moves the client's answer into the request's data block. The event itself is made later by the
// request's completion routine, Leaderboard_DownloadToMap.
void CLeaderboardDownloadHandler::OnResult(LeaderboardScoresDownloaded_t* result, bool ioFailure)
{
    HTTP_REQ_CONTEXT* request = FindRequest(m_RequestId);
    // The size test guards the cast below: the block must hold a whole LeaderboardDownloadResult.
    if (request == nullptr || request->m_pData == nullptr ||
        request->m_DataSize < int32_t(sizeof(LeaderboardDownloadResult)))
    {
        RunnerConsole.Output("ERROR: failed to identify context for leaderboard download result\n");
        return;
    }
    // Set for failures too, since a request that never finishes would never raise its event; the
    // status of -1 marks the failure.
    request->m_Status = ASYNC_STATUS_FINISHED;
    request->m_HttpStatus = 1;
    if (ioFailure)
    {
        request->m_HttpStatus = -1;
        RunnerConsole.Output("Download leaderboard scores: IO Failure\n");
        return;
    }
    ISteamUserStats* stats = Stats();
    auto* download = reinterpret_cast<LeaderboardDownloadResult*>(request->m_pData);
    // Clears the block so that an entry the client fails to deliver reads as zeros with no
    // details.
    std::memset(download, 0, sizeof *download);
    // An answer of 250 entries keeps the first 100, the size of the array.
    download->count = std::clamp(result->m_cEntryCount, 0, kMaxDownloadedEntries);
    download->handle = result->m_hSteamLeaderboard;
    std::snprintf(download->name, sizeof download->name, "%s",
                  stats != nullptr ? stats->GetLeaderboardName(result->m_hSteamLeaderboard) : "");
    RunnerConsole.Output("got scores for lb:%s %d entries\n", download->name, download->count);
    for (int32_t i = 0; i < download->count && stats != nullptr; ++i)
    {
        DownloadedEntry& slot = download->entries[i];
        stats->GetDownloadedLeaderboardEntry(result->m_hSteamLeaderboardEntries, i, &slot.entry, slot.details,
                                             kMaxDetails);
        // The client's count is not used directly, because Leaderboard_DownloadToMap sizes its
        // byte buffer for kMaxDetails.
        slot.detailCount = std::clamp(slot.entry.m_cDetails, 0, kMaxDetails);
    }
}

// Shared path of the three download calls. The request context is made first, so its id can be
// returned whether the download starts now or waits for the board's lookup.
int32_t StartDownload(const char* name, int32_t kind, int32_t start, int32_t end)
{
    if (!LoggedOn())
    {
        RunnerConsole.Output("Download scores failed: must be logged on\n");
        return -1;
    }
    // The size reserves room for the result that the download handler writes;
    // Leaderboard_DownloadToMap is the routine that later turns it into an event.
    auto* request = new HTTP_REQ_CONTEXT(nullptr, int32_t(sizeof(LeaderboardDownloadResult)),
                                         Leaderboard_DownloadToMap, nullptr, nullptr, false);
    const int32_t id = request->m_ID;
    const std::string board = NameOf(name);
    SteamLeaderboard_t handle = 0;
    if (Leaderboard_Lookup(board, false, 0, 0, &handle))
    {
        BindDownload(request, Stats()->DownloadLeaderboardEntries(handle, kind, start, end));
        return id;
    }
    auto* pending = new PendingLeaderboardRequest;
    pending->name = board;
    pending->kind = kind;
    pending->start = start;
    pending->end = end;
    pending->request = request;
    // Put at the head of the list; the find handler for the name takes it out again when the
    // answer comes.
    pending->next = g_pPending;
    g_pPending = pending;
    return id;
}
} // namespace

// Opens the stat and achievement calls by setting g_StatsReady. Answers for another game are
// ignored, as they say nothing of this game's values; a failure leaves the flag as it was.
void UserStatCallbacks::OnUserStatsReceived(UserStatsReceived_t* result)
{
    if (!Steam_IsOwnGame(result->m_nGameID)) return;
    if (result->m_eResult == STEAM_RESULT_OK)
    {
        RunnerConsole.Output("Received stats and achievements from Steam\n");
        g_StatsReady = true;
        return;
    }
    RunnerConsole.Output("RequestStats - failed: %d\n", result->m_eResult);
}

// Only logs the outcome: g_StorePending was already settled by what StoreStats returned when it
// was called.
void UserStatCallbacks::OnUserStatsStored(UserStatsStored_t* result)
{
    if (!Steam_IsOwnGame(result->m_nGameID)) return;
    if (result->m_eResult == STEAM_RESULT_OK)
        RunnerConsole.Output("StoreStats - success\n");
    else if (result->m_eResult == STEAM_RESULT_INVALID_PARAM)
        RunnerConsole.Output("StoreStats - some failed to validate\n");
    else
        RunnerConsole.Output("Error storing stats\n");
}

void UserStatCallbacks::OnAchievementStored(UserAchievementStored_t* result)
{
    if (!Steam_IsOwnGame(result->m_nGameID)) return;
    RunnerConsole.Output("achievement store SUCCESS\n");
}

// Must run before any other call here, since Leaderboard_Lookup starts nothing without the board
// list.
void Steam_UserStats_Init()
{
    // Made before the request below, so that the answer finds its callback registered.
    g_pCallbacks = new UserStatCallbacks();
    g_pLeaderboards = std::make_unique<std::vector<KnownLeaderboard>>();
    // Room for 64 boards up front; Leaderboard_Lookup adds 64 more whenever the list is full.
    g_pLeaderboards->reserve(64);
    g_StatsReady = false;
    g_StorePending = false;
    g_NextPostId = 1;
    if (ISteamUserStats* stats = Stats()) stats->RequestCurrentStats();
}

// Takes the callbacks away first, so no answer can set g_StatsReady again after it is cleared.
void Steam_UserStats_Shutdown()
{
    delete g_pCallbacks;
    g_pCallbacks = nullptr;
    g_pLeaderboards.reset();
    while (PendingLeaderboardRequest* pending = g_pPending)
    {
        g_pPending = pending->next;
        FreePending(pending);
    }
    g_StatsReady = false;
    g_StorePending = false;
}

// Meant to be called repeatedly: it does nothing unless a change was accepted since the last
// store.
void Steam_StoreStatsIfPending()
{
    ISteamUserStats* stats = ReadyStats();
    if (stats == nullptr || !g_StorePending) return;
    RunnerConsole.Output("StoreStats called\n");
    // A store the client refuses to start stays pending and is tried again on the next call.
    g_StorePending = !stats->StoreStats();
}

double Steam_SetAchievement(const char* name)
{
    ISteamUserStats* stats = ReadyStats(name);
    return stats != nullptr ? Changed(stats->SetAchievement(name)) : 0;
}

// Answers 1 only when the client knows the achievement and reports it as unlocked; an unknown name
// gives the same 0 as a locked one.
double Steam_GetAchievement(const char* name)
{
    ISteamUserStats* stats = ReadyStats(name);
    bool achieved = false;
    return stats != nullptr && stats->GetAchievement(name, &achieved) && achieved ? 1 : 0;
}

double Steam_ClearAchievement(const char* name)
{
    ISteamUserStats* stats = ReadyStats(name);
    return stats != nullptr ? Changed(stats->ClearAchievement(name)) : 0;
}

// The int32_t argument selects the client's integer overload of SetStat; Steam_SetStatFloat
// reaches the other one by its float cast.
double Steam_SetStatInt(const char* name, int32_t value)
{
    ISteamUserStats* stats = ReadyStats(name);
    return stats != nullptr ? Changed(stats->SetStat(name, value)) : 0;
}

double Steam_SetStatFloat(const char* name, double value)
{
    ISteamUserStats* stats = ReadyStats(name);
    return stats != nullptr ? Changed(stats->SetStat(name, float(value))) : 0;
}

// Hands over the count and length of one session and leaves the averaging to the client. Only the
// count is narrowed to float.
double Steam_SetStatAvgRate(const char* name, double count, double sessionLength)
{
    ISteamUserStats* stats = ReadyStats(name);
    return stats != nullptr ? Changed(stats->UpdateAvgRateStat(name, float(count), sessionLength)) : 0;
}

// A failed read gives 0, which the caller cannot tell from a stored 0; Steam_StatsReady tells at
// least whether values have arrived.
double Steam_GetStatInt(const char* name)
{
    ISteamUserStats* stats = ReadyStats(name);
    int32_t value = 0;
    return stats != nullptr && stats->GetStat(name, &value) ? value : 0;
}

double Steam_GetStatFloat(const char* name)
{
    ISteamUserStats* stats = ReadyStats(name);
    float value = 0;
    return stats != nullptr && stats->GetStat(name, &value) ? double(value) : 0;
}

// An average-rate stat is read as a float stat.
double Steam_GetStatAvgRate(const char* name)
{
    return Steam_GetStatFloat(name);
}

void Steam_ResetAllStats()
{
    ISteamUserStats* stats = ReadyStats();
    if (stats == nullptr) return;
    // False leaves the achievements alone; Steam_ResetAllStatsAchievements passes true to clear
    // them as well.
    stats->ResetAllStats(false);
    g_StorePending = true;
}

void Steam_ResetAllStatsAchievements()
{
    ISteamUserStats* stats = ReadyStats();
    if (stats == nullptr) return;
    stats->ResetAllStats(true);
    g_StorePending = true;
}

double Steam_StatsReady()
{
    return g_StatsReady ? 1 : 0;
}

// The 1 says only that the user was logged on, not that the board exists. The answer comes later
// to the find handler, and uploads for the name queue until then.
int32_t Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType)
{
    if (!LoggedOn())
    {
        RunnerConsole.Output("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    SteamLeaderboard_t handle = 0;
    Leaderboard_Lookup(NameOf(name), true, sortMethod, displayType, &handle);
    return 1;
}

// Collects the optional details from a buffer, then uploads at once for a known board or queues
// the post. A buffer index below 0 means no details.
int32_t Steam_UploadScore(const char* name, int32_t score, int32_t bufferIndex)
{
    if (!LoggedOn())
    {
        RunnerConsole.Output("Upload score failed: must be logged on\n");
        return -1;
    }
    std::vector<int32_t> details;
    if (bufferIndex >= 0)
    {
        IBuffer* buffer = Buffer_GetFromIndex(bufferIndex);
        if (buffer == nullptr)
        {
            // The score is still uploaded, only without details.
            RunnerConsole.Output("buffer index %d does not exist - no data will be uploaded\n", bufferIndex);
        }
        else
        {
            // Takes what was written up to the buffer's position. The inner max keeps the upper
            // bound from falling below 0, which std::clamp does not allow.
            int32_t bytes = std::clamp(buffer->m_Position, 0, std::max(buffer->m_Size, 0));
            if (bytes > kMaxDetailBytes)
            {
                RunnerConsole.Output("steam_upload_score_buffer: requested upload of %d bytes was truncated to max "
                                     "of 256 bytes\n",
                                     bytes);
                bytes = kMaxDetailBytes;
            }
            if (bytes > 0)
            {
                // Zeroed so that the last detail is padded when the byte count is no multiple of
                // four.
                uint8_t block[kMaxDetailBytes] = {};
                std::memcpy(block, buffer->m_pData, size_t(bytes));
                // Rounds up to whole details, low byte first: the 5 bytes 1, 2, 3, 4, 5 become two
                // details, 0x04030201 and 0x00000005.
                details.resize(size_t((bytes + 3) / 4));
                for (size_t i = 0; i < details.size(); ++i)
                    details[i] = int32_t(uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 |
                                         uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24);
            }
        }
    }
    // Taken before the lookup, so an upload sent now and one queued for later both return the id
    // their event will carry.
    const int32_t postId = g_NextPostId++;
    const std::string board = NameOf(name);
    SteamLeaderboard_t handle = 0;
    if (Leaderboard_Lookup(board, false, 0, 0, &handle))
    {
        auto* handler = new CLeaderboardUploadHandler(postId);
        handler->Bind(Stats()->UploadLeaderboardScore(handle, 1, score, details.empty() ? nullptr : details.data(),
                                                      int32_t(details.size())));
        if (!handler->Bound()) delete handler;
        return postId;
    }
    auto* pending = new PendingLeaderboardRequest;
    pending->name = board;
    pending->isPost = true;
    pending->score = score;
    pending->postId = postId;
    pending->details = std::move(details);
    pending->next = g_pPending;
    g_pPending = pending;
    return postId;
}

int32_t Steam_DownloadScores(const char* name, int32_t start, int32_t end)
{
    return StartDownload(name, 0, start, end);
}

int32_t Steam_DownloadScoresAroundUser(const char* name, int32_t start, int32_t end)
{
    return StartDownload(name, 1, start, end);
}

int32_t Steam_DownloadFriendsScores(const char* name)
{
    return StartDownload(name, 2, 0, 0);
}

// Sends every queued request whose board is found and leaves the rest in place. The find handler
// calls it after each found board.
void Leaderboard_FlushPending()
{
    PendingLeaderboardRequest** link = &g_pPending;
    while (PendingLeaderboardRequest* pending = *link)
    {
        const KnownLeaderboard* board = FindBoard(pending->name);
        if (board == nullptr || !board->found)
        {
            link = &pending->next;
            continue;
        }
        *link = pending->next;
        SendPending(pending, board->handle);
        FreePending(pending);
    }
}

std::string Json_EscapeString(const char* text)
{
    std::string out;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    {
        const auto byte = static_cast<unsigned char>(*c);
        if (*c == '"' || *c == '\\')
        {
            out += '\\';
            out += *c;
        }
        else if (byte < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        }
        else
        {
            out += *c;
        }
    }
    return out;
}

// Builds the event's map from what the download handler stored. The entries travel as one JSON
// text, and the status is 0 for success or -1 for a failed request.
int32_t Leaderboard_DownloadToMap(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    const auto* download = reinterpret_cast<const LeaderboardDownloadResult*>(request->m_pData);
    if (request->m_HttpStatus < 0 || download == nullptr)
    {
        *asyncLoad = CreateDsMapFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", double(request->m_ID),
                                          nullptr, "status", -1.0, nullptr, "lb_name", 0.0, nullptr, "num_entries", 0.0,
                                          nullptr, "entries", 0.0, nullptr);
        return kSteamEvent;
    }
    // Used to look up the players' names; without the interface each name is empty.
    ISteamFriends* friends = g_pSteamInterfaces != nullptr ? g_pSteamInterfaces->friends : nullptr;
    std::string text = "{\n\"entries\": [\n";
    for (int32_t i = 0; i < download->count; ++i)
    {
        const DownloadedEntry& slot = download->entries[i];
        // Built whole: an escaped name may be several times the length of the name itself.
        const std::string persona =
            Json_EscapeString(friends != nullptr ? friends->GetFriendPersonaName(slot.entry.m_steamIDUser) : "");
        if (slot.detailCount == 0)
        {
            text += "{ \"name\":\"" + persona + "\" , \"score\":" + std::to_string(slot.entry.m_nScore) +
                    " , \"rank\":" + std::to_string(slot.entry.m_nGlobalRank) + " }";
        }
        else
        {
            uint8_t bytes[kMaxDetails * 4];
            // Undoes the packing of Steam_UploadScore, low byte first. Padding stays in: 5
            // uploaded bytes come back as 8.
            for (int32_t w = 0; w < slot.detailCount; ++w)
                for (int32_t b = 0; b < 4; ++b)
                    bytes[4 * w + b] = uint8_t(uint32_t(slot.details[w]) >> (8 * b));
            // Base64 makes 4 characters of every 3 bytes: the full 256 bytes give 344 characters
            // plus the closing zero, and the array has 341 + 8 = 349.
            char data[kMaxDetails * 4 * 4 / 3 + 8];
            Base64_Encode(bytes, slot.detailCount * 4, data);
            text += "{ \"name\":\"" + persona + "\" , \"score\":" + std::to_string(slot.entry.m_nScore) +
                    " , \"rank\":" + std::to_string(slot.entry.m_nGlobalRank) + ", \"data\":\"" + data + "\" }";
        }
        // JSON allows no comma after the last element.
        text += i + 1 < download->count ? ",\n" : "\n";
    }
    text += "]}";
    *asyncLoad = CreateDsMapFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", double(request->m_ID), nullptr,
                                      "status", 0.0, nullptr, "lb_name", 0.0, download->name, "num_entries",
                                      double(download->count), nullptr, "entries", 0.0, text.c_str());
    return kSteamEvent;
}
