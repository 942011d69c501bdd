// The priestess's shield bubble as the player meets it: a glowing circle on the ground that follows her,
// keeps her invincible, protects whatever stands inside it, shrinks with every hit it absorbs, and fades
// away when its health is gone, its priestess is gone or the stage ends.
#include "tests/GameBuildings/BuildingsWorld.h"

#include "Files/Run/Run_Room.h"

#include <string>
#include <vector>

using namespace Game;

class ShieldTest : public BuildingsWorld
{
protected:
    void SetUp() override
    {
        BuildingsWorld::SetUp();
        RecordScript(Script::scr_audio_play, "scr_audio_play", 5);
        SetGlobal(VAR(SPEED_MOD), 1);
        FrameworkWorld::Run(Script::TweenVTS_Init);
        m_Priestess = Unit(kX, kGround - 40);
    }
    CInstance* Unit(double x, double y)
    {
        CInstance* unit = Run_Room->CreateInstance(float(x), float(y), Object::obj_peasant_001);
        // Not spawned, as its Create leaves it: its Destroy has no effects to free.
        Set(unit, VAR(has_spawned), 0);
        Set(unit, VAR(is_in_magic_shield), 0);
        Set(unit, VAR(is_invincible), 0);
        Set(unit, VAR(is_hit), 1);
        return unit;
    }
    void TearDown() override
    {
        // Activations asked for outside a frame stay queued: they name this test's instances.
        g_ActivationQueue.Clear();
        BuildingsWorld::TearDown();
    }
    // What the priestess does when she casts.
    CInstance* Cast()
    {
        CInstance* bubble = Create(Object::obj_magic_shield_001, kX, kGround - 40);
        Set(bubble, VAR(my_parent), m_Priestess->m_ID);
        Set(m_Priestess, VAR(is_invincible), 1);
        Set(m_Priestess, VAR(is_in_magic_shield), 1);
        return bubble;
    }
    // One frame for the bubble: the shared tweener's Begin Step, then the bubble's Step.
    void Frame(CInstance* bubble, int count = 1)
    {
        for (int i = 0; i < count && Alive(bubble); ++i)
        {
            if (CInstance* tweener = FindInstance(ToIndex(Run(m_pSelf, Script::SharedTweener).Real())))
                CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
            Step(bubble);
        }
    }
    void Hit(CInstance* bubble, double health)
    {
        Set(bubble, VAR(num_health), health);
        Set(bubble, VAR(fsm_state), "BEING HIT [INI]");
    }
    double Radius(CInstance* bubble) { return Global(VAR(RULER_MEDIUM)) * Real(bubble, VAR(scale_init)); }

    static constexpr double kX = 500;
    CInstance* m_Priestess = nullptr;
};

TEST_F(ShieldTest, TheBubbleSitsOnTheGroundUnderItsPriestessAndKeepsHerInvincible)
{
    CInstance* bubble = Cast();
    const double size = Real(bubble, VAR(scale_init));
    EXPECT_EQ(size, std::round(size));
    EXPECT_GE(size, 1);
    EXPECT_LE(size, 4);
    Frame(bubble);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Real(bubble, VAR(has_spawned)), 1);
    EXPECT_EQ(Real(bubble, VAR(num_health)), 20);
    EXPECT_EQ(Real(bubble, VAR(visible)), 1);
    EXPECT_EQ(Real(bubble, VAR(x)), kX);
    EXPECT_EQ(Real(bubble, VAR(y)), kGround);
    ASSERT_EQ(Calls("scr_audio_play").size(), 1u);
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_priestess_on);
    Set(m_Priestess, VAR(x), kX + 120);
    Set(m_Priestess, VAR(is_invincible), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Frame(bubble, 3);
    EXPECT_EQ(Real(bubble, VAR(x)), kX) << "no following while paused";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Frame(bubble, 40);
    EXPECT_EQ(Real(bubble, VAR(x)), kX + 120);
    EXPECT_EQ(Real(m_Priestess, VAR(is_invincible)), 1);
    EXPECT_EQ(Real(m_Priestess, VAR(is_in_magic_shield)), 1);
    EXPECT_NEAR(Real(bubble, VAR(scale_init)), size, 1e-6) << "popped up to its own size";
    const double wobble = Real(bubble, VAR(image_xscale)) - size;
    EXPECT_LE(std::fabs(wobble), 0.01 + 1e-6);
}

