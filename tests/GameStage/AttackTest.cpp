// Attacks as the entities see them: bites that swallow, weaknesses, shields, invincibility, the monster's
// rage sparing buildings, damage by target kind, hits on the monster, the games-played count, and the
// priestesses' shield bubbles.
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Game;

namespace
{
// The platform's statistics as the player's account holds them.
void GetStat(RValue* result, CInstance*, CInstance*, int32_t n, RValue* a)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    // The two answers differ so a test can tell which statistic was raised: 41 goes up to 42 for
    // STAT_GAMES_PLAYED, and 7 goes up to 8 for any other name. The check on n comes first, so a
    // call without arguments reads nothing from a.
    result->val = n > 0 && std::strcmp(ZVGetString(a, 0), "STAT_GAMES_PLAYED") == 0 ? 41 : 7;
}
} // namespace

// Puts the monster at the origin and the targets along the x axis at y 0, strikes through the
// attack scripts, then reads the outcome back from the instance variables of both sides. The
// scripts keep their state in those variables, so what a test sets by hand is what the next call
// works from.
class Attacks : public StageWorld
{
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the stage has to be set up by this call before
        // the globals and the player below are made.
        StageWorld::SetUp();
        Fake(BUILTIN(steam_get_stat_int), GetStat);
        // A modifier of 1 takes the full damage off: 10 health less 3 leaves 7. The defence test
        // lowers it to 0.5.
        SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        SetGlobal(VAR(DEBUG_MODE), 0);
        m_Player = MakePlayer(0, 0);
        On(m_Player, Script::scr_attack_init, {1, 1, Object::obj_playerCanHit});
        // Zero means the stage's first hit is still to come. The first landed hit turns it to 1,
        // and later hits then leave the statistics alone.
        Set(m_Player, VAR(first_attack), 0);
        Set(m_Player, VAR(first_eat), 0);
        // The budget falls by one for each villager swallowed, so one bite on one villager leaves
        // 4.
        Set(m_Player, VAR(num_can_eat), 5);
    }
    Value On(CInstance* instance, int32_t script, std::initializer_list<Value> arguments = {})
    {
        // The instance is passed twice, as self and as other, as when an entity runs a script from
        // its own event.
        return CallScriptWith(script, instance, instance, arguments);
    }
    // A spawned entity with a 24-pixel box around (x, y) and the weaknesses given.
    CInstance* Target(int32_t object, double x, double eaten, double physical = 1, double fire = 1)
    {
        CInstance* target = Create(object, x, 0);
        // The sprite gives the collision box, 12 pixels either side of the origin, and the attack
        // rectangle is tested against that box.
        target->SetSpriteIndex(Sprite::spr_debris_wood_25);
        // Each weakness lets its kind of hit through at 1 and keeps it out at 0. With a fire
        // weakness of 0, for instance, a FIRE hit of 3 leaves the health at 10.
        On(target, Script::scr_weakness_init, {eaten, physical, fire});
        // Its effects as a spawn step starts them, switched off; its Destroy frees them.
        for (int32_t effect : {Script::scr_part_smoking_init, Script::scr_part_burning_init,
                               Script::scr_part_damage_increase_init, Script::scr_part_defense_increase_init,
                               Script::scr_part_damage_defense_init})
            On(target, effect, {0, 0, 0});
        // Set by hand because no spawn step runs here. The smoke's del script does nothing before
        // the spawn, so without this flag its particle systems would outlive the target.
        Set(target, VAR(has_spawned), 1);
        Set(target, VAR(num_health), 10);
        // A hit that takes hold writes its own state with [INI], so a state still reading IDLE
        // [EXE] shows that the target was left alone.
        Set(target, VAR(fsm_state), "IDLE [EXE]");
        Set(target, VAR(is_in_magic_shield), 0);
        return target;
    }
    // The rectangle runs from x1 to x2 and from y -20 to 20, which covers targets standing at y 0.
    // The state names what the target goes into: "EAT" ends up as "EAT [INI]". The defaults make a
    // swallowing bite, and other callers pass "BEING HIT" for an ordinary blow.
    void Bite(CInstance* attacker, double x1, double x2, const char* state = "EAT", const char* kind = "PHYSICAL",
              double damage = 1, int32_t target = Object::obj_playerCanHit)
    {
        On(attacker, Script::scr_attack_exe, {x1, -20, x2, 20, target, damage, state, kind});
    }

    CInstance* m_Player = nullptr;
};

