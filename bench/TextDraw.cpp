// 200 lines of 40 characters a frame into a 640 x 480 offscreen window. Text: Text_Draw in a glyph-sheet font
// (the built-in font, drawn through a texture-page entry as the container's fonts are) against the same glyph
// quads written straight into the vertex batch. TrueType: the lines through a warm TrueType glyph cache
// against the same lines in the glyph-sheet font.
#include "Files/Base/Gen8.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "bench/RatioReporter.h"
#include "bench/TrueTypeFace.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A frame draws 200 * 40 = 8000 glyphs, which the straight baseline writes as 48,000 vertices. The
// item counts below are therefore glyphs, not lines or frames.
constexpr int32_t kLines = 200, kColumns = 40;
constexpr int32_t kWidth = 640, kHeight = 480;

// The window, the device, the text and the fonts of one benchmark run. Each benchmark makes its
// own before its timed loop, so set-up and teardown stay out of the figures. The destructor also
// runs when Open has failed, so a benchmark can simply return then.
struct Scene
{
    std::vector<std::string> lines;
    // The same text as lines, in 16-bit units with a closing zero: Text_Draw takes the bytes,
    // while DrawLine and TextWidth take these.
    std::vector<std::vector<uint16_t>> wide;
    // Borrowed from the text module, so the destructor does not delete it; trueType is owned and
    // deleted there.
    CFontVT* sheetFont = nullptr;
    CFontVT* trueType = nullptr;

    // Builds the scene in the order its parts depend on each other: window, device, built-in
    // images, then the fonts. False at the first step that fails, with the earlier steps left for
    // the destructor to undo. Without withTrueType, trueType stays null.
    bool Open(bool withTrueType)
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kWidth, kHeight);
        if (!g_hMainWindow || !Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice) return false;
        // Waiting for the display's refresh would otherwise count as text time.
        Display_SetVSync(false);
        DeviceTexture_SetBuiltinImages();
        for (int32_t l = 0; l < kLines; ++l)
        {
            std::string line;
            for (int32_t c = 0; c < kColumns; ++c)
                line.push_back(char(33 + (l * 7 + c * 13) % 94));
            lines.push_back(line);
            wide.emplace_back(line.begin(), line.end());
            // The drawing and measuring calls get a bare pointer, so the zero is what ends the
            // line.
            wide.back().push_back(0);
        }
        Text_ResetState();
        sheetFont = Text_GetDefaultFont();
        // BM_StraightIntoBatch uses the entry and its texture slot unchecked and relies on this
        // test.
        if (sheetFont->GetTexturePageEntry() == nullptr || !Texture_Exists(sheetFont->GetTexturePageEntry()->texture))
            return false;
        if (!withTrueType) return true;
        Font_StartFreeType();
        trueType = Bench_LoadTrueTypeFont(10);
        // The loader returns a font object even if its bytes could not be used as a face, so the
        // font itself is asked too.
        return trueType != nullptr && trueType->IsTrueType();
    }
    // Undoes Open from the last step to the first: the font goes while the text module and the
    // device still exist, and the device before its window. The tests and the harmless delete of
    // null cover a scene opened only in part.
    ~Scene()
    {
        delete trueType;
        Text_Shutdown();
        if (g_pD3DDevice) Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
    static float Y(int32_t line) { return float(line * 2 % kHeight); }
};

// Wraps one frame around the drawing. The std::function is called once a frame, so its cost is
// spread over 8000 glyphs and is the same for each benchmark.
void Frame(const std::function<void()>& draw)
{
    Graphics_BeginFrame();
    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    draw();
    Graphics_EndFrame(false);
}

