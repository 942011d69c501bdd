// The monster's creation and spawn, its skeleton set-up, and the gates at the top of its Step: rage
// button, quit, the two pauses with the egg laying, game over and the ice freeze.
#include "tests/GameMonster/MonsterWorld.h"

#include "game/entities/EntityKinds.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace Game;

// Follows a monster from its creation through the first step, which spawns it, and on through the
// checks that come before normal play: pauses, egg laying, quit, game over, freezing and the rage
// button. The fixture leaves the monster unspawned, so a test that needs it in play begins with a
// step of its own. Tests plant a global flag or a timer, step, and read the states back; that a
// pause or a freeze holds is shown with input that would otherwise move the monster. Event
// functions are called directly where one event has to run by itself.
void vtl_Object_obj_monster_001_Step_1(CInstance*, CInstance*);
// Called by hand, the clean-up leaves the instance and its variables in place, so its effect can
// be checked and the call repeated.
void vtl_Object_obj_monster_001_Destroy_0(CInstance*, CInstance*);

class MonsterSpawn : public MonsterWorld
{
protected:
    // The variable is held by address so that a failure can print its name beside the value.
    struct Expected
    {
        const VariableSlotRecord* variable;
        double value;
    };
    // EXPECT_NEAR does not stop at a failure, so one run reports all the wrong values of a list
    // together.
    void ExpectValues(std::initializer_list<Expected> values)
    {
        for (const Expected& e : values)
            EXPECT_NEAR(Real(m_Monster, *e.variable), e.value, 1e-9) << e.variable->pName;
    }
};

TEST_F(MonsterSpawn, CreateWaitsForTheFirstStepWhichSetsUpEveryComponent)
{
    // Before the first step the states only say what is due, while health and the bite count
    // already have their values.
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "SPAWN [INI]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "NONE");
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(num_hp)), 500);
    EXPECT_EQ(Real(m_Monster, VAR(num_can_eat)), 3);
    EXPECT_EQ(Real(m_Monster, VAR(gib_text_controls)), -4);

    // The one step runs the spawn and then the state machines, so the states have passed their
    // [INI] entry and stand at [EXE] when it ends.
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 1);
    // The walk state also covers standing: without input the state is WALK while the clip is the
    // idle one and x does not change.
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "WALK [EXE]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [EXE]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_anim)), "IDLE [EXE]");
    EXPECT_EQ(Animation(), "idle_001");
    EXPECT_EQ(Real(m_Monster, VAR(sprite_index)), Sprite::spr_rovoro_001_25);
    EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg)), 200);
    EXPECT_EQ(Real(m_Monster, VAR(num_gravity)), Global(VAR(GAMEPLAY_GRAVITY)));
    EXPECT_NEAR(Real(m_Monster, VAR(move_speed_x_max)), 0.15 * Global(VAR(RULER_TINY)), 1e-9);
    EXPECT_EQ(Real(m_Monster, VAR(y)), kGround);
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX) << "standing still";
}

