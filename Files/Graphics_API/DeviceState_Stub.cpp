// Least stand-ins for the device layer's state that the batcher, textures and primitives read, until the
// window and device module lands; weak, so its definitions win. Delete with DeviceState.h.
#include "Files/Graphics_API/DeviceState.h"

#include "Host/D3D9/D3D9.h"

__attribute__((weak)) IDirect3DDevice9* g_pD3DDevice = nullptr;
__attribute__((weak)) bool g_PlainD3D9 = false;
__attribute__((weak)) bool g_ManualClear = false;
__attribute__((weak)) int32_t g_BaseTextureStage = 0;

__attribute__((weak)) uint64_t RenderStateCache_PendingMask()
{
    return 0;
}
__attribute__((weak)) void RenderStateCache_FlushPending() {}
__attribute__((weak)) float Graphics_GetDepth()
{
    return 0.0f;
}

__attribute__((weak)) void Graphics_GetViewBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    *left = 0;
    *top = 0;
    *right = 640;
    *bottom = 480;
}

__attribute__((weak)) void Graphics_Clear(uint32_t colour, float depth, int32_t reserved, uint32_t flags)
{
    if (g_pD3DDevice == nullptr || flags == 0) return;
    const uint32_t argb = (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
    g_pD3DDevice->Clear(0, nullptr, flags, argb, depth, 0);
}
