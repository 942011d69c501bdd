// The baby monster: its spawn beside the monster, invulnerability at first, the idle draw, the ramming
// dash, the jump's stomp, hits and death, its choice of target and move, and its fire breath.
#include "tests/GameMonster/MonsterWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include "Files/Instance/InstanceQueue.h"

#include "game/entities/EntityKinds.h"
#include "game/monster/Baby.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Game;

void vtl_Object_obj_baby_001_Step_0(CInstance*, CInstance*);
void vtl_Object_obj_main_engine_Step_0(CInstance*, CInstance*);

namespace
{
// The random draws of the built-ins, as the test sets them.
double g_Draw = 0;
double g_Range = 1;
void FixedDraw(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = g_Draw;
}
void FixedRange(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = g_Range;
}
// choose() always takes its first value, so each rule that picks among moves shows which one it was.
void FirstChoice(RValue* result, CInstance*, CInstance*, int32_t count, RValue* values)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = count > 0 ? values[0].val : -1;
}
} // namespace

class BabyMonster : public MonsterWorld
{
protected:
    void SetUp() override
    {
        m_RecordAttacks = false;
        MonsterWorld::SetUp();
        if (HasFatalFailure()) return;
        SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
        SetGlobal(VAR(GAMEPLAY_NUM_EGGS), 0);
        Step();
        m_Tiny = Global(VAR(RULER_TINY));
        m_Small = Global(VAR(RULER_SMALL));
        m_Medium = Global(VAR(RULER_MEDIUM));
    }
    CInstance* Hatch(double x)
    {
        CInstance* baby = Create(Object::obj_baby_001, x, kGround);
        BabyStep(baby);
        // Whatever the spawn step's own draw chose, the baby waits idle where it hatched.
        Set(baby, VAR(fsm_state), "IDLE [EXE]");
        Set(baby, VAR(fsm_attack), "IDLE [EXE]");
        Set(baby, VAR(ai_active), 1);
        Set(baby, VAR(timer_ai), 100);
        Set(baby, VAR(x), x);
        Set(baby, VAR(y), kGround);
        Set(baby, VAR(num_hspeed), 0);
        Set(baby, VAR(num_vspeed), 0);
        Set(baby, VAR(is_touching_ground), 1);
        return baby;
    }
    void BabyStep(CInstance* baby, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            vtl_Object_obj_baby_001_Step_0(baby, baby);
    }
    void FixDraws(double draw, double range)
    {
        g_Draw = draw;
        g_Range = range;
        Fake(BUILTIN(irandom), FixedDraw);
        Fake(BUILTIN(irandom_range), FixedRange);
    }

    // Out of every box and far from every baby, where its Destroy event need not run.
    static void Park(const std::vector<CInstance*>& instances)
    {
        for (CInstance* instance : instances)
        {
            Set(instance, VAR(x), -1e6);
            Set(instance, VAR(y), -1e6);
        }
    }

    double m_Tiny = 0, m_Small = 0, m_Medium = 0;
};

TEST_F(BabyMonster, AHatchedBabySpawnsFacingTheMonsterAndIsInvulnerableAtFirst)
{
    CInstance* baby = Create(Object::obj_baby_001, kStartX + 100, kGround);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "SPAWN [INI]");
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(has_spawned)), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_EGGS)), 1);
    EXPECT_EQ(Real(baby, VAR(is_facing)), -1) << "the monster is to its left";
    EXPECT_EQ(Real(baby, VAR(num_health)), 500);
    EXPECT_EQ(Real(baby, VAR(my_scale_mod)), 0.75);
    EXPECT_EQ(Real(baby, VAR(sprite_index)), Sprite::spr_rovoro_001_15);
    EXPECT_EQ(std::fabs(Real(baby, VAR(image_xscale))), 0.75);
    EXPECT_EQ(Text(baby, VAR(fsm_anim)), "IDLE [EXE]");
    EXPECT_EQ(Real(baby, VAR(my_target)), -4);
    EXPECT_GE(Real(baby, VAR(move_speed_x)), 0.0075 * m_Tiny);
    EXPECT_LE(Real(baby, VAR(move_speed_x)), 0.05 * m_Tiny);
    EXPECT_EQ(Real(baby, VAR(is_invincible)), 1);
    EXPECT_EQ(Real(baby, VAR(timer_invincible)), 49);
    BabyStep(baby, 47);
    EXPECT_EQ(Real(baby, VAR(is_invincible)), 1);
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(is_invincible)), 0) << "cleared in the 49th step";
    EXPECT_EQ(Real(baby, VAR(timer_invincible)), 0);

    CInstance* left = Hatch(kStartX);
    EXPECT_EQ(Real(left, VAR(is_facing)), 1) << "level with the monster it faces right";
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_EGGS)), 2);
}

TEST_F(BabyMonster, WhilePausedOnlyTheSkeletonAndVisibilityRun)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    CInstance* baby = Create(Object::obj_baby_001, kStartX + 100, kGround);
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(sprite_index)), Sprite::spr_rovoro_001_15);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "SPAWN [INI]");
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(has_spawned)), 1);
}

TEST_F(BabyMonster, TheIdleDrawChoosesABreathAWalkADashOrAJump)
{
    CInstance* knight = Victim(Object::obj_knight_001, kStartX + 3 * m_Medium, kGround, false);
    struct Case
    {
        double draw;
        bool target;
        const char* state;
        bool breath;
    };
    for (const Case c : {Case{30, true, "IDLE", true}, Case{60, true, "WALK [INI]", false},
                         Case{90, true, "IDLE [EXE]", false}, Case{5, false, "JUMP [INI]", false},
                         Case{15, false, "DASH [INI]", false}, Case{50, false, "WALK [INI]", false},
                         Case{90, false, "IDLE [EXE]", false}})
    {
        CInstance* baby = Hatch(kStartX);
        FixDraws(c.draw, 1);
        Set(baby, VAR(fsm_state), "IDLE [EXE]");
        Set(baby, VAR(fsm_attack), "IDLE [EXE]");
        Set(baby, VAR(timer_ai), 0);
        Set(baby, VAR(my_target), c.target ? knight->m_ID : -4);
        BabyStep(baby);
        const std::string state = Text(baby, VAR(fsm_state));
        EXPECT_EQ(state.substr(0, std::string(c.state).size()), c.state) << c.draw << " " << c.target;
        EXPECT_EQ(StateHolds(Get(baby, VAR(fsm_attack)), "ATTACK FIRE"), c.breath) << c.draw;
        Call(BUILTIN(instance_destroy), baby, baby);
    }
}

