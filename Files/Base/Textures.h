// Texture pages (TPAG) and texture records (TXTR): the entries that sprites, backgrounds and fonts of
// every module point at, and the texture slots made from the container's images.
#pragma once

#include <cstdint>

// One texture-page entry as stored in the container (eleven little-endian int16).
struct TexturePageEntry
{
    int16_t x, y; // on the texture page
    int16_t sourceW, sourceH;
    int16_t offsetX, offsetY;
    int16_t drawnW, drawnH;
    int16_t frameW, frameH;
    int16_t texture; // TXTR record index in the container; the texture slot id after loading
};
static_assert(sizeof(TexturePageEntry) == 22, "a texture-page entry is 22 bytes in the container");

// TPAG: remembers the table; checks that every entry lies inside the container.
bool TexturePages_Load(uint8_t* data, uint32_t size);
// Makes a texture slot from a TXTR image limited by the container bytes that follow it.
using TextureFromImage = int32_t (*)(const uint8_t* image, uint32_t limit, int32_t flag, bool bit0);
// TXTR: one texture slot per record (made by createTexture; without it the slot id is the record index),
// then the texture fields of the TPAG entries become slot ids.
bool Textures_Load(uint8_t* data, uint32_t size, TextureFromImage createTexture);
void Textures_Clear();

int32_t TexturePages_Count();
// The entry at a TPAG index, or null.
TexturePageEntry* TexturePages_Get(int32_t index);
// Texture slot id made for TXTR record i, or -1.
int32_t Textures_SlotId(int32_t record);
int32_t Textures_Count();
