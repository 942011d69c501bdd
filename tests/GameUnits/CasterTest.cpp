// The wizard and the priestess as a player meets them: where they come in, the wizard's charge and retreat, its
// ice spell and the limits on casting, a hit sending either back off, and the priestess's shield.
#include "tests/GameUnits/UnitsWorld.h"

#include "Files/Object/Object_Main.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Game;

// Drives a single caster step by step with its random draws queued in advance, so each decision it
// takes is forced. Quiet spawns one whose decisions fail, and ReadyToCast then rewinds it to the
// moment before a cast; most tests set fsm_state by hand and check the state, position or spawned
// spell that follows. Queued draws are used in order and shared through s_Rolls, so a test that
// reuses the queues must empty whatever a case left undrawn. The monster stands at x 4000 in a
// view from 3000 to 5000, which the expected positions rely on.
class Caster : public UnitsWorld
{
protected:
    double Tiny() { return Global(VAR(RULER_TINY)); }
    double Large() { return Global(VAR(RULER_LARGE)); }
    // A caster on the ground facing right whose first-step decisions all fail.
    CInstance* Quiet(int32_t object, double x)
    {
        // The leading 1 is the facing draw, to the right. A chance passes when the draw is below
        // its limit, so 100, the top of the 0 to 100 range, fails the baby, egg and later rolls.
        Rolls(kIrandom, {1, 100, 100, 100});
        // A wizard gets one more failing roll than a priestess; it is added behind the four
        // already queued.
        if (object == Object::obj_wizard_001) Rolls(kIrandom, {100});
        return Spawned(object, x);
    }
    // A caster idling for a long while, ready to cast: the next step's decision draws the baby, egg and
    // attack rolls only.
    void ReadyToCast(CInstance* c)
    {
        Set(c, VAR(fsm_state), "IDLE [EXE]");
        // The long timer_ai keeps the idle state from running out before the decision under test,
        // and can_chase at 0 keeps a chase roll from taking the 0 meant for the attack roll.
        Set(c, VAR(timer_ai), 100);
        Set(c, VAR(ai_active), 1);
        Set(c, VAR(can_chase), 0);
        Set(c, VAR(can_attack), 1);
        Set(c, VAR(timer_attack), 0);
        Rolls(kIrandom, {100, 100, 0});
        Rolls(kRandomRange, {Large(), Large()});
    }
};

TEST_F(Caster, ComesInIdleOrWalkingAndTheFirstPriestessAheadOfTheMonster)
{
    struct Case
    {
        // The row selects the caster's line in the counting table: 12 for the wizard, 13 for the
        // priestess. An x of -1 is no position but a mark that the caster is expected at the edge
        // of the view.
        int32_t object, row;
        bool fromBarracks, first;
        const char* state;
        double x;
        double pissed;
    };
    const Case cases[] = {
        {Object::obj_wizard_001, 12, false, false, "IDLE [INI]", 2500, 0},
        {Object::obj_wizard_001, 12, true, false, "WALK [INI]", 2500, 0},
        // The first wizard of a stage stays where it was made.
        {Object::obj_wizard_001, 12, false, true, "IDLE [INI]", 2500, 0},
        {Object::obj_priestess_001, 13, true, false, "WALK [INI]", 2500, 0},
        {Object::obj_priestess_001, 13, false, true, "IDLE [INI]", -1, 1},
    };
    for (const Case& c : cases)
    {
        // Column 9 tells whether one of the kind has already come in, so 0 makes this caster the
        // first. Column 3 counts those on the stage, and starts at 0 so that every case must end
        // at 1.
        SetCell(c.row, 9, c.first ? 0 : 1);
        SetCell(c.row, 3, 0);
        // Made with Create rather than Spawned, because is_from_barracks has to be set before the
        // first step, which is the one that places the caster and picks its starting state.
        CInstance* unit = Create(c.object, 2500, kGround);
        Set(unit, VAR(is_from_barracks), c.fromBarracks ? 1 : 0);
        Rolls(kIrandom, {1, 100, 100, 100, 100});
        Step(unit);
        EXPECT_EQ(State(unit), c.state) << c.object;
        EXPECT_EQ(Cell(c.row, 3), 1);
        EXPECT_EQ(Cell(c.row, 9), 1);
        EXPECT_EQ(Real(unit, VAR(is_pissed)), c.pissed);
        if (c.x >= 0)
            EXPECT_EQ(Real(unit, VAR(x)), c.x);
        else // just past the right edge of the view, which the monster faces
            EXPECT_EQ(Real(unit, VAR(x)), 3000 + 2000 + Real(unit, VAR(sprite_width)));
        Destroy(unit);
        // Not every case draws all five rolls; a leftover 100 would become the facing draw of the
        // next caster.
        s_Rolls[kIrandom].clear();
    }
}