TEST_F(MonsterSpawn, CreateAndSpawnSetEveryStartingValue)
{
    const double tiny = Global(VAR(RULER_TINY));
    const double small = Global(VAR(RULER_SMALL));
    // Read before the first step, so these are the values the creation sets; the second list
    // further down needs the spawn.
    ExpectValues({{&VAR(first_eat), 0},
                  {&VAR(first_jump), 0},
                  {&VAR(first_attack), 0},
                  {&VAR(first_dash), 0},
                  {&VAR(first_dash_jump), 0},
                  {&VAR(first_rampage_start), 0},
                  {&VAR(first_rampage_end), 0},
                  {&VAR(first_combo_reward), 0},
                  {&VAR(first_rage), 0},
                  {&VAR(num_times_frozen), 0},
                  {&VAR(first_eat_forever), 0},
                  {&VAR(first_eat_done), 0},
                  {&VAR(num_rampages), 0},
                  {&VAR(timer_warn_to_eat_init), 300},
                  {&VAR(timer_warn_to_eat), 300},
                  {&VAR(gib_text_tutorial1), -4},
                  {&VAR(gib_text_tutorial2), -4},
                  {&VAR(gib_text_tutorial3), -4},
                  {&VAR(gib_text_controls), -4},
                  {&VAR(gib_text_dashInstructions), -4},
                  {&VAR(timer_is_hit_max), 1000},
                  {&VAR(timer_is_hit), 1000},
                  {&VAR(meter_is_flashing), 0},
                  {&VAR(num_hp_max), 500},
                  {&VAR(num_hp), 500},
                  {&VAR(y_pos_mod2), tiny * 0.6},
                  {&VAR(can_rage), 1},
                  {&VAR(timer_anim_pain), 0},
                  {&VAR(num_can_eat_max), 3},
                  {&VAR(num_can_eat), 3},
                  {&VAR(has_touched_ground_since_rampage), 1},
                  {&VAR(dash_damage), 5}});
    for (const VariableSlotRecord* state : {&VAR(fsm_action), &VAR(fsm_anim)})
        EXPECT_EQ(Text(m_Monster, *state), "NONE") << state->pName;
    SetGlobal(VAR(PAUSE_QUIT), 1);
    // The second monster is created only for its effect on the global flag; m_Monster stays the
    // one under test.
    Create(Object::obj_monster_001, kStartX, kGround);
    EXPECT_EQ(Global(VAR(PAUSE_QUIT)), 0) << "a new monster clears the quit request";

    // With the score at 0 the spawn puts the last egg at 0 and the next one at 200, as the list
    // below expects.
    SetGlobal(VAR(GAMEPLAY_SCORE), 0);
    // Recording has to begin before the step, because the spawn in that step sets up the emitter.
    Record(BUILTIN(part_emitter_region), "part_emitter_region");
    Record(BUILTIN(part_emitter_stream), "part_emitter_stream");
    Step();
    // Speeds are fractions of a ruler and scale with it: the jump speed runs from 0.1 to 0.75 of
    // the tiny ruler, and the fall is limited to one small ruler per step. The three power-up
    // timers start at 0, so no power-up is running after the spawn.
    ExpectValues({{&VAR(has_level), 1},
                  {&VAR(num_level_max), 10},
                  {&VAR(move_speed_x_min), 0.05 * tiny},
                  {&VAR(move_speed_y_min), 0.05 * tiny},
                  {&VAR(move_speed_y_max), 0.15 * tiny},
                  {&VAR(can_rotate), 1},
                  {&VAR(can_shake), 1},
                  {&VAR(image_speed_default), 10},
                  {&VAR(can_face), 1},
                  {&VAR(is_facing), 1},
                  {&VAR(has_gravity), 1},
                  {&VAR(num_vspeed_max), small},
                  {&VAR(num_jump_speed_min), 0.1 * tiny},
                  {&VAR(num_jump_speed_max), 0.75 * tiny},
                  {&VAR(can_collide_up), 1},
                  {&VAR(can_collide_down), 1},
                  {&VAR(can_attack), 1},
                  {&VAR(num_attack), 1},
                  {&VAR(my_target), 2},
                  {&VAR(has_health), 1},
                  {&VAR(num_health_max), 1000},
                  {&VAR(can_be_eaten), 0},
                  {&VAR(can_take_physical), 1},
                  {&VAR(can_take_fire), 1},
                  {&VAR(num_health_cost_jump), 1},
                  {&VAR(num_health_cost_dash), 2},
                  {&VAR(num_health_cost_attack_fire), 50},
                  {&VAR(timer_input_dash_init), 20},
                  {&VAR(timer_input_dash), 0},
                  {&VAR(timer_dash), 0},
                  {&VAR(is_dashing), 0},
                  {&VAR(timer_max_init), 1000},
                  {&VAR(timer_max), 0},
                  {&VAR(timer_is_flashing), 2},
                  {&VAR(draw_flashing), 0},
                  {&VAR(is_rampaging), 0},
                  {&VAR(timer_is_hit_meter), 0},
                  {&VAR(timer_is_critical), 20},
                  {&VAR(timer_num_critical), 100},
                  {&VAR(num_critical), 4},
                  {&VAR(num_hspeed_mod_init), 0.1},
                  {&VAR(num_hspeed_mod), 0.1},
                  {&VAR(GAMEPLAY_SCORE_last_egg), 0},
                  {&VAR(GAMEPLAY_SCORE_next_egg), 200},
                  {&VAR(GAMEPLAY_SCORE_next_egg_mod), 4},
                  {&VAR(timer_unlimited_dash), 0},
                  {&VAR(timer_unlimited_jump), 0},
                  {&VAR(timer_unlimited_attack_fire), 0}});
    // The quill particles cover the room and half a room to its right, streaming nothing.
    ASSERT_EQ(Calls("part_emitter_region").size(), 1u);
    // Arguments 2 to 5 are the left, right, top and bottom edges; 6000 is one and a half times a
    // room width of 4000.
    const Recorded region = Calls("part_emitter_region")[0];
    EXPECT_EQ(region.Real(2), 0);
    EXPECT_EQ(region.Real(3), 6000);
    EXPECT_EQ(region.Real(4), 0);
    EXPECT_EQ(region.Real(5), kGround);
    ASSERT_EQ(Calls("part_emitter_stream").size(), 1u);
    // Argument 3 is the number of particles to stream per step.
    EXPECT_EQ(Calls("part_emitter_stream")[0].Real(3), 0);
}

