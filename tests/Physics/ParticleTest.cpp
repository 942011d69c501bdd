// Particles and particle groups through their built-ins: creation, flags and deletion, the group slot
// table, group values in pixels and degrees, the byte layout of particle data in buffers, motion under
// gravity against bodies, and the reports that name each built-in.
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Support/DS_List.h"
#include "tests/Physics/PhysicsCallFixture.h"

#include <cmath>
#include <cstring>

namespace
{
// The sum of the five field bits, 31. A record with all fields is 28 bytes: flags (4), position
// (8), velocity (8), colour (4) and category (4), in that order. With 2 | 16 it shrinks to
// position and category, 12 bytes with no gaps.
constexpr double kFlagsAll = 1 | 2 | 4 | 8 | 16;

// Tests drive the particle built-ins by name through Call, as a game would, and look past them
// into the particle system where a built-in gives no view of the state. The built-ins take and
// give pixels and degrees, while the system's own arrays hold metres, so expected values differ by
// a factor of 10 between the two.
class ParticleTest : public PhysicsCallFixture
{
protected:
    // Tests leave their buffers behind, so they are removed here, before the base fixture takes
    // down the rest.
    void TearDown() override
    {
        Buffer_DeleteAll();
        PhysicsCallFixture::TearDown();
    }

    // Reaches straight into the system, for stepping particles without the rest of the game and
    // for reading its arrays. The world must exist.
    CPhysicsParticleSystem* Particles() { return m_pWorld->GetParticleSystem(); }
    double Count() { return Call("physics_particle_count", {}); }

    // A circle group of the given radius (pixels) at (x, y).
    double CircleGroup(double x, double y, double radius, double category = 0, double angle = 0, double vx = 0,
                       double vy = 0, double groupFlags = 0)
    {
        // Here the category goes last, although the helper takes it fourth. The particle flags and
        // the angular velocity are fixed at 0. The begin only stores settings; particles appear at
        // the end call, which returns the index of the group's slot.
        Call("physics_particle_group_begin", {0, groupFlags, x, y, angle, vx, vy, 0, 0xFF, 1, 1, category});
        Call("physics_particle_group_circle", {radius});
        return Call("physics_particle_group_end", {});
    }

    // Reads a value at a byte offset from the start of the data, whatever the buffer's position
    // is. The copy avoids a misaligned or wrongly typed access. No bounds are checked, so offset
    // plus the size of T must stay inside the buffer.
    template <typename T> static T Read(const IBuffer* buffer, int32_t offset)
    {
        T value;
        std::memcpy(&value, buffer->m_pData + offset, sizeof value);
        return value;
    }
};

// The layout is checked byte by byte. Writing starts at 4, so the two 28-byte records fill bytes 4
// to 31 and 32 to 59, and the 64-byte fixed buffer has room for both.
TEST_F(ParticleTest, ParticleDataIsWrittenFieldByFieldWithoutMovingTheBuffer)
{
    EXPECT_EQ(Count(), 0) << "a world without particles";
    EXPECT_EQ(Call("physics_particle_create", {0x21, 50, 60, 10, -20, 0x3366CC, 0.5, -7}), 0);
    // The fraction is dropped, so 4.9 is stored as 4, which the read at offset 32 confirms.
    EXPECT_EQ(Call("physics_particle_create", {4.9, 1, 2, 0, 0, 0xFFFFFF, 1, 3}), 1) << "flags truncated";
    EXPECT_EQ(Count(), 2);

    const int32_t index = Buffer_Create(64, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_GetFromIndex(index);
    // A start other than 0 shows that the data goes to the buffer's position and not to its first
    // byte.
    buffer->Seek(0, 4);
    EXPECT_EQ(Call("physics_particle_get_data", {double(index), kFlagsAll}), -1) << "-1 also on success";
    EXPECT_EQ(buffer->m_Position, 4) << "the position stays where the data begins";
    EXPECT_EQ(Read<uint32_t>(buffer, 4), 0x21u);
    EXPECT_FLOAT_EQ(Read<float>(buffer, 8), 50.0f);
    EXPECT_FLOAT_EQ(Read<float>(buffer, 12), 60.0f);
    EXPECT_FLOAT_EQ(Read<float>(buffer, 16), 10.0f);
    EXPECT_FLOAT_EQ(Read<float>(buffer, 20), -20.0f);
    // In 0x3366CC red is the lowest byte, so red is 0xCC, green 0x66 and blue 0x33. The written
    // word puts red above green and blue. Alpha 0.5 * 255 is 127.5, cut to 127, which is 0x7F in
    // the top byte.
    EXPECT_EQ(Read<uint32_t>(buffer, 24), 0x7FCC6633u) << "0xAARRGGBB from a red-low game colour, alpha 127";
    EXPECT_EQ(Read<int32_t>(buffer, 28), -7);
    EXPECT_EQ(Read<uint32_t>(buffer, 32), 4u) << "the second particle follows at once";
    // The colour lies 20 bytes into a record, after flags, position and velocity: 32 + 20 = 52.
    // The category follows at 56.
    EXPECT_EQ(Read<uint32_t>(buffer, 52), 0xFFFFFFFFu);
    EXPECT_EQ(Read<int32_t>(buffer, 56), 3);

    // Chosen fields only, and a second write lands on the first.
    Call("physics_particle_get_data_particle", {1, double(index), 2 | 16});
    // The position now comes first because the flags were not asked for, and the category follows
    // directly at 12, where velocity stood before.
    EXPECT_FLOAT_EQ(Read<float>(buffer, 4), 1.0f);
    EXPECT_FLOAT_EQ(Read<float>(buffer, 8), 2.0f);
    EXPECT_EQ(Read<int32_t>(buffer, 12), 3);
    EXPECT_EQ(buffer->m_Position, 4);

    // An index outside the particles writes nothing.
    std::memset(buffer->m_pData, 0xAB, 64);
    // The valid indexes are 0 and 1. The value 2 is one past the last, and 1e10 does not fit a
    // 32-bit integer, so it must be refused and not wrapped round to some valid index.
    for (double outside : {2.0, -1.0, 1e10})
        Call("physics_particle_get_data_particle", {outside, double(index), kFlagsAll});
    // Any record would begin at byte 4, so an untouched pattern there shows that none was written.
    EXPECT_EQ(Read<uint32_t>(buffer, 4), 0xABABABABu);
    EXPECT_TRUE(Reported(""));

    // The result is -1 here and after a successful write alike, so the report is the sole sign
    // that the buffer was not found.
    EXPECT_EQ(Call("physics_particle_get_data", {999, kFlagsAll}), -1);
    EXPECT_TRUE(Reported("Illegal Buffer Index"));
}

// The lowest empty slot is used first, and a full table grows to (size + 1) * 3 / 2, rounded down:
// 1 gives 3, 3 gives 6, and 6 gives 10.
TEST_F(ParticleTest, GroupSlotsAreReusedAndTheTableGrowsByHalfAgain)
{
    EXPECT_EQ(CircleGroup(100, 100, 30), 0);
    EXPECT_EQ(Particles()->GetGroupTableSize(), 1);
    // No step runs between this and the next group: the slot is freed by the call itself, while
    // the particles of a deleted group leave at the next step.
    Call("physics_particle_group_delete", {0});
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0) << "the slot is empty at once";
    EXPECT_EQ(CircleGroup(100, 100, 30), 0) << "the emptied slot is taken again";
    // The sizes after groups 1 to 6. Slot 0 is taken, so group 1 forces the growth to 3, group 2
    // fits, group 3 forces 6, groups 4 and 5 fit, and group 6 forces 10.
    const int32_t sizes[] = {3, 3, 6, 6, 6, 10};
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(CircleGroup(100 + 50 * i, 300, 20), i + 1);
        EXPECT_EQ(Particles()->GetGroupTableSize(), sizes[i]) << "after group " << i + 1;
    }
    EXPECT_TRUE(Reported(""));
}

