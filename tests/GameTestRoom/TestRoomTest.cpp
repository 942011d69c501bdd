// The test room: its controller's loop from the title to ten prototype monsters, the test keys, the
// prototypes' wander cycles and sprites, and the warning text that rises, holds, fades and goes.
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace Game;

// Runs the test room without a frame loop: the tests call the objects' step and draw functions
// themselves and compare the results with fixed numbers. The fixture makes the room current,
// creates the controller and offers one simulated step, in which the tweener moves first, then the
// controller, then the prototypes and warnings it may just have made. State passes between them
// through globals, above all OBJ_MAIN_STATE and the rulers, which some tests set directly to reach
// a situation quickly. Key presses come from the fake key table and built-in calls are recorded,
// so a test can check what was asked of the runner.
void vtl_Object_obj_main_Step_0(CInstance*, CInstance*);
void vtl_Object_obj_main_Draw_64(CInstance*, CInstance*);
void vtl_Object_obj_monster_Step_0(CInstance*, CInstance*);
void vtl_Object_obj_monster_old_Step_0(CInstance*, CInstance*);
void vtl_Object_obj_hud_warning_Step_0(CInstance*, CInstance*);

namespace
{
// Key codes are doubles because the fake key table holds sets of double.
constexpr double kDigit1 = 49, kDigit2 = 50, kRight = 39, kSpace = 32, kEscape = 27;
}

class TestRoom : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so this must stop
        // as well or it would go on with a world that is half built.
        if (HasFatalFailure()) return;
        Run_SetCurrentRoom(Room_Data(Room::testRoom));
        Record(BUILTIN(show_debug_overlay), "show_debug_overlay");
        Record(BUILTIN(game_restart), "game_restart");
        // The shared tweener of an earlier test may be gone and its id taken by another instance.
        CallScript(Script::TweenVTS_Init, m_pSelf, m_pSelf);
        // Counted before the controller exists, so a test can show that creating it adds exactly
        // one tweener, whatever was there before.
        m_TweenersBefore = Count(Object::obj_SharedTweener);
        m_Main = Create(Object::obj_main);
    }
    void TearDown() override
    {
        // The key table is global and outlives the fixture, so a key left in it would still be
        // pressed in the next test.
        for (auto& keys : g_Fake.keys)
            keys.clear();
        EntitiesWorld::TearDown();
    }
    // One step of the room: the tweener, the controller, then every prototype and warning; a pressed key
    // counts for that step only.
    void Step(std::initializer_list<double> pressed = {}, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The set is filled again on each pass, so with a count above one the same keys are
            // pressed in each of those steps.
            g_Fake.keys[0] = std::set<double>(pressed);
            // The tweener's id is asked for afresh each step; when no instance has it, the step
            // goes on without tweening. Running it ahead of the controller means that a tween
            // started in this step first moves in the next one.
            CInstance* tweener = FindInstance(ToIndex(Run(m_Main, Script::SharedTweener).Real()));
            if (tweener != nullptr) CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
            // The controller goes before the lists below are gathered, so a prototype or warning
            // it creates already gets its own step now, and the others see the state it has just
            // set.
            vtl_Object_obj_main_Step_0(m_Main, m_Main);
            for (CInstance* instance : Instances(Object::obj_monster))
                vtl_Object_obj_monster_Step_0(instance, instance);
            for (CInstance* instance : Instances(Object::obj_monster_old))
                vtl_Object_obj_monster_old_Step_0(instance, instance);
            for (CInstance* instance : Instances(Object::obj_hud_warning))
                vtl_Object_obj_hud_warning_Step_0(instance, instance);
            g_Fake.keys[0].clear();
        }
    }
    // Gathers the instances into a vector of its own, so creating or destroying instances while a
    // caller loops does not disturb the loop. The result is empty when there are none.
    std::vector<CInstance*> Instances(int32_t object)
    {
        std::vector<CInstance*> found;
        CInstance* self = m_Main;
        CInstance* other = m_Main;
        // The lambda reads self by reference at each visit and so collects the instance With has
        // put there. Self and other are local copies, which leaves m_Main as it was.
        With(object, self, other, [&] { found.push_back(self); });
        return found;
    }
    std::string State() { return GlobalText(VAR(OBJ_MAIN_STATE)); }

    CInstance* m_Main = nullptr;
    int32_t m_TweenersBefore = 0;
};

