// The table of images compiled into the runner (made at build time by tools/BuiltinImages) and the glyph
// rectangles of its glyph sheet, which the debug overlay and the built-in font share.
#pragma once

#include <cstdint>

constexpr int32_t BUILTIN_IMAGE_COUNT = 16;
constexpr int32_t BUILTIN_IMAGE_GLYPHS = 15;
constexpr int32_t BUILTIN_SHEET_WIDTH = 256;
constexpr int32_t BUILTIN_SHEET_HEIGHT = 128;
// The sheet holds the characters 32 to 136; 127 is the box shown for missing characters and 128 to 136
// follow the Western Windows code page.
constexpr int32_t BUILTIN_GLYPH_FIRST = 32;
constexpr int32_t BUILTIN_GLYPH_COUNT = 105;

// {int32 count, then per image {int32 byte size, int32 offset from the table's start}}, then the PNG files.
extern const uint8_t g_BuiltinImageTable[];
// Per character from BUILTIN_GLYPH_FIRST: {x, y, width, height} in pixels of the sheet.
extern const uint8_t g_BuiltinGlyphs[BUILTIN_GLYPH_COUNT][4];

// Start-up: hands the table to the device-texture layer.
void DeviceTexture_SetBuiltinImages();
