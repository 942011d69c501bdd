// Least stand-ins for the neighbours of the device layer that have not landed (surfaces, vertex buffers,
// readback, input, window built-ins, gamepads, pause event, profiler, debug overlay); owners delete theirs.
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsNeighbours.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>

void Graphics_SetDeviceViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!g_pD3DDevice || width <= 0 || height <= 0) return;
    D3DVIEWPORT9 vp{static_cast<DWORD>(std::max(0, x)),
                    static_cast<DWORD>(std::max(0, y)),
                    static_cast<DWORD>(width),
                    static_cast<DWORD>(height),
                    0.0f,
                    1.0f};
    g_pD3DDevice->SetViewport(&vp);
}

void* Graphics_ReadBackBuffer(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                              int32_t* height)
{
    FlushVertexBatch();
    x = std::max(0, x);
    y = std::max(0, y);
    *width = std::min(*width, limitWidth - x);
    *height = std::min(*height, limitHeight - y);
    if (!g_pD3DDevice || *width <= 0 || *height <= 0) return nullptr;
    IDirect3DSurface9* source = nullptr;
    if (FAILED(g_pD3DDevice->GetRenderTarget(0, &source))) return nullptr;
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    *width = std::min(*width, static_cast<int32_t>(desc.Width) - x);
    *height = std::min(*height, static_cast<int32_t>(desc.Height) - y);
    void* block = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (*width > 0 && *height > 0 &&
        SUCCEEDED(g_pD3DDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                            &copy, nullptr)) &&
        SUCCEEDED(g_pD3DDevice->GetRenderTargetData(source, copy)))
    {
        D3DLOCKED_RECT locked{};
        RECT rect{x, y, x + *width, y + *height};
        if (SUCCEEDED(copy->LockRect(&locked, &rect, D3DLOCK_READONLY)))
        {
            block = MemoryManager::Alloc(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4, __FILE__,
                                         __LINE__, false);
            for (int32_t row = 0; row < *height; ++row)
                std::memcpy(static_cast<uint8_t*>(block) + static_cast<size_t>(row) * static_cast<size_t>(*width) * 4,
                            static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                            static_cast<size_t>(*width) * 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    source->Release();
    return block;
}

void Surface_FreeAll() {}
void VertexBuffer_FreeAll() {}
void OS_RequestPauseEvent() {}
void Profiler::BeginMarker(int32_t, int32_t) {}
void Profiler::EndMarker() {}
void DebugOverlay_Init() {}
void DebugOverlay_BeginFrame() {}
void DebugOverlay_EndFrame() {}
void DebugOverlay_ReportFPS() {}