// The first checks run before any step, so they cover what creation alone sets up. The centre
// values are half of the 960 by 640 view: 480 and 320.
TEST_F(TestRoom, TheControllerSetsUpTheRoomAndWaitsInTheMenuForAPick)
{
    EXPECT_EQ(State(), "TITLE [INI]");
    EXPECT_EQ(Global(VAR(ID_MONSTER)), -4);
    EXPECT_EQ(Global(VAR(RULER_TINY)), 32);
    EXPECT_EQ(Global(VAR(ASSET_TYPE)), 25);
    EXPECT_EQ(Count(Object::obj_SharedTweener), m_TweenersBefore + 1);
    EXPECT_EQ(Calls("show_debug_overlay").size(), 1u);
    EXPECT_EQ(Global(VAR(GUI_RIGHT)), 960);
    EXPECT_EQ(Global(VAR(GUI_BOTTOM)), 640);
    EXPECT_EQ(Global(VAR(GUI_CENTER)), 480);
    EXPECT_EQ(Global(VAR(GUI_MIDDLE)), 320);

    Step();
    EXPECT_EQ(State(), "MAIN MENU [INI]");
    // Thirty steps without a key show that the menu waits for a pick and does not move on by
    // itself.
    Step({}, 30);
    EXPECT_EQ(State(), "MAIN MENU [EXE]");
    EXPECT_EQ(Count(Object::obj_monster) + Count(Object::obj_monster_old), 0) << "nothing without a pick";
    EXPECT_FALSE(Text(m_Main, VAR(realFPS)).empty()) << "the frame rate is measured from the first step";
}

TEST_F(TestRoom, APickMakesTenPrototypesAtTheViewsCentreAndTheLaterDigitWins)
{
    struct Case
    {
        std::initializer_list<double> keys;
        int32_t object;
    };
    const Case cases[] = {{{kDigit1}, Object::obj_monster},
                          {{kDigit2}, Object::obj_monster_old},
                          {{kDigit1, kDigit2}, Object::obj_monster_old}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        // Both kinds are removed before each case, or prototypes from the case before would upset
        // the count of ten.
        for (const int32_t object : {Object::obj_monster, Object::obj_monster_old})
            for (CInstance* instance : Instances(object))
                Call(BUILTIN(instance_destroy), instance, instance);
        Run_ClearQueues();
        SetGlobal(VAR(OBJ_MAIN_STATE), "MAIN MENU [INI]");
        Step();
        Step(c.keys);
        EXPECT_EQ(State(), "GAMEPLAY [INI]");
        ASSERT_EQ(Instances(c.object).size(), 10u);
        for (CInstance* instance : Instances(c.object))
        {
            EXPECT_EQ(Real(instance, VAR(x)), 480);
            EXPECT_EQ(Real(instance, VAR(y)), 320);
        }
        // Takes the highest id as the newest instance, which relies on ids growing as instances
        // are made.
        int32_t newest = 0;
        for (CInstance* instance : Instances(c.object))
            newest = std::max(newest, instance->m_ID);
        EXPECT_EQ(Global(VAR(ID_MONSTER)), newest) << "the last one made";
        Step();
        EXPECT_EQ(State(), "GAMEPLAY [EXE]");
    }
}

