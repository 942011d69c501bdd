// The store's side of the purchases: the state the built-ins report, the gate that runs, defers or drops their
// requests, and the queue of store events that a back end posts from any thread.
#include "Files/IAP/IAP_Store.h"

#include "Files/Base/Code_Function.h"
#include "Files/IAP/IAPProduct_Class.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"
#include "Platform/Mutex.h"

#include <json-c/json.h>

#include <cmath>
#include <deque>
#include <utility>

// Lets one store request run at a time by moving a single state variable. A request that starts
// takes the state out of ready, and the store event that answers it, handled in
// IAP_ProcessStoreEvent, brings it back and starts the oldest deferred request. Back ends do not
// change the state directly: they post events, which wait in a queue until they are taken and
// processed. The lock guards that event queue alone; the state and the deferred requests are used
// without it, so submitting, processing and resetting belong on one thread.
int32_t g_IapData = -1;

namespace
{
int32_t s_State = IAP_STATE_NOT_ACTIVATED;
// A request waits as a map object outside the map table until it runs.
std::deque<std::unique_ptr<CDS_Map>> s_Deferred;
// A vector, so that a frame with no store event allocates nothing when it swaps the queue out.
std::vector<IAPStoreEvent> s_Events;
Mutex* s_EventLock = nullptr;

Mutex& EventLock()
{
    if (s_EventLock == nullptr) s_EventLock = new Mutex("comsiapevents");
    return *s_EventLock;
}

const char* TextOf(CDS_Map* map, const char* key)
{
    const RValue* v = map->FindCString(key);
    return v != nullptr ? RValueStringPtr(v) : nullptr;
}

int32_t IntegerOf(CDS_Map* map, const char* key, int32_t missing)
{
    const RValue* v = map->FindCString(key);
    // The range is tested before the conversion, since NaN, infinity or a value beyond 2147483647
    // either way has no safe int32_t result here; those give the fallback, as a non-real value
    // does. Fractions are rounded, not cut: 2.6 gives 3.
    if (v == nullptr || v->Kind() != VALUE_REAL || !std::isfinite(v->val) || std::fabs(v->val) > 2147483647.0)
        return missing;
    return int32_t(std::lrint(v->val));
}

// Owns the request for the length of the call, so the map and the texts read from it outlast the
// back end call but not this function.
void ExecuteRequest(std::unique_ptr<CDS_Map> owned)
{
    CDS_Map* request = owned.get();
    const int32_t type = IntegerOf(request, "type", -1);
    switch (type)
    {
    case 0:
        // The state changes before the back end is called, so a request submitted from within that
        // call is deferred instead of starting inside it.
        s_State = IAP_STATE_ACTIVATING;
        IAPStore_Activate();
        break;
    case 1:
        s_State = IAP_STATE_BUSY;
        IAPStore_Purchase(TextOf(request, "product"), TextOf(request, "payload"), IntegerOf(request, "purchaseIndex", -1));
        break;
    case 2:
        s_State = IAP_STATE_BUSY;
        IAPStore_Consume(TextOf(request, "product"));
        break;
    case 3:
        s_State = IAP_STATE_BUSY;
        IAPStore_RequestProductDetails(TextOf(request, "product"));
        break;
    case 4:
        s_State = IAP_STATE_RESTORING;
        IAPStore_RestorePurchases();
        break;
    default:
        // No back end is called for an unknown type, so no event would follow to end a busy state.
        s_State = IAP_STATE_READY;
        break;
    }
}

} // namespace

// Takes ownership: a request that is neither run nor deferred is freed on return.
void IAP_SubmitRequest(bool activate, std::unique_ptr<CDS_Map> request)
{
    switch (s_State)
    {
    case IAP_STATE_NOT_ACTIVATED:
    case IAP_STATE_UNAVAILABLE:
        if (activate) return ExecuteRequest(std::move(request));
        RunnerConsole.Output("BILLING: Request ignored; Store is not available\n");
        break;
    case IAP_STATE_ACTIVATING:
    case IAP_STATE_BUSY:
        RunnerConsole.Output("BILLING: Request deferred, store isn't available right now\n");
        s_Deferred.push_back(std::move(request));
        return;
    case IAP_STATE_READY:
        if (!activate) return ExecuteRequest(std::move(request));
        RunnerConsole.Output("BILLING: Activate request ignored; Store has already loaded\n");
        break;
    default:
        break;
    }
}

