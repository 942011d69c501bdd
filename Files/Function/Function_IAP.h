// The in-app purchase built-ins and the per-frame dispatch of the store's events.
#pragma once

#include <cstdint>

class CDS_Map;

enum IAPState : int32_t
{
    IAP_STATE_NOT_ACTIVATED = -2,
    IAP_STATE_UNAVAILABLE = -1,
    IAP_STATE_ACTIVATING = 0,
    IAP_STATE_READY = 1,
    IAP_STATE_BUSY = 2,
    IAP_STATE_RESTORING = 3,
};

// `iap_data`: the id of the purchase data map; no store back end here fills one, so it stays -1.
extern int32_t g_IapData;

void IAP_RegisterFunctions();
void IAP_DispatchEvents();
int32_t IAP_State();
// Back to the state of a new process: no products, purchases, requests or events.
void IAP_Reset();
// Queues a complete event map (a map object outside the table), as a store back end on any thread may.
void IAP_PostStoreMap(CDS_Map* map);
// How store events reach the game: the asynchronous Other event of that number. Tests watch it here.
extern void (*g_IAPFireEvent)(int32_t number);
