// A room's physics world stepping a block of 400 particles that falls into a box and settles, once as plain
// liquid particles and once with each other kind of particle or group: how much each behaviour adds to the
// frame. Prints kind step / plain step.
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Platform/Console.h"
#include "bench/RatioReporter.h"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr float kScale = 0.1f;

struct Kind
{
    const char* name;
    uint32_t flags, groupFlags;
};

const Kind kKinds[] = {
    {"Elastic", PHYSICS_PARTICLE_ELASTIC, 0},
    {"Spring", PHYSICS_PARTICLE_SPRING, 0},
    {"Viscous", PHYSICS_PARTICLE_VISCOUS, 0},
    {"Powder", PHYSICS_PARTICLE_POWDER, 0},
    {"Tensile", PHYSICS_PARTICLE_TENSILE, 0},
    {"ColourMixing", PHYSICS_PARTICLE_COLOUR_MIXING, 0},
    {"StaticPressure", PHYSICS_PARTICLE_STATIC_PRESSURE, 0},
    {"ReactiveSpring", PHYSICS_PARTICLE_SPRING | PHYSICS_PARTICLE_REACTIVE, 0},
    {"Repulsive", PHYSICS_PARTICLE_REPULSIVE, 0},
    {"Barrier", PHYSICS_PARTICLE_SPRING | PHYSICS_PARTICLE_BARRIER, 0},
    {"Solid", 0, PHYSICS_GROUP_SOLID},
    {"ViscousTensileMixing",
     PHYSICS_PARTICLE_VISCOUS | PHYSICS_PARTICLE_TENSILE | PHYSICS_PARTICLE_COLOUR_MIXING, 0},
};

// A box of 40 by 30 metres and a block of 20 by 20 particles above its floor, made of the kind.
struct ParticleRoom
{
    ParticleRoom(uint32_t flags, uint32_t groupFlags) : world(kScale, 60)
    {
        b2BodyDef def;
        b2Body* walls = world.GetWorld()->CreateBody(&def);
        const b2Vec2 corners[4] = {b2Vec2(0, 0), b2Vec2(40, 0), b2Vec2(40, 30), b2Vec2(0, 30)};
        b2ChainShape loop;
        loop.CreateLoop(corners, 4);
        walls->CreateFixture(&loop, 0.0f);
        CPhysicsParticleSystem* particles = world.GetParticleSystem();
        particles->m_Radius = 0.5f;
        // Half of each kind's block is a second group, so that group-to-group behaviours take part.
        for (float x : {150.0f, 225.0f})
        {
            particles->BeginParticleGroup(flags, groupFlags, x, 150.0f, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
            particles->SetParticleGroupBox(37.5f, 75.0f);
            particles->EndParticleGroup();
        }
        // Settled a while, so that both sides are timed in the same state of rest.
        for (int32_t i = 0; i < 60; ++i)
            world.Step(60, false);
    }
    CPhysicsWorld world;
};

void StepRoom(benchmark::State& state, uint32_t flags, uint32_t groupFlags)
{
    ParticleRoom room(flags, groupFlags);
    for (auto _ : state)
        room.world.Step(60, false);
    state.counters["particles"] = room.world.GetParticleSystem()->GetParticleCount();

}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    for (const Kind& kind : kKinds)
    {
        benchmark::RegisterBenchmark((std::string("BM_Plain_") + kind.name).c_str(),
                                     [](benchmark::State& state) { StepRoom(state, 0, 0); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_Kind_") + kind.name).c_str(),
                                     [kind](benchmark::State& state) { StepRoom(state, kind.flags, kind.groupFlags); })
            ->Unit(benchmark::kMicrosecond);
    }
    std::printf("400 particles in two groups settling in a box, one step of 1/60 s a frame\n");
    RatioReporter reporter("BM_Kind_", "BM_Plain_", "particle kind step / plain particle step:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
