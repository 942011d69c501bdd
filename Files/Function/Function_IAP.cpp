// The in-app purchase built-ins and the per-frame dispatch of the store's events as "IAP" events.
#include "Files/Function/Function_IAP.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/IAP/IAPProduct_Class.h"
#include "Files/IAP/IAP_Store.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

// IAP_DispatchEvents fires the game's event through this pointer and not directly, so another
// function can be put in its place. It must not be null when events are dispatched.
void (*g_IAPFireEvent)(int32_t number) = Event_FireOther;

namespace
{
// A product argument: a product index or an id.
int32_t ProductArgument(int32_t count, RValue* arguments)
{
    // Only the first argument is looked at. A negative answer means no such product, and callers
    // must test for it before indexing g_IAPProducts.
    return count > 0 ? IAP_ProductIndex(&arguments[0]) : -1;
}

void F_IapActivate(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    if (count < 1) return;
    // A number names a list of products and a string holds them as JSON. An argument of another
    // kind adds no products, yet the activation request below still goes out.
    if (ZVIsNumber(arguments[0]))
        IAP_AddProductsFromList(ZVGetIndex(arguments, 0));
    else if (const char* text = RValueStringPtr(&arguments[0]); text != nullptr)
        IAP_AddProductsFromJson(text);
    // Request kind 0 is activation; acquire uses 1, consume 2, product details 3 and restore 4.
    // This is the one request submitted with true as its first argument.
    IAP_SubmitRequest(true, IAP_NewRequest(0));
}

void F_IapStatus(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, IAP_State());
}

void F_IapAcquire(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // Stays the answer if the product is unknown. Otherwise the slot of the new purchase replaces
    // it at the end, which tells that a request was made and not that the purchase succeeded.
    ZVSetReal(result, -1);
    const char* payload = count > 1 ? RValueStringPtr(&arguments[1]) : nullptr;
    const int32_t product = ProductArgument(count, arguments);
    if (product < 0)
    {
        const char* named = count > 0 ? RValueStringPtr(&arguments[0]) : nullptr;
        std::string text = named != nullptr ? named : "";
        // The text serves only the console message. Integers are printed from their own fields to
        // keep every digit, while %g shortens a real to six significant digits: 1234567.0 prints
        // as 1.23457e+06.
        if (named == nullptr && count > 0 && (arguments[0].Kind() == VALUE_INT32 || arguments[0].Kind() == VALUE_INT64))
            text = std::to_string(arguments[0].Kind() == VALUE_INT32 ? int64_t(arguments[0].v32) : arguments[0].v64);
        else if (named == nullptr && count > 0 && ZVIsNumber(arguments[0]))
        {
            char number[64];
            std::snprintf(number, sizeof number, "%g", arguments[0].val);
            text = number;
        }
        RunnerConsole.Output("BILLING(R): Error, product %s does not exist\n", text.c_str());
        return;
    }
    const std::string id = g_IAPProducts[size_t(product)]->id.value_or("");
    // The purchase is made before the request, because the request has to carry its slot number.
    const int32_t slot = IAP_NewPurchase();
    g_IAPPurchases[size_t(slot)]->productId = id;
    std::unique_ptr<CDS_Map> request = IAP_NewRequest(1);
    request->AddCString("product", 0.0, id.c_str());
    request->AddCString("payload", 0.0, payload != nullptr ? payload : "");
    // A number goes in the second parameter with a null text; the two string entries above do the
    // reverse.
    request->AddCString("purchaseIndex", slot, nullptr);
    IAP_SubmitRequest(false, std::move(request));
    ZVSetReal(result, slot);
}

void F_IapConsume(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const int32_t product = ProductArgument(count, arguments);
    // An unknown product is only logged, so the script goes on without an error. Whether the
    // product was ever purchased is not tested here.
    if (product < 0)
    {
        RunnerConsole.Output("BILLING(R): Error, product %d does not exist\n", -1);
        return;
    }
    std::unique_ptr<CDS_Map> request = IAP_NewRequest(2);
    request->AddCString("product", 0.0, g_IAPProducts[size_t(product)]->id.value_or("").c_str());
    IAP_SubmitRequest(false, std::move(request));
}

void F_IapIsPurchased(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    if (count < 1) return;
    // Searches the purchases by the argument's text; a product index is not turned into an id
    // first, as the other product built-ins do.
    ZVSetReal(result, IAP_FindPurchasedProduct(RValueStringPtr(&arguments[0])) >= 0 ? 1 : 0);
}

void F_IapEnumerateProducts(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    CDS_List* list = count > 0 ? g_DsLists.Find(ZVGetIndex(arguments, 0)) : nullptr;
    if (list == nullptr)
    {
        Error_ShowAction("Data structure with index does not exist.", false);
        return;
    }
    // Ids are added to what the list already holds, so a script that calls this twice with one
    // list gets them twice unless it clears the list.
    for (const IAPProduct* product : g_IAPProducts)
    {
        RValue id;
        RValue_SetUndefined(&id);
        ZVSetString(&id, product->id.value_or("").c_str());
        list->Add(&id);
        // Gives up this function's hold on the string, which relies on Add having taken its own.
        RValueRelease(&id);
    }
}

