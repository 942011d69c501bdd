// HTTP requests: a worker thread per transfer over the host's HTTP layer; the main thread polls the
// workers once a frame and turns what arrived into the result maps of the HTTP event (62).
#include "Files/IO/Http.h"

#include "Files/Base/Profiler.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Support/DS_Map.h"
#include "Host/WinINet/WinINet.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextUtil.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Bodies grow as bytes come; no response may take more than this.
constexpr size_t kMaxBody = 256u * 1024u * 1024u;
// At this many running workers Launch leaves a new request in its waiting status, and
// LoadSave_PollHttpThreads starts it once a slot is free.
constexpr int32_t kMaxThreads = 8;
const char* const kFile = "Files/IO/Http";

// The main thread fills in method, headers and body before the worker starts; from then until the
// join they must stay unchanged, because the transfer borrows pointers into them without a lock.
struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT
{
    HTTP_REQ_CONTEXT_WIN32(const char* url, AsyncCompleteFn complete, AsyncCleanupFn cleanup, void* user)
        : HTTP_REQ_CONTEXT(url, 0, complete, cleanup, user, false)
    {
    }
    // A record deleted while its transfer runs (shut-down, a cleared list) stops the transfer first.
    ~HTTP_REQ_CONTEXT_WIN32() override;

    // Joinable only from StartThread until the poll, Http_Shutdown or the destructor joins it.
    std::thread worker;
    std::string method;
    std::string headers;
    std::vector<uint8_t> body;
    // Tells an empty body from no body at all, which the vector alone could not.
    bool hasBody = false;
    // Written by the worker; read by the main thread once finished is set.
    std::vector<uint8_t> received;
    std::string rawHeaders;
    std::string error;
    bool responded = false;
    // The worker's last store. Its release pairs with the poll's acquire, so the plain fields
    // above are complete once this reads true.
    std::atomic<bool> finished{false};
    // Handed by address to the transfer. Both the destructor and Http_Shutdown set it before they
    // join.
    std::atomic<bool> cancel{false};
    // The waiting status this request takes when it cannot start at once; OldestWaiting finds it
    // by that status.
    int32_t variant = ASYNC_STATUS_WAIT_GET;
};

// The requests whose workers run, at most eight.
std::vector<HTTP_REQ_CONTEXT_WIN32*> s_Threads;
bool s_SessionOpen = false;
// Stops new starts both in Launch and in the poll; transfers already running go on.
bool s_Held = false;

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32()
{
    // A request that never started, or whose worker was already joined, is not in s_Threads and
    // has nothing to stop.
    if (!worker.joinable()) return;
    cancel = true;
    worker.join();
    // Without this the next poll would read a deleted record through the list.
    std::erase(s_Threads, this);
}

// Called on the worker's thread during the transfer, with the record passed as transfer.user.
void OnHeaders(void* user, int32_t status, const std::string& raw, int64_t contentLength)
{
    auto* r = static_cast<HTTP_REQ_CONTEXT_WIN32*>(user);
    r->m_HttpStatus = status;
    r->rawHeaders = raw;
    r->responded = true;
    // The total is kept in 32 bits, so an unknown length or one that does not fit becomes -1: a 3
    // GiB response (3221225472) reports -1, not a wrapped number.
    r->m_TotalSize = contentLength >= 0 && contentLength <= INT32_MAX ? int32_t(contentLength) : -1;
    r->m_Status = ASYNC_STATUS_RECEIVING;
}

// Returning false refuses the bytes and ends the transfer; what came before stays in received, and
// the error text marks it as incomplete.
bool OnData(void* user, const uint8_t* bytes, size_t count)
{
    auto* r = static_cast<HTTP_REQ_CONTEXT_WIN32*>(user);
    // Tested before the insert, so received never exceeds 268435456 bytes and the later casts to
    // int32_t, even with one byte added, stay in range. With 268435000 bytes held, a block of 1000
    // is refused whole.
    if (r->received.size() + count > kMaxBody)
    {
        r->error = "InternetReadFile: the response is larger than 256 MiB";
        return false;
    }
    r->received.insert(r->received.end(), bytes, bytes + count);
    r->m_ReceivedSize = int32_t(r->received.size());
    return true;
}

