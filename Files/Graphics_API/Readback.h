// Pixels out of the back buffer and render-target textures, pixels into them, copies between them, the
// device viewport, the screen grabbed into a bitmap, and 32-bit pixels written to a PNG file.
#pragma once

#include <cstdint>

struct DeviceTexture;
class TBitmap;

// New engine-memory blocks of 32-bit device words (bytes blue, green, red, alpha), rows of exactly width.
// The back buffer, or the current target surface; width and height come back cut to what was read.
void* Graphics_ReadBackBuffer(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                              int32_t* height);
// width × height; parts outside the texture are zero.
void* Graphics_ReadTexturePixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
void* Graphics_GetTexturePixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
void Graphics_WriteTexturePixels(const void* pixels, DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                                 int32_t height);
void Graphics_CopyTexture(DeviceTexture* destination, int32_t dx, int32_t dy, DeviceTexture* source, int32_t sx,
                          int32_t sy, int32_t width, int32_t height);
void Graphics_SetDeviceViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// The rectangle of the back buffer as a new 32-bit bitmap, or null.
TBitmap* Graphics_GrabScreen(int32_t x, int32_t y, int32_t width, int32_t height);

// Pixels in the order red, green, blue, alpha; the name lies in the save area.
bool write_png_file(const char* name, uint8_t* pixels, int32_t width, int32_t height);
// The file layer's mapping of a name the game writes (into the save area, or a file the player chose), set at
// start-up: a picture is named as every file the game writes. Without it only names relative to the save area
// are written.
struct PngWriteHooks
{
    char* (*SaveFileName)(char* out, int32_t size, const char* name);
};
extern PngWriteHooks g_PngWriteHooks;
