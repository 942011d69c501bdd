// The background table, the BGND chunk and backgrounds added at run time.
#include "Files/Background/Background_Main.h"

#include "Files/Base/Container.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Support/DS_Map.h"
#include "Platform/AssetTable.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextUtil.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace
{
// Keeps backgrounds in a table addressed by index, filled from the chunk by Background_Load and
// extended at run time. Adding from a file appends a slot, loads into it and drops it again on
// failure. A web address gets its slot at once and its picture later: StartDownload notes a ticket
// for the slot, and Background_OnImageDownloaded loads the image only if that ticket is still
// current. Code that puts other content into a slot must therefore withdraw or replace its ticket.
constexpr uint32_t kRecordSize = 20;

CAssetTable<CBackground> s_Backgrounds;

struct BackgroundDownload
{
    int32_t index;
    int32_t flags; // bit 0 remove background, 1 smooth, 2 preload
    // The slot's latest download; an older one, or one whose slot was deleted, reloaded or assigned since,
    // leaves the slot alone when it finishes.
    uint32_t ticket;
};

// The ticket of the download each slot waits for.
std::unordered_map<int32_t, uint32_t> s_Downloads;
// Raised before use, so the first ticket is 1. Background_FreeAll does not reset it, so a download
// begun before a reload cannot match a ticket given out afterwards.
uint32_t s_LastTicket = 0;

void ForgetDownload(int32_t index)
{
    s_Downloads.erase(index);
}

int32_t AppendSlot()
{
    return s_Backgrounds.Add(new CBackground(), "__newbackground");
}

// Undoes AppendSlot, and is correct only while the slot just added is still the last one.
void DropLastSlot()
{
    s_Backgrounds.SetCount(s_Backgrounds.Count() - 1);
}

// An empty slot gets a background of its own, without a name, before something is loaded into it.
CBackground* FilledSlot(int32_t index)
{
    // Callers check the index against the table's count before they come here.
    if (!s_Backgrounds.Exists(index)) s_Backgrounds.Fill(index, new CBackground());
    return s_Backgrounds.Data(index);
}

void StartDownload(const char* url, int32_t index, bool removeBackground, bool smooth, bool preload)
{
    // The options travel as bits: removing the background and preloading without smoothing gives 1
    // | 4 = 5.
    auto* request = static_cast<BackgroundDownload*>(
        MemoryManager::Alloc(sizeof(BackgroundDownload), __FILE__, __LINE__, true));
    const uint32_t ticket = ++s_LastTicket;
    // Overwrites the ticket of an earlier download for this slot, whose answer will then no longer
    // match. It is stored before the transfer is started.
    s_Downloads[index] = ticket;
    *request = {index, int32_t(removeBackground) | int32_t(smooth) << 1 | int32_t(preload) << 2, ticket};
    if (!LoadSave_HttpGet(url, Background_OnImageDownloaded, LoadSave_FreeContext, request))
    {
        // No transfer was started: nothing will answer, so the request and its ticket go now.
        s_Downloads.erase(index);
        MemoryManager::Free(request);
    }
}
} // namespace

void Background_FreeAll()
{
    // With the tickets gone, downloads still under way cannot write into a table filled later.
    s_Downloads.clear();
    s_Backgrounds.SetCount(0);
}

void Background_Shutdown()
{
    Background_FreeAll();
}

bool Background_Load(uint8_t* data, uint32_t size, uint8_t*)
{
    Background_FreeAll();
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("the background list does not fit in its chunk");
        return false;
    }
    // Charged once for each loaded entry: a record named "sky" costs 20 + 3 + 1 = 24 bytes. A
    // refused charge ends the whole load.
    ContainerAllowance allowance(g_Container.size);
    s_Backgrounds.SetCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * i);
        // The slot stays empty but keeps its place, so the indices of later backgrounds do not
        // shift.
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, kRecordSize);
        // A record outside the container also gives a null name, so the single name test below
        // covers both cases before the record is read further.
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        auto background = std::make_unique<CBackground>();
        if (name == nullptr || !background->LoadFromChunk(record))
        {
            Container_Error("background %d does not fit in the container", i);
            // One bad record empties the whole table, so a failed load leaves no partly filled
            // one.
            Background_FreeAll();
            return false;
        }
        // The name is copied for each entry that names the record.
        if (!allowance.Charge(kRecordSize + std::strlen(name) + 1, "the background records"))
        {
            Background_FreeAll();
            return false;
        }
        // The table takes ownership only here; on the earlier returns the unique_ptr deletes the
        // background.
        s_Backgrounds.Set(i, background.release(), name);
    }
    return true;
}

// Uploads run-time bitmaps again. Backgrounds that still draw from a page entry have no bitmap and
// get no slot, and empty slots are skipped.
void Background_InitTextures()
{
    for (int32_t i = 0; i < s_Backgrounds.Count(); ++i)
        if (CBackground* background = s_Backgrounds.Data(i)) background->InitTexture();
}

int32_t Background_Count()
{
    return s_Backgrounds.Count();
}

CBackground* Background_Data(int32_t index)
{
    return s_Backgrounds.Data(index);
}

bool Background_Exists(int32_t index)
{
    return s_Backgrounds.Exists(index);
}

const char* Background_GetName(int32_t index)
{
    const char* name = s_Backgrounds.StoredName(index);
    return name != nullptr ? name : "<undefined>";
}

