// The client library's interface as the runner uses it: the entry points it resolves by name, the
// interfaces it asks the client for, and the result records handed back through callbacks and call
// results. Declared here for both sides, the runner and our local client library in SteamClient/.
#pragma once

#include <cstddef>
#include <cstdint>

using HSteamUser = int32_t;
using HSteamPipe = int32_t;
using SteamAPICall_t = uint64_t;
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;
using PublishedFileId_t = uint64_t;
using UGCUpdateHandle_t = uint64_t;
using UGCQueryHandle_t = uint64_t;
using ScreenshotHandle = uint32_t;

// File name of our client library, looked for in the program's folder only.
constexpr const char* STEAM_LIBRARY_FILE = "libskarnhold_steam.so";

// Result codes the runner tests.
constexpr int32_t STEAM_RESULT_OK = 1;
// Codes have the type of the m_eResult members in the records below, so the two compare without a
// cast.
constexpr int32_t STEAM_RESULT_FAIL = 2;
constexpr int32_t STEAM_RESULT_FILE_NOT_FOUND = 9;
constexpr int32_t STEAM_RESULT_INVALID_PARAM = 8;

// Ids of the result records, each record's k_iCallback.
enum SteamCallbackId : int32_t
{
    // The id is what tells the library's records apart, as they arrive as bare void pointers. The
    // list is not in numeric order, so look through all of it for a clash before adding one.
    STEAM_CB_USER_STATS_RECEIVED = 1101,
    STEAM_CB_USER_STATS_STORED = 1102,
    STEAM_CB_USER_ACHIEVEMENT_STORED = 1103,
    STEAM_CB_LEADERBOARD_FIND_RESULT = 1104,
    STEAM_CB_LEADERBOARD_SCORES_DOWNLOADED = 1105,
    STEAM_CB_LEADERBOARD_SCORE_UPLOADED = 1106,
    STEAM_CB_GAME_OVERLAY_ACTIVATED = 331,
    STEAM_CB_SCREENSHOT_REQUESTED = 2302,
    STEAM_CB_FILE_SHARE_RESULT = 1307,
    STEAM_CB_PUBLISH_FILE_RESULT = 1309,
    STEAM_CB_DOWNLOAD_UGC_RESULT = 1317,
    STEAM_CB_PUBLISHED_FILE_SUBSCRIBED = 1321,
    STEAM_CB_PUBLISHED_FILE_UNSUBSCRIBED = 1322,
    STEAM_CB_SUBSCRIBE_RESULT = 1313,
    STEAM_CB_UNSUBSCRIBE_RESULT = 1315,
    STEAM_CB_UGC_QUERY_COMPLETED = 3401,
    STEAM_CB_UGC_DETAILS_RESULT = 3402,
    STEAM_CB_CREATE_ITEM_RESULT = 3403,
    STEAM_CB_SUBMIT_ITEM_UPDATE_RESULT = 3404,
    STEAM_CB_ITEM_INSTALLED = 3405,
};

// Records cross the library boundary as raw memory, so the order and types of the members are part
// of the contract: both sides must be built from the same declarations. On x86-64 four bytes of
// padding follow m_eResult and m_steamIDUser sits at offset 16.
struct UserStatsReceived_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_USER_STATS_RECEIVED;
    uint64_t m_nGameID;
    int32_t m_eResult;
    uint64_t m_steamIDUser;
};

// Answers StoreStats, whereas UserStatsReceived_t answers RequestCurrentStats.
struct UserStatsStored_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_USER_STATS_STORED;
    uint64_t m_nGameID;
    int32_t m_eResult;
};

struct UserAchievementStored_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_USER_ACHIEVEMENT_STORED;
    uint64_t m_nGameID;
    // A fixed array inside the record, so the name goes when the record does; copy it if it is
    // needed after Run returns.
    char m_rgchAchievementName[128];
};

struct LeaderboardFindResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_LEADERBOARD_FIND_RESULT;
    SteamLeaderboard_t m_hSteamLeaderboard;
    // Has to be tested before the handle is used: a look-up can complete without an I/O failure
    // and still have found no board. Flags in the records are single bytes, not bool.
    uint8_t m_bLeaderboardFound;
};