TEST_F(BabyMonster, TheDashRamsItsTargetThenSlidesToAStop)
{
    CInstance* baby = Hatch(kStartX);
    CInstance* knight = Victim(Object::obj_knight_001, kStartX + 0.5 * m_Small, kGround, false);
    FixDraws(0, 2);
    Set(baby, VAR(my_target), knight->m_ID);
    Set(baby, VAR(ai_active), 0);
    Set(baby, VAR(fsm_state), "DASH [INI]");
    const double x = Real(baby, VAR(x));
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(can_dash)), 0);
    EXPECT_NEAR(Real(baby, VAR(num_hspeed)), 0.2 * m_Tiny, 1e-9) << "facing the monster, level: right";
    EXPECT_EQ(Real(baby, VAR(timer_dash)), 11);
    EXPECT_EQ(Text(knight, VAR(fsm_state)), "BEING HIT [INI]");
    EXPECT_EQ(Real(knight, VAR(num_health)), 9);
    EXPECT_GT(Real(baby, VAR(x)), x);

    int steps = 0;
    while (!StateHolds(Get(baby, VAR(fsm_state)), "IDLE") && steps++ < 200)
        BabyStep(baby);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "IDLE [INI]");
    EXPECT_EQ(Real(baby, VAR(num_hspeed)), 0);
    // 11 more pushed steps, then 0.9 per step from 15.36 down to at most 1: 26 steps.
    EXPECT_EQ(steps, 11 + 26);

    // Rampaging monster: twice the speed, five times the push.
    Set(m_Monster, VAR(is_rampaging), 1);
    Set(baby, VAR(fsm_state), "DASH [INI]");
    BabyStep(baby);
    EXPECT_NEAR(std::fabs(Real(baby, VAR(num_hspeed))), 0.4 * m_Tiny, 1e-9);
    EXPECT_EQ(Real(baby, VAR(timer_dash)), 59);
}

TEST_F(BabyMonster, TheJumpRisesFallsAndStompsOnLanding)
{
    CInstance* baby = Hatch(kStartX);
    FixDraws(80, 1);
    CInstance* knight = Victim(Object::obj_knight_001, kStartX + 10, kGround, false);
    Set(baby, VAR(fsm_state), "JUMP [INI]");
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(can_jump)), 0);
    EXPECT_EQ(Real(baby, VAR(timer_jump)), 9);
    EXPECT_LT(Real(baby, VAR(y)), kGround);
    int steps = 0;
    while (!StateHolds(Get(baby, VAR(fsm_state)), "IDLE") && steps++ < 500)
    {
        // The knight waits where the baby comes down.
        Set(knight, VAR(x), Real(baby, VAR(x)) + 10);
        BabyStep(baby);
    }
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "IDLE [INI]");
    EXPECT_EQ(Real(baby, VAR(y)), kGround);
    EXPECT_EQ(Text(knight, VAR(fsm_state)), "BEING HIT [INI]") << "stomped";
    EXPECT_EQ(Real(baby, VAR(my_target)), Object::obj_playerCanHit);
}

TEST_F(BabyMonster, AHitCostsOneStepAndNoHealthLeftFadesTheBabyAway)
{
    CInstance* baby = Hatch(kStartX);
    Set(baby, VAR(timer_invincible), 0);
    Set(baby, VAR(num_health), 100);
    Set(baby, VAR(fsm_state), "BEING HIT [INI]");
    BabyStep(baby);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "IDLE [INI]");
    EXPECT_EQ(Real(baby, VAR(is_invincible)), 0);

    Set(baby, VAR(num_health), -5);
    Set(baby, VAR(fsm_state), "BEING HIT [INI]");
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(num_health)), 0);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "DIE [INI]");
    EXPECT_EQ(Real(baby, VAR(is_invincible)), 1);
    BabyStep(baby);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Real(baby, VAR(ai_active)), 0);
    EXPECT_TRUE(Alive(baby));
    Set(baby, VAR(image_alpha), 0);
    BabyStep(baby);
    EXPECT_FALSE(Alive(baby));
}

TEST_F(BabyMonster, HealthGoneOutsideAHitAndTheMonstersGameOverKillTheBaby)
{
    CInstance* baby = Hatch(kStartX);
    Set(baby, VAR(num_health), 0);
    BabyStep(baby);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "DIE [INI]");
    BabyStep(baby);
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "DIE [EXE]") << "not sent back while dying";

    CInstance* other = Hatch(kStartX + 10);
    Set(other, VAR(num_health), 2);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Step();
    EXPECT_EQ(Real(other, VAR(num_health)), 1);
    EXPECT_NE(Text(other, VAR(fsm_state)), "DIE [INI]");
    Step();
    EXPECT_EQ(Text(other, VAR(fsm_state)), "DIE [INI]");
}

TEST_F(BabyMonster, TheLastKindPresentIsTheTargetAndDangerMakesItJumpOrDash)
{
    CInstance* baby = Hatch(kStartX);
    FixDraws(3, 1);
    Victim(Object::obj_archer_001, kStartX + 0.8 * m_Medium, kGround, false);
    CInstance* knight = Victim(Object::obj_knight_001, kStartX - 0.9 * m_Medium, kGround, false);
    Set(baby, VAR(timer_ai), 10);
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(my_target)), knight->m_ID) << "a knight before an archer";
    const double action = Real(baby, VAR(which_action));
    EXPECT_TRUE(action == 1 || action == 2) << "a knight near: jump or dash, not " << action;
}

