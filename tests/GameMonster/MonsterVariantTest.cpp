// The two earlier copies of the monster: their creation, spawn and walk, the freeze they shake off, the
// egg they lay (in a pause, or at once), the older copy's critical stages, and their red screens.
#include "tests/GameMonster/MonsterVariantWorld.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "game/entities/EntityKinds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Game;

// Drives two monsters, m_Flightless and m_Old, through their step, draw and destroy events and
// checks the variables, globals and recorded engine calls that come out. Most step tests begin
// with StepBoth(), because the first step runs the spawn that fills in the meters, costs and walk
// state the later steps rely on. Record and RecordScript log the calls to a builtin or script and
// can supply its answer, and ClearLog cuts the log down to the step or draw under test. Pauses,
// score, game over and input flags are globals shared by both monsters, so a test that steps one
// after the other must mind what the first left behind.
void vtl_Object_obj_monster_001_OLD_Draw_64(CInstance*, CInstance*);
void vtl_Object_obj_monster_001_CANTFLY_Destroy_0(CInstance*, CInstance*);
void vtl_Object_obj_monster_001_OLD_Destroy_0(CInstance*, CInstance*);

TEST_F(MonsterVariants, CreationDiffersInTheHitMeterAndTheSpawnSetsBothUpToWalk)
{
    EXPECT_EQ(Text(m_Flightless, VAR(fsm_state)), "SPAWN [INI]");
    EXPECT_EQ(Real(m_Flightless, VAR(timer_is_hit)), 1000);
    EXPECT_EQ(Real(m_Flightless, VAR(num_hp)), 500);
    EXPECT_EQ(Real(m_Old, VAR(timer_is_hit)), 5) << "kept from the component reset";
    EXPECT_EQ(Real(m_Flightless, VAR(gib_text_controls)), -4);
    EXPECT_EQ(Real(m_Old, VAR(visible)), 0);

    // One step carries both monsters from SPAWN [INI] through to WALK [EXE], so the states and
    // costs checked below are already those of a walking monster.
    StepBoth();
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        EXPECT_EQ(Real(monster, VAR(has_spawned)), 1);
        EXPECT_EQ(Text(monster, VAR(fsm_state)), "WALK [EXE]");
        EXPECT_EQ(Real(monster, VAR(num_health_cost_dash)), 5);
        EXPECT_EQ(Real(monster, VAR(timer_max_init)), 500);
        EXPECT_EQ(Real(monster, VAR(timer_show_controls)), 999) << "counted once in the spawn step";
        EXPECT_EQ(Text(monster, VAR(fsm_anim)), "IDLE [EXE]");
    }
    // The variable is used differently by the two copies: the older one drops from 5 to 0 within
    // the spawn step, while the flightless one keeps it as a level that is full at 1000.
    EXPECT_EQ(Real(m_Old, VAR(timer_is_hit)), 0);
    EXPECT_EQ(Real(m_Flightless, VAR(timer_is_hit)), 1000);

    Hold("RIGHT");
    StepBoth(20);
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        EXPECT_GT(Real(monster, VAR(x)), kStartX);
        EXPECT_EQ(Text(monster, VAR(fsm_anim)), "WALK [EXE]");
    }
}

TEST_F(MonsterVariants, CreationAndTheSpawnStepGiveEachCopyItsStartingValues)
{
    // Sizes are taken from the live ruler global and multiplied here, so the expected values
    // follow the ruler instead of repeating its current number.
    const double tiny = Global(VAR(RULER_TINY));
    // One row serves both monsters: the record pointer is used to read the variable from each of
    // them and to name it in the failure text.
    struct Expected
    {
        const VariableSlotRecord* variable;
        double flightless, old;
    };
    // The values are compared within 1e-9, since some of them, such as 0.1 or a twentieth of the
    // ruler, are results of floating-point arithmetic and need not match to the last bit.
    const auto expect = [&](std::initializer_list<Expected> values, const char* when)
    {
        for (const Expected& e : values)
        {
            EXPECT_NEAR(Real(m_Flightless, *e.variable), e.flightless, 1e-9) << e.variable->pName << " " << when;
            EXPECT_NEAR(Real(m_Old, *e.variable), e.old, 1e-9) << e.variable->pName << " of the older copy " << when;
        }
    };
    // The only row whose two columns differ is timer_is_hit, 1000 against 5; a change that makes
    // any other start value differ between the copies fails here.
    expect({{&VAR(first_eat), 0, 0},
            {&VAR(first_jump), 0, 0},
            {&VAR(first_attack), 0, 0},
            {&VAR(first_dash), 0, 0},
            {&VAR(first_dash_jump), 0, 0},
            {&VAR(first_building_attack), 0, 0},
            {&VAR(first_building_destroy), 0, 0},
            {&VAR(first_rampage_start), 0, 0},
            {&VAR(first_rampage_end), 0, 0},
            {&VAR(first_combo_reward), 0, 0},
            {&VAR(num_times_frozen), 0, 0},
            {&VAR(first_eat_forever), 0, 0},
            {&VAR(first_eat_done), 0, 0},
            {&VAR(num_rampages), 0, 0},
            {&VAR(timer_warn_to_eat_init), 300, 300},
            {&VAR(timer_warn_to_eat), 300, 300},
            {&VAR(timer_announcement), 0, 0},
            {&VAR(gib_text_tutorial1), -4, -4},
            {&VAR(gib_text_tutorial2), -4, -4},
            {&VAR(gib_text_tutorial3), -4, -4},
            {&VAR(gib_text_tutorial4), -4, -4},
            {&VAR(frozen_warning), -4, -4},
            {&VAR(timer_is_hit), 1000, 5},
            {&VAR(meter_is_flashing), 0, 0},
            {&VAR(visible), 0, 0},
            {&VAR(can_bump_wall), 1, 1},
            {&VAR(can_anim_change), 1, 1}},
           "after creation");
    // These two, and the hit points below, are checked on the flightless copy alone, so the test
    // says nothing about them on the older one.
    for (const VariableSlotRecord* only : {&VAR(gib_text_controls), &VAR(gib_text_dashInstructions)})
        EXPECT_EQ(Real(m_Flightless, *only), -4) << only->pName;
    EXPECT_EQ(Real(m_Flightless, VAR(timer_is_hit_max)), 1000);
    EXPECT_EQ(Real(m_Flightless, VAR(num_hp_max)), 500);
    EXPECT_EQ(Real(m_Flightless, VAR(num_hp)), 500);
    EXPECT_NEAR(Real(m_Flightless, VAR(y_pos_mod2)), tiny * 0.6, 1e-9);
    for (CInstance* monster : {m_Flightless, m_Old})
        for (const VariableSlotRecord* state : {&VAR(fsm_anim), &VAR(fsm_action), &VAR(fsm_attack)})
            EXPECT_EQ(Text(monster, *state), "NONE") << state->pName;

    // Recording starts after the creation checks, so the log holds only what the spawn step does:
    // one region and one stream call for each monster, hence the two expected below.
    Record(BUILTIN(part_emitter_region), "region");
    Record(BUILTIN(part_emitter_stream), "stream");
    StepBoth();
    expect({{&VAR(is_flaming), 0, 0},
            {&VAR(num_health_cost_jump), 1, 1},
            {&VAR(num_health_cost_dash), 5, 5},
            {&VAR(num_health_cost_attack_fire), 50, 50},
            {&VAR(timer_input_dash_init), 20, 20},
            {&VAR(timer_input_dash), 0, 0},
            {&VAR(timer_dash), 0, 0},
            {&VAR(timer_max_init), 500, 500},
            {&VAR(timer_max), 0, 0},
            {&VAR(timer_is_flashing), 2, 2},
            {&VAR(timer_max_flash), 2, 2},
            {&VAR(is_rampaging), 0, 0},
            {&VAR(timer_is_hit_meter), 0, 0},
            {&VAR(is_game_over), 0, 0},
            {&VAR(timer_is_being_hit_last), 0, 0},
            {&VAR(timer_num_critical), 100, 100},
            {&VAR(num_critical), 4, 4},
            {&VAR(is_holding), 0, 0},
            {&VAR(num_hspeed_mod_init), 0.1, 0.1},
            {&VAR(num_hspeed_mod), 0.1, 0.1},
            {&VAR(has_touched_ground_since_rampage), 1, 1},
            {&VAR(anim_lock), 0, 0},
            {&VAR(GAMEPLAY_SCORE_last_egg), 0, 0},
            {&VAR(GAMEPLAY_SCORE_next_egg), 200, 200},
            {&VAR(GAMEPLAY_SCORE_next_egg_mod), 4, 4},
            {&VAR(timer_unlimited_dash), 0, 0},
            {&VAR(timer_unlimited_jump), 0, 0},
            {&VAR(timer_unlimited_attack_fire), 0, 0},
            {&VAR(num_level), 0, 0},
            {&VAR(num_level_max), 10, 10},
            {&VAR(move_speed_x), tiny * 0.05, tiny * 0.05},
            {&VAR(num_health), 0, 0},
            {&VAR(num_health_max), 1000, 1000},
            {&VAR(can_be_eaten), 0, 0},
            {&VAR(can_take_physical), 1, 1},
            {&VAR(can_take_fire), 1, 1}},
           "after the spawn step");
    // The quill particles cover the room and half a room to its right and stream nothing yet.
    ASSERT_EQ(Calls("region").size(), 2u);
    // Arguments 0 and 1 are the particle system and the emitter, so the checks begin at 2: left,
    // right, top and bottom, then shape and distribution.
    for (const Recorded& region : Calls("region"))
    {
        EXPECT_EQ(region.Real(2), Global(VAR(ROOM_LEFT)));
        EXPECT_EQ(region.Real(3), Global(VAR(ROOM_RIGHT)) + Global(VAR(ROOM_WIDTH)) * 0.5);
        EXPECT_EQ(region.Real(4), Global(VAR(ROOM_TOP)));
        EXPECT_EQ(region.Real(5), Global(VAR(ROOM_GROUND)));
        EXPECT_EQ(region.Real(6), 0);
        EXPECT_EQ(region.Real(7), 0);
    }
    ASSERT_EQ(Calls("stream").size(), 2u);
    // Argument 3 is the number of particles per step, and 0 means that the emitter is set up but
    // idle.
    for (const Recorded& stream : Calls("stream"))
        EXPECT_EQ(stream.Real(3), 0);
}