TEST_F(TestRoom, APrototypesSpriteIsTheMonsterOrAPeasantOfTheCurrentSize)
{
    Step();
    // The digit falls on the step that starts in MAIN MENU [INI], so a pick has to count there
    // already. The read of the first instance below needs at least one prototype to exist.
    Step({kDigit2});
    std::set<double> sprites;
    for (CInstance* instance : Instances(Object::obj_monster_old))
        sprites.insert(Real(instance, VAR(sprite_index)));
    // Which of the two sprites a prototype gets may vary, so either passes; the set merges the ten
    // into the distinct ones.
    for (const double sprite : sprites)
        EXPECT_TRUE(sprite == Sprite::spr_rovoro_001_25 || sprite == Sprite::spr_peasant_001_25) << sprite;
    EXPECT_EQ(Real(Instances(Object::obj_monster_old)[0], VAR(SPR_default)), Sprite::spr_rovoro_001_25);

    // A shuffle from the controller and from each of the ten older prototypes: the last one stands and
    // every prototype shows a sprite of that size.
    Step({kSpace});
    const double type = Global(VAR(ASSET_TYPE));
    // The ruler scales with the assets: a scale of 2 gives 64, a scale of 0.5 gives 16.
    EXPECT_EQ(Global(VAR(RULER_TINY)), 32 * Global(VAR(ASSET_SCALE)));
    const std::map<double, std::pair<int32_t, int32_t>> bySize = {
        {100, {Sprite::spr_rovoro_001_100, Sprite::spr_peasant_001_100}},
        {50, {Sprite::spr_rovoro_001_50, Sprite::spr_peasant_001_50}},
        {25, {Sprite::spr_rovoro_001_25, Sprite::spr_peasant_001_25}},
        {15, {Sprite::spr_rovoro_001_15, Sprite::spr_peasant_001_15}}};
    // Stops the test on an unknown size, since at() below would throw for a missing key.
    ASSERT_EQ(bySize.count(type), 1u);
    for (CInstance* instance : Instances(Object::obj_monster_old))
    {
        const double sprite = Real(instance, VAR(sprite_index));
        EXPECT_TRUE(sprite == bySize.at(type).first || sprite == bySize.at(type).second) << sprite;
    }
}

TEST_F(TestRoom, TheOlderPrototypeWandersEveryStepInPlayOnly)
{
    CInstance* prototype = Create(Object::obj_monster_old, 100, 100);
    // Five steps without a key take the controller from the title into the menu, which is not
    // play, so the prototype must not have moved on.
    Step({}, 5);
    EXPECT_EQ(Text(prototype, VAR(FSM_Movement)), "IDLE [INI]") << "still before play";
    SetGlobal(VAR(OBJ_MAIN_STATE), "GAMEPLAY [EXE]");
    int steps = 0;
    // The limit turns a cycle that never arrives into a failed count instead of an endless loop.
    // The other waiting loops are bounded for the same reason.
    while (Text(prototype, VAR(FSM_Movement)) != "WALK [EXE]" && steps < 100)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 17);
    EXPECT_EQ(Real(prototype, VAR(timer_walk)), 49);
    // Only the size is checked, because the sign may be either way.
    EXPECT_EQ(std::abs(Real(prototype, VAR(image_xscale_mod))), 0.1);
    Step({}, 100);
    EXPECT_EQ(Text(prototype, VAR(FSM_Movement)), "WALK [EXE]") << "a walk never ends";
    // The timer has run down from 49 and stays at 0 over the remaining steps, without ending the
    // walk.
    EXPECT_EQ(Real(prototype, VAR(timer_walk)), 0);
}

TEST_F(TestRoom, ThePrototypeTurnsOneStepInSixAndTheEscapeKeyStopsIt)
{
    CInstance* prototype = Create(Object::obj_monster, 100, 100);
    CInstance* older = Create(Object::obj_monster_old, 100, 100);
    SetGlobal(VAR(OBJ_MAIN_STATE), "GAMEPLAY [EXE]");
    int steps = 0;
    while (Text(prototype, VAR(FSM_Movement)) != "WALK [INI]" && steps < 200)
    {
        Step();
        ++steps;
    }
    // Turns fall on steps 1, 7, 13 and so on, so the sixteenth is on step 1 + 15 * 6 = 91.
    EXPECT_EQ(steps, 91) << "the sixteenth turn, ninety steps after the first";
    // The next step is the 92nd, which is not a turn, so the prototype must return to its place
    // between turns too.
    Set(prototype, VAR(x), 555);
    Step();
    EXPECT_EQ(Real(prototype, VAR(x)), 100) << "it holds its place";

    // Switched off away from a turn, its cycle stands still; the older prototype is not switched.
    Step({kEscape});
    EXPECT_EQ(Real(prototype, VAR(is_active)), 0);
    EXPECT_EQ(Real(older, VAR(is_active)), 1);
    const double walk = Real(prototype, VAR(timer_walk));
    const double divider = Real(prototype, VAR(timer_step));
    // A divider other than 0 shows that the switch came between two turns, as the checks after it
    // assume.
    ASSERT_NE(divider, 0);
    // Thirty steps would hold five turns for a prototype that is still switched on.
    Step({}, 30);
    EXPECT_EQ(Real(prototype, VAR(timer_walk)), walk);
    EXPECT_EQ(Real(prototype, VAR(timer_step)), divider);
    Step({kEscape});
    EXPECT_EQ(Real(prototype, VAR(is_active)), 1);
}

