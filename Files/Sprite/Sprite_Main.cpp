// The sprite table, the SPRT chunk, and the table side of sprites made at run time.
#include "Files/Sprite/Sprite_Main.h"

#include "Files/Base/Container.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Assert.h"
#include "Platform/AssetTable.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextUtil.h"

#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>

namespace
{
CAssetTable<CSprite> s_Sprites;
// The ticket of the download each slot waits for. Deleting, reloading or assigning the slot forgets it, so a
// download that finishes later cannot overwrite what the slot holds by then.
std::unordered_map<int32_t, uint32_t> s_Downloads;
uint32_t s_LastTicket = 0;
void (*s_ChangedHook)(int32_t sprite) = nullptr;

void ForgetDownload(int32_t index)
{
    s_Downloads.erase(index);
}

// A sprite in the table knows its index and points at the table's copy of its name.
void Bind(int32_t index)
{
    CSprite* sprite = s_Sprites.Data(index);
    ZV_ASSERT(sprite != nullptr, "a sprite is bound only to a slot that holds it");
    sprite->m_Index = index;
    sprite->m_pName = s_Sprites.StoredName(index);
}

// An instance may name the index before the sprite is there (a mask_index set ahead): its box, worked out
// without a sprite, is out of date once the slot holds one.
int32_t AppendSlot()
{
    const int32_t index = s_Sprites.Add(new CSprite(), "__newsprite");
    Bind(index);
    if (s_ChangedHook != nullptr) s_ChangedHook(index);
    return index;
}

// A slot appended for a load that failed: the table shrinks back, so the next addition takes its index.
void DropLastSlot()
{
    s_Sprites.SetCount(s_Sprites.Count() - 1);
}

// An empty slot gets a sprite of its own, without a name, before something is loaded into it.
CSprite* FilledSlot(int32_t index)
{
    if (!s_Sprites.Exists(index)) s_Sprites.Fill(index, new CSprite());
    return s_Sprites.Data(index);
}

// The names go first, while every sprite is still in its slot.
void FreeNames()
{
    s_Sprites.FreeNames();
    for (int32_t i = 0; i < s_Sprites.Count(); ++i)
        if (CSprite* sprite = s_Sprites.Data(i)) sprite->m_pName = nullptr;
}

void StartDownload(const char* url, int32_t index, int32_t imageCount, bool precise, bool removeBackground,
                   bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin)
{
    auto* request = static_cast<SpriteDownloadRequest*>(
        MemoryManager::Alloc(sizeof(SpriteDownloadRequest), __FILE__, __LINE__, true));
    const uint32_t ticket = ++s_LastTicket;
    s_Downloads[index] = ticket;
    *request = {index, imageCount, xOrigin, yOrigin,
                int32_t(precise) | int32_t(removeBackground) << 1 | int32_t(smooth) << 2 | int32_t(preload) << 3,
                ticket};
    if (!LoadSave_HttpGet(url, Sprite_OnImageDownloaded, LoadSave_FreeContext, request))
    {
        // No transfer was started: nothing will answer, so the request and its ticket go now.
        s_Downloads.erase(index);
        MemoryManager::Free(request);
    }
}
} // namespace

void Sprite_DeleteAll()
{
    s_Downloads.clear();
    s_Sprites.SetCount(0);
}

void Sprite_FreeAll()
{
    FreeNames();
    Sprite_DeleteAll();
}

void Sprite_Shutdown()
{
    FreeNames();
    for (int32_t i = 0; i < s_Sprites.Count(); ++i)
        if (CSprite* sprite = s_Sprites.Data(i)) sprite->FreeTextures();
    Sprite_DeleteAll();
}