struct LeaderboardScoresDownloaded_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_LEADERBOARD_SCORES_DOWNLOADED;
    SteamLeaderboard_t m_hSteamLeaderboard;
    // Passed on to GetDownloadedLeaderboardEntry, with indices from 0 to m_cEntryCount - 1.
    SteamLeaderboardEntries_t m_hSteamLeaderboardEntries;
    int32_t m_cEntryCount;
};

// Success and change are separate: an upload can succeed and leave the board as it was, when the
// player's stored score is the better one and the method keeps the best.
struct LeaderboardScoreUploaded_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_LEADERBOARD_SCORE_UPLOADED;
    uint8_t m_bSuccess;
    SteamLeaderboard_t m_hSteamLeaderboard;
    int32_t m_nScore;
    uint8_t m_bScoreChanged;
    int32_t m_nGlobalRankNew;
    int32_t m_nGlobalRankPrevious;
};

// Has no callback id, as it is not delivered by itself: GetDownloadedLeaderboardEntry fills one in
// for the caller.
struct LeaderboardEntry_t
{
    uint64_t m_steamIDUser;
    int32_t m_nGlobalRank;
    int32_t m_nScore;
    // Number of detail values, which are written to a separate array and not held here.
    int32_t m_cDetails;
    UGCHandle_t m_hUGC;
};

struct GameOverlayActivated_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_GAME_OVERLAY_ACTIVATED;
    uint8_t m_bActive;
};

// Carries no data, so the arrival of the callback is the whole message. It is meant for a runner
// that has called HookScreenshots(true) and takes the picture itself.
struct ScreenshotRequested_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_SCREENSHOT_REQUESTED;
};

struct RemoteStorageFileShareResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_FILE_SHARE_RESULT;
    int32_t m_eResult;
    // Names the shared content; the same handle type is what UGCDownloadToLocation takes.
    UGCHandle_t m_hFile;
    char m_rgchFilename[260];
};

struct RemoteStoragePublishFileResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_PUBLISH_FILE_RESULT;
    int32_t m_eResult;
    PublishedFileId_t m_nPublishedFileId;
    // The item can have been published even when this is set; it stays hidden from others until
    // the user has accepted the agreement.
    uint8_t m_bUserNeedsToAcceptWorkshopLegalAgreement;
};

// Workshop records.
struct SteamUGCDetails_t
{
    // Used in two ways: filled in by GetQueryUGCResult, and embedded in
    // SteamUGCRequestUGCDetailsResult_t. The text arrays alone take 9670 bytes, so mind copies and
    // large arrays of these on the stack.
    PublishedFileId_t m_nPublishedFileId;
    // Belongs to this one item; a query can succeed as a whole and still hold an item whose
    // details failed.
    int32_t m_eResult;
    int32_t m_eFileType;
    uint32_t m_nCreatorAppID;
    uint32_t m_nConsumerAppID;
    char m_rgchTitle[129];
    char m_rgchDescription[8000];
    uint64_t m_ulSteamIDOwner;
    uint32_t m_rtimeCreated;
    uint32_t m_rtimeUpdated;
    uint32_t m_rtimeAddedToUserList;
    int32_t m_eVisibility;
    uint8_t m_bBanned;
    uint8_t m_bAcceptedForUse;
    // Set when the tag list did not fit m_rgchTags, so the last tags are missing there.
    uint8_t m_bTagsTruncated;
    char m_rgchTags[1025];
    UGCHandle_t m_hFile;
    UGCHandle_t m_hPreviewFile;
    char m_pchFileName[260];
    int32_t m_nFileSize;
    int32_t m_nPreviewFileSize;
    char m_rgchURL[256];
    uint32_t m_unVotesUp;
    uint32_t m_unVotesDown;
    float m_flScore;
    uint32_t m_unNumChildren;
};