TEST_F(TestRoom, AWarningRisesHoldsFadesAndGoes)
{
    // Pressed on the very first step, while the room is still at its title, so this key does not
    // depend on play.
    Step({kRight});
    std::vector<CInstance*> warnings = Instances(Object::obj_hud_warning);
    ASSERT_EQ(warnings.size(), 1u);
    CInstance* warning = warnings[0];
    const std::string text = Text(warning, VAR(my_text));
    // The text and the colour may differ from run to run, so any of the three of each is accepted.
    EXPECT_TRUE(text == "String One: This is a test." || text == "STRING TWO: THIS IS A TEST!" ||
                text == "string three: this is a test...")
        << text;
    const double colour = Real(warning, VAR(my_color));
    EXPECT_TRUE(colour == 16711680 || colour == 32768 || colour == 16776960) << colour;
    EXPECT_EQ(Real(warning, VAR(x)), 480);

    Step({}, 25);
    EXPECT_NEAR(Real(warning, VAR(y)), 32, 1e-9) << "in place after the rise";
    EXPECT_NEAR(Real(warning, VAR(image_alpha)), 1, 1e-9);
    int steps = 0;
    while (Count(Object::obj_hud_warning) > 0 && steps < 300)
    {
        Step();
        ++steps;
        // Counted from the end of the rise, step 40 lies inside the hold, and step 80 is the 30th
        // of the 50 fade steps.
        if (steps == 40)
        {
            EXPECT_NEAR(Real(warning, VAR(y)), 32, 1e-9) << "holding";
        }
        if (steps == 80)
        {
            EXPECT_LT(Real(warning, VAR(y)), 32) << "rising out";
            EXPECT_LT(Real(warning, VAR(image_alpha)), 1);
        }
    }
    EXPECT_EQ(Count(Object::obj_hud_warning), 0);
    // The expected total is 100: 50 steps until the hold timer reaches -1 and 50 for the fade. The
    // bounds leave some room, and the exact lengths are checked in a later test.
    EXPECT_GT(steps, 90);
    EXPECT_LT(steps, 115);
}

TEST_F(TestRoom, TheFrameRateIsDrawnAtTheRightEdge)
{
    // The frame rate text gets its value in the controller's step, so one must run before drawing.
    // Recording starts after it, which keeps the counts below to the draw alone.
    Step();
    Record(BUILTIN(draw_text), "draw_text");
    Record(BUILTIN(draw_set_halign), "draw_set_halign");
    Record(BUILTIN(draw_set_valign), "draw_set_valign");
    vtl_Object_obj_main_Draw_64(m_Main, m_Main);
    ASSERT_EQ(Calls("draw_text").size(), 1u);
    EXPECT_EQ(Calls("draw_text")[0].Real(0), 960);
    EXPECT_EQ(Calls("draw_text")[0].Real(1), 32);
    EXPECT_EQ(Calls("draw_text")[0].Text(2), Text(m_Main, VAR(realFPS)));
    // Alignment 2 is right in GameMaker, so the text ends at 960, the right edge of the view.
    EXPECT_EQ(Calls("draw_set_halign")[0].Real(0), 2);
    // A warning drawn before leaves the text centred on its middle; the read-out keeps hanging from its line.
    ASSERT_EQ(Calls("draw_set_valign").size(), 1u);
    EXPECT_EQ(Calls("draw_set_valign")[0].Real(0), 0);
}

namespace
{
// Held at file scope because the fake is a plain function that cannot capture a value from the
// test.
double g_Shuffle = 0;
// Stands in for irandom and ignores the range asked for, so each draw returns the number the test
// has chosen.
void ShuffleDraw(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = g_Shuffle;
}
} // namespace

