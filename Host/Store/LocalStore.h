// A store on this machine for the purchase built-ins: a catalogue and the purchases made, kept in one text
// file named by SKARNHOLD_STORE_FILE. Without that file there is no store.
//
// File lines, fields separated by blanks (ids hold no blanks):
//   product <id> <price> <type> <title...>
//   purchase <order id> <product id> <token> <consumed 0|1> [payload]
// The payload (the text the game gave with the purchase) is written with every byte that is a blank, a
// control character or "%" as "%" and two hex digits; a purchase without one has no such field.
// Any other line is kept as it is when the store writes the file. A line may end in a carriage return before
// its line feed; the store writes line feeds alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LocalStoreProduct
{
    std::string id, price, type, title;
};

struct LocalStorePurchase
{
    std::string orderId, productId, token, payload;
    bool consumed = false;
};

// The file is read again on every call, so tests and other processes may change it between calls.
bool LocalStore_Available();
bool LocalStore_FindProduct(const std::string& id, LocalStoreProduct* out);
// Records a purchase of a catalogue product; false for an unknown product or a file that cannot be written.
bool LocalStore_Buy(const std::string& productId, const std::string& payload, LocalStorePurchase* out);
// Marks the oldest unconsumed purchase of the product consumed; false when there is none.
bool LocalStore_Consume(const std::string& productId, LocalStorePurchase* out);
std::vector<LocalStorePurchase> LocalStore_OpenPurchases();
