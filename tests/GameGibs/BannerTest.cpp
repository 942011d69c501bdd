// The power-up banner as the player sees it: flying up into place at the top of the screen, breathing while
// the power-up lasts, and flying off when it runs out or the monster rampages.
#include "tests/GameGibs/GibsWorld.h"

using namespace Game;

// Each test makes a banner and steps it with Frame, then judges it by the state text in fsm_state
// and by its position and scales. The fixture gives the banner its type after creation, so the
// type must be set before the first step. The player's timers and rampage flag are plain variables
// the tests write between steps. Text has two uses here: given an object it makes a floating text,
// given an instance and a variable it reads a string.
class BannerTest : public GibsWorld
{
protected:
    // What a collected power-up does.
    CInstance* Banner(const char* type)
    {
        CInstance* banner = Text(Object::obj_gib_unlimited, Global(VAR(GUI_CENTER_X)),
                                 Global(VAR(GUI_TOP)) + Global(VAR(RULER_SMALL)), true, "UNLIMITED", 0.9);
        Set(banner, VAR(my_type), type);
        return banner;
    }
    double RestingY() { return Global(VAR(GUI_TOP)) + 0.25 * Tiny(); }
};

TEST_F(BannerTest, TheBannerFliesIntoPlaceAndLeavesWhenItsPowerUpRunsOut)
{
    CInstance* player = Player();
    Set(player, VAR(timer_unlimited_dash), 500);
    CInstance* banner = Banner("DASH");
    Frame(banner);
    EXPECT_EQ(Text(banner, VAR(fsm_state)), "SPAWN [EXE]");
    EXPECT_NEAR(Real(banner, VAR(target_y)), RestingY(), 1e-3);
    // The creation point is only RULER_SMALL less a quarter of Tiny() below the resting place, so
    // this holds only if the first step starts the flight lower than where the banner was made.
    EXPECT_GT(Real(banner, VAR(y)), RestingY() + Global(VAR(RULER_SMALL))) << "coming up from below";
    // In the ninth step of its breathing the scales are back at a whole turn.
    Frame(banner, 8);
    EXPECT_NEAR(Real(banner, VAR(image_xscale)), 0.9 + 0.025, 1e-6);
    EXPECT_NEAR(Real(banner, VAR(image_yscale)), 0.9, 1e-6);
    Frame(banner, 100);
    EXPECT_EQ(Text(banner, VAR(fsm_state)), "SPAWN [EXE]");
    EXPECT_NEAR(Real(banner, VAR(y)), RestingY(), 1);
    Set(player, VAR(timer_unlimited_dash), 0);
    Frame(banner);
    // Ending takes two steps: one notices the timer and writes DIE [INI], the next runs it and
    // leaves DIE [EXE]. The 15 steps counted below start after both.
    EXPECT_EQ(Text(banner, VAR(fsm_state)), "DIE [INI]");
    Frame(banner);
    EXPECT_EQ(Text(banner, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_NEAR(FramesToEnd(banner, 40), 15, 2) << "gone about 15 steps after it is told to end";
}

TEST_F(BannerTest, WhatEndsABanner)
{
    struct Case
    {
        const char* type;
        bool player, rampaging, timerOut;
        bool ends;
    };
    // NONE has no timer to run out, so only the rampage ends it; without a player even a DASH
    // banner with no time left stays.
    for (const Case& c : {Case{"JUMP", true, false, true, true}, Case{"ATTACK FIRE", true, false, true, true},
                          Case{"JUMP", true, false, false, false}, Case{"DASH", true, true, false, true},
                          Case{"NONE", true, false, true, false}, Case{"NONE", true, true, false, true},
                          Case{"DASH", false, false, true, false}})
    {
        // Players of earlier rounds are not destroyed in this loop, so the id goes back to -4,
        // GameMaker's noone, for the case that runs without one.
        SetGlobal(VAR(ID_PLAYER), -4);
        if (c.player)
        {
            CInstance* player = Player();
            for (const VariableSlotRecord* timer :
                 {&VAR(timer_unlimited_dash), &VAR(timer_unlimited_jump), &VAR(timer_unlimited_attack_fire)})
                Set(player, *timer, c.timerOut ? 0 : 300);
            Set(player, VAR(is_rampaging), c.rampaging ? 1 : 0);
        }
        CInstance* banner = Banner(c.type);
        Frame(banner, 9);
        EXPECT_EQ(Text(banner, VAR(fsm_state)), "SPAWN [EXE]") << c.type << ": nothing ends it before it arrives";
        Frame(banner, 3);
        // Anything other than SPAWN [EXE] counts as ended, so either DIE state passes.
        EXPECT_EQ(StateIs(Get(banner, VAR(fsm_state)), "SPAWN [EXE]"), !c.ends)
            << c.type << " player " << c.player << " rampaging " << c.rampaging << " timer out " << c.timerOut;
        Call(BUILTIN(instance_destroy), banner, banner);
    }
}

TEST_F(BannerTest, APickUpSendsTheBannerOffEvenBeforeItArrives)
{
    CInstance* banner = Banner("DASH");
    Frame(banner, 3);
    Set(banner, VAR(fsm_state), "DIE [INI]");
    Frame(banner);
    EXPECT_EQ(Text(banner, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_LT(FramesToEnd(banner, 40), 40);
}

// The rampage is read by its whole part, however large: only a part above 0 sends the banner off.
TEST_F(BannerTest, TheRampageEndsTheBannerByTheWholePartOfItsFlag)
{
    // 0.9 has a whole part of 0. 4294967296 is 2^32, whose low 32 bits are all zero, so a
    // conversion that kept only those would miss the rampage; 1e300 exceeds even 64 bits.
    for (const auto& [rampaging, ends] : {std::pair{0.9, false}, std::pair{1.0, true}, std::pair{4294967296.0, true},
                                          std::pair{1e300, true}, std::pair{-4294967296.0, false}})
    {
        CInstance* player = Player();
        Set(player, VAR(timer_unlimited_dash), 300);
        Set(player, VAR(is_rampaging), rampaging);
        CInstance* banner = Banner("DASH");
        Frame(banner, 12);
        EXPECT_EQ(StateIs(Get(banner, VAR(fsm_state)), "SPAWN [EXE]"), !ends) << "is_rampaging " << rampaging;
        Call(BUILTIN(instance_destroy), banner, banner);
        Call(BUILTIN(instance_destroy), player, player);
    }
}
