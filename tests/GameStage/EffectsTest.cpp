// The entities' particle effects as the stage shows them: what each system looks like when made, when its
// bursts come on each effects level, how the rampage tints them, how pause and visibility freeze and hide
// them, and what destroying them leaves.
#include "Files/Particle/Particle_Main.h"
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <utility>

using namespace Game;

// Runs the effect scripts on a house whose depth, sizes and emission rectangle are known, then
// looks straight into the particle engine's systems, emitters and types. Time passes only as far
// as a test calls an exe script, so waits can be counted in calls. Where a script draws at random,
// the rolls are queued in the order it draws them.
class Effects : public StageWorld
{
protected:
    void SetUp() override
    {
        StageWorld::SetUp();
        // Clears systems left from before, so that a new one gets a predictable handle; the game
        // over test relies on a freed slot being used again.
        FreeParticles();
        // HIGH is the level with the shortest waits, one off the wait per step; other tests lower
        // it.
        SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "HIGH");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        // With both modifiers at 1 there is no bonus, so no aura shows until a test changes one of
        // them.
        SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
        SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
        m_Player = MakePlayer(0, 0);
        Set(m_Player, VAR(is_rampaging), 0);
        m_Owner = Owner(Object::obj_house_001);
    }
    void TearDown() override
    {
        FreeParticles();
        StageWorld::TearDown();
    }
    static void FreeParticles()
    {
        // Handles are small slot numbers that are used again, so the first 256 are simply tried,
        // and only those that exist are destroyed.
        for (int32_t i = 0; i < 256; ++i)
            if (ParticleSystem_Exists(i)) ParticleSystem_Destroy(i);
    }
    // A spawned, visible owner with its emission geometry set.
    CInstance* Owner(int32_t object)
    {
        CInstance* owner = Create(object, 100, 200);
        // The systems' depths are set relative to this: smoke at 51 and 49, flames at 48.
        Set(owner, VAR(depth), 50);
        Set(owner, VAR(has_spawned), 1);
        Set(owner, VAR(visible), 1);
        // The exe scripts copy these sizes onto the particle types, so they replace the ones a
        // type was made with.
        Set(owner, VAR(part_fx_size_min), 0.5);
        Set(owner, VAR(part_fx_size_max), 1);
        Set(owner, VAR(part_fx_size_min_glow), 1);
        Set(owner, VAR(part_fx_size_max_glow), 2);
        // Particles are born inside this rectangle, x 80 to 120 and y 150 to 200, and the tests
        // look for these numbers in the emitters.
        Set(owner, VAR(part_fx_region_left), 80);
        Set(owner, VAR(part_fx_region_right), 120);
        Set(owner, VAR(part_fx_region_top), 150);
        Set(owner, VAR(part_fx_region_bottom), 200);
        return owner;
    }
    void On(CInstance* owner, int32_t script, std::initializer_list<Value> arguments = {})
    {
        CallScriptWith(script, owner, owner, arguments);
    }
    int32_t Handle(CInstance* owner, const VariableSlotRecord& v) { return ToIndex(GetReal(owner, v)); }
    int32_t Particles(CInstance* owner, const VariableSlotRecord& system)
    {
        return Particles_Count(Handle(owner, system));
    }
    // The pointer leads to the live type and not a copy, so a test that keeps it sees what a later
    // exe or pause changes.
    CParticleType* Type(CInstance* owner, const VariableSlotRecord& type)
    {
        return ParticleType_Data(Handle(owner, type));
    }
    CParticleSystem* System(CInstance* owner, const VariableSlotRecord& system)
    {
        return ParticleSystem_Data(Handle(owner, system));
    }
    // Steps between two bursts of a system once a burst has just come.
    int32_t StepsBetweenBursts(CInstance* owner, int32_t exe, const VariableSlotRecord& system)
    {
        // Must be called right after a burst, or the first wait is only partly counted. It ends on
        // a burst itself, so calls can follow one another.
        int32_t before = Particles(owner, system);
        for (int32_t steps = 1; steps <= 200; ++steps)
        {
            On(owner, exe);
            if (Particles(owner, system) > before) return steps;
            // Taken again each step, so a burst is a rise against the step just before, even if
            // some particles have gone in between.
            before = Particles(owner, system);
        }
        // No burst in 200 steps counts as stopped.
        return -1;
    }

    CInstance* m_Player = nullptr;
    CInstance* m_Owner = nullptr;
};

