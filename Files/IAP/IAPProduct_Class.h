// The in-app purchase records, the product and purchase tables with their lookups, what the store's events do
// to them, and the store back end the requests go to.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct json_object;

class IAPProduct
{
public:
    void FromMap(int32_t map);
    void FromJson(json_object* object);
    void CopyFrom(const IAPProduct& other);
    void ToMap(int32_t map) const;
    void Clear() { *this = IAPProduct{}; }

    std::optional<std::string> id, title, description, price, type;
    bool verified = false;
};

class IAPPurchase
{
public:
    // The purchase index the object names, -1 when it names none.
    int32_t FromJson(json_object* object);
    void CopyFrom(const IAPPurchase& other);
    void ToMap(int32_t map) const;
    void Clear() { *this = IAPPurchase{}; }

    std::optional<std::string> orderId, productId, receipt, token, payload;
    int32_t response = 0;
    int32_t time = 0;
    int32_t state = -2;
};

// The tables: products are only appended; a purchase slot may be empty.
extern std::vector<IAPProduct*> g_IAPProducts;
extern std::vector<IAPPurchase*> g_IAPPurchases;

int32_t IAP_ProductIndex(const RValue* value);
int32_t IAP_PurchaseIndex(const RValue* value);
int32_t IAP_FindPurchasedProduct(const char* productId);
int32_t IAP_NewPurchase();
void IAP_InvalidatePurchases(const char* productId, const char* token);
void IAP_AddProductsFromList(int32_t list);
void IAP_AddProductsFromJson(const char* text);
void IAP_ClearTables();

// Store events: each handler reads the event's JSON object and adds its keys to the event map.
void IAP_HandleProductEvent(int32_t map, json_object* json);
void IAP_HandlePurchaseEvent(int32_t map, json_object* json);
void IAP_HandleConsumeEvent(int32_t map, json_object* json);

// The store back end. Without a store the activation answers "not available"; with the local store of the
// host it answers as a store would.
void IAPStore_Activate();
void IAPStore_Purchase(const char* productId, const char* payload, int32_t purchaseIndex);
void IAPStore_Consume(const char* productId);
void IAPStore_RequestProductDetails(const char* productId);
void IAPStore_RestorePurchases();