bool Sprite_Load(uint8_t* data, uint32_t size, uint8_t*)
{
    Sprite_FreeAll();
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("the sprite list does not fit in its chunk");
        return false;
    }
    const uint8_t* chunkEnd = data + size;
    ContainerAllowance allowance(g_Container.size);
    s_Sprites.SetCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * i);
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, 60);
        // A record may use the bytes up to the end of its chunk, or of the container when it lies elsewhere.
        const uint8_t* limit = record >= data && record < chunkEnd ? chunkEnd : g_Container.base + g_Container.size;
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        // A sprite that does not load goes last, after the table it would have joined.
        auto sprite = std::make_unique<CSprite>();
        if (record == nullptr || name == nullptr || !allowance.Charge(std::strlen(name) + 1, "the sprite names") ||
            !sprite->LoadFromRecord(record, uint32_t(limit - record), &allowance))
        {
            Container_Error("sprite %d does not fit in the container", i);
            Sprite_FreeAll();
            return false;
        }
        s_Sprites.Set(i, sprite.release(), name);
        Bind(i);
    }
    return true;
}

void Sprite_InitTextures()
{
    for (int32_t i = 0; i < s_Sprites.Count(); ++i)
        if (CSprite* sprite = s_Sprites.Data(i); sprite != nullptr && !sprite->UsesContainerFrames() &&
                                                 sprite->m_BitmapCount > 0)
        {
            sprite->CreateTextures();
            sprite->BuildFrameEntries();
        }
}

int32_t Sprite_Count()
{
    return s_Sprites.Count();
}

CSprite* Sprite_Data(int32_t index)
{
    return s_Sprites.Data(index);
}

bool Sprite_Exists(int32_t index)
{
    return s_Sprites.Exists(index);
}

const char* Sprite_GetName(int32_t index)
{
    const char* name = s_Sprites.StoredName(index);
    return name != nullptr ? name : "<undefined>";
}

int32_t Sprite_Find(const char* name)
{
    return s_Sprites.Find(name);
}

int32_t Sprite_AddEmpty()
{
    return AppendSlot();
}

int32_t Sprite_AddFromBitmap(const TBitmap* bitmap, bool precise, bool removeBackground, bool smooth, bool preload,
                             int32_t xOrigin, int32_t yOrigin, int32_t conversionMode)
{
    const int32_t index = AppendSlot();
    if (bitmap == nullptr) return index;
    s_Sprites.Data(index)->CreateFromBitmap(bitmap, precise, removeBackground, smooth, preload, xOrigin, yOrigin,
                                            conversionMode);
    // Filling the sprite cleared it: it takes its place in the table again.
    Bind(index);
    return index;
}

int32_t Sprite_Add(const char* name, int32_t imageCount, bool precise, bool removeBackground, bool smooth,
                   bool preload, int32_t xOrigin, int32_t yOrigin)
{
    if (name == nullptr) return -1;
    if (IsWebAddress(name))
    {
        const int32_t index = AppendSlot();
        StartDownload(name, index, imageCount, precise, removeBackground, smooth, preload, xOrigin, yOrigin);
        return index;
    }
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return -1;
    const int32_t index = AppendSlot();
    CSprite* sprite = s_Sprites.Data(index);
    bool ok;
    if (strcasecmp(AssetFile_Extension(name), ".zvs") == 0)
        ok = sprite->LoadVectorFile(name, xOrigin, yOrigin);
    else
        ok = sprite->LoadFromFile(name, imageCount, precise, removeBackground, smooth, preload, xOrigin, yOrigin,
                                  removeBackground ? 0 : 1);
    if (!ok)
    {
        DropLastSlot();
        return -1;
    }
    Bind(index);
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, int32_t imageCount, bool precise, bool removeBackground,
                    bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin)
{
    if (index < 0 || index >= s_Sprites.Count() || name == nullptr) return false;
    CSprite* sprite = FilledSlot(index);
    if (IsWebAddress(name))
    {
        StartDownload(name, index, imageCount, precise, removeBackground, smooth, preload, xOrigin, yOrigin);
        return false;
    }
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return false;
    ForgetDownload(index);
    const bool ok = sprite->LoadFromFile(name, imageCount, precise, removeBackground, smooth, preload, xOrigin,
                                         yOrigin, removeBackground ? 0 : 1);
    Bind(index);
    return ok;
}

