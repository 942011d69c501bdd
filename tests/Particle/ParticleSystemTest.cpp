// Particle types, systems and emitters without a device: a seeded run repeating, life, death and step
// rates, spawning chains that must end, emitter regions and distributions, the colour and alpha over a
// life, motion under gravity and the depth merge's grouping.
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Drives the particle module through its own calls and judges it by the particles it holds, read
// straight from the system's array, without drawing anything. Types and systems live in global
// slots, so the fixture frees them around each test, and many loops over cases free them again. A
// typical test sets up types, creates particles or an emitter, calls ParticleSystem_Update a known
// number of times and then checks counts, ages or positions. Changes of a type act on particles
// already alive, and particles made during an update can die within it; several tests depend on
// this.
class Particles : public testing::Test
{
protected:
    // The fixed seed makes the tests that count random results repeatable: their tolerances are
    // met or not in the same way on every run.
    void SetUp() override
    {
        Particle_FreeAll();
        Random_Seed(2101988);
    }
    void TearDown() override { Particle_FreeAll(); }

    // Nothing is checked here: the system must exist and i must be below its count. The reference
    // is meant to be read at once, since an update removes and adds particles in the array.
    static const CParticle& At(int32_t system, int32_t i) { return ParticleSystem_Data(system)->particles[i]; }
};

std::string LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

// Gives up the reference and clears the pointer, so that LastError does not read a released string
// and sees just the errors reported afterwards.
void ForgetLastError()
{
    if (g_pLastErrorText == nullptr) return;
    RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
}

// Every random choice of the module in play: ranges, colour modes, a gaussian stream, spawning by chance.
std::vector<CParticle> SeededRun(int32_t seed)
{
    // Freeing everything puts the type handles back to the same slots, which matters because
    // particles store their type and are compared byte by byte.
    Particle_FreeAll();
    Random_Seed(seed);
    const int32_t spark = ParticleType_Create(), ember = ParticleType_Create(), puff = ParticleType_Create();
    ParticleType_SetLife(spark, 5, 30);
    ParticleType_SetSpeed(spark, 1, 4, -0.05f, 0.5f);
    ParticleType_SetDirection(spark, 0, 360, 1, 10);
    ParticleType_SetOrientation(spark, 0, 90, 2, 5, true);
    ParticleType_SetGravity(spark, 0.2f, 270);
    ParticleType_SetColourRGB(spark, 10, 200, 0, 255, 30, 40);
    // Negative numbers are chances: about one ember for every three steps of a spark, and below a
    // stream of one spark in about every two updates. Positive ones are exact counts, as in two
    // puffs for each death.
    ParticleType_SetStep(spark, -3, ember);
    ParticleType_SetDeath(spark, 2, puff);
    ParticleType_SetLife(ember, 3, 9);
    ParticleType_SetColourHSV(ember, 0, 255, 100, 200, 50, 255);
    ParticleType_SetLife(puff, 2, 12);
    ParticleType_SetColourMix(puff, 0x0000FF, 0xFF0000);
    ParticleType_SetSize(puff, 0.5f, 1.5f, 0.01f, 0.2f);
    const int32_t system = ParticleSystem_Create();
    const int32_t emitter = Emitter_Create(system);
    Emitter_Region(system, emitter, 0, 100, 0, 50, PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN);
    Emitter_Stream(system, emitter, spark, -2);
    Emitter_Burst(system, emitter, spark, 20);
    // A spark lives at most 30 steps and its puffs 12 more, so after 100 steps the burst and its
    // offspring are gone; what is left comes from the stream.
    for (int32_t step = 0; step < 100; ++step)
        ParticleSystem_Update(system);
    const CParticleSystem* sys = ParticleSystem_Data(system);
    return std::vector<CParticle>(sys->particles, sys->particles + sys->count);
}

bool SameParticles(const std::vector<CParticle>& a, const std::vector<CParticle>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(CParticle)) == 0;
}
} // namespace

