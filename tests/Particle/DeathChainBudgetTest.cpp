// A type whose death makes more than one of itself doubles its particles at every link of the chain that one
// update follows; with many types (the effects add theirs) the chain is long, and the particles its deaths
// make in one update are held to a budget instead of growing towards the system's limit.
#include "Files/Particle/Particle_Main.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

namespace
{
class DeathChainBudget : public testing::Test
{
protected:
    void SetUp() override
    {
        Particle_FreeAll();
        Random_Seed(5);
    }
    void TearDown() override { Particle_FreeAll(); }
};
} // namespace

TEST_F(DeathChainBudget, ATypeDyingIntoTwoOfItselfMakesAtMostTheBudgetInOneUpdate)
{
    // As many types as a game with the effects' types has: the chain may run 40 links deep.
    for (int32_t i = 0; i < 40; ++i)
        ParticleType_Create();
    const int32_t self = ParticleType_Create();
    ParticleType_SetLife(self, 1, 1);
    ParticleType_SetDeath(self, 2, self);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 0, 0, self, 1);
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles_Count(system), 0) << "the chain ends within the update";
    // The block grows by half again at most past what it must hold.
    EXPECT_LT(int64_t(ParticleSystem_Data(system)->capacity), 2 * PARTICLE_SPAWN_BUDGET)
        << "the deaths of one update made no more than the budget";
    // The next update starts a fresh budget: a type made by the game keeps working.
    const int32_t lasting = ParticleType_Create();
    ParticleType_SetLife(lasting, 10, 10);
    ParticleType_SetDeath(self, 3, lasting);
    Particles_Create(system, 0, 0, self, 2);
    ParticleSystem_Update(system);
    EXPECT_EQ(Particles_Count(system), 6);
}