TEST_F(Effects, SmokeIsMadeBehindAndInFrontOfItsOwner)
{
    // The arguments are the on switch, the bound for new waits and the wait in progress, as the
    // three checks below show.
    On(m_Owner, Script::scr_part_smoking_init, {1, 8, 3});
    EXPECT_EQ(GetReal(m_Owner, VAR(is_smoking)), 1);
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_is_smoking_init)), 8);
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_is_smoking)), 3);
    ASSERT_NE(System(m_Owner, VAR(part_smoking_bg)), nullptr);
    ASSERT_NE(System(m_Owner, VAR(part_smoking_fg)), nullptr);
    // A larger depth is drawn earlier, so with the owner at 50 the system at 51 lies behind it and
    // the one at 49 in front.
    EXPECT_EQ(System(m_Owner, VAR(part_smoking_bg))->depth, 51);
    EXPECT_EQ(System(m_Owner, VAR(part_smoking_fg))->depth, 49);
    EXPECT_EQ(GetReal(m_Owner, VAR(part_smoking_bg_emitter1)), 0) << "the first emitter of a new system";
    const CParticleType* behind = Type(m_Owner, VAR(part_smoking_bg_particle1));
    const CParticleType* front = Type(m_Owner, VAR(part_smoking_fg_particle1));
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_NE(behind, front);
    EXPECT_EQ(behind->sprite, Sprite::fx_smoke_001_001);
    // The smoke behind grows as it rises and the smoke in front shrinks.
    EXPECT_FLOAT_EQ(behind->sizeIncrement, 0.001f);
    EXPECT_FLOAT_EQ(front->sizeIncrement, -0.002f);
    // The scale is drawn at random between 0.95 and 1, and the smoke behind takes three quarters
    // of it.
    EXPECT_GE(behind->xScale, 0.95f * 0.75f);
    EXPECT_LE(behind->xScale, 0.75f);
    EXPECT_GE(front->yScale, 0.95f);
    // These are greys with three equal channels: 4210752 is 64 in each and 12632256 is 192 in
    // each, so the smoke behind starts darker.
    EXPECT_EQ(behind->colour[0], 4210752);
    EXPECT_EQ(front->colour[0], 12632256);
    EXPECT_EQ(behind->lifeMin, 100);
    EXPECT_EQ(behind->lifeMax, 400);
    EXPECT_FLOAT_EQ(front->alpha2, 0.9f);
}

TEST_F(Effects, SmokeBurstsWhenItsWaitRunsOutAndEachLevelStretchesTheWait)
{
    // A wait of 0 makes the first exe burst at once, and the new wait is then 1.
    On(m_Owner, Script::scr_part_smoking_init, {1, 1, 0});
    Set(m_Owner, VAR(timer_is_smoking_freq), 50);
    On(m_Owner, Script::scr_part_smoking_exe);
    EXPECT_EQ(Particles(m_Owner, VAR(part_smoking_bg)), 5);
    EXPECT_EQ(Particles(m_Owner, VAR(part_smoking_fg)), 1);
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_is_smoking)), 1);
    const struct
    {
        const char* level;
        // On HIGH the wait of 1 is used up in one step, on MED in four and on LOW in ten, and the
        // burst comes on the step after: 2, 5 and 11.
        int32_t steps;
    } levels[] = {{"HIGH", 2}, {"MED", 5}, {"LOW", 11}};
    for (const auto& l : levels)
    {
        SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), l.level);
        EXPECT_EQ(StepsBetweenBursts(m_Owner, Script::scr_part_smoking_exe, VAR(part_smoking_bg)), l.steps)
            << l.level;
    }
    // A level that is none of the three takes nothing off the wait, so it never runs out.
    SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "ULTRA");
    EXPECT_EQ(StepsBetweenBursts(m_Owner, Script::scr_part_smoking_exe, VAR(part_smoking_bg)), -1)
        << "an unknown level stops the smoke";

    // The ground fire's smoke keeps its pace on every level.
    CInstance* fire = Owner(Object::obj_fx_fire_001);
    On(fire, Script::scr_part_smoking_init, {1, 1, 0});
    Set(fire, VAR(timer_is_smoking_freq), 10);
    SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "LOW");
    // Makes the first burst, so that the counting below starts from a fresh wait.
    On(fire, Script::scr_part_smoking_exe);
    // Two steps on LOW is the pace other owners have only on HIGH.
    EXPECT_EQ(StepsBetweenBursts(fire, Script::scr_part_smoking_exe, VAR(part_smoking_bg)), 2);

    Set(m_Owner, VAR(is_smoking), 0);
    // The wait has run out, so a burst would be due if the smoke were on.
    Set(m_Owner, VAR(timer_is_smoking), 0);
    const int32_t before = Particles(m_Owner, VAR(part_smoking_bg));
    On(m_Owner, Script::scr_part_smoking_exe);
    EXPECT_EQ(Particles(m_Owner, VAR(part_smoking_bg)), before) << "switched off";
}

TEST_F(Effects, SmokeTakesTheOwnersRectangleAndAnUnseenOwnerPuffsOneTimeInFour)
{
    On(m_Owner, Script::scr_part_smoking_init, {1, 5, 0});
    Set(m_Owner, VAR(timer_is_smoking_freq), 5);
    Set(m_Owner, VAR(visible), 0);
    // New wait 4; behind: distribution, then the unseen draw that lets it puff; in front: one that does not.
    QueueRolls({4, 1, 3, 0, 2});
    On(m_Owner, Script::scr_part_smoking_exe);
    EXPECT_EQ(Particles(m_Owner, VAR(part_smoking_bg)), 1);
    EXPECT_EQ(Particles(m_Owner, VAR(part_smoking_fg)), 0);
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_is_smoking)), 4);
    // The emitter's handle is an index into its own system's list, not a number valid across
    // systems.
    const CParticleEmitter* emitter =
        System(m_Owner, VAR(part_smoking_bg))->emitters[Handle(m_Owner, VAR(part_smoking_bg_emitter1))];
    EXPECT_EQ(emitter->xMin, 80);
    EXPECT_EQ(emitter->xMax, 120);
    EXPECT_EQ(emitter->yMin, 150);
    EXPECT_EQ(emitter->yMax, 200);
    // This is the second queued roll.
    EXPECT_EQ(emitter->distribution, 1);
    // The type was made with 1.5; the burst has replaced that by the owner's part_fx_size_max.
    EXPECT_FLOAT_EQ(Type(m_Owner, VAR(part_smoking_bg_particle1))->sizeMax, 1);
}

