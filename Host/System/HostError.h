// The one error path of the host layer: a failing host call keeps the text of what went wrong for the calling
// thread, and the runner reads it where it reports the failure.
#pragma once

// Keeps the text and answers false, so that a failing call can end with `return Host_SetError(...)`.
[[gnu::format(printf, 1, 2)]] bool Host_SetError(const char* format, ...);
// The text of the last failure on this thread; "" when there has been none since the last clear.
const char* Host_GetError();
void Host_ClearError();
