// The wave director: each kind's arrival with its banner and threshold, the slowing of the kind before, the
// royals on the far side of a standing monster, and the kill pass that ends the stage.
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Runs the wave clock one call at a time against a hand-set stage and checks when it moves and
// what each move leaves behind. SetUp opens the player's and the rampage conditions, so a test has
// only to set the clock and the number of destroyed buildings, call Direct, and read back the
// clock, the spawn table, the banner and the created instances. In the arrival phases an even
// clock value waits for its conditions, and the arrival moves the clock to the odd value after it.
// The calls within a test share the clock, the table and the globals, so the order of the lines
// matters.
class WaveDirector : public StageWorld
{
protected:
    void SetUp() override
    {
        StageWorld::SetUp();
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        // The room runs from -3600 to 3600 around a centre of 0, so the sign of the player's x
        // tells which half of the room it stands in. The royal tests depend on this.
        SetGlobal(VAR(ROOM_LEFT), -3600);
        SetGlobal(VAR(ROOM_RIGHT), 3600);
        SetGlobal(VAR(ROOM_CENTER_X), 0);
        SetGlobal(VAR(ROOM_GROUND), 507);
        // Each text from 65 to 104 gets its own wording, so a check on a banner shows exactly
        // which two numbers the director picked.
        for (int32_t n = 65; n <= 104; ++n)
            SetLanguage(n, ("text " + std::to_string(n)).c_str());
        Run(Script::scr_gameplay_spawn_init);
        m_Player = MakePlayer(0, 0);
        // These values open the player's side of the conditions: its first rampage is over, and it
        // stands still on the ground. A test that needs one of them shut changes it back.
        Set(m_Player, VAR(first_rampage_end), 1);
        Set(m_Player, VAR(is_touching_ground), 1);
        Set(m_Player, VAR(num_hspeed), 0);
        Set(m_pSelf, VAR(default_timer_spawn_mod), 10);
    }
    double Clock() { return GetReal(m_pSelf, VAR(timer_gameplay)); }
    void SetClock(double clock) { Set(m_pSelf, VAR(timer_gameplay), clock); }
    void Direct() { Run(Script::scr_gameplay_update_timer); }
    // Earlier banners may still be present, so this picks the one with the highest id: ids rise as
    // instances are created, which makes it the latest. The result is null when there is no banner
    // at all.
    CInstance* Banner()
    {
        CInstance* newest = nullptr;
        for (CInstance* banner : Instances(Object::obj_gui_message_warning))
            if (newest == nullptr || banner->m_ID > newest->m_ID) newest = banner;
        return newest;
    }

    CInstance* m_Player = nullptr;
};

TEST_F(WaveDirector, ClockFourBringsTheKnightsAtOnce)
{
    SetClock(4);
    // Starting from 0 shows that the pass at clock 4 writes the 10 itself, instead of finding the
    // value SetUp left there.
    Set(m_pSelf, VAR(default_timer_spawn_mod), 0);
    Direct();
    EXPECT_EQ(Clock(), 5);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_gameplay_pause)), 1);
    EXPECT_EQ(GetReal(m_pSelf, VAR(default_timer_spawn_mod)), 10);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(Cell(2, 5), 0);
    EXPECT_EQ(Cell(2, 8), 2);
    CInstance* banner = Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(Text(Get(banner, VAR(my_text1))), "text 65");
    EXPECT_EQ(Text(Get(banner, VAR(my_text2))), "text 66");
    CInstance* backing = Instance(Get(banner, VAR(my_bg)));
    ASSERT_NE(backing, nullptr);
    EXPECT_EQ(backing->m_ObjectIndex, Object::obj_gui_message_warning_bg);
}

// The pause flag is set even though the phase does not go ahead, so the flag alone does not mean
// that the knights have come.
TEST_F(WaveDirector, WithoutAMonsterPastItsFirstRampageOnlyThePauseIsSet)
{
    Set(m_Player, VAR(first_rampage_end), 0);
    SetClock(4);
    Direct();
    EXPECT_EQ(Clock(), 4);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_gameplay_pause)), 1);
    EXPECT_EQ(Cell(2, 2), 0);
    EXPECT_EQ(Banner(), nullptr);
}