TEST_F(Effects, ARampageBlackensSmokeUntilTheStepAfterItEnds)
{
    // A wait of 10 keeps bursts away, so the colour must follow the rampage on every exe and not
    // only when smoke is made.
    On(m_Owner, Script::scr_part_smoking_init, {1, 5, 10});
    Set(m_Player, VAR(is_rampaging), 1);
    On(m_Owner, Script::scr_part_smoking_exe);
    EXPECT_EQ(Type(m_Owner, VAR(part_smoking_bg_particle1))->colour[0], 0);
    EXPECT_EQ(Type(m_Owner, VAR(part_smoking_fg_particle1))->colour[0], 0);
    Set(m_Player, VAR(is_rampaging), 0);
    On(m_Owner, Script::scr_part_smoking_exe);
    // The two types have to get back their own greys, not one shared colour.
    EXPECT_EQ(Type(m_Owner, VAR(part_smoking_bg_particle1))->colour[0], 4210752);
    EXPECT_EQ(Type(m_Owner, VAR(part_smoking_fg_particle1))->colour[0], 12632256);
}

TEST_F(Effects, PauseFreezesVisibilityHidesAndOnlyASeenRunningOwnerResumes)
{
    // Switched off, since pause works on the systems whether or not the smoke is burning.
    On(m_Owner, Script::scr_part_smoking_init, {0, 0, 0});
    CParticleSystem* behind = System(m_Owner, VAR(part_smoking_bg));
    CParticleSystem* front = System(m_Owner, VAR(part_smoking_fg));
    const auto pause = [&] { On(m_Owner, Script::scr_part_smoking_pause); };
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    pause();
    EXPECT_EQ(behind->automaticUpdate, 0);
    EXPECT_EQ(front->automaticUpdate, 0);
    EXPECT_EQ(behind->automaticDraw, 1) << "frozen but still drawn";
    // Hidden before the game runs on, so the next call meets an owner that is unseen while nothing
    // is paused.
    Set(m_Owner, VAR(visible), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    pause();
    EXPECT_EQ(behind->automaticUpdate, 0) << "still frozen while unseen";
    EXPECT_EQ(behind->automaticDraw, 0);
    // Only now are both conditions met, seen and not paused, and updating and drawing come back
    // together.
    Set(m_Owner, VAR(visible), 1);
    pause();
    EXPECT_EQ(behind->automaticUpdate, 1);
    EXPECT_EQ(front->automaticDraw, 1);
    // Hiding alone stops the drawing. Updating, once on, is stopped by the pause and not by this.
    Set(m_Owner, VAR(visible), 0);
    pause();
    EXPECT_EQ(behind->automaticUpdate, 1) << "hidden but still rising";
    EXPECT_EQ(behind->automaticDraw, 0);

    // The systems are hidden at this point, so if pause did act before the spawn, the visible
    // owner would switch the drawing on again.
    Set(m_Owner, VAR(has_spawned), 0);
    Set(m_Owner, VAR(visible), 1);
    pause();
    EXPECT_EQ(behind->automaticDraw, 0) << "nothing before the spawn";
    On(m_Owner, Script::scr_part_smoking_del);
    EXPECT_TRUE(ParticleSystem_Exists(Handle(m_Owner, VAR(part_smoking_bg)))) << "del before the spawn keeps them";
    Set(m_Owner, VAR(has_spawned), 1);
    // Kept in a local to compare with the owner's variable once the system is gone.
    const int32_t handle = Handle(m_Owner, VAR(part_smoking_bg));
    On(m_Owner, Script::scr_part_smoking_del);
    EXPECT_FALSE(ParticleSystem_Exists(handle));
    EXPECT_FALSE(ParticleSystem_Exists(Handle(m_Owner, VAR(part_smoking_fg))));
    EXPECT_EQ(Handle(m_Owner, VAR(part_smoking_bg)), handle) << "the handles keep their numbers";
    // The variables now hold numbers of destroyed systems, and neither script may fail on them.
    On(m_Owner, Script::scr_part_smoking_pause);
    On(m_Owner, Script::scr_part_smoking_del);
}

TEST_F(Effects, FireBurnsInFrontWithAGlowOverEverything)
{
    On(m_Owner, Script::scr_part_burning_init, {1, 4, 0});
    EXPECT_EQ(GetReal(m_Owner, VAR(sfx_is_burning)), TARGET_NOONE);
    // Two in front of the owner, and so also in front of the smoke at 49.
    EXPECT_EQ(System(m_Owner, VAR(part_burning_fg))->depth, 48);
    // A fixed depth that does not follow the owner's 50.
    EXPECT_EQ(System(m_Owner, VAR(part_burning_fg_glow))->depth, -100);
    const CParticleType* flames = Type(m_Owner, VAR(part_burning_fg_particle1));
    const CParticleType* glow = Type(m_Owner, VAR(part_burning_fg_particle1_glow));
    EXPECT_EQ(flames->sprite, Sprite::sprite57);
    EXPECT_EQ(flames->animate, 1);
    EXPECT_EQ(flames->stretch, 1);
    EXPECT_EQ(glow->sprite, Sprite::sprite59);
    EXPECT_EQ(flames->additive, 1);
    // The y scale may be flipped to a negative value at random, so only its size is checked.
    EXPECT_GE(std::abs(flames->yScale), 0.38f);
    EXPECT_LE(std::abs(flames->yScale), 0.5f);
    EXPECT_GE(std::abs(glow->yScale), 0.75f);

    Set(m_Owner, VAR(timer_is_burning_freq), 3);
    // The sign makes the owner mirrored. The flames take it over in their growth, while the glow
    // keeps growing.
    Set(m_Owner, VAR(image_xscale), -2);
    QueueRolls({2, 1, 100}); // new wait, flame distribution, no spark
    On(m_Owner, Script::scr_part_burning_exe);
    EXPECT_EQ(Particles(m_Owner, VAR(part_burning_fg)), 2);
    EXPECT_EQ(Particles(m_Owner, VAR(part_burning_fg_glow)), 1);
    EXPECT_FLOAT_EQ(flames->sizeIncrement, -0.002f) << "a mirrored owner's flames shrink";
    EXPECT_FLOAT_EQ(glow->sizeIncrement, 0.004f);
    // Taken from the owner's part_fx_size_min_glow; the type was made with 0.5.
    EXPECT_FLOAT_EQ(glow->sizeMin, 1);
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_is_burning)), 2);

    Set(m_Owner, VAR(visible), 0);
    // Due again, so the missing flames come from the owner being unseen and not from the wait.
    Set(m_Owner, VAR(timer_is_burning), 0);
    QueueRolls({2, 1, 100});
    On(m_Owner, Script::scr_part_burning_exe);
    EXPECT_EQ(Particles(m_Owner, VAR(part_burning_fg)), 2) << "unseen: no flames";
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_is_burning)), 2) << "but the wait still restarts";
}