// Each draw of the shuffle gives its size class, its scale and a tiny ruler of 32 times the scale.
TEST_F(TestRoom, TheAssetShuffleTable)
{
    Fake(BUILTIN(irandom), ShuffleDraw);
    const struct
    {
        // The first row differs from the starting size of 25 and each later row from the one
        // before, so a shuffle that did nothing would show.
        double draw, type, scale, tiny;
    } rows[] = {{0, 100, 4, 128}, {1, 50, 2, 64}, {2, 25, 1, 32}, {3, 15, 0.5, 16}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.draw);
        g_Shuffle = row.draw;
        Step({kSpace});
        EXPECT_EQ(Global(VAR(ASSET_TYPE)), row.type);
        EXPECT_EQ(Global(VAR(ASSET_SCALE)), row.scale);
        EXPECT_EQ(Global(VAR(RULER_TINY)), row.tiny);
    }
}

// The reset state passes through the game over and the title back to the menu, one state a step; F6 asks
// the runner for a restart in any state.
TEST_F(TestRoom, AResetLeadsBackToTheMenuAndF6Restarts)
{
    SetGlobal(VAR(OBJ_MAIN_STATE), "RESET [INI]");
    for (const char* next : {"GAMEOVER [INI]", "TITLE [INI]", "MAIN MENU [INI]", "MAIN MENU [EXE]"})
    {
        Step();
        EXPECT_EQ(State(), next);
    }
    // An unknown state matches no step of the sequence and is left as it is, which shows that the
    // restart key is read apart from the state.
    SetGlobal(VAR(OBJ_MAIN_STATE), "NO SUCH STATE");
    Step({117});
    EXPECT_EQ(State(), "NO SUCH STATE");
    // Recording has run since set-up, so a count of one also means that none of the earlier steps
    // asked for a restart.
    EXPECT_EQ(Calls("game_restart").size(), 1u);
}

// The rulers follow view 0 in the same step; a half of an odd size goes to the even neighbour.
TEST_F(TestRoom, TheRulersFollowTheViewInTheSameStep)
{
    // The size is kept and put back at the end. The checks use EXPECT, which carries on after a
    // failure, so the restoring lines are still reached.
    const double width = GetAt(m_Main, VAR(view_wview), 0).Real();
    const double height = GetAt(m_Main, VAR(view_hview), 0).Real();
    const struct
    {
        // The odd sizes tell this rounding from others: 961 / 2 = 480.5 goes down to 480, while
        // 963 / 2 = 481.5 goes up to 482. Always rounding up would give 481 for the first, and
        // cutting off would give 481 for the second.
        double width, height, centre, middle;
    } cases[] = {{961, 641, 480, 320}, {963, 643, 482, 322}, {1000, 700, 500, 350}};
    for (const auto& c : cases)
    {
        SetAt(m_Main, VAR(view_wview), 0, c.width);
        SetAt(m_Main, VAR(view_hview), 0, c.height);
        Step();
        EXPECT_EQ(Global(VAR(GUI_LEFT)), 0);
        EXPECT_EQ(Global(VAR(GUI_TOP)), 0);
        EXPECT_EQ(Global(VAR(GUI_RIGHT)), c.width);
        EXPECT_EQ(Global(VAR(GUI_BOTTOM)), c.height);
        EXPECT_EQ(Global(VAR(GUI_CENTER)), c.centre) << c.width;
        EXPECT_EQ(Global(VAR(GUI_MIDDLE)), c.middle) << c.height;
    }
    SetAt(m_Main, VAR(view_wview), 0, width);
    SetAt(m_Main, VAR(view_hview), 0, height);
}

