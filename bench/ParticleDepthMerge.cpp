// The screen draw's merge of particle depths in a room of many systems (360 systems of 2 particles at 36
// depths, as a busy stage has one or more systems on each unit), against drawing the same systems in the same
// order from a list made once. The ratio is what the merge adds to the drawing. The null graphics device takes
// the draws, so that the figure is the runner's own.
#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Particle/ParticleDepth.h"
#include "Files/Particle/Particle_Main.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/Random.h"
#include "bench/RatioReporter.h"

#include <vector>

namespace
{
constexpr int32_t kSystems = 360, kDepths = 36;
constexpr int32_t kWidth = 640, kHeight = 480;

struct Scene
{
    bool Open()
    {
        g_NullGraphics = true;
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kWidth, kHeight);
        if (!g_hMainWindow || !Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice) return false;
        DeviceTexture_SetBuiltinImages();
        Particle_FreeAll();
        Particle_CreateTextures();
        Random_Seed(1);
        const int32_t type = ParticleType_Create();
        ParticleType_SetShape(type, 10);
        ParticleType_SetLife(type, 1000000000, 1000000000);
        for (int32_t i = 0; i < kSystems; ++i)
        {
            const int32_t system = ParticleSystem_Create();
            // Neighbouring systems at different depths, as units standing side by side are.
            ParticleSystem_SetDepth(system, float(i * 7 % kDepths) * 10.0f - 100.0f);
            Particles_Create(system, float(i % kWidth), float(i % kHeight), type, 2);
        }
        return true;
    }
    ~Scene()
    {
        Particle_Shutdown();
        if (g_pD3DDevice) Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
        g_NullGraphics = false;
    }
};

void Frame(benchmark::State& state, bool merged)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    // The order the merge draws them in, taken once for the plain side.
    std::vector<int32_t> order;
    for (float d = ParticleSystem_MaxDepth(); d > -1e8f; d = ParticleSystem_NextDepthBelow(d))
        for (int32_t i = 0; i < kSystems; ++i)
            if (ParticleSystem_Data(i)->depth <= d && ParticleSystem_Data(i)->depth > d - 0.01f) order.push_back(i);
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        if (merged)
            for (float d = ParticleSystem_MaxDepth(); d > -1e8f; d = ParticleSystem_NextDepthBelow(d))
                ParticleSystem_DrawAtDepth(d);
        else
            for (int32_t system : order)
                ParticleSystem_Draw(system);
        FlushVertexBatch();
        Graphics_EndFrame(true);
    }
    state.SetItemsProcessed(state.iterations() * kSystems);
}

void BM_Plain(benchmark::State& state)
{
    Frame(state, false);
}
void BM_Merged(benchmark::State& state)
{
    Frame(state, true);
}
} // namespace

BENCHMARK(BM_Plain)->Name("Plain/360systems")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Merged)->Name("Merged/360systems")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Merged/", "Plain/",
                                   "Particle systems drawn through the depth merge as a ratio to a list made once:");
}
