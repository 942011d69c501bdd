// The end of a stage and the achievement notices: what the player sees and what the save file would keep.
#include "Files/Run/Run_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "game/monster/Monster.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

extern void vtl_Object_obj_ENDGAME_Step_0(CInstance*, CInstance*);
extern void vtl_Object_obj_main_engine_Step_0(CInstance*, CInstance*);
extern void vtl_Object_obj_gib_achievement_Step_0(CInstance*, CInstance*);
extern void vtl_Object_obj_gui_achievement_bg_Step_0(CInstance*, CInstance*);

class GameEnd : public GameRun
{
protected:
    void StartStage()
    {
        Start();
        ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
        EnterStageUnbuilt();
        Game::SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    }
    void ControllerStep(const char* state)
    {
        Game::SetGlobal(VAR(FSM_GAME), state);
        vtl_Object_obj_main_engine_Step_0(Controller(), Controller());
    }
    static std::string Text(const Game::Value& v) { return v.Text() != nullptr ? v.Text() : ""; }
};

TEST_F(GameEnd, QuitFromThePauseResumesTheStageAndKeepsTheCountedScore)
{
    StartStage();
    CInstance* knight = Create(Object::obj_knight_001);
    knight->m_ImageSpeed = 0.5f;
    knight->m_ImageIndex = 4;
    s_Animations[knight->m_ID] = "attack_001";
    Game::Set(knight, VAR(has_spawned), 1);
    Game::Set(knight, VAR(fsm_state), "ATTACK [EXE]");
    CInstance* dying = Create(Object::obj_archer_001);
    Game::Set(dying, VAR(has_spawned), 1);
    Game::Set(dying, VAR(fsm_state), "DIE [INI]");
    CInstance* unspawned = Create(Object::obj_lancer_001);
    Game::Set(unspawned, VAR(has_spawned), 0);
    Game::Set(unspawned, VAR(fsm_state), "SPAWN [INI]");
    // Held in the monster's jaws: it is eaten all the same, where it was set walking away alive.
    CInstance* eaten = Create(Object::obj_knight_001);
    Game::Set(eaten, VAR(has_spawned), 1);
    Game::Set(eaten, VAR(fsm_state), "EAT [INI]");

    ControllerStep("PAUSE [INI]");
    knight->m_ImageIndex = 9;
    s_Animations[knight->m_ID] = "idle_001";
    // The score the player has counted, which the display has not caught up with.
    Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 5320);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 5000);

    CInstance* end = Create(Object::obj_ENDGAME);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(State(), "NONE ENDGAME");
    EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
    EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_CONTROLS)), 1);
    EXPECT_FLOAT_EQ(knight->m_ImageSpeed, 0.5f);
    EXPECT_FLOAT_EQ(knight->m_ImageIndex, 4);
    EXPECT_EQ(s_Animations[knight->m_ID], "attack_001");

    vtl_Object_obj_ENDGAME_Step_0(end, end);
    Game::Set(end, VAR(gib_game_over), TARGET_NOONE); // the closing line has played out
    int32_t steps = 1;
    while (steps < 200 && Count(Object::obj_gui_menu_game_over) == 0)
    {
        vtl_Object_obj_ENDGAME_Step_0(end, end);
        ++steps;
    }
    EXPECT_EQ(steps, 101) << "the settle test is first made in the 101st step";
    EXPECT_EQ(Game::GetReal(end, VAR(timer_endgame)), 3) << "after a quit the phases pass in one step";
    EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_GAMEOVER)), 1);
    EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)), 5320);
    EXPECT_EQ(Count(Object::obj_gui_ending), 0) << "no banner after a quit";

    EXPECT_EQ(Text(Game::Get(knight, VAR(fsm_state))), "WALK [INI]");
    EXPECT_EQ(Game::GetReal(knight, VAR(is_pissed)), 0);
    EXPECT_EQ(Text(Game::Get(dying, VAR(fsm_state))), "DIE [INI]");
    EXPECT_EQ(Text(Game::Get(unspawned, VAR(fsm_state))), "SPAWN [INI]");
    EXPECT_EQ(Text(Game::Get(eaten, VAR(fsm_state))), "EAT [INI]");
}