void Worker(HTTP_REQ_CONTEXT_WIN32* r)
{
    if (r->variant == ASYNC_STATUS_WAIT_POST || r->variant == ASYNC_STATUS_WAIT_GET)
        r->m_Status = ASYNC_STATUS_GET_SENT;
    else if (r->method == "POST")
        r->m_Status = ASYNC_STATUS_POST_SENT;
    else if (r->method == "GET")
        r->m_Status = ASYNC_STATUS_GET_SENT;
    HttpTransfer transfer;
    // The transfer only borrows these pointers, so the record has to outlive the call; the
    // destructor ensures that by joining the worker before the members go.
    transfer.url = r->m_pURL;
    transfer.method = r->method.c_str();
    transfer.headers = r->headers.empty() ? nullptr : r->headers.c_str();
    // An empty body is still one, which the request announces with a length of 0 (an empty vector may hold no
    // bytes to point at); a GET's empty body is what a game passes for none.
    static const uint8_t kEmpty[1] = {};
    // An empty POST body goes out with length 0, an empty GET body is dropped, and a GET body with
    // bytes in it is sent.
    const bool sendsBody = r->hasBody && (!r->body.empty() || r->method != "GET");
    transfer.body = sendsBody ? (r->body.empty() ? kEmpty : r->body.data()) : nullptr;
    transfer.bodyLength = r->body.size();
    transfer.user = r;
    transfer.onHeaders = OnHeaders;
    transfer.onData = OnData;
    transfer.cancel = &r->cancel;
    std::string error;
    // An error that OnData has already recorded is kept, since it says more exactly why the
    // transfer ended.
    if (!HttpPerformTransfer(transfer, error) || !error.empty())
        if (r->error.empty()) r->error = error;
    // A transfer that never reached a server has no HTTP status.
    if (!r->responded) r->m_HttpStatus = 0;
    // Must stay the last access to the record here: once it is seen, the main thread reads the
    // results.
    r->finished.store(true, std::memory_order_release);
}

// The record may be gone when this returns, because a thread that cannot be made removes the
// request. Callers must not touch r afterwards.
void StartThread(HTTP_REQ_CONTEXT_WIN32* r)
{
    // Set before the thread exists, so that it cannot overwrite a later status written by the
    // worker.
    r->m_Status = ASYNC_STATUS_STARTED;
    try
    {
        r->worker = std::thread(Worker, r);
        s_Threads.push_back(r);
    }
    catch (const std::exception&)
    {
        RunnerConsole.Output("Create Http Thread: no thread could be made\n");
        HttpRequest_Remove(r);
    }
}

// The session opens with the first request and is shared by all of them until Http_Shutdown. A
// failed attempt leaves the flag clear, so the next request tries again.
bool OpenSession()
{
    if (s_SessionOpen) return true;
    std::string error;
    if (!InternetOpenSession("Vantorel HTTP", error))
    {
        RunnerConsole.Output("%s\n", error.c_str());
        return false;
    }
    s_SessionOpen = true;
    return true;
}

// Makes the record without starting it, so the caller can still add headers and a body before
// Launch. On null no record exists, and userData still belongs to the caller.
HTTP_REQ_CONTEXT_WIN32* Queue(const char* url, const char* method, AsyncCompleteFn complete, AsyncCleanupFn cleanup,
                              void* user, int32_t waitStatus)
{
    if (url == nullptr || !OpenSession()) return nullptr;
    auto* r = new HTTP_REQ_CONTEXT_WIN32(url, complete, cleanup, user);
    r->method = method;
    r->variant = waitStatus;
    return r;
}

void Launch(HTTP_REQ_CONTEXT_WIN32* r)
{
    if (s_Held || int32_t(s_Threads.size()) >= kMaxThreads)
        r->m_Status = r->variant;
    else
        StartThread(r);
}

// The waiting request that has waited longest: the last one in list order, since requests link at the head.
HTTP_REQ_CONTEXT_WIN32* OldestWaiting()
{
    HTTP_REQ_CONTEXT_WIN32* found = nullptr;
    for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
    {
        const int32_t status = r->m_Status;
        // The kind is tested before the cast, as the list can hold other sorts of request. The
        // range test needs the waiting statuses to stay next to each other in the enumeration.
        if (r->m_Kind == 0 && status >= ASYNC_STATUS_WAIT_POST && status <= ASYNC_STATUS_WAIT_FULL)
            found = static_cast<HTTP_REQ_CONTEXT_WIN32*>(r);
    }
    return found;
}

int32_t HeadersMap(const std::string& raw)
{
    return Http_HeadersMap(raw.data(), raw.size());
}

// The cast is unchecked. It holds because the callbacks using it are passed only to requests that
// Queue made.
HTTP_REQ_CONTEXT_WIN32* AsHttp(HTTP_REQ_CONTEXT* request)
{
    return static_cast<HTTP_REQ_CONTEXT_WIN32*>(request);
}