TEST_F(Attacks, ABiteSwallowsEveryEdibleVillagerUnderItEvenPastItsBudget)
{
    // A budget smaller than the number of villagers shows that it does not limit the bite.
    Set(m_Player, VAR(num_can_eat), 2);
    CInstance* villagers[] = {Target(Object::obj_peasant_001, -50, 1), Target(Object::obj_knight_001, 0, 1),
                              Target(Object::obj_archer_001, 50, 1)};
    // Read before the bite, because being swallowed may change it.
    const double depth = GetReal(villagers[1], VAR(depth));
    // Its box starts at 488, well beyond the bite's right edge at 100.
    CInstance* far = Target(Object::obj_peasant_001, 500, 1);
    Bite(m_Player, -100, 100);
    // Counting does not stop at 0: three villagers take the budget from 2 through 1 and 0 to -1.
    EXPECT_EQ(GetReal(m_Player, VAR(num_can_eat)), -1);
    EXPECT_EQ(GetReal(m_Player, VAR(first_eat)), 1);
    // A bite that eats replaces the damage of 1 it was called with by 10000. The villagers' 10
    // health then ends at 0, not below, while num_damage_taken keeps the whole 10000.
    EXPECT_EQ(GetReal(m_Player, VAR(num_damage)), 10000);
    EXPECT_EQ(GetReal(m_Player, VAR(is_hitting)), 1);
    for (CInstance* v : villagers)
    {
        EXPECT_EQ(GetReal(v, VAR(num_health)), 0);
        EXPECT_EQ(GetReal(v, VAR(num_damage_taken)), 10000);
        EXPECT_EQ(Text(Get(v, VAR(fsm_state))), "EAT [INI]");
        EXPECT_EQ(GetReal(v, VAR(is_being_hit_by)), m_Player->m_ID);
    }
    // The depth may stay or grow by less than 100, so a range is checked and not one value.
    EXPECT_GE(GetReal(villagers[1], VAR(depth)), depth);
    EXPECT_LT(GetReal(villagers[1], VAR(depth)), depth + 100);
    EXPECT_EQ(Text(Get(far, VAR(fsm_state))), "IDLE [EXE]") << "outside the rectangle";
    EXPECT_EQ(GetReal(far, VAR(num_health)), 10);
}

// All the targets here stand at the same spot, so each is destroyed and cleared before the next is
// made. Otherwise one blow would reach several of them.
TEST_F(Attacks, WeaknessesShieldsAndInvincibilityDecideWhatAHitDoes)
{
    CInstance* catapult = Target(Object::obj_catapult_001, 0, 0);
    Bite(m_Player, -20, 20);
    EXPECT_EQ(Text(Get(catapult, VAR(fsm_state))), "IDLE [EXE]") << "a bite leaves the inedible alone";
    EXPECT_EQ(GetReal(catapult, VAR(is_hit)), 0);
    // The same catapult has a physical weakness of 1, so a blow that does not eat takes 3 from its
    // 10 health.
    Bite(m_Player, -20, 20, "BEING HIT", "PHYSICAL", 3);
    EXPECT_EQ(Text(Get(catapult, VAR(fsm_state))), "BEING HIT [INI]") << "but not other attacks";
    EXPECT_EQ(GetReal(catapult, VAR(num_health)), 7);
    Destroy(catapult);
    // A destroyed instance stays in its object's list until the end of the step. Clearing the
    // queues here leaves the next target alone under the rectangle.
    Run_ClearQueues();

    CInstance* fireproof = Target(Object::obj_peasant_001, 0, 1, 1, 0);
    Bite(m_Player, -20, 20, "BEING HIT", "FIRE", 3);
    EXPECT_EQ(GetReal(fireproof, VAR(num_health)), 10);
    EXPECT_EQ(Text(Get(fireproof, VAR(fsm_state))), "IDLE [EXE]");
    // COLD matches neither of the two kinds the targets have a weakness for, PHYSICAL and FIRE.
    Bite(m_Player, -20, 20, "BEING HIT", "COLD", 3);
    EXPECT_EQ(GetReal(fireproof, VAR(is_hit)), 0) << "an unknown kind hits nothing";
    Destroy(fireproof);
    Run_ClearQueues();

    CInstance* shielded = Target(Object::obj_peasant_001, 0, 1);
    Set(shielded, VAR(is_in_magic_shield), 1);
    Bite(m_Player, -20, 20, "BEING HIT", "PHYSICAL", 3);
    EXPECT_EQ(GetReal(shielded, VAR(num_health)), 10) << "a shield stops a blow";
    Bite(m_Player, -20, 20);
    EXPECT_EQ(Text(Get(shielded, VAR(fsm_state))), "EAT [INI]") << "but not a bite";
    Destroy(shielded);
    Run_ClearQueues();

    CInstance* invincible = Target(Object::obj_peasant_001, 0, 1);
    Set(invincible, VAR(is_invincible), 1);
    // Earlier hits can have left this at 1. Cleared here, it shows that hitting an invincible
    // target does not count as a landed hit.
    Set(m_Player, VAR(is_hitting), 0);
    Bite(m_Player, -20, 20);
    EXPECT_EQ(GetReal(invincible, VAR(num_health)), 10);
    EXPECT_EQ(Text(Get(invincible, VAR(fsm_state))), "IDLE [EXE]");
    EXPECT_EQ(GetReal(invincible, VAR(is_being_hit_by)), m_Player->m_ID) << "marked though untouched";
    EXPECT_EQ(GetReal(m_Player, VAR(is_hitting)), 0);
}

