// Stand-in for the asynchronous request list and HTTP until they land: a GET waits on the list and never
// finishes by itself.
#include "Files/Run/Run_Services.h"
#include "Platform/MemoryManager.h"

#include <cstring>

HTTP_REQ_CONTEXT* g_pHttpRequests = nullptr;

void LoadSave_PollHttpThreads() {}
void Async_PostMapEvent(int32_t) {}
// The request waits on the list and never finishes by itself.
void LoadSave_HttpGet(const char* url, HttpResultCallback result, HttpCleanupCallback cleanup, void* context)
{
    auto* request = new HTTP_REQ_CONTEXT();
    const size_t length = url != nullptr ? std::strlen(url) : 0;
    request->m_pURL = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
    if (length > 0) std::memcpy(request->m_pURL, url, length);
    request->m_pResult = result;
    request->m_pCleanup = cleanup;
    request->m_pContext = context;
    request->m_pNext = g_pHttpRequests;
    g_pHttpRequests = request;
}