// A counted list of C strings, as SetItemTags takes it. It only points at the array and the
// strings, which the caller has to keep alive during the call.
struct SteamParamStringArray_t
{
    const char** m_ppStrings;
    int32_t m_nNumStrings;
};

struct RemoteStorageDownloadUGCResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_DOWNLOAD_UGC_RESULT;
    int32_t m_eResult;
    UGCHandle_t m_hFile;
    uint32_t m_nAppID;
    // A signed 32-bit size, unlike the 64-bit sizes that GetItemInstallInfo reports.
    int32_t m_nSizeInBytes;
    char m_pchFileName[260];
    uint64_t m_ulSteamIDOwner;
};

struct CreateItemResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_CREATE_ITEM_RESULT;
    int32_t m_eResult;
    // Needed for the next step: a new item is empty until StartItemUpdate is called with this id
    // and an update is submitted.
    PublishedFileId_t m_nPublishedFileId;
    uint8_t m_bUserNeedsToAcceptWorkshopLegalAgreement;
};

// Does not name the item, so the runner has to remember which update the call belonged to.
struct SubmitItemUpdateResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_SUBMIT_ITEM_UPDATE_RESULT;
    int32_t m_eResult;
    uint8_t m_bUserNeedsToAcceptWorkshopLegalAgreement;
};

// The answer to the runner's own SubscribeItem call. RemoteStoragePublishedFileSubscribed_t is the
// callback for a changed subscription, which can also be made outside the game.
struct RemoteStorageSubscribePublishedFileResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_SUBSCRIBE_RESULT;
    int32_t m_eResult;
    PublishedFileId_t m_nPublishedFileId;
};

struct RemoteStorageUnsubscribePublishedFileResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_UNSUBSCRIBE_RESULT;
    int32_t m_eResult;
    PublishedFileId_t m_nPublishedFileId;
};

struct SteamUGCRequestUGCDetailsResult_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_UGC_DETAILS_RESULT;
    SteamUGCDetails_t m_details;
    uint8_t m_bCachedData;
};

// Tells that the results of m_handle can be read: indices 0 to m_unNumResultsReturned - 1 go to
// GetQueryUGCResult. m_unTotalMatchingResults counts matches over all pages, so it can be larger.
struct SteamUGCQueryCompleted_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_UGC_QUERY_COMPLETED;
    UGCQueryHandle_t m_handle;
    int32_t m_eResult;
    uint32_t m_unNumResultsReturned;
    uint32_t m_unTotalMatchingResults;
    uint8_t m_bCachedData;
};

struct RemoteStoragePublishedFileSubscribed_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_PUBLISHED_FILE_SUBSCRIBED;
    PublishedFileId_t m_nPublishedFileId;
    uint32_t m_nAppID;
};

struct RemoteStoragePublishedFileUnsubscribed_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_PUBLISHED_FILE_UNSUBSCRIBED;
    PublishedFileId_t m_nPublishedFileId;
    uint32_t m_nAppID;
};

// Here the app id comes first, while the two subscription records start with the item id. They
// hold the same kinds of member but cannot stand in for each other.
struct ItemInstalled_t
{
    static constexpr int32_t k_iCallback = STEAM_CB_ITEM_INSTALLED;
    uint32_t m_unAppID;
    PublishedFileId_t m_nPublishedFileId;
};

// Item-state bits.
constexpr uint32_t STEAM_ITEM_STATE_SUBSCRIBED = 1;
// Each state is a bit of its own, so GetItemState returns a sum: 5 is subscribed and installed (1
// + 4), and 13 also needs an update (1 + 4 + 8). Test with &, not ==.
constexpr uint32_t STEAM_ITEM_STATE_LEGACY = 2;
constexpr uint32_t STEAM_ITEM_STATE_INSTALLED = 4;
constexpr uint32_t STEAM_ITEM_STATE_NEEDS_UPDATE = 8;
constexpr uint32_t STEAM_ITEM_STATE_DOWNLOADING = 16;

