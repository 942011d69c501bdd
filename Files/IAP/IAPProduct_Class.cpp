// Product and purchase records, their tables and lookups, the store events' effect on them, and the store
// back end over the host's local store.
#include "Files/IAP/IAPProduct_Class.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/IAP/IAP_Store.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Host/Store/LocalStore.h"
#include "Platform/Console.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

std::vector<IAPProduct*> g_IAPProducts;
std::vector<IAPPurchase*> g_IAPPurchases;

namespace
{
const char* const kNoIndex = "Data structure with index does not exist.";

RValue StringKey(const char* text)
{
    RValue v;
    RValue_SetUndefined(&v);
    ZVSetString(&v, text);
    return v;
}

// A map by id, reported when there is none.
CDS_Map* MapOrReport(int32_t map)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) Error_ShowAction(kNoIndex, false);
    return m;
}

// A string value with text.
bool TextOf(const RValue* value, std::string* out)
{
    const char* t = value != nullptr ? RValueStringPtr(value) : nullptr;
    if (t == nullptr || t[0] == '\0') return false;
    *out = t;
    return true;
}

void AddString(CDS_Map* map, const char* key, const std::optional<std::string>& text)
{
    map->AddCString(key, 0.0, text ? text->c_str() : "");
}

bool Named(const char* name, const char* wanted)
{
    return strcasecmp(name, wanted) == 0;
}

// The member as text: a string's own text, anything else its JSON text.
std::string MemberText(json_object* value)
{
    if (json_object_is_type(value, json_type_string)) return json_object_get_string(value);
    const char* t = json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN);
    return t != nullptr ? t : "";
}

int32_t MemberInt(json_object* value)
{
    const double d = json_object_get_double(value);
    if (!std::isfinite(d)) return 0;
    return int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(d))));
}

json_object* Member(json_object* object, const char* name)
{
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return nullptr;
    json_object_object_foreach(object, key, value)
    {
        if (Named(key, name)) return value;
    }
    return nullptr;
}

// A number of any width as a real: a 32- or 64-bit integer (as bytecode passes a whole-number literal) is an
// index as the real of its value is.
double NumberOf(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_INT32: return double(value->v32);
    case VALUE_INT64: return double(value->v64);
    default: return value->val;
    }
}

void AddStringMember(json_object* object, const char* name, const std::string& text)
{
    json_object_object_add(object, name, json_object_new_string(text.c_str()));
}

// What the lookups of the purchase table ask, kept by key: a restore of many purchases looked each one up in
// every purchase before it (20,000 held the frame four seconds, a hundred thousand some two minutes). A slot is
// listed from its record when the record takes a purchase event and unlisted, by the keys it was listed under,
// before it changes or goes; a record made for iap_acquire is in state -2 without an order id and lists under
// nothing until its event.
struct ListedKeys
{
    std::optional<std::string> order;     // its order id
    std::optional<std::string> purchased; // its product id, when in state 0
    bool withoutOrder = false;            // in state 0 with no order id
};

struct PurchaseKeys
{
    std::vector<ListedKeys> slots;
    std::unordered_map<std::string, std::set<int32_t>> byOrder, purchased, purchasedWithoutOrder;
    // No empty slot lies below it.
    size_t firstEmpty = 0;
};
PurchaseKeys s_Keys;

void Unlist(int32_t slot)
{
    if (size_t(slot) >= s_Keys.slots.size()) return;
    ListedKeys& listed = s_Keys.slots[size_t(slot)];
    auto drop = [slot](std::unordered_map<std::string, std::set<int32_t>>& keys, const std::string& key) {
        const auto found = keys.find(key);
        if (found == keys.end()) return;
        found->second.erase(slot);
        if (found->second.empty()) keys.erase(found);
    };
    if (listed.order) drop(s_Keys.byOrder, *listed.order);
    if (listed.purchased) drop(s_Keys.purchased, *listed.purchased);
    if (listed.purchased && listed.withoutOrder) drop(s_Keys.purchasedWithoutOrder, *listed.purchased);
    listed = ListedKeys{};
}

void List(int32_t slot)
{
    const IAPPurchase* p = g_IAPPurchases[size_t(slot)];
    if (s_Keys.slots.size() < g_IAPPurchases.size()) s_Keys.slots.resize(g_IAPPurchases.size());
    ListedKeys& listed = s_Keys.slots[size_t(slot)];
    if (p->orderId)
    {
        listed.order = p->orderId;
        s_Keys.byOrder[*p->orderId].insert(slot);
    }
    if (p->state == 0 && p->productId)
    {
        listed.purchased = p->productId;
        s_Keys.purchased[*p->productId].insert(slot);
        listed.withoutOrder = !p->orderId;
        if (!p->orderId) s_Keys.purchasedWithoutOrder[*p->productId].insert(slot);
    }
}

