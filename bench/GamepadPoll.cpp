// A frame's gamepad poll of four pads through the XInput layer and the pad objects, against a plain loop
// that reads the same buttons and axes straight from SDL.
#include "Files/IO/Gamepad.h"
#include "Host/Inject/Inject.h"
#include "RatioReporter.h"

#include <cstdio>

namespace
{
int s_Pads[4] = {-1, -1, -1, -1};

bool Attach()
{
    if (s_Pads[0] >= 0) return true;
    Gamepad_Init();
    for (int& pad : s_Pads)
        if ((pad = Inject_AttachPad()) < 0) return false;
    Inject_Update();
    Gamepad_Scan();
    return Gamepad_Available();
}

void Loop_FourPads(benchmark::State& state)
{
    if (!Attach()) return state.SkipWithError("no virtual pads");
    for (auto _ : state)
        benchmark::DoNotOptimize(Inject_ReadPadsDirect());
}
BENCHMARK(Loop_FourPads);

void Gamepad_FourPads(benchmark::State& state)
{
    if (!Attach()) return state.SkipWithError("no virtual pads");
    for (auto _ : state)
    {
        Gamepad_Poll();
        benchmark::DoNotOptimize(g_pGamepads[3]->m_pAxes[3]);
    }
}
BENCHMARK(Gamepad_FourPads);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Gamepad", "Loop",
                                   "Gamepad_Poll of four pads over a direct SDL read of the same (goal: at most 1.5)");
}
