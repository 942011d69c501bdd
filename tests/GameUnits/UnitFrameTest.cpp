// What the village's units share: a paused unit keeps still but still dies at the stage's end and follows a
// change of graphics scale facing the way it faced, no blow reaches a dying or eaten one, and the debug drawing
// of the rider, wizard and priestess.
#include "tests/GameUnits/UnitsWorld.h"

#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace Game;

class UnitFrame : public UnitsWorld
{
};

TEST_F(UnitFrame, APausedUnitKeepsStillButFollowsTheScaleAndTheStagesEnd)
{
    for (const int32_t object : {Object::obj_ballista_001, Object::obj_rider_001, Object::obj_wizard_001,
                                 Object::obj_priestess_001, Object::obj_misc_001})
    {
        SCOPED_TRACE(object);
        CInstance* unit = Spawned(object, 3600);
        Step(unit, 3);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        const std::string state = State(unit);
        // The timers a unit keeps (the animals and props have fewer).
        std::vector<std::pair<const VariableSlotRecord*, double>> kept = {{&VAR(x), 0}, {&VAR(y), 0}};
        for (const VariableSlotRecord* timer : {&VAR(timer_ai), &VAR(timer_attack)})
            if (Exists(unit, *timer)) kept.emplace_back(timer, 0);
        for (auto& [variable, value] : kept)
            value = Real(unit, *variable);
        Step(unit, 5);
        EXPECT_EQ(State(unit), state);
        for (const auto& [variable, value] : kept)
            EXPECT_EQ(Real(unit, *variable), value) << variable->pName;

        // A unit turned to the left stays mirrored at its new scale.
        CallScript(Script::scr_face_exe, unit, unit, {-1});
        ASSERT_LT(Real(unit, VAR(image_xscale)), 0);
        SetGlobal(VAR(ASSET_TYPE), 50);
        SetGlobal(VAR(ASSET_SCALE), 0.5);
        Set(unit, VAR(change_graphics_scale), 1);
        Step(unit);
        EXPECT_EQ(Real(unit, VAR(change_graphics_scale)), 0);
        EXPECT_FLOAT_EQ(Real(unit, VAR(image_xscale)), -0.5);
        EXPECT_FLOAT_EQ(Real(unit, VAR(image_yscale)), 0.5);
        EXPECT_EQ(Real(unit, VAR(is_facing)), -1);
        EXPECT_EQ(Real(unit, VAR(sprite_index)), Real(unit, VAR(SPR_default)));
        SetGlobal(VAR(ASSET_TYPE), 25);
        SetGlobal(VAR(ASSET_SCALE), 1);

        SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        Step(unit);
        EXPECT_EQ(State(unit), "DIE [INI]") << "the ending reaches a paused unit";
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        Destroy(unit);
    }
}

