// The particle and effect built-ins as the game calls them (rounding, flags, answers, arguments not
// passed), and the effects: their systems and handles, the speed factor, sizes, rain and snow.
#include "Files/Base/Code_Function.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Platform/Random.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Searches the function table for the exact name and gives its index, or -1 when there is none.
// The static's initialiser runs on the first lookup only, so the group is registered once however
// many tests call this.
int32_t FindBuiltin(const char* name)
{
    static const bool registered = []
    {
        Particle_InitFunctions();
        return true;
    }();
    (void)registered;
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (std::string(g_pFunctions[i].m_Name) == name) return i;
    return -1;
}

// Calls a built-in by name with real arguments; the result is undefined unless the built-in answers.
RValue Call(const char* name, std::vector<double> reals = {})
{
    const int32_t id = FindBuiltin(name);
    RValue result = Fixture::Undefined();
    if (id < 0)
    {
        // ASSERT macros can't be used in a function that returns a value, so the failure is
        // recorded and the result goes back still undefined; Answer then reports its kind as a
        // second failure.
        ADD_FAILURE() << "no built-in " << name;
        return result;
    }
    std::vector<RValue> args;
    for (double r : reals)
        args.push_back(Fixture::Real(r));
    // The count passed is that of the reals given, which lets a test leave out trailing arguments.
    // Self and other are null, so only built-ins that don't need an instance can be called this
    // way.
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result;
}

// For built-ins that must answer: an undefined result fails the test here, but the test goes on.
// Use Call for those that leave the result alone.
double Answer(const char* name, std::vector<double> reals = {})
{
    const RValue r = Call(name, std::move(reals));
    EXPECT_EQ(r.kind, VALUE_REAL) << name << " answers a real";
    return r.val;
}

class ParticleBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        Particle_FreeAll();
        // A fixed seed gives each test the same random numbers whatever ran before it.
        Random_Seed(1);
    }
    void TearDown() override
    {
        Particle_FreeAll();
        // Reset here for the derived Effects fixture too, which sets the global but has no
        // TearDown of its own. Its room still exists at this point, as members are destroyed
        // later.
        Run_Room = nullptr;
        g_Fps = 0;
    }
};

class Effects : public ParticleBuiltins
{
protected:
    void SetUp() override
    {
        // The base goes first to free all particle state, so the effects start without systems or
        // types in every test.
        ParticleBuiltins::SetUp();
        m_Room.m_Width = 400;
        m_Room.m_Height = 300;
        Run_Room = &m_Room;
    }
    CRoom m_Room;
};
} // namespace

TEST_F(ParticleBuiltins, TheGroupRegistersItsNamesWithTheirArgumentCounts)
{
    struct Case
    {
        const char* name;
        int32_t count;
    } cases[] = {
        {"part_type_create", 0},
        {"part_type_orientation", 6},
        {"part_type_colour", 4},
        {"part_type_color_rgb", 7},
        {"part_type_alpha", 4},
        {"part_emitter_region", 8},
        {"part_particles_create_colour", 6},
        {"effect_create_above", 5},
        {"effect_clear", 0},
    };
    for (const Case& c : cases)
    {
        const int32_t id = FindBuiltin(c.name);
        // Has to be fatal: an id of -1 would index before the start of the function table below.
        ASSERT_GE(id, 0) << c.name;
        EXPECT_EQ(g_pFunctions[id].m_ArgumentCount, c.count) << c.name;
        EXPECT_EQ(g_pFunctions[id].m_Flag, 1) << c.name;
    }
}

