// What each particle and group flag makes particles do: bonds that spring back, neighbours that share their
// velocity or colour, cohere or push apart, walls and barriers that stop others, and groups that are solid,
// destroyed on request, or bond as they meet. Radius 10 pixels: particles rest 15 pixels apart and reach 22.5.
#include "Files/Physics/PhysicsParticle.h"
#include "tests/Physics/PhysicsCallFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
class ParticleFlagTest : public PhysicsCallFixture
{
public:
    static constexpr float kStep = 1.0f / kSpeed;

    // Each case starts from a world of its own without gravity.
    void FreshWorld()
    {
        delete m_pWorld;
        m_pWorld = new CPhysicsWorld(kScale, kSpeed);
        m_pWorld->SetGravity(0.0f, 0.0f);
        LendWorld(m_Room, m_pWorld);
    }
    CPhysicsParticleSystem* Particles() { return m_pWorld->GetParticleSystem(); }
    void Steps(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            Particles()->Step(kStep);
    }
    // In pixels.
    b2Vec2 At(int32_t i) { return (1.0f / kScale) * Particles()->m_Positions[size_t(i)]; }
    b2Vec2 Velocity(int32_t i) { return (1.0f / kScale) * Particles()->m_Velocities[size_t(i)]; }
    float Apart(int32_t a, int32_t b) { return (At(b) - At(a)).Length(); }
    int32_t Particle(uint32_t flags, double x, double y, double vx = 0, double vy = 0, double colour = 0)
    {
        return int32_t(Call("physics_particle_create", {double(flags), x, y, vx, vy, colour, 1, 0}));
    }
    int32_t BoxGroup(uint32_t flags, uint32_t groupFlags, double x, double y, double halfWidth, double halfHeight)
    {
        Call("physics_particle_group_begin", {double(flags), double(groupFlags), x, y, 0, 0, 0, 0, 0, 1, 1, 0});
        Call("physics_particle_group_box", {halfWidth, halfHeight});
        return int32_t(Call("physics_particle_group_end", {}));
    }
    // The mean distance of a group's particles from their centre, in pixels.
    float Spread(int32_t slot)
    {
        const PhysicsParticleGroup* group = Particles()->GroupAt(slot);
        b2Vec2 centre(0.0f, 0.0f);
        for (int32_t i = group->m_First; i < group->m_Last; ++i)
            centre += At(i);
        centre *= 1.0f / float(group->m_Last - group->m_First);
        float sum = 0.0f;
        for (int32_t i = group->m_First; i < group->m_Last; ++i)
            sum += (At(i) - centre).Length();
        return sum / float(group->m_Last - group->m_First);
    }
};