TEST_F(BabyMonster, AFarTargetWithNothingAroundIsBreathedAtButNotFromTooClose)
{
    CInstance* baby = Hatch(kStartX);
    FixDraws(0, 1);
    // A catapult in the search box, in reach of the breath, with nothing else near.
    CInstance* catapult = Victim(Object::obj_catapult_001, kStartX + 0.5 * m_Tiny, kGround + 0.7 * m_Medium, false);
    Set(baby, VAR(timer_ai), 10);
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(my_target)), catapult->m_ID);
    EXPECT_EQ(Real(baby, VAR(which_action)), 3);
    EXPECT_EQ(Text(baby, VAR(fsm_attack)), "ATTACK FIRE [INI]");
    EXPECT_EQ(Text(baby, VAR(fsm_state)), "IDLE [INI]");

    // Anything hittable within a small ruler turns the breath into a move.
    Set(baby, VAR(fsm_attack), "IDLE [EXE]");
    Set(baby, VAR(ai_active), 1);
    Set(baby, VAR(timer_ai), 10);
    Set(catapult, VAR(y), kGround);
    BabyStep(baby);
    const double action = Real(baby, VAR(which_action));
    EXPECT_TRUE(action == 0 || action == 1 || action == 2) << action;
}

TEST_F(BabyMonster, TheBabysBreathSpitsOneSmallFireballAtFrame140)
{
    CInstance* baby = Hatch(kStartX);
    Set(baby, VAR(fsm_attack), "ATTACK FIRE [INI]");
    BabyStep(baby);
    EXPECT_EQ(Text(baby, VAR(fsm_attack)), "ATTACK FIRE [EXE]");
    EXPECT_EQ(Real(baby, VAR(ai_active)), 0);
    Set(baby, VAR(image_index), 139);
    BabyStep(baby);
    EXPECT_EQ(Count(Object::obj_fx_fire_001), 0);
    Set(baby, VAR(image_index), 140);
    BabyStep(baby);
    ASSERT_EQ(Count(Object::obj_fx_fire_001), 1);
    const Value fire = Get(baby, VAR(my_fx_fire));
    EXPECT_EQ(GetOn(fire, VAR(my_parent)).Real(), baby->m_ID) << "the baby's own fireball";
    EXPECT_EQ(GetOn(fire, VAR(num_attack)).Real(), 1) << "monster level 0";
    EXPECT_NEAR(GetOn(fire, VAR(speed)).Real(), 0.1875 * m_Tiny, 1e-4);
    EXPECT_NEAR(GetOn(fire, VAR(direction)).Real(), 300, 1e-9);
    EXPECT_EQ(GetOn(fire, VAR(my_freq_mod)).Real(), 10);
    BabyStep(baby);
    EXPECT_EQ(Count(Object::obj_fx_fire_001), 1);

    // Without the monster the breath is of level 1.
    Call(BUILTIN(instance_destroy), m_Monster, m_Monster);
    Set(baby, VAR(fsm_attack), "ATTACK FIRE [INI]");
    BabyStep(baby);
    Set(baby, VAR(image_index), 150);
    BabyStep(baby);
    EXPECT_EQ(GetOn(Get(baby, VAR(my_fx_fire)), VAR(num_attack)).Real(), 2);
}

// The platform counts every hatched baby twice and, when it already knows the hatching achievement, the game's
// own table marks it too.
TEST_F(BabyMonster, EachHatchingIsCountedOnThePlatform)
{
    for (const bool known : {false, true})
    {
        SCOPED_TRACE(known);
        ClearLog();
        Record(BUILTIN(steam_get_stat_int), "get stat", 6);
        Record(BUILTIN(steam_set_stat_int), "set stat");
        Record(BUILTIN(steam_get_achievement), "get achievement", known ? 1 : 0);
        SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(14, 0), 0);
        Create(Object::obj_baby_001, kStartX, kGround);
        const std::vector<Recorded> sets = Calls("set stat");
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(sets[0].Text(0), "STAT_BABIES_HATCHED");
        EXPECT_EQ(sets[1].Text(0), "GLOBAL_STAT_BABIES_HATCHED");
        for (const Recorded& set : sets)
            EXPECT_EQ(set.Real(1), 7);
        const std::vector<Recorded> asked = Calls("get achievement");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Text(0), "ACHIEVEMENT_GLOBAL_BABIES_HATCHED");
        EXPECT_EQ(GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(14, 0)).Real(), known ? 1 : 0);
    }
}

// Each request starts its animation once; the idle request first sets the blend times. A hit or a death
// starts none, so the animation that plays goes on.
TEST_F(BabyMonster, TheAnimationRequests)
{
    CInstance* baby = Hatch(kStartX);
    Record(BUILTIN(skeleton_animation_set), "set");
    Record(BUILTIN(skeleton_animation_mix), "mix");
    const struct
    {
        const char* request;
        const char* animation; // "" for none
        const char* after;
    } cases[] = {
        {"IDLE [INI]", "idle_001", "IDLE [EXE]"},
        {"WALK [INI]", "walk_001", "WALK [EXE]"},
        {"JUMP [INI]", "jump_001", "JUMP [EXE]"},
        {"DASH [INI]", "dash_001", "DASH [EXE]"},
        {"ATTACK FIRE [INI]", "attack_fire_001", "ATTACK FIRE [EXE]"},
        {"BEING HIT [INI]", "", "BEING HIT [INI]"},
        {"DIE [INI]", "", "DIE [INI]"},
        {"WALK [EXE]", "", "WALK [EXE]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.request);
        ClearLog();
        Set(baby, VAR(fsm_state), "IDLE [EXE]");
        Set(baby, VAR(timer_ai), 100);
        Set(baby, VAR(ai_active), 0);
        Set(baby, VAR(can_anim_change), 1);
        Set(baby, VAR(fsm_anim), c.request);
        BabyStep(baby);
        const std::vector<Recorded> sets = Calls("set");
        if (*c.animation == '\0')
            EXPECT_TRUE(sets.empty());
        else
        {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0].Text(0), c.animation);
        }
        EXPECT_EQ(Text(baby, VAR(fsm_anim)), c.after);
        const bool idle = std::string(c.request) == "IDLE [INI]";
        EXPECT_EQ(Calls("mix").size(), idle ? 11u : 0u);
    }
    // The blend times, in the order they are set.
    ClearLog();
    Set(baby, VAR(fsm_anim), "IDLE [INI]");
    BabyStep(baby);
    const std::vector<Recorded> mixes = Calls("mix");
    ASSERT_EQ(mixes.size(), 11u);
    const struct
    {
        const char *from, *to;
        double time;
    } blends[] = {{"idle_001", "walk_001", 0.1},        {"walk_001", "idle_001", 0.1},
                  {"idle_001", "dash_001", 0.5},        {"walk_001", "dash_001", 0.5},
                  {"dash_001", "idle_001", 0.5},        {"dash_001", "dash_001", 0.1},
                  {"dash_001", "walk_001", 0.1},        {"walk_001", "attack_fire_001", 0.1},
                  {"dash_001", "attack_fire_001", 0.1}, {"jump_001", "attack_fire_001", 0.1},
                  {"attack_fire_001", "jump_001", 0.1}};
    for (size_t i = 0; i < mixes.size(); ++i)
    {
        EXPECT_EQ(mixes[i].Text(0), blends[i].from) << i;
        EXPECT_EQ(mixes[i].Text(1), blends[i].to) << i;
        EXPECT_EQ(mixes[i].Real(2), blends[i].time) << i;
    }
    // Without leave to change it, no request is served.
    ClearLog();
    Set(baby, VAR(can_anim_change), 0);
    Set(baby, VAR(fsm_anim), "WALK [INI]");
    BabyStep(baby);
    EXPECT_TRUE(Calls("set").empty());
}

