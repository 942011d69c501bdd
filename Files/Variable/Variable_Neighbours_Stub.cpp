// Stand-in for the purchase map until its subsystem lands; its owner deletes it.
#include "Files/Variable/Variable_Neighbours_Stub.h"

int32_t g_IapData = -1;