TEST_F(Particles, ASeededRunRepeatsAfterAHundredSteps)
{
    const std::vector<CParticle> first = SeededRun(77);
    ASSERT_GT(first.size(), 10u) << "the run keeps particles alive";
    EXPECT_TRUE(SameParticles(first, SeededRun(77))) << "the same seed gives the same particles";
    EXPECT_FALSE(SameParticles(first, SeededRun(78))) << "another seed gives others";
}

TEST_F(Particles, ATypeOfLifeHundredIsRemovedInTheUpdateItsAgeReachesHundred)
{
    const int32_t type = ParticleType_Create();
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 5, 5, type, 1);
    ASSERT_EQ(At(system, 0).life, 100);
    // The type keeps its default life of 100. The loop makes 99 updates, leaving the age one
    // short; the hundredth removes the particle in the same call that brings it to 100.
    for (int32_t step = 1; step < 100; ++step)
        ParticleSystem_Update(system);
    EXPECT_EQ(Particles_Count(system), 1);
    EXPECT_EQ(At(system, 0).age, 99);
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles_Count(system), 0);
}

TEST_F(Particles, NegativeDeathAndStepNumbersAreChances)
{
    // With 4000 parents, a quarter is about 1000 children with a spread near 27, and the tolerance
    // of 0.03 allows 120; for one in 30 it is about 133 children and 24 allowed. The lowest
    // integer has no positive counterpart in 32 bits, so negating it in that type would overflow.
    struct Case
    {
        const char* name;
        int32_t death, step;
        double expectedPerParticle, tolerance;
    } cases[] = {
        {"death number -4: a death particle in about a quarter of deaths", -4, 0, 0.25, 0.03},
        {"step number -30: one particle about every 30 steps", 0, -30, 1.0 / 30.0, 0.006},
        {"death number 3: three in every death", 3, 0, 3.0, 0.0},
        {"death number at the lowest integer: a chance of 1 in 2^31", INT32_MIN, 0, 0.0, 0.0},
        {"step number at the lowest integer: a chance of 1 in 2^31", 0, INT32_MIN, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Particle_FreeAll();
        const int32_t parent = ParticleType_Create(), child = ParticleType_Create();
        ParticleType_SetLife(parent, 1, 1);
        // Particles made in an update are updated in it too, so a short-lived child could be gone
        // before it is counted.
        ParticleType_SetLife(child, 1000, 1000);
        ParticleType_SetDeath(parent, c.death, child);
        ParticleType_SetStep(parent, c.step, child);
        // A step case needs a parent that outlives the one update; with life 1 it would die in it.
        if (c.step != 0) ParticleType_SetLife(parent, 2, 2);
        const int32_t system = ParticleSystem_Create();
        constexpr int32_t kParents = 4000;
        Particles_Create(system, 0, 0, parent, kParents);
        ParticleSystem_Update(system);
        int32_t children = 0;
        for (int32_t i = 0; i < Particles_Count(system); ++i)
            children += At(system, i).type == child ? 1 : 0;
        EXPECT_NEAR(double(children) / kParents, c.expectedPerParticle, c.tolerance);
    }
}

TEST_F(Particles, SpawningChainsThatCycleEndWithinOneUpdate)
{
    // Life 1, or 0, means that a child dies in the update that made it and asks for children in
    // turn. Followed without a limit the cycle would never end, and numbers above 1 would multiply
    // it as well.
    struct Case
    {
        const char* name;
        bool mutual;
        int32_t life, number;
    } cases[] = {
        {"two types of life 1 that spawn each other at death", true, 1, 2},
        {"a type of life 1 whose death type is itself", false, 1, 3},
        {"a type of life 0 whose death type is itself", false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Particle_FreeAll();
        const int32_t a = ParticleType_Create();
        const int32_t b = c.mutual ? ParticleType_Create() : a;
        ParticleType_SetLife(a, c.life, c.life);
        ParticleType_SetLife(b, c.life, c.life);
        ParticleType_SetDeath(a, c.number, b);
        ParticleType_SetDeath(b, c.number, a);
        const int32_t system = ParticleSystem_Create();
        Particles_Create(system, 0, 0, a, 1);
        ParticleSystem_Update(system);
        EXPECT_EQ(Particles_Count(system), 0) << "every particle of the chain died within the update";
    }
}

TEST_F(Particles, ChainsAcrossUpdatesAndAcyclicChainsKeepSpawning)
{
    // Two types that turn into each other at the end of a life of 3 keep one particle alive forever.
    const int32_t a = ParticleType_Create(), b = ParticleType_Create();
    // With a life of 3 the new particle survives the update it is made in, so the cycle is spread
    // over updates and must not be cut off.
    ParticleType_SetLife(a, 3, 3);
    ParticleType_SetLife(b, 3, 3);
    ParticleType_SetDeath(a, 1, b);
    ParticleType_SetDeath(b, 1, a);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 0, 0, a, 1);
    for (int32_t step = 0; step < 50; ++step)
        ParticleSystem_Update(system);
    EXPECT_EQ(Particles_Count(system), 1);

    // A chain through every type (each of life 1 dying into the next) runs to its end in one update.
    Particle_FreeAll();
    int32_t types[4];
    for (int32_t& t : types)
    {
        t = ParticleType_Create();
        ParticleType_SetLife(t, 1, 1);
    }
    ParticleType_SetLife(types[3], 10, 10);
    // Each death makes two of the next type: 1, 2, 4, then 8, through three links in a single
    // update.
    for (int32_t i = 0; i < 3; ++i)
        ParticleType_SetDeath(types[i], 2, types[i + 1]);
    const int32_t chain = ParticleSystem_Create();
    Particles_Create(chain, 0, 0, types[0], 1);
    ParticleSystem_Update(chain);
    EXPECT_EQ(Particles_Count(chain), 8) << "2 x 2 x 2 particles of the last type";
    EXPECT_EQ(At(chain, 0).type, types[3]);
}

TEST_F(Particles, AStepTypeOfTheParticlesOwnTypeIsReportedAndCreatesNothing)
{
    const int32_t type = ParticleType_Create();
    ParticleType_SetStep(type, 2, type);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 0, 0, type, 3);
    ForgetLastError();
    // The captures keep the expected report out of the test's output; they are closed before the
    // checks so that failures print as usual.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ParticleSystem_Update(system);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(LastError().find("Error: a particle cannot spawn another of the same type"), std::string::npos)
        << LastError();
    EXPECT_EQ(Particles_Count(system), 3);
    ForgetLastError();
}

