// The drawing-test fixture: graphics start-up on an offscreen window, one open frame per test.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "../Host/DevicePixels.h"
#include "Files/Base/Gen8.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include <iomanip>
#include <sstream>

// Brings window, device and frame up in that order, and TearDown undoes them in reverse. A skip in
// SetUp still runs TearDown, so each teardown step tests what exists. Tests draw through a batch
// that holds vertices back, so ClearTo and ReadBack flush it before touching the target;
// PixelsEqual then judges the words read.
void TextureDrawFixture::SetUp()
{
    g_GameHeader.infoFlags = 0;
    g_DisplayChangeCountdown = 0;
    Display_CreateWindow(kWidth, kHeight);
    if (g_hMainWindow == nullptr)
        GTEST_SKIP() << "no window could be made: no video driver answers (SDL_VIDEODRIVER=offscreen needs EGL)";
    if (!Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || g_pD3DDevice == nullptr)
        GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
    ASSERT_TRUE(Graphics_BeginFrame());
    ClearTo(0xFF000000u);
    Draw_SetAlpha(1.0);
    Draw_SetColour(0);
    Draw_InitCirclePrecision();
}

void TextureDrawFixture::TearDown()
{
    if (g_pD3DDevice != nullptr)
    {
        // The depth is zero when SetUp stopped before a frame was opened, and then there is none
        // to end.
        if (g_SceneDepth != 0) Graphics_EndFrame(false);
        Batch_SetMethod(0);
        Texture_FreeAll();
        Graphics_Shutdown();
    }
    if (g_hMainWindow != nullptr) Display_DestroyWindow(g_hMainWindow);
}

void TextureDrawFixture::ClearTo(uint32_t argb)
{
    // Vertices still queued would otherwise be drawn after the clear and show on top of it.
    FlushVertexBatch();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
}

std::vector<uint32_t> TextureDrawFixture::ReadBack()
{
    FlushVertexBatch();
    return Device_ReadPixels(g_pD3DDevice);
}

::testing::AssertionResult PixelsEqual(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1,
                                       uint32_t expected)
{
    std::ostringstream wrong;
    int count = 0;
    // Both bounds are inclusive and must lie within the image; a reversed range visits nothing and
    // passes.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // The count rises for every differing pixel but only the first eight are listed: 20
            // wrong pixels report 20 and print 8.
            if (p != expected && count++ < 8)
                wrong << " (" << x << "," << y << ")=" << std::hex << std::setw(8) << std::setfill('0') << p
                      << std::dec;
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels of (" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                                         << ") differ from " << std::hex << expected << ":" << wrong.str();
}
