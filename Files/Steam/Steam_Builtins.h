// Shared pieces of the Steam built-ins: the 64-bit result helper, the readers of numbers and ids that the groups
// share, and the entries of the groups that live with their services, which Steam_RegisterFunctions places in
// its one table.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Function/ServiceEntry.h"

#include <cstdint>
#include <string>

namespace SteamBuiltin
{
void SetInt64(RValue* result, int64_t value);
// An argument the script runtime converts (a string, or an object whose valueOf is game code) as the number it
// converts to, converted once; any other kind as it was given.
RValue Converted(RValue* args, int32_t i);
// An argument's number as the game gave it: the getter reads one that is not finite as 0.
double GivenReal(RValue* args, int32_t i);
// An argument's number as a refusal names it.
std::string NumberText(RValue* args, int32_t i);
// A Steam id, workshop id or handle: a text that is a whole decimal number is read digit for digit (the getter
// reads a text through a double, which keeps 53 bits of the 64), and a real from 2^63 to 2^64 as the unsigned id
// it is; anything else as the getter reads it.
uint64_t Id64(RValue* args, int32_t i);
// An unsigned 32-bit number (an app or account id, a page, an age in seconds or days): a whole real from 2^31 up to
// 2^32 is that number (the getter holds it at the lowest integer); anything else as the getter reads it, taken as
// unsigned.
uint32_t Unsigned32(RValue* args, int32_t i);
// Whether the getters take the value as a number or convert it to one; of any other kind they report the
// argument and give 0 in its place, which is no number the game asked for where the report returns.
bool TakenAsNumber(const RValue& value);
} // namespace SteamBuiltin

// steam_is_cloud_enabled_for_app to steam_publish_workshop_file, in registration order.
ServiceEntries RemoteStorage_Entries();
// steam_ugc_download to steam_ugc_send_query, in registration order.
ServiceEntries Workshop_Entries();