TEST_F(MonsterVariants, DestroyFreesTheParticlesOnceAndToleratesTheirAbsence)
{
    // The two arrays run in parallel: entry i of the destroy functions belongs to entry i of the
    // monsters, so they must be reordered together.
    void (*const destroys[])(CInstance*, CInstance*) = {vtl_Object_obj_monster_001_CANTFLY_Destroy_0,
                                                        vtl_Object_obj_monster_001_OLD_Destroy_0};
    CInstance* monsters[] = {m_Flightless, m_Old};
    for (int i = 0; i < 2; ++i)
    {
        // The handle is copied before the destroy runs, so the system can still be asked for by
        // its own number afterwards, whatever the monster's variable then holds.
        const Value system = Get(monsters[i], VAR(part_fennQuill));
        ASSERT_TRUE(Builtin("part_system_exists", {system}).Truth());
        destroys[i](monsters[i], monsters[i]);
        EXPECT_FALSE(Builtin("part_system_exists", {system}).Truth()) << i;
        destroys[i](monsters[i], monsters[i]);
        EXPECT_FALSE(HasFailure()) << "a second destroy finds nothing to free";
    }
}

TEST_F(MonsterVariants, AFreezeEndsSoonerForAStrugglingMonster)
{
    StepBoth();
    for (const bool struggle : {false, true})
    {
        Set(m_Flightless, VAR(timer_is_frozen), 10);
        Set(m_Flightless, VAR(frozen_image_speed_default), 10);
        // The count is capped at 50 in the loop's condition, so a freeze that never runs out fails
        // the check on the steps instead of hanging the test run.
        int steps = 0;
        do
        {
            // The press is made again before each step because a frozen step clears the input
            // flags; a single press before the loop would count for one step only.
            if (struggle) Press("ACTION1");
            StepOne(m_Flightless);
            ++steps;
        } while (Real(m_Flightless, VAR(timer_is_frozen)) > 0 && steps < 50);
        // Without a press, eight steps bring 10 down to 2 and the ninth reaches 1, which already
        // ends the freeze. With a press the first step takes 1 and 8 more, reaches 1 as well and
        // ends it at once.
        EXPECT_EQ(steps, struggle ? 1 : 9) << struggle;
        // Read before ReleaseAll(), so in the struggling round the 0 comes from the step having
        // swallowed the button and not from the test letting go of it.
        EXPECT_EQ(Global(VAR(INPUT_ACTION1_HELD)), 0);
        EXPECT_EQ(Real(m_Flightless, VAR(image_speed_default)), 10);
        EXPECT_EQ(Text(m_Flightless, VAR(fsm_state)), "WALK [EXE]") << "back through idle in the same step";
        ReleaseAll();
    }
}

TEST_F(MonsterVariants, AFrozenStepLosesOneAndEightMoreForAnyPressesTogether)
{
    // The spawn step must be over first: the freeze is then laid on a walking monster, and the
    // spawn cannot overwrite the values set for the first case.
    StepBoth();
    const struct
    {
        std::vector<const char*> presses;
        // pressedValue is written over the flags of the pressed buttons, before and after are the
        // freeze timer around a single step, and shaken tells whether the press should count.
        double pressedValue, before, after;
        bool shaken;
    } cases[] = {
        {{}, 1, 20, 19, false},
        {{"UP"}, 1, 20, 11, true},
        {{"UP", "ACTION1", "ACTION3", "RIGHT"}, 1, 20, 11, true}, // once, however many
        {{"DOWN"}, 0.9, 20, 19, false},                           // a press must be a whole 1
        {{"ACTION2"}, 1, 10, 0, true},                            // 10 - 1 - 8 = 1 ends it
        {{}, 1, 2, 0, false},                                     // 2 - 1 = 1 ends it
    };
    for (const auto& c : cases)
    {
        Set(m_Old, VAR(timer_is_frozen), c.before);
        Set(m_Old, VAR(frozen_image_speed_default), 10);
        for (const char* input : c.presses)
            Press(input);
        // Only flags that Press() has already raised are overwritten, so a case's 0.9 reaches the
        // button it names and the others stay 0.
        for (const VariableSlotRecord* pressed :
             {&VAR(INPUT_UP_PRESSED), &VAR(INPUT_DOWN_PRESSED), &VAR(INPUT_LEFT_PRESSED), &VAR(INPUT_RIGHT_PRESSED),
              &VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION3_PRESSED)})
            if (Global(*pressed) != 0) SetGlobal(*pressed, c.pressedValue);
        vtl_Object_obj_monster_001_OLD_Step_0(m_Old, m_Old);
        const std::string what = std::to_string(c.presses.size()) + " presses of " + std::to_string(c.pressedValue) +
                                 " from " + std::to_string(c.before);
        EXPECT_EQ(Real(m_Old, VAR(timer_is_frozen)), c.after) << what;
        // A press that counts drops the alpha somewhere into 0.25 to 0.5, so a range is checked
        // and not one value; a step without one leaves it at 1. The ice overlays are drawn with
        // this alpha, so a struggle shows as a flicker.
        const double alpha = Real(m_Old, VAR(frozen_alpha));
        if (c.shaken)
        {
            EXPECT_GE(alpha, 0.25) << what;
            EXPECT_LE(alpha, 0.5) << what;
        }
        else
            EXPECT_EQ(alpha, 1) << what;
        // The flags are cleared whether or not the press counted and even in the step that ends
        // the freeze, so the press that breaks the ice does not also act as a jump or an attack.
        for (const VariableSlotRecord* flag : {&VAR(INPUT_UP_PRESSED), &VAR(INPUT_UP_HELD), &VAR(INPUT_RIGHT_HELD),
                                               &VAR(INPUT_ACTION1_HELD), &VAR(INPUT_ACTION3_PRESSED)})
            EXPECT_EQ(Global(*flag), 0) << flag->pName << " after " << what;
        // The ending step hands back the animation speed saved in frozen_image_speed_default and
        // lets animations change again. Until then the state is NONE and the image stands still,
        // so the saved 10 has to be in place before the freeze runs out.
        if (c.after == 0)
        {
            EXPECT_EQ(Real(m_Old, VAR(image_speed_default)), 10) << what;
            EXPECT_EQ(Real(m_Old, VAR(can_anim_change)), 1) << what;
        }
        else
        {
            EXPECT_EQ(Text(m_Old, VAR(fsm_state)), "NONE") << what;
            EXPECT_EQ(Real(m_Old, VAR(image_speed)), 0) << what;
        }
        ReleaseAll();
    }
}

