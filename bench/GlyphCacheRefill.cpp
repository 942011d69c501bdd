// A TrueType font so large that its glyph cache has fewer cells than a line has characters: every glyph of
// every frame is rendered into the cache again. Runner: the line drawn through the cache, each new glyph sent to
// the device. Baseline: the work no cache can spare a glyph it lacks, FreeType rendering it and its pixels
// written into a cell of memory.
#include "Files/Base/Gen8.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "bench/RatioReporter.h"
#include "bench/TrueTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kSize = 1000;
// Seven different glyphs for a cache of six cells.
const uint16_t kLine[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0};

struct Scene
{
    CFontVT* font = nullptr;

    bool Open()
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kWidth, kHeight);
        if (!g_hMainWindow || !Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice) return false;
        Display_SetVSync(false);
        Font_StartFreeType();
        font = Bench_LoadTrueTypeFont(kSize);
        return font != nullptr && font->IsTrueType() && font->GetCache().cellCount > 0 &&
               font->GetCache().cellCount < int32_t(sizeof kLine / sizeof kLine[0]) - 1;
    }
    ~Scene()
    {
        delete font;
        if (g_pD3DDevice) Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
};

void BM_RenderIntoMemory(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no OpenGL 3.3 device, no DejaVu face, or a cache that holds the line");
        return;
    }
    const GlyphCache& cache = scene.font->GetCache();
    FT_Face face = cache.face;
    std::vector<uint32_t> cell(size_t(cache.cellWidth) * size_t(cache.cellHeight));
    for (auto _ : state)
    {
        for (const uint16_t* c = kLine; *c != 0; ++c)
        {
            std::fill(cell.begin(), cell.end(), 0x00FFFFFFu);
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, *c), FT_LOAD_DEFAULT) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (uint32_t row = 0; row < bitmap.rows && row < uint32_t(cache.cellHeight); ++row)
                for (uint32_t column = 0; column < bitmap.width && column < uint32_t(cache.cellWidth); ++column)
                    cell[size_t(row) * size_t(cache.cellWidth) + column] =
                        uint32_t(bitmap.buffer[ptrdiff_t(row) * bitmap.pitch + column]) << 24 | 0x00FFFFFFu;
        }
        benchmark::DoNotOptimize(cell.data());
    }
    state.SetItemsProcessed(state.iterations() * 7);
}

void BM_DrawThroughTheCache(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no OpenGL 3.3 device, no DejaVu face, or a cache that holds the line");
        return;
    }
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        scene.font->DrawLine(0, 0, kLine, 0xFFFFFF, 1);
        Graphics_EndFrame(false);
    }
    state.SetItemsProcessed(state.iterations() * 7);
}
} // namespace

BENCHMARK(BM_RenderIntoMemory)->Name("Baseline/refill7glyphs")->Iterations(FixedIterations(20))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawThroughTheCache)->Name("Runner/refill7glyphs")->Iterations(FixedIterations(20))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Runner/", "Baseline/",
                                   "A frame of seven glyphs that miss a six-cell glyph cache, as a ratio to rendering "
                                   "them into memory:");
}