// "status" 0 only for a whole body: a transfer that broke off hands over what came, but not as the answer.
double TransferStatus(const HTTP_REQ_CONTEXT_WIN32* r)
{
    // The HTTP status plays no part here: a 404 with a page gives 0 beside an http_status of 404,
    // while a 200 without a single byte gives -1.
    return r->received.empty() || !r->error.empty() ? -1.0 : 0.0;
}

// The number that opens the CreateDsMapFromPairs call must match the triples after it (name,
// number, text); adding an entry means raising it.
int32_t Http_StringResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    HTTP_REQ_CONTEXT_WIN32* r = AsHttp(request);
    Async_SetResponseHeaders(r, HeadersMap(r->rawHeaders));
    // The map receives this as a C string, so a zero byte inside the body ends the text the game
    // sees.
    const std::string text(r->received.begin(), r->received.end());
    *asyncLoad = CreateDsMapFromPairs(6, "id", double(r->m_ID), nullptr, "url", 0.0, r->m_pURL, "result", 0.0,
                                      text.c_str(), "http_status", double(r->m_HttpStatus), nullptr,
                                      "response_headers", double(r->m_ResponseHeaders), nullptr, "status",
                                      TransferStatus(r), nullptr);
    return 62;
}

// Here user carries a buffer handle in the pointer's bits, not memory, which is why the request is
// queued without a cleanup function.
int32_t Http_BufferResult(HTTP_REQ_CONTEXT* request, void* user, int32_t* asyncLoad)
{
    HTTP_REQ_CONTEXT_WIN32* r = AsHttp(request);
    Async_SetResponseHeaders(r, HeadersMap(r->rawHeaders));
    double position = -1.0;
    // The buffer is named by handle: one deleted meanwhile (or a later one in its slot) receives nothing.
    if (IBuffer* buffer = Buffer_GetFromHandle(uint64_t(reinterpret_cast<uintptr_t>(user))))
    {
        if (!r->received.empty())
        {
            const int32_t end = Buffer_CopyMemory(
                buffer, r->received.data(), int32_t(r->received.size()), 0, int32_t(r->received.size()),
                buffer->m_Position, buffer->m_Type == BUFFER_GROW || buffer->m_Size == 0,
                buffer->m_Type == BUFFER_WRAP, false);
            // A negative end means the copy failed, and the buffer's position then stays where it
            // was.
            if (end >= 0) buffer->Seek(0, end);
        }
        // "result" is the position after the copy, the unchanged position when nothing arrived, or
        // -1 when the buffer no longer exists.
        position = buffer->m_Position;
    }
    // Both "contentLength" and "sizeDownloaded" report the bytes that arrived, not the length the
    // server announced.
    const double count = double(r->received.size());
    *asyncLoad = CreateDsMapFromPairs(8, "id", double(r->m_ID), nullptr, "url", 0.0, r->m_pURL, "result", position,
                                      nullptr, "http_status", double(r->m_HttpStatus), nullptr, "response_headers",
                                      double(r->m_ResponseHeaders), nullptr, "contentLength", count, nullptr,
                                      "sizeDownloaded", count, nullptr, "status", TransferStatus(r), nullptr);
    return 62;
}

// The name in user belongs to the request, which was queued with LoadSave_FreeContext to release
// it; it must not be freed here.
int32_t Http_FileResult(HTTP_REQ_CONTEXT* request, void* user, int32_t* asyncLoad)
{
    HTTP_REQ_CONTEXT_WIN32* r = AsHttp(request);
    Async_SetResponseHeaders(r, HeadersMap(r->rawHeaders));
    auto* name = static_cast<char*>(user);
    // Only a successful response replaces the file: an error page or a broken transfer keeps the old one.
    const bool success = r->responded && r->error.empty() && r->m_HttpStatus >= 200 && r->m_HttpStatus < 300;
    // The tests short-circuit, so the file is touched only after a success. A 404 writes nothing
    // and gives "status" -1, though "result" still names the file.
    const bool written = success && name != nullptr && name[0] != 0 &&
                         LoadSave_WriteFile(name, r->received.data(), int32_t(r->received.size()));
    *asyncLoad = CreateDsMapFromPairs(6, "id", double(r->m_ID), nullptr, "url", 0.0, r->m_pURL, "result", 0.0,
                                      name != nullptr ? name : "", "http_status", double(r->m_HttpStatus), nullptr,
                                      "response_headers", double(r->m_ResponseHeaders), nullptr, "status",
                                      written ? 0.0 : -1.0, nullptr);
    return 62;
}
} // namespace

