// The start-up picture: its placement inside the window and the five start-up frames.
#include "Win32/Splash.h"

#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Platform/MemoryManager.h"
#include "Win32/RunnerServices.h"

namespace
{
// Shows a picture from the game bundle, fitted into the window, for five frames. Splash_Show
// drives Splash_Draw, which on the first frame reads the file and makes the texture, then scales
// the fractions of Splash_Placement to pixels and queues one textured quad. These variables carry
// the bytes and the texture from frame to frame; Splash_Shutdown empties them while the device
// still exists.
void* g_pSplashData;
int32_t g_SplashSize;
DeviceTexture* g_pSplashTexture;
DeviceTextureInfo g_SplashInfo;

void PutVertex(VertexPosColourUV* v, float x, float y, float u, float vCoord)
{
    *v = {x, y, 1.0f, 0xFFFFFFFFu, u, vCoord};
}
} // namespace

bool Splash_Exists()
{
    return LoadSave_BundleFileExists("splash.png");
}

SplashRect Splash_Placement(float windowWidth, float windowHeight, float pictureWidth, float pictureHeight)
{
    // The whole window is the answer for equal ratios and for a size of zero or less, which must
    // not reach the divisions.
    SplashRect rect = {0.0f, 0.0f, 1.0f, 1.0f};
    if (windowHeight <= 0.0f || pictureHeight <= 0.0f || windowWidth <= 0.0f || pictureWidth <= 0.0f) return rect;
    float a = windowWidth / windowHeight;
    float p = pictureWidth / pictureHeight;
    if (a > p)
    {
        // A 1600x900 window and a 400x300 picture give p / a = 0.75, so left is 0.125 and right
        // 0.875: 1200 pixels wide at full height.
        rect.left = (1.0f - p / a) / 2.0f;
        rect.right = 1.0f - rect.left;
    }
    else if (a < p)
    {
        // An 800x800 window and a 1600x800 picture give a / p = 0.5, so the picture spans 0.25 to
        // 0.75 of the height.
        rect.top = (1.0f - a / p) / 2.0f;
        rect.bottom = 1.0f - rect.top;
    }
    return rect;
}

void Splash_Draw(int step)
{
    if (step < 0)
    {
        // A texture made on demand still reads its file bytes, so they stay with it until shut-down.
        if (g_pSplashData != nullptr && !g_CreateTexturesOnDemand)
        {
            MemoryManager::Free(g_pSplashData);
            g_pSplashData = nullptr;
            g_SplashSize = 0;
        }
        return;
    }
    if (!Splash_Exists()) return;
    // Once the texture exists the file is not read again, even after a negative step has freed the
    // bytes.
    if (g_pSplashData == nullptr && g_pSplashTexture == nullptr)
        g_pSplashData = LoadSave_ReadBundleFile("splash.png", &g_SplashSize);
    if (g_pSplashTexture == nullptr && g_pSplashData != nullptr)
        g_pSplashTexture = DeviceTexture_CreateFromImage(g_pSplashData, g_SplashSize, &g_SplashInfo);
    // After a failed creation the bytes are kept, so the next frame tries again.
    if (g_pSplashTexture == nullptr) return;

    const float width = static_cast<float>(g_BackBufferWidth);
    const float height = static_cast<float>(g_BackBufferHeight);
    SplashRect rect = Splash_Placement(width, height, static_cast<float>(g_SplashInfo.width),
                                       static_cast<float>(g_SplashInfo.height));
    Graphics_SetProjectionOrtho(0.0f, 0.0f, width, height, 0.0f);
    auto* v = static_cast<VertexPosColourUV*>(
        AllocBatchVertices(PRIM_TRIANGLEFAN, g_pSplashTexture, BATCH_FORMAT_POS_COLOUR_UV, 4));
    if (v == nullptr) return;
    const float left = rect.left * width, right = rect.right * width;
    const float top = rect.top * height, bottom = rect.bottom * height;
    // The corners must go round the edge in order, because the fan builds both its triangles from
    // the first vertex.
    PutVertex(v + 0, left, top, 0.0f, 0.0f);
    PutVertex(v + 1, right, top, 1.0f, 0.0f);
    PutVertex(v + 2, right, bottom, 1.0f, 1.0f);
    PutVertex(v + 3, left, bottom, 0.0f, 1.0f);
}

void Splash_Shutdown()
{
    // The texture belongs to this pass's device, which the shut-down releases: the next pass makes its own.
    if (g_pSplashTexture != nullptr) DeviceTexture_Free(g_pSplashTexture);
    // With everything reset, a second call does nothing and a later Splash_Draw loads the picture
    // afresh.
    g_pSplashTexture = nullptr;
    g_SplashInfo = {};
    if (g_pSplashData != nullptr) MemoryManager::Free(g_pSplashData);
    g_pSplashData = nullptr;
    g_SplashSize = 0;
}

void Splash_Show()
{
    const bool interpolation = Graphics_GetTextureInterpolation();
    Graphics_SetTextureInterpolation(true);
    for (int frame = 0; frame < 5; ++frame)
    {
        Graphics_BeginFrame();
        // Clearing to black also colours the bars that the picture leaves free.
        Draw_Clear(0xFF000000u);
        Splash_Draw(frame);
        Graphics_EndFrame(true);
        Run_ProcessMessages();
    }
    Graphics_SetTextureInterpolation(interpolation);
    // Only the file bytes can go here; the texture stays until Splash_Shutdown.
    Splash_Draw(-1);
}
