// Device textures: the graphics layer's handle on one device texture, made from an encoded image, a raw
// block or engine pixels, at once or on first use; sampler binding and the render-target stack.
#pragma once

#include <cstdint>

class IDirect3DTexture9;
class IDirect3DSurface9;

constexpr uint32_t DEVTEX_NEEDS_RESOLVE = 1u << 0;
constexpr uint32_t DEVTEX_POOL_DEFAULT = 1u << 3;
constexpr uint32_t DEVTEX_POOL_MANAGED = 1u << 4;

constexpr int32_t DEVTEX_KIND_FROM_FILE = 0;
constexpr int32_t DEVTEX_KIND_A8R8G8B8 = 6;
constexpr int32_t DEVTEX_KIND_A4R4G4B4 = 11;

// Flags of DeviceTexture_Create.
constexpr uint32_t DEVTEX_CREATE_RENDER_TARGET = 1u << 0;

struct DeviceTexture
{
    int32_t kind;
    uint32_t packedSize; // bits 0-12 width - 1, 13-25 height - 1, 26-31 mip levels - 1
    uint32_t flags;
    IDirect3DTexture9* texture;
    IDirect3DSurface9* renderSurface;
    IDirect3DSurface9* depthSurface;
    void* pixelBlock;
    uint32_t* pixels; // system copy, rows of Width() pixels; null when there is none
    uint8_t* source;  // encoded image or "RAW " block the texture is (re)created from
    int32_t sourceSize;
    uint8_t* rawBlock; // "RAW " block converted where it lies for this texture made on demand
    DeviceTexture* next;
    DeviceTexture* prev; // the list is walked forwards; a texture leaves it from wherever it lies

    int32_t Width() const { return static_cast<int32_t>(packedSize & 0x1FFF) + 1; }
    int32_t Height() const { return static_cast<int32_t>((packedSize >> 13) & 0x1FFF) + 1; }
    int32_t Levels() const { return static_cast<int32_t>(packedSize >> 26) + 1; }
};

// What the creators report about the image: the texture's (or the file's) width and height.
struct DeviceTextureInfo
{
    int32_t width;
    int32_t height;
};

DeviceTexture* DeviceTexture_Create(int32_t width, int32_t height, uint32_t flags, int32_t kind);
DeviceTexture* DeviceTexture_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height,
                                              DeviceTextureInfo* info);
// data must stay alive as long as the texture; a "RAW " block is converted in place, once for all the textures
// made of it on demand, and reads as it was stored again when the last of them is freed (at once when the
// texture is made at once).
DeviceTexture* DeviceTexture_CreateFromImage(const void* data, int32_t size, DeviceTextureInfo* info = nullptr,
                                             int32_t kind = DEVTEX_KIND_FROM_FILE);
DeviceTexture* DeviceTexture_InitFromTexture(IDirect3DTexture9* texture, int32_t width, int32_t height, int32_t levels,
                                             int32_t kind);
DeviceTexture* DeviceTexture_Init(int32_t width, int32_t height, int32_t levels);
void DeviceTexture_Free(DeviceTexture* texture);
bool DeviceTexture_WritePixels(DeviceTexture* texture, int32_t level, int32_t width, int32_t height,
                               const uint32_t* pixels);
bool DeviceTexture_UpdateRegion(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
void SetupD3DTexture(DeviceTexture* texture);
void DeviceTexture_EnsureCreated(DeviceTexture* texture);
void DeviceTexture_Prefetch(DeviceTexture* texture);
// Whether the texture has a picture the device holds, to draw from: a texture made on demand is made here, at
// its first draw; none, and one the device refused, have none and would draw as an untextured white shape.
bool DeviceTexture_Drawable(DeviceTexture* texture);
void DeviceTexture_Evict(DeviceTexture* texture);
// draw_texture_flush: flushes the batch and evicts every texture (only when creating on demand).
void DeviceTexture_EvictAll();
int32_t DeviceTexture_GetMaxSize();
void DeviceTexture_ResolveTarget(DeviceTexture* texture);

// Module switches set by start-up: "CreateTexturesOnDemand" and "-compresstextures".
void DeviceTexture_SetCreateOnDemand(bool onDemand);
bool DeviceTexture_GetCreateOnDemand();
void DeviceTexture_SetCompress(bool compress);
// Times a different texture was bound (the debug overlay shows it).
int32_t DeviceTexture_GetChangeCount();
void DeviceTexture_ResetChangeCount();

// The table of images compiled into the runner: {int32 count, then per image {int32 size, int32 offset}},
// offsets from the table's start.
void DeviceTexture_SetBuiltinImages(const void* table);
DeviceTexture* DeviceTexture_CreateBuiltin(int32_t index);

void Graphics_SetTexture(int32_t stage, DeviceTexture* texture);
void Graphics_SetTextureStageBlend(bool modulate);
// After a device reset: the textures last given to stages 0 to 8 that still exist, bound there again.
void Graphics_RebindStageTextures();
// Before a draw: a surface bound at a stage other than the batch's and drawn into since is copied again, so that
// the draw samples what it holds now.
void Graphics_ResolveStageTextures();
// The texture last given to a stage (0 to 8) that still exists, or null.
DeviceTexture* Graphics_GetStageTexture(int32_t stage);
bool Graphics_GetTextureStageBlend(); // the last value given to Graphics_SetTextureStageBlend

bool RenderTarget_Set(int32_t index, DeviceTexture* texture);
// Leaves target index 1 to 3 empty (target 0 is only ever replaced, never emptied).
void RenderTarget_Unset(int32_t index);
bool RenderTarget_Push();
bool RenderTarget_Pop();
void RenderTarget_PopAll();
// A texture that goes: the saved entries that would bind it again at index 0 bind what the entry beneath them
// saved (the back buffer for the first); at a further index they leave it empty.
void RenderTarget_ForgetSaved(const DeviceTexture* texture);
// A render target made anew (a surface resized): wherever the old one is bound or saved to be bound again,
// the new one takes its place, with its own depth surface at index 0. False when the new one has no surface to
// draw into, and then nothing changes.
bool RenderTarget_Replace(const DeviceTexture* old, DeviceTexture* replacement);
int32_t RenderTarget_StackDepth();
