// 10,000 rotated 32 × 32 sprites a frame through the draw_sprite_ext built-in, called by its table id as
// compiled code calls it, against the same sprites drawn with CSprite::Draw directly. The ratio is the cost
// of the built-in layer: argument conversion, the existence check and the call through the table.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Gen8.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Sprite/Sprite_Main.h"
#include "bench/RatioReporter.h"

#include <cstring>
#include <vector>

namespace
{
// Both benchmarks open a Scene, which brings up the window, the graphics and one sprite made from
// a plain block of pixels, and then draw whole frames between Graphics_BeginFrame and
// Graphics_EndFrame. Positions, angles, scales and colour are the same on both sides; one hands
// them straight to the sprite, the other packs them into nine RValues and goes through the
// function table. The frame counter moves the sprites along, so successive frames differ.
constexpr int32_t kSprites = 10000;
constexpr int32_t kWidth = 640, kHeight = 480;

struct Scene
{
    CSprite* sprite = nullptr;
    int32_t index = -1;

    bool Open()
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kWidth, kHeight);
        // Tested in the order of the set-up: the graphics need the window, and the sprite below
        // needs the graphics.
        if (!g_hMainWindow || !Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice) return false;
        Display_SetVSync(false);
        std::vector<uint32_t> pixels(32 * 32, 0xFF8040C0u);
        index = Sprite_AddEmpty();
        sprite = Sprite_Data(index);
        sprite->LoadFromImage(pixels.data(), 32, 32, 1, false, false, false, 16, 16, 1);
        // Having a sprite is not enough: it must have ended up with exactly one texture and a
        // valid index for it, or the run is skipped.
        return sprite->m_TextureCount == 1 && sprite->m_pTextures[0] >= 0;
    }
    ~Scene()
    {
        // The reverse of Open: sprites first, while the graphics are still up, then the graphics,
        // then the window. The tests let this run after an Open that failed early.
        Sprite_FreeAll();
        if (g_pD3DDevice) Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
    // The moduli are the frame size less the 32-pixel sprite, 640 - 32 = 608 and 480 - 32 = 448.
    // In frame 0 sprite 20 is at x = 740 % 608 = 132 and y = 1060 % 448 = 164; each frame adds one
    // to x until it wraps. The 64-bit sum leaves room for a long-running frame count.
    static float X(int32_t i, int64_t frame) { return float((37 * int64_t(i) + frame) % 608); }
    static float Y(int32_t i) { return float((53 * int64_t(i)) % 448); }
};

RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

int32_t BuiltinId(const char* name)
{
    // Fills the table only if nothing has yet. The linear search by name happens before the timed
    // loop, so it is not part of the measured cost. An unknown name gives -1.
    if (g_FunctionCount == 0) Graphics_InitFunctions();
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) return i;
    return -1;
}

void BM_CSpriteDraw(benchmark::State& state)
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
        for (int32_t i = 0; i < kSprites; ++i)
            scene.sprite->Draw(0, Scene::X(i, frame), Scene::Y(i), 1, 1, float(i % 360), 0xFFFFFF, 1);
        Graphics_EndFrame(true);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_DrawSpriteExtBuiltin(benchmark::State& state)
{
    Scene scene;
    const int32_t id = BuiltinId("draw_sprite_ext");
    if (!scene.Open() || id < 0)
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    RValue args[9];
    // The built-in takes an array of pointers. They are aimed at args once; the loop then only
    // rewrites the values behind them.
    RValue* pointers[9];
    for (int32_t a = 0; a < 9; ++a)
        pointers[a] = &args[a];
    RValue result;
    RValue_SetUndefined(&result);
    int64_t frame = 0;
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            // The same values in the same order as the direct Draw call, with the sprite's index
            // in front. They are rebuilt for every sprite, so making the RValues counts towards
            // the built-in's time.
            args[0] = Real(scene.index);
            args[1] = Real(0);
            args[2] = Real(Scene::X(i, frame));
            args[3] = Real(Scene::Y(i));
            args[4] = Real(1);
            args[5] = Real(1);
            args[6] = Real(i % 360);
            args[7] = Real(0xFFFFFF);
            args[8] = Real(1);
            ZVCallBuiltin(nullptr, nullptr, &result, 9, id, pointers);
        }
        Graphics_EndFrame(true);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
} // namespace

// The two names differ only in the prefixes that main passes to the reporter, and both sides run
// the same number of iterations.
BENCHMARK(BM_CSpriteDraw)->Name("Baseline/10000sprites")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSpriteExtBuiltin)->Name("Builtin/10000sprites")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Builtin/", "Baseline/",
                                   "draw_sprite_ext through the built-in table / CSprite::Draw (goal <= 1.3)");
}