TEST_F(WaveDirector, EachKindArrivesAtItsThresholdAndSlowsTheKindBefore)
{
    const struct
    {
        // A full row expects the kind's column 5 cleared, its multiplier at 2 and column 9 at 0;
        // the others keep column 5 and get a 1 in column 9. A slowed value of -1 means that no
        // earlier kind is checked, and the second banner line is text1 + 1.
        double clock, destroyed;
        int32_t row;
        bool full;
        int32_t slowed, text1;
    } phases[] = {{6, 5, 3, true, 2, 67},    {8, 10, 4, false, 3, 69},   {10, 20, 5, true, -1, 71},
                  {12, 25, 12, true, 5, 85}, {14, 30, 9, true, 12, 79},  {16, 35, 8, false, 9, 77},
                  {18, 45, 7, false, -1, 75}, {20, 55, 10, true, -1, 81}, {22, 60, 13, true, 10, 87},
                  {24, 70, 11, true, 13, 83}};
    for (const auto& p : phases)
    {
        SCOPED_TRACE(p.clock);
        // A fresh table for each phase keeps the switches of earlier phases from blocking this
        // one. The 1234 is a marker that shows whether the arrival cleared column 5.
        Run(Script::scr_gameplay_spawn_init);
        SetCell(p.row, 5, 1234);
        SetClock(p.clock);
        // Each condition is tried alone before both are met. For the first row, 4 buildings leave
        // the clock at 6, 5 during a rampage still leave it at 6, and 5 without one move it to 7.
        SetGlobal(VAR(BUILDINGS_DESTROYED), p.destroyed - 1);
        Direct();
        EXPECT_EQ(Clock(), p.clock) << "one short of the threshold";
        SetGlobal(VAR(BUILDINGS_DESTROYED), p.destroyed);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
        Direct();
        EXPECT_EQ(Clock(), p.clock) << "not while the monster rampages";
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        // Banners of earlier phases are not removed, so the check is for one more than before and
        // not for a fixed number.
        const int32_t banners = Count(Object::obj_gui_message_warning);
        Direct();
        EXPECT_EQ(Clock(), p.clock + 1);
        EXPECT_EQ(Cell(p.row, 2), 1);
        EXPECT_EQ(Cell(p.row, 5), p.full ? 0 : 1234);
        if (p.full)
        {
            EXPECT_EQ(Cell(p.row, 8), 2);
        }
        EXPECT_EQ(Cell(p.row, 9), p.full ? 0 : 1);
        if (p.slowed >= 0)
        {
            EXPECT_EQ(Cell(p.slowed, 8), 10);
        }
        EXPECT_EQ(Count(Object::obj_gui_message_warning), banners + 1);
        EXPECT_EQ(Text(Get(Banner(), VAR(my_text1))), "text " + std::to_string(p.text1));
        EXPECT_EQ(Text(Get(Banner(), VAR(my_text2))), "text " + std::to_string(p.text1 + 1));
        Direct();
        EXPECT_EQ(Clock(), p.clock + 1) << "an odd clock waits for its banner";
    }
}

TEST_F(WaveDirector, AKindAlreadySwitchedOnBlocksItsOwnPhase)
{
    SetCell(3, 2, 1);
    SetClock(6);
    // Fifty buildings are far past the 5 that clock 6 asks for, so the switch already set in row 3
    // is the only thing left to hold the clock. Three calls show that it is held and not just
    // late.
    SetGlobal(VAR(BUILDINGS_DESTROYED), 50);
    for (int32_t i = 0; i < 3; ++i)
        Direct();
    EXPECT_EQ(Clock(), 6);
}