// An eaten rider, wizard, priestess or foot soldier feeds the monster once: while it fades, and in the step
// between its meal and its fade, the monster's next bite or blow passes over it. So does a blow at any of them,
// or at a siege engine, animal or prop, sent to its death by the stage's closing pass.
TEST_F(UnitFrame, AnEatenOrDyingUnitIsOutOfReachUntilItIsGone)
{
    Set(m_Monster, VAR(has_health), 1);
    Set(m_Monster, VAR(num_health_max), 1000);
    Set(m_Monster, VAR(timer_max_init), 100000);
    Set(m_Monster, VAR(can_attack), 1);
    const auto bite = [&](const char* how)
    {
        Set(m_Monster, VAR(num_can_eat), 5);
        Set(m_Monster, VAR(is_hitting), 0);
        Run(m_Monster, Script::scr_attack_exe,
            {3000, -2000, 5000, 2000, Object::obj_playerCanHit, 10, how, "PHYSICAL"});
        return Real(m_Monster, VAR(is_hitting)) > 0.5;
    };
    struct Case
    {
        int32_t object;
        bool edible;
    };
    const Case cases[] = {
        {Object::obj_rider_001, true},     {Object::obj_wizard_001, true},    {Object::obj_priestess_001, true},
        {Object::obj_knight_001, true},    {Object::obj_archer_001, true},    {Object::obj_lancer_001, true},
        {Object::obj_catapult_001, false}, {Object::obj_ballista_001, false}, {Object::obj_misc_001, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        Rolls(kIrandom, {1, 99});
        if (c.edible)
        {
            CInstance* unit = Spawned(c.object, 4000);
            Set(m_Monster, VAR(num_health), 100);
            Set(m_Monster, VAR(timer_max), 100);
            ASSERT_TRUE(bite("EAT"));
            ASSERT_EQ(State(unit), "EAT [INI]");
            Step(unit, 11);
            ASSERT_EQ(State(unit), "DIE [INI]");
            const double fed = Real(m_Monster, VAR(timer_max));
            EXPECT_GT(fed, 100);
            for (const char* how : {"EAT", "BEING HIT"})
                EXPECT_FALSE(bite(how)) << how << " before the fade";
            Step(unit);
            EXPECT_EQ(State(unit), "DIE [EXE]");
            for (const char* how : {"EAT", "BEING HIT"})
                EXPECT_FALSE(bite(how)) << how << " in the fade";
            Step(unit);
            EXPECT_EQ(State(unit), "DIE [EXE]");
            EXPECT_EQ(Real(m_Monster, VAR(timer_max)), fed) << "fed twice";
            Destroy(unit);
        }

        CInstance* swept = Spawned(c.object, 4000);
        Set(swept, VAR(fsm_state), "DIE [INI]");
        Step(swept);
        ASSERT_EQ(State(swept), "DIE [EXE]");
        EXPECT_FALSE(bite("BEING HIT"));
        EXPECT_EQ(State(swept), "DIE [EXE]");
        Destroy(swept);
    }
}

// An eaten knight, archer or lancer is fed on and counted once: a blow in the jaws leaves it there, and once
// its meal is over the monster's next bite or blow passes over it while it fades.
TEST_F(UnitFrame, AnEatenSoldierFeedsTheMonsterAndCountsOnce)
{
    Set(m_Monster, VAR(has_health), 1);
    Set(m_Monster, VAR(num_health_max), 1000);
    Set(m_Monster, VAR(timer_max_init), 100000);
    Set(m_Monster, VAR(can_attack), 1);
    const auto attack = [&](const char* how)
    {
        Set(m_Monster, VAR(num_can_eat), 5);
        Set(m_Monster, VAR(is_hitting), 0);
        Run(m_Monster, Script::scr_attack_exe,
            {3000, -2000, 5000, 2000, Object::obj_playerCanHit, 10, how, "PHYSICAL"});
        return Real(m_Monster, VAR(is_hitting)) > 0.5;
    };
    for (const int32_t object : {Object::obj_knight_001, Object::obj_archer_001, Object::obj_lancer_001})
    {
        SCOPED_TRACE(object);
        CInstance* unit = Spawned(object, 4000);
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
        Set(m_Monster, VAR(timer_max), 100);
        ASSERT_TRUE(attack("EAT"));
        Step(unit, 5);
        EXPECT_FALSE(attack("BEING HIT")) << "in the jaws";
        EXPECT_EQ(State(unit), "EAT [INI]");
        Step(unit, 6);
        ASSERT_EQ(State(unit), "DIE [INI]");
        const double fed = Real(m_Monster, VAR(timer_max));
        EXPECT_GT(fed, 100);
        for (int i = 0; i < 2; ++i)
        {
            for (const char* how : {"EAT", "BEING HIT"})
                EXPECT_FALSE(attack(how)) << how << " after the meal, step " << i;
            Step(unit);
            EXPECT_EQ(State(unit), "DIE [EXE]");
        }
        EXPECT_EQ(Real(m_Monster, VAR(timer_max)), fed) << "fed twice";
        EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO)), 1);
        Destroy(unit);
    }
}