TEST_F(Caster, ARousedWizardChargesAtSixTimesItsPaceAndBacksOffWhenOnItsTarget)
{
    CInstance* w = Quiet(Object::obj_wizard_001, 3000);
    ASSERT_EQ(State(w), "IDLE [INI]");
    Set(w, VAR(is_pissed), 1);
    // Baby and egg rolls, then the chase roll passes; an idle wizard draws no attack roll.
    Rolls(kIrandom, {100, 100, 24});
    Step(w);
    EXPECT_EQ(State(w), "RUN [INI]");
    // An empty queue proves that exactly three rolls were drawn, so the 24 was the chase roll and
    // no attack roll followed it.
    EXPECT_TRUE(s_Rolls[kIrandom].empty());

    const double pace = Real(w, VAR(move_speed_x_min));
    const double x = Real(w, VAR(x));
    Rolls(kIrandom, {100, 100, 100});
    Step(w);
    EXPECT_EQ(State(w), "RUN [EXE]");
    EXPECT_EQ(Real(w, VAR(is_facing)), 1);
    EXPECT_NEAR(Real(w, VAR(x)), x + 6 * pace, 1e-3);

    // Within a tiny ruler of the monster it faces a random side and turns away from it to retreat.
    Set(w, VAR(x), 4000 - 0.5 * Tiny());
    // The first roll, 1, picks the right side, so the retreat below goes left with is_facing at
    // -1, at ten times the pace against six for the charge.
    Rolls(kIrandom, {1, 100, 100, 100});
    Step(w);
    EXPECT_EQ(State(w), "REARRANGE [INI]");
    Set(w, VAR(ai_active), 0);
    // With draws of 3 and 4 the retreat lasts through eleven steps after the one that starts it
    // and ends on the twelfth, which matches their product.
    Rolls(kIrandomRange, {3, 4});
    const double from = Real(w, VAR(x));
    Step(w);
    EXPECT_EQ(State(w), "REARRANGE [EXE]");
    EXPECT_EQ(Real(w, VAR(is_facing)), -1);
    EXPECT_NEAR(Real(w, VAR(x)), from - 10 * pace, 1e-3);
    Step(w, 11);
    EXPECT_EQ(State(w), "REARRANGE [EXE]");
    Step(w);
    EXPECT_EQ(State(w), "IDLE [INI]");
}

TEST_F(Caster, TheWizardThrowsOneIceOnTheFifteenthStepOfItsAttack)
{
    CInstance* w = Quiet(Object::obj_wizard_001, 3600);
    Set(w, VAR(fsm_state), "ATTACK [INI]");
    Step(w);
    // Stopping the animation keeps the attack from ending by itself, so only the step count
    // decides. The step above was the first and thirteen more make fourteen, still without ice;
    // the next is the fifteenth.
    Set(w, VAR(image_speed), 0);
    Step(w, 13);
    EXPECT_TRUE(All(Object::obj_magic_ice_001).empty());
    Step(w);
    const std::vector<CInstance*> ice = All(Object::obj_magic_ice_001);
    ASSERT_EQ(ice.size(), 1u);
    EXPECT_EQ(Real(ice[0], VAR(my_target)), m_Monster->m_ID);
    EXPECT_EQ(Real(ice[0], VAR(x)), 3600);
    EXPECT_LT(Real(ice[0], VAR(y)), kGround);
    Step(w);
    EXPECT_EQ(All(Object::obj_magic_ice_001).size(), 1u);

    // An image_index far past the last frame, with the animation running again, ends the attack on
    // the next step. The draw of 30 then gives a reload of 150.
    Set(w, VAR(image_index), 1000);
    Set(w, VAR(image_speed), 1);
    Rolls(kIrandomRange, {30});
    Step(w);
    EXPECT_EQ(State(w), "WALK [INI]");
    EXPECT_EQ(Real(w, VAR(timer_attack)), 150);
}

