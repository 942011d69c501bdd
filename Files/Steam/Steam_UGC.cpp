// Workshop items over the client's workshop interface: creating and updating items, subscriptions, install
// and download state, queries and downloads. Answers of asynchronous calls reach the game as Steam events;
// installed items' folders join the allowed paths so the file built-ins can read them.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/TextArgument.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Steam/Steam_Builtins.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using SteamBuiltin::Converted;
using SteamBuiltin::Id64;
using SteamBuiltin::NumberText;
using SteamBuiltin::SetInt64;
using SteamBuiltin::Unsigned32;

namespace
{
// Every map posted from here goes out under this one event number; the event_type pair inside the
// map tells the answers apart.
constexpr int32_t kSteamEvent = 69;

// Null before the first start and also when the interface table was cut short before its ugc
// member, so each caller tests the result.
ISteamUGC* Workshop()
{
    return g_pSteamInterfaces != nullptr ? g_pSteamInterfaces->ugc : nullptr;
}

// Hands out the current number and then advances the counter. A number is used up even if the
// Steam call that follows gives no handle.
int32_t NextRequestId()
{
    return AsyncRequestNextId++;
}

// The first pairs of every result map.
int32_t ResultMap(int32_t id, const char* eventType, int32_t resultCode, bool ioFailure)
{
    // The pairs are given as key, number and text, where a null text means that the number counts.
    // After an I/O failure the record's code is not used and the result is 0, which differs from
    // Steam's OK code of 1.
    return CreateDsMapFromPairs(3, "id", double(id), nullptr, "event_type", 0.0, eventType, "result",
                                ioFailure ? 0.0 : double(resultCode), nullptr);
}

// Shared by the single-item answer and the query answer, so both give the game the same keys.
void Workshop_AddDetailsToMap(int32_t map, const SteamUGCDetails_t& d)
{
    // The texts sit in fixed arrays. The length is bounded by the array's size, so a text that
    // fills its array without a terminator is not read past the end.
    const auto text = [](const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); };
    // Ids and file handles are stored as 64-bit integers because a double is exact only up to
    // 2^53, and a Steam id such as 76561197960265728 lies well above that.
    DsMap_AddInt64(map, "published_file_id", int64_t(d.m_nPublishedFileId));
    DsMap_AddReal(map, "result", d.m_eResult);
    DsMap_AddReal(map, "file_type", d.m_eFileType);
    DsMap_AddReal(map, "creator_app_id", double(d.m_nCreatorAppID));
    DsMap_AddReal(map, "consumer_app_id", double(d.m_nConsumerAppID));
    DsMap_AddString(map, "title", text(d.m_rgchTitle, sizeof d.m_rgchTitle).c_str());
    DsMap_AddString(map, "description", text(d.m_rgchDescription, sizeof d.m_rgchDescription).c_str());
    DsMap_AddInt64(map, "steam_id_owner", int64_t(d.m_ulSteamIDOwner));
    DsMap_AddReal(map, "time_created", double(d.m_rtimeCreated));
    DsMap_AddReal(map, "time_updated", double(d.m_rtimeUpdated));
    DsMap_AddReal(map, "time_added_to_user_list", double(d.m_rtimeAddedToUserList));
    DsMap_AddReal(map, "visibility", d.m_eVisibility);
    DsMap_AddReal(map, "banned", d.m_bBanned != 0 ? 1 : 0);
    DsMap_AddReal(map, "accepted_for_use", d.m_bAcceptedForUse != 0 ? 1 : 0);
    DsMap_AddReal(map, "tags_truncated", d.m_bTagsTruncated != 0 ? 1 : 0);
    DsMap_AddString(map, "tags", text(d.m_rgchTags, sizeof d.m_rgchTags).c_str());
    DsMap_AddInt64(map, "handle_file", int64_t(d.m_hFile));
    DsMap_AddInt64(map, "handle_preview_file", int64_t(d.m_hPreviewFile));
    DsMap_AddString(map, "filename", text(d.m_pchFileName, sizeof d.m_pchFileName).c_str());
    DsMap_AddReal(map, "file_size", d.m_nFileSize);
    DsMap_AddReal(map, "preview_file_size", d.m_nPreviewFileSize);
    DsMap_AddString(map, "url", text(d.m_rgchURL, sizeof d.m_rgchURL).c_str());
    DsMap_AddReal(map, "votes_up", double(d.m_unVotesUp));
    DsMap_AddReal(map, "votes_down", double(d.m_unVotesDown));
    DsMap_AddReal(map, "score", double(d.m_flScore));
    DsMap_AddReal(map, "num_children", double(d.m_unNumChildren));
    // The account id is the low 32 bits of the Steam id: 76561197960265729 gives 1.
    DsMap_AddReal(map, "account_id_owner", double(uint32_t(d.m_ulSteamIDOwner)));
}

// An item folder joins the allowed paths only as an absolute folder of its own: never the root, never a
// path that climbs out with "..".
bool PlainFolder(const std::string& path)
{
    // Turns away the empty path, "/" and relative paths before the closer tests.
    if (path.size() < 2 || path[0] != '/') return false;
    // The added slashes let a ".." at the very end match as well: "/items/.." becomes
    // "//items/../". A name such as "/a..b" passes, because its dots are not a whole part. The
    // second test refuses paths made of slashes alone, such as "//".
    return ("/" + path + "/").find("/../") == std::string::npos && path.find_first_not_of('/') != std::string::npos;
}