TEST_F(MonsterVariants, OnlyWholePauseFlagsMakeTheEggPauseAndOnlyFrame390DropsTheEgg)
{
    StepBoth();
    Record(BUILTIN(skeleton_animation_set), "set");
    // Half a pause flag is no pause: the monster plays on and walks (held controls would take its keys away).
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(PAUSE_CONTROLS), 0.5);
    const double x = Real(m_Flightless, VAR(x));
    Hold("RIGHT");
    StepOne(m_Flightless, 5);
    Hold("RIGHT", false);
    EXPECT_GT(Real(m_Flightless, VAR(x)), x);
    for (const Recorded& call : Calls("set"))
        EXPECT_NE(call.Text(0), "egg_001");

    // With both pause flags at a whole 1 the step enters the egg pause that the 0.5 above did not.
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    // The answer 0 keeps the egg animation from counting as done, and the recorded animation name
    // makes the step believe that it is playing. Together they hold the pause open, so the frame
    // number alone decides about the egg.
    RecordScript(Script::scr_is_animation_done, "done", 0);
    Record(BUILTIN(skeleton_animation_get), "get", "egg_001");
    const int32_t eggs = Count(Object::obj_egg_001);
    // The frame is compared for equality and not for having passed 390: going from 389.5 to 390.5
    // lays nothing. A different animation speed that skips the frame would therefore lose the egg.
    for (const double frame : {389.5, 390.5, 391.0})
    {
        Set(m_Flightless, VAR(image_index), frame);
        StepOne(m_Flightless);
        EXPECT_EQ(Count(Object::obj_egg_001), eggs) << frame;
    }
    // Neighbouring doubles near 390 lie about 6e-14 apart, so adding 1e-11 gives a number that
    // really differs from 390 and tests the tolerance.
    Set(m_Flightless, VAR(image_index), 390 + 1e-11);
    StepOne(m_Flightless);
    EXPECT_EQ(Count(Object::obj_egg_001), eggs + 1) << "within the tolerance of 390";
    EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 1) << "the pause lasts until the animation is done";
}

TEST_F(MonsterVariants, TheFlightlessCopyLaysInAPauseAndTheOlderOneAtOnce)
{
    StepBoth();
    SetGlobal(VAR(ID_PLAYER), m_Flightless->m_ID);
    // 200 is the first threshold set at the spawn, and reaching it is enough. The next one is 200
    // times the starting factor of 4, the 800 checked below.
    SetGlobal(VAR(GAMEPLAY_SCORE), 200);
    StepOne(m_Flightless);
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "BLANK PAUSE [INI]");
    EXPECT_EQ(Real(m_Flightless, VAR(GAMEPLAY_SCORE_next_egg)), 800);
    EXPECT_EQ(Count(Object::obj_egg_001), 0);

    // The pause plays the egg animation and drops the egg at its frame 390.
    Set(m_Flightless, VAR(x), Global(VAR(ROOM_RIGHT)) - 10);
    CallScript(Script::scr_face_exe, m_Flightless, m_Flightless, {-1});
    StepOne(m_Flightless);
    EXPECT_EQ(Real(m_Flightless, VAR(is_facing)), 1) << "turned away from the edge";
    Set(m_Flightless, VAR(image_index), 390);
    StepOne(m_Flightless);
    EXPECT_EQ(Count(Object::obj_egg_001), 1);
    // The test leaves the pause in the middle, so it takes back the shared globals by hand;
    // otherwise the older copy's step would run under the flightless copy's pause.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
    SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");

    // Each monster keeps its own next threshold. The flightless copy's has moved on to 800, but
    // the older copy's is still 200, so the unchanged score of 200 makes it lay as well.
    StepOne(m_Old);
    EXPECT_EQ(Count(Object::obj_egg_001), 2) << "the older copy lays without a pause";
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "GAMEPLAY [EXE]");
    EXPECT_EQ(Real(m_Old, VAR(GAMEPLAY_SCORE_next_egg)), 800);
}

// The score still counting up at the stage's end passes a threshold: the flightless copy lays its egg in a pause
// of its own, and the controls the end holds stay held once the egg is down.
TEST_F(MonsterVariants, AnEggLaidAtTheStagesEndLeavesTheControlsHeld)
{
    StepBoth();
    SetGlobal(VAR(ID_PLAYER), m_Flightless->m_ID);
    // Creating this object is what pauses the controls, as the assertion after it confirms, so two
    // owners now have an interest in the same flag: the stage's end and the egg pause that
    // follows.
    Create(Object::obj_ENDGAME);
    ASSERT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
    SetGlobal(VAR(GAMEPLAY_SCORE), 200);
    // The first step passes the threshold and pauses the game; only the step after it plays the
    // egg animation. The assertions between them keep the test from going on with a pause that
    // never began.
    StepOne(m_Flightless);
    ASSERT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 1);
    StepOne(m_Flightless);
    ASSERT_EQ(Call(BUILTIN(skeleton_animation_get), m_Flightless, m_Flightless).Text(), std::string("egg_001"));
    // Putting the frame at the animation's length makes the next step see it as finished, so the
    // pause ends without playing it through.
    Set(m_Flightless, VAR(image_index), Real(m_Flightless, VAR(image_number)));
    StepOne(m_Flightless);
    EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 0);
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "UNPAUSE [INI]");
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1) << "the stage's end still holds the controls";
    const double x = Real(m_Flightless, VAR(x));
    for (int i = 0; i < 10; ++i)
    {
        // The input mapping reads the player's keys only while the controls are free.
        if (Global(VAR(PAUSE_CONTROLS)) == 0)
        {
            // With the controls held this branch does not run. If the end of the egg pause freed
            // them by mistake, the presses would reach the monster, and the checks on x and y
            // below would catch the walk or the jump.
            Press("RIGHT");
            Press("ACTION1");
        }
        StepOne(m_Flightless);
    }
    EXPECT_EQ(Real(m_Flightless, VAR(x)), x);
    EXPECT_EQ(Real(m_Flightless, VAR(y)), kGround);
}

// The end of a stage pauses the controls, and the input flags keep what they read last, presses included.
TEST_F(MonsterVariants, WhileTheStagesEndHoldsTheControlsACopyTakesNoInput)
{
    StepBoth(2);
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    for (int i = 0; i < 30; ++i)
    {
        // The buttons are pressed anew in each round, so the flags are up at the start of each of
        // the 30 steps even if a step clears them. Standing still must then come from the paused
        // controls and not from missing input.
        for (const char* button : {"ACTION1", "ACTION2", "ACTION3", "RIGHT"})
            Press(button);
        StepBoth();
    }
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        EXPECT_EQ(Real(monster, VAR(y)), kGround);
        EXPECT_EQ(Real(monster, VAR(x)), kStartX);
        EXPECT_EQ(Text(monster, VAR(fsm_action)), "IDLE [EXE]");
        EXPECT_EQ(Text(monster, VAR(fsm_attack)), "IDLE [EXE]");
    }
}