TEST_F(ParticleBuiltins, NumbersAreRoundedHalfToEvenAndFlagsStartAtAHalf)
{
    const int32_t type = int32_t(Answer("part_type_create"));
    // The halves are chosen to tell the rounding rules apart. Rounding half up would turn 2.5 into
    // 3, cutting off the fraction would turn 3.5 into 3, and rounding half away from zero would
    // turn -0.5 into -1.
    struct Case
    {
        const char* name;
        double shape;
        int32_t expected;
    } shapes[] = {
        {"2.5 gives 2", 2.5, 2}, {"3.5 gives 4", 3.5, 4}, {"-0.5 gives 0", -0.5, 0}, {"4.49 gives 4", 4.49, 4}};
    for (const Case& c : shapes)
    {
        Call("part_type_shape", {double(type), c.shape});
        EXPECT_EQ(ParticleType_Data(type)->shape, c.expected) << c.name;
    }
    Call("part_type_blend", {type + 0.4, 0.49});
    EXPECT_EQ(ParticleType_Data(type)->additive, 0) << "0.49 is off (and handle 0.4 names type 0)";
    Call("part_type_blend", {double(type), 0.5});
    EXPECT_EQ(ParticleType_Data(type)->additive, 1) << "0.5 is on";
    // Only the type and the sprite are passed here; the flags that follow are left out.
    Call("part_type_sprite", {double(type), 3});
    EXPECT_EQ(ParticleType_Data(type)->sprite, 3);
    EXPECT_EQ(ParticleType_Data(type)->animate, 0) << "arguments not passed read as 0";
    Call("part_type_shape", {double(type), 1});
    EXPECT_EQ(ParticleType_Data(type)->sprite, -1) << "setting the shape drops the sprite";
    // Two alphas are the ends of a fade, and the middle one is set halfway between them: (1 + 0) /
    // 2 = 0.5.
    Call("part_type_alpha2", {double(type), 1, 0});
    EXPECT_FLOAT_EQ(ParticleType_Data(type)->alpha2, 0.5f);
}

TEST_F(ParticleBuiltins, AnswersForSystemsThatDoNotExist)
{
    const double system = Answer("part_system_create");
    Call("part_particles_create", {system, 1, 1, Answer("part_type_create"), 4});
    EXPECT_EQ(Answer("part_particles_count", {system}), 4);
    EXPECT_EQ(Answer("part_system_exists", {system}), 1);
    Call("part_system_destroy", {system});
    EXPECT_EQ(Answer("part_system_exists", {system}), 0);
    // A destroyed system counts 0 particles although it held 4, and creating an emitter in it
    // answers -1 instead of a handle.
    EXPECT_EQ(Answer("part_particles_count", {system}), 0);
    EXPECT_EQ(Answer("part_emitter_create", {system}), -1);
    EXPECT_EQ(Answer("part_emitter_exists", {system, 0}), 0);
    EXPECT_EQ(Answer("part_type_exists", {-1}), 0);
    // Goes through Call, since Answer would fail on the undefined result that is expected here.
    const RValue untouched = Call("part_system_update", {system});
    EXPECT_EQ(untouched.kind, VALUE_UNDEFINED) << "built-ins without an answer leave the result alone";
}

// A type, system or emitter given as NaN is none, where it was rounded to handle 0: the destroys, clears,
// settings and creations reached type 0, system 0 or emitter 0.
TEST_F(ParticleBuiltins, AHandleGivenAsNaNNamesNone)
{
    const double nan = std::nan("");
    // The test depends on these being handle 0: a NaN misread as 0 would then hit something that
    // exists and leave a trace.
    ASSERT_EQ(Answer("part_type_create"), 0);
    ASSERT_EQ(Answer("part_system_create"), 0);
    ASSERT_EQ(Answer("part_emitter_create", {0}), 0);
    // Sets known values that a misread NaN would change: the death and step types are -1 here and
    // would become 0. The life of 50 gives type 0 a long-lived particle should one be made by
    // mistake.
    Call("part_type_death", {0, 0, -1});
    Call("part_type_step", {0, 0, -1});
    Call("part_emitter_region", {0, 0, 5, 5, 5, 5, 0, 0});
    Call("part_type_life", {0, 50, 50});
    const float size = ParticleType_Data(0)->sizeMin;

    Call("part_type_size", {nan, 9, 9, 0, 0});
    Call("part_type_death", {0, 1, nan});
    Call("part_type_step", {0, 1, nan});
    // Each creation has one NaN among handles that exist, so nothing but that argument can keep it
    // from making its 3 particles.
    Call("part_particles_create", {nan, 1, 1, 0, 3});
    Call("part_particles_create", {0, 1, 1, nan, 3});
    Call("part_particles_create_colour", {0, 1, 1, nan, 255, 3});
    Call("part_emitter_burst", {0, nan, 0, 3});
    Call("part_emitter_burst", {0, 0, nan, 3});
    Call("part_emitter_burst", {nan, 0, 0, 3});
    EXPECT_EQ(Answer("part_particles_count", {0}), 0) << "no particle reached system 0";
    EXPECT_EQ(Answer("part_particles_count", {nan}), 0);
    EXPECT_EQ(ParticleType_Data(0)->sizeMin, size);
    EXPECT_EQ(ParticleType_Data(0)->deathType, -1);
    EXPECT_EQ(ParticleType_Data(0)->stepType, -1);
    EXPECT_EQ(Answer("part_type_exists", {nan}), 0);
    EXPECT_EQ(Answer("part_system_exists", {nan}), 0);
    EXPECT_EQ(Answer("part_emitter_exists", {0, nan}), 0);
    EXPECT_EQ(Answer("part_emitter_exists", {nan, 0}), 0);
    EXPECT_EQ(Answer("part_emitter_create", {nan}), -1);

    // The destroys come last, because the checks above need all three objects alive. One misread
    // handle among these calls would make an existence check below fail.
    Call("part_emitter_destroy", {0, nan});
    Call("part_emitter_destroy", {nan, 0});
    Call("part_emitter_destroy_all", {nan});
    Call("part_type_destroy", {nan});
    Call("part_system_destroy", {nan});
    EXPECT_EQ(Answer("part_emitter_exists", {0, 0}), 1);
    EXPECT_EQ(Answer("part_type_exists", {0}), 1);
    EXPECT_EQ(Answer("part_system_exists", {0}), 1);
}

