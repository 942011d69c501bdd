// A room's physics world stepping 1,000 bouncing bodies of instances (contacts filed and dispatched as
// collision events, instances moved to their bodies) against the same bodies in a bare library world.
// Prints room world step / bare world step.
#include "Files/Object/Object_Lists.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Instance/Instance.h"
#include "Platform/Console.h"
#include "bench/RatioReporter.h"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Times one step of two worlds given the same start: Position, Velocity and Walls feed both
// constructors, so the ratio shows what the room's layer adds to the library. Each benchmark
// builds its world before the timed loop, steps it there and reads the contact count afterwards.
// RoomWorld points the global collision table at its own member and clears it in its destructor,
// so two of them must not live at once. The reporter in main pairs the two runs by the text after
// their prefixes.
constexpr int32_t kColumns = 40, kRows = 25;
constexpr float kScale = 0.1f, kSpacing = 0.6f, kRadius = 0.2f;
constexpr float kWidth = kColumns * kSpacing + kSpacing, kHeight = kRows * kSpacing + kSpacing;

// Starting velocities that differ from body to body and repeat from run to run.
b2Vec2 Velocity(int32_t i)
{
    uint32_t x = 2463534242u + uint32_t(i) * 2654435761u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The remainder is made signed before 100 is taken off, since an unsigned difference would
    // wrap. It runs from -100 to 99, so each component lies between -4 and 3.96.
    return b2Vec2(float(int32_t(x % 200) - 100) / 25.0f, float(int32_t((x >> 8) % 200) - 100) / 25.0f);
}

b2Vec2 Position(int32_t i)
{
    // Fills row by row: body 41 is column 1, row 1, at (1.2, 1.2). With a radius of 0.2,
    // neighbours start 0.2 apart and none overlap.
    return b2Vec2(kSpacing + float(i % kColumns) * kSpacing, kSpacing + float(i / kColumns) * kSpacing);
}

// The walls round the area, as both worlds build them.
std::vector<b2Vec2> Walls()
{
    return {b2Vec2(0, 0), b2Vec2(kWidth, 0), b2Vec2(kWidth, kHeight), b2Vec2(0, kHeight)};
}

// Restitution 1 and no friction, damping or gravity: the bodies never settle into sleep.
struct BareWorld
{
    BareWorld() : world(b2Vec2(0, 0))
    {
        b2BodyDef wallDef;
        b2Body* walls = world.CreateBody(&wallDef);
        b2ChainShape loop;
        const std::vector<b2Vec2> corners = Walls();
        // CreateLoop joins the last corner to the first itself, so the first must not be repeated.
        // The library copies the shape, which may therefore be a local.
        loop.CreateLoop(corners.data(), int32_t(corners.size()));
        walls->CreateFixture(&loop, 0.0f);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f;
        // By default the library mixes friction as a geometric mean and restitution as the larger
        // value, so 0 and 1 here also decide the contacts with the walls.
        fixture.friction = 0.0f;
        fixture.restitution = 1.0f;
        for (int32_t i = 0; i < kColumns * kRows; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = Position(i);
            b2Body* body = world.CreateBody(&def);
            body->CreateFixture(&fixture);
            body->SetLinearVelocity(Velocity(i));
        }
        // Forces now stay until ClearForces is called, which the timed loop does after each step.
        world.SetAutoClearForces(false);
    }
    b2World world;
};

// The instances share one object that has a collision event with itself.
struct RoomWorld
{
    RoomWorld() : world(kScale, 60)
    {
        // Object 0 paired with itself. The global table holds the address of this member, so the
        // destructor resets it before the member is gone.
        pair = {0, 0, nullptr, nullptr};
        g_pCollisionPairs = &pair;
        g_CollisionPairCount = 1;
        world.SetGravity(0, 0);
        CPhysicsFixture* walls = PhysicsFixture_Create();
        walls->SetChainShape(true);
        for (const b2Vec2& corner : Walls())
            walls->AddPoint(corner.x, corner.y);
        // The first instance stands for the walls; the balls follow with ids from 100002. Bodies
        // are given raw instance pointers, which stay valid as the vector grows because it moves
        // the owning pointers and not the instances.
        instances.emplace_back(new CInstance(0, 0, 100001, 0, false));
        world.CreateBody(walls, instances.back().get(), 0, 0);
        CPhysicsFixture* ball = PhysicsFixture_Create();
        ball->SetCircleShape(kRadius);
        ball->m_Density = 1.0f;
        ball->m_Friction = 0.0f;
        ball->m_Restitution = 1.0f;
        for (int32_t i = 0; i < kColumns * kRows; ++i)
        {
            const b2Vec2 at = Position(i);
            // Instance positions are divided by the scale, so 0.6 becomes 6, while the wall points
            // and the radius go to their fixtures undivided.
            instances.emplace_back(new CInstance(at.x / kScale, at.y / kScale, 100002 + i, 0, false));
            CPhysicsObject* object = world.CreateBody(ball, instances.back().get(), 0, 0);
            object->m_pBody->SetLinearVelocity(Velocity(i));
        }
    }
    ~RoomWorld()
    {
        // Bodies go first, while both the world and the instances still exist; the members are
        // destroyed after this destructor's body has run.
        for (auto& instance : instances)
            instance->DestroyPhysicsBody();
        g_pCollisionPairs = nullptr;
        g_CollisionPairCount = 0;
        PhysicsFixture_FreeAll();
    }
    CollisionPair pair;
    CPhysicsWorld world;
    std::vector<std::unique_ptr<CInstance>> instances;
};

void BM_Bare_Step1000(benchmark::State& state)
{
    BareWorld bare;
    for (auto _ : state)
    {
        bare.world.Step(1.0f / 60.0f, 10, 10);
        bare.world.ClearForces();
    }
    state.counters["contacts"] = bare.world.GetContactCount();
}

void BM_Room_Step1000(benchmark::State& state)
{
    RoomWorld room;
    for (auto _ : state)
        room.world.Step(60, false);
    state.counters["contacts"] = room.world.GetWorld()->GetContactCount();
}
} // namespace

BENCHMARK(BM_Bare_Step1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Room_Step1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    std::printf("%d bouncing bodies, one step of 1/60 s a frame\n", kColumns * kRows);
    RatioReporter reporter("BM_Room", "BM_Bare", "room world step / bare library world step:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