TEST_F(MonsterVariants, AStarvingOlderCopyUnderAttackLosesItsCriticalStagesAndTheGame)
{
    StepBoth();
    Set(m_Old, VAR(num_health), 0);
    int steps = 0;
    // The limit of 1000 steps lets the test fail on the count below if the game over does not
    // come, instead of looping forever.
    while (!Global(VAR(GAMEPLAY_GAMEOVER)) && steps < 1000)
    {
        // The attack is renewed before each step, so that the hit flag and the timer cannot run
        // down and end the pressure that the critical stages need.
        Set(m_Old, VAR(is_hit), 1);
        Set(m_Old, VAR(timer_is_being_hit), 200);
        StepOne(m_Old);
        ++steps;
        if (steps == 100)
        {
            EXPECT_EQ(Real(m_Old, VAR(num_critical)), 3) << "a stage goes after each hundred steps";
        }
    }
    // The spawn sets four critical stages of 100 steps each, so the game over comes at step 400,
    // with one stage lost at 100, 200, 300 and 400.
    EXPECT_EQ(steps, 4 * 100);
    EXPECT_EQ(Real(m_Old, VAR(num_critical)), 0);

    // Health back calms it again.
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
    // Any regained health is meant here, and 10 of 1000 is enough: a single step restores all four
    // stages at once.
    Set(m_Old, VAR(num_health), 10);
    StepOne(m_Old);
    EXPECT_EQ(Real(m_Old, VAR(num_critical)), 4);
}

TEST_F(MonsterVariants, TheOlderCopysScreenReddensUnderPressure)
{
    StepBoth();
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Set(m_Old, VAR(timer_is_being_hit), 0);
    // With no hit timer the screen is left alone, without even setting the alpha, so the log is
    // still empty when the second draw begins and needs no clearing.
    vtl_Object_obj_monster_001_OLD_Draw_64(m_Old, m_Old);
    EXPECT_TRUE(Calls("draw_set_alpha").empty());
    Set(m_Old, VAR(timer_is_being_hit), 200);
    vtl_Object_obj_monster_001_OLD_Draw_64(m_Old, m_Old);
    ASSERT_EQ(Calls("draw_set_alpha").size(), 2u);
    // A timer of 200 gives half strength. Only the first of the two calls is checked here, the one
    // that sets the red's own alpha.
    EXPECT_NEAR(Calls("draw_set_alpha")[0].Real(0), 0.5, 1e-12);
}

void vtl_Object_obj_monster_001_CANTFLY_Draw_64(CInstance*, CInstance*);

namespace
{
// Turns a value into text that compares exactly: strings are put in quotes, so the text "3" and
// the number 3 stay apart, and 17 significant digits are enough to tell any two doubles apart.
std::string Shown(const Value& value)
{
    if (value.Text() != nullptr) return std::string("\"") + value.Text() + "\"";
    // The longest number has a sign, 17 digits, a point and a five-character exponent, 24
    // characters and the closing zero, so 32 are enough.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value.Real());
    return text;
}

// Writes an expected call in the same form as Drawn() writes a recorded one, so whole sequences
// can be compared as lists of strings. The two must be changed together.
std::string Shown(const std::string& name, std::initializer_list<Value> arguments)
{
    std::string line = name + "(";
    // A line still ending in the opening bracket has no argument yet and gets no comma. An
    // argument cannot be mistaken for that, since it ends in a quote or a digit.
    for (const Value& argument : arguments)
        line += (line.back() == '(' ? "" : ", ") + Shown(argument);
    return line + ")";
}

// The drawing calls of the log, each with its arguments; the skeleton's animation and skin queries left out.
std::vector<std::string> Drawn(const std::vector<Recorded>& log)
{
    std::vector<std::string> lines;
    for (const Recorded& call : log)
    {
        // These queries only read, so how often and when they are made is left open. The draw of a
        // random number is kept, which pins its place among the drawing calls.
        if (call.name == "skeleton_animation_get" || call.name == "skeleton_skin_get") continue;
        std::string line = call.name + "(";
        for (const Value& argument : call.arguments)
            line += (line.back() == '(' ? "" : ", ") + Shown(argument);
        lines.push_back(line + ")");
    }
    return lines;
}
} // namespace

// Prepares the monsters for drawing tests: the drawing calls are logged and the queries get fixed
// answers, so that a draw gives the same list of calls in each run and can be compared in full.
class MonsterVariantDrawing : public MonsterVariants
{
protected:
    void SetUp() override
    {
        MonsterVariants::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so without this check
        // the code below would go on with a world that is not complete.
        if (HasFatalFailure()) return;
        // A room change left asked for by an earlier test would hold back the inherited Draw.
        RoomRequest = ROOM_REQUEST_NONE;
        for (const auto& [record, name] : std::initializer_list<std::pair<BuiltinSlotRecord*, const char*>>{
                 {&BUILTIN(draw_skeleton), "draw_skeleton"},
                 {&BUILTIN(draw_set_blend_mode), "draw_set_blend_mode"},
                 {&BUILTIN(draw_set_colour), "draw_set_colour"},
                 {&BUILTIN(draw_set_alpha), "draw_set_alpha"},
                 {&BUILTIN(draw_circle), "draw_circle"},
                 {&BUILTIN(draw_rectangle), "draw_rectangle"}})
            Record(*record, name);
        // The fixed answers show up again in the expected calls: walk and green as arguments of
        // the skeleton, and -2 as the tilt of the freeze hint.
        Record(BUILTIN(skeleton_animation_get), "skeleton_animation_get", "walk");
        Record(BUILTIN(skeleton_skin_get), "skeleton_skin_get", "green");
        Record(BUILTIN(irandom_range), "irandom_range", -2);
        RecordScript(Script::scr_draw_spine, "scr_draw_spine");
        RecordScript(Script::scr_draw_text_exe, "scr_draw_text_exe");
    }
    // A text as the drawing passes it on: alpha 1, outline colour 0, scales 1 and no line width.
    static std::string TextCall(double x, double y, double halign, const Value& text, double colour, double outline,
                                const char* font, double angle = 0)
    {
        return Shown("scr_draw_text_exe", {x, y, halign, 1, text, colour, 1, outline, 0, font, 1, 1, angle, -1});
    }
};

