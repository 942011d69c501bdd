// The monster's creation and spawn, its skeleton set-up, and the gates at the top of its Step: rage
// button, quit, the two pauses with the egg laying, game over and the ice freeze.
#include "tests/GameMonster/MonsterWorld.h"

#include "game/entities/EntityKinds.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace Game;

class MonsterSpawn : public MonsterWorld
{
};

TEST_F(MonsterSpawn, CreateWaitsForTheFirstStepWhichSetsUpEveryComponent)
{
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "SPAWN [INI]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "NONE");
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(num_hp)), 500);
    EXPECT_EQ(Real(m_Monster, VAR(num_can_eat)), 3);
    EXPECT_EQ(Real(m_Monster, VAR(gib_text_controls)), -4);

    Step();
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 1);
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

TEST_F(MonsterSpawn, TheSpriteFollowsTheAssetSizeAndTheBlendsAreInstalledOnlyOnRequest)
{
    SetGlobal(VAR(ASSET_TYPE), 50);
    SetGlobal(VAR(ASSET_SCALE), 0.5);
    Record(BUILTIN(skeleton_animation_mix), "skeleton_animation_mix");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(sprite_index)), Sprite::spr_rovoro_001_50);
    EXPECT_EQ(Real(m_Monster, VAR(image_xscale)), 0.5);
    EXPECT_EQ(Real(m_Monster, VAR(image_yscale)), 0.5);
    std::map<std::pair<std::string, std::string>, double> mixes;
    for (const Recorded& call : Calls("skeleton_animation_mix"))
        mixes[{call.Text(0), call.Text(1)}] = call.Real(2);
    EXPECT_EQ(mixes.size(), 87u);
    struct Case
    {
        const char* from;
        const char* to;
        double duration;
    };
    for (const Case& c : {Case{"walk_001", "idle_002", 0.1}, Case{"idle_002", "walk_001", 1.0},
                          Case{"idle_001", "dash_001", 0.5}, Case{"walk_002", "dash_001", 0.5},
                          Case{"dash_003", "idle_001", 0.1}, Case{"pain_001", "walk_003", 0.5},
                          Case{"attack_fire_001", "jump_001", 0.1}, Case{"dash_001", "idle_002", 0.5}})
        EXPECT_EQ((mixes[{c.from, c.to}]), c.duration) << c.from << " -> " << c.to;

    ClearLog();
    Step();
    EXPECT_TRUE(Calls("skeleton_animation_mix").empty()) << "no second set-up without a new request";
}

TEST_F(MonsterSpawn, TheEggLayingPauseHoldsTheSpawnAndLaysAnEggAtFrame390)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    RecordScript(Script::scr_achievement_get, "scr_achievement_get", 0);
    RecordScript(Script::scr_achievement_set, "scr_achievement_set");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 0) << "the spawn waits for the pause to end";
    EXPECT_EQ(Animation(), "egg_001");
    EXPECT_EQ(Real(m_Monster, VAR(image_speed)), 10);
    EXPECT_EQ(Count(Object::obj_egg_001), 0);

    Set(m_Monster, VAR(image_index), 390);
    Step();
    ASSERT_EQ(Count(Object::obj_egg_001), 1);
    EXPECT_EQ(Calls("scr_audio_play").size(), 1u);
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_combo_001);
    ASSERT_EQ(Calls("scr_achievement_set").size(), 1u);
    EXPECT_EQ(Calls("scr_achievement_set")[0].Real(0), 5);

    Set(m_Monster, VAR(image_index), Real(m_Monster, VAR(image_number)));
    Step();
    EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 0);
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 0);
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "UNPAUSE [INI]");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(has_spawned)), 1);
    EXPECT_EQ(Count(Object::obj_egg_001), 1);
}

TEST_F(MonsterSpawn, PausesStopThePlaySections)
{
    Step();
    Press("ACTION1");
    SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]") << "no jump while paused";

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
    Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
    Press("ACTION4");
    MonsterWorld::Step();
    EXPECT_EQ(Real(m_Monster, VAR(can_rage)), 0);
    EXPECT_NE(Text(m_Monster, VAR(fsm_attack)), "RAGE [INI]");

    Set(m_Monster, VAR(fsm_action), "IDLE [EXE]");
    Step(3);
    EXPECT_EQ(Real(m_Monster, VAR(can_rage)), 0) << "held down: still disarmed";
    Hold("ACTION4", false);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(can_rage)), 1);

    Record(BUILTIN(skeleton_animation_set), "skeleton_animation_set");
    Press("ACTION4");
    Hold("ACTION4", false);
    Step();
    EXPECT_TRUE(StateHolds(Get(m_Monster, VAR(fsm_attack)), "RAGE"));
}

TEST_F(MonsterSpawn, QuitAndGameOverDrainTheMonsterAndClearTheInput)
{
    RecordScript(Script::scr_health_update, "scr_health_update");
    Step();
    Set(m_Monster, VAR(num_health), 300);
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

    SetGlobal(VAR(PAUSE_QUIT), 0);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Hold("ACTION4");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(visible)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(timer_is_frozen)), 1) << "999, cut to 1 by the rampage end that game over runs";
    EXPECT_EQ(Global(VAR(INPUT_ACTION4_HELD)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "NONE");
}

TEST_F(MonsterSpawn, AnIceHitFreezesTheMonsterAndRestoresItsSpeedsAfterwards)
{
    Step();
    Set(m_Monster, VAR(timer_is_frozen), 25);
    Set(m_Monster, VAR(frozen_image_speed_default), 10);
    Set(m_Monster, VAR(frozen_image_speed), 7);
    Set(m_Monster, VAR(can_anim_change), 0);
    Hold("RIGHT");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX) << "no walking while frozen";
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