// A callback or call-result object of the runner. The library calls the first Run for a callback and
// the second for a call result; both only inside SteamAPI_RunCallbacks.
class CCallbackBase
{
public:
    // Virtual and public, unlike the destructors of the interfaces below, because the runner
    // creates and destroys these objects itself. Unregister one before it is destroyed, or the
    // library keeps a dangling pointer.
    virtual ~CCallbackBase() = default;
    virtual void Run(void* param) = 0;
    // When ioFailure is true the call did not complete and the record must not be relied on. Both
    // overloads are pure, so a class that wants only one kind of result still has to define the
    // other.
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    // Starts at 0, which is none of the ids listed above.
    int32_t m_iCallback = 0;
};

using SteamAPIWarningMessageHook_t = void (*)(int32_t severity, const char* text);

// The library implements the interfaces and the runner calls them through their virtual tables, so
// the order of the methods is binary contract. Inserting, removing or moving one shifts those
// after it, and both sides have to be rebuilt together.
class ISteamUser
{
public:
    virtual bool BLoggedOn() = 0;
    virtual uint64_t GetSteamID() = 0;

protected:
    // Protected and not virtual: the runner cannot delete an interface it was merely lent, and the
    // destructor takes no place in the virtual table. The other interfaces do the same.
    ~ISteamUser() = default;
};

class ISteamFriends
{
public:
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(uint64_t user) = 0;
    // True means the data is still being fetched, false that it is there already.
    virtual bool RequestUserInformation(uint64_t user, bool nameOnly) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, uint64_t user) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
    virtual void ActivateGameOverlayToStore(uint32_t app, int32_t flag) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils
{
public:
    virtual uint32_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUserStats
{
public:
    // Stats and achievements can be read or set once the UserStatsReceived_t for this request has
    // arrived.
    virtual bool RequestCurrentStats() = 0;
    // The pointer type picks the overload and has to match the stat's declared type, integer or
    // float.
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    // A double literal such as 1.5 converts equally well to both overloads and does not compile;
    // write 1.5f.
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    // Values that were set are held by the client until this sends them off; UserStatsStored_t
    // then reports how it went.
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    // Methods that return a SteamAPICall_t only start the work. The handle is registered as a call
    // result, and the record, here LeaderboardFindResult_t, comes later out of
    // SteamAPI_RunCallbacks.
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t board) = 0;
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board, int32_t kind, int32_t start,
                                                      int32_t end) = 0;
    // maxDetails counts int32_t values, not bytes, and is the room in details.
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                               LeaderboardEntry_t* entry, int32_t* details, int32_t maxDetails) = 0;
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board, int32_t method, int32_t score,
                                                  const int32_t* details, int32_t detailCount) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamApps
{
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamRemoteStorage
{
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    // Returns the number of bytes read. GetFileSize gives the size to allocate beforehand.
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    // Gives up the cloud copy and keeps the local one, whereas FileDelete removes both.
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(int32_t* total, int32_t* available) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    // tags is an untyped pointer, so the compiler does not check what is passed, in contrast to
    // SetItemTags.
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, uint32_t app, const char* title,
                                               const char* description, int32_t visibility, const void* tags,
                                               int32_t fileType) = 0;
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

class ISteamScreenshots
{
public:
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height) = 0;
    // With true, the screenshot key no longer takes a picture but posts ScreenshotRequested_t; the
    // runner then delivers one through AddScreenshotToLibrary.
    virtual void HookScreenshots(bool hook) = 0;

protected:
    ~ISteamScreenshots() = default;
};