// A group is a run of neighbouring particles in the system's arrays. With b made between a and c,
// joining a and c means that particles have to be moved past b's to keep both runs unbroken. The
// categories 1, 2 and 3 show where each particle went.
TEST_F(ParticleTest, JoiningEmptiesTheSecondSlotAndKeepsTheParticlesTogether)
{
    const double a = CircleGroup(100, 100, 30, 1);
    const double b = CircleGroup(400, 100, 30, 2);
    const double c = CircleGroup(700, 100, 30, 3);
    ASSERT_EQ(c, 2);
    const double countA = Call("physics_particle_group_count", {a});
    const double countC = Call("physics_particle_group_count", {c});
    // Without particles in a, the counts compared below would prove nothing.
    ASSERT_GT(countA, 0);
    // The first argument keeps its slot and takes the particles; the second loses both.
    Call("physics_particle_group_join", {a, c});
    EXPECT_EQ(Call("physics_particle_group_count", {a}), countA + countC);
    EXPECT_EQ(Call("physics_particle_group_count", {c}), 0);
    EXPECT_EQ(CircleGroup(100, 400, 10), 2) << "the next group takes the emptied slot";

    // The joined group's particles are read as one run: those of a, then those of c, then b's follow.
    const int32_t index = Buffer_Create(4096, BUFFER_GROW, 1);
    // With category alone each record is 4 bytes, so particle i of the group stands at byte i * 4.
    Call("physics_particle_group_get_data", {a, double(index), 16});
    IBuffer* buffer = Buffer_GetFromIndex(index);
    for (int32_t i = 0; i < int32_t(countA + countC); ++i)
        EXPECT_EQ(Read<int32_t>(buffer, i * 4), i < countA ? 1 : 3) << i;
    Call("physics_particle_group_get_data", {b, double(index), 16});
    // The position did not move, so b's data overwrites the start of a's. Reading 2 shows that b
    // still finds its own particles after the others were moved.
    EXPECT_EQ(Read<int32_t>(buffer, 0), 2);

    Call("physics_particle_group_join", {a, a});
    EXPECT_EQ(Call("physics_particle_group_count", {a}), countA + countC) << "a group does not join itself";
    Step(1);
    // A step can remove particles and groups, so the joined group must come through one with its
    // count unchanged.
    Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Call("physics_particle_group_count", {a}), countA + countC);
}

// The receiving group has no particles, so its place in the arrays means nothing. After the join
// it must point at the other group's run, and the loose particles around that run show that
// nothing was shifted or doubled.
TEST_F(ParticleTest, JoiningIntoAnEmptyGroupMovesNoParticleAndCopiesNone)
{
    // A group that may be empty, emptied, with a particle before it.
    Call("physics_particle_create", {0, 10, 10, 0, 0, 0, 1, 5});
    // The last argument, group flag 4, lets the group outlive its particles. Without it the slot
    // would be emptied at the step below and the next group would take the same one, leaving
    // nothing to join into.
    const double empty = CircleGroup(300, 300, 20, 1, 0, 0, 0, 4);
    // The region covers the whole group, radius 20 around the same centre, and is far from the
    // loose particle at (10, 10).
    Call("physics_particle_delete_region_circle", {300, 300, 100});
    Particles()->Step(1.0f / kSpeed);
    Call("physics_particle_create", {0, 20, 10, 0, 0, 0, 1, 5});
    const double full = CircleGroup(100, 100, 30, 2);
    Call("physics_particle_create", {0, 30, 10, 0, 0, 0, 1, 6});
    // The group has to be really empty by now, or the join would be the ordinary one.
    ASSERT_EQ(Call("physics_particle_group_count", {empty}), 0);
    const double members = Call("physics_particle_group_count", {full});
    const double total = Count();

    Call("physics_particle_group_join", {empty, full});
    EXPECT_EQ(Count(), total);
    EXPECT_EQ(Call("physics_particle_group_count", {empty}), members);
    EXPECT_EQ(Call("physics_particle_group_count", {full}), 0);
    // Expected order: 5 and 5 from the loose particles, the members with 2, then 6. The two loose
    // ones with 5 stand together because the empty group no longer has particles between them.
    const std::vector<int32_t>& categories = Particles()->m_Categories;
    ASSERT_EQ(int32_t(categories.size()), int32_t(total));
    EXPECT_EQ(categories.front(), 5);
    EXPECT_EQ(categories[1], 5);
    EXPECT_EQ(categories.back(), 6) << "the particles stay where they were";
    const int32_t index = Buffer_Create(4096, BUFFER_GROW, 1);
    // Reading through the receiving slot checks its run as well as its count: a run still at the
    // old empty place would give other categories than 2.
    Call("physics_particle_group_get_data", {empty, double(index), 16});
    for (int32_t i = 0; i < int32_t(members); ++i)
        EXPECT_EQ(Read<int32_t>(Buffer_GetFromIndex(index), i * 4), 2) << i;
    EXPECT_TRUE(Reported(""));
}