int32_t Background_Find(const char* name)
{
    return s_Backgrounds.Find(name);
}

int32_t Background_AddEmpty()
{
    return AppendSlot();
}

int32_t Background_Add(const char* name, bool removeBackground, bool smooth, bool preload)
{
    if (name == nullptr) return -1;
    if (IsWebAddress(name))
    {
        // The index is returned while the background is still empty, and the slot remains even if
        // the download fails.
        const int32_t index = AppendSlot();
        StartDownload(name, index, removeBackground, smooth, preload);
        return index;
    }
    char path[1024];
    // Only tests that the file can be found, before a slot is appended; LoadFromFile is given the
    // name, not this path.
    if (!AssetFile_Find(name, path, sizeof path)) return -1;
    const int32_t index = AppendSlot();
    // The last argument keeps the file's own alpha only when the background is not to be removed.
    if (!s_Backgrounds.Data(index)->LoadFromFile(name, removeBackground, smooth, preload, !removeBackground))
    {
        DropLastSlot();
        return -1;
    }
    return index;
}

int32_t Background_AddAlpha(const char* name, bool preload)
{
    char path[1024];
    if (name == nullptr || !AssetFile_Find(name, path, sizeof path)) return -1;
    const int32_t index = AppendSlot();
    // Unlike Background_Add, this asks for background removal and for the file's alpha together,
    // without smoothing.
    if (!s_Backgrounds.Data(index)->LoadFromFile(name, true, false, preload, true))
    {
        DropLastSlot();
        return -1;
    }
    return index;
}

bool Background_Replace(int32_t index, const char* name, bool removeBackground, bool smooth, bool preload)
{
    if (index < 0 || index >= s_Backgrounds.Count() || name == nullptr) return false;
    if (IsWebAddress(name))
    {
        // The slot must hold a background now, because Background_OnImageDownloaded skips a slot
        // without one. The false returned below is given even when the download has started.
        FilledSlot(index);
        StartDownload(name, index, removeBackground, smooth, preload);
        return false;
    }
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return false;
    // Comes after the file is found, so a missing file leaves a pending download in force. Once
    // found, the file wins even if it then fails to decode.
    ForgetDownload(index);
    return FilledSlot(index)->LoadFromFile(name, removeBackground, smooth, preload, !removeBackground);
}

bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload)
{
    char path[1024];
    if (index < 0 || index >= s_Backgrounds.Count() || name == nullptr || !AssetFile_Find(name, path, sizeof path))
        return false;
    ForgetDownload(index);
    return FilledSlot(index)->LoadFromFile(name, true, false, preload, true);
}

bool Background_Delete(int32_t index)
{
    if (!s_Backgrounds.Delete(index)) return false;
    ForgetDownload(index);
    return true;
}

int32_t Background_Duplicate(int32_t index)
{
    if (Background_Data(index) == nullptr) return -1;
    const int32_t copy = AppendSlot();
    CBackground* background = s_Backgrounds.Data(copy);
    background->Assign(s_Backgrounds.Data(index));
    // Assign shares the page entry; this gives the copy pixels of its own. The result can be
    // ignored: false means that Assign has already copied a bitmap, that there is no picture, or
    // that the copy goes on drawing from the entry.
    background->MakeBitmapFromTexture();
    return copy;
}

bool Background_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || destination >= s_Backgrounds.Count() || Background_Data(source) == nullptr) return false;
    // Returns before the ticket is dropped, so assigning a background to itself does not cancel
    // its download.
    if (destination == source) return true;
    ForgetDownload(destination);
    FilledSlot(destination)->Assign(s_Backgrounds.Data(source));
    return true;
}

int32_t Background_OnImageDownloaded(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad)
{
    const auto* r = static_cast<const BackgroundDownload*>(context);
    // A transfer that broke off is a failed download: what came may still decode, as part of an image.
    const bool received = request->m_ReceivedSize > 0 && request->m_pData != nullptr && !request->m_TransferFailed;
    *asyncLoad = CreateDsMapFromPairs(4, "filename", 0.0, request->m_pURL != nullptr ? request->m_pURL : "", "id",
                                      double(r->index), nullptr, "http_status", double(request->m_HttpStatus), nullptr,
                                      "status", received ? 0.0 : -1.0, nullptr);
    const auto waiting = s_Downloads.find(r->index);
    const bool current = waiting != s_Downloads.end() && waiting->second == r->ticket;
    // The ticket is used up whether or not the image is loaded, while an outdated answer leaves
    // the newer ticket in place.
    if (current) s_Downloads.erase(waiting);
    CBackground* background = Background_Data(r->index);
    // The event's status tells only whether data arrived. A 404 page with a body reports status 0
    // and http_status 404, and is not loaded.
    if (request->m_HttpStatus == 200 && received && background != nullptr && current)
    {
        const bool removeBackground = (r->flags & 1) != 0;
        if (!background->LoadFromBytes(request->m_pData, request->m_ReceivedSize, removeBackground,
                                       (r->flags & 2) != 0, (r->flags & 4) != 0, !removeBackground))
            RunnerConsole.Output("Failed to decode data in Sprite_Add %s\n",
                                 request->m_pURL != nullptr ? request->m_pURL : "");
    }
    return 60;
}
