// The royals as a player meets them: the camera shows each on arrival while it cannot be hurt, its bonus
// holds while it lives and ends with it, it runs to the nearest archer, and it wears its label.
#include "tests/GameUnits/UnitsWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class Royal : public UnitsWorld
{
protected:
    void SetUp() override
    {
        UnitsWorld::SetUp();
        if (HasFatalFailure()) return;
        m_Camera = Create(Object::obj_camera_target_001, 4000, kGround);
        Set(m_Camera, VAR(fsm_state), "FOLLOW TARGET [EXE]");
    }
    CInstance* m_Camera = nullptr;
};

TEST_F(Royal, APrincessIsShownAndUnhurtForAHundredStepsThenDoublesTheDamage)
{
    CInstance* princess = Create(Object::obj_princess_001, 3000, kGround);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 0);
    Step(princess);
    // A royal walks at one hundredth of the tiny ruler, drawing no pace of its own.
    EXPECT_DOUBLE_EQ(Real(princess, VAR(move_speed_x)), 0.01 * Global(VAR(RULER_TINY)));
    EXPECT_EQ(Real(m_Camera, VAR(my_target)), princess->m_ID);
    EXPECT_EQ(State(m_Camera), "MOVE TO TARGET [INI]");
    EXPECT_EQ(Real(princess, VAR(num_health)), 100);
    EXPECT_EQ(Cell(1, 3), 0);
    for (int step = 2; step <= 100; ++step)
    {
        Step(princess);
        EXPECT_EQ(Real(princess, VAR(is_invincible)), 1) << step;
    }
    // The hundredth step hands the camera back to the monster; the next applies the bonus.
    EXPECT_EQ(Real(m_Camera, VAR(my_target)), m_Monster->m_ID);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DAMAGE_MOD)), 1);
    // Each step of the show but the hand-back keeps the combo going.
    EXPECT_EQ(Global(VAR(TIMER_GAMEPLAY_NUM_COMBO)), 99);
    Step(princess);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DAMAGE_MOD)), 2);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DEFENSE_MOD)), 1);
    EXPECT_EQ(Real(princess, VAR(is_invincible)), 0);
    EXPECT_EQ(Real(princess, VAR(timer_camera_focus)), -1);
}

TEST_F(Royal, KingAndQueenStayUnhurtUntilTheCameraIsBackOnTheMonster)
{
    struct Case
    {
        int32_t object;
        double damage, defense;
    };
    for (const Case c : {Case{Object::obj_king_001, 2, 0.5}, Case{Object::obj_queen_001, 1, 0.5}})
    {
        SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
        SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
        CInstance* royal = Create(c.object, 3000, kGround);
        Step(royal, 101);
        EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DAMAGE_MOD)), c.damage);
        EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DEFENSE_MOD)), c.defense);
        Step(royal, 20);
        EXPECT_EQ(Real(royal, VAR(is_invincible)), 1);
        // Reaching an archer meanwhile sets it idle, which clears a villager's hit flags; the wait still holds.
        Set(royal, VAR(fsm_state), "IDLE [INI]");
        Step(royal);
        EXPECT_EQ(Real(royal, VAR(is_invincible)), 1) << "idle before the camera is back";
        Set(m_Camera, VAR(fsm_state), "FOLLOW TARGET [EXE]");
        Step(royal);
        EXPECT_EQ(Real(royal, VAR(is_invincible)), 0);
        Destroy(royal);
    }
}

TEST_F(Royal, EachRoyalsDeathEndsOnlyItsOwnBonusAndClosesTheWarning)
{
    CInstance* warning = Create(Object::obj_gui_message_warning, 0, 0);
    Set(warning, VAR(timer_display), 50);
    CInstance* princess = Create(Object::obj_princess_001, 3000, kGround);
    CInstance* king = Create(Object::obj_king_001, 3200, kGround);
    Set(m_Camera, VAR(fsm_state), "FOLLOW TARGET [EXE]");
    Step({princess, king}, 101);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DAMAGE_MOD)), 2);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DEFENSE_MOD)), 0.5);
    Destroy(princess);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DAMAGE_MOD)), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DEFENSE_MOD)), 0.5);
    EXPECT_EQ(Real(warning, VAR(timer_display)), 0);
    Destroy(king);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_DEFENSE_MOD)), 1);
}