TEST_F(ShieldTest, OnlyOriginsInsideTheCircleAreProtected)
{
    CInstance* bubble = Cast();
    Frame(bubble);
    // The pop-up tween is not run here: the size stays as set.
    Set(bubble, VAR(scale_init), 1);
    const double r = Radius(bubble);
    CInstance* onTheRim = Unit(kX + r, kGround);
    CInstance* justOutside = Unit(kX - r - 1, kGround);
    CInstance* above = Unit(kX, kGround - r + 2);
    Step(bubble);
    for (CInstance* inside : {onTheRim, above})
    {
        EXPECT_EQ(Real(inside, VAR(is_in_magic_shield)), 1);
        EXPECT_EQ(Real(inside, VAR(is_hit)), 0);
    }
    EXPECT_EQ(Real(justOutside, VAR(is_in_magic_shield)), 0);
    EXPECT_EQ(Real(justOutside, VAR(is_hit)), 1);
    Set(onTheRim, VAR(x), kX + r + 3);
    Step(bubble);
    EXPECT_EQ(Real(onTheRim, VAR(is_in_magic_shield)), 0) << "a unit that walks out loses the protection";
}

TEST_F(ShieldTest, EveryAbsorbedHitLeavesTheBubbleSmaller)
{
    CInstance* bubble = Cast();
    Frame(bubble, 30);
    const double size = Real(bubble, VAR(scale_init));
    ClearLog();
    Hit(bubble, 15);
    Frame(bubble);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "BEING HIT [EXE]");
    EXPECT_EQ(Real(bubble, VAR(is_invincible)), 1);
    EXPECT_NEAR(Real(bubble, VAR(scale_target)), size * 0.95, 1e-9);
    ASSERT_EQ(Calls("scr_audio_play").size(), 1u);
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_priestess_hit);
    Frame(bubble, 30);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Real(bubble, VAR(is_invincible)), 0);
    EXPECT_NEAR(Real(bubble, VAR(scale_init)), size * 0.95, 1e-9);
    EXPECT_TRUE(Alive(bubble));
}

TEST_F(ShieldTest, ABubbleOutOfHealthFlashesFadesAndLiftsEveryProtection)
{
    Record(BUILTIN(draw_circle_colour), "draw_circle_colour");
    CInstance* bubble = Cast();
    Frame(bubble, 30);
    CInstance* sheltered = Unit(kX + 10, kGround);
    Frame(bubble);
    ASSERT_EQ(Real(sheltered, VAR(is_in_magic_shield)), 1);
    Draw(bubble);
    ASSERT_EQ(Calls("draw_circle_colour").size(), 1u);
    EXPECT_EQ(Calls("draw_circle_colour")[0].Real(4), 8388736);
    EXPECT_NEAR(Calls("draw_circle_colour")[0].Real(2), Radius(bubble), 1e-9);
    ClearLog();
    Hit(bubble, 0);
    Frame(bubble);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "DIE [INI]");
    Draw(bubble);
    EXPECT_EQ(Calls("draw_circle_colour").size(), 2u) << "the flash of the step its death is decided";
    Frame(bubble);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "DIE [EXE]");
    ASSERT_FALSE(Calls("scr_audio_play").empty());
    EXPECT_EQ(Calls("scr_audio_play").back().Real(0), Sound::sfx_priestess_off);
    ClearLog();
    Draw(bubble);
    ASSERT_EQ(Calls("draw_circle_colour").size(), 2u);
    EXPECT_EQ(Calls("draw_circle_colour")[1].Real(4), 16711935);
    int frames = 0;
    while (Alive(bubble) && frames < 40)
    {
        Frame(bubble);
        ++frames;
    }
    EXPECT_FALSE(Alive(bubble));
    EXPECT_LT(frames, 35) << "gone once it has faded, before its shrink ends";
    EXPECT_EQ(Real(sheltered, VAR(is_in_magic_shield)), 0);
    EXPECT_EQ(Real(m_Priestess, VAR(is_invincible)), 0);
    EXPECT_EQ(Real(m_Priestess, VAR(is_in_magic_shield)), 0);
}

// The monster's breath keeps coming while a spent bubble fades: each flame still stops on it, but the bubble
// is not hit back out of its fade, so it goes on fading, goes once, and frees its priestess.
TEST_F(ShieldTest, ABubbleFadingOutTakesNoMoreHitsAndStillGoes)
{
    CInstance* bubble = Cast();
    Frame(bubble, 30);
    Hit(bubble, 0);
    Frame(bubble, 2);
    ASSERT_EQ(Text(bubble, VAR(fsm_state)), "DIE [EXE]");
    ClearLog();
    CInstance* flame = Create(Object::obj_fx_fire_001, kX, kGround);
    flame->SetSpriteIndex(Sprite::spr_debris_wood_25);
    CallScript(Script::scr_attack_init, flame, flame, {1, 1, Object::obj_playerCanHit});
    int frames = 0;
    while (Alive(bubble) && frames < 40)
    {
        Set(flame, VAR(fsm_state), "FALL [EXE]");
        CallScript(Script::scr_attack_magic_shield_exe, flame, flame,
                   {0, 0, 0, 0, Object::obj_magic_shield_001, 5, "BEING HIT", "FIRE"});
        EXPECT_EQ(Text(flame, VAR(fsm_state)), "HIT GROUND [EXE]") << "frame " << frames;
        Frame(bubble);
        ++frames;
    }
    EXPECT_FALSE(Alive(bubble)) << "still at alpha " << Real(bubble, VAR(image_alpha)) << " in "
                                << Text(bubble, VAR(fsm_state));
    EXPECT_LT(frames, 35);
    EXPECT_TRUE(Calls("scr_audio_play").empty()) << "no hit and no second vanishing sound";
    EXPECT_EQ(Real(m_Priestess, VAR(is_invincible)), 0);
}