TEST_F(MonsterSpawn, TheBeginStepClearsTheBuildingCountAndDestroyFreesTheParticles)
{
    SetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 3);
    vtl_Object_obj_monster_001_Step_1(m_Monster, m_Monster);
    EXPECT_EQ(Global(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS)), 0);

    // The handle is copied first, so that the system can still be asked about after the monster
    // has given it up.
    const Value system = Get(m_Monster, VAR(part_fennQuill));
    ASSERT_TRUE(Builtin("part_system_exists", {system}).Truth());
    vtl_Object_obj_monster_001_Destroy_0(m_Monster, m_Monster);
    EXPECT_FALSE(Builtin("part_system_exists", {system}).Truth());
    // The second run finds its system already freed and must get through all the same.
    vtl_Object_obj_monster_001_Destroy_0(m_Monster, m_Monster);
}

TEST_F(MonsterSpawn, TheStageClocksEndLeavesTheMonsterStanding)
{
    Step();
    // The state is planted and is still at [INI] five steps later, so none of them has entered it.
    // The held RIGHT would have moved a monster in play.
    Set(m_Monster, VAR(fsm_state), "DIE [INI]");
    Hold("RIGHT");
    Step(5);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "DIE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX) << "no walking";
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed)), 0);
}

TEST_F(MonsterSpawn, TheSpriteFollowsTheAssetSizeAndTheBlendsAreInstalledOnlyOnRequest)
{
    // Both are set ahead of the first step, since the set-up in that step picks the sprite and the
    // scale by them.
    SetGlobal(VAR(ASSET_TYPE), 50);
    SetGlobal(VAR(ASSET_SCALE), 0.5);
    Record(BUILTIN(skeleton_animation_mix), "skeleton_animation_mix");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(sprite_index)), Sprite::spr_rovoro_001_50);
    EXPECT_EQ(Real(m_Monster, VAR(image_xscale)), 0.5);
    EXPECT_EQ(Real(m_Monster, VAR(image_yscale)), 0.5);
    // Keyed by the pair of clips, so a repeated call for one pair overwrites the earlier duration
    // and the size counts different blends.
    std::map<std::pair<std::string, std::string>, double> mixes;
    for (const Recorded& call : Calls("skeleton_animation_mix"))
        mixes[{call.Text(0), call.Text(1)}] = call.Real(2);
    // The size is checked before the lookups below, because operator[] adds an entry of 0 for a
    // pair that is not there. That 0 then fails the comparison, so a blend that was not installed
    // is still noticed.
    EXPECT_EQ(mixes.size(), 87u);
    struct Case
    {
        const char* from;
        const char* to;
        double duration;
    };
    // A blend has a direction: walk_001 to idle_002 takes 0.1, while idle_002 to walk_001 takes
    // 1.0. Both orders are therefore separate entries.
    for (const Case& c : {Case{"walk_001", "idle_002", 0.1}, Case{"idle_002", "walk_001", 1.0},
                          Case{"idle_001", "dash_001", 0.5}, Case{"walk_002", "dash_001", 0.5},
                          Case{"dash_003", "idle_001", 0.1}, Case{"pain_001", "walk_003", 0.5},
                          Case{"attack_fire_001", "jump_001", 0.1}, Case{"dash_001", "idle_002", 0.5}})
        EXPECT_EQ((mixes[{c.from, c.to}]), c.duration) << c.from << " -> " << c.to;

    // The calls of the first set-up are dropped, so whatever the log holds afterwards comes from
    // the second step.
    ClearLog();
    Step();
    EXPECT_TRUE(Calls("skeleton_animation_mix").empty()) << "no second set-up without a new request";
}