TEST_F(ParticleTest, GroupValuesAreInPixelsAndDegrees)
{
    const double g = CircleGroup(200, 150, 40, 0, 30, 12, -6);
    // The angle was given as 30 and is read as -30: the getter does not turn the sign back.
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {g}), -30, 1e-4) << "the begin negates the angle";
    EXPECT_NEAR(Call("physics_particle_group_get_x", {g}), 200, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_y", {g}), 150, 1e-3);
    // The centre is the mean of the particles, and their grid need not lie evenly about the
    // shape's origin. With a spacing of 15 pixels it may be some pixels off, while the group's own
    // place above is exact.
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {g}), 200, 6);
    EXPECT_NEAR(Call("physics_particle_group_get_centre_y", {g}), 150, 6);
    EXPECT_NEAR(Call("physics_particle_group_get_vel_x", {g}), 12, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_vel_y", {g}), -6, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_ang_vel", {g}), 0, 1e-3);
    const double count = Call("physics_particle_group_count", {g});
    // Particles of 1 metre radius sit 1.5 metres apart, each of density x stride squared.
    EXPECT_NEAR(Call("physics_particle_group_get_mass", {g}), count * 1.5 * 1.5, 1e-3);
    EXPECT_GT(Call("physics_particle_group_get_inertia", {g}), 0);

    // With a world present, an empty slot reads as 0 and not as the -1 that a missing world gives.
    for (const char* name : {"physics_particle_group_get_mass", "physics_particle_group_get_angle",
                             "physics_particle_group_get_x", "physics_particle_group_count",
                             "physics_particle_get_group_flags"})
        EXPECT_EQ(Call(name, {7}), 0) << name << " of an empty slot";
    EXPECT_TRUE(Reported(""));
}

TEST_F(ParticleTest, GroupShapesFillWithParticles)
{
    // Half a pixel of radius: particles 0.75 pixels apart.
    Call("physics_particle_set_radius", {0.5});
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 0.5, 1e-5);
    // One begin serves all the groups of this test. Its settings stay in force after an end, so a
    // new shape and another end are enough to make the next group.
    Call("physics_particle_group_begin", {0, 0, 50, 50, 0, 0, 0, 0, 0, 1, 1, 0});
    Call("physics_particle_group_box", {0, 0});
    const double zero = Call("physics_particle_group_end", {});
    Call("physics_particle_group_box", {1, 1});
    const double one = Call("physics_particle_group_end", {});
    Call("physics_particle_group_box", {2, 2});
    const double two = Call("physics_particle_group_end", {});
    // A half extent of 1 pixel reaches from -1 to 1. At 0.75 spacing the places -0.75, 0 and 0.75
    // fit on each axis, so 3 * 3 = 9 particles.
    EXPECT_EQ(Call("physics_particle_group_count", {zero}), 9) << "half extents of 0 count as 1 pixel";
    EXPECT_EQ(Call("physics_particle_group_count", {one}), 9);
    EXPECT_GT(Call("physics_particle_group_count", {two}), 9);

    // A polygon from its points; a ninth point is ignored.
    Call("physics_particle_group_polygon", {});
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {3.0, 0.0}, {0.0, 3.0}})
        Call("physics_particle_group_add_point", {x, y});
    const double triangle = Call("physics_particle_group_end", {});
    EXPECT_GT(Call("physics_particle_group_count", {triangle}), 0);
    // The triangle covers 3 * 3 / 2 = 4.5 square pixels, the box of half extents 2 covers 16, so
    // at the same spacing it must hold fewer.
    EXPECT_LT(Call("physics_particle_group_count", {triangle}), Call("physics_particle_group_count", {two}));
    EXPECT_TRUE(Reported(""));
}

// Deleting marks a particle and the step removes it. Until then the count and the indexes do not
// change, which lets a game delete while it walks the indexes.
TEST_F(ParticleTest, DeletedParticlesLeaveAtTheNextStep)
{
    // The particles stand at x = 10, 30, 50, 70 and 90, and the category repeats the index, so a
    // survivor can be recognised after the indexes have shifted.
    for (int32_t i = 0; i < 5; ++i)
        Call("physics_particle_create", {0, 10.0 + 20 * i, 10, 0, 0, 0, 1, double(i)});
    // Deleting by index while walking the indexes reaches every particle named.
    Call("physics_particle_delete", {0});
    // Index 1 still names the second particle, although the first is already deleted. The indexes
    // 99 and -1 name none and are ignored.
    Call("physics_particle_delete", {1});
    Call("physics_particle_delete", {99});
    Call("physics_particle_delete", {-1});
    EXPECT_EQ(Count(), 5);
    Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Count(), 3);
    const int32_t index = Buffer_Create(64, BUFFER_FIXED, 1);
    Call("physics_particle_get_data", {double(index), 16});
    EXPECT_EQ(Read<int32_t>(Buffer_GetFromIndex(index), 0), 2) << "the rest keep their order";

    // Regions, in pixels: particles at x = 50, 70, 90.
    Call("physics_particle_delete_region_circle", {50, 10, 5});
    // The circle above takes the particle at 50 and this box the one at 90, which leaves the
    // particle at 70.
    Call("physics_particle_delete_region_box", {90, 10, 2, 2});
    Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Count(), 1);

    const int32_t list = DsList_Create();
    // The list holds x and y in turn, here the points (60, 0) and (80, 0).
    for (double v : {60.0, 0.0, 80.0, 0.0})
        DsList_AddInt64(list, int64_t(v));
    Call("physics_particle_delete_region_poly", {double(list)});
    Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Count(), 1) << "two points make no region";
    // These two points complete the rectangle from (60, 0) to (80, 20), and the last particle at
    // (70, 10) lies inside it.
    for (double v : {80.0, 20.0, 60.0, 20.0})
        DsList_AddInt64(list, int64_t(v));
    Call("physics_particle_delete_region_poly", {double(list)});
    Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Count(), 0);
    DsList_DestroyChild(list);
    EXPECT_TRUE(Reported(""));

    Call("physics_particle_delete_region_poly", {9999});
    EXPECT_TRUE(Reported("Data structure with index does not exist."));
}