TEST_F(Attacks, ARagingMonsterSparesWhatTheVillageBuildsButNotItsWalls)
{
    Set(m_Player, VAR(fsm_attack), "ATTACK RAGE [EXE]");
    // House and wall have the same weaknesses and lie under the same rectangle, so the different
    // outcome can only come from what kind of object they are.
    CInstance* house = Target(Object::obj_house_001, -100, 0);
    CInstance* wall = Target(Object::obj_wall_001, 100, 0);
    Bite(m_Player, -200, 200, "BEING HIT", "PHYSICAL", 3);
    EXPECT_EQ(GetReal(house, VAR(num_health)), 10);
    EXPECT_EQ(GetReal(house, VAR(is_hit)), 0);
    EXPECT_EQ(GetReal(wall, VAR(num_health)), 7);
    EXPECT_EQ(Text(Get(wall, VAR(fsm_state))), "BEING HIT [INI]");
}

TEST_F(Attacks, DamageDependsOnTheTargetKindAndTheVillagesDefence)
{
    // Half damage for those the defence covers: the egg and the knight lose 3 * 0.5 = 1.5 and keep
    // 8.5, while the peasant loses the full 3 and keeps 7.
    SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 0.5);
    const struct
    {
        int32_t object;
        double left;
    } cases[] = {{Object::obj_peasant_001, 7}, {Object::obj_egg_001, 8.5}, {Object::obj_knight_001, 8.5}};
    double x = -300;
    for (const auto& c : cases)
    {
        CInstance* target = Target(c.object, x, 1);
        // Aimed at the case's own object. The targets are 300 apart and the rectangle is 40 wide,
        // so each blow meets only its own target.
        Bite(m_Player, x - 20, x + 20, "BEING HIT", "PHYSICAL", 3, c.object);
        EXPECT_EQ(GetReal(target, VAR(num_health)), c.left) << c.object;
        // This records the blow as it was dealt, 3, even where the defence let only 1.5 through to
        // the health.
        EXPECT_EQ(GetReal(target, VAR(num_damage_taken)), 3);
        x += 300;
    }
    // Even halved, 100 is 50 damage against 10 health.
    CInstance* fragile = Target(Object::obj_knight_001, 600, 1);
    Bite(m_Player, 580, 620, "BEING HIT", "PHYSICAL", 100);
    EXPECT_EQ(GetReal(fragile, VAR(num_health)), 0) << "never below 0";
}

TEST_F(Attacks, TheBabyMonsterLosesHealthButKeepsItsState)
{
    CInstance* baby = Target(Object::obj_baby_001, 0, 0);
    Set(baby, VAR(fsm_state), "FOLLOW [EXE]");
    // The blow carries "BEING HIT", but the baby does not take the state on; only its health goes
    // down, 10 less 4.
    Bite(m_Player, -20, 20, "BEING HIT", "PHYSICAL", 4, Object::obj_baby_001);
    EXPECT_EQ(GetReal(baby, VAR(num_health)), 6);
    EXPECT_EQ(Text(Get(baby, VAR(fsm_state))), "FOLLOW [EXE]");
}