TEST_F(Effects, BurningOwnersAddSparksToEveryForegroundUpToTheLevelsCap)
{
    // Sparks live in the foregrounds' systems, not in the burning owner's, so their place comes
    // from the owner and their count from the foreground.
    CInstance* foregrounds[] = {Create(Object::obj_fg_draw_001), Create(Object::obj_fg_draw_001)};
    for (CInstance* fg : foregrounds)
    {
        On(fg, Script::scr_part_sparks_init);
        Set(fg, VAR(has_spawned), 1);
    }
    On(m_Owner, Script::scr_part_burning_init, {1, 1, 0});
    Set(m_Owner, VAR(timer_is_burning_freq), 1);
    // New wait 1, distribution 0, then 24, a roll that lets the sparks come, and an x and y for
    // each foreground: (90, 180) and (110, 160). Both points lie inside the owner's rectangle.
    QueueRolls({1, 0, 24, 90, 180, 110, 160});
    On(m_Owner, Script::scr_part_burning_exe);
    // Collected in a set, because which foreground is served first is not part of the rule.
    std::set<std::pair<float, float>> at;
    for (CInstance* fg : foregrounds)
    {
        ASSERT_EQ(Particles(fg, VAR(part_sparks)), 1);
        const CParticle& spark = System(fg, VAR(part_sparks))->particles[0];
        at.insert({spark.x, spark.y});
    }
    EXPECT_EQ(at, (std::set<std::pair<float, float>>{{90, 180}, {110, 160}})) << "one each, in the owner's rectangle";

    // The sparks follow the global flag, while the smoke and the missile's fire are tested with
    // the monster's own variable.
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    Set(m_Owner, VAR(timer_is_burning), 0);
    QueueRolls({1, 0, 0});
    On(m_Owner, Script::scr_part_burning_exe);
    const CParticleType* sparks = Type(foregrounds[0], VAR(part_sparks_particle1));
    EXPECT_EQ(sparks->colour[0], 0) << "a rampage blackens every owner's sparks";
    EXPECT_EQ(sparks->additive, 0);
    // Twice the width the type is made with, 0.1.
    EXPECT_FLOAT_EQ(sparks->xScale, 0.2f);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);

    SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "LOW");
    const int32_t before = Particles(foregrounds[0], VAR(part_sparks));
    // Ten tries with a roll of 0, which did bring a spark on HIGH.
    for (int32_t i = 0; i < 10; ++i)
    {
        Set(m_Owner, VAR(timer_is_burning), 0);
        QueueRolls({1, 0, 0});
        On(m_Owner, Script::scr_part_burning_exe);
    }
    EXPECT_EQ(Particles(foregrounds[0], VAR(part_sparks)), before) << "no sparks on the lowest level";
    // The yellow comes back even though this level makes no spark, so the tint is restored apart
    // from the spark making.
    EXPECT_EQ(Type(foregrounds[0], VAR(part_sparks_particle1))->colour[0], 65535);
}

