// 200 skeletons of 20 bones and 15 region attachments, each advanced one frame, posed and drawn every frame,
// against the same 3,000 quads drawn as sprites through CSprite::Draw. Both draw 3,000 textured quads a
// frame, so the ratio is the skeleton's cost per quad over a sprite's.
#include "Files/Animation/Skeleton.h"
#include "Files/Base/Gen8.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Sprite/Sprite_Main.h"
#include "bench/RatioReporter.h"
#include "tools/ContainerWriter/ContainerWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// Draws the same number of textured quads a frame in two ways and compares the times. BenchBlock
// writes a skeleton as JSON, atlas and page image; Scene opens the window and device, then loads a
// sprite and that skeleton with one instance for each place. Each benchmark opens its own Scene
// outside the timed loop and brackets every frame with Graphics_BeginFrame and Graphics_EndFrame.
// Scene's destructor takes things down in the reverse order, also after an Open that stopped
// halfway.
constexpr int32_t kSkeletons = 200, kBones = 20, kRegions = 15;
constexpr int32_t kWidth = 640, kHeight = 480;

std::vector<uint8_t> BenchBlock()
{
    std::string json = R"({"bones": [{"name": "b0"})";
    // The bones form one chain, each 6 along its parent and turned 4 degrees from it, so moving
    // one bone moves all those after it.
    for (int32_t i = 1; i < kBones; ++i)
        json += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i - 1) +
                "\", \"x\": 6, \"rotation\": 4}";
    json += "], \"slots\": [";
    // Slot i hangs on bone i, so kRegions must not exceed kBones, or a slot would name a bone that
    // does not exist.
    for (int32_t i = 0; i < kRegions; ++i)
        json += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
                std::to_string(i) + "\", \"attachment\": \"r\"}";
    json += "], \"skins\": {\"default\": {";
    for (int32_t i = 0; i < kRegions; ++i)
        json += std::string(i ? "," : "") + "\"s" + std::to_string(i) +
                "\": {\"r\": {\"width\": 32, \"height\": 32}}";
    json += "}}, \"animations\": {\"sway\": {\"bones\": {";
    // Every bone has both a rotation and a translation track, so posing has work to do on the
    // whole chain. The rotation returns to 0 at time 2; the translation ends at (3, 1).
    for (int32_t i = 0; i < kBones; ++i)
        json += std::string(i ? "," : "") + "\"b" + std::to_string(i) +
                "\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 1, \"angle\": 10}, {\"time\": 2, "
                "\"angle\": 0}], \"translate\": [{\"time\": 0}, {\"time\": 2, \"x\": 3, \"y\": 1}]}";
    json += "}}}}";
    const std::string atlas = "\npage.png\nsize: 32,32\nr\n  xy: 0, 0\n  size: 32, 32\n";
    std::vector<uint8_t> rgba(32 * 32 * 4, 200);
    return Pack::SkeletonBlock(json, atlas, Pack::MakePng(32, 32, rgba), 32, 32);
}

struct Scene
{
    CSprite* sprite = nullptr;
    CSkeletonSprite* skeleton = nullptr;
    std::vector<std::unique_ptr<CSkeletonInstance>> states;

    bool Open()
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kWidth, kHeight);
        if (!g_hMainWindow || !Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice) return false;
        // Waiting for the display would hide the drawing cost behind the refresh interval.
        Display_SetVSync(false);
        std::vector<uint32_t> pixels(32 * 32, 0xFFC8C8C8u);
        sprite = Sprite_Data(Sprite_AddEmpty());
        sprite->LoadFromImage(pixels.data(), 32, 32, 1, false, false, false, 16, 16, 1);
        const std::vector<uint8_t> block = BenchBlock();
        skeleton = SkeletonSprite_LoadFromBlock(block.data(), uint32_t(block.size()));
        if (skeleton == nullptr || !skeleton->IsValid()) return false;
        for (int32_t i = 0; i < kSkeletons; ++i)
            states.push_back(std::make_unique<CSkeletonInstance>(skeleton));
        return true;
    }
    ~Scene()
    {
        // The instances were built from the skeleton, so they go before it, and the graphics
        // resources go before the device. The checks below cover an Open that failed before making
        // the device or the window.
        states.clear();
        SkeletonSprite_Delete(skeleton);
        Sprite_FreeAll();
        if (g_pD3DDevice) Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
    // Spreads the places without random numbers and keeps them inside the window: x runs from 40
    // to 599 and y from 40 to 439. Place 16 gives 592 % 560 + 40 = 72.
    static float X(int32_t i) { return float((37 * i) % 560 + 40); }
    static float Y(int32_t i) { return float((53 * i) % 400 + 40); }
};

void BM_SpriteQuads(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        // The reporter leaves out runs marked with an error, so no ratio is printed without a
        // device.
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        for (int32_t i = 0; i < kSkeletons; ++i)
            for (int32_t r = 0; r < kRegions; ++r)
                scene.sprite->Draw(0, Scene::X(i) + float(r * 6), Scene::Y(i), 1, 1, float(r * 4), 0xFFFFFF, 1);
        Graphics_EndFrame(true);
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kRegions);
}

void BM_Skeletons(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    int32_t frame = 0;
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        ++frame;
        for (int32_t i = 0; i < kSkeletons; ++i)
        {
            CSkeletonInstance* s = scene.states[size_t(i)].get();
            // Adding i puts each skeleton one frame ahead of the one before it, so they do not all
            // share a pose. Pose must come before DrawSlots, which is handed the same skeleton.
            s->Pose(frame + i, Scene::X(i), Scene::Y(i), 1, 1, 0, nullptr);
            CSkeletonSprite::DrawSlots(s->m_pSkeleton.get(), 0xFFFFFF, 1);
        }
        Graphics_EndFrame(true);
    }
    // Counts quads, not skeletons: 200 iterations give 600,000, the same as on the sprite side.
    state.SetItemsProcessed(state.iterations() * kSkeletons * kRegions);
}
} // namespace

// A fixed iteration count becomes part of the reported name, so both lines must use the same count
// or the reporter finds no baseline. FixedIterations reads the environment here, before main runs.
BENCHMARK(BM_SpriteQuads)->Name("Baseline/3000quads")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Skeletons)->Name("Skeleton/3000quads")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Skeleton/", "Baseline/",
                                   "200 skeletons posed and drawn, per quad, as a ratio to CSprite::Draw:");
}