// Reduces what the client reports to one folder in one spelling, then adds it to the allow list if
// it qualifies and is not covered yet.
void Workshop_AllowItemFolder(const char* folder, uint32_t state)
{
    std::string path = folder != nullptr ? folder : "";
    // For a legacy item the client reports the file itself, so its parent is the folder to allow:
    // "/ws/123/map.bin" gives "/ws/123".
    if ((state & STEAM_ITEM_STATE_LEGACY) != 0)
    {
        char* parent = File_ExtractPath(path.c_str());
        path = parent != nullptr ? parent : "";
        MemoryManager::Free(parent);
    }
    // "/ws/123/" and "/ws/123" must compare as the same folder. A lone "/" is kept, and
    // PlainFolder then refuses it.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!PlainFolder(path)) return;
    // The same item can come by several times, from start-up, an install event and the install
    // info built-in; this keeps the list from growing with each.
    if (AllowList_ContainsPrefix(SaveAllowList, path.c_str())) return;
    RunnerConsole.Output("Adding Workshop Item to whitelist: %s\n", path.c_str());
    AllowList_Add(&SaveAllowList, path.c_str(), true);
}

// Whether the client's folder text ended inside the room it was read into: a text that fills the room may
// be cut short, and a cut path names another folder (its parent, or a sibling whose name begins the same).
bool FolderFits(const char* folder, size_t room)
{
    // With room for 512 bytes a text of 510 characters passes. One of 511, the longest that still
    // has its terminator, is refused, since it cannot be told from a cut one.
    return strnlen(folder, room) < room - 1;
}

// The path by which start-up and install events open an item's folder. An item with no install
// info, such as one subscribed but not yet downloaded, adds nothing.
void Workshop_AllowInstalledItem(PublishedFileId_t item)
{
    ISteamUGC* ugc = Workshop();
    if (ugc == nullptr) return;
    // Needed for the legacy bit, which decides whether the reported text is a folder or a file.
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    char folder[1024] = "";
    uint32_t stamp = 0;
    if (ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp) && FolderFits(folder, sizeof folder))
        Workshop_AllowItemFolder(folder, state);
}

// Receives the workshop events that answer no particular request. Its members register themselves
// when they are constructed and unregister when destroyed, so the object's lifetime is the time
// during which events arrive.
class CUGCCallbacks
{
public:
    CUGCCallbacks()
        : m_Subscribed(this, &CUGCCallbacks::OnItemSubscribed),
          m_Unsubscribed(this, &CUGCCallbacks::OnItemUnsubscribed),
          m_Installed(this, &CUGCCallbacks::OnItemInstalled)
    {
    }
    void OnItemSubscribed(RemoteStoragePublishedFileSubscribed_t* result)
    {
        // Events can concern another app, and those are dropped so that the game hears only of its
        // own items. The other two handlers test the same way.
        if (result->m_nAppID != Steam_AppId()) return;
        RunnerConsole.Output("Steam UGC - an item was subscribed (%ld)\n", long(result->m_nPublishedFileId));
        Post("ugc_item_subscribed", result->m_nPublishedFileId);
    }
    void OnItemUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* result)
    {
        if (result->m_nAppID != Steam_AppId()) return;
        RunnerConsole.Output("Steam UGC - an item was unsubscribed (%ld)\n", long(result->m_nPublishedFileId));
        Post("ugc_item_unsubscribed", result->m_nPublishedFileId);
    }
    void OnItemInstalled(ItemInstalled_t* result)
    {
        if (result->m_unAppID != Steam_AppId()) return;
        RunnerConsole.Output("SteamUGC - an item was installed (%x)\n", unsigned(result->m_nPublishedFileId));
        // Done before the event is posted, so the folder is already readable when the game reacts
        // to the news.
        Workshop_AllowInstalledItem(result->m_nPublishedFileId);
        Post("ugc_item_installed", result->m_nPublishedFileId);
    }

private:
    static void Post(const char* eventType, PublishedFileId_t item)
    {
        // There is no "id" pair here: no request of the game stands behind these events.
        const int32_t map = CreateDsMapFromPairs(1, "event_type", 0.0, eventType);
        DsMap_AddInt64(map, "published_file_id", int64_t(item));
        Async_PostMapEvent(map, kSteamEvent);
    }

    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> m_Subscribed;
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> m_Unsubscribed;
    CCallback<CUGCCallbacks, ItemInstalled_t> m_Installed;
};

// Created by Steam_UGC_Init and deleted by Steam_UGC_Shutdown; null in between runs.
CUGCCallbacks* g_pUGCCallbacks = nullptr;

// The handlers of the asynchronous built-ins: each holds the id it gave the game and posts one event.
template <class Record> class CRequestHandler : public CCallResult<Record>
{
public:
    explicit CRequestHandler(int32_t id) : m_Id(id) {}

protected:
    // The number the built-in returned to the game; it comes back as "id" in the event, which is
    // how a script matches an answer to its request.
    int32_t m_Id;
};

class CUGCDownloadResultHandler final : public CRequestHandler<RemoteStorageDownloadUGCResult_t>
{
public:
    // The name is copied, since the answer arrives in a later tick, when the script's own text may
    // be gone.
    CUGCDownloadResultHandler(int32_t id, const char* name) : CRequestHandler(id), m_Name(name) {}

protected:
    // Called from CCallResult::Run, which deletes the handler on return because nothing here binds
    // it to a new call.
    void OnResult(RemoteStorageDownloadUGCResult_t* r, bool io) override
    {
        const int32_t map = ResultMap(m_Id, "ugc_download", r->m_eResult, io);
        DsMap_AddString(map, "original_filename",
                        std::string(r->m_pchFileName, strnlen(r->m_pchFileName, sizeof r->m_pchFileName)).c_str());
        // Gives back the name as the game passed it, not the save-area path the file was written
        // to.
        DsMap_AddString(map, "dest_filename", m_Name.c_str());
        DsMap_AddInt64(map, "ugc_handle", int64_t(r->m_hFile));
        Async_PostMapEvent(map, kSteamEvent);
    }

private:
    std::string m_Name;
};