// After a change of the graphics scale the next Step rebuilds the skeleton at the new art size, also while
// the game is paused.
TEST_F(BabyMonster, TheSkeletonFollowsTheGraphicsScale)
{
    CInstance* baby = Hatch(kStartX);
    const double assetScale = Global(VAR(ASSET_SCALE));
    SetGlobal(VAR(ASSET_TYPE), 50);
    SetGlobal(VAR(ASSET_SCALE), 0.5);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Set(baby, VAR(change_graphics_scale), 1);
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(sprite_index)), Sprite::spr_rovoro_001_50);
    EXPECT_EQ(Real(baby, VAR(SPR_idle)), Sprite::spr_rovoro_001_50);
    EXPECT_DOUBLE_EQ(std::fabs(Real(baby, VAR(image_xscale))), 0.375);
    EXPECT_DOUBLE_EQ(Real(baby, VAR(image_yscale)), 0.375);
    EXPECT_EQ(Real(baby, VAR(change_graphics_scale)), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), assetScale);
}

// In debug mode the box of the last attack is drawn, filled faintly and then outlined, in red.
TEST_F(BabyMonster, TheAttackBoxIsDrawnOnlyInDebugMode)
{
    extern void vtl_Object_obj_baby_001_Draw_0(CInstance*, CInstance*);
    CInstance* baby = Hatch(kStartX);
    Record(BUILTIN(draw_rectangle), "rectangle");
    Record(BUILTIN(draw_set_alpha), "alpha");
    Record(BUILTIN(draw_set_colour), "colour");
    Record(BUILTIN(draw_set_blend_mode), "blend");
    Set(baby, VAR(num_attack_x1), 10);
    Set(baby, VAR(num_attack_y1), 20);
    Set(baby, VAR(num_attack_x2), 30);
    Set(baby, VAR(num_attack_y2), 40);
    for (const auto& [debug, box] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
    {
        SCOPED_TRACE(std::to_string(debug) + std::to_string(box));
        ClearLog();
        SetGlobal(VAR(DEBUG_MODE), debug);
        Set(baby, VAR(draw_attack_box), box);
        vtl_Object_obj_baby_001_Draw_0(baby, baby);
        const std::vector<Recorded> rectangles = Calls("rectangle");
        if (!(debug && box))
        {
            EXPECT_TRUE(rectangles.empty());
            continue;
        }
        ASSERT_EQ(rectangles.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(rectangles[i].Real(0), 10);
            EXPECT_EQ(rectangles[i].Real(1), 20);
            EXPECT_EQ(rectangles[i].Real(2), 30);
            EXPECT_EQ(rectangles[i].Real(3), 40);
            EXPECT_EQ(rectangles[i].Real(4), double(i)) << "filled, then outlined";
        }
        std::vector<std::string> order;
        for (const Recorded& call : Log())
            order.push_back(call.name + " " + std::to_string(call.Real(call.name == "rectangle" ? 4 : 0)));
        EXPECT_EQ(order, (std::vector<std::string>{"blend 1.000000", "alpha 0.250000", "colour 255.000000",
                                                   "rectangle 0.000000", "alpha 1.000000", "colour 255.000000",
                                                   "rectangle 1.000000", "blend 0.000000"}));
    }
    SetGlobal(VAR(DEBUG_MODE), 0);
}

// The stomp of a landing: the harder the fall, the more damage, up to 25.
TEST_F(BabyMonster, TheStompsDamageFollowsTheFallSpeed)
{
    const struct
    {
        double fall, damage;
    } cases[] = {{10, 1}, {14, 1}, {20, 4}, {30, 14}, {36, 24}, {40, 25}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fall);
        CInstance* baby = Hatch(kStartX);
        CInstance* knight = Victim(Object::obj_knight_001, kStartX + 10, kGround, false);
        Set(knight, VAR(num_health), 100);
        Set(baby, VAR(fsm_state), "JUMP [EXE]");
        Set(baby, VAR(fsm_attack), "ATTACK FIRE [EXE]"); // no breath is started in the air
        Set(baby, VAR(has_attacked), 1);
        Set(baby, VAR(ai_active), 0);
        Set(baby, VAR(timer_jump), 0);
        Set(baby, VAR(num_vspeed), c.fall);
        Set(baby, VAR(is_touching_ground), 1);
        BabyStep(baby);
        EXPECT_EQ(Real(knight, VAR(num_health)), 100 - c.damage);
        EXPECT_EQ(Real(baby, VAR(num_attack_mod)), 1) << "reset after the stomp";
        Call(BUILTIN(instance_destroy), baby, baby);
        Call(BUILTIN(instance_destroy), knight, knight);
    }
}

