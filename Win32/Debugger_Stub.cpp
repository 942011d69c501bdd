// Stand-in for the remote debugger link until it lands: no debugger is ever connected.
#include "Files/Runtime/RuntimeErrorReporting_Stub.h"

bool Debug_IsConnected()
{
    return false;
}
void Debug_BreakLoop() {}
void Debug_SetPendingText(const char*) {}