// A report can run code of the game's (a debugger that takes it evaluates a watch) that destroys the system being
// updated: the update is done with the system by then, and each refusal is still reported.
namespace
{
// The hook gets nothing but the report's text, so the system and the count reach it through these
// two variables.
int32_t s_SystemToDestroy = -1;
int32_t s_ReportsTaken = 0;
// Runs when the update reports a refusal and returns true to take the report. The first call
// destroys the system; the later ones ask to destroy one that is already gone, which must do no
// harm.
bool DestroyTheSystem(const char*)
{
    ++s_ReportsTaken;
    ParticleSystem_Destroy(s_SystemToDestroy);
    return true;
}
} // namespace

TEST_F(Particles, AReportOfARefusedSpawnMayDestroyTheSystemBeingUpdated)
{
    const int32_t self = ParticleType_Create(), other = ParticleType_Create();
    ParticleType_SetStep(self, 1, self);
    ParticleType_SetSpeed(other, 2, 2, 0, 0);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 0, 0, self, 3);
    Particles_Create(system, 0, 0, other, 2);
    // Other particles that move and a stream give the update more work on the same system, which
    // would touch freed memory if a report ran before that work was finished.
    Emitter_Stream(system, Emitter_Create(system), other, 4);
    const auto saved = g_ErrorReportHooks.Debugger_TakeReport;
    const bool savedShow = g_ShowErrors, savedHeadless = g_HeadlessNoDialogs;
    g_ErrorReportHooks.Debugger_TakeReport = DestroyTheSystem;
    g_ShowErrors = true;
    g_HeadlessNoDialogs = false;
    s_SystemToDestroy = system;
    s_ReportsTaken = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ParticleSystem_Update(system);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    g_ErrorReportHooks.Debugger_TakeReport = saved;
    g_ShowErrors = savedShow;
    g_HeadlessNoDialogs = savedHeadless;
    EXPECT_EQ(s_ReportsTaken, 3) << "once for each particle";
    EXPECT_FALSE(ParticleSystem_Exists(system));
    ForgetLastError();
}

