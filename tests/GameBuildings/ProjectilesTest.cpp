// Arrows, lances and bolt spears as the player meets them: launched by a shooter, flying, striking the
// monster once, riding along with it or lying on the ground, and fading away.
#include "tests/GameBuildings/BuildingsWorld.h"

#include <cmath>

using namespace Game;

namespace
{
// The attack component's answer for a projectile, without its side effects: a hit once the projectile is
// close to its target, counted once as the component counts it.
double s_Damage = 0;
int s_Calls = 0;
bool s_CanHit = true;
} // namespace

static RValue* FakeStateAttack(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    ++s_Calls;
    if (!GetReal(self, VAR(is_hitting)) && s_CanHit)
    {
        CInstance* target = FindInstance(ToIndex(GetReal(self, VAR(my_target))));
        if (target != nullptr && std::fabs(GetReal(self, VAR(x)) - GetReal(target, VAR(x))) < 30 &&
            std::fabs(GetReal(self, VAR(y)) - GetReal(target, VAR(y))) < 60)
        {
            Set(self, VAR(is_hitting), 1);
            s_Damage += GetReal(self, VAR(num_attack)) * GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD));
        }
    }
    return Return(result, Get(self, VAR(is_hitting)));
}

class ProjectilesTest : public BuildingsWorld
{
protected:
    void SetUp() override
    {
        BuildingsWorld::SetUp();
        s_Damage = 0;
        s_Calls = 0;
        s_CanHit = true;
        StandIn(Script::scr_state_attack_exe, FakeStateAttack);
        RecordScript(Script::scr_audio_play, "scr_audio_play", 5);
        SetGlobal(VAR(SPEED_MOD), 1);
        SetAt(m_pSelf, VAR(view_xview), 0, -2000);
        SetAt(m_pSelf, VAR(view_wview), 0, 4000);
    }
    // What a shooter does between instance_create and the projectile's first Step.
    CInstance* Shoot(int32_t object, double x, double y, double hspeed, double vspeed, double gravity, double attack)
    {
        CInstance* p = Create(object, x, y);
        const double facing = hspeed < 0 ? -1 : 1;
        Set(p, VAR(num_hspeed), hspeed);
        Set(p, VAR(num_vspeed), vspeed);
        Set(p, VAR(num_gravity), gravity);
        Set(p, VAR(num_attack), attack);
        Set(p, VAR(is_facing), facing);
        Set(p, VAR(image_xscale), GetReal(p, VAR(image_xscale)) * facing * 1.25);
        Set(p, VAR(image_yscale), GetReal(p, VAR(image_yscale)) * 1.25);
        return p;
    }
    // Steps until the projectile leaves its flight, at most n steps; the number of steps taken.
    int FlyOut(CInstance* p, int n = 200)
    {
        int i = 0;
        while (i < n && Alive(p) && (i == 0 || StateIs(Get(p, VAR(fsm_state)), "IDLE [EXE]")))
        {
            Step(p);
            ++i;
        }
        return i;
    }
};

TEST_F(ProjectilesTest, AnArrowFliesStrikesOnceAndRidesWithTheMonster)
{
    CInstance* monster = Monster(300, kGround - 200);
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 200, 10, 0, 0, 5);
    Set(arrow, VAR(my_target), monster->m_ID);
    Step(arrow);
    EXPECT_EQ(Real(arrow, VAR(num_attack)), 10) << "an arrow doubles its damage";
    EXPECT_EQ(Real(arrow, VAR(image_xscale)), 1.25);
    EXPECT_EQ(Real(arrow, VAR(image_yscale)), 1.25);
    EXPECT_EQ(Real(arrow, VAR(x)), 10);
    FlyOut(arrow);
    Step(arrow);
    EXPECT_EQ(Text(arrow, VAR(fsm_state)), "HIT TARGET [EXE]");
    EXPECT_EQ(s_Damage, 10);
    const double dx = Real(arrow, VAR(x)) - Real(monster, VAR(x));
    Set(monster, VAR(x), Real(monster, VAR(x)) + 40);
    Set(monster, VAR(y), Real(monster, VAR(y)) - 7);
    Step(arrow);
    EXPECT_EQ(Real(arrow, VAR(x)) - Real(monster, VAR(x)), dx) << "the arrow rides along";
    Step(arrow, 30);
    EXPECT_EQ(s_Damage, 10) << "one hit only";
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), -1);
}