TEST_F(GameEnd, AKingdomDestroyedWaitsForTheBannerAndForNotices)
{
    StartStage();
    Game::SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Game::SetGlobalAt(VAR(LANG_CURRENT), Game::At(Game::ToIndex(Game::GetGlobalReal(VAR(LANG_DATA))), 210),
                      "THE LAST TOWER OF THE KINGDOM HAS FALLEN");
    CInstance* end = Create(Object::obj_ENDGAME);
    vtl_Object_obj_ENDGAME_Step_0(end, end);
    // The closing line: a red text at the middle of the screen, shrunk to fit it.
    CInstance* line = FindInstance(static_cast<int32_t>(Game::GetReal(end, VAR(gib_game_over))));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Game::GetReal(line, VAR(object_index)), Object::obj_gib_text);
    EXPECT_EQ(Game::GetReal(line, VAR(my_color_font)), 255);
    EXPECT_EQ(Game::GetReal(line, VAR(x)), Game::GetGlobalReal(VAR(GUI_CENTER_X)));
    EXPECT_EQ(std::string(Game::Get(line, VAR(my_text)).Text()), "THE LAST TOWER OF THE KINGDOM HAS FALLEN");
    EXPECT_GT(Game::GetReal(line, VAR(my_gameover_width)) * 0.5, Game::GetGlobalReal(VAR(GUI_WIDTH)))
        << "too wide at half size";
    EXPECT_LE(Game::GetReal(line, VAR(my_gameover_width)) * Game::GetReal(line, VAR(image_xscale)),
              Game::GetGlobalReal(VAR(GUI_WIDTH)));
    for (int32_t i = 0; i < 150; ++i)
        vtl_Object_obj_ENDGAME_Step_0(end, end);
    EXPECT_EQ(Game::GetReal(end, VAR(timer_endgame)), 1) << "the closing line on screen holds the game over back";
    Game::Call(BUILTIN(instance_destroy), line, line);
    CInstance* notice = Create(Object::obj_gui_achievement_bg);
    for (int32_t i = 0; i < 150; ++i)
        vtl_Object_obj_ENDGAME_Step_0(end, end);
    EXPECT_EQ(Game::GetReal(end, VAR(timer_endgame)), 1) << "a notice on screen holds the game over back";
    Game::Call(BUILTIN(instance_destroy), notice, notice);
    vtl_Object_obj_ENDGAME_Step_0(end, end);
    EXPECT_EQ(Game::GetReal(end, VAR(timer_endgame)), 2);
    EXPECT_EQ(Count(Object::obj_gui_ending), 1);
    EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 0) << "the game-over screen waits for the banner";
    Game::Call(BUILTIN(instance_destroy), First(Object::obj_gui_ending), Controller());
    vtl_Object_obj_ENDGAME_Step_0(end, end);
    EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 1);
}