void BM_StraightIntoBatch(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open(false))
    {
        state.SkipWithError("no OpenGL 3.3 device");
        // Open may have failed before sheetFont was set, and the code below would then read
        // through null.
        return;
    }
    TexturePageEntry* entry = scene.sheetFont->GetTexturePageEntry();
    const TextureSlot* slot = Texture_GetSlot(entry->texture);
    for (auto _ : state)
        Frame(
            [&]
            {
                for (int32_t l = 0; l < kLines; ++l)
                {
                    float x = 10;
                    const float y = Scene::Y(l);
                    for (char c : scene.lines[size_t(l)])
                    {
                        // Each glyph record is used as left, top, width and height in the sheet,
                        // in pixels.
                        const uint8_t* g = g_BuiltinGlyphs[uint8_t(c) - BUILTIN_GLYPH_FIRST];
                        auto* v = static_cast<VertexPosColourUV*>(
                            AllocBatchVertices(PRIM_TRIANGLELIST, slot->texture, BATCH_FORMAT_POS_COLOUR_UV, 6));
                        const float x1 = x + g[2], y1 = y + g[3];
                        // Sheet pixels become texture coordinates. Here v0 and v1 are coordinates,
                        // not the vertices v[0] and v[1].
                        const float u0 = g[0] * slot->texelWidth, v0 = g[1] * slot->texelHeight;
                        const float u1 = (g[0] + g[2]) * slot->texelWidth, v1 = (g[1] + g[3]) * slot->texelHeight;
                        // Two triangles make the quad: top left, top right, bottom right, then
                        // bottom right, bottom left, top left. The second reuses two corners of
                        // the first.
                        v[0] = {x, y, 0, 0xFFFFFFFFu, u0, v0};
                        v[1] = {x1, y, 0, 0xFFFFFFFFu, u1, v0};
                        v[2] = {x1, y1, 0, 0xFFFFFFFFu, u1, v1};
                        v[3] = v[2];
                        v[4] = {x, y1, 0, 0xFFFFFFFFu, u0, v1};
                        v[5] = v[0];
                        // The pen moves by the glyph's own width: from 10, a glyph 9 wide puts the
                        // next at 19.
                        x += g[2];
                    }
                }
            });
    state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}

void BM_TextDraw(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open(false))
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    Draw_SetColour(0xFFFFFF);
    for (auto _ : state)
        Frame(
            [&]
            {
                for (int32_t l = 0; l < kLines; ++l)
                    Text_Draw(10, Scene::Y(l), scene.lines[size_t(l)].c_str(), -1, -1);
            });
    state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}

// Times one font through DrawLine, so that the two callers differ in the font alone. Both open the
// scene with the TrueType face, so without it both are skipped and neither figure stands without
// its partner.
void DrawLines(benchmark::State& state, bool trueType)
{
    Scene scene;
    if (!scene.Open(true))
    {
        state.SkipWithError("no OpenGL 3.3 device or no DejaVu face");
        return;
    }
    CFontVT* font = trueType ? scene.trueType : scene.sheetFont;
    // Warm: every glyph of the text is in the cache before timing starts.
    for (const auto& line : scene.wide)
        font->TextWidth(line.data());
    for (auto _ : state)
        Frame(
            [&]
            {
                for (int32_t l = 0; l < kLines; ++l)
                    font->DrawLine(10, Scene::Y(l), scene.wide[size_t(l)].data(), 0xFFFFFF, 1);
            });
    state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}

void BM_SheetFontLines(benchmark::State& state)
{
    DrawLines(state, false);
}
void BM_TrueTypeLines(benchmark::State& state)
{
    DrawLines(state, true);
}
} // namespace

// Each Runner name repeats a Baseline name after the prefix, which is how the two belong together
// in the ratios; keep both in step, with the same iteration count.
BENCHMARK(BM_StraightIntoBatch)->Name("Baseline/text200x40")->Iterations(FixedIterations(300))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDraw)->Name("Runner/text200x40")->Iterations(FixedIterations(300))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetFontLines)->Name("Baseline/truetype200x40")->Iterations(FixedIterations(300))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrueTypeLines)->Name("Runner/truetype200x40")->Iterations(FixedIterations(300))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Runner/", "Baseline/",
                                   "Text time per frame as a ratio to its baseline (text: glyph quads straight into "
                                   "the batch; truetype: the same lines in a glyph-sheet font):");
}