bool LoadSave_HttpGet(const char* url, AsyncCompleteFn complete, AsyncCleanupFn cleanup, void* userData)
{
    HTTP_REQ_CONTEXT_WIN32* r = Queue(url, "GET", complete, cleanup, userData, ASYNC_STATUS_WAIT_GET);
    if (r == nullptr) return false;
    Launch(r);
    return true;
}

bool LoadSave_HttpPost(const char* url, const char* body, AsyncCompleteFn complete, AsyncCleanupFn cleanup,
                       void* userData)
{
    HTTP_REQ_CONTEXT_WIN32* r = Queue(url, "POST", complete, cleanup, userData, ASYNC_STATUS_WAIT_POST);
    if (r == nullptr) return false;
    r->headers = "Content-Type: application/x-www-form-urlencoded\r\n";
    const char* text = body != nullptr ? body : "";
    // The text is copied, so the caller's string need not last until the worker runs. A null body
    // becomes an empty one that is still announced.
    r->body.assign(text, text + std::strlen(text));
    r->hasBody = true;
    Launch(r);
    return true;
}

bool LoadSave_HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                          AsyncCompleteFn complete, AsyncCleanupFn cleanup, void* userData, int32_t bodyLength)
{
    HTTP_REQ_CONTEXT_WIN32* r =
        Queue(url, method != nullptr ? method : "GET", complete, cleanup, userData, ASYNC_STATUS_WAIT_FULL);
    if (r == nullptr) return false;
    r->headers = headers != nullptr ? headers : "";
    if (body != nullptr)
    {
        const auto* bytes = static_cast<const uint8_t*>(body);
        // For "abc", a length of -1 copies three bytes and 2 copies "ab"; 0 makes an empty body,
        // which differs from a null one.
        const size_t length = bodyLength < 0 ? std::strlen(static_cast<const char*>(body)) : size_t(bodyLength);
        r->body.assign(bytes, bytes + length);
        r->hasBody = true;
    }
    Launch(r);
    return true;
}

// Finished workers are collected before waiting requests start, so a slot freed in this call is
// filled in the same call.
void LoadSave_PollHttpThreads()
{
    for (size_t i = 0; i < s_Threads.size();)
    {
        HTTP_REQ_CONTEXT_WIN32* r = s_Threads[i];
        if (!r->finished.load(std::memory_order_acquire))
        {
            ++i;
            continue;
        }
        // Does not hold up the frame: the worker has nothing left to do after setting finished.
        r->worker.join();
        if (!r->error.empty()) RunnerConsole.Output("HttpError:%s\n", r->error.c_str());
        // The received bytes become the record's data block, zero-terminated, for every completion callback.
        MemoryManager::Free(r->m_pData);
        r->m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(r->received.size() + 1, kFile, __LINE__, true));
        if (!r->received.empty()) std::memcpy(r->m_pData, r->received.data(), r->received.size());
        // The data size counts the terminating zero and the received size does not: ten bytes give
        // 11 and 10.
        r->m_DataSize = int32_t(r->received.size() + 1);
        r->m_ReceivedSize = int32_t(r->received.size());
        r->m_TransferFailed = !r->error.empty();
        // Set only after the data and the failure flag are in place, since this status marks the
        // request as ready to be reported.
        r->m_Status = ASYNC_STATUS_FINISHED;
        // The last entry fills the gap and i stays put, so the moved one is looked at next: with
        // A, B, C and A finished, the list becomes C, B and index 0 is read again.
        s_Threads[i] = std::move(s_Threads.back());
        s_Threads.pop_back();
    }
    while (!s_Held && int32_t(s_Threads.size()) < kMaxThreads)
    {
        // Each pass takes the found request out of the waiting statuses, so the loop ends when
        // none wait or the slots are full.
        HTTP_REQ_CONTEXT_WIN32* waiting = OldestWaiting();
        if (waiting == nullptr) break;
        StartThread(waiting);
    }
}

void Http_Shutdown()
{
    // All are cancelled before the first join, so the transfers wind down side by side instead of
    // one after another.
    for (HTTP_REQ_CONTEXT_WIN32* r : s_Threads)
        r->cancel = true;
    for (HTTP_REQ_CONTEXT_WIN32* r : s_Threads)
    {
        r->worker.join();
        r->m_Status = ASYNC_STATUS_FINISHED;
    }
    // The workers are joined by now, so the destructors of these records will neither wait nor
    // search this list. The session closes after the joins because running transfers use it.
    s_Threads.clear();
    // Requests that never started stay waiting; the list's clearing deletes them.
    if (s_SessionOpen) InternetCloseSession();
    s_SessionOpen = false;
}