TEST_F(Effects, TheSpeedFactorFollowsRoomSpeedAndFramesPerSecond)
{
    // The factor is 30 divided by a rate: 30 / 60 = 0.5 and 30 / 40 = 0.75. A measured rate close
    // to the room speed, as 55 is to 60, is passed over for the room speed itself; one far below
    // it is used. In a room of speed 30 a slow 10 fps does not lift the factor above 1.
    struct Case
    {
        const char* name;
        int32_t roomSpeed, fps;
        double e;
    } cases[] = {
        {"room speed 30: 1 whatever the rate", 30, 60, 1.0},
        {"room speed 30 at 10 fps", 30, 10, 1.0},
        {"60 at 60 fps", 60, 60, 0.5},
        {"60 at 55 fps takes the room speed", 60, 55, 0.5},
        {"60 at 40 fps takes the measured rate", 60, 40, 0.75},
        {"60 at 30 fps", 60, 30, 1.0},
    };
    for (const Case& c : cases)
    {
        m_Room.m_Speed = c.roomSpeed;
        g_Fps = c.fps;
        EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), c.e) << c.name;
    }
    // The 60 fps must have no effect here: with the speed taken as 30 the factor is 30 / 30.
    Run_Room = nullptr;
    g_Fps = 60;
    EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), 1.0) << "without a room the speed is 30";
}

TEST_F(Effects, AtSixtyFramesTheSmallExplosionSlowsToHalfSpeed)
{
    // Speed and rate of 60 give a factor of 0.5. Lives are divided by it, so a spray life of 10 to
    // 15 becomes the 20 to 30 expected below, and the slower particles last for twice as many
    // steps.
    m_Room.m_Speed = 60;
    g_Fps = 60;
    Call("effect_create_below", {0, 50, 60, 0, 0x00FF00});
    const CParticleType* spray = ParticleType_Data(Effect_Type(0));
    ASSERT_NE(spray, nullptr);
    EXPECT_FLOAT_EQ(spray->speedMin, 1.0f);
    EXPECT_FLOAT_EQ(spray->speedIncrement, -0.05f);
    EXPECT_EQ(spray->lifeMin, 20);
    EXPECT_EQ(spray->lifeMax, 30);
    const CParticleSystem* below = ParticleSystem_Data(Effect_BelowSystem());
    // Fatal, because index 20 is read below. Particles are stored in the order made: the spray at
    // 0 to 19, then the core.
    ASSERT_EQ(below->count, 21) << "20 spray particles and the core";
    EXPECT_EQ(below->particles[0].colour, 0x00FF00);
    EXPECT_EQ(below->particles[20].colour, 0) << "the core is black";
    EXPECT_EQ(below->particles[20].type, Effect_Type(1));
}