class CCreateItemResultHandler final : public CRequestHandler<CreateItemResult_t>
{
public:
    using CRequestHandler::CRequestHandler;

protected:
    void OnResult(CreateItemResult_t* r, bool io) override
    {
        const int32_t map = ResultMap(m_Id, "ugc_create_item", r->m_eResult, io);
        DsMap_AddReal(map, "legal_agreement_required", r->m_bUserNeedsToAcceptWorkshopLegalAgreement != 0 ? 1 : 0);
        // The new item's id, which the game needs for steam_ugc_start_item_update.
        DsMap_AddInt64(map, "published_file_id", int64_t(r->m_nPublishedFileId));
        Async_PostMapEvent(map, kSteamEvent);
    }
};

// Reports the end of an upload begun by steam_ugc_submit_item_update. The record's item id is not
// passed on, so the script has to go by "id".
class CSubmitItemUpdateResultHandler final : public CRequestHandler<SubmitItemUpdateResult_t>
{
public:
    using CRequestHandler::CRequestHandler;

protected:
    void OnResult(SubmitItemUpdateResult_t* r, bool io) override
    {
        const int32_t map = ResultMap(m_Id, "ugc_update_item", r->m_eResult, io);
        DsMap_AddReal(map, "legal_agreement_required", r->m_bUserNeedsToAcceptWorkshopLegalAgreement != 0 ? 1 : 0);
        Async_PostMapEvent(map, kSteamEvent);
    }
};

// Serves both subscribing and unsubscribing: the two record types differ, but the fields read here
// have the same names, and the event type is passed in.
template <class Record> class CSubscriptionResultHandler final : public CRequestHandler<Record>
{
public:
    CSubscriptionResultHandler(int32_t id, const char* eventType) : CRequestHandler<Record>(id), m_EventType(eventType)
    {
    }

protected:
    void OnResult(Record* r, bool io) override
    {
        const int32_t map = ResultMap(this->m_Id, m_EventType, r->m_eResult, io);
        DsMap_AddInt64(map, "published_file_id", int64_t(r->m_nPublishedFileId));
        Async_PostMapEvent(map, kSteamEvent);
    }

private:
    // Only the pointer is kept, so the text must outlive the request; both users pass string
    // literals.
    const char* m_EventType;
};

class CRequestUGCDetailsResultHandler final : public CRequestHandler<SteamUGCRequestUGCDetailsResult_t>
{
public:
    using CRequestHandler::CRequestHandler;

protected:
    void OnResult(SteamUGCRequestUGCDetailsResult_t* r, bool io) override
    {
        const int32_t map = ResultMap(m_Id, "ugc_item_details", r->m_details.m_eResult, io);
        DsMap_AddReal(map, "cached_data", r->m_bCachedData != 0 ? 1 : 0);
        // The details are added only when the call went through and the item's own code is OK.
        // Otherwise the map holds just the id, event type, result and cached_data.
        if (!io && r->m_details.m_eResult == STEAM_RESULT_OK) Workshop_AddDetailsToMap(map, r->m_details);
        Async_PostMapEvent(map, kSteamEvent);
    }
};

class CQueryUGCResultHandler final : public CRequestHandler<SteamUGCQueryCompleted_t>
{
public:
    // Keeps the query handle so that it can be released even when the answer is an I/O failure.
    CQueryUGCResultHandler(int32_t id, UGCQueryHandle_t query) : CRequestHandler(id), m_Query(query) {}

protected:
    void OnResult(SteamUGCQueryCompleted_t* r, bool io) override
    {
        // After an I/O failure nothing is taken from the record: result and counts become 0, and
        // the handle reported is the one kept at sending.
        const int32_t result = io ? 0 : r->m_eResult;
        const int32_t map = CreateDsMapFromPairs(5, "id", double(m_Id), nullptr, "event_type", 0.0, "ugc_query",
                                                 "result", double(result), nullptr, "num_results",
                                                 double(io ? 0 : r->m_unNumResultsReturned), nullptr, "total_matching",
                                                 double(io ? 0 : r->m_unTotalMatchingResults), nullptr);
        DsMap_AddInt64(map, "ugc_query_handle", int64_t(io ? m_Query : r->m_handle));
        DsMap_AddReal(map, "cached_data", !io && r->m_bCachedData != 0 ? 1 : 0);
        ISteamUGC* ugc = Workshop();
        // An OK result also implies that there was no I/O failure, so the record may be read
        // inside. Without results the map has no "results_list" key, which a script must allow
        // for.
        if (result == STEAM_RESULT_OK && r->m_unNumResultsReturned > 0 && ugc != nullptr)
        {
            const int32_t list = DsList_Create();
            DsMap_AddList(map, "results_list", list);
            for (uint32_t i = 0; i < r->m_unNumResultsReturned; ++i)
            {
                SteamUGCDetails_t details{};
                // An entry the client cannot give is skipped, so the list can be shorter than
                // num_results: 3 returned with one unreadable leaves 2 in the list. The item's map
                // is created after this test, so a skipped entry leaves no stray map.
                if (!ugc->GetQueryUGCResult(r->m_handle, i, &details)) continue;
                const int32_t item = DsMap_Create();
                Workshop_AddDetailsToMap(item, details);
                DsList_AddMap(list, item);
            }
        }
        // Released after the loop, which still reads the results through this handle, and on
        // failures too. The ugc_query_handle in the event therefore names the query but cannot be
        // used for further calls.
        if (ugc != nullptr) ugc->ReleaseQueryUGCRequest(m_Query);
        Async_PostMapEvent(map, kSteamEvent);
    }

private:
    UGCQueryHandle_t m_Query;
};