TEST_F(ParticleTest, AGroupEmptiedByRegionsLeavesItsSlotEmpty)
{
    const double g = CircleGroup(100, 100, 30);
    // The region reaches well past the group's radius of 30, so no member is left over.
    Call("physics_particle_delete_region_circle", {100, 100, 100});
    EXPECT_GT(Call("physics_particle_group_count", {g}), 0) << "marked, not yet gone";
    Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Call("physics_particle_group_count", {g}), 0);
    // A count of 0 could also come from a group that is kept while empty, so the slot itself is
    // checked.
    EXPECT_EQ(Particles()->GroupAt(int32_t(g)), nullptr);
    EXPECT_EQ(CircleGroup(100, 100, 30), g);

    // Deleting a group takes its particles at the next step.
    Call("physics_particle_create", {0, 500, 500, 0, 0, 0, 1, 0});
    const double total = Count();
    Call("physics_particle_group_delete", {g});
    Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Count(), 1);
    // Since one particle is left, this shows that the group had members when it was deleted.
    EXPECT_LT(Count(), total);
}

TEST_F(ParticleTest, FlagsAreSetByIndexAndByCategory)
{
    // The categories alternate 1, 2, 1, 2 over the indexes 0 to 3.
    for (int32_t i = 0; i < 4; ++i)
        Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, double(i % 2 + 1)});
    Call("physics_particle_set_flags", {2, 0x40});
    // No particle has index 7, so this call must change nothing.
    Call("physics_particle_set_flags", {7, 0x40});
    // Category 1 names the particles 0 and 2. Particle 2 ends with 0x100 and not 0x140, because
    // setting flags replaces the old ones.
    Call("physics_particle_set_category_flags", {1, 0x100});
    EXPECT_EQ(Particles()->m_Flags, (std::vector<uint32_t>{0x100, 0, 0x100, 0}));
    Call("physics_particle_set_category_flags", {0, 0x8});
    EXPECT_EQ(Particles()->m_Flags, (std::vector<uint32_t>{8, 8, 8, 8})) << "category 0 names every particle";

    Call("physics_particle_group_begin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0});
    Call("physics_particle_group_circle", {20});
    const double g = Call("physics_particle_group_end", {});
    Call("physics_particle_set_group_flags", {g, 6});
    EXPECT_EQ(Call("physics_particle_get_group_flags", {g}), 6);
}

TEST_F(ParticleTest, ParticlesFallUnderGravityAndRestOnBodies)
{
    // Positive y points down, as on the screen, and the value is in metres per second squared.
    m_pWorld->SetGravity(0.0f, 10.0f);
    Spawn(100, 200, true, 0.0f); // static box from y = 195 to 205 pixels
    const double falling = Call("physics_particle_create", {0, 100, 100, 0, 0, 0, 1, 0});
    // Flag 4 makes a wall particle, which gravity does not move.
    const double wall = Call("physics_particle_create", {4, 300, 100, 0, 0, 0, 1, 0});
    // At 30 steps a second this is three seconds. The fall of 9.5 metres at 10 metres per second
    // squared takes about 1.4, so there is time to settle.
    for (int32_t i = 0; i < 90; ++i)
    {
        // The fixture's step and the particle step are separate calls, and both are made in each
        // round.
        Step(1);
        PhysicsParticles_Step(m_pWorld, 1.0f / kSpeed);
    }
    const b2Vec2 p = Particles()->m_Positions[size_t(falling)];
    EXPECT_NEAR(p.x, 10.0f, 1e-4);
    // The box's top is at 19.5 metres. The particle comes nearer to it than its own radius of 1
    // metre, so against bodies its centre counts and not its rim.
    EXPECT_GT(p.y, 19.0f) << "it fell";
    EXPECT_LT(p.y, 19.5f) << "and rests on the box's top";
    EXPECT_NEAR(Particles()->m_Velocities[size_t(falling)].y, 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(Particles()->m_Positions[size_t(wall)].y, 10.0f) << "wall particles stay";

    Call("physics_particle_set_gravity_scale", {0});
    EXPECT_EQ(Call("physics_particle_get_gravity_scale", {}), 0);
}

// Each parameter is set and read back. The values stay set afterwards, and the lines after the
// loop rely on it: the radius of 7 pixels and the maximum of 2 particles.
TEST_F(ParticleTest, SystemParametersAndTheMaximumCount)
{
    const struct
    {
        const char* set;
        const char* get;
        double value;
    } cases[] = {
        {"physics_particle_set_density", "physics_particle_get_density", 2.5},
        {"physics_particle_set_damping", "physics_particle_get_damping", 0.25},
        {"physics_particle_set_gravity_scale", "physics_particle_get_gravity_scale", -1},
        {"physics_particle_set_radius", "physics_particle_get_radius", 7},
        {"physics_particle_set_max_count", "physics_particle_get_max_count", 2},
    };
    // Must come before the loop, which changes the radius.
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 10, 1e-5) << "1 metre at 0.1 metres per pixel";
    for (const auto& c : cases)
    {
        Call(c.set, {c.value});
        EXPECT_NEAR(Call(c.get, {}), c.value, 1e-5) << c.get;
    }
    EXPECT_NEAR(Particles()->m_Radius, 0.7f, 1e-6) << "kept in metres";
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), 0);
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), 1);
    // At the maximum the call gives -1 in place of an index, and the count stays as it was.
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), -1) << "full";
    EXPECT_EQ(Count(), 2);
}

