// A stage played with the keys for a long while, through a pause, a restart and its end: every entity killed
// counts into the combo once, and every particle system alive belongs to one effect of one living instance.
#include "Files/Particle/Particle_Main.h"
#include "Files/Script/Script_Main.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

// At global scope: the slot records the helper macros name are global.
static PFUNC_SCRIPT g_PlayedComboExe = nullptr;
static std::map<int32_t, int32_t> g_PlayedCounts; // combo counts by the id of the entity that made them

// The combo's entity side as the game has it, noting each entity whose call added to the count.
static RValue* CountedComboExe(CInstance* self, CInstance* other, RValue* result, int32_t count, RValue** arguments)
{
    const double before = Game::GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO));
    RValue* answer = g_PlayedComboExe(self, other, result, count, arguments);
    if (Game::GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO)) != before) ++g_PlayedCounts[self->m_ID];
    return answer;
}

// The handles of every effect's systems.
static const VariableSlotRecord* const kPlayedEffectSystems[] = {
    &VAR(part_smoking_bg),      &VAR(part_smoking_fg),       &VAR(part_burning_fg),     &VAR(part_burning_fg_glow),
    &VAR(part_damage_increase), &VAR(part_defense_increase), &VAR(part_damage_defense), &VAR(part_debris),
    &VAR(part_sparks),          &VAR(part_fennQuill)};

class GameStagePlay : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        IO_ResetKeyMap();
        g_PlayedCounts.clear();
        // Systems that tests before this one in the process left behind are not the stage's.
        for (int32_t system = 0; system < kSystemsLooked; ++system)
            if (ParticleSystem_Exists(system)) m_Earlier.insert(system);
    }
    void TearDown() override
    {
        if (m_Entry != nullptr) m_Entry->pFunc = CodeTable_Function(g_PlayedComboExe);
        IO_ResetKeyMap();
        GameRun::TearDown();
    }
    void CountKills()
    {
        m_Entry = Script_GetData(Script::scr_combo_exe)->m_pEntry;
        g_PlayedComboExe = CodeTableEntry_Script(m_Entry);
        m_Entry->pFunc = CodeTable_Function(CountedComboExe);
    }
    // Systems alive that no living instance holds, and systems that two handles hold.
    void ExpectEverySystemOwnedOnce(const char* when)
    {
        CInstance* self = Controller();
        CInstance* other = self;
        std::map<int32_t, int32_t> holders;
        Game::With(TARGET_ALL, self, other, [&] {
            for (const VariableSlotRecord* system : kPlayedEffectSystems)
            {
                if (!Game::Exists(self, *system)) continue;
                const Game::Value handle = Game::Get(self, *system);
                if (!handle.IsNumber() || !(handle.Real() >= 0 && handle.Real() < kSystemsLooked)) continue;
                const int32_t held = int32_t(handle.Real());
                if (m_Earlier.count(held) == 0 && ParticleSystem_Exists(held)) ++holders[held];
            }
        });
        for (int32_t system = 0; system < kSystemsLooked; ++system)
        {
            if (m_Earlier.count(system) != 0 || !ParticleSystem_Exists(system)) continue;
            EXPECT_EQ(holders[system], 1) << "system " << system << " " << when;
        }
    }

    static constexpr int32_t kSystemsLooked = 4096;
    CodeTableEntry* m_Entry = nullptr;
    std::set<int32_t> m_Earlier;
};

TEST_F(GameStagePlay, EveryKillCountsOnceAndEveryParticleSystemHasOneOwner)
{
    ASSERT_TRUE(StartBuiltStage());
    CountKills();
    // Eat, breathe fire, jump, rage, left and right, pressed and released in a fixed random order.
    const int32_t keys[] = {40, 67, 88, 90, 37, 39};
    uint32_t r = 12345;
    for (int32_t frame = 1; frame <= 5000; ++frame)
    {
        r = r * 1103515245 + 12345;
        const int32_t key = keys[(r >> 16) % 6];
        if ((r >> 8) % 3 == 0)
            IO_OnKeyDown(key, 0);
        else
            IO_OnKeyUp(key);
        if (frame == 1500) Game::SetGlobal(VAR(FSM_GAME), "PAUSE [INI]");
        if (frame == 1600) Game::SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
        if (frame == 2500) Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
        if (frame == 4200) Create(Object::obj_ENDGAME);
        Frame();
        if (frame % 500 == 0) ExpectEverySystemOwnedOnce(State().c_str());
    }
    EXPECT_EQ(State(), "NONE ENDGAME");
    EXPECT_GT(g_PlayedCounts.size(), 20u) << "the keys have killed";
    for (const auto& [id, counts] : g_PlayedCounts)
        EXPECT_EQ(counts, 1) << "entity " << id;
}