// Passes a new handler its call. Once bound, the handler deletes itself after its answer, or
// Steam_Shutdown deletes it if none came, so the caller must not keep the pointer.
template <class Handler> void BindNew(Handler* handler, SteamAPICall_t call)
{
    handler->Bind(call);
    // A zero call handle binds nothing and would leave the handler without an owner, so it is
    // deleted here. The game still gets its request id, but no event follows.
    if (!handler->Bound()) delete handler;
}

// Clears the map the game named for a result; whether it is there to be filled. An id below 0 asks for no map;
// one that names none is reported once, by the clearing, and not again by every key that would follow.
bool ClearedMap(int32_t map)
{
    if (map < 0) return false;
    DsMap_Clear(map);
    // Clearing comes before the lookup, because the clearing is what reports a missing map.
    return DsMap_FromIndex(map) != nullptr;
}

// Indexed by the status number from GetItemUpdateProgress, so the order matters: status 3 is
// "UploadingContent". The range test there must match the length of this table.
const char* const kUpdateStatus[] = {"Invalid", "PreparingConfig", "PreparingContent", "UploadingContent",
                                     "UploadingPreviewFile", "CommittingChanges"};

// Whether a name has a part ".." between its separators: dots elsewhere in a name are a file's own.
bool ClimbsUp(const std::string& name)
{
    // Goes through the name part by part, splitting at both kinds of slash. For "a/../b" the first
    // part is "a", the second runs from 2 to 4 and is "..", so the answer is true. "a..b/c" has
    // the parts "a..b" and "c" and passes.
    size_t start = 0;
    for (;;)
    {
        const size_t end = name.find_first_of("/\\", start);
        if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
        // Tested after the comparison, so the last part is examined too and "maps/.." is caught.
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// The one signature of the built-ins, which lets them stand in the table at the end. UNLESS_READY
// declares the local ugc that the bodies use, so it has to come before the first use of it, at the
// top level of the function.
#define BUILTIN(name) void name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
// Not started, or started without the workshop interface.
#define UNLESS_READY(answer)                                                                                          \
    (void)argc;                                                                                                        \
    ISteamUGC* ugc = IsSteamInitialised() ? Workshop() : nullptr;                                                      \
    if (ugc == nullptr)                                                                                                \
    {                                                                                                                  \
        answer;                                                                                                        \
        return;                                                                                                        \
    }

// Downloads a shared file into the save area. The return value is a request id or -1, and the
// outcome arrives later as a "ugc_download" event.
BUILTIN(F_UGCDownload)
{
    UNLESS_READY(ZVSetReal(result, -1));
    // The text is taken before the handle is converted: a script object's valueOf may free it.
    const TextArgument nameText(args, argc, 1);
    const UGCHandle_t handle = UGCHandle_t(Id64(args, 0));
    const char* name = nameText.Get();
    // The destination goes through the save-area mapping: no absolute name, nothing that climbs out.
    char path[LOADSAVE_PATH_SIZE] = "";
    const std::string given = name != nullptr ? name : "";
    // A refused name leaves the path empty, which the next test turns into -1: "maps/a.png" is
    // mapped, while "/maps/a.png" and "../a.png" are not.
    if (!given.empty() && given[0] != '/' && given[0] != '\\' && !ClimbsUp(given))
        LoadSave_SaveFileName(path, sizeof path, given.c_str());
    if (path[0] == '\0')
    {
        RunnerConsole.Output("steam_ugc_download: \"%s\" is not a file of the save area\n", given.c_str());
        ZVSetReal(result, -1);
        return;
    }
    ISteamRemoteStorage* storage = g_pSteamInterfaces->remoteStorage;
    if (storage == nullptr)
    {
        ZVSetReal(result, -1);
        return;
    }
    // Comes after all the refusals, so a call that answers -1 creates no directory and uses up no
    // request id.
    File_CreateDirectoryOf(path);
    const int32_t id = NextRequestId();
    BindNew(new CUGCDownloadResultHandler(id, given.c_str()), storage->UGCDownloadToLocation(handle, path, 0));
    ZVSetReal(result, id);
}

BUILTIN(F_UGCCreateItem)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const uint32_t app = Unsigned32(args, 0);
    const int32_t type = ZVGetInt32Held(args, 1);
    const int32_t id = NextRequestId();
    // The item's id is not known yet at this point; it comes with the "ugc_create_item" event.
    BindNew(new CCreateItemResultHandler(id), ugc->CreateItem(app, type));
    ZVSetReal(result, id);
}

BUILTIN(F_UGCStartItemUpdate)
{
    // When Steam is not ready the result is left as the caller set it, unlike the -1 of the other
    // built-ins.
    UNLESS_READY((void)0);
    const uint32_t app = Unsigned32(args, 0);
    // The update handle is returned at once, with no event, and as a 64-bit integer because a
    // double could lose its low bits. The setters below and the submit call take it as their first
    // argument.
    SetInt64(result, int64_t(ugc->StartItemUpdate(app, PublishedFileId_t(Id64(args, 1)))));
}

// One body for the title and the description. The client method is a template argument, so each
// use becomes a plain function that the table can point to.
template <bool (ISteamUGC::*Setter)(UGCUpdateHandle_t, const char*)> BUILTIN(F_UGCSetText)
{
    UNLESS_READY(ZVSetReal(result, -1));
    // Taken before the handle is converted, for the reason given in F_UGCDownload. The same order
    // is kept wherever a text and a handle come together.
    const TextArgument given(args, argc, 1);
    const uint64_t handle = Id64(args, 0);
    const char* text = given.Get();
    ZVSetReal(result, (ugc->*Setter)(handle, text != nullptr ? text : "") ? 1 : 0);
}

BUILTIN(F_UGCSetItemVisibility)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const uint64_t handle = Id64(args, 0);
    // The visibility is a 32-bit integer on the platform: one it cannot hold is refused rather than handed on as
    // the 0 (public) or the low bits the getter reads it as.
    RValue visibility = Converted(args, 1);
    if (!ZVFitsInt32(&visibility, 0))
    {
        RunnerConsole.Output("steam_ugc_set_item_visibility: the visibility %s does not fit a 32-bit integer; it is "
                             "not set\n",
                             NumberText(&visibility, 0).c_str());
        ZVSetReal(result, 0);
        return;
    }
    // Reads the same converted value that was tested above, so the check and the call cannot
    // disagree.
    ZVSetReal(result, ugc->SetItemVisibility(handle, ZVGetInt32(&visibility, 0)) ? 1 : 0);
}