TEST_F(ProjectilesTest, ALanceHandsItsSpeedToARisingMonster)
{
    for (int32_t object : {Object::obj_lance_001, Object::obj_boltspear_001})
    {
        CInstance* monster = Monster(-300, kGround - 200);
        Set(monster, VAR(num_vspeed), -8);
        Set(monster, VAR(num_hspeed), 3);
        CInstance* lance = Shoot(object, 0, kGround - 200, -12, 0, 0, 5);
        Set(lance, VAR(my_target), monster->m_ID);
        FlyOut(lance);
        Step(lance);
        EXPECT_EQ(Text(lance, VAR(fsm_state)), "HIT TARGET [EXE]");
        EXPECT_EQ(Real(monster, VAR(num_hspeed)), -12);
        EXPECT_EQ(Real(monster, VAR(num_vspeed)), -4);
        EXPECT_EQ(Real(lance, VAR(num_attack)), 5);
        EXPECT_LT(Real(lance, VAR(image_xscale)), 0);
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(ProjectilesTest, AMissLiesOnTheGroundAndStopsThere)
{
    CInstance* monster = Monster(3000, kGround);
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 100, 6, -6, 0.5, 5);
    Set(arrow, VAR(my_target), monster->m_ID);
    FlyOut(arrow);
    EXPECT_EQ(Text(arrow, VAR(fsm_state)), "HIT GROUND [EXE]");
    // Pointing down along its path as it came in.
    const double angle = Real(arrow, VAR(image_angle));
    EXPECT_GT(angle, 270);
    EXPECT_LT(angle, 360);
    const double x = Real(arrow, VAR(x));
    const double y = Real(arrow, VAR(y));
    Step(arrow, 5);
    EXPECT_EQ(Real(arrow, VAR(x)), x);
    EXPECT_EQ(Real(arrow, VAR(y)), y);
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), 0);
    Step(arrow);
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), -1) << "the fade starts on the sixth step";
    EXPECT_EQ(s_Damage, 0);
}

TEST_F(ProjectilesTest, AProjectileThatCannotHitFliesOn)
{
    s_CanHit = false;
    CInstance* monster = Monster(100, kGround - 200);
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 200, 10, 0, 0, 5);
    Set(arrow, VAR(my_target), monster->m_ID);
    Step(arrow, 20);
    EXPECT_EQ(Text(arrow, VAR(fsm_state)), "IDLE [EXE]");
    EXPECT_EQ(Real(arrow, VAR(x)), 200);
}

TEST_F(ProjectilesTest, WhilePausedAProjectileHangsInTheAir)
{
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 200, 10, -2, 0.1, 5);
    Step(arrow, 2);
    const double x = Real(arrow, VAR(x));
    const double y = Real(arrow, VAR(y));
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(arrow, 10);
    EXPECT_EQ(Real(arrow, VAR(x)), x);
    EXPECT_EQ(Real(arrow, VAR(y)), y);
}

TEST_F(ProjectilesTest, AnArrowSoundsOnlyInsideTheView)
{
    CInstance* far = Shoot(Object::obj_arrow_001, 3000, kGround - 200, 10, 0, 0, 5);
    CInstance* lance = Shoot(Object::obj_lance_001, 3000, kGround - 200, 10, 0, 0, 5);
    for (CInstance* p : {far, lance})
        Step(p);
    ASSERT_EQ(Calls("scr_audio_play").size(), 2u);
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_lancer);
    EXPECT_EQ(Calls("scr_audio_play")[1].Real(0), Sound::sfx_catapult);
}