TEST_F(Royal, AFleeingRoyalRunsToTheNearestArcherAndStopsBesideIt)
{
    CInstance* queen = Spawned(Object::obj_queen_001, 3000);
    CInstance* near = Create(Object::obj_archer_001, 3400, kGround);
    CInstance* far = Create(Object::obj_archer_001, 2300, kGround);
    for (CInstance* archer : {near, far})
        archer->SetSpriteIndex(Sprite::spr_debris_wood_25);
    Set(queen, VAR(fsm_state), "RUN [INI]");
    CallScript(Script::scr_face_exe, queen, queen, {-1});
    // No turn away from the monster this step.
    Rolls(kIrandom, {80});
    const double x = Real(queen, VAR(x));
    Step(queen);
    EXPECT_EQ(Real(queen, VAR(is_facing)), 1);
    EXPECT_GT(Real(queen, VAR(x)), x);

    Set(queen, VAR(x), 3400);
    Rolls(kIrandom, {80});
    Step(queen);
    EXPECT_EQ(State(queen), "IDLE [INI]");
    // From its idle a royal can be scared again.
    Step(queen);
    EXPECT_EQ(Real(queen, VAR(can_flee)), 1);
}

TEST_F(Royal, TheLabelAndPointerTurnWhiteWhileTheMonsterRampages)
{
    RecordScript(Script::scr_draw_text_exe, "scr_draw_text_exe");
    Record(BUILTIN(draw_sprite), "draw_sprite");
    CInstance* princess = Spawned(Object::obj_princess_001, 3000);
    for (const double rampaging : {0.0, 1.0})
    {
        ClearLog();
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), rampaging);
        Draw(princess);
        const std::vector<Recorded> label = Calls("scr_draw_text_exe");
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(label[0].Real(5), rampaging ? 16777215 : 255 + 140 * 65536.0);
        EXPECT_EQ(label[0].Text(9), "FONT_DEFAULT_MEDIUM");
        const std::vector<Recorded> pointer = Calls("draw_sprite");
        ASSERT_EQ(pointer.size(), 1u);
        EXPECT_EQ(pointer[0].Real(0), Sprite::spr_pointer_princess_001);
        EXPECT_EQ(pointer[0].Real(1), rampaging);
    }
}

// Only the king's death holds the stage's progress and ends the monster's first rampage; no royal dies with
// the stage's end, and none counts itself in or out of the villagers' row.
TEST_F(Royal, OnlyTheKingsDeathHoldsTheStageAndNoRoyalDiesWithTheStage)
{
    CInstance* engine = Create(Object::obj_main_engine, 0, 0);
    // The engine's own set-up measures a room of its own; the stage room is given back.
    SetGlobal(VAR(ROOM_RIGHT), 8000);
    SetGlobal(VAR(ROOM_BOTTOM), 1600);
    for (const int32_t object : {Object::obj_princess_001, Object::obj_queen_001, Object::obj_king_001})
    {
        const bool king = object == Object::obj_king_001;
        Set(engine, VAR(timer_gameplay_pause), 0);
        Set(m_Monster, VAR(first_rampage_end), 0);
        SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        CInstance* royal = Spawned(object, 3000);
        Step(royal, 3);
        EXPECT_EQ(State(royal).find("DIE"), std::string::npos) << object;
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        Set(royal, VAR(fsm_state), "DIE [INI]");
        Step(royal);
        EXPECT_EQ(State(royal), "DIE [EXE]") << object;
        EXPECT_EQ(Real(engine, VAR(timer_gameplay_pause)), king ? 1 : 0) << object;
        EXPECT_EQ(Real(m_Monster, VAR(first_rampage_end)), king ? 1 : 0) << object;
        EXPECT_TRUE(Played().empty()) << object;
        Set(royal, VAR(image_alpha), 0);
        Step(royal);
        EXPECT_FALSE(Alive(royal)) << object;
        EXPECT_EQ(Cell(1, 3), 0) << object;
    }
}

