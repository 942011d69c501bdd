// Floating texts as the player sees them: popping up in the room or on the screen, resting, fading and
// going away in each of their modes, following what they name, and drawn as their layer and the rampage ask.
#include "tests/GameGibs/GibsWorld.h"

using namespace Game;

class FloatingTextTest : public GibsWorld
{
protected:
    void SetUp() override
    {
        GibsWorld::SetUp();
        RecordScript(Script::scr_draw_text_exe, "scr_draw_text_exe");
    }
};

TEST_F(FloatingTextTest, CreateSeesTheOriginAndTheDefaultScale)
{
    CInstance* text = Text(Object::obj_gib_text, 300, 200, false, 12, 2);
    EXPECT_EQ(Text(text, VAR(fsm_state)), "SPAWN NORMAL [INI]");
    EXPECT_EQ(Real(text, VAR(target_y)), 0);
    EXPECT_EQ(Real(text, VAR(scale_init_x)), 1);
    EXPECT_EQ(Text(text, VAR(my_text)), "12");
    EXPECT_EQ(Text(m_Caller, VAR(my_font)), "<not a text>") << "the caller's font becomes 999";
    EXPECT_EQ(Real(m_Caller, VAR(my_font)), 999);
}

TEST_F(FloatingTextTest, AScreenTextRisesRestsAHundredStepsFadesAndGoes)
{
    CInstance* text = Text(Object::obj_gib_text, 300, 200, true, "HELLO");
    DrawGui(text);
    EXPECT_TRUE(Calls("scr_draw_text_exe").empty()) << "not drawn before its mode has started";
    Frame(text);
    EXPECT_EQ(Text(text, VAR(fsm_state)), "IDLE NORMAL [EXE]");
    EXPECT_EQ(Real(text, VAR(target_y)), std::round(200 - Tiny()));
    int frames = 1;
    while (frames < 60 && StateIs(Get(text, VAR(fsm_state)), "IDLE NORMAL [EXE]"))
    {
        Frame(text);
        ++frames;
    }
    EXPECT_EQ(Text(text, VAR(fsm_state)), "NONE");
    EXPECT_NEAR(frames, 35, 2) << "the rise takes 35 steps";
    Frame(text, 98);
    EXPECT_TRUE(Alive(text));
    EXPECT_EQ(Real(text, VAR(image_alpha)), 1) << "resting";
    const int fade = FramesToEnd(text);
    EXPECT_NEAR(fade, 37, 2) << "a hundred steps' rest, then 35 of fading";
    DrawGui(text);
}

TEST_F(FloatingTextTest, ABuildingCountStaysOpaqueFiftyStepsThenGoes)
{
    struct Case
    {
        const char* mode;
        bool first;
        int life;
    };
    for (const Case& c : {Case{"BUILDING COUNT [INIT]", true, 50}, Case{"SPAWN NORMAL [INI]", true, 200},
                          Case{"SPAWN NORMAL [INI]", false, 35}, Case{"BUILDING COUNT [INIT]", false, 35}})
    {
        CInstance* text = Text(Object::obj_gib_text, 300, 200, false, "3/7");
        Set(text, VAR(egg_warning_first), c.first ? 1 : 0);
        Set(text, VAR(fsm_state), c.mode);
        Frame(text);
        EXPECT_EQ(Text(text, VAR(fsm_state)), "NONE") << c.mode;
        Frame(text, c.life - 10);
        ASSERT_TRUE(Alive(text)) << c.mode << c.first;
        if (c.first)
        {
            EXPECT_EQ(Real(text, VAR(image_alpha)), 1) << c.mode << " stays opaque";
        }
        const int rest = FramesToEnd(text, 30);
        EXPECT_NEAR(c.life - 10 + 1 + rest, c.life + 1, 2) << c.mode << c.first;
    }
}

TEST_F(FloatingTextTest, TheTimerPopupRestsThenRisesAndFades)
{
    CInstance* text = Text(Object::obj_gib_text, 300, 200, true, "TIME EXTEND!", 0.8);
    Set(text, VAR(fsm_state), "SPAWN TIMER [INI]");
    Frame(text);
    EXPECT_EQ(Text(text, VAR(fsm_state)), "TIMER NONE");
    EXPECT_EQ(Real(text, VAR(timer_spawntimer)), 135);
    Frame(text, 135);
    EXPECT_EQ(Real(text, VAR(timer_spawntimer)), 0);
    EXPECT_NEAR(Real(text, VAR(y)), 200, 1e-3);
    const int end = FramesToEnd(text, 60);
    EXPECT_NEAR(end, 36, 2);
}