int32_t FirstListed(const std::unordered_map<std::string, std::set<int32_t>>& keys, const std::string& key)
{
    const auto found = keys.find(key);
    return found != keys.end() && !found->second.empty() ? *found->second.begin() : -1;
}
} // namespace

// Records.

void IAPProduct::FromMap(int32_t map)
{
    CDS_Map* m = MapOrReport(map);
    if (m == nullptr) return;
    std::string text;
    if (TextOf(m->FindCString("id"), &text)) id = text;
    if (TextOf(m->FindCString("title"), &text)) title = text;
    if (TextOf(m->FindCString("description"), &text)) description = text;
    if (const RValue* p = m->FindCString("price"); p != nullptr && ZVIsNumber(*p))
    {
        // Room for the largest real's 309 digits, its sign and its two decimals: a longer price is not cut.
        char formatted[320];
        std::snprintf(formatted, sizeof formatted, "%.2f", NumberOf(p));
        price = formatted;
    }
    else if (TextOf(p, &text))
        price = text;
    if (TextOf(m->FindCString("type"), &text))
        type = text;
    else if (TextOf(m->FindCString("itemType"), &text))
        type = text;
}

void IAPProduct::FromJson(json_object* object)
{
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return;
    json_object_object_foreach(object, key, value)
    {
        if (!json_object_is_type(value, json_type_string)) continue;
        const std::string text = json_object_get_string(value);
        if (Named(key, "productId"))
            id = text;
        else if (Named(key, "title"))
            title = text;
        else if (Named(key, "description"))
            description = text;
        else if (Named(key, "price"))
            price = text;
        else if (Named(key, "type"))
            type = text;
    }
}

void IAPProduct::CopyFrom(const IAPProduct& other)
{
    id = other.id;
    title = other.title;
    description = other.description;
    price = other.price;
    type = other.type;
}

void IAPProduct::ToMap(int32_t map) const
{
    CDS_Map* m = MapOrReport(map);
    if (m == nullptr) return;
    m->Clear();
    AddString(m, "id", id);
    if (title) m->AddCString("title", 0.0, title->c_str());
    if (description) m->AddCString("description", 0.0, description->c_str());
    if (price) m->AddCString("price", 0.0, price->c_str());
    if (type) m->AddCString("type", 0.0, type->c_str());
    m->AddCString("verified", verified ? 1.0 : 0.0, nullptr);
}

int32_t IAPPurchase::FromJson(json_object* object)
{
    int32_t index = -1;
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return index;
    json_object_object_foreach(object, key, value)
    {
        if (value == nullptr) continue;
        if (Named(key, "orderId"))
            orderId = MemberText(value);
        else if (Named(key, "productId"))
            productId = MemberText(value);
        else if (Named(key, "purchaseToken"))
            token = MemberText(value);
        else if (Named(key, "developerPayload"))
            payload = MemberText(value);
        else if (Named(key, "receipt"))
            receipt = MemberText(value);
        else if (Named(key, "purchaseState"))
            state = MemberInt(value);
        else if (Named(key, "response"))
            response = MemberInt(value);
        else if (Named(key, "purchaseTime"))
            time = MemberInt(value);
        else if (Named(key, "purchaseIndex"))
            index = MemberInt(value);
    }
    return index;
}

void IAPPurchase::CopyFrom(const IAPPurchase& other)
{
    *this = other;
}

void IAPPurchase::ToMap(int32_t map) const
{
    CDS_Map* m = MapOrReport(map);
    if (m == nullptr) return;
    m->Clear();
    AddString(m, "product", productId);
    AddString(m, "order", orderId);
    AddString(m, "receipt", receipt);
    AddString(m, "payload", payload);
    AddString(m, "token", token);
    m->AddCString("status", state, nullptr);
    m->AddCString("time", time, nullptr);
    m->AddCString("response", response, nullptr);
}

// Tables and lookups.

int32_t IAP_ProductIndex(const RValue* value)
{
    if (ZVIsNumber(*value))
    {
        const double number = NumberOf(value);
        if (!std::isfinite(number)) return -1;
        const double index = std::trunc(number);
        return index >= 0 && index < double(g_IAPProducts.size()) ? int32_t(index) : -1;
    }
    const char* text = RValueStringPtr(value);
    if (text == nullptr) return -1;
    for (size_t i = 0; i < g_IAPProducts.size(); ++i)
        if (g_IAPProducts[i]->id && *g_IAPProducts[i]->id == text) return int32_t(i);
    return -1;
}

int32_t IAP_PurchaseIndex(const RValue* value)
{
    if (ZVIsNumber(*value))
    {
        const double number = NumberOf(value);
        if (!std::isfinite(number) || std::fabs(number) > 2147483647.0) return -1;
        return int32_t(number);
    }
    const char* text = RValueStringPtr(value);
    if (text == nullptr) return -1;
    return FirstListed(s_Keys.byOrder, text);
}

