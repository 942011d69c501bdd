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
    // TXTR record index in the container; the texture slot id after loading. Read it through TexturePage_Slot:
    // an entry of the engine's own may hold a slot past 16 bits.
    int16_t texture;
};
static_assert(sizeof(TexturePageEntry) == 22, "a texture-page entry is 22 bytes in the container");

// The 16-bit field of an entry of the engine's own whose slot does not fit it.
constexpr int16_t TEXTURE_PAGE_WIDE_SLOT = INT16_MIN;

// An entry the engine makes over a texture slot of its own (a frame of a sprite made at run time, the built-in
// font's sheet), pointed at through its entry: it holds the slot in 32 bits, and in the entry's field as well
// when the slot fits there (TEXTURE_PAGE_WIDE_SLOT otherwise).
struct OwnTexturePageEntry
{
    TexturePageEntry entry;
    int32_t slot;
};

// The texture slot an entry draws from: the entry's field, or the 32-bit slot of an entry of the engine's own
// whose field says the slot is there. An entry of the container never reaches past its 22 bytes.
int32_t TexturePage_Slot(const TexturePageEntry* entry);
// Gives an entry of the engine's own its slot.
void TexturePage_SetOwnSlot(OwnTexturePageEntry* own, int32_t slot);

// TPAG: remembers the table; checks that every entry lies inside the container.
bool TexturePages_Load(uint8_t* data, uint32_t size);
// Makes a texture slot from a TXTR image limited by the container bytes that follow it.
using TextureFromImage = int32_t (*)(const uint8_t* image, uint32_t limit, int32_t flag, bool bit0);
// TXTR: one texture slot per record (made by createTexture; without it the slot id is the record index),
// then the texture fields of the TPAG entries become slot ids.
bool Textures_Load(uint8_t* data, uint32_t size, TextureFromImage createTexture);
// Forgets the slots and the pages; the pages' texture fields get their record indices back while the container
// they were remapped in is still the one loaded.
void Textures_Clear();

int32_t TexturePages_Count();
// The entry at a TPAG index, or null.
TexturePageEntry* TexturePages_Get(int32_t index);
// Texture slot id made for TXTR record i, or -1.
int32_t Textures_SlotId(int32_t record);
int32_t Textures_Count();
