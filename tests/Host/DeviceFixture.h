// A window and a device on it for the device-layer tests, with pixel read-back of the current target.
#pragma once

#include "Host/D3D9/D3D9.h"
#include "Host/Window/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class DeviceFixture : public ::testing::Test
{
protected:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // The pixels of a surface (the current first target when null), as ARGB words, rows top-down.
    std::vector<uint32_t> ReadPixels(IDirect3DSurface9* surface = nullptr);
    uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y, UINT width = kWidth) const
    {
        return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
    }
    // States that make untransformed drawing land on pixels: identity world and view, and a projection
    // mapping x and y in pixels (y down) with the runner's half-pixel correction.
    void SetPixelProjection(bool halfPixel = true);

    HWND m_Window = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    D3DPRESENT_PARAMETERS m_Params{};
};

struct TestVertex
{
    float x, y, z;
    D3DCOLOR colour;
};

struct TestVertexUV
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
