// The one list of work that finishes outside the frame that started it (HTTP transfers, dialogs, buffer
// saves and loads, results posted by audio, gamepads and services); the frame's asynchronous stage fires
// each finished record's event with a map of results and frees it.
#pragma once

#include "Files/Support/DS_Map.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Statuses: 1 under way, 3 headers read and body arriving, 5 GET sent, 6 POST sent, 7 finished,
// 8/9/10 waiting for a free HTTP worker (POST, GET, full request).
constexpr int32_t ASYNC_STATUS_STARTED = 1;
constexpr int32_t ASYNC_STATUS_RECEIVING = 3;
constexpr int32_t ASYNC_STATUS_GET_SENT = 5;
constexpr int32_t ASYNC_STATUS_POST_SENT = 6;
constexpr int32_t ASYNC_STATUS_FINISHED = 7;
constexpr int32_t ASYNC_STATUS_WAIT_POST = 8;
constexpr int32_t ASYNC_STATUS_WAIT_GET = 9;
constexpr int32_t ASYNC_STATUS_WAIT_FULL = 10;

struct HTTP_REQ_CONTEXT;
// Builds the result map, stores its id through asyncLoad and answers the event number to fire.
using AsyncCompleteFn = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);
using AsyncCleanupFn = void (*)(HTTP_REQ_CONTEXT* request);
using AsyncPollFn = void (*)(HTTP_REQ_CONTEXT* request);

struct HTTP_REQ_CONTEXT
{
    // Links the record at the tail when append is set and the list is not empty, else at the head. A data
    // size above 0 makes a block of that many 0xFF bytes.
    HTTP_REQ_CONTEXT(const char* url, int32_t dataSize, AsyncCompleteFn complete, AsyncCleanupFn cleanup,
                     void* userData, bool append);
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    bool m_Active = true;
    // Written by an HTTP worker while the main thread reads it for progress events.
    std::atomic<int32_t> m_Status{ASYNC_STATUS_STARTED};
    AsyncCompleteFn m_pResult = nullptr;
    AsyncCleanupFn m_pCleanup = nullptr;
    AsyncPollFn m_pPoll = nullptr;
    void* m_pContext = nullptr;
    char* m_pURL = nullptr;
    int32_t m_ID = 0;
    // Dialogs keep their button result here.
    int32_t m_HttpStatus = 200;
    int32_t m_ResponseHeaders = -1;
    // The headers map as it was handed over: the game may destroy it in its event and make another that takes
    // the same id, which must not go with the request.
    const void* m_pResponseHeadersMap = nullptr;
    uint64_t m_ResponseHeadersSerial = 0;
    int32_t m_Kind = 0; // 0 HTTP and posted results, 1 dialogs
    uint8_t* m_pData = nullptr;
    int32_t m_DataSize = 0;
    std::atomic<int32_t> m_ReceivedSize{0};
    std::atomic<int32_t> m_TotalSize{-1}; // the content length, -1 while unknown
    // Set when a finished transfer broke off: the bytes received are not the whole answer.
    bool m_TransferFailed = false;
};

// The user data of a posted result.
struct AsyncMapEventData
{
    int32_t map;
    int32_t event;
    uint64_t buffer; // a buffer handle; BUFFER_NO_HANDLE for none
    // The map as it was posted: until the event the game may destroy it and make another that takes the id.
    const void* mapObject = nullptr;
    uint64_t mapSerial = 0;
    // The structures nested in the map as it was posted: one the game destroys before the event and replaces by
    // its own, which takes the id, is not the map's to destroy.
    std::vector<DsNestedChild> children;
};

extern HTTP_REQ_CONTEXT* g_pHttpRequests;
extern int32_t AsyncRequestNextId;

// Hands the request a response-headers map, destroyed with the request unless the game destroyed it first.
void Async_SetResponseHeaders(HTTP_REQ_CONTEXT* request, int32_t map);
// A finished record that fires the event with the map (the map is destroyed after the event).
void Async_PostMapEvent(int32_t map, int32_t event);
// The same; the buffer is deleted after the event.
void Async_PostMapBufferEvent(int32_t map, int32_t buffer, int32_t event);
// Runs the record's cleanup unless it has run already, so that what its starter handed over is freed once.
void HttpRequest_Cleanup(HTTP_REQ_CONTEXT* request);
// Unlinks the record if it is on the list, runs its cleanup if that has not run, and deletes it.
void HttpRequest_Remove(HTTP_REQ_CONTEXT* request);
// Deletes every record on the list after its cleanup, without firing anything (shut-down).
void Async_ClearAll();

// A GET of the URL on the request list; the callbacks run on the main thread when it is done. False when
// nothing was queued.
using HttpResultCallback = AsyncCompleteFn;
using HttpCleanupCallback = AsyncCleanupFn;
bool LoadSave_HttpGet(const char* url, HttpResultCallback result, HttpCleanupCallback cleanup, void* context);
// The cleanup of a request whose context is one block of the engine allocator: frees it.
void LoadSave_FreeContext(HTTP_REQ_CONTEXT* request);
