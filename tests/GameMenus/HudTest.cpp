// The stage HUD drawn in a loaded game with a stand-in player: what it draws and the stage logic that rides
// on its drawing (reserve refill, end of the stage, warning levels, the new-best notice).
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_hud_Draw_64);
GAME_EVENT(vtl_Object_obj_gui_hud_Step_0);

class Hud : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        if (HasFatalFailure()) return;
        RecordScript(Script::scr_draw_text_exe, "text");
        RecordScript(Script::scr_draw_meter_exe, "meter");
        RecordScript(Script::scr_draw_hud_egg, "egg");
        SetGlobal(VAR(SHOW_HUD), 1);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        SetGlobal(VAR(GAMEPLAY_SCORE), 0);
        SetGlobal(VAR(BUILDINGS_DESTROYED), 3);
        SetGlobal(VAR(BUILDINGS_DESTROYED_GOAL), 10);
        m_Hud = Create(Object::obj_gui_hud);
        m_Player = Create(Object::obj_graphics_scale);
        SetGlobal(VAR(ID_PLAYER), m_Player->m_ID);
        for (const VariableSlotRecord* v : {&VAR(is_rampaging), &VAR(timer_is_flashing), &VAR(timer_is_hit_meter),
                                            &VAR(meter_is_flashing), &VAR(num_level), &VAR(y_pos_mod2)})
            Set(m_Player, *v, 0);
        Set(m_Player, VAR(has_spawned), 1);
        // The gib spawner the monster's spawn gives it: the HUD's notices are made by the player.
        Run(m_Player, Script::scr_spawn_gibs_init, {1});
        Set(m_Player, VAR(num_health), 50);
        Set(m_Player, VAR(num_health_max), 100);
        Set(m_Player, VAR(num_hp), 100);
        Set(m_Player, VAR(num_hp_max), 100);
        Set(m_Player, VAR(num_critical), 4);
    }
    void Draw(int32_t frames = 1)
    {
        for (int32_t i = 0; i < frames; ++i) vtl_Object_obj_gui_hud_Draw_64(m_Hud, m_Hud);
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const Recorded& r : Calls("text")) texts.push_back(r.Text(4));
        return texts;
    }
    CInstance* m_Hud = nullptr;
    CInstance* m_Player = nullptr;
};

TEST_F(Hud, StartsCalmAndDrawsNothingWhileHidden)
{
    EXPECT_EQ(Real(m_Hud, VAR(timer_announcement)), -1000);
    EXPECT_EQ(Real(m_Hud, VAR(timer_showing_warning)), 50);
    EXPECT_EQ(Real(m_Hud, VAR(my_gib_combo)), -4);
    SetGlobal(VAR(SHOW_HUD), 0);
    Set(m_Player, VAR(num_hp), 0);
    Draw();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Count(Object::obj_ENDGAME), 0);
}

TEST_F(Hud, DrawsScoreMeterAndBuildingCount)
{
    SetGlobal(VAR(GAMEPLAY_SCORE), 1234567);
    Draw();
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "1,234,567");
    EXPECT_EQ(texts[texts.size() - 2], "3/10");
    EXPECT_EQ(Calls("meter").size(), 2u) << "the calm meter is laid twice";
    EXPECT_EQ(Calls("meter")[0].Real(4), 50) << "health while it lasts";
    EXPECT_EQ(Calls("egg").size(), 1u);

    ClearLog();
    SetGlobal(VAR(ID_PLAYER), -4);
    Draw();
    EXPECT_TRUE(Calls("meter").empty()) << "no player, no meter";
    EXPECT_EQ(Texts().size(), 2u) << "only the building count and its label";
}

TEST_F(Hud, TheReserveRefillsSlowlyAndItsEndEndsTheStage)
{
    Set(m_Player, VAR(num_health), 0);
    Set(m_Player, VAR(num_hp), 50);
    Draw();
    EXPECT_DOUBLE_EQ(Real(m_Player, VAR(num_hp)), 50 + 50 * 50 * 0.00001);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    const double before = Real(m_Player, VAR(num_hp));
    Draw();
    EXPECT_EQ(Real(m_Player, VAR(num_hp)), before) << "no refill while paused";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Set(m_Player, VAR(num_hp), 99.5);
    Draw();
    EXPECT_EQ(Real(m_Player, VAR(num_hp)), 100) << "within one of the maximum snaps to it";

    Set(m_Player, VAR(num_hp), 0);
    Draw(2);
    EXPECT_EQ(Count(Object::obj_ENDGAME), 1) << "created once";
}

TEST_F(Hud, AWarningLevelIsChosenAfterTheHeldOneAndHeldFiftyFrames)
{
    Set(m_Player, VAR(num_health), 0);
    Set(m_Player, VAR(num_hp), 20);
    Draw(50);
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 0) << "the first fifty frames show the caption alone";
    Draw();
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 3);
    EXPECT_EQ(Real(m_Hud, VAR(timer_showing_warning)), 50);
    Set(m_Player, VAR(num_hp), 80);
    Draw(50);
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 3) << "held";
    Draw();
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 1);
    EXPECT_EQ(Real(m_Hud, VAR(last_current_warning)), 3);
}

TEST_F(Hud, ANewBestScoreIsAnnouncedOnce)
{
    Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_NEW), 0);
    SetGlobal(VAR(GAMEPLAY_SCORE), 10);
    Draw();
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_NEW)), 0) << "an empty table has no best to beat";
    Call(BUILTIN(highscore_add), m_pSelf, m_pSelf, {"ANNA", 500});
    SetGlobal(VAR(GAMEPLAY_SCORE), 500);
    Draw();
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_NEW)), 0) << "equal is not better";
    SetGlobal(VAR(GAMEPLAY_SCORE), 501);
    const int32_t before = Count(Object::obj_gib_text);
    Draw(3);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_NEW)), 1);
    EXPECT_EQ(Count(Object::obj_gib_text), before + 1);
    EXPECT_NE(Text(m_Player, VAR(highscore_display)).find("ANNA // 500"), std::string::npos);
}
