// Adding to a map by id without the built-ins' checks, for callers outside game code (extension libraries).
#include "Files/Run/Run_Services.h"
#include "Files/Support/DS_Map.h"

void DsMap_AddRealUnchecked(int32_t map, const char* key, double value)
{
    if (CDS_Map* m = DsMap_FromIndex(map); m != nullptr && key != nullptr) m->AddCString(key, value, nullptr);
}

void DsMap_AddStringUnchecked(int32_t map, const char* key, const char* value)
{
    if (CDS_Map* m = DsMap_FromIndex(map); m != nullptr && key != nullptr) m->AddCString(key, 0.0, value != nullptr ? value : "");
}
