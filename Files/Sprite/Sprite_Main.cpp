// The sprite table, the SPRT chunk, and the table side of sprites made at run time.
#include "Files/Sprite/Sprite_Main.h"

#include "Files/Base/Container.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
int32_t s_Count = 0;
CSprite** s_ppSprites = nullptr;
char** s_ppNames = nullptr;
int32_t s_NameCount = 0;

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void Resize(int32_t count)
{
    MemoryManager::SetLength(&s_ppSprites, sizeof(CSprite*) * size_t(count), __FILE__, __LINE__);
    MemoryManager::SetLength(&s_ppNames, sizeof(char*) * size_t(count), __FILE__, __LINE__);
    for (int32_t i = s_Count; i < count; ++i)
    {
        s_ppSprites[i] = nullptr;
        s_ppNames[i] = nullptr;
    }
    s_Count = s_NameCount = count;
}

void Name(int32_t index, char* name)
{
    MemoryManager::Free(s_ppNames[index]);
    s_ppNames[index] = name;
    if (s_ppSprites[index] != nullptr)
    {
        s_ppSprites[index]->m_Index = index;
        s_ppSprites[index]->m_pName = name;
    }
}

int32_t AppendSlot()
{
    const int32_t index = s_Count;
    Resize(s_Count + 1);
    s_ppSprites[index] = new CSprite();
    char name[256];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    Name(index, CopyText(name));
    return index;
}

// A slot appended for a load that failed: the table shrinks back, so the next addition takes its index.
void DropLastSlot()
{
    const int32_t index = s_Count - 1;
    delete s_ppSprites[index];
    MemoryManager::Free(s_ppNames[index]);
    s_ppSprites[index] = nullptr;
    s_ppNames[index] = nullptr;
    Resize(index);
}

void Renamed(int32_t index)
{
    s_ppSprites[index]->m_Index = index;
    s_ppSprites[index]->m_pName = s_ppNames[index];
}

bool IsUrl(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

void StartDownload(const char* url, int32_t index, int32_t imageCount, bool precise, bool removeBackground,
                   bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin)
{
    auto* request = static_cast<SpriteDownloadRequest*>(
        MemoryManager::Alloc(sizeof(SpriteDownloadRequest), __FILE__, __LINE__, true));
    *request = {index, imageCount, xOrigin, yOrigin,
                int32_t(precise) | int32_t(removeBackground) << 1 | int32_t(smooth) << 2 | int32_t(preload) << 3};
    LoadSave_HttpGet(url, Sprite_OnImageDownloaded, Sprite_FreeRequest, request);
}
} // namespace

void Sprite_DeleteAll()
{
    for (int32_t i = 0; i < s_Count; ++i)
        delete s_ppSprites[i];
    MemoryManager::Free(s_ppSprites);
    s_ppSprites = nullptr;
    s_Count = s_NameCount = 0;
}

void Sprite_FreeAll()
{
    for (int32_t i = 0; i < s_Count; ++i)
        MemoryManager::Free(s_ppNames[i]);
    MemoryManager::Free(s_ppNames);
    s_ppNames = nullptr;
    Sprite_DeleteAll();
}

void Sprite_Shutdown()
{
    for (int32_t i = 0; i < s_Count; ++i)
    {
        MemoryManager::Free(s_ppNames[i]);
        s_ppNames[i] = nullptr;
        if (s_ppSprites[i] != nullptr)
        {
            s_ppSprites[i]->m_pName = nullptr;
            s_ppSprites[i]->FreeTextures();
        }
    }
    MemoryManager::Free(s_ppNames);
    s_ppNames = nullptr;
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
    Resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * i);
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, 60);
        // A record may use the bytes up to the end of its chunk, or of the container when it lies elsewhere.
        const uint8_t* limit = record >= data && record < chunkEnd ? chunkEnd : g_Container.base + g_Container.size;
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        auto* sprite = new CSprite();
        s_ppSprites[i] = sprite;
        if (record == nullptr || name == nullptr || !sprite->LoadFromRecord(record, uint32_t(limit - record)))
        {
            Container_Error("sprite %d does not fit in the container", i);
            Sprite_FreeAll();
            return false;
        }
        Name(i, CopyText(name));
    }
    return true;
}

void Sprite_InitTextures()
{
    for (int32_t i = 0; i < s_Count; ++i)
        if (CSprite* sprite = s_ppSprites[i]; sprite != nullptr && !sprite->UsesContainerFrames() &&
                                              sprite->m_BitmapCount > 0)
        {
            sprite->CreateTextures();
            sprite->BuildFrameEntries();
        }
}

int32_t Sprite_Count()
{
    return s_Count;
}

CSprite* Sprite_Data(int32_t index)
{
    return index >= 0 && index < s_Count ? s_ppSprites[index] : nullptr;
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Data(index) != nullptr;
}

const char* Sprite_GetName(int32_t index)
{
    if (Sprite_Data(index) == nullptr || s_ppNames[index] == nullptr) return "<undefined>";
    return s_ppNames[index];
}

int32_t Sprite_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_ppSprites[i] != nullptr && s_ppNames[i] != nullptr && std::strcmp(s_ppNames[i], name) == 0) return i;
    return -1;
}