TEST_F(WaveDirector, TheRoyalsComeOnTheFarSideOfAStandingMonsterWithTheirColours)
{
    const double small = Global(VAR(RULER_SMALL));
    const double large = Global(VAR(RULER_LARGE));
    const struct
    {
        // Colours keep red in the lowest byte, green in the next and blue in the third, so 255 +
        // 140 * 65536.0 is full red with 140 of blue, and 65280 is 255 * 256, pure green.
        double clock, destroyed;
        int32_t object;
        double playerX;
        int32_t text1;
        bool coloured;
        double colour1, colour2, backing, outline;
    } royals[] = {
        {26, 80, Object::obj_princess_001, 0, 99, true, 255 + 140 * 65536.0, 170 + 90 * 65536.0,
         100 + 60 * 65536.0, 255 + 200 * 65536.0},
        {28, 90, Object::obj_queen_001, 1500, 101, true, 65280, 110 * 256.0, 70 * 256.0, 65280},
        {30, 100, Object::obj_king_001, -1500, 103, false, 0, 0, 0, 0},
    };
    for (const auto& r : royals)
    {
        SCOPED_TRACE(r.clock);
        Set(m_Player, VAR(x), r.playerX);
        SetClock(r.clock);
        SetGlobal(VAR(BUILDINGS_DESTROYED), r.destroyed);
        // The conditions are shut one at a time: in the air, then moving right, then moving left.
        // Trying both signs shows that the size of the speed counts, and that one tiny ruler is
        // already too much.
        Set(m_Player, VAR(is_touching_ground), 0);
        Direct();
        EXPECT_EQ(Clock(), r.clock) << "waits while the monster is in the air";
        Set(m_Player, VAR(is_touching_ground), 1);
        Set(m_Player, VAR(num_hspeed), Global(VAR(RULER_TINY)));
        Direct();
        EXPECT_EQ(Clock(), r.clock) << "and while it moves";
        Set(m_Player, VAR(num_hspeed), -Global(VAR(RULER_TINY)));
        Direct();
        EXPECT_EQ(Clock(), r.clock) << "either way";
        Set(m_Player, VAR(num_hspeed), 0);
        // The riders' multiplier is set back to 2 just before the call that succeeds, so a 10
        // afterwards can only come from this royal's arrival.
        SetCell(11, 8, 2);
        Direct();
        EXPECT_EQ(Clock(), r.clock + 1);
        const std::vector<CInstance*> made = Instances(r.object);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_FLOAT_EQ(made[0]->m_Y, 507);
        // A player at 1500 gets the queen somewhere from -3600 + small to 1500 - large. A player
        // at 0 or to the left of it gets the royal on the right, at least one large ruler away.
        // The place is drawn within the range, so only its bounds are checked.
        if (r.playerX > 0)
        {
            EXPECT_GE(made[0]->m_X, -3600 + small);
            EXPECT_LE(made[0]->m_X, r.playerX - large);
        }
        else
        {
            EXPECT_GE(made[0]->m_X, r.playerX + large);
            EXPECT_LE(made[0]->m_X, 3600 - small);
        }
        EXPECT_EQ(Cell(11, 8), r.object == Object::obj_princess_001 ? 10 : 2) << "only the princess slows the riders";
        CInstance* banner = Banner();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(GetReal(banner, VAR(timer_display)), -9999) << "up until the royal is gone";
        EXPECT_EQ(Text(Get(banner, VAR(my_text1))), "text " + std::to_string(r.text1));
        EXPECT_EQ(Text(Get(banner, VAR(my_text2))), "text " + std::to_string(r.text1 + 1));
        if (!r.coloured) continue;
        EXPECT_EQ(GetReal(banner, VAR(my_color1)), r.colour1);
        EXPECT_EQ(GetReal(banner, VAR(my_color2)), r.colour2);
        CInstance* backing = Instance(Get(banner, VAR(my_bg)));
        ASSERT_NE(backing, nullptr);
        EXPECT_EQ(GetReal(backing, VAR(color_bg)), r.backing);
        EXPECT_EQ(GetReal(backing, VAR(color_outline)), r.outline);
    }
}

TEST_F(WaveDirector, AfterTheKingTheKillPassRunsFiftyCallsThenTheEndSequenceStarts)
{
    SetClock(32);
    SetGlobal(VAR(BUILDINGS_DESTROYED), 100);
    CInstance* king = Create(Object::obj_king_001);
    Direct();
    EXPECT_EQ(Clock(), 32) << "the king still lives";
    Destroy(king);
    // Destroyed instances have to be cleared from the queues before the next call, so that the
    // king no longer counts as present.
    Run_ClearQueues();
    SetGlobal(VAR(BUILDINGS_DESTROYED), 99);
    Direct();
    EXPECT_EQ(Clock(), 32) << "one building short";
    SetGlobal(VAR(BUILDINGS_DESTROYED), 100);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    Direct();
    EXPECT_EQ(Clock(), 32) << "not while the monster rampages";
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    // Three instances cover the cases of the kill pass: one alive and spawned is sent to its
    // death, one already dying is not started again, and one that has not spawned is left alone.
    CInstance* knight = Create(Object::obj_knight_001);
    Set(knight, VAR(has_spawned), 1);
    Set(knight, VAR(fsm_state), "WALK [EXE]");
    CInstance* dying = Create(Object::obj_house_001);
    Set(dying, VAR(has_spawned), 1);
    Set(dying, VAR(fsm_state), "DIE [EXE]");
    CInstance* unspawned = Create(Object::obj_archer_001);
    Set(unspawned, VAR(has_spawned), 0);
    Set(unspawned, VAR(fsm_state), "SPAWN [INI]");

    Direct();
    EXPECT_EQ(Clock(), 33);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_ending_chill)), 49) << "the entering call is the first of the fifty";
    EXPECT_EQ(Text(Get(knight, VAR(fsm_state))), "DIE [INI]");
    EXPECT_EQ(Text(Get(dying, VAR(fsm_state))), "DIE [EXE]");
    EXPECT_EQ(Text(Get(unspawned, VAR(fsm_state))), "SPAWN [INI]");
    EXPECT_EQ(GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(9, 0)).Real(), 1) << "kingdom destroyed";

    // The count stands at 49 after the entering call. These 49 calls use it up with the clock
    // still at 33, and the call after them starts the end sequence.
    for (int32_t i = 0; i < 49; ++i)
        Direct();
    EXPECT_EQ(Clock(), 33);
    EXPECT_EQ(Count(Object::obj_ENDGAME), 0);
    Direct();
    EXPECT_EQ(Clock(), 35) << "through 34 at once";
    EXPECT_EQ(Global(VAR(GAMEPLAY_ENDING)), 1);
    EXPECT_EQ(Count(Object::obj_ENDGAME), 1);
    Direct();
    EXPECT_EQ(Clock(), 35);
}

