// Stand-ins for the map helpers that extension libraries are handed, until the data-structure built-ins
// land: without maps there is nothing to add to.
#include "Files/Run/Run_Services.h"

void DsMap_AddRealUnchecked(int32_t map, const char* key, double value)
{
    (void)map;
    (void)key;
    (void)value;
}

void DsMap_AddStringUnchecked(int32_t map, const char* key, const char* value)
{
    (void)map;
    (void)key;
    (void)value;
}