TEST_F(Effects, SizesPickTheirTypesAndLivesAreRounded)
{
    // Size 0 is small and 2 is large, while another value, here 5, counts as medium. Each size has
    // its own spray type, at indexes 0, 2 and 4 of the effects' types.
    struct Case
    {
        const char* name;
        int32_t size;
        float expectedSpraySize;
        int32_t typeIndex;
    } cases[] = {{"size 0 is small", 0, 0.1f, 0}, {"size 5 is medium", 5, 0.3f, 2}, {"size 2 is large", 2, 0.4f, 4}};
    for (const Case& c : cases)
    {
        Call("effect_create_above", {0, 0, 0, double(c.size), 0});
        EXPECT_FLOAT_EQ(ParticleType_Data(Effect_Type(c.typeIndex))->sizeMin, c.expectedSpraySize) << c.name;
    }
    // At 70 fps in a room of speed 80, e = 30 / 80 and the medium star's life 25 / e = 66.67 rounds to 67;
    // at e = 0.4 the small ring's lives are 25 and 30.
    m_Room.m_Speed = 80;
    // 70 is close enough to 80 for the room speed to be used. The measured rate would give 25 * 70
    // / 30 = 58.33 and a life of 58 instead of 67.
    g_Fps = 70;
    Call("effect_create_above", {6, 0, 0, 1, 0});
    EXPECT_EQ(ParticleType_Data(Effect_Type(22))->lifeMin, 67);
    m_Room.m_Speed = 75;
    g_Fps = 75;
    Call("effect_create_above", {1, 0, 0, 0, 0});
    EXPECT_EQ(ParticleType_Data(Effect_Type(6))->lifeMin, 25);
    EXPECT_EQ(ParticleType_Data(Effect_Type(6))->lifeMax, 30);
    // Earlier calls in this test left particles in the system, so the check is for an unchanged
    // count, not for zero.
    const int32_t before = Particles_Count(Effect_AboveSystem());
    Call("effect_create_above", {12, 0, 0, 1, 0});
    EXPECT_EQ(Particles_Count(Effect_AboveSystem()), before) << "an unknown kind makes nothing";
}

// A life n / e that falls exactly on a half goes to the even neighbour: e is 30 / s, so with s = 75 it is 0.4
// and with s = 45 two thirds, and the half must not be lost to a factor kept at a lower precision than the
// division.
TEST_F(Effects, ALifeExactlyHalfwayGoesToTheEvenNeighbour)
{
    // The type column is the index passed to Effect_Type. A factor kept as a float would fail the
    // first row: 0.4 is stored slightly too large, 15 / e falls just below 37.5 and the life
    // becomes 37 instead of 38. The same happens to 25 / e with two thirds. The rows with whole
    // results check that exact lives stay as they are.
    struct Case
    {
        const char* name;
        int32_t speed;
        int32_t kind, size, type;
        int32_t lifeMin, lifeMax;
    } cases[] = {
        {"large explosion's spray at e = 0.4: 15 / e = 37.5, 20 / e = 50", 75, 0, 2, 4, 38, 50},
        {"small smoke at e = 2/3: 25 / e = 37.5", 45, 4, 0, 15, 38, 38},
        {"small ring at e = 2/3: 10 / e = 15, 12 / e = 18", 45, 1, 0, 6, 15, 18},
        {"large explosion's core at e = 2/3: 20 / e = 30", 45, 0, 2, 5, 30, 30},
        {"medium cloud at e = 30 / 36: 100 / e = 120", 36, 9, 1, 31, 120, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Room.m_Speed = c.speed;
        // With the measured rate equal to the room speed, the factor is 30 / speed whichever of
        // the two is used.
        g_Fps = c.speed;
        // No reset is needed between rows. The types are made once, but each effect sets the lives
        // of the types it uses from the factor of that moment.
        Call("effect_create_above", {double(c.kind), 0, 0, double(c.size), 0});
        const CParticleType* type = ParticleType_Data(Effect_Type(c.type));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->lifeMin, c.lifeMin);
        EXPECT_EQ(type->lifeMax, c.lifeMax);
    }
}

