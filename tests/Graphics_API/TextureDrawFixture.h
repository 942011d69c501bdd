// A window and a device for drawing tests of the batcher, textures and primitives: the device layer's
// modules draw into its back buffer, which the tests read back pixel by pixel.
#pragma once

#include "Host/D3D9/D3D9.h"
#include "Host/Window/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class TextureDrawFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // Flushes the batch and reads the current first render target as ARGB words, rows from the top.
    std::vector<uint32_t> ReadBack();
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y, int width = kWidth)
    {
        return pixels[static_cast<size_t>(y) * width + x];
    }
    // Clears the current target to an ARGB colour.
    void ClearTo(uint32_t argb);
    // World and view identity, and a projection in pixels (y down) with the half-pixel correction.
    void SetPixelProjection(int width = kWidth, int height = kHeight);

    HWND m_Window = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
};

// Pixels that must all equal one value, or all differ from it, listed in failure messages by position.
::testing::AssertionResult PixelsEqual(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1,
                                       uint32_t expected);
