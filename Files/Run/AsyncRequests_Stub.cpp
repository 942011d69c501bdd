// Stand-in for HTTP until it lands: a GET waits on the list and never finishes by itself.
#include "Files/Run/Run_Services.h"

void LoadSave_PollHttpThreads() {}
bool LoadSave_HttpGet(const char* url, HttpResultCallback result, HttpCleanupCallback cleanup, void* context)
{
    new HTTP_REQ_CONTEXT(url, 0, result, cleanup, context, false);
    return true;
}
