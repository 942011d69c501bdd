// The runner's window and device made as start-up makes them, inside an open frame, for drawing tests of
// the batcher, textures and primitives; the tests read the back buffer back pixel by pixel.
#pragma once

#include "Files/Base/RunConfig.h"
#include "Host/D3D9/GLDevice.h"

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
};

// Every pixel of the rectangle (inclusive) equals expected; a failure lists the first that differ.
::testing::AssertionResult PixelsEqual(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1,
                                       uint32_t expected);

// Textures made on demand, on a device that refuses any side above the one given, until the end of the scope:
// a render target made then fails at its first use.
class OnDemandTexturesUpTo
{
public:
    explicit OnDemandTexturesUpTo(int32_t side) : m_Kept(GLHost_Limits().maxTextureSize)
    {
        g_CreateTexturesOnDemand = true;
        GLHost_Limits().maxTextureSize = side;
    }
    ~OnDemandTexturesUpTo()
    {
        GLHost_Limits().maxTextureSize = m_Kept;
        g_CreateTexturesOnDemand = false;
    }
    OnDemandTexturesUpTo(const OnDemandTexturesUpTo&) = delete;
    OnDemandTexturesUpTo& operator=(const OnDemandTexturesUpTo&) = delete;

private:
    int32_t m_Kept;
};