TEST_F(MonsterSpawn, TheEggLayingPauseHoldsTheSpawnAndLaysAnEggAtFrame390)
{
    // With both flags up and the stage not over, the step plays the egg laying and leaves the
    // spawn for later.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    // The answer 0 says that the achievement is not held yet, so laying the egg has to set it.
    RecordScript(Script::scr_achievement_get, "scr_achievement_get", 0);
    RecordScript(Script::scr_achievement_set, "scr_achievement_set");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 0) << "the spawn waits for the pause to end";
    EXPECT_EQ(Animation(), "egg_001");
    EXPECT_EQ(Real(m_Monster, VAR(image_speed)), 10);
    EXPECT_EQ(Count(Object::obj_egg_001), 0);

    // Planting the frame saves playing the clip up to it. The step before, at an earlier frame,
    // laid no egg.
    Set(m_Monster, VAR(image_index), 390);
    Step();
    ASSERT_EQ(Count(Object::obj_egg_001), 1);
    EXPECT_EQ(Calls("scr_audio_play").size(), 1u);
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_combo_001);
    ASSERT_EQ(Calls("scr_achievement_set").size(), 1u);
    EXPECT_EQ(Calls("scr_achievement_set")[0].Real(0), 5);

    // An index equal to image_number puts the clip at its end, which lifts both pauses and asks
    // the game to unpause.
    Set(m_Monster, VAR(image_index), Real(m_Monster, VAR(image_number)));
    Step();
    EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 0);
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 0);
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "UNPAUSE [INI]");
    // The spawn that was held back comes in the first step after the pause, and no second egg is
    // laid with it.
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 1);
    EXPECT_EQ(Count(Object::obj_egg_001), 1);
}

// The score still counting up at the stage's end passes a threshold: the egg is laid in a pause of its own, and
// the controls the end holds stay held once the egg is down.
TEST_F(MonsterSpawn, AnEggLaidAtTheStagesEndLeavesTheControlsHeld)
{
    // The answer 1 counts the achievement as held already, so that the egg has none to earn here.
    RecordScript(Script::scr_achievement_get, "scr_achievement_get", 1);
    Step();
    Create(Object::obj_ENDGAME);
    // The end object takes the controls as soon as it is created; if it did not, the checks at the
    // end of this test would prove nothing.
    ASSERT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
    // 200 is the first threshold, which the spawn sets at a score of 0.
    SetGlobal(VAR(GAMEPLAY_SCORE), 200);
    Step();
    // Passing the threshold raises the pause in one step, and the egg clip starts in the next.
    ASSERT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 1);
    Step();
    ASSERT_EQ(Animation(), "egg_001");
    // The clip is put at its end, where the pause is lifted; the egg laying above frees the
    // controls at this point, which must not happen here.
    Set(m_Monster, VAR(image_index), Real(m_Monster, VAR(image_number)));
    Step();
    EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 0);
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "UNPAUSE [INI]");
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1) << "the stage's end still holds the controls";
    // Ten rounds of fresh presses after the pause has ended: neither the walk nor the jump gets
    // through while the controls are held.
    for (int i = 0; i < 10; ++i)
    {
        Press("RIGHT");
        Press("ACTION1");
        Step();
    }
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX);
    EXPECT_EQ(Real(m_Monster, VAR(y)), kGround);
    EXPECT_EQ(Real(m_Monster, VAR(first_jump)), 0);
}