TEST_F(ParticleFlagTest, EachKindOfParticleActsOnItsNeighbours)
{
    struct Case
    {
        const char* what;
        uint32_t flagsA, flagsB;
        b2Vec2 a, b, velocityA, velocityB; // pixels, pixels per second
        int32_t colourA, colourB;
        std::function<void(ParticleFlagTest&)> check;
    };
    const uint32_t kPlain = 0;
    const Case cases[] = {
        {"plain particles apart feel nothing", kPlain, kPlain, {100, 100}, {118, 100}, {0, 0}, {0, 0}, 0, 0,
         [](ParticleFlagTest& t) { EXPECT_NEAR(t.Apart(0, 1), 18.0f, 1e-3f); }},
        {"tensile particles draw together to the rest spacing", PHYSICS_PARTICLE_TENSILE, PHYSICS_PARTICLE_TENSILE,
         {100, 100}, {118, 100}, {0, 0}, {0, 0}, 0, 0,
         [](ParticleFlagTest& t) { EXPECT_NEAR(t.Apart(0, 1), 15.0f, 0.5f); }},
        {"powder never coheres, even beside a tensile particle", PHYSICS_PARTICLE_POWDER, PHYSICS_PARTICLE_TENSILE,
         {100, 100}, {118, 100}, {0, 0}, {0, 0}, 0, 0,
         [](ParticleFlagTest& t) { EXPECT_GT(t.Apart(0, 1), 22.0f); }},
        {"plain particles keep their velocities", kPlain, kPlain, {100, 100}, {115, 100}, {0, 60}, {0, 30}, 0, 0,
         [](ParticleFlagTest& t) { EXPECT_NEAR((t.Velocity(0) - t.Velocity(1)).Length(), 30.0f, 1e-3f); }},
        {"a viscous particle's velocity converges with its neighbour's", PHYSICS_PARTICLE_VISCOUS, kPlain,
         {100, 100}, {115, 100}, {0, 60}, {0, 30}, 0, 0,
         [](ParticleFlagTest& t)
         {
             EXPECT_LT((t.Velocity(0) - t.Velocity(1)).Length(), 1.0f);
             EXPECT_NEAR(t.Velocity(0).y + t.Velocity(1).y, 90.0f, 0.1f) << "momentum kept";
         }},
        {"a wall particle does not move when hit", PHYSICS_PARTICLE_WALL, kPlain, {100, 100}, {70, 100}, {0, 0},
         {300, 0}, 0, 0,
         [](ParticleFlagTest& t)
         {
             EXPECT_EQ(t.At(0).x, 100.0f);
             EXPECT_EQ(t.At(0).y, 100.0f);
             EXPECT_LT(t.At(1).x, 100.0f) << "the other stopped short of it";
         }},
        {"repulsive particles push others away", PHYSICS_PARTICLE_REPULSIVE, kPlain, {100, 100}, {118, 100}, {0, 0},
         {0, 0}, 0, 0, [](ParticleFlagTest& t) { EXPECT_GT(t.Apart(0, 1), 22.0f); }},
        {"colour-mixing particles take on each other's colour", PHYSICS_PARTICLE_COLOUR_MIXING,
         PHYSICS_PARTICLE_COLOUR_MIXING, {100, 100}, {115, 100}, {0, 0}, {0, 0}, 0x0000FF, 0xFF0000,
         [](ParticleFlagTest& t)
         {
             const PhysicsParticleColour a = t.Particles()->m_Colours[0], b = t.Particles()->m_Colours[1];
             EXPECT_NEAR(a.r, 128, 2);
             EXPECT_NEAR(a.b, 128, 2);
             EXPECT_NEAR(b.r, 128, 2);
             EXPECT_NEAR(b.b, 128, 2);
         }},
        {"colours mix only between particles that both mix", PHYSICS_PARTICLE_COLOUR_MIXING, kPlain, {100, 100},
         {115, 100}, {0, 0}, {0, 0}, 0x0000FF, 0xFF0000,
         [](ParticleFlagTest& t)
         {
             EXPECT_EQ(t.Particles()->m_Colours[0].r, 255);
             EXPECT_EQ(t.Particles()->m_Colours[1].b, 255);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreshWorld();
        Particle(c.flagsA, c.a.x, c.a.y, c.velocityA.x, c.velocityA.y, c.colourA);
        Particle(c.flagsB, c.b.x, c.b.y, c.velocityB.x, c.velocityB.y, c.colourB);
        Steps(30);
        c.check(*this);
    }
}

TEST_F(ParticleFlagTest, SpringAndElasticGroupsSpringBackAndPlainOnesStayStretched)
{
    const struct
    {
        uint32_t flags;
        bool springsBack;
    } cases[] = {{0, false}, {PHYSICS_PARTICLE_SPRING, true}, {PHYSICS_PARTICLE_ELASTIC, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        FreshWorld();
        const int32_t g = BoxGroup(c.flags, 0, 300, 300, 30, 30);
        ASSERT_GE(Call("physics_particle_group_count", {double(g)}), 9);
        const float rest = Spread(g);
        // Pulled out to 1.3 times its size, every particle at once.
        const PhysicsParticleGroup* group = Particles()->GroupAt(g);
        const b2Vec2 centre = Particles()->GetParticleGroupStatistics(g).centre;
        for (int32_t i = group->m_First; i < group->m_Last; ++i)
            Particles()->m_Positions[size_t(i)] = kScale * (centre + 1.3f * (At(i) - centre));
        Steps(60);
        if (c.springsBack)
            EXPECT_NEAR(Spread(g), rest, 0.05f * rest);
        else
            EXPECT_NEAR(Spread(g), 1.3f * rest, 1e-3f * rest);
    }
}

// A group's strength that is no number (a text) holds its bonds as one of none does, and one below 0 likewise:
// the springs and triangles of a text's strength put every particle of the group at no place.
TEST_F(ParticleFlagTest, BondsOfAStrengthThatIsNoNumberHoldNothing)
{
    Register();
    int32_t begin = -1;
    ASSERT_TRUE(Code_Function_Find("physics_particle_group_begin", &begin));
    for (const uint32_t flags : {PHYSICS_PARTICLE_SPRING, PHYSICS_PARTICLE_ELASTIC})
        for (const bool text : {true, false})
        {
            SCOPED_TRACE(testing::Message() << flags << (text ? ", a text" : ", below 0"));
            FreshWorld();
            std::vector<RValue> arguments = Fixture::Reals({double(flags), 0, 300, 300, 0, 0, 0, 0, 0, 1, -1, 0});
            if (text) arguments[10] = Fixture::String("north");
            RValue result;
            RValue_SetUndefined(&result);
            g_pCurrentFunction = &g_pFunctions[begin];
            g_pFunctions[begin].m_pFunction(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
            for (RValue& argument : arguments)
                RValueRelease(&argument);
            Call("physics_particle_group_box", {30, 30});
            const int32_t g = int32_t(Call("physics_particle_group_end", {}));
            ASSERT_GE(Call("physics_particle_group_count", {double(g)}), 9);
            const float rest = Spread(g);
            const PhysicsParticleGroup* group = Particles()->GroupAt(g);
            const b2Vec2 centre = Particles()->GetParticleGroupStatistics(g).centre;
            for (int32_t i = group->m_First; i < group->m_Last; ++i)
                Particles()->m_Positions[size_t(i)] = kScale * (centre + 1.3f * (At(i) - centre));
            Steps(10);
            for (int32_t i = group->m_First; i < group->m_Last; ++i)
                ASSERT_TRUE(Particles()->m_Positions[size_t(i)].IsValid()) << "particle " << i;
            EXPECT_NEAR(Spread(g), 1.3f * rest, 1e-3f * rest) << "it stays stretched";
        }
}

// A particle made with a speed beyond the float range, or given as a text that is no number, meets no other: its
// neighbours took on that speed, through the damping of plain particles or the pull of viscous and tensile ones,
// and went to no place with it.
TEST_F(ParticleFlagTest, AParticleOfNoFiniteSpeedLeavesItsNeighboursSound)
{
    Register();
    int32_t create = -1;
    ASSERT_TRUE(Code_Function_Find("physics_particle_create", &create));
    for (const uint32_t flags : {0u, PHYSICS_PARTICLE_VISCOUS, PHYSICS_PARTICLE_TENSILE, PHYSICS_PARTICLE_POWDER})
        for (const bool text : {true, false})
        {
            SCOPED_TRACE(testing::Message() << flags << (text ? ", a text" : ", beyond the float range"));
            FreshWorld();
            const int32_t g = BoxGroup(flags, 0, 300, 300, 30, 30);
            std::vector<RValue> arguments = Fixture::Reals({double(flags), 302, 300, 1e39, 0, 0, 1, 0});
            if (text) arguments[3] = Fixture::String("north");
            RValue result;
            RValue_SetUndefined(&result);
            g_pCurrentFunction = &g_pFunctions[create];
            g_pFunctions[create].m_pFunction(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
            for (RValue& argument : arguments)
                RValueRelease(&argument);
            Steps(2);
            const PhysicsParticleGroup* group = Particles()->GroupAt(g);
            ASSERT_GE(group->m_Last - group->m_First, 9);
            for (int32_t i = group->m_First; i < group->m_Last; ++i)
                ASSERT_TRUE(Particles()->m_Positions[size_t(i)].IsValid()) << "particle " << i;
        }
}

TEST_F(ParticleFlagTest, AnElasticGroupKeepsItsShapeWhenOnlyOneSideIsPulled)
{
    FreshWorld();
    const int32_t g = BoxGroup(PHYSICS_PARTICLE_ELASTIC, 0, 300, 300, 30, 30);
    const PhysicsParticleGroup* group = Particles()->GroupAt(g);
    std::vector<b2Vec2> before;
    for (int32_t i = group->m_First; i < group->m_Last; ++i)
        before.push_back(At(i));
    // The last particle is dragged out of the block, and comes back to where it was among the others.
    const int32_t last = group->m_Last - 1;
    Particles()->m_Positions[size_t(last)] += kScale * b2Vec2(12.0f, 12.0f);
    Steps(90);
    for (int32_t i = group->m_First; i < last; ++i)
        EXPECT_NEAR(Apart(i, last), (before.back() - before[size_t(i - group->m_First)]).Length(), 0.5f) << i;
}

TEST_F(ParticleFlagTest, ABarrierStopsParticlesThatWouldPassBetweenItsParticles)
{
    for (uint32_t line : {PHYSICS_PARTICLE_WALL, PHYSICS_PARTICLE_WALL | PHYSICS_PARTICLE_BARRIER})
    {
        SCOPED_TRACE(line);
        FreshWorld();
        // One row of particles 15 pixels apart along y = 300.
        const int32_t g = BoxGroup(line, 0, 300, 300, 60, 1);
        ASSERT_GE(Call("physics_particle_group_count", {double(g)}), 4);
        // Fast enough to jump from 20 pixels above the row, between two of its particles, to past it in a step.
        const int32_t mover = Particle(0, 307.5, 280, 0, 1200);
        Steps(5);
        if (line & PHYSICS_PARTICLE_BARRIER)
        {
            EXPECT_LT(At(mover).y, 300.0f);
            EXPECT_NEAR(Velocity(mover).y, 0.0f, 1e-3f) << "it moves on with the barrier";
        }
        else
            EXPECT_GT(At(mover).y, 300.0f) << "a wall alone has gaps";
        EXPECT_EQ(At(Particles()->GroupAt(g)->m_First).y, 300.0f);
    }
}

// A path over billions of cells each way in one step (3.5e9 cells of 22.5 pixels): the count of the cells it spans
// passed the 64-bit range, and where it came out below the limit the step filed the path in each of them and
// never ended.
TEST_F(ParticleFlagTest, AParticleCrossingBillionsOfCellsBesideABarrierEndsTheStep)
{
    const int32_t g = BoxGroup(PHYSICS_PARTICLE_WALL | PHYSICS_PARTICLE_BARRIER, 0, 300, 300, 60, 1);
    ASSERT_FALSE(Particles()->m_Pairs.empty()) << "the barrier is bonded";
    const int32_t mover = Particle(0, 0, 0, 2.36e12, 2.36e12);
    Steps(1);
    EXPECT_GT(At(mover).x, 7e10f) << "it went on its way";
    EXPECT_GT(At(mover).y, 7e10f);
    EXPECT_EQ(At(Particles()->GroupAt(g)->m_First).y, 300.0f);
}

TEST_F(ParticleFlagTest, StiffKindsPartOverlapsFasterThanPlainParticles)
{
    // How fast two particles 5 pixels apart part in one step.
    auto parting = [this](uint32_t flags, uint32_t groupFlags)
    {
        FreshWorld();
        // Each particle a group of its own: a tiny box holds one.
        BoxGroup(flags, groupFlags, 100, 100, 1, 1);
        BoxGroup(flags, 0, 105, 100, 1, 1);
        EXPECT_EQ(Particles()->GetParticleCount(), 2);
        Steps(1);
        return Velocity(1).x - Velocity(0).x;
    };
    const float plain = parting(0, 0);
    EXPECT_GT(plain, 0.0f);
    EXPECT_GT(parting(PHYSICS_PARTICLE_STATIC_PRESSURE, 0), 2.0f * plain) << "static pressure";
    EXPECT_GT(parting(0, PHYSICS_GROUP_SOLID), 2.0f * plain) << "a solid group puts others out of it";
}

TEST_F(ParticleFlagTest, ReactiveParticlesBondWhenTheyMeet)
{
    for (bool reactive : {false, true})
    {
        SCOPED_TRACE(reactive);
        FreshWorld();
        const uint32_t flags = PHYSICS_PARTICLE_SPRING | (reactive ? PHYSICS_PARTICLE_REACTIVE : 0u);
        Particle(flags, 100, 100);
        Particle(flags, 110, 100);
        Steps(1);
        EXPECT_EQ(Particles()->m_Pairs.size(), reactive ? 1u : 0u) << "single particles bond only by meeting";
        // Pulled far out of each other's reach, bonded ones come back.
        Particles()->m_Positions[0] = kScale * b2Vec2(100.0f, 100.0f);
        Particles()->m_Positions[1] = kScale * b2Vec2(150.0f, 100.0f);
        Particles()->m_Velocities[0].SetZero();
        Particles()->m_Velocities[1].SetZero();
        Steps(60);
        if (reactive)
            EXPECT_LT(Apart(0, 1), 20.0f);
        else
            EXPECT_NEAR(Apart(0, 1), 50.0f, 1e-3f);
    }
}

TEST_F(ParticleFlagTest, AGroupMarkedToBeDestroyedGoesWithItsParticlesAtTheNextStep)
{
    FreshWorld();
    const int32_t kept = BoxGroup(0, 0, 100, 100, 20, 20);
    const int32_t marked = BoxGroup(PHYSICS_PARTICLE_SPRING, 0, 300, 100, 20, 20);
    const double keptCount = Call("physics_particle_group_count", {double(kept)});
    Call("physics_particle_set_group_flags", {double(marked), double(PHYSICS_GROUP_WILL_BE_DESTROYED)});
    Steps(1);
    EXPECT_EQ(Call("physics_particle_group_count", {double(marked)}), 0);
    EXPECT_EQ(Particles()->GroupAt(marked), nullptr) << "its slot is free";
    EXPECT_EQ(Call("physics_particle_count", {}), keptCount);
    EXPECT_TRUE(Particles()->m_Pairs.empty()) << "its bonds went with it";
}

TEST_F(ParticleFlagTest, JoinedGroupsBondWhereTheyMeet)
{
    FreshWorld();
    const int32_t a = BoxGroup(PHYSICS_PARTICLE_SPRING, 0, 100, 100, 20, 20);
    const int32_t b = BoxGroup(PHYSICS_PARTICLE_SPRING, 0, 145, 100, 20, 20);
    const size_t within = Particles()->m_Pairs.size();
    Call("physics_particle_group_join", {double(a), double(b)});
    EXPECT_GT(Particles()->m_Pairs.size(), within);
    // Every bond still joins two particles of the joined group.
    const PhysicsParticleGroup* group = Particles()->GroupAt(a);
    for (const PhysicsParticlePair& pair : Particles()->m_Pairs)
    {
        EXPECT_GE(std::min(pair.a, pair.b), group->m_First);
        EXPECT_LT(std::max(pair.a, pair.b), group->m_Last);
    }
}
TEST_F(ParticleFlagTest, ARadiusFarBeyondTheSpacingBondsEachParticleToAFewNeighboursOnly)
{
    FreshWorld();
    const uint32_t bonded = PHYSICS_PARTICLE_SPRING | PHYSICS_PARTICLE_ELASTIC;
    const int32_t a = BoxGroup(bonded, 0, 0, 0, 130, 130);
    const int32_t b = BoxGroup(bonded, 0, 400, 0, 130, 130);
    const int32_t count = int32_t(Call("physics_particle_count", {}));
    ASSERT_GT(count, 500);
    // Every particle is now within reach of every other.
    Call("physics_particle_set_radius", {1e9});
    Call("physics_particle_group_join", {double(a), double(b)});
    std::vector<int32_t> bonds(size_t(count), 0);
    for (const PhysicsParticlePair& pair : Particles()->m_Pairs)
    {
        ++bonds[size_t(pair.a)];
        ++bonds[size_t(pair.b)];
    }
    EXPECT_LE(*std::max_element(bonds.begin(), bonds.end()), 64 + 8) << "its few bonds of its own group and those of the join";
    Steps(1);
    EXPECT_EQ(Call("physics_particle_count", {}), count);
}
} // namespace
