// Stand-ins until the run loop and the process entry land: the room request word and the exit-chain flag.
#include "Win32/RuntimeErrorReporting.h"

int32_t RoomRequest = ROOM_REQUEST_NONE;
bool g_ExitChain = false;