TEST_F(MonsterSpawn, PausesStopThePlaySections)
{
    Step();
    Press("ACTION1");
    // The jump is already pressed when the pause sets in, so the step has a press in front of it
    // that must not start anything.
    SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]") << "no jump while paused";

    // These two flags start the egg laying in the test above. With the stage over the clip does
    // not start and, with no clip to end it, the pause stays.
    SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Step(3);
    EXPECT_NE(Animation(), "egg_001") << "no egg once the stage is over";
    EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 1);
}

TEST_F(MonsterSpawn, TheRageButtonIsUsedUpByEveryPressAndStartsARageOnlyFromIdleOnTheGround)
{
    Step();
    // The airborne state is planted, so the press comes at a time when no rage can start. It uses
    // up can_rage nevertheless.
    Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
    Press("ACTION4");
    MonsterWorld::Step();
    EXPECT_EQ(Real(m_Monster, VAR(can_rage)), 0);
    EXPECT_NE(Text(m_Monster, VAR(fsm_attack)), "RAGE [INI]");

    Set(m_Monster, VAR(fsm_action), "IDLE [EXE]");
    // From idle on the ground a rage could start now, but the button is still down from the
    // earlier press and does not count anew.
    Step(3);
    EXPECT_EQ(Real(m_Monster, VAR(can_rage)), 0) << "held down: still disarmed";
    Hold("ACTION4", false);
    // Arming the button again takes a step that sees it released.
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(can_rage)), 1);

    Record(BUILTIN(skeleton_animation_set), "skeleton_animation_set");
    Press("ACTION4");
    // Released before the step, the press is still read by it, so a short tap is enough.
    Hold("ACTION4", false);
    Step();
    EXPECT_TRUE(StateHolds(Get(m_Monster, VAR(fsm_attack)), "RAGE"));
}

TEST_F(MonsterSpawn, QuitAndGameOverDrainTheMonsterAndClearTheInput)
{
    RecordScript(Script::scr_health_update, "scr_health_update");
    Step();
    // The drain passes the whole health as a negative amount, so 300 here becomes the -300
    // expected below.
    Set(m_Monster, VAR(num_health), 300);
    // A loose quill is put into the room to see that quitting removes it.
    Create(Object::obj_fennQuill);
    SetGlobal(VAR(PAUSE_QUIT), 1);
    Hold("RIGHT");
    Step();
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
    EXPECT_EQ(Global(VAR(INPUT_RIGHT_HELD)), 0);
    // The drain, then the rampage's end that its timer of 1 runs in the same step.
    ASSERT_EQ(Calls("scr_health_update").size(), 2u);
    EXPECT_EQ(Calls("scr_health_update")[0].Real(0), -300);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), -1);
    EXPECT_EQ(Real(m_Monster, VAR(is_invincible)), 1);
    EXPECT_EQ(Count(Object::obj_fennQuill), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "WALK [EXE]") << "reset to idle, entered in the same step";

    // The quit flag and the held controls are taken back, so that the second half shows what the
    // end of the stage does by itself.
    SetGlobal(VAR(PAUSE_QUIT), 0);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Hold("ACTION4");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(visible)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(timer_is_frozen)), 1) << "999, cut to 1 by the rampage end that game over runs";
    // Held input is dropped here just as it is under quit; the next test covers the exception to
    // this.
    EXPECT_EQ(Global(VAR(INPUT_ACTION4_HELD)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "NONE");
}