BUILTIN(F_UGCSetItemTags)
{
    UNLESS_READY(ZVSetReal(result, -1));
    // The texts are copied before the handle is converted: a script object's valueOf may free the array.
    std::vector<std::string> texts;
    // Only the first row of the array is read. A missing argument, a value that is not an array or
    // an array without rows leaves the list empty.
    if (argc > 1 && args[1].Kind() == VALUE_ARRAY && args[1].pRefArray != nullptr &&
        args[1].pRefArray->rowCount > 0)
    {
        const RefArrayRow& row = args[1].pRefArray->pRows[0];
        for (int32_t i = 0; i < row.length; ++i)
            if (const char* text = RValueStringPtr(&row.pData[i])) texts.emplace_back(text);
    }
    const uint64_t handle = Id64(args, 0);
    // With no text found the answer is 0 and the client is not called, so the update's tags stay
    // as they were.
    if (texts.empty())
    {
        ZVSetReal(result, 0);
        return;
    }
    // Built once texts is complete: adding to that vector can move its strings, which would leave
    // earlier pointers dangling.
    std::vector<const char*> tags;
    for (const std::string& text : texts)
        tags.push_back(text.c_str());
    // Points into tags, which in turn points into texts; both live until the call below has
    // returned.
    const SteamParamStringArray_t array{tags.data(), int32_t(tags.size())};
    ZVSetReal(result, ugc->SetItemTags(handle, &array) ? 1 : 0);
}

// Looks for the folder in the save area first and then in the game's bundle. An empty path stands
// for "not found" throughout.
BUILTIN(F_UGCSetItemContent)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const TextArgument given(args, argc, 1);
    const uint64_t handle = Id64(args, 0);
    const char* folder = given.Get();
    char path[1024] = "";
    if (folder != nullptr) LoadSave_SaveFileName(path, sizeof path, folder);
    // The workshop would upload whatever a link planted in the folder's place leads to.
    if (!LoadSave_FolderStaysInSaveArea(path)) path[0] = '\0';
    // The bundle is tried when the save-area path was refused or has no such directory, so a saved
    // folder takes precedence over a bundled one of the same name.
    if ((path[0] == '\0' || !File_DirectoryExists(path)) && folder != nullptr)
        LoadSave_BundleFileName(path, sizeof path, folder);
    // Tested again, because the path may have been replaced by the bundle's, which need not exist
    // either.
    if (path[0] == '\0' || !File_DirectoryExists(path))
    {
        RunnerConsole.Output("ERROR:failed to find content directory %s\n", folder != nullptr ? folder : "");
        ZVSetReal(result, 0);
        return;
    }
    RunnerConsole.Output("Found content directory: %s\n", path);
    const bool ok = ugc->SetItemContent(handle, path);
    RunnerConsole.Output("SetItemContent result=%d\n", ok ? 1 : 0);
    ZVSetReal(result, ok ? 1 : 0);
}

BUILTIN(F_UGCSetItemPreview)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const TextArgument given(args, argc, 1);
    const uint64_t handle = Id64(args, 0);
    const char* file = given.Get();
    char path[1024] = "";
    // A file in the save area wins over a bundled one of the same name. If neither exists the path
    // stays empty and the answer is 0.
    if (file != nullptr && LoadSave_SaveFileExists(file))
        LoadSave_SaveFileName(path, sizeof path, file);
    else if (file != nullptr && LoadSave_BundleFileExists(file))
        LoadSave_BundleFileName(path, sizeof path, file);
    if (path[0] == '\0')
    {
        RunnerConsole.Output("ERROR:failed to find preview file %s\n", file != nullptr ? file : "");
        ZVSetReal(result, 0);
        return;
    }
    RunnerConsole.Output("found preview file: %s\n", path);
    const bool ok = ugc->SetItemPreview(handle, path);
    RunnerConsole.Output("SetItemPreview result=%d\n", ok ? 1 : 0);
    ZVSetReal(result, ok ? 1 : 0);
}