// The jump's first step: a rise towards the climbing speed, three times as fast, high and long while the
// monster rampages.
TEST_F(BabyMonster, TheJumpsRiseAndItsRampage)
{
    for (const double rampage : {0.0, 1.0})
    {
        SCOPED_TRACE(rampage);
        CInstance* baby = Hatch(kStartX);
        FixDraws(80, 1);
        Fake(BUILTIN(random_range), FixedRange);
        Set(m_Monster, VAR(is_rampaging), rampage);
        Set(baby, VAR(fsm_state), "JUMP [INI]");
        BabyStep(baby);
        const double factor = rampage ? 3 : 1;
        EXPECT_EQ(Real(baby, VAR(timer_jump)), 10 * factor - 1);
        EXPECT_NEAR(std::fabs(Real(baby, VAR(num_hspeed))), 0.1 * m_Tiny * factor * 0.99, 1e-9);
        // From -T (times 3) half-way towards the climbing speed -T/10; still on the ground line, no gravity yet.
        EXPECT_NEAR(Real(baby, VAR(num_vspeed)), -factor * m_Tiny + (factor * m_Tiny - 0.1 * m_Tiny) * 0.5, 1e-9);
        EXPECT_EQ(Real(baby, VAR(can_jump)), 0);
        EXPECT_EQ(Real(baby, VAR(can_dash)), 0);
        EXPECT_EQ(Real(baby, VAR(ai_active)), 0);
        Call(BUILTIN(instance_destroy), baby, baby);
    }
    Set(m_Monster, VAR(is_rampaging), 0);
}

// A standing wall just ahead turns a dash about; a dying wall does not.
TEST_F(BabyMonster, AWallTurnsTheDashAbout)
{
    for (const bool dying : {false, true})
    {
        SCOPED_TRACE(dying);
        CInstance* baby = Hatch(kStartX);
        // Without its sprite yet the wall's box is its origin: set above the baby's feet.
        CInstance* wall = Create(Object::obj_wall_001, kStartX + 100, kGround - 100);
        ASSERT_NE(wall, nullptr);
        Set(wall, VAR(fsm_state), dying ? "DIE [EXE]" : "IDLE [EXE]");
        Set(baby, VAR(fsm_state), "DASH [EXE]");
        Set(baby, VAR(ai_active), 0);
        Set(baby, VAR(timer_dash), 0);
        Set(baby, VAR(x), kStartX + 100 - 0.5 * m_Tiny);
        Set(baby, VAR(num_hspeed), 10);
        BabyStep(baby);
        EXPECT_NEAR(Real(baby, VAR(num_hspeed)), dying ? 9 : -9, 1e-9);
        Call(BUILTIN(instance_destroy), baby, baby);
        Call(BUILTIN(instance_destroy), wall, wall);
    }
}

TEST_F(BabyMonster, TheDecisionsRules)
{
    const double large = Global(VAR(RULER_LARGE));
    // Around a baby at (x, ground): a far target (in the search box, out of the breath and elbow boxes), a
    // close one (in the breath box, below the elbow box) and one pressing on it.
    const double x = kStartX, y = kGround;
    const double farX = x + 0.7 * m_Medium, closeX = x + 0.5 * m_Tiny, closeY = y + 0.7 * m_Medium;
    struct Case
    {
        const char* what;
        double draw;
        std::function<void(CInstance* baby)> scene;
        double action;
        const char* state;
        bool breath;
    };
    std::vector<CInstance*> made;
    auto add = [&](int32_t object, double ax, double ay) { made.push_back(Victim(object, ax, ay, false)); };
    auto catapult = [&](double cx, double cy) { add(Object::obj_catapult_001, cx, cy); };
    const Case cases[] = {
        {"no target", 3, [](CInstance*) {}, -1, "IDLE [EXE]", false},
        {"far target, walk", 0, [&](CInstance*) { catapult(farX, y); }, 0, "WALK [INI]", false},
        {"far target, jump", 1, [&](CInstance*) { catapult(farX, y); }, 1, "JUMP [INI]", false},
        {"far target, dash", 2, [&](CInstance*) { catapult(farX, y); }, 2, "DASH [INI]", false},
        {"far target, breath", 3, [&](CInstance*) { catapult(farX, y); }, 3, "IDLE [INI]", true},
        {"close target breathed at", 0, [&](CInstance*) { catapult(closeX, closeY); }, 3, "IDLE [INI]", true},
        {"a quarter of the health: no breath", 2,
         [&](CInstance* baby) {
             catapult(closeX, closeY);
             Set(baby, VAR(num_health), 0.25 * Real(baby, VAR(num_health_max)));
         },
         2, "DASH [INI]", false},
        {"a little over a quarter: breath", 2,
         [&](CInstance* baby) {
             catapult(closeX, closeY);
             Set(baby, VAR(num_health), 0.26 * Real(baby, VAR(num_health_max)));
         },
         3, "IDLE [INI]", true},
        {"ten siege engines are no crowd", 3,
         [&](CInstance*) {
             catapult(farX, y);
             for (int i = 0; i < 9; ++i)
                 catapult(x + 0.8 * large, y);
         },
         3, "IDLE [INI]", true},
        {"eleven are", 3,
         [&](CInstance*) {
             catapult(farX, y);
             for (int i = 0; i < 5; ++i)
                 catapult(x + 0.8 * large, y);
             for (int i = 0; i < 5; ++i)
                 add(Object::obj_turret_001, x - 0.8 * large, y);
         },
         1, "JUMP [INI]", false},
        {"an arrow in the arrow box", 3,
         [&](CInstance*) {
             catapult(farX, y);
             add(Object::obj_arrow_001, x - 0.7 * m_Medium, y - 0.5 * m_Medium);
         },
         1, "JUMP [INI]", false},
        {"an arrow beyond it is no danger", 3,
         [&](CInstance*) {
             catapult(farX, y);
             add(Object::obj_arrow_001, x - 0.8 * large, y);
         },
         3, "IDLE [INI]", true},
        {"an archer in the archer box", 0,
         [&](CInstance*) {
             catapult(farX, y);
             add(Object::obj_archer_001, x + 0.8 * large, y);
         },
         1, "JUMP [INI]", false},
        {"a knight in the knight box", 0,
         [&](CInstance*) {
             catapult(farX, y);
             add(Object::obj_knight_001, x - 0.7 * m_Medium, y);
         },
         1, "JUMP [INI]", false},
        {"a knight above the knight box", 0,
         [&](CInstance*) {
             catapult(farX, y);
             add(Object::obj_knight_001, x - 0.7 * m_Medium, y - 0.9 * m_Medium);
         },
         0, "WALK [INI]", false},
        {"hittable within the elbow box turns a breath into a move", 0,
         [&](CInstance*) { catapult(closeX, y); }, 0, "WALK [INI]", false},
        {"a danger's jump is not turned by the elbow rule", 3,
         [&](CInstance*) {
             catapult(closeX, y);
             add(Object::obj_knight_001, x - 0.7 * m_Medium, y);
         },
         1, "JUMP [INI]", false},
        {"a house is a target but no move", 0,
         [&](CInstance*) { add(Object::obj_house_001, farX, y); }, -1, "IDLE [EXE]", false},
        {"so is a building site", 0,
         [&](CInstance*) { add(Object::obj_construction_001, farX, y); }, -1, "IDLE [EXE]", false},
        {"in the air", 0,
         [&](CInstance* baby) {
             catapult(farX, y);
             Set(baby, VAR(is_touching_ground), 0);
         },
         -1, "IDLE [EXE]", false},
        {"while dashing", 0,
         [&](CInstance* baby) {
             catapult(farX, y);
             Set(baby, VAR(fsm_state), "DASH [EXE]");
         },
         -1, "DASH [EXE]", false},
        {"walking may walk again", 0,
         [&](CInstance* baby) {
             catapult(farX, y);
             Set(baby, VAR(fsm_state), "WALK [EXE]");
         },
         0, "WALK [INI]", false},
        {"a jump it cannot make", 1,
         [&](CInstance* baby) {
             catapult(farX, y);
             Set(baby, VAR(can_jump), 0);
         },
         1, "IDLE [EXE]", false},
        {"a breath it cannot make", 3,
         [&](CInstance* baby) {
             catapult(farX, y);
             Set(baby, VAR(can_attack_fire), 0);
         },
         3, "IDLE [EXE]", false},
    };
    Fake(BUILTIN(choose), FirstChoice);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CInstance* baby = Hatch(x);
        Set(m_Monster, VAR(x), x);
        FixDraws(c.draw, 1);
        c.scene(baby);
        CInstance* self = baby;
        CInstance* other = baby;
        BabyDecisions(self, other);
        EXPECT_EQ(Real(baby, VAR(which_action)), c.action);
        EXPECT_EQ(Text(baby, VAR(fsm_state)), c.state);
        EXPECT_EQ(Text(baby, VAR(fsm_attack)), c.breath ? "ATTACK FIRE [INI]" : "IDLE [EXE]");
        // Only without anything in the search box is there no target.
        EXPECT_EQ(Real(baby, VAR(my_target)) == -4, std::string(c.what) == "no target");
        Park(made);
        made.clear();
        Call(BUILTIN(instance_destroy), baby, baby);
    }
}

