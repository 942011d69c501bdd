// One ambient colour and up to eight directional or point lights. Every definition reaches the device's
// fixed-function lighting and the tables that shaders receive as their built-in light uniforms.
#pragma once

#include <cstdint>

constexpr int32_t MAX_LIGHTS = 8;

struct LightTables
{
    // Towards the light (the negated direction it shines in), w 1; zero for a point light.
    float direction[MAX_LIGHTS][4];
    // Position and range of a point light; zero for a directional one.
    float posRange[MAX_LIGHTS][4];
    // Red, green, blue, alpha, 0 to 1.
    float colour[MAX_LIGHTS][4];
    // 1.0 for an enabled light, else 0.0.
    float enabled[MAX_LIGHTS];
    // d3d_set_lighting's switch.
    uint8_t lighting;
    // Engine colour layout (red in the low byte), alpha on top.
    uint32_t ambientColour;
};

extern LightTables g_LightTables;
// The tables as a new process has them: opaque white ambient, no lights, lighting off. The device is not told.
void Light_ResetTables();

// The device operations: each goes to the device at once, not through the render-state cache, and does
// nothing without a device. Colours are engine colours.
void Light_DefineAmbient(uint32_t colour);
void Light_DefineDirection(int32_t index, float x, float y, float z, uint32_t colour);
void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void Light_Enable(int32_t index, bool on);
// A reset gives the device its own lights, material and ambient colour: these send it again what the game
// defined and enabled on it. A new device has nothing to send.
void Light_RestoreDevice();
void Light_ForgetDevice();
// A game's end on a device the next game keeps (game_restart): the lights it enabled go off, those it defined,
// the material and the ambient colour go back as a new device has them, and the tables start as a new
// process has them.
void Light_EndGame();