TEST_F(Particles, EmitterShapesKeepTheirParticlesInsideTheirArea)
{
    struct Case
    {
        const char* name;
        int32_t shape, distribution;
        // Takes the position as fractions of the region, 0 to 1 on each axis, so one condition
        // serves both regions. The limits carry a little slack for rounding, such as 0.2501 for
        // the squared radius 0.25.
        bool (*inside)(double u, double v);
    } cases[] = {
        {"rectangle", PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR, [](double, double) { return true; }},
        {"ellipse: never in the corners", PS_SHAPE_ELLIPSE, PS_DISTR_LINEAR,
         [](double u, double v) { return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.2501; }},
        {"ellipse, inverse gaussian", PS_SHAPE_ELLIPSE, PS_DISTR_INVGAUSSIAN,
         [](double u, double v) { return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.2501; }},
        {"diamond", PS_SHAPE_DIAMOND, PS_DISTR_GAUSSIAN,
         [](double u, double v) { return std::fabs(u - 0.5) + std::fabs(v - 0.5) <= 0.5001; }},
        {"line: on the diagonal", PS_SHAPE_LINE, PS_DISTR_INVGAUSSIAN,
         [](double u, double v) { return std::fabs(u - v) < 1e-4; }},
    };
    // A region whose ends are single-precision reals and whose width is past their range, where every particle
    // was placed at an infinity.
    const float regions[][4] = {{100, 300, 50, 150}, {-3e38f, 3e38f, -3e38f, 3e38f}};
    // The second region is 6e38 wide, more than the largest float of about 3.4e38, so a width
    // computed in single precision would be infinite. The checks below therefore subtract in
    // double.
    for (const auto& r : regions)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(r[1]);
            Particle_FreeAll();
            const int32_t type = ParticleType_Create();
            const int32_t system = ParticleSystem_Create();
            const int32_t emitter = Emitter_Create(system);
            Emitter_Region(system, emitter, r[0], r[1], r[2], r[3], c.shape, c.distribution);
            Emitter_Burst(system, emitter, type, 2000);
            ASSERT_EQ(Particles_Count(system), 2000);
            for (int32_t i = 0; i < 2000; ++i)
            {
                const double u = (At(system, i).x - double(r[0])) / (double(r[1]) - r[0]);
                const double v = (At(system, i).y - double(r[2])) / (double(r[3]) - r[2]);
                ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1 && c.inside(u, v))
                    << "particle at " << At(system, i).x << ", " << At(system, i).y;
            }
        }
}

TEST_F(Particles, DistributionsCrowdWhereTheyShould)
{
    struct Case
    {
        const char* name;
        int32_t distribution;
        double middleMin, middleMax;
    } cases[] = {
        {"linear: a third in the middle third", PS_DISTR_LINEAR, 0.30, 0.37},
        {"gaussian: most in the middle", PS_DISTR_GAUSSIAN, 0.60, 0.80},
        {"inverse gaussian: few in the middle", PS_DISTR_INVGAUSSIAN, 0.0, 0.12},
    };
    for (const Case& c : cases)
    {
        int32_t middle = 0;
        for (int32_t i = 0; i < 10000; ++i)
        {
            const double r = Particle_RandomRange(10, 16, c.distribution);
            ASSERT_TRUE(r >= 10 && r <= 16) << c.name << ": " << r;
            // The range 10 to 16 splits into thirds of 2, and the middle one is 12 to 14. An even
            // spread puts about 3333 of the 10000 values there.
            if (r >= 12 && r < 14) ++middle;
        }
        EXPECT_GE(middle / 10000.0, c.middleMin) << c.name;
        EXPECT_LE(middle / 10000.0, c.middleMax) << c.name;
    }
    EXPECT_EQ(Particle_RandomRange(5, 5, PS_DISTR_GAUSSIAN), 5) << "an empty range is its minimum";
    EXPECT_EQ(Particle_RandomRange(5, 3, PS_DISTR_LINEAR), 5);
}