TEST_F(BabyMonster, TheTargetIsTheNearestOfTheLastKindInTheSearchBox)
{
    const double large = Global(VAR(RULER_LARGE));
    const double x = kStartX, y = kGround;
    CInstance* baby = Hatch(x);
    Set(m_Monster, VAR(x), x);
    Set(m_Monster, VAR(y), y - 3 * large);
    struct Step
    {
        int32_t object;
        double dx, dy;
        const char* why;
    };
    // Each kind added in turn outranks the ones before it.
    CInstance* turret = nullptr;
    for (const Step s : {Step{Object::obj_peasant_001, 0.6, 0.5, "any hittable thing"},
                         Step{Object::obj_archer_001, -0.6, 0.5, "an archer before a villager"},
                         Step{Object::obj_knight_001, 0.8, 0.8, "a knight before an archer"},
                         Step{Object::obj_catapult_001, -0.9, 1.5, "a catapult before a knight"},
                         Step{Object::obj_turret_001, 0.9, 1.9, "a turret before a catapult"}})
    {
        CInstance* added = Victim(s.object, x + s.dx * m_Medium, y + s.dy * m_Medium, false);
        CInstance* self = baby;
        CInstance* other = baby;
        BabyDecisions(self, other);
        EXPECT_EQ(Real(baby, VAR(my_target)), added->m_ID) << s.why;
        turret = added;
    }
    // A turret nearer the baby but out of the box is the one aimed at; with none in the box the kind drops out.
    CInstance* nearer = Victim(Object::obj_turret_001, x, y - 1.2 * m_Medium, false);
    CInstance* self = baby;
    CInstance* other = baby;
    BabyDecisions(self, other);
    EXPECT_EQ(Real(baby, VAR(my_target)), nearer->m_ID);
    Park({nearer, turret});
    Victim(Object::obj_turret_001, x, y - 1.2 * m_Medium, false);
    BabyDecisions(self, other);
    EXPECT_EQ(GetOn(Get(baby, VAR(my_target)), VAR(object_index)).Real(), Object::obj_catapult_001);
}

TEST_F(BabyMonster, FarFromTheMonsterItCatchesUpByDashOrJump)
{
    const double large = Global(VAR(RULER_LARGE));
    struct Case
    {
        double distance;
        double draw;
        bool canDash, canJump, monster, target;
        const char* state;
    };
    for (const Case c : {Case{1.01, 49, true, true, true, false, "DASH [INI]"},
                         Case{-1.01, 50, true, true, true, false, "JUMP [INI]"},
                         Case{1.01, 49, false, true, true, false, "IDLE [EXE]"},
                         Case{1.01, 50, true, false, true, false, "IDLE [EXE]"},
                         Case{1.0, 0, true, true, true, false, "IDLE [EXE]"},
                         // A target in reach does not hold the catch-up back, and no move is chosen after it.
                         Case{1.01, 49, true, true, true, true, "DASH [INI]"},
                         Case{1.01, 0, true, true, false, false, "IDLE [EXE]"}})
    {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.draw << " " << c.monster << " " << c.target);
        CInstance* baby = Hatch(kStartX);
        CInstance* knight =
            c.target ? Victim(Object::obj_knight_001, kStartX + 0.7 * m_Medium, kGround, false) : nullptr;
        Set(m_Monster, VAR(x), kStartX - c.distance * large);
        Set(baby, VAR(can_dash), c.canDash ? 1 : 0);
        Set(baby, VAR(can_jump), c.canJump ? 1 : 0);
        if (!c.monster) Call(BUILTIN(instance_destroy), m_Monster, m_Monster);
        FixDraws(c.draw, 1);
        CInstance* self = baby;
        CInstance* other = baby;
        BabyDecisions(self, other);
        EXPECT_EQ(Text(baby, VAR(fsm_state)), c.state);
        EXPECT_EQ(Real(baby, VAR(my_target)), knight ? knight->m_ID : -4);
        EXPECT_EQ(Real(baby, VAR(which_action)), -1);
        if (knight) Park({knight});
        Call(BUILTIN(instance_destroy), baby, baby);
    }
}