int32_t IAP_FindPurchasedProduct(const char* productId)
{
    if (productId == nullptr) return -1;
    return FirstListed(s_Keys.purchased, productId);
}

int32_t IAP_NewPurchase()
{
    for (size_t i = s_Keys.firstEmpty; i < g_IAPPurchases.size(); ++i)
        if (g_IAPPurchases[i] == nullptr)
        {
            g_IAPPurchases[i] = new IAPPurchase();
            s_Keys.firstEmpty = i + 1;
            return int32_t(i);
        }
    g_IAPPurchases.push_back(new IAPPurchase());
    s_Keys.firstEmpty = g_IAPPurchases.size();
    return int32_t(g_IAPPurchases.size() - 1);
}

void IAP_InvalidatePurchases(const char* productId, const char* token)
{
    if (productId == nullptr || token == nullptr) return;
    for (size_t i = 0; i < g_IAPPurchases.size(); ++i)
    {
        IAPPurchase* p = g_IAPPurchases[i];
        if (p == nullptr || !p->productId || !p->token || *p->productId != productId || *p->token != token) continue;
        RunnerConsole.Output("BILLING(R): Invalidating purchase %d\n", int32_t(i));
        Unlist(int32_t(i));
        delete p;
        g_IAPPurchases[i] = nullptr;
        s_Keys.firstEmpty = std::min(s_Keys.firstEmpty, i);
    }
}

void IAP_AddProductsFromList(int32_t list)
{
    CDS_List* l = g_DsLists.Find(list);
    if (l == nullptr)
    {
        Error_ShowAction(kNoIndex, false);
        return;
    }
    for (int32_t i = 0; i < l->Size(); ++i)
    {
        const RValue* element = l->GetItem(i);
        if (element == nullptr || !ZVIsNumber(*element) || !(NumberOf(element) >= 0)) continue;
        const double map = std::trunc(NumberOf(element));
        IAPProduct* product = new IAPProduct();
        g_IAPProducts.push_back(product);
        if (map <= 2147483647.0) product->FromMap(int32_t(map));
    }
}

void IAP_AddProductsFromJson(const char* text)
{
    if (text == nullptr) return;
    const int32_t decoded = Json_DecodeText(text, std::strlen(text));
    CDS_Map* map = DsMap_FromIndex(decoded);
    if (decoded < 0 || map == nullptr) return;
    for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->m_Key))
    {
        IAPProduct* product = new IAPProduct();
        g_IAPProducts.push_back(product);
        if (const char* key = RValueStringPtr(&entry->m_Key); key != nullptr) product->id = std::string(key);
        // Only a nested object is the product's map: a number or an array in the text names no map of the game.
        const RValue& value = entry->m_Value;
        if ((value.kind & KIND_MARKER_MAP) != 0 && value.Kind() == VALUE_REAL && value.val >= 0 &&
            value.val <= 2147483647.0)
            product->FromMap(int32_t(value.val));
    }
    DsMap_Destroy(decoded);
}

void IAP_ClearTables()
{
    for (IAPProduct* p : g_IAPProducts)
        delete p;
    for (IAPPurchase* p : g_IAPPurchases)
        delete p;
    g_IAPProducts.clear();
    g_IAPPurchases.clear();
    s_Keys = PurchaseKeys{};
}

// Store events.

void IAP_HandleProductEvent(int32_t map, json_object* json)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) return;
    IAPProduct scratch;
    scratch.FromJson(json);
    if (!scratch.id)
    {
        m->AddCString("product", 0.0, nullptr);
        m->AddCString("index", -1.0, nullptr);
        return;
    }
    RValue key = StringKey(scratch.id->c_str());
    int32_t index = IAP_ProductIndex(&key);
    RValueRelease(&key);
    if (index < 0)
    {
        g_IAPProducts.push_back(new IAPProduct());
        index = int32_t(g_IAPProducts.size() - 1);
    }
    g_IAPProducts[size_t(index)]->CopyFrom(scratch);
    g_IAPProducts[size_t(index)]->verified = true;
    m->AddCString("product", 0.0, scratch.id->c_str());
    m->AddCString("index", index, nullptr);
}