TEST_F(Particles, ColourAndAlphaFollowTheLife)
{
    // The life is 100, so the step count is the percentage lived. Two colours run over the whole
    // life: at 25, 0.25 x 255 = 63.75 becomes 0x40. Three run over two halves: at 80 the second
    // half is 0.6 done, so blue is 153 (0x99) and green 102 (0x66). Alpha goes from 1 to 0.5 to 0
    // in the same halves: at 80, 0.5 x 0.4 = 0.2.
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t steps;
        uint32_t colour;
        float alpha;
    } cases[] = {
        {"two colours at a quarter of the life", 1, 25, 0x000040, 0.75f},
        {"two colours near the end", 1, 99, 0x0000FC, 0.01f},
        {"three colours at two fifths: first to second", 2, 20, 0x006600, 0.8f},
        {"three colours at four fifths: second to third", 2, 80, 0x996600, 0.2f},
        {"one colour", 0, 50, 0x000000, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Particle_FreeAll();
        const int32_t type = ParticleType_Create();
        if (c.mode == 0) ParticleType_SetColour1(type, 0);
        if (c.mode == 1) ParticleType_SetColour2(type, 0, 0x0000FF);
        if (c.mode == 2) ParticleType_SetColour3(type, 0, 0x00FF00, 0xFF0000);
        ParticleType_SetAlpha3(type, 1, 0.5f, 0);
        const int32_t system = ParticleSystem_Create();
        Particles_Create(system, 0, 0, type, 1);
        for (int32_t i = 0; i < c.steps; ++i)
            ParticleSystem_Update(system);
        EXPECT_EQ(uint32_t(At(system, 0).colour), c.colour);
        EXPECT_NEAR(At(system, 0).alpha, c.alpha, 1e-5);
    }
}

TEST_F(Particles, ColourRangesAcrossTheWholeIntegerRangeGiveColours)
{
    // From the lowest to the highest integer the span is 2^32 - 1, which does not fit the type of
    // its own bounds.
    for (const bool hsv : {false, true})
    {
        SCOPED_TRACE(hsv ? "HSV ranges" : "RGB ranges");
        Particle_FreeAll();
        const int32_t type = ParticleType_Create();
        if (hsv)
            ParticleType_SetColourHSV(type, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);
        else
            ParticleType_SetColourRGB(type, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);
        const int32_t system = ParticleSystem_Create();
        Particles_Create(system, 0, 0, type, 200);
        ASSERT_EQ(Particles_Count(system), 200);
        int32_t differ = 0;
        for (int32_t i = 0; i < 200; ++i)
        {
            EXPECT_EQ(uint32_t(At(system, i).colour) >> 24, 0u);
            // A range collapsed to one value would give equal colours throughout. The first
            // particle never differs from itself, so 199 is the most that can be counted.
            differ += At(system, i).colour != At(system, 0).colour ? 1 : 0;
        }
        EXPECT_GT(differ, 150) << "the channels are picked across the range";
    }
}