TEST_F(ShieldTest, TheBubbleEndsWithItsPriestessOrWithTheStageEvenWhilePaused)
{
    CInstance* bubble = Cast();
    Frame(bubble, 2);
    Call(BUILTIN(instance_destroy), m_Priestess, m_Priestess);
    Frame(bubble);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "DIE [INI]");
    Frame(bubble, 40);
    EXPECT_FALSE(Alive(bubble));

    m_Priestess = Unit(kX, kGround - 40);
    bubble = Cast();
    Frame(bubble, 2);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Frame(bubble, 5);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "DIE [INI]") << "decided while paused, started once the pause ends";
    EXPECT_EQ(Real(m_Priestess, VAR(is_invincible)), 1);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Frame(bubble);
    EXPECT_EQ(Text(bubble, VAR(fsm_state)), "DIE [EXE]");
}

TEST_F(ShieldTest, OnceFadedInTheAlphaSwingsBetweenOneAndNineTenthsEveryFifteenSteps)
{
    CInstance* bubble = Cast();
    // The alpha seen after each frame, the spawn's first; the 25-step fade-in ends on frame 25.
    std::vector<float> alpha;
    for (int frame = 0; frame <= 100; ++frame)
    {
        Frame(bubble);
        alpha.push_back(float(Real(bubble, VAR(image_alpha))));
    }
    for (int frame = 25; frame <= 100; ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const int phase = (frame - 25) % 30;
        if (phase == 0)
            EXPECT_EQ(alpha[frame], 1.0f);
        else if (phase == 15)
            EXPECT_EQ(alpha[frame], 0.9f);
        else
        {
            EXPECT_GT(alpha[frame], 0.9f);
            EXPECT_LT(alpha[frame], 1.0f);
            EXPECT_EQ(alpha[frame] < alpha[frame - 1], phase < 15) << "falling for 15 steps, then rising for 15";
        }
    }
}

TEST_F(ShieldTest, ThePausedBubbleStartsNoNewSwing)
{
    CInstance* bubble = Cast();
    Frame(bubble, 40);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Frame(bubble);
    ASSERT_EQ(float(Real(bubble, VAR(image_alpha))), 0.9f) << "the swing down ends in the paused frame";
    Frame(bubble, 10);
    EXPECT_EQ(float(Real(bubble, VAR(image_alpha))), 0.9f);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Frame(bubble, 2);
    EXPECT_GT(float(Real(bubble, VAR(image_alpha))), 0.9f) << "the swing up starts once the pause ends";
}

// The stage ends while a spent bubble fades: its priestess starts to die, invincible as every dying unit is.
// The bubble going frees her from its shelter but leaves her death alone, so a blow that reaches her as she
// fades is passed over, where it knocked her out of her death and she died, and counted in the combo, twice.
TEST_F(ShieldTest, ABubbleGoneWhileItsPriestessDiesLeavesHerDeathUntouched)
{
    CInstance* monster = Monster(-2000);
    CInstance* priestess = Create(Object::obj_priestess_001, kX, kGround);
    const auto frame = [&](CInstance* bubble) {
        Frame(bubble);
        if (Alive(priestess)) Step(priestess);
    };
    Step(priestess, 3);
    m_Priestess = priestess;
    CInstance* bubble = Cast();
    for (int i = 0; i < 30; ++i)
        frame(bubble);
    Hit(bubble, 0);
    for (int i = 0; i < 10; ++i)
        frame(bubble);
    ASSERT_EQ(Text(bubble, VAR(fsm_state)), "DIE [EXE]");
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
    for (int i = 0; i < 8 && Alive(priestess); ++i)
    {
        frame(bubble);
        if (!Alive(priestess)) break;
        Set(monster, VAR(x), kX);
        Set(monster, VAR(can_attack), 1);
        Run(monster, Script::scr_attack_exe,
            {0, -1000, 2 * kX, 1000, Object::obj_priestess_001, 5, "BEING HIT", "PHYSICAL"});
        EXPECT_TRUE(StateHolds(priestess, VAR(fsm_state), "DIE")) << "frame " << i;
    }
    EXPECT_FALSE(Alive(bubble));
    EXPECT_EQ(Real(priestess, VAR(is_in_magic_shield)), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO)), 0);
}
