// Stand-in for the light tables until the light built-ins land.
#include "Files/Graphics_API/LightTables.h"

LightTables g_LightTables = {{}, {}, {}, {}, 0xFFFFFFFFu};
