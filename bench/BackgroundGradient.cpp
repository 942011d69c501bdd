// The ellipse gradient of background_create_gradient against the horizontal one of the same size: both fill
// every pixel once with a blend of the two colours, so the ratio is what finding each pixel's ring costs.
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "RatioReporter.h"

namespace
{
void Gradient(benchmark::State& state, int32_t kind)
{
    const auto side = int32_t(state.range(0));
    for (auto _ : state)
    {
        CBitmap32* bitmap = CBitmap32::FromGradient(side, side, 0x102030, 0xF0E0D0, kind);
        benchmark::DoNotOptimize(bitmap->Pixels());
        delete bitmap;
    }
}

void Horizontal_Gradient(benchmark::State& state)
{
    Gradient(state, 0);
}
BENCHMARK(Horizontal_Gradient)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

void Ellipse_Gradient(benchmark::State& state)
{
    Gradient(state, 3);
}
BENCHMARK(Ellipse_Gradient)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Ellipse", "Horizontal",
                                   "ellipse gradients over horizontal ones of the same size (goal: at most 4)");
}
