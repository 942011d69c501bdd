// Floating texts as the player sees them: popping up in the room or on the screen, resting, fading and
// going away in each of their modes, following what they name, and drawn as their layer and the rampage ask.
#include "tests/GameGibs/GibsWorld.h"

#include <string>
#include <vector>

using namespace Game;

// The tests create floating texts, choose a mode by writing its name into fsm_state, and count
// steps until the text rests, fades and is destroyed. A mode has to be written before the first
// Frame, because that step already runs it and moves the state on. Drawing is checked through the
// logged calls of scr_draw_text_exe, whose arguments are read by position. Texts also leave traces
// in the instance that made them, such as its font, depth counter and latest child.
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
    // The text is made at 200 with scale 2, yet these still hold 0 and 1: the create event works
    // them out before the creator has written position and scale.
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
    // The count starts at 1 for the step already made above, and the limit of 60 ends the loop if
    // the text never comes to rest.
    int frames = 1;
    while (frames < 60 && StateIs(Get(text, VAR(fsm_state)), "IDLE NORMAL [EXE]"))
    {
        Frame(text);
        ++frames;
    }
    EXPECT_EQ(Text(text, VAR(fsm_state)), "NONE");
    EXPECT_NEAR(frames, 35, 2) << "the rise takes 35 steps";
    // 98 steps stop just short of the end of the rest. What remains is about 2 steps of rest and
    // 35 of fading, the 37 expected below.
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
    // Only with egg_warning_first set do the two modes differ, in lives of 50 and 200 steps, and
    // the text then vanishes without fading. Without it both fade away over 35 steps.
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
        // The sum is the first step, the life - 10 steps run above and the rest. For a life of 50
        // that is 1 + 40 + rest, so about 10 more steps are expected.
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
    // The timer drops by one a step, so 135 steps bring it to 0 with the text still at its
    // starting height. The rise and fade come after that.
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
    // Writing this state is how a warning is dismissed from outside. There is no rise to finish,
    // so the very next step reaches NONE.
    Set(text, VAR(fsm_state), "IDLE NORMAL [EXE]");
    Frame(text);
    EXPECT_EQ(Text(text, VAR(fsm_state)), "NONE") << "a warning rests at once";
    Frame(text, 99);
    EXPECT_TRUE(Calls("scr_update_timer").empty());
    // 99 of the hundred steps of rest are over, leaving about 1 + 35 = 36. The timer must be
    // updated once, at the end of the fade and not at the dismissal.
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
    // A text outside the screen layer never gets past the first state of this mode, so the steps
    // that would let it fade are not reached.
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
    // The position is read from the target in each step, not just at the start, so the text moves
    // with the reward and goes in the first step that no longer finds it.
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
    // Each of the three texts gets both draw events but may answer only the one of its own layer,
    // which makes three draws instead of six, in the order of the loop.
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
    // The state is still the one set at creation, so the pause holds back even the first step, and
    // a text whose mode has not started is not drawn.
    EXPECT_EQ(Text(text, VAR(fsm_state)), "SPAWN NORMAL [INI]");
    DrawGui(text);
    EXPECT_TRUE(Calls("scr_draw_text_exe").empty());
}

TEST_F(FloatingTextTest, ACallersTextsStackOneDepthInFrontOfTheLast)
{
    const double depth = -9001;
    CInstance* first = Text(Object::obj_gib_text, 300, 200, true, "ONE");
    CInstance* second = Text(Object::obj_gib_text, 300, 200, true, "TWO");
    EXPECT_EQ(Real(first, VAR(depth)), depth) << "the only text of its object: the counter starts again at 0";
    EXPECT_EQ(Real(second, VAR(depth)), depth - 1);
    EXPECT_EQ(Real(second, VAR(my_parent)), m_Caller->m_ID);
    EXPECT_EQ(Real(m_Caller, VAR(my_child)), second->m_ID);

    // A caller that keeps no counter stacks nothing: each text sits at the object's depth less the counter.
    Set(m_Caller, VAR(can_spawn_gibs), 0);
    Set(m_Caller, VAR(depth_counter), 3);
    for (CInstance* text : {Text(Object::obj_gib_text, 0, 0, true, "A"), Text(Object::obj_gib_text, 0, 0, true, "B")})
        EXPECT_EQ(Real(text, VAR(depth)), depth - 3);
    EXPECT_EQ(Real(m_Caller, VAR(depth_counter)), 3);

    Set(m_Caller, VAR(can_spawn_gibs), 1);
    // The first instance is looked up afresh each round, since destroying it shifts the others
    // down. With none left, the caller's counter of 3 must be dropped and depth start again at
    // -9001.
    while (Count(Object::obj_gib_text) > 0)
    {
        CInstance* any = FindInstance(ToIndex(Builtin("instance_find", {Object::obj_gib_text, 0}).Real()));
        Call(BUILTIN(instance_destroy), any, any);
    }
    CInstance* fresh = Text(Object::obj_gib_text, 0, 0, true, "AGAIN");
    EXPECT_EQ(Real(fresh, VAR(depth)), depth) << "the first text after all earlier ones are gone";
}

