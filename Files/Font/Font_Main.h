// The font table: the container's fonts and the fonts added at run time, addressed by the small integer the
// game uses as a font handle. A deleted slot stays empty; adding always appends.
#pragma once

#include <cstdint>

class CFontVT;

// Starts FreeType once, then empties the table. Reset of the FONT chunk and part of shut-down.
void Font_Init();
// The FONT chunk reader; false (and the load fails) when a record or glyph lies outside the chunk.
bool Font_Load(uint8_t* data, uint32_t size, uint8_t* container);
int32_t Font_Count();
bool Font_Exists(int32_t index);
// The slot's name, or "<undefined>".
const char* Font_GetName(int32_t index);
// The first slot holding a font of that exact name, or -1.
int32_t Font_Find(const char* name);
// Null for an index out of range or an empty slot.
CFontVT* Font_Data(int32_t index);
int32_t Font_Add(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
bool Font_Replace(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                  int32_t last);
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);
void Font_InitTextures();
void Font_Shutdown();