TEST_F(Caster, OneWizardCastsAtATimeAndNoneWithFourIceSpellsInTheAir)
{
    struct Case
    {
        int ice;
        bool otherAttacking, canAttack;
        bool attacks;
    };
    // The limit lies between three ice spells, which still allow a cast, and four, which do not.
    // The last two rows each change one condition from the first, so each refusal has a single
    // cause.
    const Case cases[] = {
        {0, false, true, true}, {3, false, true, true}, {4, false, true, false},
        {0, true, true, false}, {0, false, false, false},
    };
    for (const Case& c : cases)
    {
        CInstance* w = Quiet(Object::obj_wizard_001, 3600);
        std::vector<CInstance*> extra;
        for (int i = 0; i < c.ice; ++i)
            extra.push_back(Create(Object::obj_magic_ice_001, 100, 100));
        if (c.otherAttacking)
        {
            extra.push_back(Create(Object::obj_wizard_001, 2000, kGround));
            // The other wizard is never stepped, so it stays in its attack while the tested one
            // decides.
            Set(extra.back(), VAR(fsm_state), "ATTACK [EXE]");
        }
        ReadyToCast(w);
        // This must follow ReadyToCast, which sets can_attack to 1. A wizard that may not attack
        // makes no range draws, so the two queued for it are dropped.
        Set(w, VAR(can_attack), c.canAttack ? 1 : 0);
        if (!c.canAttack) s_Rolls[kRandomRange].clear();
        Step(w);
        EXPECT_EQ(State(w), c.attacks ? "ATTACK [INI]" : "IDLE [EXE]") << c.ice << c.otherAttacking << c.canAttack;
        for (CInstance* e : extra)
            Destroy(e);
        Destroy(w);
        // A refused cast can leave rolls of several kinds undrawn, so all the queues are emptied,
        // not just one.
        for (std::deque<double>& queue : s_Rolls)
            queue.clear();
    }
}

TEST_F(Caster, AHitThrowsACasterAwayFromARagingMonsterAndSendsItBackOff)
{
    struct Case
    {
        int32_t object;
        double side;
        bool rage;
    };
    const Case cases[] = {
        {Object::obj_wizard_001, 1, true},
        {Object::obj_wizard_001, -1, true},
        {Object::obj_wizard_001, 1, false},
        {Object::obj_priestess_001, -1, true},
    };
    for (const Case& c : cases)
    {
        Set(m_Monster, VAR(fsm_attack), c.rage ? "RAGE [EXE]" : "NONE");
        Set(m_Monster, VAR(is_rampaging), c.rage ? 1 : 0);
        // A side of 1 puts the caster 200 to the right of the monster and -1 to the left, so the
        // sign of the expected speed points away from the monster in both cases.
        CInstance* w = Quiet(c.object, 4000 + c.side * 200);
        Set(w, VAR(num_health), 5);
        Set(w, VAR(fsm_state), "BEING HIT [INI]");
        Rolls(kIrandomRange, {2});
        Step(w);
        EXPECT_EQ(State(w), "BEING HIT [EXE]");
        EXPECT_EQ(Real(w, VAR(is_pissed)), 1);
        // Only rage gives the fixed throw of 0.15 tiny rulers; otherwise the caster's own
        // move_speed_x is used. The tilt checked below has already eased to 95 percent within this
        // step: -10 becomes -9.5 and -2 becomes -1.9, whichever side it stands on.
        if (c.rage)
            EXPECT_DOUBLE_EQ(Real(w, VAR(num_hspeed)), c.side * 0.15 * Tiny()) << c.side;
        else
            EXPECT_DOUBLE_EQ(Real(w, VAR(num_hspeed)), Real(w, VAR(move_speed_x)));
        // A raging monster's blow tilts five times as hard.
        EXPECT_NEAR(Real(w, VAR(image_angle_mod)), (c.rage ? -10 : -2) * 0.95, 1e-9);
        // Running the timer out ends the hit on the next step. The health of 5 set above means the
        // caster survives, so it retreats.
        Set(w, VAR(timer_state_being_hit_abort), 0);
        Step(w);
        EXPECT_EQ(State(w), "REARRANGE [INI]");
        Destroy(w);
        s_Rolls[kIrandomRange].clear();
    }
}

