// Stand-in for the map container until it lands: no map can be made.
#include "Files/Run/Run_Services.h"

int32_t CreateDsMapFromPairs(int32_t, ...)
{
    return -1;
}
void DsMap_Destroy(int32_t) {}