TEST_F(Attacks, ASoldiersHitGoesThroughTheMonstersMeterThenItsReserve)
{
    // Without a sprite the monster would have no box for the knight's rectangle to meet.
    m_Player->SetSpriteIndex(Sprite::spr_debris_wood_25);
    Set(m_Player, VAR(has_spawned), 1);
    On(m_Player, Script::scr_weakness_init, {0, 1, 1});
    On(m_Player, Script::scr_health_init, {1, 30, 1000});
    // The level, movement and jump ranges of the monster's spawn: a change of health recomputes the speeds
    // from them.
    const double tiny = Global(VAR(RULER_TINY));
    On(m_Player, Script::scr_level_init, {1, 0, 10});
    On(m_Player, Script::scr_move_init, {1, 0.05 * tiny, 0.15 * tiny, 1, 0.05 * tiny, 0.15 * tiny});
    On(m_Player, Script::scr_jump_init, {1, 0.1 * tiny, 0.75 * tiny});
    Set(m_Player, VAR(is_rampaging), 0);
    // The knight stands 300 away while its rectangle lies around the origin: the rectangle is in
    // stage coordinates, not relative to the attacker.
    CInstance* knight = Target(Object::obj_knight_001, 300, 1);
    On(knight, Script::scr_attack_init, {1, 10, Object::obj_player});
    const auto strike = [&] {
        On(knight, Script::scr_attack_exe, {-20, -20, 20, 20, Object::obj_player, 10, "NONE", "PHYSICAL"});
    };
    Set(m_Player, VAR(fsm_state), "WALK [EXE]");
    strike();
    // The meter was set up at 30 and pays first, so a blow of 10 leaves 20.
    EXPECT_EQ(GetReal(m_Player, VAR(num_health)), 20);
    EXPECT_EQ(GetReal(m_Player, VAR(timer_is_hit_meter)), 3);
    EXPECT_EQ(Text(Get(m_Player, VAR(fsm_state))), "WALK [EXE]") << "the monster reacts in its own step";
    EXPECT_EQ(GetReal(knight, VAR(is_hitting)), 1);

    // With the meter empty the blow falls on the reserve: 4 less 10 ends at 0, not at -6.
    Set(m_Player, VAR(num_health), 0);
    Set(m_Player, VAR(num_hp), 4);
    strike();
    EXPECT_EQ(GetReal(m_Player, VAR(num_hp)), 0);

    // A rampaging monster takes nothing, though the hit still lands.
    Set(m_Player, VAR(num_health), 30);
    // Cleared so that a blow which restarted the meter's timer would show; an ordinary one sets it
    // to 3.
    Set(m_Player, VAR(timer_is_hit_meter), 0);
    Set(m_Player, VAR(is_rampaging), 1);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    // The earlier strikes left is_hitting at 1, and the init clears it, so the 1 checked at the
    // end comes from this strike alone.
    On(knight, Script::scr_attack_init, {1, 10, Object::obj_player});
    strike();
    EXPECT_EQ(GetReal(m_Player, VAR(num_health)), 30);
    EXPECT_EQ(GetReal(m_Player, VAR(timer_is_hit_meter)), 0);
    EXPECT_EQ(GetReal(knight, VAR(is_hitting)), 1);
}

TEST_F(Attacks, TheFirstLandedHitOfAStageCountsAGamePlayed)
{
    // Both peasants are under the rectangle and it strikes twice, so four hits land but only one
    // game is counted.
    Target(Object::obj_peasant_001, 0, 1);
    Target(Object::obj_peasant_001, 10, 1);
    g_Fake.stats.clear();
    Bite(m_Player, -20, 20, "BEING HIT", "PHYSICAL", 1);
    Bite(m_Player, -20, 20, "BEING HIT", "PHYSICAL", 1);
    // An assertion and not an expectation, since the lines below index both entries.
    ASSERT_EQ(g_Fake.stats.size(), 2u) << "once, for both statistics";
    EXPECT_EQ(g_Fake.stats[0].first, "STAT_GAMES_PLAYED");
    EXPECT_EQ(g_Fake.stats[0].second, 42);
    EXPECT_EQ(g_Fake.stats[1].first, "GLOBAL_STAT_GAMES_PLAYED");
    EXPECT_EQ(g_Fake.stats[1].second, 8);
    EXPECT_EQ(GetReal(m_Player, VAR(first_attack)), 1);
}