TEST_F(Caster, OnceTheGameIsOverAWizardTakesNoTargetAndNeitherChargesNorCasts)
{
    CInstance* w = Quiet(Object::obj_wizard_001, 3600);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE), 1);
    ReadyToCast(w);
    Step(w);
    // -4 is the engine's value for no instance.
    EXPECT_EQ(Real(w, VAR(my_target)), -4);
    EXPECT_EQ(State(w), "IDLE [EXE]");
    // Rolls left from the step above would be drawn ahead of the zeros queued below and could make
    // a decision fail for the wrong reason.
    for (std::deque<double>& queue : s_Rolls)
        queue.clear();
    // Angered and free to chase, it still takes no decision.
    Set(w, VAR(can_chase), 1);
    Set(w, VAR(is_pissed), 1);
    // A roll of 0 passes any chance, so staying idle shows that the decision itself is skipped.
    // Twenty steps stay well within the timer_ai of 100 set earlier.
    for (int i = 0; i < 20; ++i)
    {
        Rolls(kIrandom, {0});
        Step(w);
        EXPECT_EQ(State(w), "IDLE [EXE]");
    }
    EXPECT_EQ(Real(w, VAR(my_target)), -4);
}

TEST_F(Caster, AWalkingPriestessShieldsHerselfUnlessHerOwnShieldStands)
{
    CInstance* p = Quiet(Object::obj_priestess_001, 3600);
    EXPECT_EQ(Real(p, VAR(my_shield)), -4);
    // Walking, she may cast; idle she may not.
    Set(p, VAR(fsm_state), "WALK [INI]");
    Rolls(kIrandom, {1, 100, 100, 100});
    Step(p);
    EXPECT_EQ(State(p), "WALK [EXE]");
    EXPECT_EQ(Real(p, VAR(can_attack)), 1);

    Set(p, VAR(fsm_state), "ATTACK [INI]");
    Step(p);
    Set(p, VAR(image_speed), 0);
    // As with the wizard's ice, the cast falls on the fifteenth step of the attack: one to enter
    // it, these thirteen, and the one after.
    Step(p, 13);
    EXPECT_TRUE(All(Object::obj_magic_shield_001).empty());
    Step(p);
    const std::vector<CInstance*> shields = All(Object::obj_magic_shield_001);
    ASSERT_EQ(shields.size(), 1u);
    CInstance* shield = shields[0];
    EXPECT_EQ(Real(shield, VAR(my_parent)), p->m_ID);
    EXPECT_EQ(Real(shield, VAR(x)), Real(p, VAR(x)));
    EXPECT_EQ(Real(shield, VAR(y)), Real(p, VAR(y)));
    // The link runs both ways: the shield holds her id in my_parent and she holds its id in
    // my_shield, which is what later bars another cast.
    EXPECT_EQ(Real(p, VAR(my_shield)), shield->m_ID);
    EXPECT_EQ(Real(p, VAR(is_invincible)), 1);
    EXPECT_EQ(Real(p, VAR(is_in_magic_shield)), 1);
    Set(p, VAR(image_index), 1000);
    Set(p, VAR(image_speed), 1);
    Rolls(kIrandomRange, {2});
    Step(p);
    EXPECT_EQ(State(p), "WALK [INI]");
    EXPECT_EQ(Real(p, VAR(timer_attack)), 200);

    // Her own shield stops her casting; another priestess's does not.
    for (const bool own : {true, false})
    {
        // Only her link is cleared and the shield is not destroyed, so the second pass shows that
        // a shield she does not hold is no bar.
        if (!own) Set(p, VAR(my_shield), -4);
        ReadyToCast(p);
        Step(p);
        EXPECT_EQ(State(p), own ? "IDLE [EXE]" : "ATTACK [INI]") << own;
    }
}