TEST_F(MonsterVariantDrawing, TheDrawPaintsOverlaysHintAndDebugMarksInOrderWithTheirColours)
{
    // The two rows hold different texts, so the expected "row three" proves which row of the
    // language table the hint is read from.
    SetGlobalAt(VAR(LANG_CURRENT), 0, 196, "row zero");
    SetGlobalAt(VAR(LANG_CURRENT), 3, 196, "row three");
    SetGlobal(VAR(DEBUG_MODE), 1);
    const double small = Global(VAR(RULER_SMALL)), medium = Global(VAR(RULER_MEDIUM));
    const double tiny = Global(VAR(RULER_TINY)), collision = Global(VAR(RULER_COLLISION));
    const Value shadow = GetGlobal(VAR(GUI_RULER_FONT_SHADOW));
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        // The values are chosen to be told apart in the output: 11, 12 and 13 name the three
        // timers, and the box has four different sides. The fractions in 100.4 and 200.6 show that
        // the drawing rounds, to 100 and 201.
        const struct
        {
            const VariableSlotRecord* variable;
            Value value;
        } state[] = {{&VAR(x), 100.4},
                     {&VAR(y), 200.6},
                     {&VAR(is_rampaging), 0},
                     {&VAR(draw_flashing), 1},
                     {&VAR(timer_is_frozen), 5},
                     {&VAR(frozen_alpha), 0.625},
                     {&VAR(num_times_frozen), 4},
                     {&VAR(has_spawned), 1},
                     {&VAR(timer_is_being_hit), 11},
                     {&VAR(timer_is_critical), 12},
                     {&VAR(timer_num_critical), 13},
                     {&VAR(move_speed_x), 7},
                     {&VAR(is_facing), -1},
                     {&VAR(num_level), 3},
                     {&VAR(num_attack_x1), 10},
                     {&VAR(num_attack_y1), 20},
                     {&VAR(num_attack_x2), 30},
                     {&VAR(num_attack_y2), 40},
                     {&VAR(draw_attack_box), 0}};
        for (const auto& s : state)
            Set(monster, *s.variable, s.value);
        const Value sprite = Get(monster, VAR(sprite_index)), frame = Get(monster, VAR(image_index));
        const Value xscale = Get(monster, VAR(image_xscale)), yscale = Get(monster, VAR(image_yscale));
        const Value angle = Get(monster, VAR(image_angle));
        // The sprite, frame, scales and angle are read from the monster itself, so an overlay must
        // match its current pose exactly; only the colour and the alpha differ from one overlay to
        // the next.
        const auto skeleton = [&](double colour, double alpha) {
            return Shown("draw_skeleton",
                         {sprite, "walk", "green", frame, 100, 201, xscale, yscale, angle, colour, alpha});
        };
        const double x = 100, y = 201;
        // The whole order counts, since each blend mode, colour and alpha stays in force until the
        // next change. Colours are GameMaker's blue-green-red numbers, so 255 is red and 16711680
        // blue. The flash comes first, then two ice layers at the freeze alpha, the hint, and the
        // debug marks. The first circle lies at 93, which is x 100 plus the facing of -1 times the
        // speed of 7. The attack box is drawn twice, filled at a quarter alpha and then as an
        // outline.
        const std::vector<std::string> expected = {
            Shown("draw_set_blend_mode", {0}),
            Shown("scr_draw_spine", {}),
            Shown("draw_set_blend_mode", {1}),
            skeleton(255, 1),
            Shown("draw_set_blend_mode", {1}),
            skeleton(16776960, 0.625),
            skeleton(16711680, 0.625),
            Shown("draw_set_blend_mode", {0}),
            Shown("irandom_range", {-3, 3}),
            TextCall(x, y - 1.5 * small, 1, "row three", 16776960, shadow.Real(), "FONT_DEFAULT_LARGE", -2),
            Shown("draw_set_blend_mode", {1}),
            TextCall(x, y - 1.5 * medium, 1, 11, 65280, 1, "FONT_DEFAULT_MEDIUM"),
            TextCall(x, y - 1.4 * medium, 1, 12, 65535, 1, "FONT_DEFAULT_MEDIUM"),
            TextCall(x, y - 1.3 * medium, 1, 13, 16777215, 1, "FONT_DEFAULT_MEDIUM"),
            Shown("draw_set_colour", {16777215}),
            Shown("draw_circle", {x - 7, y - collision, tiny * 0.1, 1}),
            TextCall(x, y - medium, 1, 3, 255, 1, "FONT_DEFAULT_MEDIUM"),
            Shown("draw_set_colour", {16711935}),
            Shown("draw_circle", {x, y, tiny * 0.1, 1}),
            Shown("draw_set_blend_mode", {1}),
            Shown("draw_set_alpha", {0.25}),
            Shown("draw_set_colour", {255}),
            Shown("draw_rectangle", {10, 20, 30, 40, 0}),
            Shown("draw_set_alpha", {1}),
            Shown("draw_set_colour", {255}),
            Shown("draw_rectangle", {10, 20, 30, 40, 1}),
            Shown("draw_set_blend_mode", {0}),
        };
        ClearLog();
        // Goes through the event dispatch and not a direct call, so that the inherited Draw is
        // found in the way the running game finds it.
        PerformEvent(monster, monster, monster->m_ObjectIndex, EVENT_DRAW, 0);
        EXPECT_EQ(Drawn(Log()), expected) << (monster == m_Old ? "older copy" : "flightless copy");
        // The box was drawn with the flag at 0, and the draw itself leaves the flag at 1.
        EXPECT_EQ(Real(monster, VAR(draw_attack_box)), 1);
    }
}