TEST_F(Effects, AHomingMissilesFireTurnsBlackWhileTheMonsterRampages)
{
    CInstance* missile = Owner(Object::obj_magic_homing_001);
    // A wait of 5 keeps bursts away, so only the tint can change the type.
    On(missile, Script::scr_part_burning_init, {1, 0, 5});
    Set(m_Player, VAR(is_rampaging), 1);
    On(missile, Script::scr_part_burning_exe);
    EXPECT_EQ(Type(missile, VAR(part_burning_fg_particle1))->colour[0], 0);
    // Additive drawing has to go off with the black, since adding black to the picture changes
    // nothing and the fire would vanish.
    EXPECT_EQ(Type(missile, VAR(part_burning_fg_particle1))->additive, 0);
    EXPECT_EQ(Type(missile, VAR(part_burning_fg_particle1_glow))->colour[0], 0);
    // Made while the monster rampages, so the house's fire meets the same condition as the
    // missile's.
    On(m_Owner, Script::scr_part_burning_init, {1, 0, 5});
    On(m_Owner, Script::scr_part_burning_exe);
    EXPECT_EQ(Type(m_Owner, VAR(part_burning_fg_particle1))->colour[0], 65535) << "other fires keep their colours";
    Set(m_Player, VAR(is_rampaging), 0);
    On(missile, Script::scr_part_burning_exe);
    EXPECT_EQ(Type(missile, VAR(part_burning_fg_particle1))->colour[0], 65535);
    // The flames return to yellow and the glow to red, each to its own first colour.
    EXPECT_EQ(Type(missile, VAR(part_burning_fg_particle1_glow))->colour[0], 255);
    EXPECT_EQ(Type(missile, VAR(part_burning_fg_particle1))->additive, 1);
}

TEST_F(Effects, EachAuraShowsOnlyWithItsOwnBonus)
{
    const struct
    {
        int32_t init, exe;
        const VariableSlotRecord* system;
    } auras[] = {{Script::scr_part_damage_increase_init, Script::scr_part_damage_increase_exe,
                  &VAR(part_damage_increase)},
                 {Script::scr_part_defense_increase_init, Script::scr_part_defense_increase_exe,
                  &VAR(part_defense_increase)},
                 {Script::scr_part_damage_defense_init, Script::scr_part_damage_defense_exe,
                  &VAR(part_damage_defense)}};
    for (const auto& a : auras)
        On(m_Owner, a.init, {0, 0, 0});
    // Red is the lowest byte of a colour, so these are magenta, green and blue, each at full
    // strength.
    EXPECT_EQ(Type(m_Owner, VAR(part_damage_increase_particle1))->colour[0], 16711935);
    EXPECT_EQ(Type(m_Owner, VAR(part_defense_increase_particle1))->colour[0], 65280);
    EXPECT_EQ(Type(m_Owner, VAR(part_damage_defense_particle1))->colour[0], 16711680);
    EXPECT_EQ(System(m_Owner, VAR(part_damage_increase))->depth, 49);
    const struct
    {
        double damage, defence;
        int32_t shown; // index of the aura that shows, -1 none
    } cases[] = {{2, 1, 0}, {1, 0.5, 1}, {2, 0.5, 2}, {1, 1, -1}, {1, 1.5, -1}, {2, 1.5, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.damage << " " << c.defence);
        SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), c.damage);
        SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), c.defence);
        // Particles from earlier cases stay in the systems, so each case counts what is added and
        // not the total.
        int32_t before[3];
        for (int32_t i = 0; i < 3; ++i)
            before[i] = Particles(m_Owner, *auras[i].system);
        // All three exe scripts run in every step, as each must decide for itself whether it is
        // the one to show. The arguments describe a length of 1000, because a length of 0 would
        // give empty bursts even to the right one.
        for (int32_t step = 0; step < 4; ++step)
            for (const auto& a : auras)
                On(m_Owner, a.exe, {0, 1000, 0, 0});
        for (int32_t i = 0; i < 3; ++i)
            if (i == c.shown)
                EXPECT_GE(Particles(m_Owner, *auras[i].system), before[i] + 2) << i;
            else
                EXPECT_EQ(Particles(m_Owner, *auras[i].system), before[i]) << i;
    }
}

TEST_F(Effects, AnAuraFollowsItsRectangleIsEmptyForAPointAndGoesAtGameOver)
{
    On(m_Owner, Script::scr_part_damage_increase_init, {0, 0, 0});
    SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 2);
    // The arguments are left, right, top and bottom, and they are stored on the owner as its new
    // emission rectangle.
    On(m_Owner, Script::scr_part_damage_increase_exe, {10, 20, 30, 40});
    EXPECT_EQ(GetReal(m_Owner, VAR(part_fx_region_left)), 10);
    EXPECT_EQ(GetReal(m_Owner, VAR(part_fx_region_bottom)), 40);
    EXPECT_EQ(Particles(m_Owner, VAR(part_damage_increase)), 1) << "a tiny strength still makes one";

    Set(m_Owner, VAR(visible), 0);
    // Due again, so only the owner being unseen holds the burst back.
    Set(m_Owner, VAR(timer_damage_increase), 0);
    On(m_Owner, Script::scr_part_damage_increase_exe, {500, 600, 700, 800});
    EXPECT_EQ(GetReal(m_Owner, VAR(part_fx_region_left)), 10) << "unseen: nothing changes";
    EXPECT_EQ(Particles(m_Owner, VAR(part_damage_increase)), 1);

    Set(m_Owner, VAR(visible), 1);
    // Left equals top and right equals bottom, so the measure from (5, 9) to (5, 9) is 0 although
    // the rectangle itself is 4 by 4.
    for (int32_t i = 0; i < 4; ++i)
        On(m_Owner, Script::scr_part_damage_increase_exe, {5, 9, 5, 9});
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_damage_increase_freq)), 0);
    EXPECT_EQ(Particles(m_Owner, VAR(part_damage_increase)), 1) << "a point gives empty bursts";

    // Kept in a local so the slot can be recognised when another owner gets it.
    const int32_t handle = Handle(m_Owner, VAR(part_damage_increase));
    // No bonus and an unseen owner would each stop the script early at other times; game over
    // still has to destroy the system.
    SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Set(m_Owner, VAR(visible), 0);
    On(m_Owner, Script::scr_part_damage_increase_exe, {0, 1, 0, 1});
    EXPECT_FALSE(ParticleSystem_Exists(handle));
    // A system made later in the same slot is someone else's.
    CInstance* other = Owner(Object::obj_knight_001);
    On(other, Script::scr_part_smoking_init, {0, 0, 0});
    // The rest proves something only if the slot really was handed on, so the test stops here when
    // it was not.
    ASSERT_EQ(Handle(other, VAR(part_smoking_bg)), handle);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
    // The bonus and the visibility are back, so the first owner would emit into its old number if
    // it still took that system for its own.
    SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 2);
    Set(m_Owner, VAR(visible), 1);
    On(m_Owner, Script::scr_part_damage_increase_exe, {0, 1000, 0, 0});
    On(m_Owner, Script::scr_part_damage_increase_exe, {0, 1000, 0, 0});
    On(m_Owner, Script::scr_part_damage_increase_del);
    EXPECT_TRUE(ParticleSystem_Exists(handle));
    // The smoke's own exe never ran, so any particle here would come from the aura of the former
    // owner.
    EXPECT_EQ(Particles(other, VAR(part_smoking_bg)), 0);
}