class ISteamUGC
{
public:
    // A query runs in a fixed order: create it, set its options, send it, wait for
    // SteamUGCQueryCompleted_t, read the results, release it. account is 32 bits wide, the low
    // half of what GetSteamID returns.
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t account, int32_t listType, int32_t matchingType,
                                                       int32_t sortOrder, uint32_t creatorApp, uint32_t consumerApp,
                                                       uint32_t page) = 0;
    virtual UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchingType, uint32_t creatorApp,
                                                      uint32_t consumerApp, uint32_t page) = 0;
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    // Due for every query created, even one that failed or was never sent; its results cannot be
    // read afterwards.
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool value) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle_t query, bool value) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* name) = 0;
    virtual bool SetMatchAnyTag(UGCQueryHandle_t query, bool value) = 0;
    virtual bool SetSearchText(UGCQueryHandle_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) = 0;
    virtual SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) = 0;
    virtual SteamAPICall_t CreateItem(uint32_t consumerApp, int32_t fileType) = 0;
    // The returned handle collects the changes of the SetItem methods, and nothing is published
    // before SubmitItemUpdate. Fields that are not set keep their present content.
    virtual UGCUpdateHandle_t StartItemUpdate(uint32_t consumerApp, PublishedFileId_t item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) = 0;
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* file) = 0;
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* note) = 0;
    // Meant for the time between SubmitItemUpdate and its result, to show how far the upload has
    // come.
    virtual int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* processed, uint64_t* total) = 0;
    virtual SteamAPICall_t SubscribeItem(PublishedFileId_t item) = 0;
    virtual SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) = 0;
    virtual uint32_t GetNumSubscribedItems() = 0;
    // Writes at most maxEntries ids and returns how many; GetNumSubscribedItems gives the size to
    // allocate.
    virtual uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) = 0;
    virtual uint32_t GetItemState(PublishedFileId_t item) = 0;
    // folder is a buffer of the caller, with folderSize its size in bytes. The call returns false
    // for an item that is not installed.
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) = 0;

protected:
    ~ISteamUGC() = default;
};

// Interfaces the runner asks for but never uses further are opaque.
class ISteamClient
{
public:
    // Interfaces are asked for by user, pipe and version string; the two handles come from
    // SteamAPI_GetHSteamUser and SteamAPI_GetHSteamPipe.
    virtual ISteamUser* GetISteamUser(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamFriends* GetISteamFriends(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    // Takes the pipe alone, as the utilities are not tied to a user.
    virtual ISteamUtils* GetISteamUtils(HSteamPipe pipe, const char* version) = 0;
    // The getters that return void pointers hold their place in the virtual table, so they have to
    // stay even when the result is not used.
    virtual void* GetISteamMatchmaking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMatchmakingServers(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUserStats* GetISteamUserStats(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamApps* GetISteamApps(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamNetworking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamScreenshots* GetISteamScreenshots(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamHTTP(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamUnifiedMessages(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamController(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUGC* GetISteamUGC(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamAppList(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMusic(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMusicRemote(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamHTMLSurface(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamInventory(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamVideo(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    // The hook is a plain function pointer without a context argument, so it can reach only global
    // or static state.
    virtual void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) = 0;

protected:
    ~ISteamClient() = default;
};

// The eleven entry points, resolved by name.
extern "C" {
using SteamAPI_Init_t = bool (*)();
using SteamAPI_InitSafe_t = bool (*)();
using SteamClient_t = ISteamClient* (*)();
using SteamAPI_RunCallbacks_t = void (*)();
using SteamAPI_Shutdown_t = void (*)();
using SteamAPI_GetHSteamUser_t = HSteamUser (*)();
using SteamAPI_GetHSteamPipe_t = HSteamPipe (*)();
using SteamAPI_RegisterCallback_t = void (*)(CCallbackBase* callback, int32_t id);
using SteamAPI_UnregisterCallback_t = void (*)(CCallbackBase* callback);
using SteamAPI_RegisterCallResult_t = void (*)(CCallbackBase* callback, SteamAPICall_t call);
using SteamAPI_UnregisterCallResult_t = void (*)(CCallbackBase* callback, SteamAPICall_t call);
}

// What our local client library offers beyond the entry points, for tests: settings by name (see
// SteamClient/LocalClient.cpp) and events a user would cause.
extern "C" {
using SteamLocal_Set_t = void (*)(const char* key, int64_t value);
using SteamLocal_SetText_t = void (*)(const char* key, const char* value);
using SteamLocal_PostOverlay_t = void (*)(bool active);
using SteamLocal_PostScreenshotRequest_t = void (*)();
}