TEST_F(Royal, EachRoyalWearsItsOwnNameColourAndPointer)
{
    RecordScript(Script::scr_draw_text_exe, "scr_draw_text_exe");
    Record(BUILTIN(draw_sprite), "draw_sprite");
    const int32_t language = ToIndex(Global(VAR(LANG_DATA)));
    struct Case
    {
        int32_t object;
        int32_t entry;
        double colour;
        int32_t pointer;
    };
    const Case cases[] = {
        {Object::obj_princess_001, 174, 255 + 140 * 65536.0, Sprite::spr_pointer_princess_001},
        {Object::obj_queen_001, 175, 65280, Sprite::spr_pointer_queen_001},
        {Object::obj_king_001, 176, 160 * 256 + 255 * 65536.0, Sprite::spr_pointer_king_001},
    };
    for (const Case& c : cases)
        SetGlobalAt(VAR(LANG_CURRENT), At(language, c.entry), ("royal " + std::to_string(c.entry)).c_str());
    for (const Case& c : cases)
    {
        CInstance* royal = Spawned(c.object, 3000);
        ClearLog();
        Draw(royal);
        const std::vector<Recorded> label = Calls("scr_draw_text_exe");
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(label[0].Real(0), 3000);
        EXPECT_DOUBLE_EQ(label[0].Real(1), kGround - 1.4 * Global(VAR(RULER_SMALL)));
        EXPECT_EQ(label[0].Text(4), "royal " + std::to_string(c.entry));
        EXPECT_EQ(label[0].Real(5), c.colour) << c.entry;
        const std::vector<Recorded> pointer = Calls("draw_sprite");
        ASSERT_EQ(pointer.size(), 1u);
        EXPECT_EQ(pointer[0].Real(0), c.pointer) << c.entry;
        EXPECT_DOUBLE_EQ(pointer[0].Real(3), kGround - 0.6 * Global(VAR(RULER_MEDIUM)));
        Destroy(royal);
    }
}

// A royal that runs to within a tiny ruler of either end of the room turns about once and runs back out,
// where the turn came on every step it stayed that near: by the right end it shook from side to side there
// for good, its nudge towards the right keeping it in reach of the rule.
TEST_F(Royal, ARoyalRunningIntoTheRoomsEndTurnsAboutOnceAndRunsBack)
{
    const double tiny = Global(VAR(RULER_TINY));
    struct Case
    {
        double x, facing;
    };
    for (const Case c : {Case{8000 - 0.5 * tiny, 1}, Case{0.5 * tiny, -1}})
    {
        SCOPED_TRACE(c.x);
        CInstance* queen = Spawned(Object::obj_queen_001, c.x);
        Set(queen, VAR(fsm_state), "RUN [INI]");
        CallScript(Script::scr_face_exe, queen, queen, {c.facing});
        Rolls(kIrandom, {80});
        Step(queen);
        EXPECT_EQ(Real(queen, VAR(is_facing)), -c.facing) << "turned about at the end";
        int turns = 0;
        for (int i = 0; i < 200; ++i)
        {
            const double facing = Real(queen, VAR(is_facing));
            Step(queen);
            if (!Equal(Real(queen, VAR(is_facing)), facing)) ++turns;
        }
        EXPECT_EQ(turns, 0);
        EXPECT_EQ(Real(queen, VAR(is_facing)), -c.facing);
        EXPECT_GT(Real(queen, VAR(x)), tiny);
        EXPECT_LT(Real(queen, VAR(x)), 8000 - tiny);
        Destroy(queen);
    }
}