int32_t Sprite_AddAlpha(const char* name, int32_t imageCount, bool precise, bool preload, int32_t xOrigin,
                        int32_t yOrigin)
{
    char path[1024];
    if (name == nullptr || !AssetFile_Find(name, path, sizeof path)) return -1;
    const int32_t index = AppendSlot();
    if (!s_Sprites.Data(index)->LoadFromFile(name, imageCount, precise, true, false, preload, xOrigin, yOrigin, 1))
    {
        DropLastSlot();
        return -1;
    }
    Bind(index);
    return index;
}

bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t imageCount, bool precise, bool preload,
                         int32_t xOrigin, int32_t yOrigin)
{
    char path[1024];
    if (index < 0 || index >= s_Sprites.Count() || name == nullptr || !AssetFile_Find(name, path, sizeof path))
        return false;
    ForgetDownload(index);
    const bool ok =
        FilledSlot(index)->LoadFromFile(name, imageCount, precise, true, false, preload, xOrigin, yOrigin, 1);
    Bind(index);
    return ok;
}

bool Sprite_Delete(int32_t index)
{
    if (!s_Sprites.Delete(index)) return false;
    ForgetDownload(index);
    return true;
}

int32_t Sprite_Duplicate(int32_t index)
{
    const CSprite* source = Sprite_Data(index);
    if (source == nullptr) return -1;
    const int32_t copyIndex = AppendSlot();
    CSprite* copy = s_Sprites.Data(copyIndex);
    copy->Assign(source);
    if (copy->m_BitmapCount == 0 && copy->UsesContainerFrames() && copy->ReadBackFrames())
    {
        MemoryManager::Free(copy->m_ppFrames);
        copy->m_ppFrames = nullptr;
        copy->CreateTextures();
        copy->BuildFrameEntries();
        // Masks the copy took from the source's record describe the frames just read back, shapes included.
        if (copy->m_pMasks == nullptr) copy->BuildMasks();
    }
    Bind(copyIndex);
    return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || destination >= s_Sprites.Count() || Sprite_Data(source) == nullptr) return false;
    if (destination == source) return true;
    ForgetDownload(destination);
    FilledSlot(destination)->Assign(s_Sprites.Data(source));
    Bind(destination);
    return true;
}

void Sprite_SetChangedHook(void (*hook)(int32_t sprite))
{
    s_ChangedHook = hook;
}

int32_t Sprite_OnImageDownloaded(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad)
{
    const auto* r = static_cast<const SpriteDownloadRequest*>(context);
    // A transfer that broke off is a failed download: what came may still decode, as part of an image.
    const bool received = request->m_ReceivedSize > 0 && request->m_pData != nullptr && !request->m_TransferFailed;
    *asyncLoad = CreateDsMapFromPairs(4, "filename", 0.0, request->m_pURL != nullptr ? request->m_pURL : "", "id",
                                      double(r->index), nullptr, "http_status", double(request->m_HttpStatus), nullptr,
                                      "status", received ? 0.0 : -1.0, nullptr);
    const auto waiting = s_Downloads.find(r->index);
    const bool current = waiting != s_Downloads.end() && waiting->second == r->ticket;
    if (current) s_Downloads.erase(waiting);
    CSprite* sprite = Sprite_Data(r->index);
    if (request->m_HttpStatus == 200 && received && sprite != nullptr && current)
    {
        const bool removeBackground = (r->options & 2) != 0;
        if (!sprite->LoadFromBytes(request->m_pData, request->m_ReceivedSize, r->imageCount, (r->options & 1) != 0,
                                   removeBackground, (r->options & 4) != 0, r->xOrigin, r->yOrigin,
                                   removeBackground ? 0 : 1))
            RunnerConsole.Output("Failed to decode data in Sprite_Add %s\n",
                                 request->m_pURL != nullptr ? request->m_pURL : "");
        Bind(r->index);
        if (s_ChangedHook != nullptr) s_ChangedHook(r->index);
    }
    return 60;
}
