// The end of a stage and the achievement notices: what the player sees and what the save file would keep.
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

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
        Game::SetGlobal(VAR(FSM_GAME), "STAGE GAMEPLAY [EXE]");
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
}

TEST_F(GameEnd, AKingdomDestroyedWaitsForTheBannerAndForNotices)
{
    StartStage();
    Game::SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    CInstance* end = Create(Object::obj_ENDGAME);
    vtl_Object_obj_ENDGAME_Step_0(end, end);
    Game::Set(end, VAR(gib_game_over), TARGET_NOONE);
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
    EXPECT_EQ(stepsToFade(), 126) << "125 counted steps, then the fade starts";
    EXPECT_TRUE(text->m_Visible);

    CInstance* second = Create(Object::obj_gib_achievement);
    text = second;
    Game::Set(text, VAR(timer_display), 125);
    Create(Object::obj_ENDGAME);
    EXPECT_EQ(stepsToFade(), 7) << "21 a step, clamped at 0, fading in the 7th";
}