TEST_F(Particles, GravityTurnsTheMotionAndWigglesDoNotAccumulate)
{
    const int32_t type = ParticleType_Create();
    // The particle starts at rest, so after one update its whole motion is the gravity: speed 1
    // towards 270, and since y grows downwards, 10 becomes 11.
    ParticleType_SetGravity(type, 1, 270);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 10, 10, type, 1);
    ParticleSystem_Update(system);
    EXPECT_FLOAT_EQ(At(system, 0).direction, 270.0f) << "straight down";
    EXPECT_FLOAT_EQ(At(system, 0).speed, 1.0f);
    EXPECT_NEAR(At(system, 0).y, 11.0f, 1e-5);
    // The change reaches the particle already alive: 1 down and 3 up leave 2 up.
    ParticleType_SetGravity(type, 3, 90);
    ParticleSystem_Update(system);
    EXPECT_FLOAT_EQ(At(system, 0).direction, 90.0f) << "straight up";
    EXPECT_FLOAT_EQ(At(system, 0).speed, 2.0f);

    Particle_FreeAll();
    const int32_t wiggly = ParticleType_Create();
    ParticleType_SetSpeed(wiggly, 2, 2, 0, 1);
    ParticleType_SetDirection(wiggly, 0, 0, 0, 30);
    const int32_t other = ParticleSystem_Create();
    Particles_Create(other, 0, 0, wiggly, 1);
    ParticleSystem_Update(other);
    EXPECT_FLOAT_EQ(At(other, 0).speed, 2.0f) << "the wiggled speed moves the particle but is not kept";
    EXPECT_FLOAT_EQ(At(other, 0).direction, 0.0f);
}

TEST_F(Particles, ClearingATypeKeepsItAdditive)
{
    const int32_t type = ParticleType_Create();
    ParticleType_SetBlend(type, true);
    ParticleType_SetShape(type, 4);
    // Clearing puts the shape back to 0 and the life to 100, but leaves the blend mode as it was
    // set.
    ParticleType_Clear(type);
    EXPECT_EQ(ParticleType_Data(type)->additive, 1);
    EXPECT_EQ(ParticleType_Data(type)->shape, 0);
    EXPECT_EQ(ParticleType_Data(type)->lifeMax, 100);
}

TEST_F(Particles, HandlesTakeTheFirstFreeSlotAndInvalidOnesDoNothing)
{
    const int32_t a = ParticleSystem_Create(), b = ParticleSystem_Create();
    ParticleSystem_Destroy(a);
    EXPECT_FALSE(ParticleSystem_Exists(a));
    // The lowest free slot is used first: a is taken again, and with a and b full the next handle
    // is b + 1.
    EXPECT_EQ(ParticleSystem_Create(), a);
    EXPECT_EQ(ParticleSystem_Create(), b + 1);
    testing::internal::CaptureStdout();
    // No type has been made either, yet the message names the system, so the system is checked
    // before the type.
    Particles_Create(99, 0, 0, 0, 1);
    Particles_Create(b, 0, 0, 99, 1);
    Emitter_Stream(-1, 0, 0, 1);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("part_particles_create :: particle system does not exist!"), std::string::npos);
    EXPECT_NE(console.find("part_particles_create :: particle type does not exist!"), std::string::npos);
    EXPECT_NE(console.find("part_emitter_stream :: particle system does not exist!"), std::string::npos);
    EXPECT_EQ(Particles_Count(b), 0);
    EXPECT_EQ(Emitter_Create(-1), -1);
    const int32_t e0 = Emitter_Create(b), e1 = Emitter_Create(b);
    Emitter_Destroy(b, e0);
    EXPECT_FALSE(Emitter_Exists(b, e0));
    EXPECT_TRUE(Emitter_Exists(b, e1));
    EXPECT_EQ(Emitter_Create(b), e0) << "a destroyed emitter's slot is reused";
}