TEST_F(Effects, TheGamesOwnSystemKeepsItsHandleAndEffectsTakeTheNext)
{
    const double own = Answer("part_system_create");
    // Asking for the handle makes nothing; -1 means that no effect has needed the system yet.
    EXPECT_EQ(Effect_BelowSystem(), -1);
    Call("effect_create_above", {7, 10, 10, 1, 0xFFFFFF});
    EXPECT_EQ(own, 0);
    EXPECT_EQ(Effect_BelowSystem(), 1);
    EXPECT_EQ(Effect_AboveSystem(), 2);
    // The first effect makes both systems, below before above, even though it uses only one. The
    // larger depth lies further back, so the below system gets the positive one.
    EXPECT_EQ(ParticleSystem_Data(1)->depth, 100000.0f);
    EXPECT_EQ(ParticleSystem_Data(2)->depth, -100000.0f);
    EXPECT_EQ(Particles_Count(2), 1);
    // A single cloud already makes the whole set of effect types, not just the one it needs.
    EXPECT_EQ(ParticleType_Count(), EFFECT_TYPE_COUNT);
    Call("effect_create_below", {9, 10, 10, 1, 0});
    EXPECT_EQ(Particles_Count(1), 1);
    EXPECT_EQ(ParticleType_Count(), EFFECT_TYPE_COUNT) << "types are made once";
    Call("effect_clear");
    EXPECT_EQ(Particles_Count(1), 0);
    EXPECT_EQ(Particles_Count(2), 0);
    EXPECT_TRUE(ParticleSystem_Exists(1)) << "clearing keeps the systems";

    // Frees the effects' systems along with the game's. The game then takes handle 0 first again,
    // so an effect has to make new systems instead of drawing on handles from before.
    Particle_FreeAll();
    const double again = Answer("part_system_create");
    Call("effect_create_below", {0, 0, 0, 0, 0});
    EXPECT_EQ(again, 0);
    EXPECT_EQ(Effect_BelowSystem(), 1) << "freed systems and types are made again";
    EXPECT_EQ(Particles_Count(0), 0) << "nothing lands in the game's system";
    EXPECT_EQ(ParticleType_Count(), EFFECT_TYPE_COUNT);
}

TEST_F(Effects, RainAndSnowFallOverTheWholeRoomWidth)
{
    // The x ranges are both 480 wide, 1.2 times the room's 400; snow starts 60 further left. The
    // lives come from the room's height of 300: a fifth of it, 60, for rain and half of it, 150,
    // for snow.
    struct Case
    {
        const char* name;
        int32_t kind, size, count;
        float xMin, xMax;
        int32_t life;
    } cases[] = {
        {"large rain", 10, 2, 9, 0.0f, 480.0f, 60},
        {"medium rain", 10, 1, 5, 0.0f, 480.0f, 60},
        {"large snow", 11, 2, 7, -60.0f, 420.0f, 150},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts every case with empty systems, so that the count below is exactly 40 times that
        // of one effect.
        Particle_FreeAll();
        // Forty effects make 360, 200 and 280 particles, enough for the lowest and highest x to
        // come near the ends of the range. The point 5000, 5000 lies far outside the room, so a
        // particle placed there would break the bounds.
        for (int32_t i = 0; i < 40; ++i)
            Call("effect_create_below", {double(c.kind), 5000, 5000, double(c.size), 0});
        const CParticleSystem* sys = ParticleSystem_Data(Effect_BelowSystem());
        ASSERT_EQ(sys->count, 40 * c.count);
        float lowest = 1e9f, highest = -1e9f;
        for (int32_t i = 0; i < sys->count; ++i)
        {
            const CParticle& p = sys->particles[i];
            // Drops and flakes start 10 to 30 above the room's top edge and so fall into view.
            EXPECT_TRUE(p.y >= -30.0f && p.y < -10.0f) << p.y;
            lowest = std::min(lowest, p.x);
            highest = std::max(highest, p.x);
            EXPECT_EQ(p.life, c.life);
        }
        EXPECT_GE(lowest, c.xMin);
        EXPECT_LT(highest, c.xMax);
        // The bounds alone would also hold for particles bunched at one spot. This asks for a
        // spread of more than 0.7 * 480 = 336.
        EXPECT_GT(highest - lowest, (c.xMax - c.xMin) * 0.7f) << "spread over the width, not at the given point";
    }
}

