// Product and purchase JSON from a store and from the game: registration, the store's product, purchase and
// consume events, all within the tables.
#include "Files/Function/Function_IAP.h"
#include "Files/IAP/IAPProduct_Class.h"
#include "Files/Support/DS_Map.h"

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4)
    {
    case 0:
        IAP_AddProductsFromJson(text.c_str());
        break;
    default:
    {
        json_object* json = json_tokener_parse(text.c_str());
        const int32_t map = CreateDsMapFromPairs(0);
        if (data[0] % 4 == 1) IAP_HandleProductEvent(map, json);
        if (data[0] % 4 == 2) IAP_HandlePurchaseEvent(map, json);
        if (data[0] % 4 == 3) IAP_HandleConsumeEvent(map, json);
        if (json != nullptr) json_object_put(json);
        DsMap_Destroy(map);
        break;
    }
    }
    IAP_Reset();
    return 0;
}