TEST_F(GameEnd, NoticeStaysItsCountedStepsAndLeavesFastWhileTheStageEnds)
{
    StartStage();
    CInstance* text = Create(Object::obj_gib_achievement);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Count(Object::obj_gui_achievement_bg), 1) << "each line makes its band";
    Game::Set(text, VAR(timer_display), 125);
    auto stepsToFade = [&]
    {
        int32_t steps = 0;
        while (steps < 500 && Game::GetReal(text, VAR(timer_display)) > -0.5)
        {
            vtl_Object_obj_gib_achievement_Step_0(text, text);
            ++steps;
        }
        return steps;
    };
    // Paused, nothing counts.
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    vtl_Object_obj_gib_achievement_Step_0(text, text);
    EXPECT_EQ(Text(Game::Get(text, VAR(FSM_State))), "CREATE [INI]");
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    // The first unpaused step opens the notice: shown, additive with its outline, nothing counted yet.
    struct Look
    {
        double blend, timer, pulse;
    };
    auto look = [&] {
        return Look{Game::GetReal(text, VAR(my_blend_mode)), Game::GetReal(text, VAR(timer_display)),
                    Game::GetReal(text, VAR(pulse))};
    };
    vtl_Object_obj_gib_achievement_Step_0(text, text);
    EXPECT_TRUE(text->m_Visible);
    EXPECT_EQ(Text(Game::Get(text, VAR(FSM_State))), "CREATE [EXE]");
    const Look opened = look();
    EXPECT_EQ(opened.blend, 1) << "the first shown frame is drawn additively";
    EXPECT_EQ(opened.timer, 125);
    EXPECT_EQ(opened.pulse, 0);
    vtl_Object_obj_gib_achievement_Step_0(text, text);
    const Look counting = look();
    EXPECT_EQ(counting.blend, 0) << "then plainly while it stays";
    EXPECT_EQ(counting.timer, 124);
    EXPECT_EQ(counting.pulse, 50);
    EXPECT_EQ(stepsToFade(), 125) << "125 counted steps, then the fade starts";
    EXPECT_EQ(Game::GetReal(text, VAR(my_blend_mode)), 1) << "additive again while it fades";

    CInstance* second = Create(Object::obj_gib_achievement);
    text = second;
    Game::Set(text, VAR(timer_display), 125);
    vtl_Object_obj_gib_achievement_Step_0(text, text);
    Create(Object::obj_ENDGAME);
    EXPECT_EQ(stepsToFade(), 7) << "21 a step, clamped at 0, fading in the 7th";
}

TEST_F(GameEnd, ScoreAchievementsUnlockAtTheirScoresOnlyDuringAStage)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    s_Platform.loggedOn = true;
    // Rows 0 and 1 are the two score achievements, locked at the start.
    auto row = [](int32_t r) {
        return std::pair<double, double>(Game::GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), r, 0).Real(),
                                         Game::GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), r, 1).Real());
    };
    for (int32_t r : {0, 1})
        for (int32_t column : {0, 1})
            Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), r, column, 0);
    CInstance* watcher = Create(Object::obj_achievements);
    ASSERT_NE(watcher, nullptr);
    const int32_t watcherId = watcher->m_ID;
    extern void vtl_Object_obj_achievements_Step_0(CInstance*, CInstance*);

    // Outside the gameplay room (here the stopover of a graphics change asked for from the pause menu) the
    // score is not looked at.
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Game::SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
    Frame();
    ASSERT_EQ(g_RunRoomIndex, Room::rm_main_engine);
    watcher = FindInstance(watcherId);
    ASSERT_NE(watcher, nullptr) << "the watcher is persistent";
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 20000);
    vtl_Object_obj_achievements_Step_0(watcher, watcher);
    EXPECT_EQ(row(0), std::make_pair(0.0, 0.0));
    EXPECT_EQ(row(1), std::make_pair(0.0, 0.0));
    EXPECT_EQ(Count(Object::obj_gib_achievement), 0);
    EXPECT_TRUE(s_Platform.calls.empty());

    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 0);
    Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0);
    ASSERT_TRUE(RunUntilState("PAUSE [EXE]"));
    ASSERT_EQ(g_RunRoomIndex, Room::rm_gameplay);
    ASSERT_EQ(Count(Object::obj_gib_achievement), 0);
    watcher = FindInstance(watcherId);
    ASSERT_NE(watcher, nullptr);
    // Each row is earned at its score and its notice (two texts) shown in the same step, once; a row already
    // shown is marked again while its score holds, which tells the platform again without a new notice.
    struct Case
    {
        double score;
        int32_t notices;
        std::pair<double, double> row0, row1;
        std::vector<std::string> told;
    };
    const std::string destruction = "set ACHIEVEMENT_DESTRUCTION", obliteration = "set ACHIEVEMENT_OBLITERATION";
    const Case cases[] = {
        {4999.9, 0, {0, 0}, {0, 0}, {}},
        {5000, 1, {0, 1}, {0, 0}, {destruction}},
        {9999, 1, {1, 1}, {0, 0}, {destruction}},
        {10000, 2, {1, 1}, {0, 1}, {obliteration}},
        {30000, 2, {1, 1}, {1, 1}, {obliteration}},
        {30000, 2, {1, 1}, {1, 1}, {}},
    };
    for (const Case& c : cases)
    {
        s_Platform.calls.clear();
        Game::SetGlobal(VAR(GAMEPLAY_SCORE), c.score);
        vtl_Object_obj_achievements_Step_0(watcher, watcher);
        EXPECT_EQ(Count(Object::obj_gib_achievement), 2 * c.notices) << c.score;
        EXPECT_EQ(row(0), c.row0) << c.score;
        EXPECT_EQ(row(1), c.row1) << c.score;
        EXPECT_EQ(s_Platform.calls, c.told) << c.score;
    }
}

