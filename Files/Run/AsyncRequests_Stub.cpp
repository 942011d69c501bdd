// Stand-in for the asynchronous request list and HTTP until they land: nothing is ever pending.
#include "Files/Run/Run_Services.h"

HTTP_REQ_CONTEXT* g_pHttpRequests = nullptr;

void LoadSave_PollHttpThreads() {}
void Async_PostMapEvent(int32_t) {}
