// A system filled one particle at a time, by emitter bursts of one (as a stream of 1 or a burst in a loop does)
// and by part_particles_create of one, up to 400,000 particles. The ratio is what a burst's growth of the
// particle array costs over the growth creation has.
#include "Files/Particle/Particle_Main.h"
#include "Platform/Random.h"
#include "bench/RatioReporter.h"

namespace
{
constexpr int32_t kParticles = 400000;

void Fill(benchmark::State& state, bool burst)
{
    Particle_FreeAll();
    Random_Seed(1);
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 1000000000, 1000000000);
    for (auto _ : state)
    {
        const int32_t system = ParticleSystem_Create();
        const int32_t emitter = Emitter_Create(system);
        Emitter_Region(system, emitter, 0, 640, 0, 480, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
        for (int32_t i = 0; i < kParticles; ++i)
        {
            if (burst)
                Emitter_Burst(system, emitter, type, 1);
            else
                Particles_Create(system, float(i % 640), float(i % 480), type, 1);
        }
        benchmark::DoNotOptimize(Particles_Count(system));
        ParticleSystem_Destroy(system);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    Particle_FreeAll();
}

void BM_Create(benchmark::State& state)
{
    Fill(state, false);
}
void BM_Burst(benchmark::State& state)
{
    Fill(state, true);
}
} // namespace

BENCHMARK(BM_Create)->Name("Create/400000particles")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Burst)->Name("Burst/400000particles")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Burst/", "Create/",
                                   "A system filled by bursts of one as a ratio to one filled by creations of one:");
}