// Particles of a destroyed type are left without one: they age out unmoved and undrawn, and a type made later in
// the freed slot does not take them over with its motion, its colours or its deaths.
TEST_F(Particles, ParticlesOfADestroyedTypeAreNotTakenOverByATypeMadeInItsSlot)
{
    const int32_t gone = ParticleType_Create(), kept = ParticleType_Create();
    ParticleType_SetLife(gone, 3, 3);
    ParticleType_SetLife(kept, 50, 50);
    const int32_t system = ParticleSystem_Create(), other = ParticleSystem_Create();
    Particles_Create(system, 10, 20, gone, 2);
    Particles_Create(system, 10, 20, kept, 1);
    Particles_Create(other, 30, 40, gone, 1);
    ParticleSystem_Update(system);
    ParticleType_Destroy(gone);
    const int32_t later = ParticleType_Create(), spawned = ParticleType_Create();
    ASSERT_EQ(later, gone) << "the first free slot is taken";
    // The new type is made clearly unlike the old one: it speeds up by 2 a step, is red, lives 100
    // and dies into four. Its motion or colour on the old particles would show after one update.
    ParticleType_SetSpeed(later, 0, 0, 2, 0);
    ParticleType_SetLife(later, 100, 100);
    ParticleType_SetColour2(later, 0x0000FF, 0x0000FF);
    ParticleType_SetDeath(later, 4, spawned);
    Particles_Create(system, 0, 0, later, 1);
    ParticleSystem_Update(system);
    ParticleSystem_Update(other);
    ASSERT_EQ(Particles_Count(system), 4);
    for (int32_t i : {0, 1})
    {
        EXPECT_EQ(At(system, i).x, 10.0f) << "a particle of the destroyed type does not move as the new type";
        EXPECT_EQ(At(system, i).colour, 0xFFFFFF);
    }
    EXPECT_EQ(At(other, 0).x, 30.0f) << "nor in another system";
    EXPECT_EQ(At(system, 2).type, kept);
    EXPECT_EQ(At(system, 3).x, 2.0f) << "the new type's own particle moves";
    // The two old particles reach their life of 3 in this update. With the new type's deaths they
    // would have left eight particles behind.
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles_Count(system), 2) << "the old particles die at their life, making no death particles";
}

TEST_F(Particles, BurstsTooLargeToHoldCreateNothing)
{
    const int32_t type = ParticleType_Create();
    const int32_t system = ParticleSystem_Create();
    const int32_t emitter = Emitter_Create(system);
    Emitter_Burst(system, emitter, type, 10);
    // 10 + INT32_MAX is past the 32 bit range; the whole burst is refused rather than cut to what
    // fits.
    Emitter_Burst(system, emitter, type, INT32_MAX);
    EXPECT_EQ(Particles_Count(system), 10) << "count + n does not wrap, and the burst is refused";
    Particles_Create(system, 0, 0, type, INT32_MAX);
    EXPECT_EQ(Particles_Count(system), 10);
    Emitter_Burst(system, emitter, type, INT32_MIN);
    EXPECT_LE(Particles_Count(system), 11) << "a chance of 1 in 2^31";
}

TEST_F(Particles, StreamsBurstEveryUpdateAndClearingRestoresTheDefaults)
{
    const int32_t type = ParticleType_Create();
    const int32_t system = ParticleSystem_Create();
    const int32_t emitter = Emitter_Create(system);
    Emitter_Region(system, emitter, 0, 10, 0, 10, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    Emitter_Stream(system, emitter, type, 3);
    // Each update adds 3 from the stream, so two make 6; none has reached the default life of 100.
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles_Count(system), 6);
    ParticleSystem_SetDepth(system, 5);
    ParticleSystem_SetAutomaticUpdate(system, false);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(Particles_Count(system), 6) << "no automatic update";
    ParticleSystem_Clear(system);
    const CParticleSystem* sys = ParticleSystem_Data(system);
    EXPECT_EQ(sys->count, 0);
    EXPECT_EQ(sys->emitterCount, 0);
    EXPECT_EQ(sys->depth, 0.0f);
    EXPECT_EQ(sys->automaticUpdate, 1);
    // Clearing has switched automatic updates on again, so a stream that had survived would add 3
    // particles here.
    ParticleSystem_UpdateAll();
    EXPECT_EQ(Particles_Count(system), 0) << "the stream went with the emitters";
}