TEST_F(Attacks, ASwitchedOffAttackStoresNothingAndTheDebugBoxFollowsTheDebugMode)
{
    CInstance* peasant = Target(Object::obj_peasant_001, 0, 1);
    // The debug mode is on while the attack is off, so a box flag still at 0 shows that the script
    // leaves before it reaches that part.
    Set(m_Player, VAR(can_attack), 0);
    SetGlobal(VAR(DEBUG_MODE), 1);
    Bite(m_Player, -20, 20);
    EXPECT_EQ(Text(Get(peasant, VAR(fsm_state))), "IDLE [EXE]");
    EXPECT_EQ(GetReal(m_Player, VAR(num_attack_x1)), 0) << "the rectangle of the init stays";
    EXPECT_EQ(GetReal(m_Player, VAR(draw_attack_box)), 0);
    Set(m_Player, VAR(can_attack), 1);
    Bite(m_Player, -20, 20);
    EXPECT_EQ(GetReal(m_Player, VAR(num_attack_x1)), -20);
    EXPECT_EQ(Text(Get(m_Player, VAR(type_damage))), "PHYSICAL");
    EXPECT_EQ(GetReal(m_Player, VAR(draw_attack_box)), 1);
    // Running the init again clears what the bite left behind, the hit flag and the damage.
    On(m_Player, Script::scr_attack_init, {1, 1, Object::obj_playerCanHit});
    EXPECT_EQ(GetReal(m_Player, VAR(is_hitting)), 0);
    EXPECT_EQ(GetReal(m_Player, VAR(num_damage)), 0);
    EXPECT_EQ(GetReal(m_Player, VAR(num_attack_mod)), 1);
}

TEST_F(Attacks, AShieldBubbleStopsTheAttackerAndTakesTheDamage)
{
    const double medium = Global(VAR(RULER_MEDIUM));
    CInstance* shield = Create(Object::obj_magic_shield_001, 0, 0);
    // The shield is met by distance from its origin, and its reach is this scale times the medium
    // length.
    Set(shield, VAR(image_xscale), 2);
    Set(shield, VAR(has_spawned), 1);
    Set(shield, VAR(num_health), 20);
    Set(shield, VAR(fsm_state), "IDLE [EXE]");
    CInstance* fire = Create(Object::obj_fx_fire_001, 0, 0);
    fire->SetSpriteIndex(Sprite::spr_debris_wood_25);
    On(fire, Script::scr_attack_init, {1, 1, Object::obj_playerCanHit});
    // The rectangle passed is all zeros, yet the hit follows the fire's own box and position.
    const auto burn = [&] {
        On(fire, Script::scr_attack_magic_shield_exe,
           {0, 0, 0, 0, Object::obj_magic_shield_001, 5, "BEING HIT", "FIRE"});
    };
    // Its box (12 either side of the origin) just outside twice the medium length.
    Set(fire, VAR(x), 2 * medium + 13);
    Set(fire, VAR(fsm_state), "FALL [EXE]");
    burn();
    EXPECT_EQ(GetReal(shield, VAR(num_health)), 20);
    EXPECT_EQ(Text(Get(fire, VAR(fsm_state))), "FALL [EXE]");
    // Grazing it.
    Set(fire, VAR(x), 2 * medium + 11);
    burn();
    EXPECT_EQ(GetReal(shield, VAR(num_health)), 15);
    EXPECT_EQ(Text(Get(shield, VAR(fsm_state))), "BEING HIT [INI]");
    EXPECT_EQ(Text(Get(fire, VAR(fsm_state))), "HIT GROUND [EXE]");
    EXPECT_EQ(GetReal(fire, VAR(speed)), 0.5);
    EXPECT_EQ(GetReal(fire, VAR(timer_part)), 105);
    EXPECT_EQ(GetReal(fire, VAR(timer_part_fx)), 5);
    EXPECT_EQ(GetReal(fire, VAR(is_smoking)), 0);

    // A shield not yet up takes nothing but still stops the attacker.
    Set(shield, VAR(has_spawned), 0);
    Set(shield, VAR(fsm_state), "SPAWN [INI]");
    Set(fire, VAR(fsm_state), "FALL [EXE]");
    burn();
    EXPECT_EQ(GetReal(shield, VAR(num_health)), 15);
    EXPECT_EQ(Text(Get(shield, VAR(fsm_state))), "SPAWN [INI]");
    EXPECT_EQ(Text(Get(fire, VAR(fsm_state))), "HIT GROUND [EXE]");

    // A shield object that is no integer names no shield, not the attacker itself.
    Set(fire, VAR(has_spawned), 1);
    Set(fire, VAR(num_health), 10);
    Set(fire, VAR(fsm_state), "FALL [EXE]");
    // None of these fits an int32_t: not a number, infinity, and a value above 2147483647.
    for (double object : {std::nan(""), HUGE_VAL, 3e9})
    {
        On(fire, Script::scr_attack_magic_shield_exe, {0, 0, 0, 0, object, 5, "BEING HIT", "FIRE"});
        EXPECT_EQ(GetReal(fire, VAR(num_health)), 10) << object;
        EXPECT_EQ(Text(Get(fire, VAR(fsm_state))), "FALL [EXE]") << object;
    }

    Set(fire, VAR(can_attack), 0);
    // Reset because the earlier calls stored a target here. If it still reads TARGET_NOONE after
    // the call, the switched-off attack returned before storing anything.
    Set(fire, VAR(which_object), TARGET_NOONE);
    burn();
    EXPECT_EQ(GetReal(fire, VAR(which_object)), TARGET_NOONE) << "not even stored";
}