TEST_F(GameEnd, APauseAskedForInTheStepTheKingdomFallsLeavesTheEndInCharge)
{
    StartStage();
    CInstance* monster = Create(Object::obj_monster_001);
    ASSERT_NE(monster, nullptr);
    Game::Set(monster, VAR(first_rampage_end), 1);
    Game::SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    CInstance* controller = Controller();
    // Input stays as the test sets it.
    Game::SetGlobal(VAR(PAUSE_CONTROLS), 1);
    for (const bool overlay : {true, false})
    {
        SCOPED_TRACE(overlay ? "the platform overlay opens" : "the pause key");
        if (CInstance* end = First(Object::obj_ENDGAME)) Game::Call(BUILTIN(instance_destroy), end, end);
        ASSERT_EQ(Count(Object::obj_ENDGAME), 0);
        Game::SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        Game::Set(controller, VAR(timer_gameplay), 33);
        Game::Set(controller, VAR(timer_gameplay_pause), 1);
        Game::Set(controller, VAR(timer_ending_chill), 0);
        Game::SetGlobal(VAR(INPUT_PAUSE_PRESSED), overlay ? 0 : 1);
        s_Platform.loggedOn = s_Platform.overlayEnabled = s_Platform.overlayActive = overlay;
        ControllerStep("STAGE GAMEPLAY [EXE]");
        EXPECT_EQ(Count(Object::obj_ENDGAME), 1);
        EXPECT_EQ(State(), "NONE ENDGAME");
        vtl_Object_obj_main_engine_Step_0(controller, controller);
        EXPECT_EQ(State(), "NONE ENDGAME");
        EXPECT_EQ(Count(Object::obj_gui_menus), 0) << "no pause menu opens over the closing stage";
        EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
    }
}

TEST_F(GameEnd, AnEggLaidWhileTheStageEndsHandsTheGameBackToTheEnd)
{
    // The score still counting up after the end began passes an egg threshold: the monster pauses the world
    // to lay its egg and ends that pause when the egg is down.
    StartStage();
    Create(Object::obj_ENDGAME);
    ASSERT_EQ(State(), "NONE ENDGAME");
    ControllerStep("BLANK PAUSE [INI]");
    EXPECT_EQ(State(), "PAUSE [EXE]");
    ControllerStep("UNPAUSE [INI]");
    EXPECT_EQ(State(), "NONE ENDGAME") << "the stage does not come back into play";
    EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
}