TEST_F(FloatingTextTest, ADismissedWarningRestsFadesAndUpdatesTheTimer)
{
    RecordScript(Script::scr_update_timer, "scr_update_timer");
    CInstance* text = Text(Object::obj_gib_text, 300, 200, true, "WATCH OUT");
    Set(text, VAR(fsm_state), "SPAWN WARNING [INI]");
    Set(text, VAR(updates_timer), 1);
    Frame(text, 80);
    EXPECT_EQ(Text(text, VAR(fsm_state)), "WARNING [EXE]") << "a warning stays until dismissed";
    const double xs = Real(text, VAR(image_xscale));
    EXPECT_NEAR(xs, 1, 0.004 + 1e-6) << "wobbling around its scale";
    Set(text, VAR(fsm_state), "IDLE NORMAL [EXE]");
    Frame(text);
    EXPECT_EQ(Text(text, VAR(fsm_state)), "NONE") << "a warning rests at once";
    Frame(text, 99);
    EXPECT_TRUE(Calls("scr_update_timer").empty());
    const int end = FramesToEnd(text, 60);
    EXPECT_NEAR(end, 36, 2);
    EXPECT_EQ(Calls("scr_update_timer").size(), 1u);
}

TEST_F(FloatingTextTest, ARoomWarningNeverFades)
{
    CInstance* text = Text(Object::obj_gib_text, 300, 200, false, "WATCH OUT");
    Set(text, VAR(fsm_state), "SPAWN WARNING [INI]");
    Frame(text, 300);
    EXPECT_TRUE(Alive(text));
    EXPECT_EQ(Text(text, VAR(fsm_state)), "SPAWN WARNING [INI]");
}

TEST_F(FloatingTextTest, AComboRewardMessageFollowsItsRewardUntilItIsGone)
{
    CInstance* reward = Create(Object::obj_graphics_scale, 640, 300);
    CInstance* text = Text(Object::obj_gib_text, 300, 200, true, "REWARD!");
    Set(text, VAR(my_target), reward->m_ID);
    Set(text, VAR(fsm_state), "SPAWN COMBO REWARD MESSAGE [INI]");
    Frame(text);
    EXPECT_EQ(Real(text, VAR(is_gui)), 0) << "it leaves the screen layer at once";
    EXPECT_EQ(Real(text, VAR(x)), 640);
    EXPECT_NEAR(Real(text, VAR(y)), 300 - Tiny(), 1e-3);
    Set(reward, VAR(x), 700);
    Frame(text);
    EXPECT_EQ(Real(text, VAR(x)), 700);
    Call(BUILTIN(instance_destroy), reward, reward);
    Frame(text);
    EXPECT_FALSE(Alive(text));
}

TEST_F(FloatingTextTest, TheRampageDrawsScreenWarningsWhiteAndAskingRoomTextsBlack)
{
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    CInstance* warning = Text(Object::obj_gib_text, 300, 200, true, "WATCH OUT");
    Set(warning, VAR(fsm_state), "SPAWN WARNING [INI]");
    CInstance* plain = Text(Object::obj_gib_text, 300, 200, true, "HELLO");
    CInstance* room = Text(Object::obj_gib_text, 300, 200, false, "MEAT");
    Set(room, VAR(turns_black), 1);
    Frame({warning, plain, room});
    for (CInstance* text : {warning, plain, room})
    {
        DrawGui(text);
        DrawRoom(text);
    }
    const std::vector<Recorded> draws = Calls("scr_draw_text_exe");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].Real(5), 16777215);
    EXPECT_EQ(draws[0].Real(7), 0) << "no outline";
    EXPECT_EQ(draws[1].Real(5), 65535);
    EXPECT_EQ(draws[2].Real(5), 0);
    EXPECT_EQ(draws[2].Real(13), Real(room, VAR(my_width))) << "room texts wrap at their width";
}

TEST_F(FloatingTextTest, NothingMovesWhilePaused)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    CInstance* text = Text(Object::obj_gib_text, 300, 200, true, "HELLO");
    Frame(text, 10);
    EXPECT_EQ(Text(text, VAR(fsm_state)), "SPAWN NORMAL [INI]");
    DrawGui(text);
    EXPECT_TRUE(Calls("scr_draw_text_exe").empty());
}