// The closing banner of a destroyed village steps after the monster and turns its pages on the action buttons:
// the frozen monster takes none of the presses and leaves them to it.
TEST_F(MonsterSpawn, AtTheClosingBannerAGameOverStepLeavesThePressesForIt)
{
    Step();
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    // One step runs before the banner exists, so the monster is already frozen when the banner
    // appears.
    Step();
    Create(Object::obj_gui_ending);
    for (const char* button : {"ACTION1", "ACTION2", "ACTION3", "ACTION4", "RIGHT"})
        Press(button);
    // Only the monster's own step event runs, so the flags are read exactly as it leaves them.
    // Without the banner, a game over step clears held input, as the test above shows for ACTION4.
    vtl_Object_obj_monster_001_Step_0(m_Monster, m_Monster);
    for (const VariableSlotRecord* flag :
         {&VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION3_PRESSED),
          &VAR(INPUT_ACTION4_PRESSED), &VAR(INPUT_RIGHT_HELD)})
        EXPECT_EQ(Global(*flag), 1) << flag->pName;
    Step(3);
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX) << "the monster itself takes none of them";
    EXPECT_EQ(Real(m_Monster, VAR(y)), kGround);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "NONE");
    EXPECT_EQ(Real(m_Monster, VAR(first_attack)), 0);
}

TEST_F(MonsterSpawn, AnIceHitFreezesTheMonsterAndRestoresItsSpeedsAfterwards)
{
    Step();
    // The hit itself is skipped and its timer planted. The first step takes 25 to 24 and the next
    // 22 take it to 2; the one after that brings it down to 1, which ends the freeze and leaves 0.
    Set(m_Monster, VAR(timer_is_frozen), 25);
    // This is the speed put aside for the time of the freeze, and the thaw has to write it back to
    // image_speed_default.
    Set(m_Monster, VAR(frozen_image_speed_default), 10);
    Set(m_Monster, VAR(frozen_image_speed), 7);
    Set(m_Monster, VAR(can_anim_change), 0);
    Hold("RIGHT");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX) << "no walking while frozen";
    // The held direction is cleared during the freeze, so it is not left standing for the steps
    // that follow.
    EXPECT_EQ(Global(VAR(INPUT_RIGHT_HELD)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "NONE");
    EXPECT_EQ(Real(m_Monster, VAR(image_speed)), 0);
    Step(22);
    EXPECT_EQ(Real(m_Monster, VAR(timer_is_frozen)), 2);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_is_frozen)), 0) << "unfrozen on the 24th frozen step";
    EXPECT_EQ(Real(m_Monster, VAR(image_speed_default)), 10);
    EXPECT_EQ(Real(m_Monster, VAR(can_anim_change)), 1);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [EXE]") << "the idle state is entered in the same step";
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "WALK [EXE]");
}

// A camera pan to a newly arrived royal leaves a raging monster in view open to hits, so the ice spell can
// freeze it in the middle of its rage: the thaw gives it back its jump, and with it the rage button.
TEST_F(MonsterSpawn, AnIceHitThatCutsARageShortLeavesTheThawedMonsterFreeToJumpAndRage)
{
    Step();
    Press("ACTION4");
    Step();
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
    // A rage takes the action state to NONE. If the thaw left it there, the monster could neither
    // jump nor start another rage, since both begin from the idle action.
    ASSERT_EQ(Text(m_Monster, VAR(fsm_action)), "NONE");
    ReleaseAll();
    // The raging monster is put by hand into the open state described above, and the freeze is
    // planted in place of the spell's hit.
    Set(m_Monster, VAR(is_invincible), 0);
    Set(m_Monster, VAR(timer_is_frozen), 25);
    Set(m_Monster, VAR(frozen_image_speed_default), 10);
    Set(m_Monster, VAR(frozen_image_speed), 10);
    Set(m_Monster, VAR(can_anim_change), 0);
    // A timer of 25 is over after 24 steps, because the freeze ends when the count reaches 1.
    Step(24);
    ASSERT_EQ(Real(m_Monster, VAR(timer_is_frozen)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]");
    Step();
    Press("ACTION1");
    // The first step reads the press and the second takes off, so by the third the monster is
    // clear of the ground.
    Step(3);
    EXPECT_LT(Real(m_Monster, VAR(y)), kGround) << "the thawed monster jumps";
    ReleaseAll();
    // The monster is set down by hand instead of playing out its fall; the three steps let the
    // jump state land and return to idle, which a rage needs.
    Set(m_Monster, VAR(y), kGround);
    Set(m_Monster, VAR(num_vspeed), 0);
    Step(3);
    ASSERT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]");
    Press("ACTION4");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]") << "and rages again";
}