TEST_F(ParticleTest, WithoutAWorldEachBuiltInNamesItself)
{
    // Takes the world away from the room, so the built-ins find none when they look for it.
    LendWorld(m_Room, nullptr);
    const struct
    {
        const char* name;
        std::vector<double> args;
        // The name in the report is not always the one called: some getters drop the "get_" from
        // it, and both draw built-ins report as physics_particles_draw.
        const char* reported;
        double result;
    } cases[] = {
        {"physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}, "physics_particle_create", -1},
        {"physics_particle_count", {}, "physics_particle_count", -1},
        {"physics_particle_get_max_count", {}, "physics_particle_max_count", -1},
        {"physics_particle_get_radius", {}, "physics_particle_radius", -1},
        {"physics_particle_get_density", {}, "physics_particle_density", -1},
        {"physics_particle_get_damping", {}, "physics_particle_damping", -1},
        {"physics_particle_get_gravity_scale", {}, "physics_particle_gravity_scale", -1},
        {"physics_particle_get_data", {0, 1}, "physics_particle_data", -1},
        {"physics_particle_get_data_particle", {0, 0, 1}, "physics_particle_get_data_particle", -1},
        {"physics_particle_group_end", {}, "physics_particle_group_end", -1},
        {"physics_particle_group_get_angle", {0}, "physics_particle_group_get_angle", -1},
        {"physics_particle_group_count", {0}, "physics_particle_group_count", -1},
        {"physics_particle_draw", {0, 0, 0, 0}, "physics_particles_draw", -12345},
        {"physics_particle_draw_ext", {0, 0, 0, 0, 1, 1, 0, 0, 1}, "physics_particles_draw", -12345},
        {"physics_particle_delete", {0}, "physics_particle_delete", -12345},
        {"physics_particle_set_radius", {1}, "physics_particle_set_radius", -12345},
        {"physics_particle_group_begin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, "physics_particle_group_begin", -12345},
    };
    for (const auto& c : cases)
    {
        // Clears the report of the previous row, which could otherwise stand in for a missing one.
        ClearError();
        EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
        EXPECT_TRUE(Reported(std::string(c.reported) +
                             "() The current room does not have a physics world representation"))
            << c.name;
    }
}
} // namespace

namespace
{
// A polygon of fewer than three points is reported with the library's check, where it was made silently, and the
// group takes the library's box of half extents 1 metre; what a report's taker does to the pending shape does
// not reach the group being made.
TEST_F(ParticleTest, APolygonGroupOfTooFewPointsIsReportedAndMadeABoxOfOneMetre)
{
    Call("physics_particle_set_radius", {0.5});
    Call("physics_particle_group_begin", {0, 0, 50, 50, 0, 0, 0, 0, 0, 1, 1, 0});
    // Half extents of 10 pixels are 1 metre, the size of the library's fallback box, so this group
    // gives the count to compare with.
    Call("physics_particle_group_box", {10, 10});
    const double box = Call("physics_particle_group_end", {});
    ASSERT_EQ(LastError(), "");
    // Both counts lie below the minimum of 3: no point at all, and two that span no area.
    for (const int32_t points : {0, 2})
    {
        ClearError();
        Call("physics_particle_group_polygon", {});
        for (int32_t i = 0; i < points; ++i)
            Call("physics_particle_group_add_point", {double(i) * 3, double(i)});
        const double group = Call("physics_particle_group_end", {});
        EXPECT_TRUE(Reported("3 <= count && count <= b2_maxPolygonVertices ")) << points;
        EXPECT_EQ(Call("physics_particle_group_count", {group}), Call("physics_particle_group_count", {box})) << points;
    }

    // The hook and both switches are global, so they are put back before the test ends and later
    // tests do not inherit them.
    const auto saved = g_ErrorReportHooks.Debugger_TakeReport;
    const bool savedShow = g_ShowErrors, savedHeadless = g_HeadlessNoDialogs;
    // A debugger that takes the report runs what the game asks: here it gives the pending group another shape.
    g_ErrorReportHooks.Debugger_TakeReport = [](const char*)
    {
        // A circle of 3 pixels covers about 28 square pixels against the box's 400. Had it reached
        // the group being made, the count would fall far short of the box's.
        Call("physics_particle_group_circle", {3});
        return true;
    };
    g_ShowErrors = true;
    g_HeadlessNoDialogs = false;
    Call("physics_particle_group_polygon", {});
    const double group = Call("physics_particle_group_end", {});
    g_ErrorReportHooks.Debugger_TakeReport = saved;
    g_ShowErrors = savedShow;
    g_HeadlessNoDialogs = savedHeadless;
    // An equal count means the group's shape was settled before the report went out, so the change
    // made during the report came too late for it.
    EXPECT_EQ(Call("physics_particle_group_count", {group}), Call("physics_particle_group_count", {box}));
    ClearError();
}

// Unsound numbers must neither hang the filling of a shape nor spread to sound particles. Such a
// group still gets a slot, with nothing in it.
TEST_F(ParticleTest, UnsoundSizesAndPlacesMakeNoParticlesAndNoHang)
{
    // Spacing is 1.5 times the radius, so it becomes 0 and a walk over the grid would never move
    // forward.
    Call("physics_particle_set_radius", {0});
    EXPECT_EQ(CircleGroup(100, 100, 30), 0);
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0) << "a grid of no spacing holds nothing";
    Call("physics_particle_set_radius", {1});
    EXPECT_EQ(CircleGroup(100, 100, 1e30), 1);
    EXPECT_EQ(Call("physics_particle_group_count", {1}), 0) << "nor one too large to hold";

    Call("physics_particle_create", {0, std::nan(""), 0, 0, 0, 0, std::nan(""), 0});
    Call("physics_particle_create", {0, 1e38, -1e38, 1e38, 0, 0, 1, 0});
    Call("physics_particle_create", {0, 10, 10, 0, 0, 0, 1, 0});
    m_pWorld->SetGravity(0.0f, 10.0f);
    // The steps run with the particle that has no valid place and the one far out still in the
    // world, so they must not disturb the third.
    for (int32_t i = 0; i < 3; ++i)
        Particles()->Step(1.0f / kSpeed);
    EXPECT_EQ(Count(), 3);
    EXPECT_GT(Particles()->m_Positions[2].y, 1.0f) << "the sound particle still falls";
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0) << "the empty groups went at the step";
    // These groups were made without group flag 4, so the step empties their slots.
    EXPECT_EQ(Particles()->GroupAt(0), nullptr);
}
} // namespace

