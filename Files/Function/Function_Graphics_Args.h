// What the drawing built-in groups share: reading arguments within the count the caller passed, results,
// and the registration entry points of the groups in the order the registrar calls them.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"

#include <cstdint>

namespace GraphicsArgs
{

// The registered argument count is descriptive, so a caller may pass fewer than a built-in reads: an
// argument past the count is undefined and gives the getter's neutral value without being read.
struct Args
{
    int32_t count;
    RValue* values;

    bool Has(int32_t i) const { return i < count; }
    float Float(int32_t i) const { return i < count ? ZVGetFloat(values, i) : 0.0f; }
    double Real(int32_t i) const { return i < count ? ZVGetReal(values, i) : 0.0; }
    int32_t Int(int32_t i) const { return i < count ? ZVGetInt32(values, i) : 0; }
    // A count, size, separation or choice by its whole value (ZVGetInt32Held): one beyond the 32-bit range stays
    // beyond every end on its own side, where Int would read a real there as the lowest integer and a 64-bit
    // integer by its low word.
    int32_t Whole(int32_t i) const { return i < count ? ZVGetInt32Held(values, i) : 0; }
    // A flag that is an integer above 0, by its whole value.
    bool Above0(int32_t i) const { return Whole(i) > 0; }
    // An argument that names a surface, sprite, font or other resource: -1, naming none, for a number that is
    // no whole number of 32 bits, which Int would read as 0 (ZVGetIndex).
    int32_t Index(int32_t i) const { return i < count ? ZVGetIndex(values, i) : 0; }
    // Colours are carried unsigned, so that one with alpha bits (as the pixel reads answer) keeps them and no
    // arithmetic on them overflows.
    uint32_t Colour(int32_t i) const { return i < count ? ZVGetUint32(values, i) : 0u; }
    // A sub-image by its whole value, read before the sprite is looked up (a conversion may delete it); WholeFrame
    // then gives the frame it names.
    int64_t SubImage(int32_t i) const { return i < count ? ZVGetWholeHeld(values, i, INT64_MIN, INT64_MAX) : 0; }
    bool Bool(int32_t i) const { return i < count && ZVGetBool(values, i); }
    intptr_t PtrOrInt(int32_t i) const { return i < count ? ZVGetPtrOrInt(values, i) : 0; }
    // Null when missing.
    const char* String(int32_t i) const { return i < count ? ZVGetString(values, i) : nullptr; }
    const RValue* Value(int32_t i) const;
};

// A texture value: a pointer value holding a texture-slot index or a texture-page handle.
inline void SetTexture(RValue* result, int64_t texture)
{
    result->v64 = texture;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

// A one-row array of the given reals (an empty array for count 0).
void SetRealArray(RValue* result, const double* values, int32_t count);

// The floor of the calling instance's image_index, 0 without an instance.
int32_t InstanceFrame(CInstance* self);

// The frame a sub-image past the 32-bit range names wraps by the frame count here, as the drawing wraps any other;
// Int would read a real there as the lowest integer and a 64-bit integer by its low word.
int32_t WholeFrame(int64_t subImage, int32_t frameCount);

} // namespace GraphicsArgs

#define GRAPHICS_BUILTIN(name)                                                                                        \
    void name(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)

// The coordinates of a texture value on its texture page (left, top, right, bottom, x offset, y offset and
// the trimmed fractions), the first count of them into out; an image with its own texture covers 0..1.
int32_t Graphics_TextureUVs(int64_t texture, double* out, int32_t count);

// Font texture built-ins, registered with the texture group but served by the text group.
GRAPHICS_BUILTIN(F_FontGetTexture);
GRAPHICS_BUILTIN(F_FontGetUvs);

// The groups, each adding its names in its own table order; the registrar interleaves them.
void GraphicsFunctions_AddDisplay();
void GraphicsFunctions_AddWindow();
void GraphicsFunctions_AddScreenCapture();
void GraphicsFunctions_AddPixelReads();
void GraphicsFunctions_AddColour();
void GraphicsFunctions_AddBlendState();
void GraphicsFunctions_AddClear();
void GraphicsFunctions_AddShapes();
void GraphicsFunctions_AddColourShapes();
void GraphicsFunctions_AddPrimitives();
void GraphicsFunctions_AddTextures();
void GraphicsFunctions_AddText();
void GraphicsFunctions_AddSprites();
void GraphicsFunctions_AddBackgrounds();
void GraphicsFunctions_AddCornerId();
void GraphicsFunctions_AddTiles();
void GraphicsFunctions_AddSurfaces();
void GraphicsFunctions_AddVectorAntiAlias();