TEST_F(WaveDirector, ARoyalAlreadyThereOrARampageHoldsTheRoyalPhase)
{
    const struct
    {
        double clock, destroyed;
        int32_t object;
    } royals[] = {{26, 80, Object::obj_princess_001}, {28, 90, Object::obj_queen_001}, {30, 100, Object::obj_king_001}};
    for (const auto& r : royals)
    {
        SCOPED_TRACE(r.clock);
        SetClock(r.clock);
        SetGlobal(VAR(BUILDINGS_DESTROYED), r.destroyed - 1);
        Direct();
        EXPECT_EQ(Clock(), r.clock) << "one short of the threshold";
        SetGlobal(VAR(BUILDINGS_DESTROYED), r.destroyed);
        // The royal is created by hand with the building count already met, so its presence is the
        // only thing holding the clock. Once it is gone, the rampage flag is tried in the same
        // way.
        CInstance* already = Create(r.object, 100, 507);
        Direct();
        EXPECT_EQ(Clock(), r.clock) << "one of them is still there";
        Destroy(already);
        Run_ClearQueues();
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
        Direct();
        EXPECT_EQ(Clock(), r.clock) << "not while the monster rampages";
        EXPECT_EQ(Count(r.object), 0);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        Direct();
        EXPECT_EQ(Clock(), r.clock + 1);
        EXPECT_EQ(Count(r.object), 1);
    }
}

TEST_F(WaveDirector, TheKillPassEndsAStageAlreadyClosingWithoutASecondEnd)
{
    // A quit from the pause menu or a used-up reserve during the kill pass has already started the end, whose
    // steps keep the director running.
    SetClock(33);
    // With the count already used up, a single call reaches the end of the kill pass, where the
    // director finds an end instance present and adds no other.
    Set(m_pSelf, VAR(timer_ending_chill), 0);
    CInstance* end = Create(Object::obj_ENDGAME);
    ASSERT_NE(end, nullptr);
    Direct();
    EXPECT_EQ(Clock(), 35);
    EXPECT_EQ(Count(Object::obj_ENDGAME), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_ENDING)), 0) << "the end under way keeps the closing it began with";
}

TEST_F(WaveDirector, AStageAlreadyClosingSendsNoRoyal)
{
    // A quit from the pause or a used-up reserve: the end's steps keep the director running for the kill pass.
    CInstance* end = Create(Object::obj_ENDGAME);
    ASSERT_NE(end, nullptr);
    const struct
    {
        double clock, destroyed;
        int32_t royal;
    } royals[] = {{26, 80, Object::obj_princess_001}, {28, 90, Object::obj_queen_001}, {30, 100, Object::obj_king_001}};
    for (const auto& r : royals)
    {
        SCOPED_TRACE(r.clock);
        SetClock(r.clock);
        SetGlobal(VAR(BUILDINGS_DESTROYED), r.destroyed);
        Direct();
        EXPECT_EQ(Clock(), r.clock);
        EXPECT_EQ(Count(r.royal), 0);
        EXPECT_EQ(Banner(), nullptr);
    }
    // The king gone, the kingdom still falls: the kill pass begins.
    SetClock(32);
    Direct();
    EXPECT_EQ(Clock(), 33);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_ending_chill)), 49);
}
