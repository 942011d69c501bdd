// Shared pieces of the Steam built-ins: the 64-bit result helper and the entries of the groups that live with
// their services, which Steam_RegisterFunctions places in its one table.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Function/ServiceEntry.h"

#include <cstdint>

namespace SteamBuiltin
{
void SetInt64(RValue* result, int64_t value);
} // namespace SteamBuiltin

// steam_is_cloud_enabled_for_app to steam_publish_workshop_file, in registration order.
ServiceEntries RemoteStorage_Entries();
// steam_ugc_download to steam_ugc_send_query, in registration order.
ServiceEntries Workshop_Entries();