TEST_F(Effects, DebrisSparksAndTheStreakAreMadeAsTheirOwnersUseThem)
{
    m_Owner->SetSpriteIndex(Sprite::spr_debris_wood_25); // a 24-pixel box around the origin
    On(m_Owner, Script::scr_part_debris_init);
    CParticleSystem* debris = System(m_Owner, VAR(part_debris));
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->depth, -10);
    const CParticleEmitter* region = debris->emitters[Handle(m_Owner, VAR(part_debris_emitter1))];
    const double width = GetReal(m_Owner, VAR(bbox_right)) - GetReal(m_Owner, VAR(bbox_left));
    const double height = GetReal(m_Owner, VAR(bbox_bottom)) - GetReal(m_Owner, VAR(bbox_top));
    // An empty box would make both sides of the checks below equal for no good reason.
    ASSERT_GT(width, 20);
    // The region is the middle half of the box across, about 94 to 106 for a 24-pixel box at x
    // 100, and reaches from the owner's y up by the full height.
    EXPECT_FLOAT_EQ(region->xMin, float(100 - width * 0.25));
    EXPECT_FLOAT_EQ(region->xMax, float(100 + width * 0.25));
    EXPECT_FLOAT_EQ(region->yMin, float(200 - height));
    EXPECT_FLOAT_EQ(region->yMax, 200);
    EXPECT_EQ(region->shape, 1);
    EXPECT_EQ(region->distribution, 1);
    const CParticleType* splinter = Type(m_Owner, VAR(part_debris_particle1));
    EXPECT_EQ(splinter->sprite, Sprite::spr_debris_wood_25);
    EXPECT_EQ(splinter->random, 1);
    EXPECT_FLOAT_EQ(splinter->gravityAmount, 0.75f);
    // For the debris the tint comes from the pause script and the global flag, and it works on the
    // type that already exists.
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    On(m_Owner, Script::scr_part_debris_pause);
    EXPECT_EQ(splinter->colour[0], 0);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    On(m_Owner, Script::scr_part_debris_pause);
    EXPECT_EQ(splinter->colour[0], 16777215);

    CInstance* fg = Owner(Object::obj_fg_draw_001);
    On(fg, Script::scr_part_sparks_init);
    EXPECT_EQ(System(fg, VAR(part_sparks))->depth, 0);
    const CParticleType* spark = Type(fg, VAR(part_sparks_particle1));
    // With no sprite set, the spark is drawn as one of the engine's built-in shapes.
    EXPECT_EQ(spark->sprite, -1);
    EXPECT_EQ(spark->shape, 3);
    EXPECT_EQ(spark->lifeMax, 800);
    On(fg, Script::scr_part_sparks_del);
    EXPECT_FALSE(ParticleSystem_Exists(Handle(fg, VAR(part_sparks))));

    On(m_Player, Script::scr_part_fennQuill_init);
    // Far behind the stage's entities, whose depth here is 50.
    EXPECT_EQ(System(m_Player, VAR(part_fennQuill))->depth, 5000);
    const CParticleType* streak = Type(m_Player, VAR(part_fennQuill_particle1));
    EXPECT_EQ(streak->sprite, Sprite::spr_fenn_001);
    EXPECT_EQ(streak->lifeMin, 60);
    EXPECT_EQ(streak->lifeMax, 60);
    // The second of three colours, plain red at 200 and darker than the first.
    EXPECT_EQ(streak->colour[1], 200);
    EXPECT_FLOAT_EQ(streak->yScale, 0.1f);
}

