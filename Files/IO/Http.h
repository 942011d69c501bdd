// HTTP requests on worker threads (eight at most), reported through the asynchronous request list.
#pragma once

#include "Files/IO/AsyncRequest.h"

#include <cstddef>
#include <cstdint>

// Each returns false when nothing was queued (LoadSave_HttpGet is declared with the request list).
bool LoadSave_HttpPost(const char* url, const char* body, AsyncCompleteFn complete, AsyncCleanupFn cleanup,
                       void* userData);
// A negative body length sends the body up to its terminating zero; a null body sends nothing.
bool LoadSave_HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                          AsyncCompleteFn complete, AsyncCleanupFn cleanup, void* userData, int32_t bodyLength);
// Once a frame: finished workers' requests become status 7 and waiting requests start, oldest first.
void LoadSave_PollHttpThreads();
// Stops every transfer and waits for the workers (shut-down).
void Http_Shutdown();
// While held, requests queue as waiting and no worker starts (test runs never reach the network unless
// they release it).
void Http_SetHeld(bool held);
// How many workers run now.
int32_t Http_RunningCount();
// Whether the text is one HTTP token (a method or a header name): letters, digits and the marks HTTP allows.
bool Http_IsToken(const char* text);
// Response header lines (CR LF or LF ended, "Name: value") as a new map, the first of a repeated name kept;
// -1 for no text.
int32_t Http_HeadersMap(const char* raw, size_t length);

// The game's entry points and their completion callbacks; each answers the request id or -1.
int32_t Http_GetBuiltin(const char* url);
int32_t Http_PostBuiltin(const char* url, const char* body);
int32_t Http_GetFileBuiltin(const char* url, const char* localName);
// headers: CR LF separated lines; bufferIndex >= 0 sends nothing and receives into that buffer when
// bufferBody is null.
int32_t Http_RequestBuiltin(const char* url, const char* method, const char* headers, const void* body,
                            int32_t bodyLength, int32_t receiveBuffer);