namespace
{
// Starts at most one deferred request, because that one makes the store busy again. With A running
// and B and C deferred, A's event starts B and B's event starts C.
void Ready()
{
    s_State = IAP_STATE_READY;
    if (s_Deferred.empty()) return;
    std::unique_ptr<CDS_Map> request = std::move(s_Deferred.front());
    s_Deferred.pop_front();
    RunnerConsole.Output("BILLING: Executing deferred request=%d\n", IntegerOf(request.get(), "type", -1));
    ExecuteRequest(std::move(request));
}

} // namespace

void IAP_ProcessStoreEvent(int32_t map, json_object* json)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr || m->FindCString("type") == nullptr) return;
    switch (IntegerOf(m, "type", -1))
    {
    case 0:
        // A missing or unreadable status reads as -1 and so counts as unavailable; only 0 means
        // the store is ready.
        if (IntegerOf(m, "status", -1) == 0)
        {
            Ready();
            break;
        }
        s_State = IAP_STATE_UNAVAILABLE;
        // What waited for the store is refused now, as a request made while it is not available is: a later
        // activation must not run a purchase the game saw go unanswered.
        for (; !s_Deferred.empty(); s_Deferred.pop_front())
            RunnerConsole.Output("BILLING: Request ignored; Store is not available\n");
        break;
    case 1:
        IAP_HandleProductEvent(map, json);
        // Products may arrive during activation; only the status event ends that state, so
        // deferred requests stay queued until then.
        if (s_State != IAP_STATE_ACTIVATING) Ready();
        break;
    case 2:
        IAP_HandlePurchaseEvent(map, json);
        // One restore can report several purchases, so the state stays at restoring until the type
        // 4 event ends it.
        if (s_State != IAP_STATE_ACTIVATING && s_State != IAP_STATE_RESTORING) Ready();
        break;
    case 3:
        IAP_HandleConsumeEvent(map, json);
        Ready();
        break;
    case 4:
        Ready();
        break;
    default:
        break;
    }
}

// The caller adds the keys that ExecuteRequest reads for the type, such as "product" or "payload".
std::unique_ptr<CDS_Map> IAP_NewRequest(int32_t type)
{
    auto map = std::make_unique<CDS_Map>(16);
    map->AddCString("type", type, nullptr);
    return map;
}

void IAP_PostStoreEvent(int32_t type, double status, json_object* json)
{
    CDS_Map* map = new CDS_Map(16);
    map->AddCString("type", type, nullptr);
    // For other types the status argument is ignored.
    if (type == 0) map->AddCString("status", status, nullptr);
    EventLock().Lock();
    s_Events.push_back(IAPStoreEvent{map, json});
    EventLock().Unlock();
}

void IAP_PostStoreStatus(int32_t status)
{
    IAP_PostStoreEvent(0, status, nullptr);
}

// The queue takes over the map, which needs a "type" key, or processing it changes nothing.
void IAP_PostStoreMap(CDS_Map* map)
{
    EventLock().Lock();
    s_Events.push_back(IAPStoreEvent{map, nullptr});
    EventLock().Unlock();
}

// The caller takes over the maps and JSON objects: once swapped out, they are beyond the reach of
// IAP_Reset.
std::vector<IAPStoreEvent> IAP_TakeStoreEvents()
{
    std::vector<IAPStoreEvent> events;
    EventLock().Lock();
    events.swap(s_Events);
    EventLock().Unlock();
    return events;
}

int32_t IAP_State()
{
    return s_State;
}

void IAP_Reset()
{
    EventLock().Lock();
    // Queued events hold raw pointers, so each map and JSON reference is released by hand before
    // the clear; deferred requests free themselves.
    for (const IAPStoreEvent& e : s_Events)
    {
        delete e.map;
        if (e.json != nullptr) json_object_put(e.json);
    }
    s_Events.clear();
    EventLock().Unlock();
    s_Deferred.clear();
    s_State = IAP_STATE_NOT_ACTIVATED;
    IAP_ClearTables();
}
