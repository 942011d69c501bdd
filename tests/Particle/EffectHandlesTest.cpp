// The effects' own particle systems and types are handles in the game's tables: when the game destroys one of
// them and makes a system or type of its own in the freed slot, the effects leave the game's one alone.
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

#include <gtest/gtest.h>

namespace
{
class EffectHandles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Particle_FreeAll();
        m_Room.m_Width = 400;
        m_Room.m_Height = 300;
        // The effects read the room through this global, so it points to the fixture's own room
        // until TearDown, which resets it before the room is destroyed.
        Run_Room = &m_Room;
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        Particle_FreeAll();
    }
    CRoom m_Room;
};
} // namespace

TEST_F(EffectHandles, AGameSystemInTheSlotOfADestroyedEffectSystemGetsNoEffectParticlesAndIsNotCleared)
{
    // With true as its first argument the effect goes to the below system. This first call also
    // makes that system, whose handle the test then frees for the game to take.
    Effect_Create(true, 0, 50, 60, 0, 0x00FF00);
    const int32_t below = Effect_BelowSystem();
    ParticleSystem_Destroy(below);
    const int32_t own = ParticleSystem_Create();
    ASSERT_EQ(own, below) << "the first free slot is taken";
    const int32_t ownType = ParticleType_Create();
    Particles_Create(own, 10, 10, ownType, 3);
    Effect_Create(true, 0, 50, 60, 0, 0x00FF00);
    EXPECT_EQ(Particles_Count(own), 3) << "the effect went to a system of the effects' own";
    EXPECT_NE(Effect_BelowSystem(), own);
    // Kind 0 at size 0 makes 21 particles. Exactly 21 here shows that the new system holds the
    // second effect only, complete.
    EXPECT_EQ(Particles_Count(Effect_BelowSystem()), 21);
    Effect_Clear();
    EXPECT_EQ(Particles_Count(own), 3) << "a room start empties the effects' systems only";
}

TEST_F(EffectHandles, AGameTypeInTheSlotOfADestroyedEffectTypeKeepsItsFields)
{
    Effect_Create(false, 0, 50, 60, 0, 0x00FF00);
    const int32_t spray = Effect_Type(0);
    ParticleType_Destroy(spray);
    const int32_t own = ParticleType_Create();
    ASSERT_EQ(own, spray) << "the first free slot is taken";
    // These values must differ from the spray's own, such as its shape 10, or an effect that wrote
    // to the game's type would go unnoticed.
    ParticleType_SetShape(own, 3);
    ParticleType_SetLife(own, 7, 9);
    Effect_Create(false, 0, 50, 60, 0, 0x00FF00);
    EXPECT_EQ(ParticleType_Data(own)->shape, 3);
    EXPECT_EQ(ParticleType_Data(own)->lifeMin, 7);
    EXPECT_EQ(ParticleType_Data(own)->lifeMax, 9);
    EXPECT_NE(Effect_Type(0), own);
    // Stops the test before the shape is read through a null pointer if the spray was not made
    // again.
    ASSERT_NE(ParticleType_Data(Effect_Type(0)), nullptr);
    EXPECT_EQ(ParticleType_Data(Effect_Type(0))->shape, 10) << "the explosion's spray is made again";
}