// A shield whose object is missing is reported and not made: she is left open to blows, holds no shield and
// may cast again.
TEST_F(Caster, APriestessWhoseShieldCannotBeMadeStaysOpenAndCastsAgain)
{
    CInstance* p = Quiet(Object::obj_priestess_001, 3600);
    // Both flags start at 0 so that the checks below can tell whether the failed cast set either
    // of them.
    Set(p, VAR(is_invincible), 0);
    Set(p, VAR(is_in_magic_shield), 0);
    Set(p, VAR(fsm_state), "ATTACK [INI]");
    Step(p);
    Set(p, VAR(image_speed), 0);
    Step(p, 13);
    CObject* missing = FindObject(Object::obj_magic_shield_001);
    ASSERT_NE(missing, nullptr);
    // HASH_KEEP_VALUE removes the entry but keeps the object, so the same pointer can go back
    // after the one step that needs it gone. It is restored before the checks, which look up
    // shields again.
    g_pObjectMap->Delete(Object::obj_magic_shield_001, HASH_KEEP_VALUE);
    Fixture::ForgetLastError();
    Step(p);
    g_pObjectMap->Insert(Object::obj_magic_shield_001, missing);
    EXPECT_TRUE(Fixture::Reported("Creating instance for non-existing object: " +
                                  std::to_string(Object::obj_magic_shield_001)));
    EXPECT_TRUE(All(Object::obj_magic_shield_001).empty());
    EXPECT_EQ(Real(p, VAR(my_shield)), -4);
    EXPECT_EQ(Real(p, VAR(is_invincible)), 0);
    EXPECT_EQ(Real(p, VAR(is_in_magic_shield)), 0);
    EXPECT_EQ(State(p), "ATTACK [EXE]");

    ReadyToCast(p);
    Step(p);
    EXPECT_EQ(State(p), "ATTACK [INI]");
}

TEST_F(Caster, AtGameOverThePriestessDropsHerOldShieldAndRaisesNoNewOne)
{
    CInstance* p = Quiet(Object::obj_priestess_001, 3600);
    CInstance* old = Create(Object::obj_magic_shield_001, 3600, kGround);
    Set(old, VAR(fsm_state), "IDLE [EXE]");
    // She is given a shield she did not cast, so the fifteenth attack step has an old one to drop.
    Set(p, VAR(my_shield), old->m_ID);
    Set(p, VAR(is_invincible), 0);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Set(p, VAR(fsm_state), "ATTACK [INI]");
    Step(p);
    Set(p, VAR(image_speed), 0);
    Step(p, 14);
    EXPECT_EQ(Text(old, VAR(fsm_state)), "DIE [INI]");
    // The one shield left is the old one, which has been told to die but has not been stepped
    // since; a second would mean a new cast.
    EXPECT_EQ(All(Object::obj_magic_shield_001).size(), 1u);
    EXPECT_EQ(Real(p, VAR(is_invincible)), 0);
}

