// Stand-ins for the neighbours of the error report until their owners land. The definitions are weak, so
// the owner's own definition replaces one without a link clash whichever lands first.
#include "Win32/RuntimeErrorReporting_Stub.h"

#define STAND_IN __attribute__((weak))

STAND_IN void IO_Clear() {}

STAND_IN bool Debug_IsConnected()
{
    return false;
}
STAND_IN void Debug_BreakLoop() {}
STAND_IN void Debug_SetPendingText(const char*) {}