// Frozen in the wind-up of a fire breath high in the air, the monster thaws before it is down: it can flap at
// once, although the breath whose release would have given the wings back never came.
TEST_F(MonsterSpawn, AnIceHitInTheWindUpOfABreathInTheAirLeavesTheThawedMonsterFlapping)
{
    Step();
    // The height has to outlast the fall during 24 frozen steps, which the check after the thaw
    // confirms.
    Set(m_Monster, VAR(y), kGround - 600);
    Set(m_Monster, VAR(is_touching_ground), 0);
    Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
    Press("ACTION2");
    Step(2);
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "ATTACK FIRE [EXE]");
    // The wind-up takes the wings away through can_jump, and this is the flag the thaw must give
    // back for the flap to work.
    ASSERT_EQ(Real(m_Monster, VAR(can_jump)), 0) << "no flapping in the wind-up";
    Set(m_Monster, VAR(timer_is_frozen), 25);
    Set(m_Monster, VAR(frozen_image_speed_default), 10);
    Set(m_Monster, VAR(frozen_image_speed), 10);
    Set(m_Monster, VAR(can_anim_change), 0);
    // Gravity goes on acting during the freeze, so the fall is started from rest to keep it short.
    Set(m_Monster, VAR(num_vspeed), 0);
    Step(24);
    ASSERT_EQ(Real(m_Monster, VAR(timer_is_frozen)), 0);
    ASSERT_LT(Real(m_Monster, VAR(y)), kGround - Global(VAR(RULER_SMALL))) << "thawed in the air";
    // A flap lifts only a monster that is falling, so a downward speed must be there before the
    // press.
    ASSERT_GT(Real(m_Monster, VAR(num_vspeed)), 1);
    Press("ACTION1");
    Step();
    EXPECT_LT(Real(m_Monster, VAR(num_vspeed)), 0) << "the flap lifts the falling monster";
}

TEST_F(MonsterSpawn, AFreezeInTheStepAfterAJumpPressKeepsTheMonsterOnTheGround)
{
    // Both are the speeds that the thaw at the end of each pass restores.
    Set(m_Monster, VAR(frozen_image_speed_default), 10);
    Set(m_Monster, VAR(frozen_image_speed), 10);
    // The same pending jump is frozen in two ways, first by the ice timer and then by the end of
    // the stage.
    for (const bool gameOver : {false, true})
    {
        Step();
        Press("ACTION1");
        Step();
        ASSERT_EQ(Text(m_Monster, VAR(fsm_action)), "JUMP [INI]");
        // The take-off waits for the next step, which the ice hit or the end of the stage freezes.
        if (gameOver)
            SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
        else
            Set(m_Monster, VAR(timer_is_frozen), 25);
        // Three steps stay well inside the freeze of 25, so the values below are those of a
        // monster still frozen. The pending jump has gone back to idle rather than waiting for the
        // thaw to take off.
        Step(3);
        EXPECT_EQ(Real(m_Monster, VAR(y)), kGround) << gameOver;
        EXPECT_EQ(Real(m_Monster, VAR(num_vspeed)), 0) << gameOver;
        EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]") << gameOver;
        EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "NONE") << gameOver;
        // The pass is undone for the next one: a timer of 1 runs out at once, whichever way the
        // monster was frozen, and two steps bring it back into play.
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        Set(m_Monster, VAR(timer_is_frozen), 1);
        Set(m_Monster, VAR(y), kGround);
        Set(m_Monster, VAR(num_vspeed), 0);
        Set(m_Monster, VAR(fsm_action), "IDLE [INI]");
        Step(2);
    }
}