// Under the mouse: the id, the object's name, the state and the animation request, stacked above the unit in
// green; in debug mode also the white marker of its next move and its red attack box, faint then outlined.
TEST_F(UnitFrame, TheDebugDrawingOfARiderWizardOrPriestess)
{
    const double tiny = Global(VAR(RULER_TINY));
    SetGlobal(VAR(RULER_COLLISION), 30);
    for (const int32_t object : {Object::obj_rider_001, Object::obj_wizard_001, Object::obj_priestess_001})
    {
        SCOPED_TRACE(object);
        Rolls(kIrandom, {1, 100, 100, 100, 100});
        CInstance* unit = Spawned(object, 3600);
        s_Rolls[kIrandom].clear();
        Set(unit, VAR(fsm_anim), "WALK [EXE]");
        Set(unit, VAR(is_facing), -1);
        Set(unit, VAR(move_speed_x), 2);
        Set(unit, VAR(draw_attack_box), 1);
        Set(unit, VAR(num_attack_x1), 3500);
        Set(unit, VAR(num_attack_y1), 900);
        Set(unit, VAR(num_attack_x2), 3550);
        Set(unit, VAR(num_attack_y2), 1000);
        Record(BUILTIN(device_mouse_x), "mouse x", 3600 - 0.05 * tiny);
        Record(BUILTIN(device_mouse_y), "mouse y", kGround - 0.1 * tiny);
        Record(BUILTIN(draw_text), "text");
        Record(BUILTIN(draw_set_colour), "colour");
        Record(BUILTIN(draw_set_font), "font");
        Record(BUILTIN(asset_get_index), "asset", 77);
        Record(BUILTIN(draw_circle), "circle");
        Record(BUILTIN(draw_rectangle), "rectangle");
        Record(BUILTIN(draw_set_alpha), "alpha");
        Record(BUILTIN(draw_set_blend_mode), "blend");
        for (const double debug : {0.0, 1.0})
        {
            SCOPED_TRACE(debug);
            SetGlobal(VAR(DEBUG_MODE), debug);
            ClearLog();
            Draw(unit);
            const std::vector<Recorded> texts = Calls("text");
            ASSERT_EQ(texts.size(), 4u);
            const double heights[] = {2.25, 2, 1.75, 1.5};
            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_EQ(texts[i].Real(0), 3600) << i;
                EXPECT_NEAR(texts[i].Real(1), kGround - heights[i] * tiny, 1e-9) << i;
            }
            EXPECT_EQ(texts[0].Real(2), unit->m_ID);
            EXPECT_EQ(texts[3].Text(2), "WALK [EXE]");
            ASSERT_FALSE(Calls("asset").empty());
            EXPECT_EQ(Calls("asset")[0].Text(0), "fnt_default_small_25");
            ASSERT_FALSE(Calls("font").empty());
            EXPECT_EQ(Calls("font")[0].Real(0), 77);
            const std::vector<Recorded> colours = Calls("colour");
            ASSERT_FALSE(colours.empty());
            EXPECT_EQ(colours[0].Real(0), 65280);
            const std::vector<Recorded> circles = Calls("circle");
            const std::vector<Recorded> boxes = Calls("rectangle");
            if (debug == 0)
            {
                EXPECT_TRUE(circles.empty());
                EXPECT_TRUE(boxes.empty());
                continue;
            }
            ASSERT_EQ(circles.size(), 1u);
            EXPECT_EQ(circles[0].Real(0), 3600 - 2);
            EXPECT_EQ(circles[0].Real(1), kGround - 30);
            EXPECT_NEAR(circles[0].Real(2), 0.1 * tiny, 1e-9);
            EXPECT_EQ(circles[0].Real(3), 1);
            ASSERT_GE(colours.size(), 4u);
            EXPECT_EQ(colours[1].Real(0), 16777215);
            EXPECT_EQ(colours[2].Real(0), 255);
            EXPECT_EQ(colours[3].Real(0), 255);
            ASSERT_EQ(boxes.size(), 2u);
            for (size_t i = 0; i < 2; ++i)
            {
                EXPECT_EQ(boxes[i].Real(0), 3500);
                EXPECT_EQ(boxes[i].Real(1), 900);
                EXPECT_EQ(boxes[i].Real(2), 3550);
                EXPECT_EQ(boxes[i].Real(3), 1000);
                EXPECT_EQ(boxes[i].Real(4), double(i));
            }
            const std::vector<Recorded> alphas = Calls("alpha");
            ASSERT_EQ(alphas.size(), 2u);
            EXPECT_EQ(alphas[0].Real(0), 0.25);
            EXPECT_EQ(alphas[1].Real(0), 1);
            const std::vector<Recorded> blends = Calls("blend");
            ASSERT_EQ(blends.size(), 2u);
            EXPECT_EQ(blends[0].Real(0), 1);
            EXPECT_EQ(blends[1].Real(0), 0);
        }
        SetGlobal(VAR(DEBUG_MODE), 0);
        Destroy(unit);
    }
}

