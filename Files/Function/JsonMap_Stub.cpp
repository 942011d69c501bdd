// Stand-in for the JSON conversions of maps until the file built-ins land: no map has a JSON text and no
// text gives a map.
#include <cstdint>

void Json_DsMapToText(int32_t, char**) {}

int32_t Json_TextToDsMap(const char*, int32_t)
{
    return -1;
}