TEST_F(MonsterVariantDrawing, ARampageHidesTheOverlaysButNotTheFreezeHintWhichStopsAtTheFifthFreeze)
{
    const struct
    {
        double rampaging, flashing, frozen, timesFrozen;
        size_t overlays;
        bool hint;
    } cases[] = {
        {0, 1, 0, 0, 1, false}, {0, 0, 5, 0, 2, true}, {1, 1, 5, 0, 0, true},
        {0, 0, 5, 5, 2, false}, {1, 0, 5, 4, 0, true}, {0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        Set(m_Flightless, VAR(is_rampaging), c.rampaging);
        Set(m_Flightless, VAR(draw_flashing), c.flashing);
        Set(m_Flightless, VAR(timer_is_frozen), c.frozen);
        Set(m_Flightless, VAR(num_times_frozen), c.timesFrozen);
        ClearLog();
        PerformEvent(m_Flightless, m_Flightless, Object::obj_monster_001_CANTFLY, EVENT_DRAW, 0);
        EXPECT_EQ(Calls("draw_skeleton").size(), c.overlays)
            << c.rampaging << " " << c.flashing << " " << c.frozen << " " << c.timesFrozen;
        EXPECT_EQ(Calls("scr_draw_text_exe").size(), c.hint ? 1u : 0u)
            << c.rampaging << " " << c.flashing << " " << c.frozen << " " << c.timesFrozen;
    }
}

TEST_F(MonsterVariantDrawing, TheGuiShowsDebugStatesOnWholeFlagsAndReddensAsTheHitMeterDrains)
{
    const double left = Global(VAR(GUI_LEFT)), top = Global(VAR(GUI_TOP));
    const double right = Global(VAR(GUI_RIGHT)), bottom = Global(VAR(GUI_BOTTOM));
    const double centre = Global(VAR(GUI_CENTER_Y)), tiny = Global(VAR(RULER_TINY));
    const struct
    {
        const VariableSlotRecord* variable;
        Value value;
    } state[] = {{&VAR(fsm_state), "WALK [EXE]"}, {&VAR(fsm_action), "NONE"}, {&VAR(fsm_attack), "FIRE"},
                 {&VAR(fsm_anim), "IDLE [EXE]"},  {&VAR(num_hspeed), 4},      {&VAR(num_hspeed_target), 6},
                 {&VAR(num_hp_max), 500}};
    for (const auto& s : state)
        Set(m_Flightless, *s.variable, s.value);
    // The lines start at the middle of the screen's height and go down by half a tiny ruler each,
    // so the offsets 0 to 2.5 place six lines.
    const auto line = [&](double offset, const Value& text, double colour)
    { return TextCall(left, centre + offset * tiny, 0, text, colour, 1, "FONT_DEFAULT_SMALL"); };
    const std::vector<std::string> debug = {
        line(0, "WALK [EXE]", 8388736),   line(0.5, "NONE", 8388736), line(1, "FIRE", 8388736),
        line(1.5, "IDLE [EXE]", 8388736), line(2, 4, 16711935),       line(2.5, 6, 16711935),
    };
    // The rectangle reaches one tiny ruler beyond each side, so no uncoloured rim is left. Blend
    // mode and alpha are put back at the end, since later drawing would otherwise inherit them.
    const auto red = [&](double alpha)
    {
        return std::vector<std::string>{
            Shown("draw_set_alpha", {alpha}),
            Shown("draw_set_colour", {255}),
            Shown("draw_set_blend_mode", {1}),
            Shown("draw_rectangle", {left - tiny, top - tiny, right + tiny, bottom + tiny, 0}),
            Shown("draw_set_blend_mode", {0}),
            Shown("draw_set_alpha", {1}),
        };
    };
    const struct
    {
        double spawned, debugMode, hp;
        bool texts;
        // The alpha is the lost share of the hit points: 125 of 500 left gives 0.75, 375 gives
        // 0.25, and a full meter draws nothing. The texts need both flags at a whole 1, while the
        // red only needs a spawned monster, for which 0.7 is enough but 0 is not.
        double alpha; // -1: no red screen
    } cases[] = {
        {1, 1, 125, true, 0.75},    {1, 0, 500, false, -1},     {1, 1, 0, true, 1},
        {0.7, 1, 375, false, 0.25}, {1, 0.7, 125, false, 0.75}, {0, 1, 125, false, -1},
    };
    for (const auto& c : cases)
    {
        Set(m_Flightless, VAR(has_spawned), c.spawned);
        SetGlobal(VAR(DEBUG_MODE), c.debugMode);
        Set(m_Flightless, VAR(num_hp), c.hp);
        std::vector<std::string> expected = c.texts ? debug : std::vector<std::string>{};
        if (c.alpha >= 0)
            for (const std::string& call : red(c.alpha))
                expected.push_back(call);
        ClearLog();
        vtl_Object_obj_monster_001_CANTFLY_Draw_64(m_Flightless, m_Flightless);
        EXPECT_EQ(Drawn(Log()), expected) << "spawned " << c.spawned << ", debug " << c.debugMode << ", hp " << c.hp;
    }
}

TEST_F(MonsterVariants, ANewGraphicsScaleReloadsTheSkeletonWithTheCopiesMixTable)
{
    // Each row: from-animation, then the mix to each column ("-" for none).
    const char* columns[] = {"idle_001", "idle_002", "idle_003", "walk_001",        "walk_002", "walk_003",
                             "dash_001", "eat_001",  "jump_001", "attack_fire_001", "rage_001"};
    const struct
    {
        // The mixes are read by position against the columns above, so a new column needs an entry
        // in each row as well as the larger array size.
        const char* from;
        const char* mixes[11];
    } rows[] = {
        {"idle_001", {"-", "1.0", "1.0", "1.0", "1.0", "1.0", "0.5", "-", "-", "-", "-"}},
        {"idle_002", {"1.0", "-", "1.0", "1.0", "1.0", "1.0", "0.5", "-", "-", "-", "-"}},
        {"idle_003", {"1.0", "1.0", "-", "1.0", "1.0", "1.0", "0.5", "-", "-", "-", "-"}},
        {"walk_001", {"0.1", "0.1", "0.1", "-", "1.0", "1.0", "0.5", "0.1", "-", "0.1", "0.1"}},
        {"walk_002", {"0.1", "0.1", "0.1", "1.0", "-", "1.0", "0.5", "0.1", "-", "0.1", "0.1"}},
        {"walk_003", {"0.1", "0.1", "0.1", "1.0", "1.0", "-", "0.5", "0.1", "-", "0.1", "0.1"}},
        {"dash_001", {"0.5", "0.5", "0.5", "0.1", "0.1", "0.1", "0.1", "0.1", "-", "0.1", "0.1"}},
        {"dash_003", {"0.1", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"eat_001", {"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "-", "-", "-", "0.1"}},
        {"jump_001", {"-", "-", "-", "-", "-", "-", "-", "-", "-", "0.1", "0.1"}},
        {"attack_fire_001", {"-", "-", "-", "-", "-", "-", "-", "-", "0.1", "-", "0.1"}},
        {"rage_001", {"-", "-", "-", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "-"}},
    };
    // The key is the ordered pair, because a mix has a direction: idle_001 to walk_001 takes 1.0,
    // but walk_001 to idle_001 takes 0.1.
    std::map<std::pair<std::string, std::string>, double> expected;
    for (const auto& row : rows)
        for (int k = 0; k < 11; ++k)
            if (std::string(row.mixes[k]) != "-") expected[{row.from, columns[k]}] = std::stod(row.mixes[k]);
    // Guards the table itself: an entry lost or added by a slip in a row is reported here, before
    // it can be taken for a fault of the monsters.
    ASSERT_EQ(expected.size(), 75u);

    // The type picks the sprite whose name ends in 25, and the scale becomes the monster's own.
    // The two globals belong together and have to be set before the step that reloads.
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 0.25);
    Record(BUILTIN(skeleton_animation_mix), "mix");
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        const char* what = monster == m_Old ? "older" : "flightless";
        // The flag is a request that the step uses up. It is set for each monster in turn, since
        // each reloads its own skeleton.
        Set(monster, VAR(change_graphics_scale), 1);
        ClearLog();
        StepOne(monster);
        EXPECT_EQ(Real(monster, VAR(sprite_index)), Sprite::spr_rovoro_001_25) << what;
        EXPECT_EQ(Real(monster, VAR(SPR_player_idle)), Sprite::spr_rovoro_001_25) << what;
        EXPECT_EQ(Real(monster, VAR(image_xscale)), 0.25) << what;
        EXPECT_EQ(Real(monster, VAR(change_graphics_scale)), 0) << what;
        const std::vector<Recorded> calls = Calls("mix");
        EXPECT_EQ(calls.size(), 78u) << what << ": three pairs to the dash are set twice";
        // Setting a pair again overwrites it, so the map keeps the last value, as the skeleton
        // itself would. That brings the 78 calls down to the 75 expected pairs.
        std::map<std::pair<std::string, std::string>, double> set;
        for (const Recorded& call : calls)
            set[{call.Text(0), call.Text(1)}] = call.Real(2);
        EXPECT_EQ(set, expected) << what;
        // In the table's group order: idle to idle first, the fire breath back to the jump last.
        ASSERT_FALSE(calls.empty()) << what;
        EXPECT_EQ(calls[0].Text(0) + ">" + calls[0].Text(1), "idle_001>idle_002") << what;
        EXPECT_EQ(calls.back().Text(0) + ">" + calls.back().Text(1), "attack_fire_001>jump_001") << what;
        ClearLog();
        StepOne(monster);
        EXPECT_TRUE(Calls("mix").empty()) << what << ": no second reload without a new request";
    }
}

TEST_F(MonsterVariants, TheGameOverLockdownHidesAndFreezesEachStepWithTheInputsCleared)
{
    StepBoth();
    // The health script is only recorded and does not run, so the test reads the amount it was
    // asked to change, -40 for a meter of 40, and not the meter.
    RecordScript(Script::scr_health_update, "health");
    CInstance* baby = Create(Object::obj_baby_001, kStartX + 100, kGround);
    Set(baby, VAR(has_spawned), 1);
    // Each monster's step in the loop takes one from the baby: 1.5 becomes 0.5, and the second
    // step would give -0.5 but stops at 0 and starts its death.
    Set(baby, VAR(num_health), 1.5);
    Set(baby, VAR(fsm_state), "IDLE [EXE]");
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        const char* what = monster == m_Old ? "older" : "flightless";
        // The handle is saved before the step, since the step frees the system and the check needs
        // the number it had.
        const Value system = Get(monster, VAR(part_fennQuill));
        Set(monster, VAR(num_health), 40);
        Set(monster, VAR(timer_max), 0);
        Press("ACTION2");
        ClearLog();
        StepOne(monster);
        // Re-armed at 1000 and counted once, then cut to 1 by the rampage end that the lockdown's rampage
        // timer of 1 runs in the same step.
        EXPECT_EQ(Real(monster, VAR(timer_is_frozen)), 1) << what;
        EXPECT_EQ(Real(monster, VAR(timer_max)), 0) << what;
        EXPECT_EQ(Real(monster, VAR(visible)), 0) << what;
        EXPECT_EQ(Real(monster, VAR(is_invincible)), 1) << what;
        EXPECT_FALSE(Builtin("part_system_exists", {system}).Truth()) << what;
        ASSERT_FALSE(Calls("health").empty()) << what;
        EXPECT_EQ(Calls("health")[0].Real(0), -40) << what << ": the meter is emptied";
        EXPECT_EQ(Global(VAR(INPUT_ACTION2_PRESSED)), 0) << what;
        EXPECT_EQ(Text(monster, VAR(fsm_attack)), "NONE") << what;
    }
    EXPECT_EQ(Real(baby, VAR(num_health)), 0) << "a spawned baby loses one a step and stops at 0";
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "DIE [INI]");
}

TEST_F(MonsterVariants, TheFlightlessHitLevelRecoversAHalfPercentAndHitsCostThreeTimesTheirDamage)
{
    StepBoth();
    const struct
    {
        double level, hit, damage, after;
    } cases[] = {{800, 0, 9, 801}, {800, 1, 9, 801 - 27}, {1000, 1, 2, 994}, {0, 0, 0, 5}};
    for (const auto& c : cases)
    {
        Set(m_Flightless, VAR(timer_is_hit), c.level);
        Set(m_Flightless, VAR(is_hit), c.hit);
        Set(m_Flightless, VAR(num_damage_taken), c.damage);
        // Both damage flags are raised in each case, even without a hit, so the check after the
        // step proves that they are cleared whether or not they were used.
        Set(m_Flightless, VAR(is_taking_physical), 1);
        Set(m_Flightless, VAR(is_taking_fire), 1);
        StepOne(m_Flightless);
        EXPECT_NEAR(Real(m_Flightless, VAR(timer_is_hit)), c.after, 1e-9) << c.level << " " << c.hit;
        for (const VariableSlotRecord* flag : {&VAR(is_hit), &VAR(is_taking_physical), &VAR(is_taking_fire)})
            EXPECT_EQ(Real(m_Flightless, *flag), 0) << flag->pName;
    }
}