// Sends off what the setters gathered under this update handle. The returned id comes back in the
// "ugc_update_item" event; progress can be asked for in the meantime.
BUILTIN(F_UGCSubmitItemUpdate)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const TextArgument given(args, argc, 1);
    const uint64_t handle = Id64(args, 0);
    const char* note = given.Get();
    const int32_t id = NextRequestId();
    BindNew(new CSubmitItemUpdateResultHandler(id), ugc->SubmitItemUpdate(handle, note != nullptr ? note : ""));
    ZVSetReal(result, id);
}

BUILTIN(F_UGCGetItemUpdateProgress)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const uint64_t handle = Id64(args, 0);
    const int32_t map = ZVGetIndex(args, 1);
    // Start at zero so that the map gets defined numbers even if the client writes none.
    uint64_t processed = 0;
    uint64_t total = 0;
    const int32_t status = ugc->GetItemUpdateProgress(handle, &processed, &total);
    if (ClearedMap(map))
    {
        DsMap_AddReal(map, "status_code", status);
        // The range test keeps a status number outside the table from being used as an index; it
        // is reported as "unknown" beside its number.
        DsMap_AddString(map, "status_string", status >= 0 && status <= 5 ? kUpdateStatus[status] : "unknown");
        DsMap_AddReal(map, "bytes_processed", double(processed));
        DsMap_AddReal(map, "bytes_total", double(total));
    }
    // The answer is 1 whenever the interface is there, even for an invalid handle or a missing
    // map; the state of the update is in status_code.
    ZVSetReal(result, 1);
}

BUILTIN(F_UGCSubscribeItem)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const int32_t id = NextRequestId();
    // The "ugc_subscribe_item" event answers this request and carries its id. It is separate from
    // "ugc_item_subscribed", which CUGCCallbacks posts without one.
    BindNew(new CSubscriptionResultHandler<RemoteStorageSubscribePublishedFileResult_t>(id, "ugc_subscribe_item"),
            ugc->SubscribeItem(PublishedFileId_t(Id64(args, 0))));
    ZVSetReal(result, id);
}

BUILTIN(F_UGCUnsubscribeItem)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const int32_t id = NextRequestId();
    BindNew(new CSubscriptionResultHandler<RemoteStorageUnsubscribePublishedFileResult_t>(id, "ugc_unsubscribe_item"),
            ugc->UnsubscribeItem(PublishedFileId_t(Id64(args, 0))));
    ZVSetReal(result, id);
}

BUILTIN(F_UGCNumSubscribedItems)
{
    (void)args;
    UNLESS_READY(ZVSetReal(result, -1));
    ZVSetReal(result, double(ugc->GetNumSubscribedItems()));
}

// Fills the game's list with the ids of the subscribed items and returns how many were added.
BUILTIN(F_UGCGetSubscribedItems)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const int32_t list = ZVGetIndex(args, 0);
    const uint32_t count = ugc->GetNumSubscribedItems();
    // Set early so that each of the early returns below answers 0.
    ZVSetReal(result, 0);
    if (list < 0) return;
    DsList_Clear(list);
    // A list that is not there has been reported by the clearing: the ids are kept nowhere.
    if (count == 0 || DsList_FromIndex(list) == nullptr) return;
    std::vector<PublishedFileId_t> ids(count);
    // The client may give fewer ids than it counted, and no more than count fit in the vector. If
    // it counted 5 and gives 3, the two zeros left over are not added to the list.
    const uint32_t n = std::min(ugc->GetSubscribedItems(ids.data(), count), count);
    for (uint32_t i = 0; i < n; ++i)
        DsList_AddInt64(list, int64_t(ids[i]));
    ZVSetReal(result, n);
}

BUILTIN(F_UGCGetItemInstallInfo)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const PublishedFileId_t item = PublishedFileId_t(Id64(args, 0));
    const int32_t map = ZVGetIndex(args, 1);
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    char folder[512] = "";
    uint32_t stamp = 0;
    const bool ok = ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp);
    // Makes sure the text ends inside the buffer before it is handed to the map.
    folder[sizeof folder - 1] = '\0';
    // ClearedMap stands first in the condition so that the map is emptied even when the item is
    // not installed; otherwise old values would look like an answer.
    if (ClearedMap(map) && ok)
    {
        DsMap_AddReal(map, "size_on_disk", double(size));
        DsMap_AddReal(map, "legacy_item", (state & STEAM_ITEM_STATE_LEGACY) != 0 ? 1 : 0);
        DsMap_AddString(map, "folder", folder);
    }
    // Does not depend on the map: a script that passes a negative map id still gets the folder
    // allowed. A text that may be cut short is reported in the map but does not open a folder.
    if (ok && FolderFits(folder, sizeof folder)) Workshop_AllowItemFolder(folder, state);
    ZVSetReal(result, ok ? 1 : 0);
}

BUILTIN(F_UGCGetItemUpdateInfo)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const PublishedFileId_t item = PublishedFileId_t(Id64(args, 0));
    const int32_t map = ZVGetIndex(args, 1);
    uint64_t downloaded = 0;
    uint64_t total = 0;
    const bool ok = ugc->GetItemDownloadInfo(item, &downloaded, &total);
    // The two flags below are separate bits of this one state, so both can be 1 at once.
    const uint32_t state = ugc->GetItemState(item);
    // As with the install info, the map is emptied first and stays empty if the client has no
    // download figures; the answer is then 0.
    if (ClearedMap(map) && ok)
    {
        DsMap_AddReal(map, "needs_update", (state & STEAM_ITEM_STATE_NEEDS_UPDATE) != 0 ? 1 : 0);
        DsMap_AddReal(map, "is_downloading", (state & STEAM_ITEM_STATE_DOWNLOADING) != 0 ? 1 : 0);
        DsMap_AddReal(map, "bytes_downloaded", double(downloaded));
        DsMap_AddReal(map, "bytes_total", double(total));
    }
    ZVSetReal(result, ok ? 1 : 0);
}