namespace
{
TEST_F(ParticleTest, OverlappingParticlesPushApartAndRigidGroupsMoveAsOne)
{
    // Radius 10 pixels: two particles 4 pixels apart are closer than the 15 at which they rest, and part.
    Call("physics_particle_create", {0, 100, 100, 0, 0, 0, 1, 0});
    Call("physics_particle_create", {0, 104, 100, 0, 0, 0, 1, 0});
    for (int32_t i = 0; i < 30; ++i)
        Particles()->Step(1.0f / kSpeed);
    const b2Vec2 gap = Particles()->m_Positions[1] - Particles()->m_Positions[0];
    // They start 0.4 metres apart, so the gap must have grown by more than half a metre.
    EXPECT_GT(gap.x, 0.4f + 0.5f) << "further apart than they started";
    EXPECT_NEAR(gap.y, 0.0f, 1e-5f);
    // The sum of the starting places is 10 + 10.4 = 20.4 metres. Equal and opposite pushes leave
    // it unchanged.
    EXPECT_NEAR(Particles()->m_Positions[0].x + Particles()->m_Positions[1].x, 20.4f, 1e-3f) << "equal shares";

    // A rigid group keeps its shape and carries its transform along.
    const double g = CircleGroup(300, 300, 40, 0, 0, 30, 0, 2);
    const double count = Call("physics_particle_group_count", {g});
    ASSERT_GT(count, 2);
    // The two loose particles come first in the arrays, so the group's members have to be found
    // through its run.
    const int32_t first = Particles()->GroupAt(int32_t(g))->m_First;
    // The distance between two members stands for the shape. A rigid group moves as one body, so
    // it must not change over the steps.
    const float before = (Particles()->m_Positions[size_t(first + 1)] - Particles()->m_Positions[size_t(first)]).Length();
    for (int32_t i = 0; i < 30; ++i)
        Particles()->Step(1.0f / kSpeed);
    const float after = (Particles()->m_Positions[size_t(first + 1)] - Particles()->m_Positions[size_t(first)]).Length();
    EXPECT_NEAR(after, before, 1e-3f);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {g}), 330, 0.1) << "30 pixels a second for a second";
    EXPECT_NEAR(Call("physics_particle_group_get_vel_x", {g}), 30, 1e-2);
}
} // namespace

namespace
{
// Particles are laid out at the distance at which they rest, so a fresh group has no push between
// its members and must not creep or spread.
TEST_F(ParticleTest, AGroupAtRestKeepsItsSpacing)
{
    const double g = CircleGroup(300, 300, 40);
    // This is a copy, because the steps change the array itself.
    const std::vector<b2Vec2> before = Particles()->m_Positions;
    for (int32_t i = 0; i < 30; ++i)
        Particles()->Step(1.0f / kSpeed);
    // With the same number of particles the indexes still match, and the loop can compare them
    // pairwise.
    ASSERT_EQ(Call("physics_particle_group_count", {g}), double(before.size()));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR((Particles()->m_Positions[i] - before[i]).Length(), 0.0f, 1e-3f) << i;
}
} // namespace

namespace
{
TEST_F(ParticleTest, AParticleThatHitsABodyPushesIt)
{
    CInstance* crate = Spawn(200, 100);
    Call("physics_particle_create", {0, 100, 100, 600, 0, 0, 1, 0});
    // At 600 pixels a second the particle covers 2 metres a step, so it needs about five steps for
    // the 9.5 metres to the crate.
    for (int32_t i = 0; i < 10; ++i)
        Particles()->Step(1.0f / kSpeed);
    const b2Vec2 p = Particles()->m_Positions[0];
    // Only the particles are stepped, so the crate gains speed but does not move, and its left
    // side is still at 195 pixels.
    EXPECT_LT(p.x, 19.5f) << "stopped at the crate's left side";
    EXPECT_GT(Body(crate)->GetLinearVelocity().x, 0.0f) << "and the crate was pushed away";
    // The particle flies along the line through the crate's centre, so the push has no part up or
    // down.
    EXPECT_NEAR(Body(crate)->GetLinearVelocity().y, 0.0f, 1e-4f);
}
} // namespace