// A unit made in the step the game was paused, with the stage running out before its first Step, starts up
// once play goes on and dies after that: counted in and out of its row once, with no runtime error.
TEST_F(UnitFrame, AUnitThatMeetsTheStageEndBeforeItsStartUpStartsUpAndThenDies)
{
    struct Case
    {
        int32_t object;
        int32_t row;
    };
    const Case cases[] = {{Object::obj_knight_001, 2},     {Object::obj_archer_001, 3},
                          {Object::obj_lancer_001, 9},     {Object::obj_catapult_001, 5},
                          {Object::obj_ballista_001, 10},  {Object::obj_peasant_001, 1},
                          {Object::obj_rider_001, 11},     {Object::obj_wizard_001, 12},
                          {Object::obj_priestess_001, 13}, {Object::obj_misc_001, 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        Fixture::ForgetLastError();
        SetCell(c.row, 3, 4);
        CInstance* unit = Create(c.object, 4200, kGround);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        Step(unit, 2);
        EXPECT_EQ(State(unit), "SPAWN [INI]");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        Step(unit);
        EXPECT_EQ(Real(unit, VAR(has_spawned)), 1);
        EXPECT_EQ(Cell(c.row, 3), 5);
        EXPECT_EQ(State(unit), "DIE [INI]");
        Step(unit, 2);
        EXPECT_TRUE(State(unit).rfind("DIE", 0) == 0) << State(unit);
        Set(unit, VAR(image_alpha), 0);
        for (int i = 0; i < 60 && Alive(unit); ++i)
            Step(unit);
        EXPECT_FALSE(Alive(unit));
        EXPECT_EQ(Cell(c.row, 3), 4);
        EXPECT_EQ(Fixture::LastError(), "");
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        if (Alive(unit)) Destroy(unit);
    }
}

// The graphics options, opened from the pause menu, rebuild every skeleton at the new scale: each unit goes on
// showing the animation it had, at the frame it had reached, a prop its own kind.
TEST_F(UnitFrame, AChangeOfGraphicsScaleLeavesEachUnitShowingItsAnimation)
{
    const auto animation = [](CInstance* unit)
    {
        const Value name = Call(BUILTIN(skeleton_animation_get), unit, unit);
        return std::string(name.Text() != nullptr ? name.Text() : "");
    };
    struct Case
    {
        int32_t object;
        const char* shown;
    };
    const Case cases[] = {{Object::obj_knight_001, "walk_001"},       {Object::obj_archer_001, "attack_001"},
                          {Object::obj_lancer_001, "walk_001"},       {Object::obj_catapult_001, "destroyed_001"},
                          {Object::obj_peasant_001, "run_001"},       {Object::obj_princess_001, "run_001"},
                          {Object::obj_misc_001, "wagonHay_idle_001"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        Rolls(kChoose, {13});
        CInstance* unit = Spawned(c.object, 3600);
        Call(BUILTIN(skeleton_animation_set), unit, unit, {c.shown});
        Set(unit, VAR(image_index), 7);
        ASSERT_EQ(animation(unit), c.shown);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        for (const double size : {50, 25})
        {
            SetGlobal(VAR(ASSET_TYPE), size);
            Set(unit, VAR(change_graphics_scale), 1);
            Step(unit);
            EXPECT_EQ(animation(unit), c.shown) << size;
            EXPECT_EQ(Real(unit, VAR(image_index)), 7) << size;
        }
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        Destroy(unit);
    }
}

// Made in the step the game was paused, a unit is shown near the view from its first, paused step on, before
// its start-up has given it a pace or an attack box: in debug mode its Draw shows neither and reports nothing,
// where the marker read a pace that nothing had set and stopped the game with a runtime error.
TEST_F(UnitFrame, AUnitFirstSteppedInThePauseDrawsNoDebugMarksInDebugMode)
{
    CaughtErrors caught;
    Record(BUILTIN(draw_circle), "draw_circle");
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(DEBUG_MODE), 1);
    for (const int32_t object : {Object::obj_knight_001, Object::obj_archer_001, Object::obj_lancer_001,
                                 Object::obj_princess_001, Object::obj_king_001, Object::obj_queen_001,
                                 Object::obj_rider_001, Object::obj_wizard_001, Object::obj_priestess_001})
    {
        SCOPED_TRACE(object);
        Fixture::ForgetLastError();
        CInstance* unit = Create(object, 3500, kGround);
        Step(unit);
        ASSERT_EQ(Real(unit, VAR(visible)), 1);
        ClearLog();
        Draw(unit);
        EXPECT_TRUE(Fixture::Reported(""));
        EXPECT_TRUE(Calls("draw_circle").empty());
        EXPECT_TRUE(Calls("draw_rectangle").empty());
        Destroy(unit);
    }
    SetGlobal(VAR(DEBUG_MODE), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
}

// A live count that holds a text cannot be counted on: a unit's start-up reports the language's operator error
// and leaves the text in the spawn table, where the text was read as 0 and overwritten with a count of 1.
TEST_F(UnitFrame, AStartUpCountingIntoATextReportsItAndLeavesTheText)
{
    const struct
    {
        int32_t object, row;
    } cases[] = {{Object::obj_peasant_001, 1},  {Object::obj_peasant_001_NEWER, 1}, {Object::obj_knight_001, 2},
                 {Object::obj_archer_001, 3},   {Object::obj_lancer_001, 9},         {Object::obj_catapult_001, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        CaughtErrors caught;
        SetGlobalAt(VAR(ENTITIES_ARRAY), c.row, 3, "many");
        CInstance* unit = Spawned(c.object, 3600);
        EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
        const Value kept = GetGlobalAt(VAR(ENTITIES_ARRAY), c.row, 3);
        EXPECT_STREQ(kept.Text() != nullptr ? kept.Text() : "<not a text>", "many");
        EXPECT_EQ(Real(unit, VAR(has_spawned)), 1);
        SetCell(c.row, 3, 0);
        Destroy(unit);
    }

    // The count down of a faded death keeps the text too.
    CInstance* v = Spawned(Object::obj_peasant_001, 3600);
    SetGlobalAt(VAR(ENTITIES_ARRAY), 1, 3, "many");
    Set(v, VAR(fsm_state), "DIE [EXE]");
    Set(v, VAR(image_alpha), 0);
    Step(v);
    EXPECT_FALSE(Alive(v));
    const Value kept = GetGlobalAt(VAR(ENTITIES_ARRAY), 1, 3);
    EXPECT_STREQ(kept.Text() != nullptr ? kept.Text() : "<not a text>", "many");
}

// A blow that comes while the monster is gone (the baby's ram, a fire left burning) gives no tilt: the unit is
// thrown and lands as from any other blow, upright, where reading the tilt it never got stopped the game.
TEST_F(UnitFrame, AUnitHitWhileTheMonsterIsGoneLandsUntilted)
{
    const struct
    {
        int32_t object;
        const char* landed;
    } cases[] = {{Object::obj_peasant_001, "RUN [INI]"},        {Object::obj_princess_001, "RUN [INI]"},
                 {Object::obj_knight_001, "REARRANGE [INI]"},  {Object::obj_archer_001, "REARRANGE [INI]"},
                 {Object::obj_lancer_001, "REARRANGE [INI]"},  {Object::obj_wizard_001, "REARRANGE [INI]"},
                 {Object::obj_priestess_001, "REARRANGE [INI]"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        CaughtErrors caught;
        CInstance* unit = Spawned(c.object, 3600);
        SetGlobal(VAR(ID_PLAYER), -4);
        Set(unit, VAR(num_health), 5);
        Set(unit, VAR(fsm_state), "BEING HIT [INI]");
        // The knight's roll sends it back off rather than charging.
        Rolls(kIrandom, {99, 99, 99});
        Step(unit);
        for (int i = 0; i < 200 && State(unit).find("BEING HIT") != std::string::npos; ++i)
            Step(unit);
        s_Rolls[kIrandom].clear();
        EXPECT_TRUE(Fixture::Reported(""));
        EXPECT_EQ(State(unit), c.landed);
        SetGlobal(VAR(ID_PLAYER), m_Monster->m_ID);
        Destroy(unit);
    }
}
