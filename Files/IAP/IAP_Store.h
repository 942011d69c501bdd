// The store's side of the purchases: the state the built-ins report, the gate that runs, defers or drops their
// requests, and the queue of store events that a back end posts from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CDS_Map;
struct json_object;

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

// A store event as posted: its map lives outside the map table until it is dispatched; the JSON object (may
// be null) travels with it.
struct IAPStoreEvent
{
    CDS_Map* map;
    json_object* json;
};

// A request of the type (0 activate, 1 purchase, 2 consume, 3 product details, 4 restore) as a map object
// outside the map table.
std::unique_ptr<CDS_Map> IAP_NewRequest(int32_t type);
// Runs the request, keeps it until the store is free, or drops it, by the store's state.
void IAP_SubmitRequest(bool activate, std::unique_ptr<CDS_Map> request);
// What the store event in the map of this id does to the state and to the product and purchase tables.
void IAP_ProcessStoreEvent(int32_t map, json_object* json);

// Queues a store event; the JSON object (may be null) is released after its handler.
void IAP_PostStoreEvent(int32_t type, double status, json_object* json);
void IAP_PostStoreStatus(int32_t status);
// Queues a complete event map (a map object outside the table), as a store back end on any thread may.
void IAP_PostStoreMap(CDS_Map* map);
// The events posted so far, oldest first; the queue is left empty.
std::vector<IAPStoreEvent> IAP_TakeStoreEvents();

int32_t IAP_State();
// Back to the state of a new process: no products, purchases, requests or events.
void IAP_Reset();