// Rain and snow live as long as the room is tall: a room taller than any life can be gets the longest life,
// and one of negative height the shortest, never a wrapped-around number.
TEST_F(Effects, RainAndSnowInRoomsTallerThanAnyLifeLiveAsLongAsTheyCan)
{
    m_Room.m_Speed = 300;
    g_Fps = 300; // e = 0.1: ten times the height
    // Type 33 is the rain's and 34 the snow's. Even the rain's fifth of the greatest height,
    // divided by 0.1, is about 4.29e9 and twice what an int32_t holds. The lowest height is
    // written as a subtraction because 2147483648 does not fit an int.
    struct Case
    {
        int32_t height;
        int32_t kind, type;
        int32_t life;
    } cases[] = {
        {2147483647, 11, 34, INT32_MAX},
        {2147483647, 10, 33, INT32_MAX},
        {-2147483647 - 1, 11, 34, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", height " << c.height);
        m_Room.m_Height = c.height;
        // Empties the system, so that the count taken below covers this case's particles only.
        Call("effect_clear");
        Call("effect_create_above", {double(c.kind), 0, 0, 0, 0xFFFFFF});
        const CParticleType* type = ParticleType_Data(Effect_Type(c.type));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->lifeMin, c.life);
        EXPECT_EQ(type->lifeMax, c.life);
        const int32_t made = Particles_Count(Effect_AboveSystem());
        ParticleSystem_Update(Effect_AboveSystem());
        // One step takes nothing noticeable from the longest life, so all particles stay, while a
        // negative life has already run out and all of them go. A wrapped-around life would swap
        // the two outcomes.
        EXPECT_EQ(Particles_Count(Effect_AboveSystem()), c.life > 0 ? made : 0);
    }
}

// A handle given as NaN names no type, system, emitter or sprite, where it was read as handle 0 and acted on the
// first of each.
TEST_F(ParticleBuiltins, AHandleThatIsNoNumberNamesNone)
{
    const double nan = std::nan("");
    const double system = Answer("part_system_create"), type = Answer("part_type_create");
    const double emitter = Answer("part_emitter_create", {system});
    // All three must be handle 0, the one a misread NaN would reach.
    ASSERT_EQ(system, 0);
    ASSERT_EQ(type, 0);
    ASSERT_EQ(emitter, 0);
    EXPECT_EQ(Answer("part_system_exists", {nan}), 0);
    EXPECT_EQ(Answer("part_type_exists", {nan}), 0);
    EXPECT_EQ(Answer("part_emitter_exists", {system, nan}), 0);
    EXPECT_EQ(Answer("part_emitter_create", {nan}), -1);

    Call("part_particles_create", {nan, 0, 0, type, 3});
    Call("part_particles_create", {system, 0, 0, nan, 3});
    Call("part_emitter_burst", {system, nan, type, 3});
    Call("part_emitter_burst", {system, emitter, nan, 3});
    EXPECT_EQ(Answer("part_particles_count", {system}), 0) << "nothing is made in system 0 or of type 0";
    // Here the NaN is a value stored in a type that exists, not the handle of the type to change,
    // so the call does take effect and must store -1.
    Call("part_type_sprite", {type, nan});
    EXPECT_EQ(ParticleType_Data(0)->sprite, -1) << "no sprite, not sprite 0";
    Call("part_type_death", {type, 1, nan});
    EXPECT_EQ(ParticleType_Data(0)->deathType, -1);
    Call("part_type_size", {nan, 5, 5, 0, 0});
    // 1 is the size a new type starts with, and 0 below is a new system's depth. Neither the 5 nor
    // the 50 may arrive in the first type or system.
    EXPECT_FLOAT_EQ(ParticleType_Data(0)->sizeMin, 1.0f);
    Call("part_system_depth", {nan, 50});
    EXPECT_FLOAT_EQ(ParticleSystem_Data(0)->depth, 0.0f);

    Call("part_emitter_destroy", {system, nan});
    Call("part_type_destroy", {nan});
    Call("part_system_destroy", {nan});
    EXPECT_EQ(Answer("part_emitter_exists", {system, emitter}), 1);
    EXPECT_EQ(Answer("part_type_exists", {type}), 1);
    EXPECT_EQ(Answer("part_system_exists", {system}), 1);
}