void IAP_HandlePurchaseEvent(int32_t map, json_object* json)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) return;
    IAPPurchase scratch;
    const int32_t named = scratch.FromJson(json);
    int32_t target = named;
    if (scratch.productId)
    {
        const bool namedFits = named >= 0 && size_t(named) < g_IAPPurchases.size() && g_IAPPurchases[size_t(named)] &&
                               g_IAPPurchases[size_t(named)]->productId &&
                               strcasecmp(g_IAPPurchases[size_t(named)]->productId->c_str(),
                                          scratch.productId->c_str()) == 0;
        if (!namedFits)
        {
            target = -1;
            if (scratch.orderId)
            {
                RValue key = StringKey(scratch.orderId->c_str());
                target = IAP_PurchaseIndex(&key);
                RValueRelease(&key);
            }
            // A purchased record of the product stands for this purchase only when one of the two has no order
            // id: two order ids that differ are two purchases, and copying one over the other would lose it.
            if (target < 0)
                target = FirstListed(scratch.orderId ? s_Keys.purchasedWithoutOrder : s_Keys.purchased,
                                     *scratch.productId);
            if (target < 0) target = IAP_NewPurchase();
        }
        Unlist(target);
        g_IAPPurchases[size_t(target)]->CopyFrom(scratch);
        List(target);
    }
    m->AddCString("index", target, nullptr);
    m->AddCString("response", scratch.response, nullptr);
}

void IAP_HandleConsumeEvent(int32_t map, json_object* json)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) return;
    json_object* product = Member(json, "productId");
    json_object* token = Member(json, "token");
    json_object* consumedMember = Member(json, "consumed");
    const std::string productId = product != nullptr ? MemberText(product) : "";
    const bool consumed = consumedMember != nullptr && strcasecmp(MemberText(consumedMember).c_str(), "true") == 0;
    if (product != nullptr && consumed)
    {
        RunnerConsole.Output("BILLING(R): Product %s has been consumed\n", productId.c_str());
        IAP_InvalidatePurchases(productId.c_str(), token != nullptr ? MemberText(token).c_str() : nullptr);
    }
    if (product != nullptr)
        m->AddCString("product", 0.0, productId.c_str());
    else
        m->AddCString("product", 0.0, nullptr);
    m->AddCString("consumed", consumed ? 1.0 : 0.0, nullptr);
}

// The back end.

namespace
{
json_object* PurchaseJson(const LocalStorePurchase& p, const char* payload, int32_t index)
{
    json_object* o = json_object_new_object();
    AddStringMember(o, "orderId", p.orderId);
    AddStringMember(o, "productId", p.productId);
    AddStringMember(o, "purchaseToken", p.token);
    if (payload != nullptr) AddStringMember(o, "developerPayload", payload);
    json_object_object_add(o, "purchaseState", json_object_new_int(0));
    json_object_object_add(o, "response", json_object_new_int(0));
    if (index >= 0) json_object_object_add(o, "purchaseIndex", json_object_new_int(index));
    return o;
}
} // namespace

void IAPStore_Activate()
{
    IAP_PostStoreStatus(LocalStore_Available() ? 0 : -1);
}

// Every request is answered, a store that has gone away (its file removed since it became ready) with a failure:
// the request's event brings the store back to ready, so the requests waiting behind it are not held for good.
void IAPStore_Purchase(const char* productId, const char* payload, int32_t purchaseIndex)
{
    LocalStorePurchase bought;
    if (productId != nullptr && LocalStore_Buy(productId, payload != nullptr ? payload : "", &bought))
    {
        IAP_PostStoreEvent(2, 0, PurchaseJson(bought, payload, purchaseIndex));
        return;
    }
    json_object* o = json_object_new_object();
    if (productId != nullptr) AddStringMember(o, "productId", productId);
    json_object_object_add(o, "purchaseState", json_object_new_int(-1));
    json_object_object_add(o, "response", json_object_new_int(1));
    json_object_object_add(o, "purchaseIndex", json_object_new_int(purchaseIndex));
    IAP_PostStoreEvent(2, 0, o);
}

void IAPStore_Consume(const char* productId)
{
    json_object* o = json_object_new_object();
    LocalStorePurchase consumed;
    const bool done = productId != nullptr && LocalStore_Consume(productId, &consumed);
    if (productId != nullptr) AddStringMember(o, "productId", productId);
    if (done) AddStringMember(o, "token", consumed.token);
    json_object_object_add(o, "consumed", json_object_new_boolean(done ? 1 : 0));
    IAP_PostStoreEvent(3, 0, o);
}

void IAPStore_RequestProductDetails(const char* productId)
{
    json_object* o = json_object_new_object();
    LocalStoreProduct product;
    if (productId != nullptr && LocalStore_FindProduct(productId, &product))
    {
        AddStringMember(o, "productId", product.id);
        AddStringMember(o, "title", product.title);
        AddStringMember(o, "price", product.price);
        AddStringMember(o, "type", product.type);
    }
    IAP_PostStoreEvent(1, 0, o);
}

void IAPStore_RestorePurchases()
{
    for (const LocalStorePurchase& p : LocalStore_OpenPurchases())
        IAP_PostStoreEvent(2, 0, PurchaseJson(p, p.payload.c_str(), -1));
    IAP_PostStoreEvent(4, 0, nullptr);
}
