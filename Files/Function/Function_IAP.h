// The in-app purchase built-ins and the per-frame dispatch of the store's events.
#pragma once

#include "Files/IAP/IAP_Store.h"

#include <cstdint>

void IAP_RegisterFunctions();
void IAP_DispatchEvents();
// How store events reach the game: the asynchronous Other event of that number. Tests watch it here.
extern void (*g_IAPFireEvent)(int32_t number);