// Every setting of every effect's particle type as it is made, row by row; the scales that are drawn at
// random are checked against their ranges (a flipped y scale by its size). A shape type keeps the engine's
// sprite flags, so those are checked only where a sprite is set.
TEST_F(Effects, EveryParticleTypeIsMadeWithItsOwnSettings)
{
    // The middle colours put 180 into the channels the aura uses: red and blue, green, or blue
    // alone. In numbers they are 11796660, 46080 and 11796480.
    const double magentaMid = 180 + 180 * 65536.0, greenMid = 180 * 256.0, blueMid = 180 * 65536.0;
    const struct
    {
        const char* name;
        int32_t init;
        const VariableSlotRecord* type;
        // A row with a sprite has shape -1, which is not compared; a row with sprite -1 has its
        // three sprite flags skipped instead.
        int32_t sprite, animate, stretch, random, shape;
        // Minimum, maximum, increment and wiggle, the order that speed, direction and orientation
        // also follow.
        float size[4];
        // Two ends of a range, not two values; they are equal where nothing is drawn at random.
        float xScale[2], yScale[2];
        // With mode 0 only the first colour is compared, with the others all three.
        int32_t colourMode;
        double colour[3];
        // Gravity is an amount followed by a direction in degrees, and 270 points down.
        float alpha[3], speed[4], direction[4], gravity[2], orientation[4];
        int32_t relative, additive, life[2];
    } rows[] = {
        {"smoke behind", Script::scr_part_smoking_init, &VAR(part_smoking_bg_particle1), Sprite::fx_smoke_001_001,
         0, 0, 0, -1, {1, 1.5f, 0.001f, 0}, {0.7125f, 0.75f}, {0.7125f, 0.75f}, 2, {4210752, 4210752, 0},
         {0.25f, 0.9f, 0}, {1, 2, -0.001f, 0}, {80, 100, 0, 0}, {0.001f, 270}, {0, 20, 1, 0}, 0, 0, {100, 400}},
        {"smoke in front", Script::scr_part_smoking_init, &VAR(part_smoking_fg_particle1),
         Sprite::fx_smoke_001_001, 0, 0, 0, -1, {0.75f, 1.5f, -0.002f, 0}, {0.95f, 1}, {0.95f, 1}, 2,
         {12632256, 4210752, 4210752}, {0.25f, 0.9f, 0}, {1, 2, -0.001f, 0}, {80, 100, 0, 0}, {0.001f, 270},
         {0, 20, 1, 0}, 0, 0, {100, 400}},
        {"flames", Script::scr_part_burning_init, &VAR(part_burning_fg_particle1), Sprite::sprite57, 1, 1, 0, -1,
         {0.005f, 0.5f, 0.02f, 0}, {0.38f, 0.5f}, {0.38f, 0.5f}, 2, {65535, 4235519, 255}, {1, 0.5f, 0.1f},
         {0.01f, 0.05f, 0, 0}, {-90, -90, 0, 0}, {0, 270}, {-90, -90, 0, 0}, 0, 1, {20, 40}},
        {"glow", Script::scr_part_burning_init, &VAR(part_burning_fg_particle1_glow), Sprite::sprite59, 0, 0, 0, -1,
         {0.5f, 2.5f, 0.01f, 0}, {0.75f, 1}, {0.75f, 1}, 2, {255, 255, 255}, {0.05f, 0.03f, 0}, {0, 0, 0, 0},
         {-90, -90, 0, 0}, {0, 270}, {-90, -90, 0, 0}, 0, 1, {40, 80}},
        {"damage aura", Script::scr_part_damage_increase_init, &VAR(part_damage_increase_particle1), -1, 0, 0, 0,
         1, {0.025f, 0.25f, -0.01f, 0}, {1, 1}, {1, 1}, 2, {16711935, magentaMid, 8388736}, {1, 1, 1},
         {0.4f, 1.5f, 0.1f, 0}, {90, 90, 0, 0}, {0, 270}, {0, 0, 0, 0}, 1, 1, {10, 30}},
        {"defence aura", Script::scr_part_defense_increase_init, &VAR(part_defense_increase_particle1), -1, 0, 0,
         0, 1, {0.025f, 0.25f, -0.01f, 0}, {1, 1}, {1, 1}, 2, {65280, greenMid, 32768}, {1, 1, 1},
         {0.4f, 1.5f, 0.1f, 0}, {90, 90, 0, 0}, {0, 270}, {0, 0, 0, 0}, 1, 1, {10, 30}},
        {"both aura", Script::scr_part_damage_defense_init, &VAR(part_damage_defense_particle1), -1, 0, 0, 0, 1,
         {0.025f, 0.25f, -0.01f, 0}, {1, 1}, {1, 1}, 2, {16711680, blueMid, 8388608}, {1, 1, 1},
         {0.4f, 1.5f, 0.1f, 0}, {90, 90, 0, 0}, {0, 270}, {0, 0, 0, 0}, 1, 1, {10, 30}},
        {"debris", Script::scr_part_debris_init, &VAR(part_debris_particle1), Sprite::spr_debris_wood_25, 0, 0, 1,
         -1, {0.25f, 0.5f, 0, 0}, {1, 1}, {1, 1}, 0, {16777215, 0, 0}, {1, 1, 0}, {10, 15, -0.05f, 0},
         {70, 110, 0, 0}, {0.75f, 270}, {0, 359, 2, 0}, 0, 0, {40, 80}},
        {"sparks", Script::scr_part_sparks_init, &VAR(part_sparks_particle1), -1, 0, 0, 0, 3, {0.5f, 1, 0, 0},
         {0.1f, 0.1f}, {0.25f, 0.25f}, 2, {65535, 33023, 255}, {1, 1, 0}, {0.1f, 1, 0, 0}, {40, 140, -0.1f, 0},
         {0, 270}, {0, 359, -1, 0}, 1, 1, {400, 800}},
        {"streak", Script::scr_part_fennQuill_init, &VAR(part_fennQuill_particle1), Sprite::spr_fenn_001, 0, 0, 0,
         -1, {16, 20, 0, 0}, {1, 1}, {0.1f, 0.1f}, 2, {255, 200, 128}, {1, 1, 1}, {50, 100, 0, 0},
         {180, 180, 0, 0}, {0, 270}, {0, 0, 0, 0}, 1, 1, {60, 60}},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        // A new owner for each row, so no handle from an earlier init can be mistaken for this
        // one's.
        CInstance* owner = Owner(Object::obj_house_001);
        // All the inits get three zeros here, including those that other tests call without
        // arguments.
        On(owner, r.init, {0, 0, 0});
        const CParticleType* t = Type(owner, *r.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->sprite, r.sprite);
        if (r.sprite < 0)
            EXPECT_EQ(t->shape, r.shape);
        else
        {
            EXPECT_EQ(t->animate, r.animate);
            EXPECT_EQ(t->stretch, r.stretch);
            EXPECT_EQ(t->random, r.random);
        }
        EXPECT_FLOAT_EQ(t->sizeMin, r.size[0]);
        EXPECT_FLOAT_EQ(t->sizeMax, r.size[1]);
        EXPECT_FLOAT_EQ(t->sizeIncrement, r.size[2]);
        EXPECT_FLOAT_EQ(t->sizeWiggle, r.size[3]);
        // The small slack allows for float rounding at the ends of the range, as in 0.95 * 0.75.
        EXPECT_GE(t->xScale, r.xScale[0] - 1e-6f);
        EXPECT_LE(t->xScale, r.xScale[1] + 1e-6f);
        EXPECT_GE(std::abs(t->yScale), r.yScale[0] - 1e-6f);
        EXPECT_LE(std::abs(t->yScale), r.yScale[1] + 1e-6f);
        EXPECT_EQ(t->colourMode, r.colourMode);
        for (int32_t i = 0; i < (r.colourMode == 0 ? 1 : 3); ++i)
            EXPECT_EQ(t->colour[i], r.colour[i]) << "colour " << i;
        EXPECT_FLOAT_EQ(t->alpha1, r.alpha[0]);
        EXPECT_FLOAT_EQ(t->alpha2, r.alpha[1]);
        EXPECT_FLOAT_EQ(t->alpha3, r.alpha[2]);
        // Both arrays must keep the same order, because a failure names only the index: 0 to 3
        // speed, 4 to 7 direction, 8 and 9 gravity, 10 to 13 orientation.
        const float got[] = {t->speedMin,       t->speedMax,         t->speedIncrement,       t->speedWiggle,
                             t->directionMin,   t->directionMax,     t->directionIncrement,   t->directionWiggle,
                             t->gravityAmount,  t->gravityDirection, t->orientationMin,       t->orientationMax,
                             t->orientationIncrement, t->orientationWiggle};
        const float want[] = {r.speed[0],       r.speed[1],       r.speed[2],       r.speed[3],
                              r.direction[0],   r.direction[1],   r.direction[2],   r.direction[3],
                              r.gravity[0],     r.gravity[1],     r.orientation[0], r.orientation[1],
                              r.orientation[2], r.orientation[3]};
        for (size_t i = 0; i < std::size(got); ++i)
            EXPECT_FLOAT_EQ(got[i], want[i]) << "motion setting " << i;
        EXPECT_EQ(t->orientationRelative, r.relative);
        EXPECT_EQ(t->additive, r.additive);
        EXPECT_EQ(t->lifeMin, r.life[0]);
        EXPECT_EQ(t->lifeMax, r.life[1]);
    }
}

