// Textured quads per frame through the vertex batcher against a baseline that fills the same vertex array
// directly and draws it with one call; both draw into the same render target and read it back.
#include "Files/Base/Gen8.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Host/D3D9/D3D9.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int32_t kQuads = 10000;
constexpr int32_t kSize = 128;

// The runner's window and device, a 4 x 4 texture and a render target to draw into, made once.
struct Scene
{
    // Stays false when the window, the device, the first frame or the readback surface could not
    // be had; the benchmarks test it and skip with an error, since the other members are then not
    // fit for use.
    bool ok = false;
    int32_t texture = -1;
    int32_t target = -1;
    // GetRenderTargetData needs a system-memory surface of the target's own size and format, so
    // this must change along with the target.
    IDirect3DSurface9* readback = nullptr;

    Scene()
    {
        // Has to come before the window is created. The last argument 0 keeps a driver already
        // chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kSize, kSize);
        if (g_hMainWindow == nullptr || !Graphics_Init(g_hMainWindow, kSize, kSize, 0) || !Graphics_BeginFrame())
            return;
        const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
        texture = Texture_CreateFromPixels(4, 4, pixels.data(), 64);
        target = Texture_Create(kSize, kSize, true);
        // The target stays set after the constructor, with no pop, so the benchmarks all draw into
        // it without setting it themselves.
        RenderTarget_Push();
        RenderTarget_Set(0, Texture_GetDeviceTexture(target));
        g_pD3DDevice->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, nullptr);
        ok = readback != nullptr;
    }

    // Waits for the drawing: the target's pixels come back to memory.
    void Finish()
    {
        // Quads still waiting in the batcher must reach the device first, or the copy would be
        // taken without them and their cost would be missed.
        FlushVertexBatch();
        g_pD3DDevice->GetRenderTargetData(Texture_GetDeviceTexture(target)->renderSurface, readback);
    }
};

// The scene is built on the first call and shared from then on, so one failed start makes all the
// benchmarks skip.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// One small quad per position on a grid, as the runner's sprites would ask for them.
void QuadAt(int32_t i, float* x, float* y)
{
    *x = static_cast<float>(i % 100);
    *y = static_cast<float>(i / 100 % kSize);
}

// Writes a 2 × 2 quad as the two triangles tl, tr, br and br, bl, tl; v must have room for six
// vertices. The last quad, i = 9999, starts at (99, 99) and ends at 101, still inside the
// 128-pixel target.
void WriteQuad(VertexPosColourUV* v, float x, float y)
{
    const VertexPosColourUV tl{x, y, 0, 0xFFFFFFFFu, 0, 0}, tr{x + 2, y, 0, 0xFFFFFFFFu, 1, 0};
    const VertexPosColourUV br{x + 2, y + 2, 0, 0xFFFFFFFFu, 1, 1}, bl{x, y + 2, 0, 0xFFFFFFFFu, 0, 1};
    v[0] = tl;
    v[1] = tr;
    v[2] = br;
    v[3] = br;
    v[4] = bl;
    v[5] = tl;
}

void BM_Baseline_FillArrayDirectly(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok)
    {
        state.SkipWithError("no device");
        return;
    }
    // Allocated once outside the timed loop, so the baseline pays for filling its 60000 vertices
    // and not for getting the memory.
    std::vector<VertexPosColourUV> vertices(static_cast<size_t>(kQuads) * 6);
    IDirect3DTexture9* texture = Texture_GetDeviceTexture(scene.texture)->texture;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kQuads; ++i)
        {
            float x, y;
            QuadAt(i, &x, &y);
            WriteQuad(&vertices[static_cast<size_t>(i) * 6], x, y);
        }
        g_pD3DDevice->SetTexture(0, texture);
        g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kQuads * 2, vertices.data(), sizeof(VertexPosColourUV));
        scene.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_Batcher_AllocBatchVertices(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok)
    {
        state.SkipWithError("no device");
        return;
    }
    // The method is a setting that outlives this function, taken from the benchmark's argument (0,
    // 1 or 2). It is put back to 0 after the loop so that the TextureDrawExt runs that follow are
    // not measured under the last one tried.
    Batch_SetMethod(static_cast<int32_t>(state.range(0)));
    DeviceTexture* texture = Texture_GetDeviceTexture(scene.texture);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kQuads; ++i)
        {
            float x, y;
            QuadAt(i, &x, &y);
            // 24 is the size in bytes of one vertex: three floats of position, a four-byte colour
            // and two floats of texture coordinates. Each piece of six is filled before the next
            // is asked for.
            auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, 24, 6));
            WriteQuad(v, x, y);
        }
        scene.Finish();
        // Comes after Finish, which flushes the vertices written in this pass; the next pass then
        // begins a new batcher frame.
        Batch_ResetFrame();
    }
    Batch_SetMethod(0);
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_Batcher_TextureDrawExt(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok)
    {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kQuads; ++i)
        {
            float x, y;
            QuadAt(i, &x, &y);
            // Half scale turns the 4 × 4 texture into a 2 × 2 quad, the same area that WriteQuad
            // covers, so the pixel work matches the other two benchmarks.
            Texture_DrawExt(scene.texture, 0, 0, x, y, 0.5f, 0.5f, 0, 0xFFFFFF, 1.0f);
        }
        scene.Finish();
        Batch_ResetFrame();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
} // namespace

BENCHMARK(BM_Baseline_FillArrayDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Batcher_AllocBatchVertices)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Batcher_TextureDrawExt)->Unit(benchmark::kMicrosecond);
