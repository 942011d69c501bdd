// Stand-in until the run loop lands: the room request word.
#include "Win32/RuntimeErrorReporting.h"

int32_t RoomRequest = ROOM_REQUEST_NONE;
