// The background table, the BGND chunk and backgrounds added at run time.
#include "Files/Background/Background_Main.h"

#include "Files/Base/Container.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr uint32_t kRecordSize = 20;

int32_t s_Count = 0;
CBackground** s_ppBackgrounds = nullptr;
char** s_ppNames = nullptr;

struct BackgroundDownload
{
    int32_t index;
    int32_t flags; // bit 0 remove background, 1 smooth, 2 preload
};

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void Resize(int32_t count)
{
    MemoryManager::SetLength(&s_ppBackgrounds, sizeof(CBackground*) * size_t(count), __FILE__, __LINE__);
    MemoryManager::SetLength(&s_ppNames, sizeof(char*) * size_t(count), __FILE__, __LINE__);
    for (int32_t i = s_Count; i < count; ++i)
    {
        s_ppBackgrounds[i] = nullptr;
        s_ppNames[i] = nullptr;
    }
    s_Count = count;
}

int32_t AppendSlot()
{
    const int32_t index = s_Count;
    Resize(s_Count + 1);
    s_ppBackgrounds[index] = new CBackground();
    char name[256];
    std::snprintf(name, sizeof name, "__newbackground%d", index);
    s_ppNames[index] = CopyText(name);
    return index;
}

void DropLastSlot()
{
    const int32_t index = s_Count - 1;
    delete s_ppBackgrounds[index];
    MemoryManager::Free(s_ppNames[index]);
    s_ppBackgrounds[index] = nullptr;
    s_ppNames[index] = nullptr;
    Resize(index);
}

bool IsUrl(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

void StartDownload(const char* url, int32_t index, bool removeBackground, bool smooth, bool preload)
{
    auto* request = static_cast<BackgroundDownload*>(
        MemoryManager::Alloc(sizeof(BackgroundDownload), __FILE__, __LINE__, true));
    *request = {index, int32_t(removeBackground) | int32_t(smooth) << 1 | int32_t(preload) << 2};
    LoadSave_HttpGet(url, Background_OnImageDownloaded, Background_FreeRequest, request);
}
} // namespace

void Background_FreeAll()
{
    for (int32_t i = 0; i < s_Count; ++i)
    {
        delete s_ppBackgrounds[i];
        MemoryManager::Free(s_ppNames[i]);
    }
    MemoryManager::Free(s_ppBackgrounds);
    MemoryManager::Free(s_ppNames);
    s_ppBackgrounds = nullptr;
    s_ppNames = nullptr;
    s_Count = 0;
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
    Resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * i);
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, kRecordSize);
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        auto* background = new CBackground();
        s_ppBackgrounds[i] = background;
        if (name == nullptr || !background->LoadFromChunk(record))
        {
            Container_Error("background %d does not fit in the container", i);
            Background_FreeAll();
            return false;
        }
        s_ppNames[i] = CopyText(name);
    }
    return true;
}

void Background_InitTextures()
{
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_ppBackgrounds[i] != nullptr) s_ppBackgrounds[i]->InitTexture();
}

int32_t Background_Count()
{
    return s_Count;
}

CBackground* Background_Data(int32_t index)
{
    return index >= 0 && index < s_Count ? s_ppBackgrounds[index] : nullptr;
}

bool Background_Exists(int32_t index)
{
    return Background_Data(index) != nullptr;
}

const char* Background_GetName(int32_t index)
{
    if (Background_Data(index) == nullptr || s_ppNames[index] == nullptr) return "<undefined>";
    return s_ppNames[index];
}

int32_t Background_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_ppBackgrounds[i] != nullptr && s_ppNames[i] != nullptr && std::strcmp(s_ppNames[i], name) == 0)
            return i;
    return -1;
}

int32_t Background_AddEmpty()
{
    return AppendSlot();
}