TEST_F(MonsterSpawn, AParticleSystemMadeAfterQuitOrGameOverIsNotTheMonsters)
{
    // Quit and game over each free the monster's particle system, so each is tried on a monster of
    // its own.
    for (const VariableSlotRecord* end : {&VAR(PAUSE_QUIT), &VAR(GAMEPLAY_GAMEOVER)})
    {
        CInstance* monster = Create(Object::obj_monster_001, kStartX, kGround);
        // The number is noted before the monster gives it up, to compare it with that of the next
        // system made.
        const Value mine = Get(monster, VAR(part_fennQuill));
        // This first step spawns the monster, so the flag raised afterwards meets one that is in
        // play.
        vtl_Object_obj_monster_001_Step_0(monster, monster);
        SetGlobal(*end, 1);
        vtl_Object_obj_monster_001_Step_0(monster, monster);
        ASSERT_FALSE(Call(BUILTIN(part_system_exists), monster, monster, {mine}).Truth()) << end->pName;
        // Another owner's system takes the freed slot; the monster's later steps and its end leave it alone.
        const Value theirs = Call(BUILTIN(part_system_create), monster, monster);
        // The test depends on the number being used again: only then would a handle the monster
        // had kept point at the other owner's system.
        ASSERT_EQ(theirs.Real(), mine.Real()) << end->pName;
        // A further step under the same flag and then the clean-up: either would destroy the other
        // system if the monster still went by its old number.
        vtl_Object_obj_monster_001_Step_0(monster, monster);
        vtl_Object_obj_monster_001_Destroy_0(monster, monster);
        EXPECT_TRUE(Call(BUILTIN(part_system_exists), monster, monster, {theirs}).Truth()) << end->pName;
        // The slot and the instance are given back and the flags lowered, so that the second pass
        // starts like the first. PAUSE_CONTROLS is among them because quitting raises it.
        Call(BUILTIN(part_system_destroy), monster, monster, {theirs});
        Call(BUILTIN(instance_destroy), monster, monster);
        SetGlobal(*end, 0);
        SetGlobal(VAR(PAUSE_CONTROLS), 0);
    }
}

TEST_F(MonsterSpawn, WhileTheStagesEndHoldsTheControlsTheMonsterTakesNoInput)
{
    // The monster is spawned and idle before the controls are taken away.
    Step(2);
    // The end of a stage pauses the controls, and the input flags keep what they read last, presses included.
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    // RIGHT is pressed anew in each round, well within the dash window of 20 steps, so the idle
    // attack state at the end rules out a dash as well as a bite or a breath.
    for (int i = 0; i < 30; ++i)
    {
        for (const char* button : {"ACTION1", "ACTION2", "ACTION3", "RIGHT"})
            Press(button);
        Step();
    }
    EXPECT_EQ(Real(m_Monster, VAR(y)), kGround);
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [EXE]");
    EXPECT_EQ(Real(m_Monster, VAR(first_jump)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(first_attack)), 0);
}

TEST_F(MonsterSpawn, AGraphicsScaleChangeKeepsTheSideTheMonsterFaces)
{
    Step();
    Press("LEFT");
    Step();
    ReleaseAll();
    ASSERT_EQ(Real(m_Monster, VAR(is_facing)), -1);
    // At a scale of 1 the sign alone shows the side the monster faces.
    ASSERT_EQ(Real(m_Monster, VAR(image_xscale)), -1);
    // A new art size, asked for while the monster faces left.
    SetGlobal(VAR(ASSET_SCALE), 0.5);
    // The new size is applied on this request and has to be combined with the side: -1 * 0.5 =
    // -0.5. A plain 0.5 would draw the monster facing right while is_facing still said left.
    Set(m_Monster, VAR(change_graphics_scale), 1);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(image_xscale)), -0.5);
    EXPECT_EQ(Real(m_Monster, VAR(image_yscale)), 0.5);
    EXPECT_EQ(Real(m_Monster, VAR(is_facing)), -1);
    // Turning right afterwards shows it facing right.
    Press("RIGHT");
    // The turn must keep the new size in its place, so only the sign changes, from -0.5 to 0.5.
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(image_xscale)), 0.5);
}