TEST_F(MonsterVariants, EggThresholdsGrowByTheirFactorRoundedUpToHundreds)
{
    StepBoth();
    SetGlobal(VAR(ID_PLAYER), m_Old->m_ID);
    // Each threshold is the last one times the factor, rounded up to a hundred: 800 times 3.96 is
    // 3168 and gives 3200, 3200 times 3.9204 is about 12545 and gives 12600, and the next product
    // of about 48903 gives 49000.
    const double thresholds[] = {800, 3200, 12600, 49000};
    double factor = 4;
    double last = 200;
    for (const double next : thresholds)
    {
        SetGlobal(VAR(GAMEPLAY_SCORE), last);
        StepOne(m_Old);
        // The factor shrinks only after it has been used, so the first threshold still grows by
        // the full 4, and 3.96 is what the monster holds afterwards.
        factor *= 0.99;
        EXPECT_EQ(Real(m_Old, VAR(GAMEPLAY_SCORE_last_egg)), last);
        EXPECT_EQ(Real(m_Old, VAR(GAMEPLAY_SCORE_next_egg)), next);
        EXPECT_NEAR(Real(m_Old, VAR(GAMEPLAY_SCORE_next_egg_mod)), factor, 1e-12);
        last = next;
    }
    // The factor never drops below 1.1; one step passes one threshold however far the score jumps.
    Set(m_Old, VAR(GAMEPLAY_SCORE_next_egg_mod), 1.105);
    Set(m_Old, VAR(GAMEPLAY_SCORE_next_egg), 1000);
    // The score is far beyond several further thresholds, yet the step lays one egg and moves on
    // by one threshold. The rest would be caught up one step at a time.
    SetGlobal(VAR(GAMEPLAY_SCORE), 100000);
    const int eggs = Count(Object::obj_egg_001);
    StepOne(m_Old);
    EXPECT_EQ(Count(Object::obj_egg_001), eggs + 1);
    EXPECT_EQ(Real(m_Old, VAR(GAMEPLAY_SCORE_next_egg)), 1200) << "1105 rounded up";
    EXPECT_EQ(Real(m_Old, VAR(GAMEPLAY_SCORE_next_egg_mod)), 1.1);
}

TEST_F(MonsterVariants, RampageFlagsMirrorTheRampageAndMarkItsFirstStartAndEnd)
{
    StepBoth();
    const struct
    {
        double rampaging, ground;
        double global, start, end, touched;
    } steps[] = {
        {0, 1, 0, 0, 0, 1}, {1, 0, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 1, 0, 1, 1, 1},
    };
    for (const auto& s : steps)
    {
        Set(m_Flightless, VAR(is_rampaging), s.rampaging);
        Set(m_Flightless, VAR(timer_max), 0);
        Set(m_Flightless, VAR(is_touching_ground), s.ground);
        // The rampage timer would end a rampage it does not run: the flags are looked at on their own.
        MonsterRampageFlags(m_Flightless);
        EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), s.global) << s.rampaging << " " << s.ground;
        EXPECT_EQ(Real(m_Flightless, VAR(first_rampage_start)), s.start) << s.rampaging << " " << s.ground;
        EXPECT_EQ(Real(m_Flightless, VAR(first_rampage_end)), s.end) << s.rampaging << " " << s.ground;
        EXPECT_EQ(Real(m_Flightless, VAR(has_touched_ground_since_rampage)), s.touched)
            << s.rampaging << " " << s.ground;
    }
}

TEST_F(MonsterVariants, TheFullPauseFreezesTheParticlesAndTheCameraTargetSetsTheirRegion)
{
    StepBoth();
    Record(BUILTIN(part_system_automatic_update), "update");
    Record(BUILTIN(part_emitter_region), "region");
    CInstance* target = Create(Object::obj_camera_target_001, kStartX, 700);
    const double left = Global(VAR(ROOM_LEFT)), right = Global(VAR(ROOM_RIGHT)), top = Global(VAR(ROOM_TOP));
    const double ground = Global(VAR(ROOM_GROUND)), width = Global(VAR(ROOM_WIDTH));
    const double medium = Global(VAR(RULER_MEDIUM));
    // The stage's top is moved far above the room's top, so the wide region, which follows the
    // stage, cannot be confused with the usual one, which follows the room.
    SetGlobal(VAR(STAGE_TOP), top - 5000);
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        const char* what = monster == m_Old ? "older" : "flightless";
        SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
        // While the camera moves to a target, the particles get the wide region, and this happens
        // even in the full pause, which stops the monster itself.
        Set(target, VAR(fsm_state), "MOVE TO TARGET [EXE]");
        const double x = Real(monster, VAR(x));
        ClearLog();
        StepOne(monster);
        EXPECT_EQ(Real(monster, VAR(x)), x) << what << ": nothing else runs";
        ASSERT_EQ(Calls("update").size(), 1u) << what;
        // Argument 1 is the switch, and 0 stops the system from updating itself; without that the
        // particles would drift on while all else stands still.
        EXPECT_EQ(Calls("update")[0].Real(1), 0) << what;
        ASSERT_EQ(Calls("region").size(), 1u) << what;
        const Recorded wide = Calls("region")[0];
        // The wide region adds one medium ruler on the left, the right and above the stage's top,
        // but it still ends at the ground, as the usual region does.
        EXPECT_EQ(
            (std::vector<double>{wide.Real(2), wide.Real(3), wide.Real(4), wide.Real(5), wide.Real(6), wide.Real(7)}),
            (std::vector<double>{left - medium, right + medium, top - 5000 - medium, ground, 0, 0}))
            << what;

        SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0);
        Set(target, VAR(fsm_state), "FOLLOW TARGET [EXE]");
        ClearLog();
        StepOne(monster);
        ASSERT_EQ(Calls("region").size(), 1u) << what;
        const Recorded usual = Calls("region")[0];
        EXPECT_EQ((std::vector<double>{usual.Real(2), usual.Real(3), usual.Real(4), usual.Real(5), usual.Real(6),
                                       usual.Real(7)}),
                  (std::vector<double>{left, right + width * 0.5, top, ground, 0, 0}))
            << what;
    }
}

namespace
{
// Key names that say which action and device they stand for: K1 to K3 on the keyboard, P1 to P3 on a pad.
RValue* KeyName(CInstance*, CInstance*, RValue* result, int32_t count, RValue** arguments)
{
    const std::string device =
        Game::Argument(count, arguments, 1).Text() != nullptr ? Game::Argument(count, arguments, 1).Text() : "";
    const int bind = int(Game::Argument(count, arguments, 0).Real());
    const std::string name = (device == "KEYBOARD" ? "K" : "P") + std::to_string(bind);
    return Game::Return(result, Value(name.c_str()));
}
} // namespace