namespace
{
// A rigid group moves by the mean of its particles, which have one mass each: no particle mass the game sets
// (a density or radius of 0, no number) may spread no number over the group.
TEST_F(ParticleTest, ARigidGroupOfParticlesWithoutMassStillMovesAsOne)
{
    struct Case
    {
        const char* what;
        const char* name;
        double value;
    } cases[] = {
        {"density 0", "physics_particle_set_density", 0},
        {"density below 0", "physics_particle_set_density", -2},
        {"radius 0 after the group", "physics_particle_set_radius", 0},
    };
    for (const Case& c : cases)
    {
        // The final 2 makes the group rigid. It is built while density and radius are still sound;
        // the case's value is set afterwards and acts in the steps.
        const double g = CircleGroup(300, 300, 40, 0, 0, 30, 0, 2);
        ASSERT_GT(Call("physics_particle_group_count", {g}), 2) << c.what;
        const PhysicsParticleGroup* group = Particles()->GroupAt(int32_t(g));
        Call(c.name, {c.value});
        for (int32_t i = 0; i < 30; ++i)
            Particles()->Step(1.0f / kSpeed);
        // The run goes from m_First up to but not including m_Last, and is read from the group
        // after the steps.
        for (int32_t i = group->m_First; i < group->m_Last; ++i)
            ASSERT_TRUE(Particles()->m_Positions[size_t(i)].IsValid()) << c.what << ", particle " << i;
        EXPECT_NEAR(Call("physics_particle_group_get_x", {g}), 330, 0.1) << c.what;
        Call("physics_particle_group_delete", {g});
        // Density and radius return to 1 and 10 pixels before the next case, whose group is laid
        // out with them. The step then removes the deleted particles.
        Call("physics_particle_set_density", {1});
        Call("physics_particle_set_radius", {10});
        Particles()->Step(1.0f / kSpeed);
    }
}

// A particle that meets a body pushes it by its mass: a mass that is no number or beyond the float range
// pushes it by nothing, where the body would be sent to no place.
TEST_F(ParticleTest, AParticleOfUnsoundMassLeavesTheBodyItMeetsSound)
{
    struct Case
    {
        const char* what;
        const char* name;
        double value;
    } cases[] = {
        {"density no number", "physics_particle_set_density", std::nan("")},
        {"density beyond the float range", "physics_particle_set_density", 1e39},
        {"radius beyond the float range", "physics_particle_set_radius", 1e39},
    };
    // Each case gets its own row 100 pixels lower, so the crates of earlier cases are out of the
    // particle's way.
    float y = 100.0f;
    for (const Case& c : cases)
    {
        CInstance* crate = Spawn(200, y);
        Call(c.name, {c.value});
        Call("physics_particle_create", {0, 100, y, 600, 0, 0, 1, 0});
        y += 100.0f;
        for (int32_t i = 0; i < 10; ++i)
            Particles()->Step(1.0f / kSpeed);
        EXPECT_TRUE(Body(crate)->GetLinearVelocity().IsValid()) << c.what;
        EXPECT_TRUE(Body(crate)->GetPosition().IsValid()) << c.what;
        // Index 0 is right in each round, because the step at the end of the previous round left
        // the world without particles.
        Call("physics_particle_delete", {0});
        Call("physics_particle_set_density", {1});
        Call("physics_particle_set_radius", {10});
        Particles()->Step(1.0f / kSpeed);
    }
}
} // namespace

namespace
{
// A particle fast enough (within the float range) to speed a light body past it pushes nothing: the library's
// cap on a step's travel turned the body's speed into no number and put its instance at a place that is none.
TEST_F(ParticleTest, AParticleTooFastForTheBodyItMeetsLeavesItSound)
{
    // A hit 3 pixels off the centre still meets the crate, whose half height is 5 pixels, and
    // could also set it spinning. That is why the angle and angular velocity are checked too.
    const struct
    {
        const char* what;
        double dy;
    } cases[] = {{"through its centre", 0}, {"off its centre", 3}};
    float y = 100.0f;
    for (const auto& c : cases)
    {
        // The tiny density makes the crate so light that a push from this particle would give it a
        // speed past the float range.
        CInstance* crate = Spawn(200, y, true, 1e-6f);
        Call("physics_particle_create", {0, 100, y + c.dy, 3e38, 0, 0, 1, 0});
        for (int32_t i = 0; i < 3; ++i)
            Particles()->Step(1.0f / kSpeed);
        // The world's own step moves the body, so an unsound speed would show in its position only
        // after this call.
        m_pWorld->Step(kSpeed, false);
        const b2Body* body = Body(crate);
        EXPECT_TRUE(body->GetLinearVelocity().IsValid() && std::isfinite(body->GetAngularVelocity())) << c.what;
        EXPECT_TRUE(body->GetPosition().IsValid() && std::isfinite(body->GetAngle())) << c.what;
        EXPECT_LT(Particles()->m_Positions[0].x, 19.5f) << c.what << ": the particle still stops at the crate";
        Call("physics_particle_delete", {0});
        Particles()->Step(1.0f / kSpeed);
        y += 100.0f;
    }
}
} // namespace

namespace
{
// A group far out (3.3e38 pixels, 3.3e37 metres): the places of its particles add up past the float range, where
// its centre, inertia and angular velocity read no number and a rigid group's step put every particle, and the
// group's place, at no place.
TEST_F(ParticleTest, AGroupFarOutKeepsItsValuesAndARigidOneItsParticles)
{
    // Flag 0 gives a loose group and 2 a rigid one. The rigid group's step works from the centre
    // and could carry a bad value to all its members.
    for (const double groupFlags : {0.0, 2.0})
    {
        const double g = CircleGroup(3.3e38, 100, 30, 0, 0, 0, 0, groupFlags);
        // Each particle has a mass of 1.5 * 1.5 = 2.25, so five of them at 3.3e37 metres sum to
        // about 3.7e38, beyond the largest float of 3.4e38. Four would still stay below it.
        ASSERT_GT(Call("physics_particle_group_count", {g}), 4) << "the sums pass the float range";
        const PhysicsParticleGroup* group = Particles()->GroupAt(int32_t(g));
        // Checked as a ratio, since neighbouring floats at this size lie far more than a pixel
        // apart. The 1.5 metre spacing is lost in x for the same reason, so the members differ in
        // y alone.
        EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {g}) / 3.3e38, 1.0, 1e-6) << groupFlags;
        EXPECT_NEAR(Call("physics_particle_group_get_centre_y", {g}), 100, 7.5)
            << groupFlags << ": within half a spacing";
        const double inertia = Call("physics_particle_group_get_inertia", {g});
        EXPECT_TRUE(std::isfinite(inertia) && inertia > 0) << groupFlags << ": " << inertia;
        EXPECT_EQ(Call("physics_particle_group_get_ang_vel", {g}), 0) << groupFlags;
        for (int32_t i = 0; i < 3; ++i)
            Particles()->Step(1.0f / kSpeed);
        for (int32_t i = group->m_First; i < group->m_Last; ++i)
            ASSERT_TRUE(Particles()->m_Positions[size_t(i)].IsValid()) << groupFlags << ", particle " << i;
        EXPECT_NEAR(Call("physics_particle_group_get_x", {g}) / 3.3e38, 1.0, 1e-6) << groupFlags;
        EXPECT_TRUE(std::isfinite(Call("physics_particle_group_get_angle", {g}))) << groupFlags;
        Call("physics_particle_group_delete", {g});
        Particles()->Step(1.0f / kSpeed);
    }
}