// A colour that carries alpha bits above its 24 colour bits (as draw_getpixel_ext answers) keeps its colour,
// where one of 0x80000000 or more was held at the largest integer and drawn white.
TEST_F(ParticleBuiltins, AColourWithAlphaBitsKeepsItsColour)
{
    const double system = Answer("part_system_create"), type = Answer("part_type_create");
    // The first two are above INT32_MAX, 0x7FFFFFFF, and would both be cut to it by a clamp to
    // int32_t; its low 24 bits are 0xFFFFFF, white. The last has no alpha bits and serves as the
    // plain case. All three carry the colour 0x00FF00.
    for (const double colour : {double(0xFF00FF00u), double(0x8000FF00u), double(0x0000FF00u)})
    {
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(colour));
        // Makes indexes 0 and 1 below belong to this pass.
        Call("part_particles_clear", {system});
        Call("part_type_colour1", {type, colour});
        // Made before part_type_colour3 rewrites the type's colours, as this particle has to show
        // what part_type_colour1 set.
        Call("part_particles_create", {system, 0, 0, type, 1});
        Call("part_type_colour3", {type, 0, 0, colour});
        Call("part_particles_create_colour", {system, 0, 0, type, colour, 1});
        const CParticleSystem* sys = ParticleSystem_Data(int32_t(system));
        ASSERT_EQ(sys->count, 2);
        // Only the 24 colour bits are compared; what becomes of the alpha bits is left open.
        EXPECT_EQ(uint32_t(sys->particles[0].colour) & 0xFFFFFFu, 0x00FF00u) << "part_type_colour1";
        EXPECT_EQ(uint32_t(ParticleType_Data(int32_t(type))->colour[2]) & 0xFFFFFFu, 0x00FF00u) << "part_type_colour3";
        EXPECT_EQ(uint32_t(sys->particles[1].colour) & 0xFFFFFFu, 0x00FF00u) << "part_particles_create_colour";
    }
}

// A handle held as a text or undefined, or not passed at all, names no system or type, where each was read as
// 0: part_system_exists of an unset handle answered 1 and part_system_destroy of it destroyed the game's first
// system.
TEST_F(ParticleBuiltins, AHandleOfAnotherKindNamesNone)
{
    const double system = Answer("part_system_create"), type = Answer("part_type_create");
    Call("part_particles_create", {system, 0, 0, type, 2});
    // Takes ready-made values, since the Call above turns every argument into a real and can't
    // pass a text or undefined.
    auto call = [](const char* name, std::vector<RValue> args)
    {
        RValue result = Fixture::Undefined();
        g_pFunctions[FindBuiltin(name)].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        return result;
    };
    // The text "0" is the telling case: converted to a number it would name the first system and
    // type, which exist. The test owns the string and releases it after the loop, its last use.
    RValue text = Fixture::String("0");
    for (const RValue& handle : {Fixture::Undefined(), text})
    {
        SCOPED_TRACE(handle.kind);
        EXPECT_EQ(call("part_system_exists", {handle}).val, 0);
        EXPECT_EQ(call("part_particles_count", {handle}).val, 0);
        EXPECT_EQ(call("part_type_exists", {handle}).val, 0);
        // The system is valid and only the type is not, so the 3 particles would land in system 0
        // and raise its count from 2 to 5.
        call("part_particles_create",
             {Fixture::Real(system), Fixture::Real(0), Fixture::Real(0), handle, Fixture::Real(3)});
        call("part_system_destroy", {handle});
        call("part_type_destroy", {handle});
    }
    // An empty list makes the argument count 0, so the built-in must not read a handle at all.
    EXPECT_EQ(call("part_system_exists", {}).val, 0) << "a handle not passed";
    RValueRelease(&text);
    // Checked after the loop, once both kinds of handle have gone through the destroys. The count
    // of 2 shows that system 0 is still the first one, neither added to nor emptied.
    EXPECT_EQ(Answer("part_system_exists", {system}), 1);
    EXPECT_EQ(Answer("part_type_exists", {type}), 1);
    EXPECT_EQ(Answer("part_particles_count", {system}), 2);
}