// Releasing the hold starts nothing by itself; the next poll launches what waits.
void Http_SetHeld(bool held)
{
    s_Held = held;
}

// Includes workers that have finished but have not yet been collected by a poll.
int32_t Http_RunningCount()
{
    return int32_t(s_Threads.size());
}


int32_t Http_GetBuiltin(const char* url)
{
    if (!IsWebAddress(url)) return -1;
    // Read before queuing, because LoadSave_HttpGet answers only whether it succeeded, and the new
    // request moves the counter on.
    const int32_t id = AsyncRequestNextId;
    return LoadSave_HttpGet(url, Http_StringResult, nullptr, nullptr) ? id : -1;
}

int32_t Http_PostBuiltin(const char* url, const char* body)
{
    if (!IsWebAddress(url)) return -1;
    const int32_t id = AsyncRequestNextId;
    return LoadSave_HttpPost(url, body, Http_StringResult, nullptr, nullptr) ? id : -1;
}

int32_t Http_GetFileBuiltin(const char* url, const char* localName)
{
    if (!IsWebAddress(url) || localName == nullptr) return -1;
    char mapped[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(mapped, sizeof mapped, localName)[0] == 0) return -1;
    // Done up front, so the folder is there when the response is written in a later frame.
    File_CreateDirectoryOf(mapped);
    const int32_t id = AsyncRequestNextId;
    // The request outlives the local array, so it gets its own copy. Ownership passes only if
    // queuing succeeds; otherwise the copy is freed below.
    char* name = ZVStrDup(mapped);
    if (!LoadSave_HttpGet(url, Http_FileResult, LoadSave_FreeContext, name))
    {
        MemoryManager::Free(name);
        return -1;
    }
    return id;
}

int32_t Http_RequestBuiltin(const char* url, const char* method, const char* headers, const void* body,
                            int32_t bodyLength, int32_t receiveBuffer)
{
    if (!IsWebAddress(url) || method == nullptr) return -1;
    // The method opens the request line as it stands: a blank or a line break in it would write the rest of
    // that line, or headers of the game's making, so only a method name is sent.
    if (!Http_IsToken(method))
    {
        RunnerConsole.Output("http_request: \"%s\" is no method name; the request is refused\n", method);
        return -1;
    }
    const int32_t id = AsyncRequestNextId;
    bool queued;
    // A receiving buffer counts only when there is no body to send; with a body the answer arrives
    // as a string. The buffer's handle is stored instead of its address, so deleting the buffer
    // during the transfer is harmless.
    if (body == nullptr && receiveBuffer >= 0)
        queued = LoadSave_HttpRequest(url, method, headers, nullptr, Http_BufferResult, nullptr,
                                      reinterpret_cast<void*>(uintptr_t(Buffer_Handle(receiveBuffer))), -1);
    else
        queued = LoadSave_HttpRequest(url, method, headers, body, Http_StringResult, nullptr, nullptr, bodyLength);
    return queued ? id : -1;
}

bool Http_IsToken(const char* text)
{
    if (text == nullptr || text[0] == 0) return false;
    for (const char* p = text; *p != 0; ++p)
    {
        const char c = *p;
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // strchr would also match the terminating zero, but the loop ends before c can be 0. "GET"
        // passes, and "GET /x" fails at the blank.
        if (!alnum && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr) return false;
    }
    return true;
}

// The new map belongs to the caller. Text without any header line still yields a map, an empty
// one.
int32_t Http_HeadersMap(const char* raw, size_t length)
{
    if (raw == nullptr || length == 0) return -1;
    const std::string text(raw, length);
    const int32_t map = CreateDsMapFromPairs(0);
    size_t start = 0;
    while (start < text.size())
    {
        // CR LF is taken as two line ends with an empty line between: in "A: 1\r\nB: 2" the lines
        // start at 0, 5 and 6, and the empty one at 5 has no colon and is skipped.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // A status line such as "HTTP/1.1 200 OK" holds no colon with a blank and is passed over.
        // Only the first such mark splits, so a value may contain another.
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            if (CDS_Map* headers = DsMap_FromIndex(map))
                headers->AddCString(line.substr(0, colon).c_str(), 0.0, line.substr(colon + 2).c_str());
        start = end + 1;
    }
    return map;
}
