// Pixels of a device surface read back through a system-memory copy, shared by the device-layer tests.
#pragma once

#include "Host/D3D9/D3D9.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The pixels of a surface (the device's first target when null) as ARGB words, rows top-down; empty when
// the surface cannot be read.
inline std::vector<uint32_t> Device_ReadPixels(IDirect3DDevice9* device, IDirect3DSurface9* surface = nullptr,
                                               UINT* width = nullptr)
{
    std::vector<uint32_t> out;
    IDirect3DSurface9* source = surface;
    if (!device || (!source && FAILED(device->GetRenderTarget(0, &source)))) return out;
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(source, copy)))
    {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            out.resize(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(&out[static_cast<size_t>(y) * desc.Width],
                            static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    if (!surface) source->Release();
    if (width) *width = desc.Width;
    return out;
}