// The ice spell holds a baby as it holds the monster: its animation stands still and no new one starts, and on
// the 24th step of a freeze of 25 it thaws with the speeds it had, so a breath it was winding up goes on.
TEST_F(BabyMonster, AnIceHitHoldsTheBabyForItsTimeAndThenItThaws)
{
    CInstance* baby = Hatch(kStartX);
    Set(baby, VAR(fsm_attack), "ATTACK FIRE [INI]");
    BabyStep(baby);
    const double base = Real(baby, VAR(image_speed_default));
    const double running = Real(baby, VAR(image_speed));
    ASSERT_GT(base, 0);
    // What a direct hit of the ice missile writes on its target.
    Set(baby, VAR(timer_is_frozen), 25);
    Set(baby, VAR(can_anim_change), 0);
    Set(baby, VAR(frozen_image_speed_default), base);
    Set(baby, VAR(frozen_image_speed), running);
    Set(baby, VAR(image_speed_default), 0);
    Set(baby, VAR(image_speed), 0);
    BabyStep(baby, 23);
    EXPECT_EQ(Real(baby, VAR(timer_is_frozen)), 2);
    EXPECT_EQ(Real(baby, VAR(image_speed)), 0);
    EXPECT_EQ(Real(baby, VAR(can_anim_change)), 0);
    BabyStep(baby);
    EXPECT_EQ(Real(baby, VAR(timer_is_frozen)), 0);
    EXPECT_EQ(Real(baby, VAR(image_speed_default)), base);
    EXPECT_EQ(Real(baby, VAR(image_speed)), running);
    EXPECT_EQ(Real(baby, VAR(can_anim_change)), 1);
    EXPECT_EQ(Text(baby, VAR(fsm_attack)), "ATTACK FIRE [EXE]") << "the breath waited";
    Set(baby, VAR(image_index), 140);
    BabyStep(baby);
    EXPECT_EQ(Count(Object::obj_fx_fire_001), 1);
}

// An egg may hatch while the game is paused: the baby is shown near the view from its first, paused step on,
// before its spawn has given it an attack box, and in debug mode it draws none.
TEST_F(BabyMonster, ABabyFirstSteppedInThePauseDrawsNoAttackBoxInDebugMode)
{
    extern void vtl_Object_obj_baby_001_Draw_0(CInstance*, CInstance*);
    CaughtErrors caught;
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(DEBUG_MODE), 1);
    CInstance* baby = Create(Object::obj_baby_001, kStartX, kGround);
    // In the view.
    Set(baby, VAR(x), GetAt(baby, VAR(view_xview), 0).Real() + 0.5 * GetAt(baby, VAR(view_wview), 0).Real());
    BabyStep(baby);
    ASSERT_EQ(Real(baby, VAR(visible)), 1);
    Record(BUILTIN(draw_rectangle), "rectangle");
    vtl_Object_obj_baby_001_Draw_0(baby, baby);
    EXPECT_TRUE(Fixture::Reported(""));
    EXPECT_TRUE(Calls("rectangle").empty());
    SetGlobal(VAR(DEBUG_MODE), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
}

// A breath goes on through a landing and a hit that come in its wind-up: the idle state they lead to leaves it
// its animation and its hold on the decisions, so the fireball leaves at frame 140 and the breath ends with the
// idle animation.
TEST_F(BabyMonster, ABreathGoesOnThroughALandingOrAHitInItsWindUp)
{
    const auto playing = [](CInstance* baby)
    {
        const Value name = Call(BUILTIN(skeleton_animation_get), baby, baby);
        return std::string(name.Text() != nullptr ? name.Text() : "");
    };
    for (const bool hit : {false, true})
    {
        SCOPED_TRACE(hit ? "hit" : "landing");
        CInstance* baby = Hatch(kStartX);
        const int32_t fireballs = Count(Object::obj_fx_fire_001);
        FixDraws(80, 1);
        Set(baby, VAR(timer_invincible), 0);
        Set(baby, VAR(fsm_attack), "ATTACK FIRE [INI]");
        if (!hit)
        {
            // Coming down onto the ground line as the breath starts.
            Set(baby, VAR(fsm_state), "JUMP [EXE]");
            Set(baby, VAR(ai_active), 0);
            Set(baby, VAR(timer_jump), 0);
            Set(baby, VAR(num_vspeed), 5);
        }
        int steps = 0;
        bool held = true;
        while (!StateHolds(Get(baby, VAR(fsm_attack)), "IDLE") && steps++ < 60)
        {
            if (hit && steps == 3) Set(baby, VAR(fsm_state), "BEING HIT [INI]");
            BabyStep(baby);
            if (StateHolds(Get(baby, VAR(fsm_attack)), "ATTACK FIRE"))
                held = held && playing(baby) == "attack_fire_001" && Real(baby, VAR(ai_active)) == 0;
            // The runner's animation step.
            const double frame = Real(baby, VAR(image_index)) + Real(baby, VAR(image_speed));
            Set(baby, VAR(image_index), frame < Real(baby, VAR(image_number)) ? frame : 0);
        }
        EXPECT_TRUE(held) << "the breath kept its animation, with no decisions";
        EXPECT_EQ(Count(Object::obj_fx_fire_001), fireballs + 1);
        EXPECT_EQ(Text(baby, VAR(fsm_state)), "IDLE [EXE]");
        BabyStep(baby);
        EXPECT_EQ(playing(baby), "idle_001");
        Call(BUILTIN(instance_destroy), baby, baby);
    }
}