// The monster asks for its egg's pause in the step the kingdom falls, and the end begins before the controller
// has taken that pause: nothing was frozen, so nothing is given back from an earlier pause's copies.
TEST_F(GameEnd, AnEggPauseAskedForButNotYetTakenWhenTheStageEndsThawsNothing)
{
    StartStage();
    CInstance* monster = Create(Object::obj_monster_001);
    ASSERT_NE(monster, nullptr);
    Game::Set(monster, VAR(image_speed), 1);
    Game::Set(monster, VAR(image_index), 7);
    Game::Set(monster, VAR(pause_image_speed), 0);
    Game::Set(monster, VAR(pause_image_index), 2);
    Game::SetGlobal(VAR(FSM_GAME), "BLANK PAUSE [INI]");
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Game::SetGlobal(VAR(PAUSE_CONTROLS), 1);
    Create(Object::obj_ENDGAME);
    EXPECT_EQ(State(), "NONE ENDGAME");
    EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
    EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_CONTROLS)), 1);
    EXPECT_EQ(Game::GetReal(monster, VAR(image_speed)), 1) << "the monster was never stopped";
    EXPECT_EQ(Game::GetReal(monster, VAR(image_index)), 7);
}

TEST_F(GameEnd, TheTitleAfterAStageLaysItsBackdropOverTheViewFromItsFirstFrame)
{
    ASSERT_TRUE(StartBuiltStage());
    CInstance* monster = First(Object::obj_monster_001);
    ASSERT_NE(monster, nullptr);
    // The camera far from the room's centre, near the stage's right edge.
    for (int32_t i = 0; i < 6; ++i)
    {
        monster->m_X = 3000;
        Frame();
    }
    ASSERT_GT(Game::GetGlobalReal(VAR(STAGE_LEFT)), 2000);
    Game::SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
    Frame();
    // The rectangle the backdrop and the tint are drawn over: the stage rectangle and a margin.
    const double margin = Game::GetGlobalReal(VAR(RULER_TINY));
    const double left = Game::GetAt(Controller(), VAR(view_xview), 0).Real();
    const double top = Game::GetAt(Controller(), VAR(view_yview), 0).Real();
    EXPECT_LE(Game::GetGlobalReal(VAR(STAGE_LEFT)) - margin, left);
    EXPECT_GE(Game::GetGlobalReal(VAR(STAGE_RIGHT)) + margin, left + Game::GetAt(Controller(), VAR(view_wview), 0).Real());
    EXPECT_LE(Game::GetGlobalReal(VAR(STAGE_TOP)) - margin, top);
    EXPECT_GE(Game::GetGlobalReal(VAR(STAGE_BOTTOM)) + margin, top + Game::GetAt(Controller(), VAR(view_hview), 0).Real());
}

TEST_F(GameEnd, TheScoreStillCountingUpAfterTheGameOverPausesNothingForAnEgg)
{
    // The shown score trails the counted one, and passes an egg threshold with the game-over screen up.
    StartStage();
    CInstance* monster = Create(Object::obj_monster_001);
    ASSERT_NE(monster, nullptr);
    Game::SetGlobal(VAR(ID_PLAYER), monster->m_ID);
    Create(Object::obj_ENDGAME);
    Game::SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Create(Object::obj_gui_menu_game_over);
    ASSERT_EQ(Count(Object::obj_gui_menu_game_over), 1);
    Game::Set(monster, VAR(is_touching_ground), 1);
    Game::Set(monster, VAR(GAMEPLAY_SCORE_next_egg), 200);
    Game::Set(monster, VAR(GAMEPLAY_SCORE_last_egg), 0);
    Game::Set(monster, VAR(GAMEPLAY_SCORE_next_egg_mod), 4);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 250);
    CInstance* self = monster;
    CInstance* other = monster;
    MonsterEggThreshold(self, other);
    EXPECT_EQ(Game::GetReal(monster, VAR(GAMEPLAY_SCORE_next_egg)), 800) << "the threshold moves on";
    ControllerStep(State().c_str());
    EXPECT_EQ(State(), "NONE ENDGAME");
    EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
    EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 1) << "the game-over screen stays up";
}