// The particles' pull is the world's gravity times the scale, held at the world's strongest on either axis: a
// scale beyond the float range (or one that takes the pull past it) sent every particle to no place, the axis
// without pull too (0 times an infinite scale).
TEST_F(ParticleTest, AGravityScaleBeyondTheFloatRangePullsAtTheStrongest)
{
    m_pWorld->SetGravity(0.0f, 10.0f);
    // 1e39 is already infinite as a float. 3e38 fits, but times the gravity of 10 it does not. The
    // negative one must pull the other way, equally strong.
    for (const double scale : {1e39, 3e38, -1e39})
    {
        Call("physics_particle_create", {0, 50, 60, 0, 0, 0, 1, 0});
        Call("physics_particle_set_gravity_scale", {scale});
        // The getter gives back the scale as a float, infinite where it overflowed: the limit
        // applies to the pull and not to the stored scale.
        EXPECT_EQ(Call("physics_particle_get_gravity_scale", {}), double(float(scale))) << "kept as set";
        const float step = 1.0f / kSpeed;
        Particles()->Step(step);
        const b2Vec2 v = Particles()->m_Velocities[0];
        EXPECT_EQ(v.x, 0.0f) << scale;
        // A particle starting at rest has, after one step, a speed of pull times step, so the
        // velocity shows the limited pull directly.
        EXPECT_FLOAT_EQ(v.y, (scale > 0 ? 1.0f : -1.0f) * PHYSICS_MAX_GRAVITY * step) << scale;
        EXPECT_TRUE(Particles()->m_Positions[0].IsValid()) << scale;
        Call("physics_particle_delete", {0});
        Call("physics_particle_set_gravity_scale", {1});
        Particles()->Step(step);
    }
}
} // namespace

namespace
{
// Damping takes away part of the speed at which two overlapping particles close in, from none to all of it: a
// damping below 0 drove them together faster, and one beyond the float range below 0 or that is no number (a
// text) put both at no place.
TEST_F(ParticleTest, ADampingBelowZeroOrThatIsNoNumberTakesNoSpeedAway)
{
    // Call takes numbers only, so a text has to be passed by hand: the built-in is looked up in
    // the function table and called with values built here.
    Register();
    int32_t setter = -1;
    ASSERT_TRUE(Code_Function_Find("physics_particle_set_damping", &setter));
    const struct
    {
        const char* what;
        RValue damping;
    } cases[] = {{"below 0", Fixture::Real(-5)},
                 {"beyond the float range below 0", Fixture::Real(-1e39)},
                 {"a text", Fixture::String("north")}};
    for (const auto& c : cases)
    {
        RValue argument = c.damping;
        RValue result;
        RValue_SetUndefined(&result);
        g_pCurrentFunction = &g_pFunctions[setter];
        g_pFunctions[setter].m_pFunction(&result, nullptr, nullptr, 1, &argument);
        // Two particles 5 pixels apart, closing in at 600 pixels per second.
        const double a = Call("physics_particle_create", {0, 100, 100, 300, 0, 0, 1, 0});
        // The partner is 0.5 metres away, well inside the resting distance of 1.5, so damping acts
        // on the pair in the first step.
        const double b = Call("physics_particle_create", {0, 105, 100, -300, 0, 0, 1, 0});
        Particles()->Step(1.0f / kSpeed);
        const b2Vec2 va = Particles()->m_Velocities[size_t(a)], vb = Particles()->m_Velocities[size_t(b)];
        EXPECT_TRUE(va.IsValid() && vb.IsValid()) << c.what;
        // The difference is the closing speed: 300 - (-300) = 600 pixels a second at first, or 60
        // metres. Pushing apart may lower it or turn its sign, but it must not grow.
        EXPECT_LE(va.x - vb.x, 600.0f * kScale) << c.what << ": they close in no faster than they came";
        EXPECT_TRUE(Particles()->m_Positions[size_t(a)].IsValid() && Particles()->m_Positions[size_t(b)].IsValid())
            << c.what;
        Call("physics_particle_delete_region_circle", {0, 0, 1000});
        Particles()->Step(1.0f / kSpeed);
    }
    // The text is released once, here. The copy made in each round shares it and is not released.
    RValue text = cases[2].damping;
    RValueRelease(&text);
}
} // namespace

namespace
{
// A region at no place or of no size (an argument given as a text that is no number) holds no particle: the
// library's box test of such a box answers inside for every point, and each particle of the world was deleted.
TEST_F(ParticleTest, ARegionOfNoNumberDeletesNoParticle)
{
    Register();
    // With sound numbers either region would take the particle at (50, 60), so its survival comes
    // from the text argument alone.
    const struct
    {
        const char* name;
        std::vector<double> arguments;
    } regions[] = {{"physics_particle_delete_region_box", {50, 60, 20, 20}},
                   {"physics_particle_delete_region_circle", {50, 60, 20}}};
    // Each argument becomes the text in turn, which makes four rounds for the box and three for
    // the circle.
    for (const auto& region : regions)
        for (size_t text = 0; text < region.arguments.size(); ++text)
        {
            SCOPED_TRACE(testing::Message() << region.name << ", argument " << text);
            Call("physics_particle_create", {0, 50, 60, 0, 0, 0, 1, 0});
            Call("physics_particle_create", {0, 500, 600, 0, 0, 0, 1, 0});
            int32_t id = -1;
            ASSERT_TRUE(Code_Function_Find(region.name, &id));
            std::vector<RValue> arguments = Fixture::Reals(region.arguments);
            // The value replaced is a plain number, which holds nothing that would need a release.
            arguments[text] = Fixture::String("north");
            RValue result;
            RValue_SetUndefined(&result);
            g_pCurrentFunction = &g_pFunctions[id];
            g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
            for (RValue& argument : arguments)
                RValueRelease(&argument);
            Particles()->Step(1.0f / kSpeed);
            EXPECT_EQ(Count(), 2);
            Call("physics_particle_delete_region_circle", {0, 0, 10000});
            Particles()->Step(1.0f / kSpeed);
            // Stops the test if a particle is left, as the next round counts on starting from
            // none.
            ASSERT_EQ(Count(), 0);
        }
}
} // namespace