// A change of the graphics scale made from the pause menu rebuilds the baby's skeleton while the stage is paused.
// The resume sets back the animations of the units whose object descends from the skeleton base through one
// more parent, which the baby's does not, so the rebuilt skeleton keeps the breath's animation itself: the
// fireball still leaves at frame 140 and the breath ends.
TEST_F(BabyMonster, AGraphicsScaleChangeInThePauseLeavesABreathItsAnimation)
{
    CInstance* baby = Hatch(kStartX);
    const auto playing = [baby]
    {
        const Value name = Call(BUILTIN(skeleton_animation_get), baby, baby);
        return std::string(name.Text() != nullptr ? name.Text() : "");
    };
    const auto controller = [this](const char* state)
    {
        SetGlobal(VAR(FSM_GAME), state);
        vtl_Object_obj_main_engine_Step_0(m_pSelf, m_pSelf);
    };
    const int32_t fireballs = Count(Object::obj_fx_fire_001);
    Set(baby, VAR(fsm_attack), "ATTACK FIRE [INI]");
    BabyStep(baby);
    Set(baby, VAR(image_index), 100);
    controller("PAUSE [INI]");
    SetGlobal(VAR(ASSET_TYPE), 50);
    SetGlobal(VAR(ASSET_SCALE), 0.5);
    controller("CHANGE GRAPHICS SCALE - SHOW GRAPHICS [INI]");
    BabyStep(baby);
    ASSERT_EQ(Real(baby, VAR(sprite_index)), Sprite::spr_rovoro_001_50) << "rebuilt in the pause";
    // The resume goes back to the stage, whose loop wants the stage's table and clocks.
    CallScript(Script::scr_gameplay_spawn_init, m_pSelf, m_pSelf);
    Set(m_pSelf, VAR(timer_gameplay_mod_init), 100);
    SetAt(m_pSelf, VAR(buildings_array), 100, 0);
    for (const VariableSlotRecord* clock :
         {&VAR(timer_gameplay_mod), &VAR(timer_gameplay), &VAR(timer_gameplay_pause), &VAR(last_timer_gameplay)})
        Set(m_pSelf, *clock, 0);
    controller("UNPAUSE [INI]");
    ASSERT_FALSE(GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth());
    EXPECT_EQ(playing(), "attack_fire_001");
    EXPECT_EQ(Real(baby, VAR(image_index)), 100);
    int steps = 0;
    while (!StateHolds(Get(baby, VAR(fsm_attack)), "IDLE") && steps++ < 60)
    {
        BabyStep(baby);
        // The runner's animation step.
        const double frame = Real(baby, VAR(image_index)) + Real(baby, VAR(image_speed));
        Set(baby, VAR(image_index), frame < Real(baby, VAR(image_number)) ? frame : 0);
    }
    EXPECT_EQ(Count(Object::obj_fx_fire_001), fireballs + 1) << "the fireball left";
    EXPECT_EQ(Text(baby, VAR(fsm_attack)), "IDLE [INI]") << "the breath ended";
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 1);
}

// The monster's game over weakens each baby to its death; a baby dying already (of that or of a hit) fades out
// once, in the fade's fifteen steps, and is gone.
TEST_F(BabyMonster, AtGameOverADyingBabyFadesOutOnceAndIsGone)
{
    CInstance* tweener = FindInstance(ToIndex(CallScript(Script::SharedTweener, m_Monster, m_Monster).Real()));
    ASSERT_NE(tweener, nullptr);
    CInstance* weak = Hatch(kStartX + 10);
    Set(weak, VAR(num_health), 1);
    CInstance* hit = Hatch(kStartX + 20);
    Set(hit, VAR(num_health), 0);
    BabyStep(hit);
    ASSERT_EQ(Text(hit, VAR(fsm_state)), "DIE [INI]");
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    const int32_t weakId = weak->m_ID, hitId = hit->m_ID;
    const auto alive = [&](int32_t id) { return Call(BUILTIN(instance_exists), m_Monster, m_Monster, {id}).Truth(); };
    int steps = 0;
    for (; steps < 40 && (alive(weakId) || alive(hitId)); ++steps)
    {
        Step();
        for (int32_t id : {weakId, hitId})
            if (alive(id)) BabyStep(FindInstance(id));
        CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
        Run_ClearQueues();
    }
    EXPECT_FALSE(alive(weakId));
    EXPECT_FALSE(alive(hitId));
    EXPECT_LE(steps, 18);
}
// The stage's end sends every baby into its death, one that has just hatched and not yet had its first Step
// among them: it never spawns, fades out like the others and is gone, without a runtime error.
TEST_F(BabyMonster, ABabySentToItsDeathBeforeItsSpawnFadesOut)
{
    extern void vtl_Object_obj_baby_001_Draw_0(CInstance*, CInstance*);
    CaughtErrors caught;
    CInstance* tweener = FindInstance(ToIndex(CallScript(Script::SharedTweener, m_Monster, m_Monster).Real()));
    ASSERT_NE(tweener, nullptr);
    CInstance* baby = Create(Object::obj_baby_001, kStartX + 10, kGround);
    Set(baby, VAR(fsm_state), "DIE [INI]");
    const int32_t id = baby->m_ID;
    const auto alive = [&] { return Call(BUILTIN(instance_exists), m_Monster, m_Monster, {id}).Truth(); };
    int steps = 0;
    for (; steps < 40 && alive(); ++steps)
    {
        BabyStep(FindInstance(id));
        vtl_Object_obj_baby_001_Draw_0(FindInstance(id), FindInstance(id));
        ASSERT_TRUE(Fixture::Reported("")) << "step " << steps;
        CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
        Run_ClearQueues();
    }
    EXPECT_FALSE(alive());
    EXPECT_LE(steps, 18);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_EGGS)), 0) << "it never spawned";
}