// The aura's strength measures the distance from (left, right) to (top, bottom), in that argument order, and
// the wait bound is forced to 0 whenever the aura shows.
TEST_F(Effects, TheAurasStrengthComesFromItsArgumentsInTheirOwnOrder)
{
    // The bound of 9 and the wait of 3 differ from what the exe leaves, so both effects on them
    // can be seen.
    On(m_Owner, Script::scr_part_defense_increase_init, {0, 9, 3});
    SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 0.5);
    On(m_Owner, Script::scr_part_defense_increase_exe, {10, 20, 40, 60});
    // The differences are 30 and 40, so the distance is 50 and the measure 0.005. Taking the
    // arguments as corners (10, 40) and (20, 60) would give about 22.4 instead.
    const double measure = 50 * 0.0001; // from (10, 20) to (40, 60)
    EXPECT_DOUBLE_EQ(GetReal(m_Owner, VAR(timer_defense_mod)), measure);
    // The sixth power makes this tiny, about 1.6e-14 for a measure of 0.005.
    EXPECT_DOUBLE_EQ(GetReal(m_Owner, VAR(timer_defense_increase_freq)), std::pow(measure, 6));
    // The init had set this to 9.
    EXPECT_EQ(GetReal(m_Owner, VAR(timer_defense_increase_init)), 0);
    // On HIGH one step takes 1 off the wait of 3.
    EXPECT_DOUBLE_EQ(GetReal(m_Owner, VAR(timer_defense_increase)), 2) << "a wait in progress counts down";
    SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "MED");
    On(m_Owner, Script::scr_part_defense_increase_exe, {10, 20, 40, 60});
    // On MED one step takes only a quarter off, so 2 becomes 1.75.
    EXPECT_DOUBLE_EQ(GetReal(m_Owner, VAR(timer_defense_increase)), 1.75);
}
