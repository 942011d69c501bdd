// Stand-ins for the purchase map and the overlay's rate until their subsystems land; their owners delete
// the parts they provide.
#include "Files/Variable/Variable_Neighbours_Stub.h"

int32_t g_IapData = -1;
float g_FpsReal = 0.0f;