TEST_F(FloatingTextTest, TheCreatorCopiesItsArgumentsAndMeasuresOnlyWhatIsLeftOpen)
{
    CInstance* text = FindInstance(ToIndex(
        CallScript(Script::scr_create_gib_text, m_Caller, m_Caller,
                   {10, 20, 2, 3, 45, Object::obj_gib_text, 1, 7, "FONT_DEFAULT_LARGE", 2, 0, 77, 33, 255, 4235519, 1})
            .Real()));
    ASSERT_NE(text, nullptr);
    const struct
    {
        const VariableSlotRecord& variable;
        double value;
    } copied[] = {
        {VAR(x), 10},           {VAR(y), 20},         {VAR(image_xscale), 2},    {VAR(image_yscale), 3},
        {VAR(image_angle), 45}, {VAR(is_gui), 1},     {VAR(my_halign), 2},       {VAR(my_valign), 0},
        {VAR(my_width), 77},    {VAR(my_height), 33}, {VAR(my_color_font), 255}, {VAR(my_color_font_outline), 4235519},
        {VAR(my_blend_mode), 1}};
    for (const auto& c : copied)
        EXPECT_EQ(Real(text, c.variable), c.value) << c.variable.pName;
    EXPECT_EQ(Text(text, VAR(my_text)), "7") << "a number becomes its text";
    EXPECT_EQ(Text(text, VAR(my_font)), "FONT_DEFAULT_LARGE");

    // An open width or height is the text's size in the font it is drawn in, plus a tenth of a tiny ruler;
    // any other value stands, even 0 or below.
    Builtin("draw_set_font", {Run(m_Caller, Script::scr_font_scale, {"FONT_DEFAULT_MEDIUM"})});
    const double measured = Builtin("string_width", {"WIDE TEXT"}).Real();
    Builtin("draw_set_font", {-1});
    // Only -1 means open. Widths of 0 and -3 must come back unchanged, which a test for values of
    // 0 or less would break.
    const struct
    {
        const char* text;
        double width, expected;
    } boxes[] = {{"", -1, 0.1 * Tiny()},
                 {"WIDE TEXT", -1, measured + 0.1 * Tiny()},
                 {"WIDE TEXT", 0, 0},
                 {"WIDE TEXT", -3, -3},
                 {"WIDE TEXT", 250, 250}};
    for (const auto& b : boxes)
    {
        CInstance* boxed = FindInstance(ToIndex(CallScript(Script::scr_create_gib_text, m_Caller, m_Caller,
                                                           {0, 0, 1, 1, 0, Object::obj_gib_text, 0, b.text,
                                                            "FONT_DEFAULT_MEDIUM", 1, 1, b.width, 5, 0, 0, 0})
                                                    .Real()));
        EXPECT_NEAR(Real(boxed, VAR(my_width)), b.expected, 1e-9) << '"' << b.text << "\" " << b.width;
        EXPECT_EQ(Real(boxed, VAR(my_height)), 5);
    }
}

TEST_F(FloatingTextTest, ComboTextsPayTheirComboIntoTheScoreAndAHundredBringsMeat)
{
    struct Case
    {
        const char* mode;
        double combo;
        double score;
        int meat;
    };
    // Both modes bring meat from 100 on, but only the combo mode adds the count to the score. The
    // 99 next to each 100 pins down where the meat begins.
    for (const Case& c : {Case{"SPAWN BONUS MEAT [INI]", 99, 0, 0}, Case{"SPAWN BONUS MEAT [INI]", 100, 0, 1},
                          Case{"COMBO SPAWN [INI]", 99, 99, 0}, Case{"COMBO SPAWN [INI]", 100, 100, 1}})
    {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.combo));
        Player(0, 500);
        SetGlobal(VAR(GAMEPLAY_SCORE), 0);
        const int32_t meat = Count(Object::obj_meat_001);
        ClearLog();
        CInstance* text = Text(Object::obj_gib_text, 300, 200, true, c.combo);
        Set(text, VAR(num_my_combo), c.combo);
        Set(text, VAR(fsm_state), c.mode);
        FramesToEnd(text, 300);
        EXPECT_EQ(Global(VAR(GAMEPLAY_SCORE)), c.score);
        EXPECT_EQ(Count(Object::obj_meat_001) - meat, c.meat);
        if (StateIs(Value(c.mode), "COMBO SPAWN [INI]"))
        {
            EXPECT_FALSE(Alive(text)) << "a combo text goes once it has faded";
            ASSERT_EQ(Calls("scr_audio_play").size(), 1u);
            EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_coin_collect_001);
            EXPECT_EQ(Calls("scr_audio_play")[0].Real(3), 0.05);
        }
        else
        {
            // Below a hundred the bonus text has gone within the 300 steps; at a hundred it is
            // still there and has to be destroyed by hand before the next case.
            EXPECT_EQ(Alive(text), c.meat == 1) << "the bonus text stays, wobbling, once its meat is out";
            if (Alive(text)) Call(BUILTIN(instance_destroy), text, text);
        }
    }
}

TEST_F(FloatingTextTest, AFadingScreenTextIsDrawnAdditively)
{
    Record(BUILTIN(draw_set_blend_mode), "draw_set_blend_mode");
    CInstance* text = Text(Object::obj_gib_text, 300, 200, true, "HELLO");
    Frame(text);
    struct Case
    {
        double alpha, blend;
        std::vector<double> modes;
    };
    // Each list is the order of blend modes in one draw: the text's own mode first, 0 for normal
    // or 1 for additive, then 1 if it is partly transparent, and 0 at the end so that later
    // drawing is not affected.
    for (const Case& c : {Case{1, 0, {0, 0}}, Case{0.5, 0, {0, 1, 0}}, Case{1, 1, {1, 0}}})
    {
        ClearLog();
        Set(text, VAR(image_alpha), c.alpha);
        Set(text, VAR(my_blend_mode), c.blend);
        DrawGui(text);
        std::vector<double> modes;
        for (const Recorded& call : Calls("draw_set_blend_mode"))
            modes.push_back(call.Real(0));
        EXPECT_EQ(modes, c.modes) << "alpha " << c.alpha << " blend " << c.blend;
    }
}