BUILTIN(F_UGCRequestItemDetails)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const PublishedFileId_t item = PublishedFileId_t(Id64(args, 0));
    const uint32_t maxAge = Unsigned32(args, 1);
    const int32_t id = NextRequestId();
    // A reply taken from the client's cache is marked by "cached_data" in the "ugc_item_details"
    // event.
    BindNew(new CRequestUGCDetailsResultHandler(id), ugc->RequestUGCDetails(item, maxAge));
    ZVSetReal(result, id);
}

// The low 32 bits of the signed-in user's Steam id, or 0 without the user interface. It does not
// test the interface table itself, so call it only after UNLESS_READY.
uint32_t AccountId()
{
    ISteamUser* user = g_pSteamInterfaces->user;
    return user != nullptr ? uint32_t(user->GetSteamID()) : 0;
}

BUILTIN(F_UGCCreateQueryUser)
{
    UNLESS_READY(SetInt64(result, -1));
    const int32_t list = ZVGetInt32(args, 0);
    const int32_t matching = ZVGetInt32(args, 1);
    const int32_t sort = ZVGetInt32(args, 2);
    const uint32_t page = Unsigned32(args, 3);
    // The account is the signed-in user's, the creator app is given as 0 and the running app is
    // the consumer; F_UGCCreateQueryUserEx lets the script choose all three. The handle goes to
    // the query setters and then to steam_ugc_send_query.
    SetInt64(result,
             int64_t(ugc->CreateQueryUserUGCRequest(AccountId(), list, matching, sort, 0, Steam_AppId(), page)));
}

BUILTIN(F_UGCCreateQueryUserEx)
{
    UNLESS_READY(SetInt64(result, -1));
    // The list type, matching type and sort order, then the page, account id and app ids, which are unsigned.
    uint32_t v[7];
    // Converts the arguments in the order given. The first three are signed and are cast back
    // below, so a -1 is held as 4294967295 and becomes -1 again.
    for (int32_t i = 0; i < 7; ++i)
        v[i] = i < 3 ? uint32_t(ZVGetInt32(args, i)) : Unsigned32(args, i);
    // The client takes another order than the script: the account, argument 4, goes first and the
    // page, argument 3, goes last.
    SetInt64(result, int64_t(ugc->CreateQueryUserUGCRequest(v[4], int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), v[5],
                                                            v[6], v[3])));
}

BUILTIN(F_UGCCreateQueryAll)
{
    UNLESS_READY(SetInt64(result, -1));
    const int32_t type = ZVGetInt32(args, 0);
    const int32_t matching = ZVGetInt32(args, 1);
    const uint32_t page = Unsigned32(args, 2);
    // Like the user query, with creator app 0 and the running app as consumer, but tied to no
    // account.
    SetInt64(result, int64_t(ugc->CreateQueryAllUGCRequest(type, matching, 0, Steam_AppId(), page)));
}

BUILTIN(F_UGCCreateQueryAllEx)
{
    UNLESS_READY(SetInt64(result, -1));
    // The query type and matching type, then the page and app ids, which are unsigned.
    uint32_t v[5];
    for (int32_t i = 0; i < 5; ++i)
        v[i] = i < 2 ? uint32_t(ZVGetInt32(args, i)) : Unsigned32(args, i);
    // The app ids, arguments 3 and 4, go before the page, which is argument 2.
    SetInt64(result, int64_t(ugc->CreateQueryAllUGCRequest(int32_t(v[0]), int32_t(v[1]), v[3], v[4], v[2])));
}

// The text setters of a query, built like F_UGCSetText. They take a query handle that has been
// created but not yet sent.
template <bool (ISteamUGC::*Setter)(UGCQueryHandle_t, const char*)> BUILTIN(F_UGCQueryText)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const TextArgument given(args, argc, 1);
    const uint64_t query = Id64(args, 0);
    const char* text = given.Get();
    ZVSetReal(result, (ugc->*Setter)(query, text != nullptr ? text : "") ? 1 : 0);
}

template <bool (ISteamUGC::*Setter)(UGCQueryHandle_t, bool)> BUILTIN(F_UGCQueryFlag)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const uint64_t query = Id64(args, 0);
    // Any value other than zero switches the option on.
    ZVSetReal(result, (ugc->*Setter)(query, ZVGetInt32Held(args, 1) != 0) ? 1 : 0);
}

template <bool (ISteamUGC::*Setter)(UGCQueryHandle_t, uint32_t)> BUILTIN(F_UGCQueryNumber)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const uint64_t query = Id64(args, 0);
    // Shared by the trend days and the cache age, both of which the client takes as unsigned
    // 32-bit numbers.
    ZVSetReal(result, (ugc->*Setter)(query, Unsigned32(args, 1)) ? 1 : 0);
}

BUILTIN(F_UGCSendQuery)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const UGCQueryHandle_t query = UGCQueryHandle_t(Id64(args, 0));
    const int32_t id = NextRequestId();
    // The handler gets the query handle as well as the id, because it is the one that releases the
    // query once the answer is in. A script therefore sends each query once and creates a new one
    // for the next page.
    BindNew(new CQueryUGCResultHandler(id, query), ugc->SendQueryUGCRequest(query));
    ZVSetReal(result, id);
}