TEST_F(GameEnd, AnEggBeingLaidHoldsTheGameOverBackUntilItsPauseEnds)
{
    // The score still counting up after the end began passes an egg threshold: the monster's pause to lay the
    // egg is on while no egg is out yet.
    StartStage();
    CInstance* end = Create(Object::obj_ENDGAME);
    vtl_Object_obj_ENDGAME_Step_0(end, end);
    Game::Set(end, VAR(gib_game_over), TARGET_NOONE);
    Game::Set(end, VAR(timer_endgame_fml), 0);
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    for (int32_t i = 0; i < 50; ++i)
        vtl_Object_obj_ENDGAME_Step_0(end, end);
    EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_GAMEOVER)), 0);
    EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 0);
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    vtl_Object_obj_ENDGAME_Step_0(end, end);
    EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_GAMEOVER)), 1);
    EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 1);
}

// A quit from the pause closes the menus as a return to the game does: where the menu controller stayed, the
// end of the stage played under the pause's dimming and the game-over screen was dimmed twice, its own sheet
// over the menus'.
TEST_F(GameEnd, AQuitFromThePauseFadesTheMenusDimmingOut)
{
    ASSERT_TRUE(StartBuiltStage());
    Game::SetGlobal(VAR(FSM_GAME), "PAUSE [INI]");
    for (int32_t i = 0; i < 20; ++i)
        Frame();
    ASSERT_EQ(Count(Object::obj_gui_menu_pause), 1);
    ASSERT_DOUBLE_EQ(Game::GetGlobalReal(VAR(GUI_SHADOW_ALPHA)), 0.8);
    CInstance* self = Controller();
    CInstance* other = self;
    // The pause screen's quit button, then the dialog's yes, each run as its press runs it.
    auto press = [&](const char* id)
    {
        CInstance* button = nullptr;
        Game::With(Object::obj_gui_button, self, other,
                   [&]
                   {
                       if (Text(Game::Get(self, VAR(my_id))) == id) button = self;
                   });
        ASSERT_NE(button, nullptr) << id;
        Game::Call(BUILTIN(script_execute), button, button,
                   {Game::Get(button, VAR(my_callback)), Game::Get(button, VAR(my_id))});
        for (int32_t i = 0; i < 30; ++i)
            Frame();
    };
    press("button_quit_game");
    ASSERT_EQ(Count(Object::obj_gui_menu_quit_game_pause), 1);
    ASSERT_EQ(Count(Object::obj_gui_menu_pause), 0);
    press("button_quit_to_main_menu");
    EXPECT_EQ(State(), "NONE ENDGAME");
    EXPECT_EQ(Count(Object::obj_gui_menus), 0) << "the menu controller and its screens are gone";
    EXPECT_EQ(Game::GetGlobalReal(VAR(GUI_SHADOW_ALPHA)), 0) << "the closing stage is shown undimmed";
    for (int32_t i = 0; i < 300 && Count(Object::obj_gui_menu_game_over) == 0; ++i)
        Frame();
    ASSERT_EQ(Count(Object::obj_gui_menu_game_over), 1);
    int32_t controllers = 0;
    Game::With(Object::obj_gui_menus, self, other,
               [&] { controllers += self->m_ObjectIndex == Object::obj_gui_menus; });
    EXPECT_EQ(controllers, 0) << "the game-over screen dims with its own sheet alone";
}

// The displayed score can still be rolling up when the game-over screen comes. Where it passed an egg threshold
// then, the hidden monster asked for its egg pause: the pause took the game-over screen away, and the monster,
// frozen by the game's end, never laid the egg nor ended the pause, so the game stood with no way out.
TEST_F(GameEnd, AnEggThresholdPassedOnTheGameOverScreenLeavesItInPlay)
{
    ASSERT_TRUE(StartBuiltStage());
    CInstance* monster = First(Object::obj_monster_001);
    ASSERT_NE(monster, nullptr);
    Create(Object::obj_ENDGAME);
    for (int32_t i = 0; i < 400 && Count(Object::obj_gui_menu_game_over) == 0; ++i)
        Frame();
    ASSERT_EQ(Count(Object::obj_gui_menu_game_over), 1);
    ASSERT_EQ(Game::GetReal(monster, VAR(is_touching_ground)), 1);
    const double next = Game::GetReal(monster, VAR(GAMEPLAY_SCORE_next_egg));
    Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), next + 5);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), next + 5);
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 1);
    EXPECT_EQ(State(), "NONE ENDGAME");
    EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
}