TEST_F(Caster, TheHoverLabelNamesTheCasterUnderTheMouseOutsideDebugMode)
{
    struct Case
    {
        double mouseX, mouseY;
        bool shown;
    };
    const double tiny = Tiny();
    // The label's area includes its edges: up to 0.1 tiny rulers to the side and 0.2 above the
    // ground line. The last two rows go one unit past the right and lower edges.
    const Case cases[] = {
        {3600, kGround, true},
        {3600 + 0.1 * tiny, kGround - 0.2 * tiny, true},
        {3600 + 0.1 * tiny + 1, kGround, false},
        {3600, kGround + 1, false},
    };
    for (const int32_t object : {Object::obj_wizard_001, Object::obj_priestess_001})
        for (const Case& c : cases)
        {
            CInstance* unit = Quiet(object, 3600);
            Record(BUILTIN(device_mouse_x), "device_mouse_x", c.mouseX);
            Record(BUILTIN(device_mouse_y), "device_mouse_y", c.mouseY);
            Record(BUILTIN(draw_text), "draw_text");
            // Cleared just before drawing, so only the texts of this one draw are counted. In each
            // recorded call argument 2 is the string, after the x and y position.
            ClearLog();
            Draw(unit);
            const std::vector<Recorded> texts = Calls("draw_text");
            ASSERT_EQ(texts.size(), c.shown ? 4u : 0u) << object << " " << c.mouseX << " " << c.mouseY;
            if (c.shown)
            {
                EXPECT_EQ(texts[0].Real(2), unit->m_ID);
                EXPECT_EQ(texts[1].Text(2), object == Object::obj_wizard_001 ? "obj_wizard_001" : "obj_priestess_001");
                EXPECT_EQ(texts[2].Text(2), "IDLE [INI]");
                EXPECT_EQ(texts[3].Text(2), "NONE");
            }
            Destroy(unit);
        }
}

// Each step a caster aims at the monster unless its rolls (75 in 101 each) pick the nearest baby monster, then
// the nearest egg; one outside the view's width gives the monster back, even over a baby picked before.
TEST_F(Caster, ABabyOrEggInTheViewMayBeTheTarget)
{
    // Rolls of 74 and 75 stand on either side of the limit, and 2500 and 5100 lie outside the view
    // from 3000 to 5000. In the fifth row both rolls pass, but the egg at 2500 is out of view, so
    // the monster is the target and not the baby at 3500.
    const struct
    {
        double babyX, eggX; // 0: none on the stage
        double babyRoll, eggRoll;
        int expected; // 0 monster, 1 baby, 2 egg
    } cases[] = {
        {3500, 0, 74, 100, 1}, {3500, 0, 75, 100, 0},  {2500, 0, 0, 100, 0},  {5100, 0, 0, 100, 0},
        {3500, 2500, 0, 0, 0}, {3500, 4500, 0, 0, 2}, {3500, 4500, 0, 75, 1}, {0, 4500, 100, 74, 2},
    };
    for (const int32_t object : {Object::obj_wizard_001, Object::obj_priestess_001})
    {
        CInstance* c = Quiet(object, 3600);
        for (const auto& k : cases)
        {
            SCOPED_TRACE(std::to_string(object) + ": " + std::to_string(k.babyX) + " " + std::to_string(k.eggX) + " " +
                         std::to_string(k.babyRoll) + " " + std::to_string(k.eggRoll));
            CInstance* baby = k.babyX != 0 ? Create(Object::obj_baby_001, k.babyX, kGround) : nullptr;
            CInstance* egg = k.eggX != 0 ? Create(Object::obj_egg_001, k.eggX, kGround) : nullptr;
            Set(c, VAR(fsm_state), "IDLE [EXE]");
            Set(c, VAR(timer_ai), 100);
            Set(c, VAR(ai_active), 1);
            Set(c, VAR(can_attack), 0);
            // One caster serves all the cases, so its target is put back to the monster before
            // each; otherwise a choice from the case before could pass for a new one.
            Set(c, VAR(my_target), m_Monster->m_ID);
            Rolls(kIrandom, {k.babyRoll, k.eggRoll, 100});
            Step(c);
            s_Rolls[kIrandom].clear();
            CInstance* expected = k.expected == 1 ? baby : k.expected == 2 ? egg : m_Monster;
            EXPECT_EQ(Real(c, VAR(my_target)), expected->m_ID);
            // Removed after each case so that the search for the nearest one cannot find it in the
            // next.
            if (baby != nullptr) Destroy(baby);
            if (egg != nullptr) Destroy(egg);
        }
        Destroy(c);
    }
}