TEST_F(Attacks, ATargetDestroyedEarlierInTheStepIsNotHit)
{
    // Destroyed but still in its object's list until the end of the step, as one killed by an earlier attack.
    CInstance* gone = Target(Object::obj_peasant_001, 0, 1);
    CInstance* standing = Target(Object::obj_peasant_001, 10, 1);
    // The queues are deliberately not cleared here, so the bite still finds this instance in the
    // peasants' list.
    Destroy(gone);
    g_Fake.stats.clear();
    Bite(m_Player, -20, 20);
    EXPECT_EQ(Text(Get(gone, VAR(fsm_state))), "IDLE [EXE]");
    EXPECT_EQ(GetReal(gone, VAR(num_health)), 10);
    EXPECT_EQ(Text(Get(standing, VAR(fsm_state))), "EAT [INI]");
    EXPECT_EQ(GetReal(m_Player, VAR(num_can_eat)), 4) << "only the one standing is swallowed";
    EXPECT_EQ(g_Fake.stats.size(), 2u) << "the one standing lands the stage's first hit";
}

TEST_F(Attacks, ATargetThatIsNoIntegerNamesNoInstanceNotTheAttackerItself)
{
    // A knight that can be hit, attacking with its own box as the rectangle.
    CInstance* knight = Target(Object::obj_knight_001, 0, 1);
    On(knight, Script::scr_attack_init, {1, 10, GetGlobal(VAR(ID_PLAYER))});
    // Shares the knight's spot, so a value wrongly read as some object or as everything would cost
    // it health.
    CInstance* peasant = Target(Object::obj_peasant_001, 0, 1);
    for (double object : {std::nan(""), HUGE_VAL, -HUGE_VAL, 3e9})
    {
        On(knight, Script::scr_attack_exe, {-20, -20, 20, 20, object, 5, "BEING HIT", "PHYSICAL"});
        EXPECT_EQ(GetReal(knight, VAR(num_health)), 10) << object;
        EXPECT_EQ(Text(Get(knight, VAR(fsm_state))), "IDLE [EXE]") << object;
        EXPECT_EQ(GetReal(knight, VAR(is_hitting)), 0) << object;
        EXPECT_EQ(GetReal(peasant, VAR(num_health)), 10) << object;
    }
    // An object index still reaches every instance under the rectangle.
    On(knight, Script::scr_attack_exe, {-20, -20, 20, 20, Object::obj_peasant_001, 5, "BEING HIT", "PHYSICAL"});
    EXPECT_EQ(Text(Get(peasant, VAR(fsm_state))), "BEING HIT [INI]");
    EXPECT_EQ(GetReal(knight, VAR(is_hitting)), 1);
}