void F_IapRestoreAll(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    IAP_SubmitRequest(false, IAP_NewRequest(4));
}

void F_IapProductDetails(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    const int32_t product = ProductArgument(count, arguments);
    if (product < 0 || count < 2) return;
    IAPProduct* p = g_IAPProducts[size_t(product)];
    // An unverified product triggers a details request, but the map is filled at once with what is
    // known now and the answer is still 1. A script may have to ask again later for the store's
    // data.
    if (!p->verified)
    {
        std::unique_ptr<CDS_Map> request = IAP_NewRequest(3);
        request->AddCString("product", 0.0, p->id.value_or("").c_str());
        IAP_SubmitRequest(false, std::move(request));
    }
    p->ToMap(ZVGetIndex(arguments, 1));
    ZVSetReal(result, 1);
}

void F_IapPurchaseDetails(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    if (count < 2) return;
    const int32_t index = IAP_PurchaseIndex(&arguments[0]);
    // Slots can be empty, so an index within range is not enough: a null entry also answers 0.
    if (index < 0 || size_t(index) >= g_IAPPurchases.size() || g_IAPPurchases[size_t(index)] == nullptr) return;
    // A real is read as it is: the getter reads NaN and the infinities as 0, which names map 0.
    const double map = arguments[1].Kind() == VALUE_REAL ? arguments[1].val : ZVGetReal(arguments, 1);
    // Keeps the rounded value within 32 bits before the cast. With the default rounding mode
    // halves go to the even number, so 2.5 names map 2.
    if (!std::isfinite(map) || std::fabs(map) > 2147483647.0) return;
    g_IAPPurchases[size_t(index)]->ToMap(int32_t(std::lrint(map)));
    ZVSetReal(result, 1);
}

// The retired names stay in the table, so a script that calls one gets this message.
void F_IapDeprecated(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Error_Show("IAP routine has been deprecated", true);
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

// The last column is the argument count given to Function_Add. iap_store_status is a second name
// for iap_status, with the same body.
constexpr Registration kFunctions[] = {
    {"iap_activate", F_IapActivate, 1},
    {"iap_status", F_IapStatus, 0},
    {"iap_acquire", F_IapAcquire, 2},
    {"iap_consume", F_IapConsume, 1},
    {"iap_is_purchased", F_IapIsPurchased, 1},
    {"iap_enumerate_products", F_IapEnumerateProducts, 1},
    {"iap_restore_all", F_IapRestoreAll, 0},
    {"iap_product_details", F_IapProductDetails, 2},
    {"iap_purchase_details", F_IapPurchaseDetails, 2},
    {"iap_store_status", F_IapStatus, 0},
    {"iap_event_queue", F_IapDeprecated, 0},
    {"iap_product_status", F_IapDeprecated, 1},
    {"iap_is_downloaded", F_IapDeprecated, 1},
    {"iap_product_files", F_IapDeprecated, 2},
    {"iap_files_purchased", F_IapDeprecated, 0},
};
} // namespace

// Call it only when a game starts: in the middle of one it would drop that game's products,
// purchases and waiting requests.
void IAP_RegisterFunctions()
{
    // Each pass of the restart loop registers the built-ins: a game started by a game change begins with the
    // store as a new process has it, not with the state, products, purchases, waiting requests and unanswered
    // store events of the game before it.
    IAP_Reset();
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, false);
}

// Gives each store event a map id, lets the store code process it, then fires the game's event
// with g_AsyncLoad naming that map, and destroys the map afterwards.
void IAP_DispatchEvents()
{
    for (const IAPStoreEvent& e : IAP_TakeStoreEvents())
    {
        const int32_t id = DsMap_AllocSlot();
        // Noted before any game code runs, because e.map may point to freed memory once the event
        // has fired.
        const uint64_t serial = e.map->m_Serial;
        g_DsMaps.Store(id, e.map);
        // Comes before the game's event, so that whatever it changes is in place when the handler
        // looks.
        IAP_ProcessStoreEvent(id, e.json);
        if (e.json != nullptr) json_object_put(e.json);
        // Saved and put back around the event, so that code already working with another async map
        // finds its own id again.
        const int32_t previous = g_AsyncLoad;
        g_AsyncLoad = id;
        g_IAPFireEvent(EVENT_OTHER_ASYNC_IAP);
        g_AsyncLoad = previous;
        // The game may have destroyed the map itself, and made another that took its id and address.
        const CDS_Map* left = DsMap_FromIndex(id);
        // The serial is read through the pointer from the table and never through e.map, which is
        // only compared. A map the game made in the same place has another serial and is left
        // alone.
        if (left != nullptr && left == e.map && left->m_Serial == serial) DsMap_Destroy(id);
    }
}