// Retry and Back take the game-over screen away with the stage; its dimming fades back out from there, so the
// next pause or main menu fades its own in, where the fade aimed at the screen went with it and the dimming
// stayed at 0.8: the next menu came up dark at once.
class GameOverLeft : public GameEnd, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(GameOverLeft, TheGameOverDimmingFadesOut)
{
    ASSERT_TRUE(StartBuiltStage());
    Create(Object::obj_ENDGAME);
    for (int32_t i = 0; i < 400 && Count(Object::obj_gui_menu_game_over) == 0; ++i)
        Frame();
    ASSERT_EQ(Count(Object::obj_gui_menu_game_over), 1);
    for (int32_t i = 0; i < 12; ++i)
        Frame();
    ASSERT_DOUBLE_EQ(Game::GetGlobalReal(VAR(GUI_SHADOW_ALPHA)), 0.8);
    Game::SetGlobal(VAR(FSM_GAME), GetParam());
    Frame();
    EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 0);
    for (int32_t i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(Game::GetGlobalReal(VAR(GUI_SHADOW_ALPHA)), 0);
}

INSTANTIATE_TEST_SUITE_P(RetryAndBack, GameOverLeft, ::testing::Values("STAGE DESTROY [INI]", "TITLE [INI]"));

// The closing banner of a destroyed village turns a page for each action key, as for Space: the monster, frozen to
// the end beside it, clears the player's input for its own Step and leaves it to the banner that steps after it.
TEST_F(GameEnd, TheEndingBannerTurnsItsPagesOnTheActionKeysBesideTheFrozenMonster)
{
    IO_ResetKeyMap();
    ASSERT_TRUE(StartBuiltStage());
    CInstance* monster = First(Object::obj_monster_001);
    ASSERT_NE(monster, nullptr);
    Game::SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    CInstance* end = Create(Object::obj_ENDGAME);
    Frame();
    for (int32_t i = 0; i < 400 && Count(Object::obj_gui_ending) == 0; ++i)
    {
        // The closing line holds the banner back until it has gone.
        CInstance* line = FindInstance(static_cast<int32_t>(Game::GetReal(end, VAR(gib_game_over))));
        if (line != nullptr) Game::Call(BUILTIN(instance_destroy), line, line);
        Frame();
    }
    ASSERT_EQ(Count(Object::obj_gui_ending), 1);
    ASSERT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_GAMEOVER)), 1);
    CInstance* banner = First(Object::obj_gui_ending);
    for (int32_t i = 0; i < 40 && Game::GetReal(banner, VAR(timer_gameOver)) > -1; ++i)
        Frame();
    ASSERT_EQ(Game::GetReal(banner, VAR(timer_gameOver)), -1);
    const double ground = Game::GetReal(monster, VAR(y));
    double page = -1;
    // Space, then the keys bound to jump, fire, eat and rage.
    for (int32_t key : {32, 88, 67, 40, 90})
    {
        IO_OnKeyDown(key, 0);
        Frame();
        IO_OnKeyUp(key);
        Frame();
        page = page > -5 ? page - 1 : -6;
        EXPECT_EQ(Game::GetReal(banner, VAR(timer_gameOver)), page) << "key " << key;
    }
    EXPECT_EQ(Game::GetReal(monster, VAR(y)), ground) << "the monster takes none of it";
    EXPECT_EQ(Game::GetReal(monster, VAR(first_jump)), 0);
}
