// The light tables that the light built-ins keep for the built-in light uniforms of shaders (the lighting
// switch is d3d_set_lighting's, Function_D3D.h).
#pragma once

#include <cstdint>

struct LightTables
{
    float direction[8][4]; // towards the light
    float posRange[8][4];  // position and range
    float colour[8][4];    // 0 to 1
    float enable[8];       // 1.0 for an enabled light
    uint32_t ambient;      // engine colour layout, red in the low byte
};
extern LightTables g_LightTables;