TEST_F(MonsterVariants, HintsAreBuiltFromTheBoundKeysAndPlacedByCopyAndDevice)
{
    StepBoth();
    StandIn(Script::scr_input_convert, KeyName);
    // The script answers -4 and creates nothing, so the hints can be checked by their arguments
    // alone.
    RecordScript(Script::scr_create_gib_text, "popup", -4);
    // The texts are written into the row of the language now in use, because the monsters read
    // their hints from there and write the finished sentences back to it.
    const int32_t language = ToIndex(Global(VAR(LANG_DATA)));
    const std::pair<int32_t, const char*> entries[] = {{45, "jump"},  {46, "attack"}, {47, "eat"},   {92, "HUNGRY"},
                                                       {197, "Hit "}, {198, "!"},     {199, "dash!"}};
    for (const auto& [entry, text] : entries)
        SetGlobalAt(VAR(LANG_CURRENT), At(language, entry), text);
    const VariableSlotRecord* binds[] = {&VAR(INPUT_ACTION1_BIND),    &VAR(INPUT_ACTION2_BIND),
                                         &VAR(INPUT_ACTION3_BIND),    &VAR(INPUT_ACTION1_BIND_GP),
                                         &VAR(INPUT_ACTION2_BIND_GP), &VAR(INPUT_ACTION3_BIND_GP)};
    // The keyboard binds get 1, 2 and 3 and the pad binds the same again, so a name such as P3
    // identifies both the action and the device.
    for (int i = 0; i < 6; ++i)
        SetGlobal(*binds[i], i % 3 + 1);
    const double centre = Global(VAR(GUI_CENTER_X)), top = Global(VAR(GUI_TOP));
    const double small = Global(VAR(RULER_SMALL)), tiny = Global(VAR(RULER_TINY));
    // Fills in the arguments that all hints share, so the cases list only what varies: the height,
    // the scale, the text, the font, the alignment and the colour.
    const auto popup = [&](double y, double scale, const char* text, const char* font, double valign, double colour)
    {
        return Shown("popup", {centre, y, scale, scale, 0, Object::obj_gib_text, 1, text, font, 1, valign, -1, -1,
                               colour, 0, 1});
    };
    // The flightless copy builds its sentences from the entries set above, while the older copy's
    // "Press K3 to Eat" sentence is not among them. With a pad connected the text names both
    // devices and grows longer, and the scale of the hint that names them goes down, for example
    // from 0.75 to 0.5.
    const struct
    {
        bool old, pad;
        std::vector<std::string> hunger, controls;
        const char *eat, *controlsText;
    } cases[] = {
        {false,
         false,
         {popup(top + small + small * 0.4, 1, "HUNGRY", "FONT_DEFAULT_LARGE", 1, 255),
          popup(top + small * 1.35 + small * 0.4, 1, "Hit K3!", "FONT_DEFAULT_MEDIUM", 1, 190)},
         {popup(top + tiny * 1.2, 0.75, "K1 = jump      K2 = attack      K3 = eat", "FONT_DEFAULT_MEDIUM", 0, 255),
          popup(top + tiny * 1.5, 0.75, "dash!", "FONT_DEFAULT_MEDIUM", 0, 255)},
         "Hit K3!",
         "K1 = jump      K2 = attack      K3 = eat"},
        {false,
         true,
         {popup(top + small + small * 0.4, 1, "HUNGRY", "FONT_DEFAULT_LARGE", 1, 255),
          popup(top + small * 1.35 + small * 0.4, 0.9, "Hit K3 / P3!", "FONT_DEFAULT_MEDIUM", 1, 190)},
         {popup(top + tiny * 1.2, 0.5, "K1 / P1 = jump      K2 / P2 = attack      K3 / P3 = eat", "FONT_DEFAULT_MEDIUM",
                0, 255),
          popup(top + tiny * 1.5, 0.75, "dash!", "FONT_DEFAULT_MEDIUM", 0, 255)},
         "Hit K3 / P3!",
         "K1 / P1 = jump      K2 / P2 = attack      K3 / P3 = eat"},
        {true,
         false,
         {popup(top + small * 1.7, 1, "HUNGRY", "FONT_DEFAULT_LARGE", 1, 255),
          popup(top + small * 2, 1, "Press K3 to Eat and fill your Hunger Meter!", "FONT_DEFAULT_MEDIUM", 1, 190)},
         {popup(top + tiny, 1, "K1 = JUMP      K2 = ATTACK      K3 = EAT", "FONT_DEFAULT_MEDIUM", 0, 255)},
         "Press K3 to Eat and fill your Hunger Meter!",
         "K1 = JUMP      K2 = ATTACK      K3 = EAT"},
        {true,
         true,
         {popup(top + small * 1.7, 1, "HUNGRY", "FONT_DEFAULT_LARGE", 1, 255),
          popup(top + small * 2, 0.9, "Press K3 or P3 to Eat and fill your Hunger Meter!", "FONT_DEFAULT_MEDIUM", 1,
                190)},
         {popup(top + tiny, 0.75, "K1 or P1 = JUMP      K2 or P2 = ATTACK      K3 or P3 = EAT", "FONT_DEFAULT_MEDIUM",
                0, 255)},
         "Press K3 or P3 to Eat and fill your Hunger Meter!",
         "K1 or P1 = JUMP      K2 or P2 = ATTACK      K3 or P3 = EAT"},
    };
    for (const auto& c : cases)
    {
        CInstance* monster = c.old ? m_Old : m_Flightless;
        const std::string what = std::string(c.old ? "older" : "flightless") + (c.pad ? " with a pad" : "");
        g_Fake.padConnected = c.pad;

        // Starving after a meal with the countdown run out: the warning.
        Set(monster, VAR(timer_show_controls), 500);
        Set(monster, VAR(first_eat), 1);
        Set(monster, VAR(num_health), 0);
        Set(monster, VAR(timer_warn_to_eat), 0);
        ClearLog();
        StepOne(monster);
        EXPECT_EQ(Drawn(Calls("popup")), c.hunger) << what;
        // The finished sentence is also stored in the language table, with separate entries for
        // the keyboard alone and for a connected pad.
        EXPECT_EQ(FrameworkWorld::Text(VAR(LANG_CURRENT), language, c.pad ? 91 : 90), c.eat) << what;
        EXPECT_EQ(Real(monster, VAR(timer_warn_to_eat)), 300) << what;

        // The controls hint falls due with nothing yet done.
        for (const VariableSlotRecord* flag :
             {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever), &VAR(first_dash_jump)})
            Set(monster, *flag, 0);
        // The warning has just wound its own countdown back to 300, so this step shows the
        // controls hint alone. The -1 left behind sets the timer apart from the 0 at which the
        // hint falls due.
        Set(monster, VAR(timer_show_controls), 0);
        ClearLog();
        StepOne(monster);
        EXPECT_EQ(Drawn(Calls("popup")), c.controls) << what;
        EXPECT_EQ(FrameworkWorld::Text(VAR(LANG_CURRENT), language, c.pad ? 98 : 97), c.controlsText) << what;
        EXPECT_EQ(Real(monster, VAR(timer_show_controls)), -1) << what;
    }
    // The fake's state is global and outlives this test, so a pad left connected would change the
    // hints in others.
    g_Fake.padConnected = false;
}

TEST_F(MonsterVariants, AGameOverForgetsTheFreedParticlesAndSparesTheSystemsMadeInTheirPlace)
{
    StepBoth();
    // Both handles are kept from before the game over, since its step frees the systems and the
    // comparison below needs their numbers.
    const Value freed[] = {Get(m_Flightless, VAR(part_fennQuill)), Get(m_Old, VAR(part_fennQuill))};
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    StepBoth();
    // The next systems made take the freed slots.
    const Value taken[] = {Builtin("part_system_create"), Builtin("part_system_create")};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(taken[i].Real() == freed[0].Real() || taken[i].Real() == freed[1].Real()) << i;
    const auto spared = [&](const char* when)
    {
        for (const Value& system : taken)
            EXPECT_TRUE(Builtin("part_system_exists", {system}).Truth()) << system.Real() << " after " << when;
    };
    // The lockdown runs in each step of the game over, so a monster that kept its old handle would
    // destroy the new owner's system here.
    StepBoth(2);
    spared("later game-over steps");
    SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
    StepBoth();
    for (const Value& system : taken)
    {
        // The engine's own record is read, because a system stopped by a stale handle would still
        // exist and pass the check used above.
        const CParticleSystem* data = ParticleSystem_Data(ToIndex(system.Real()));
        EXPECT_TRUE(data != nullptr && data->automaticUpdate == 1) << "the full pause stops no other";
    }
    vtl_Object_obj_monster_001_CANTFLY_Destroy_0(m_Flightless, m_Flightless);
    vtl_Object_obj_monster_001_OLD_Destroy_0(m_Old, m_Old);
    spared("the monsters' destroy");
    // Nothing else owns these two systems, so the test frees them itself and hands the slots back
    // for whatever runs next.
    for (const Value& system : taken)
        Builtin("part_system_destroy", {system});
}