int32_t Sprite_AddEmpty()
{
    return AppendSlot();
}

int32_t Sprite_Add(const char* name, int32_t imageCount, bool precise, bool removeBackground, bool smooth,
                   bool preload, int32_t xOrigin, int32_t yOrigin)
{
    if (name == nullptr) return -1;
    if (IsUrl(name))
    {
        const int32_t index = AppendSlot();
        StartDownload(name, index, imageCount, precise, removeBackground, smooth, preload, xOrigin, yOrigin);
        return index;
    }
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return -1;
    const int32_t index = AppendSlot();
    CSprite* sprite = s_ppSprites[index];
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
    Renamed(index);
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, int32_t imageCount, bool precise, bool removeBackground,
                    bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin)
{
    if (index < 0 || index >= s_Count || name == nullptr) return false;
    if (s_ppSprites[index] == nullptr) s_ppSprites[index] = new CSprite();
    if (IsUrl(name))
    {
        StartDownload(name, index, imageCount, precise, removeBackground, smooth, preload, xOrigin, yOrigin);
        return false;
    }
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return false;
    const bool ok = s_ppSprites[index]->LoadFromFile(name, imageCount, precise, removeBackground, smooth, preload,
                                                     xOrigin, yOrigin, removeBackground ? 0 : 1);
    Renamed(index);
    return ok;
}

int32_t Sprite_AddAlpha(const char* name, int32_t imageCount, bool precise, bool preload, int32_t xOrigin,
                        int32_t yOrigin)
{
    char path[1024];
    if (name == nullptr || !AssetFile_Find(name, path, sizeof path)) return -1;
    const int32_t index = AppendSlot();
    if (!s_ppSprites[index]->LoadFromFile(name, imageCount, precise, true, false, preload, xOrigin, yOrigin, 1))
    {
        DropLastSlot();
        return -1;
    }
    Renamed(index);
    return index;
}

bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t imageCount, bool precise, bool preload,
                         int32_t xOrigin, int32_t yOrigin)
{
    char path[1024];
    if (index < 0 || index >= s_Count || name == nullptr || !AssetFile_Find(name, path, sizeof path)) return false;
    if (s_ppSprites[index] == nullptr) s_ppSprites[index] = new CSprite();
    const bool ok = s_ppSprites[index]->LoadFromFile(name, imageCount, precise, true, false, preload, xOrigin,
                                                     yOrigin, 1);
    Renamed(index);
    return ok;
}

bool Sprite_Delete(int32_t index)
{
    if (Sprite_Data(index) == nullptr) return false;
    delete s_ppSprites[index];
    s_ppSprites[index] = nullptr;
    MemoryManager::Free(s_ppNames[index]);
    s_ppNames[index] = nullptr;
    return true;
}

int32_t Sprite_Duplicate(int32_t index)
{
    CSprite* source = Sprite_Data(index);
    if (source == nullptr) return -1;
    const int32_t copyIndex = AppendSlot();
    CSprite* copy = s_ppSprites[copyIndex];
    copy->Assign(source);
    if (copy->m_BitmapCount == 0 && copy->UsesContainerFrames() && copy->ReadBackFrames())
    {
        MemoryManager::Free(copy->m_ppFrames);
        copy->m_ppFrames = nullptr;
        copy->CreateTextures();
        copy->BuildFrameEntries();
        copy->BuildMasks();
    }
    Renamed(copyIndex);
    return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || destination >= s_Count || Sprite_Data(source) == nullptr) return false;
    if (destination == source) return true;
    if (s_ppSprites[destination] == nullptr) s_ppSprites[destination] = new CSprite();
    s_ppSprites[destination]->Assign(s_ppSprites[source]);
    Renamed(destination);
    return true;
}

int32_t Sprite_OnImageDownloaded(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad)
{
    const auto* r = static_cast<const SpriteDownloadRequest*>(context);
    const bool received = request->m_ReceivedSize > 0 && request->m_pData != nullptr;
    *asyncLoad = CreateDsMapFromPairs(4, "filename", 0.0, request->m_pURL != nullptr ? request->m_pURL : "", "id",
                                      double(r->index), nullptr, "http_status", double(request->m_HttpStatus), nullptr,
                                      "status", received ? 0.0 : -1.0, nullptr);
    CSprite* sprite = Sprite_Data(r->index);
    if (request->m_HttpStatus == 200 && received && sprite != nullptr)
    {
        const bool removeBackground = (r->options & 2) != 0;
        if (!sprite->LoadFromBytes(request->m_pData, request->m_ReceivedSize, r->imageCount, (r->options & 1) != 0,
                                   removeBackground, (r->options & 4) != 0, r->xOrigin, r->yOrigin,
                                   removeBackground ? 0 : 1))
            RunnerConsole.Output("Failed to decode data in Sprite_Add %s\n",
                                 request->m_pURL != nullptr ? request->m_pURL : "");
        Renamed(r->index);
    }
    return 60;
}

void Sprite_FreeRequest(HTTP_REQ_CONTEXT* request)
{
    MemoryManager::Free(request->m_pContext);
    request->m_pContext = nullptr;
}