// The number in each row has to cover the arguments its function reads, since most bodies index
// args without testing argc: steam_ugc_create_query_user_ex reads arguments 0 to 6 and has 7.
const ServiceEntry kEntries[] = {
    {"steam_ugc_download", F_UGCDownload, 2, false},
    {"steam_ugc_create_item", F_UGCCreateItem, 2, false},
    {"steam_ugc_start_item_update", F_UGCStartItemUpdate, 2, false},
    {"steam_ugc_set_item_title", F_UGCSetText<&ISteamUGC::SetItemTitle>, 2, false},
    {"steam_ugc_set_item_description", F_UGCSetText<&ISteamUGC::SetItemDescription>, 2, false},
    {"steam_ugc_set_item_visibility", F_UGCSetItemVisibility, 2, false},
    {"steam_ugc_set_item_tags", F_UGCSetItemTags, 2, false},
    {"steam_ugc_set_item_content", F_UGCSetItemContent, 2, false},
    {"steam_ugc_set_item_preview", F_UGCSetItemPreview, 2, false},
    {"steam_ugc_submit_item_update", F_UGCSubmitItemUpdate, 2, false},
    {"steam_ugc_get_item_update_progress", F_UGCGetItemUpdateProgress, 2, false},
    {"steam_ugc_subscribe_item", F_UGCSubscribeItem, 1, false},
    {"steam_ugc_unsubscribe_item", F_UGCUnsubscribeItem, 1, false},
    {"steam_ugc_num_subscribed_items", F_UGCNumSubscribedItems, 0, false},
    {"steam_ugc_get_subscribed_items", F_UGCGetSubscribedItems, 1, false},
    {"steam_ugc_get_item_install_info", F_UGCGetItemInstallInfo, 2, false},
    {"steam_ugc_get_item_update_info", F_UGCGetItemUpdateInfo, 2, false},
    {"steam_ugc_request_item_details", F_UGCRequestItemDetails, 2, false},
    {"steam_ugc_create_query_user", F_UGCCreateQueryUser, 4, false},
    {"steam_ugc_create_query_user_ex", F_UGCCreateQueryUserEx, 7, false},
    {"steam_ugc_create_query_all", F_UGCCreateQueryAll, 3, false},
    {"steam_ugc_create_query_all_ex", F_UGCCreateQueryAllEx, 5, false},
    {"steam_ugc_query_set_cloud_filename_filter", F_UGCQueryText<&ISteamUGC::SetCloudFileNameFilter>, 2, false},
    {"steam_ugc_query_set_match_any_tag", F_UGCQueryFlag<&ISteamUGC::SetMatchAnyTag>, 2, false},
    {"steam_ugc_query_set_search_text", F_UGCQueryText<&ISteamUGC::SetSearchText>, 2, false},
    {"steam_ugc_query_set_ranked_by_trend_days", F_UGCQueryNumber<&ISteamUGC::SetRankedByTrendDays>, 2, false},
    {"steam_ugc_query_add_required_tag", F_UGCQueryText<&ISteamUGC::AddRequiredTag>, 2, false},
    {"steam_ugc_query_add_excluded_tag", F_UGCQueryText<&ISteamUGC::AddExcludedTag>, 2, false},
    {"steam_ugc_query_set_return_long_description", F_UGCQueryFlag<&ISteamUGC::SetReturnLongDescription>, 2, false},
    {"steam_ugc_query_set_return_total_only", F_UGCQueryFlag<&ISteamUGC::SetReturnTotalOnly>, 2, false},
    {"steam_ugc_query_set_allow_cached_response", F_UGCQueryNumber<&ISteamUGC::SetAllowCachedResponse>, 2, false},
    {"steam_ugc_send_query", F_UGCSendQuery, 1, false},
};
} // namespace

ServiceEntries Workshop_Entries()
{
    return kEntries;
}

// Called from _steamInit once the interface table is filled. It starts listening for events and
// opens the folders of items installed in earlier runs.
void Steam_UGC_Init()
{
    // Created before the interface is tested, so the object exists even when the workshop is
    // missing; Steam_UGC_Shutdown deletes it in either case.
    g_pUGCCallbacks = new CUGCCallbacks();
    ISteamUser* user = g_pSteamInterfaces != nullptr ? g_pSteamInterfaces->user : nullptr;
    if (user != nullptr && user->BLoggedOn())
        RunnerConsole.Output("Logged in steam user id %ld\n", long(user->GetSteamID()));
    ISteamUGC* ugc = Workshop();
    if (ugc == nullptr)
    {
        RunnerConsole.Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    const uint32_t count = ugc->GetNumSubscribedItems();
    RunnerConsole.Output("Found %d subscribed items\n", int(count));
    if (count == 0) return;
    std::vector<PublishedFileId_t> ids(count);
    const uint32_t n = std::min(ugc->GetSubscribedItems(ids.data(), count), count);
    // Items without install info are passed over here; OnItemInstalled opens their folders when
    // the download is done.
    for (uint32_t i = 0; i < n; ++i)
        Workshop_AllowInstalledItem(ids[i]);
}

void Steam_UGC_Shutdown()
{
    // The destructor unregisters the three callbacks through the library, so this must run before
    // the API is closed and unloaded. Requests still waiting are not touched here; Steam_Shutdown
    // deletes them afterwards.
    delete g_pUGCCallbacks;
    g_pUGCCallbacks = nullptr;
}
