// The asynchronous request list and the posted-result records.
#include "Files/IO/AsyncRequest.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <cstring>

HTTP_REQ_CONTEXT* g_pHttpRequests = nullptr;
int32_t AsyncRequestNextId = 0;

namespace
{
const char* const kFile = "Files/IO/AsyncRequest";

int32_t AsyncMapEvent_Complete(HTTP_REQ_CONTEXT*, void* userData, int32_t* asyncLoad)
{
    auto* data = static_cast<AsyncMapEventData*>(userData);
    // A map the game destroyed before its event is no longer the event's: the id may name the game's own map
    // now, which is neither handed over nor destroyed after the event.
    const CDS_Map* map = DsMap_FromIndex(data->map);
    if (map != nullptr && map == data->mapObject && map->m_Serial == data->mapSerial)
    {
        DsMap_DisownReplacedChildren(data->map, data->children);
        *asyncLoad = data->map;
    }
    // The map now belongs to the dispatch, which destroys it after the event.
    data->map = -1;
    return data->event;
}

void AsyncMapEvent_Cleanup(HTTP_REQ_CONTEXT* request)
{
    auto* data = static_cast<AsyncMapEventData*>(request->m_pContext);
    ZV_ASSERT(data != nullptr, "a posted map event holds its record until its one cleanup");
    // The game may have deleted the buffer in the event and made another in its slot: that one stays.
    if (Buffer_GetFromHandle(data->buffer) != nullptr) Buffer_Delete(Buffer_HandleIndex(data->buffer));
    delete data;
    request->m_pContext = nullptr;
}
} // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int32_t dataSize, AsyncCompleteFn complete,
                                   AsyncCleanupFn cleanup, void* userData, bool append)
    : m_pResult(complete), m_pCleanup(cleanup), m_pContext(userData)
{
    if (url != nullptr) m_pURL = ZVStrDup(url);
    m_ID = AsyncRequestNextId++;
    if (dataSize > 0)
    {
        m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(dataSize), kFile, __LINE__, false));
        std::memset(m_pData, 0xFF, size_t(dataSize));
        m_DataSize = dataSize;
    }
    if (append && g_pHttpRequests != nullptr)
    {
        HTTP_REQ_CONTEXT* tail = g_pHttpRequests;
        while (tail->m_pNext != nullptr)
            tail = tail->m_pNext;
        tail->m_pNext = this;
    }
    else
    {
        m_pNext = g_pHttpRequests;
        g_pHttpRequests = this;
    }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    MemoryManager::Free(m_pData);
    MemoryManager::Free(m_pURL);
    const CDS_Map* headers = m_ResponseHeaders >= 0 ? DsMap_FromIndex(m_ResponseHeaders) : nullptr;
    if (headers != nullptr && headers == m_pResponseHeadersMap && headers->m_Serial == m_ResponseHeadersSerial)
        DsMap_Destroy(m_ResponseHeaders);
}

void Async_PostMapBufferEvent(int32_t map, int32_t buffer, int32_t event)
{
    const CDS_Map* posted = DsMap_FromIndex(map);
    auto* data = new AsyncMapEventData{map, event, buffer >= 0 ? Buffer_Handle(buffer) : BUFFER_NO_HANDLE, posted,
                                       posted != nullptr ? posted->m_Serial : 0, DsMap_NestedChildren(map)};
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, AsyncMapEvent_Complete, AsyncMapEvent_Cleanup, data, true);
    request->m_Status = ASYNC_STATUS_FINISHED;
}

void Async_SetResponseHeaders(HTTP_REQ_CONTEXT* request, int32_t map)
{
    const CDS_Map* headers = DsMap_FromIndex(map);
    request->m_ResponseHeaders = headers != nullptr ? map : -1;
    request->m_pResponseHeadersMap = headers;
    request->m_ResponseHeadersSerial = headers != nullptr ? headers->m_Serial : 0;
}

void Async_PostMapEvent(int32_t map, int32_t event)
{
    Async_PostMapBufferEvent(map, -1, event);
}

void HttpRequest_Cleanup(HTTP_REQ_CONTEXT* request)
{
    ZV_ASSERT(request != nullptr, "a cleanup names the request it cleans up");
    AsyncCleanupFn cleanup = request->m_pCleanup;
    request->m_pCleanup = nullptr;
    if (cleanup != nullptr) cleanup(request);
}

void LoadSave_FreeContext(HTTP_REQ_CONTEXT* request)
{
    MemoryManager::Free(request->m_pContext);
    request->m_pContext = nullptr;
}

void HttpRequest_Remove(HTTP_REQ_CONTEXT* request)
{
    ZV_ASSERT(request != nullptr, "a removal names the request it removes");
    HTTP_REQ_CONTEXT** link = &g_pHttpRequests;
    while (*link != nullptr && *link != request)
        link = &(*link)->m_pNext;
    if (*link == request) *link = request->m_pNext;
    // A record removed before it was dispatched (a failed start, a cleared list) still owns its user data.
    HttpRequest_Cleanup(request);
    delete request;
}

void Async_ClearAll()
{
    while (HTTP_REQ_CONTEXT* request = g_pHttpRequests)
    {
        g_pHttpRequests = request->m_pNext;
        HttpRequest_Cleanup(request);
        delete request;
    }
}
