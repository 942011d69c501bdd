// Deleting a sprite strip of many frames, each with a texture of its own, against making it from its pixels, at a
// few hundred and at tens of thousands of frames: a texture that leaves the list of all textures at a cost that
// grows with the list shows as a ratio that grows with the count. Textures are made on demand, so no device is
// needed: each frame's texture is a record with its copy of the pixels.
#include "Files/Graphics_API/Textures.h"
#include "Files/Sprite/Sprite_Main.h"
#include "RatioReporter.h"

#include <vector>

namespace
{
int32_t MakeStrip(int32_t frames)
{
    const std::vector<uint32_t> pixels(size_t(frames) * 2 * 2, 0xFF8040C0u);
    const int32_t index = Sprite_AddEmpty();
    Sprite_Data(index)->LoadFromImage(pixels.data(), frames * 2, 2, frames, false, false, false, 0, 0, 1);
    return index;
}

void Deletes_Strip(benchmark::State& state)
{
    DeviceTexture_SetCreateOnDemand(true);
    const auto frames = int32_t(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        const int32_t index = MakeStrip(frames);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Sprite_Delete(index));
    }
    Sprite_FreeAll();
    DeviceTexture_SetCreateOnDemand(false);
}
BENCHMARK(Deletes_Strip)->Arg(256)->Arg(16384)->Unit(benchmark::kMillisecond);

void Makes_Strip(benchmark::State& state)
{
    DeviceTexture_SetCreateOnDemand(true);
    const auto frames = int32_t(state.range(0));
    for (auto _ : state)
    {
        const int32_t index = MakeStrip(frames);
        state.PauseTiming();
        Sprite_Delete(index);
        state.ResumeTiming();
    }
    Sprite_FreeAll();
    DeviceTexture_SetCreateOnDemand(false);
}
BENCHMARK(Makes_Strip)->Arg(256)->Arg(16384)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Deletes", "Makes",
                                   "a sprite strip deleted over the same strip made (goal: the same ratio at every "
                                   "count)");
}