// The hold waits for the rise to end, counts 50 steps and one more at 0; the fade then takes 50 tweener steps,
// rising one ruler from the resting place, and ends the warning.
TEST_F(TestRoom, AWarningHoldsFiftyStepsAfterItsRise)
{
    Step({kRight});
    std::vector<CInstance*> warnings = Instances(Object::obj_hud_warning);
    ASSERT_EQ(warnings.size(), 1u);
    CInstance* warning = warnings[0];
    // The tweener ran before the warning was made in this step, so it still stands at its start,
    // 32 + 32 = 64, and is fully transparent.
    EXPECT_NEAR(Real(warning, VAR(y)), 64, 1e-9) << "a ruler below its place at first";
    EXPECT_EQ(Real(warning, VAR(image_alpha)), 0);
    int rise = 0;
    // The timer stays at 50 during the rise. In the 25th step the tweener finishes the rise and
    // the warning, stepping after it, counts down to 49 at once.
    while (Real(warning, VAR(timer_display)) == 50 && rise < 100)
    {
        Step();
        ++rise;
    }
    EXPECT_EQ(rise, 25) << "the hold begins once the 25-step rise is over";
    EXPECT_EQ(Real(warning, VAR(timer_display)), 49);
    Step({}, 49);
    EXPECT_EQ(Real(warning, VAR(timer_display)), 0);
    EXPECT_NEAR(Real(warning, VAR(y)), 32, 1e-9);
    // Changed just before the hold ends, so the fade distance shows which ruler is used: the one
    // from creation would lift the warning by 32, the present one by 20.
    SetGlobal(VAR(RULER_TINY), 20);
    Step();
    EXPECT_EQ(Real(warning, VAR(timer_display)), -1);
    int fade = 0;
    double lowest = 32;
    while (Count(Object::obj_hud_warning) > 0 && fade < 200)
    {
        // Read before the step, because the step may end the warning. The smallest y is the
        // highest point on the screen.
        lowest = std::min(lowest, Real(warning, VAR(y)));
        Step();
        ++fade;
    }
    EXPECT_EQ(fade, 50);
    // The last place seen is one tweener step short of the end, 32 - 20 (1 - cos(49/50 of a quarter turn)).
    EXPECT_NEAR(lowest, 12.63, 0.01) << "it rises by the ruler of the moment the hold ended";
    SetGlobal(VAR(RULER_TINY), 32);
}

// The warning is drawn centred on its place, in its colour at every corner and its opacity, added onto what
// lies beneath; the alignment is left centred.
TEST_F(TestRoom, AWarningIsDrawnCentredAndAdded)
{
    // A declaration inside a function belongs to the nearest enclosing namespace. It names the
    // global draw function only while this test stays outside the unnamed namespace.
    void vtl_Object_obj_hud_warning_Draw_64(CInstance*, CInstance*);
    Step({kRight});
    CInstance* warning = Instances(Object::obj_hud_warning).at(0);
    // Text, colour and opacity are fixed here because the first two vary and a new warning is
    // still transparent.
    Set(warning, VAR(my_text), "STRING TWO: THIS IS A TEST!");
    Set(warning, VAR(my_color), 32768);
    Set(warning, VAR(image_alpha), 0.5);
    Record(BUILTIN(draw_set_halign), "halign");
    Record(BUILTIN(draw_set_valign), "valign");
    Record(BUILTIN(draw_set_blend_mode), "blend");
    Record(BUILTIN(draw_text_colour), "text");
    // Empties the log so that the order compared below holds the draw's calls alone.
    ClearLog();
    vtl_Object_obj_hud_warning_Draw_64(warning, warning);
    std::vector<std::string> order;
    for (const Recorded& call : Log())
        order.push_back(call.name);
    // The alignment and the blend mode must be set before the text to affect it, and the last call
    // sets the blend mode back so that later drawing is not added as well.
    EXPECT_EQ(order, (std::vector<std::string>{"halign", "valign", "blend", "text", "blend"}));
    EXPECT_EQ(Calls("halign")[0].Real(0), 1);
    EXPECT_EQ(Calls("valign")[0].Real(0), 1);
    // In GameMaker blend mode 1 is additive and 0 is normal.
    EXPECT_EQ(Calls("blend")[0].Real(0), 1);
    EXPECT_EQ(Calls("blend")[1].Real(0), 0);
    const Recorded text = Calls("text").at(0);
    EXPECT_EQ(text.Real(0), Real(warning, VAR(x)));
    EXPECT_EQ(text.Real(1), Real(warning, VAR(y)));
    EXPECT_EQ(text.Text(2), "STRING TWO: THIS IS A TEST!");
    // Arguments 3 to 6 are the colours of the four corners and argument 7 is the opacity.
    for (size_t corner = 3; corner < 7; ++corner)
        EXPECT_EQ(text.Real(corner), 32768) << corner;
    EXPECT_EQ(text.Real(7), 0.5);
}