int32_t Background_Add(const char* name, bool removeBackground, bool smooth, bool preload)
{
    if (name == nullptr) return -1;
    if (IsUrl(name))
    {
        const int32_t index = AppendSlot();
        StartDownload(name, index, removeBackground, smooth, preload);
        return index;
    }
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return -1;
    const int32_t index = AppendSlot();
    if (!s_ppBackgrounds[index]->LoadFromFile(name, removeBackground, smooth, preload, !removeBackground))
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
    if (!s_ppBackgrounds[index]->LoadFromFile(name, true, false, preload, true))
    {
        DropLastSlot();
        return -1;
    }
    return index;
}

bool Background_Replace(int32_t index, const char* name, bool removeBackground, bool smooth, bool preload)
{
    if (index < 0 || index >= s_Count || name == nullptr) return false;
    if (IsUrl(name))
    {
        if (s_ppBackgrounds[index] == nullptr) s_ppBackgrounds[index] = new CBackground();
        StartDownload(name, index, removeBackground, smooth, preload);
        return false;
    }
    char path[1024];
    if (!AssetFile_Find(name, path, sizeof path)) return false;
    if (s_ppBackgrounds[index] == nullptr) s_ppBackgrounds[index] = new CBackground();
    return s_ppBackgrounds[index]->LoadFromFile(name, removeBackground, smooth, preload, !removeBackground);
}

bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload)
{
    char path[1024];
    if (index < 0 || index >= s_Count || name == nullptr || !AssetFile_Find(name, path, sizeof path)) return false;
    if (s_ppBackgrounds[index] == nullptr) s_ppBackgrounds[index] = new CBackground();
    return s_ppBackgrounds[index]->LoadFromFile(name, true, false, preload, true);
}

bool Background_Delete(int32_t index)
{
    if (Background_Data(index) == nullptr) return false;
    delete s_ppBackgrounds[index];
    s_ppBackgrounds[index] = nullptr;
    MemoryManager::Free(s_ppNames[index]);
    s_ppNames[index] = nullptr;
    return true;
}

int32_t Background_Duplicate(int32_t index)
{
    if (Background_Data(index) == nullptr) return -1;
    const int32_t copy = AppendSlot();
    s_ppBackgrounds[copy]->Assign(s_ppBackgrounds[index]);
    s_ppBackgrounds[copy]->MakeBitmapFromTexture();
    return copy;
}

bool Background_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || destination >= s_Count || Background_Data(source) == nullptr) return false;
    if (destination == source) return true;
    if (s_ppBackgrounds[destination] == nullptr) s_ppBackgrounds[destination] = new CBackground();
    s_ppBackgrounds[destination]->Assign(s_ppBackgrounds[source]);
    return true;
}

int32_t Background_OnImageDownloaded(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad)
{
    const auto* r = static_cast<const BackgroundDownload*>(context);
    const bool received = request->m_ReceivedSize > 0 && request->m_pData != nullptr;
    *asyncLoad = CreateDsMapFromPairs(4, "filename", 0.0, request->m_pURL != nullptr ? request->m_pURL : "", "id",
                                      double(r->index), nullptr, "http_status", double(request->m_HttpStatus), nullptr,
                                      "status", received ? 0.0 : -1.0, nullptr);
    CBackground* background = Background_Data(r->index);
    if (request->m_HttpStatus == 200 && received && background != nullptr)
    {
        const bool removeBackground = (r->flags & 1) != 0;
        if (!background->LoadFromBytes(request->m_pData, request->m_ReceivedSize, removeBackground,
                                       (r->flags & 2) != 0, (r->flags & 4) != 0, !removeBackground))
            RunnerConsole.Output("Failed to decode data in Sprite_Add %s\n",
                                 request->m_pURL != nullptr ? request->m_pURL : "");
    }
    return 60;
}

void Background_FreeRequest(HTTP_REQ_CONTEXT* request)
{
    MemoryManager::Free(request->m_pContext);
    request->m_pContext = nullptr;
}