TEST_F(Particles, DepthMergeGroupsDepthsWithinAHundredthAndVisitsEachOnce)
{
    // A group is named by its highest depth: 10 lies within 0.01 of 10.005 and is not visited on
    // its own. At 1e20 neighbouring floats are far more than 0.01 apart, so subtracting 0.01 gives
    // 1e20 again and the step down must not rest on it.
    struct Case
    {
        const char* name;
        std::vector<float> depths;
        std::vector<float> visited;
    } cases[] = {
        {"10 and 10.005 are one group", {10.0f, 10.005f}, {10.005f}},
        {"a third system at 9 is its own group", {10.0f, 9.0f, 10.005f}, {10.005f, 9.0f}},
        {"no system", {}, {}},
        {"huge depths still step down", {1e20f, 1e20f, -5e8f}, {1e20f, -5e8f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Particle_FreeAll();
        for (float d : c.depths)
            ParticleSystem_SetDepth(ParticleSystem_Create(), d);
        std::vector<float> visited;
        // The limit of 10 makes a walk that fails to descend end in a failed comparison instead of
        // a hang.
        for (float d = ParticleSystem_MaxDepth(); d > PARTICLE_NO_DEPTH && visited.size() < 10;
             d = ParticleSystem_NextDepthBelow(d))
            visited.push_back(d);
        EXPECT_EQ(visited, c.visited);
    }
    Particle_FreeAll();
    const int32_t hidden = ParticleSystem_Create();
    ParticleSystem_SetDepth(hidden, 50);
    ParticleSystem_SetAutomaticDraw(hidden, false);
    EXPECT_EQ(ParticleSystem_MaxDepth(), PARTICLE_NO_DEPTH) << "only systems that draw themselves take part";
}

TEST_F(Particles, DepthMergeFollowsEveryChangeMadeBetweenMerges)
{
    const auto merge = []
    {
        std::vector<float> visited;
        for (float d = ParticleSystem_MaxDepth(); d > PARTICLE_NO_DEPTH && visited.size() < 10;
             d = ParticleSystem_NextDepthBelow(d))
            visited.push_back(d);
        return visited;
    };
    const int32_t a = ParticleSystem_Create(), b = ParticleSystem_Create(), c = ParticleSystem_Create();
    ParticleSystem_SetDepth(a, 30);
    ParticleSystem_SetDepth(b, 20);
    ParticleSystem_SetDepth(c, 10);
    // One merge before any change, so that an order kept from it and not renewed would show in the
    // cases below.
    ASSERT_EQ(merge(), (std::vector<float>{30, 20, 10}));
    // The cases build on each other and their order matters. They start from a 30, b 20, c 10; b
    // moves to 40, a is hidden and shown, c becomes NaN and drops out, a is destroyed and its slot
    // taken by a system at 0. Clearing b then leaves two systems at 0, visited as one group.
    struct Case
    {
        const char* name;
        void (*change)(int32_t a, int32_t b, int32_t c);
        std::vector<float> visited;
    } cases[] = {
        {"a depth moved", [](int32_t, int32_t b, int32_t) { ParticleSystem_SetDepth(b, 40); }, {40, 30, 10}},
        {"the same depth set again", [](int32_t, int32_t b, int32_t) { ParticleSystem_SetDepth(b, 40); }, {40, 30, 10}},
        {"drawing turned off",
         [](int32_t a, int32_t, int32_t) { ParticleSystem_SetAutomaticDraw(a, false); },
         {40, 10}},
        {"drawing turned on",
         [](int32_t a, int32_t, int32_t) { ParticleSystem_SetAutomaticDraw(a, true); },
         {40, 30, 10}},
        {"a depth that is no number",
         [](int32_t, int32_t, int32_t c) { ParticleSystem_SetDepth(c, std::nanf("")); },
         {40, 30}},
        {"a system destroyed", [](int32_t a, int32_t, int32_t) { ParticleSystem_Destroy(a); }, {40}},
        {"a new system in the freed slot", [](int32_t, int32_t, int32_t) { ParticleSystem_Create(); }, {40, 0}},
        {"a system cleared back to depth 0", [](int32_t, int32_t b, int32_t) { ParticleSystem_Clear(b); }, {0}},
        {"every system freed", [](int32_t, int32_t, int32_t) { Particle_FreeAll(); }, {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        k.change(a, b, c);
        EXPECT_EQ(merge(), k.visited);
    }
}
