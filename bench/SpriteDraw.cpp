// 10,000 rotated 32 × 32 sprites a frame through CSprite::Draw into a 640 × 480 offscreen window, presented
// without vsync, against a plain OpenGL loop on the same context that draws the same quads from one
// buffer with one draw call a frame. The ratio is the runner's cost per sprite over the bare minimum.
#include "Files/Base/Gen8.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/D3D9/D3D9.h"
#include "bench/RatioReporter.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kSprites = 10000;
constexpr int32_t kWidth = 640, kHeight = 480;

// Owns the window, device and one sprite for a single benchmark run. The destructor also runs when
// Open fails part way, so it tests the device and the window before it tears them down.
struct Scene
{
    CSprite* sprite = nullptr;

    bool Open()
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kWidth, kHeight);
        // The checks run left to right, since Graphics_Init needs the window handle.
        if (!g_hMainWindow || !Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice) return false;
        Display_SetVSync(false);
        std::vector<uint32_t> pixels;
        // A gradient in opaque ARGB: red grows from 0 to 255 with x, green with y, and blue stays
        // at 128.
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
                pixels.push_back(0xFF000000u | uint32_t(x * 255 / 31) << 16 | uint32_t(y * 255 / 31) << 8 | 128u);
        sprite = Sprite_Data(Sprite_AddEmpty());
        // The origin 16, 16 is the middle of the image, so sprites turn about their centre as the
        // baseline's corners at -16 and 16 do.
        sprite->LoadFromImage(pixels.data(), 32, 32, 1, false, false, false, 16, 16, 1);
        return sprite->m_TextureCount == 1 && sprite->m_pTextures[0] >= 0;
    }
    ~Scene()
    {
        // Sprites go before the device, and the device before the window it was set up on.
        Sprite_FreeAll();
        if (g_pD3DDevice) Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
    // Both loops take positions from here, so they draw the same layout. For sprite 20 in frame 0,
    // 740 % 608 gives 132; each frame moves it one pixel right until it wraps at 608, the window
    // width less one sprite.
    static float X(int32_t i, int64_t frame) { return float((37 * int64_t(i) + frame) % 608); }
    static float Y(int32_t i) { return float((53 * int64_t(i)) % 448); }
};

void BM_PlainOpenGL(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    // Open has already checked that this slot is not negative.
    IDirect3DTexture9* texture = Texture_GetDeviceTexture(scene.sprite->m_pTextures[0])->texture;
    std::vector<VertexPosColourUV> vertices(size_t(kSprites) * 6);
    // Window pixels straight to clip space, y down, set on the device itself.
    D3DMATRIX identity{}, projection{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    // With the -1 and 1 offsets below, x = 640 maps to 2 - 1 = 1 and y = 480 to -2 + 1 = -1.
    projection._11 = 2.0f / kWidth;
    projection._22 = -2.0f / kHeight;
    projection._33 = projection._44 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    int64_t frame = 0;
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
        g_pD3DDevice->SetTransform(D3DTS_VIEW, &identity);
        g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            const float a = float(i % 360) * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
            const float x = Scene::X(i, frame), y = Scene::Y(i);
            // Rotates an offset about the centre. With y down, a positive angle turns
            // counter-clockwise: at 90 degrees the offset (16, 0) lands 16 pixels above the
            // centre.
            auto corner = [&](float dx, float dy, float u, float v)
            { return VertexPosColourUV{x + dx * c + dy * s, y - dx * s + dy * c, 0, 0xFFFFFFFFu, u, v}; };
            VertexPosColourUV* q = &vertices[size_t(i) * 6];
            // Two triangles that share the diagonal from top left to bottom right, hence the
            // repeated corners.
            q[0] = corner(-16, -16, 0, 0);
            q[1] = corner(16, -16, 1, 0);
            q[2] = corner(16, 16, 1, 1);
            q[3] = q[2];
            q[4] = corner(-16, 16, 0, 1);
            q[5] = q[0];
        }
        D3D9Host_PlainDraw(g_pD3DDevice, texture, vertices.data(), UINT(vertices.size()));
        Graphics_EndFrame(true);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_RunnerSpriteDraw(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    int64_t frame = 0;
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        // Same positions and angles as the baseline, unscaled, white and fully opaque; the angle
        // is passed in degrees here.
        for (int32_t i = 0; i < kSprites; ++i)
            scene.sprite->Draw(0, Scene::X(i, frame), Scene::Y(i), 1, 1, float(i % 360), 0xFFFFFF, 1);
        Graphics_EndFrame(true);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
} // namespace

// Both names must stay equal after the prefixes that main passes on.
BENCHMARK(BM_PlainOpenGL)->Name("Baseline/10000sprites")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunnerSpriteDraw)->Name("Runner/10000sprites")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Runner/", "Baseline/",
                                   "CSprite::Draw time per frame as a ratio to the plain OpenGL loop:");
}
