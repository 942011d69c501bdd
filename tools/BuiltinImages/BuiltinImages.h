// The images compiled into the runner, made at build time: entry 0 a plain white square, 1 to 14 the
// particle shapes, 15 the glyph sheet of the debug overlay and the built-in font.
#pragma once

#include <cstdint>

constexpr int32_t BUILTIN_SHAPE_SIZE = 64;
constexpr int32_t BUILTIN_SHAPE_FIRST = 1;
constexpr int32_t BUILTIN_SHAPE_LAST = 14;

// Fills the 64 x 64 opacity of particle shape image 'index' (1 to 14), rows from the top; the image itself
// is white with this as its alpha. The buffer arrives zeroed.
void BuiltinImages_Shape(int32_t index, uint8_t* alpha64x64);
