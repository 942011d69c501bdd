// The component protocol's reset and the small components: shake, movement and speed factor, rotation,
// scale and alpha, flash, visibility and facing, gravity, level and jump, collision sides.
#include "tests/Game/GameWorld.h"
#include "tests/GameEntities/EntitiesWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace Game;

// Runs the component scripts on a single entity and reads its variables back. Each component has
// an init script that sets its switch and starting values, and most have a step script that does
// its work when the switch is on. The set-up resets the entity first, since the steps rely on
// variables the reset creates. TweenFire is recorded and answers 31 instead of animating, so a
// tweened value stays put until a test changes it by hand. Other values pass between components:
// level feeds speeds and jumps, and the global speed factor scales movement, turning and
// animation.
class Components : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        // A fixed answer of 31 lets the flash test check that the tween's handle is kept.
        RecordScript(Script::TweenFire, "TweenFire", 31);
        m_Entity = Create(Object::obj_graphics_scale, 100, 200);
        Run(m_Entity, Script::scr_components_init);
    }
    CInstance* m_Entity = nullptr;
};

TEST_F(Components, ResetHidesTheObjectAndSwitchesEverythingOffButTwo)
{
    // The set-up has already reset the entity once, so some values are changed first. Without
    // that, a second reset that did nothing would pass.
    Set(m_Entity, VAR(image_angle), 30);
    Set(m_Entity, VAR(visible), 1);
    Set(m_Entity, VAR(can_move), 1);
    Set(m_Entity, VAR(fsm_state), "IDLE [EXE]");
    Run(m_Entity, Script::scr_components_init);
    EXPECT_FALSE(Get(m_Entity, VAR(visible)).Truth());
    EXPECT_EQ(Real(m_Entity, VAR(draw_image_angle)), 30) << "the angle at reset, not 0";
    // The slots are listed by address so that one loop can check them all and a failure can print
    // the variable's name.
    for (const VariableSlotRecord* off :
         {&VAR(has_spawned), &VAR(can_move), &VAR(can_rotate), &VAR(can_shake), &VAR(can_speed_mod), &VAR(can_scale),
          &VAR(can_alpha), &VAR(can_spawn_gibs), &VAR(can_flash), &VAR(can_face), &VAR(has_gravity), &VAR(can_jump),
          &VAR(has_level), &VAR(can_collide), &VAR(can_collide_horizontal), &VAR(can_collide_vertical),
          &VAR(can_attack), &VAR(has_health), &VAR(can_reward_points), &VAR(can_reward_health),
          &VAR(can_reward_score), &VAR(ai_active), &VAR(can_combo), &VAR(is_invincible), &VAR(is_smoking),
          &VAR(is_burning), &VAR(is_deactivated), &VAR(anim_lock), &VAR(num_vspeed), &VAR(is_hit)})
        EXPECT_EQ(Real(m_Entity, *off), 0) << off->pName;
    for (const VariableSlotRecord* on : {&VAR(can_bump_wall), &VAR(can_anim_change), &VAR(is_facing),
                                         &VAR(num_gravity_mod), &VAR(frozen_alpha), &VAR(change_graphics_scale)})
        EXPECT_EQ(Real(m_Entity, *on), 1) << on->pName;
    EXPECT_EQ(Real(m_Entity, VAR(timer_is_hit)), 5);
    for (const VariableSlotRecord* state : {&VAR(fsm_state), &VAR(fsm_anim), &VAR(fsm_action), &VAR(fsm_attack)})
        EXPECT_EQ(Text(m_Entity, *state), "NONE");
}

TEST_F(Components, StepsWithoutTheirInitChangeNothing)
{
    // At scale 2 an unwanted mirroring would show as -2, and the moving flag starts at 1 so that
    // clearing it can be seen.
    Set(m_Entity, VAR(image_xscale), 2);
    Set(m_Entity, VAR(is_moving), 1);
    Run(m_Entity, Script::scr_move_exe, {"LEFT", 4});
    Run(m_Entity, Script::scr_rotate_exe, {5});
    Run(m_Entity, Script::scr_scale_exe, {"HORIZONTAL", 1});
    Run(m_Entity, Script::scr_alpha_exe, {"DOWN", 0.5});
    Run(m_Entity, Script::scr_face_exe, {-1});
    Run(m_Entity, Script::scr_shake_exe, {10, 10});
    Run(m_Entity, Script::scr_shake_update);
    Run(m_Entity, Script::scr_flash_exe, {"DAMAGE", -4, -4, -4, -4});
    Run(m_Entity, Script::scr_gravity_exe, {1});
    Run(m_Entity, Script::scr_speed_mod_exe);
    Run(m_Entity, Script::scr_level_exe, {4, 8, 5});
    EXPECT_FALSE(Exists(m_Entity, VAR(num_level_mod_current))) << "no levelled value";
    EXPECT_EQ(Real(m_Entity, VAR(x)), 100);
    EXPECT_EQ(Real(m_Entity, VAR(y)), 200);
    EXPECT_EQ(Real(m_Entity, VAR(image_angle)), 0);
    EXPECT_EQ(Real(m_Entity, VAR(image_xscale)), 2);
    EXPECT_EQ(Real(m_Entity, VAR(image_alpha)), 1);
    EXPECT_EQ(Real(m_Entity, VAR(is_moving)), 0) << "the movement step only clears its flags";
    EXPECT_EQ(Real(m_Entity, VAR(which_direction)), -1) << "the facing step only records the direction";
    EXPECT_EQ(Real(m_Entity, VAR(is_facing)), 1);
    EXPECT_TRUE(Log().empty()) << "no tween started";
}

TEST_F(Components, ShakePushesAlongOneAxisToAlternatingSidesAndEndsAtItsOrigin)
{
    Run(m_Entity, Script::scr_shake_init, {1});
    // The entity moves after the init and before the shake starts, to tell the two moments apart:
    // the origin is 150, where the shake began, not 100.
    Set(m_Entity, VAR(x), 150);
    Run(m_Entity, Script::scr_shake_exe, {8, 30});
    ASSERT_EQ(Calls("TweenFire").size(), 1u);
    // The tween takes shake_amount from 8 down to 0 over 30. As it is recorded and not run, the
    // amount remains 8 for all the steps below.
    const Recorded tween = Calls("TweenFire")[0];
    EXPECT_EQ(tween.Real(0), m_Entity->m_ID);
    EXPECT_EQ(tween.Real(1), Script::shake_amount__);
    EXPECT_EQ(tween.Real(2), 0);
    EXPECT_EQ(tween.Real(3), Script::EaseOutCirc);
    EXPECT_EQ(tween.Real(4), 8);
    EXPECT_EQ(tween.Real(5), 0);
    EXPECT_EQ(tween.Real(6), 30);
    EXPECT_EQ(Real(m_Entity, VAR(shake_x_init)), 150);

    double lastX = 0, lastY = 0;
    for (int step = 0; step < 40; ++step)
    {
        // While shaking, the position is worked out from the stored origin each step, so a move
        // made in between is lost. The camera test below covers the exception.
        Set(m_Entity, VAR(x), 999); // moving away is undone
        Run(m_Entity, Script::scr_shake_update);
        const double ox = Real(m_Entity, VAR(shake_offset_x)), oy = Real(m_Entity, VAR(shake_offset_y));
        // Each step pushes along exactly one axis by the full amount. The axis may differ from
        // step to step, so both forms are accepted.
        ASSERT_TRUE((std::fabs(ox) == 8 && oy == 0) || (ox == 0 && std::fabs(oy) == 8)) << ox << ", " << oy;
        EXPECT_EQ(Real(m_Entity, VAR(x)), 150 + ox);
        EXPECT_EQ(Real(m_Entity, VAR(y)), 200 + oy);
        if (ox != 0 && lastX != 0)
        {
            EXPECT_EQ(ox, -lastX) << "the same axis flips side";
        }
        if (oy != 0 && lastY != 0)
        {
            EXPECT_EQ(oy, -lastY);
        }
        // The last push is remembered per axis and skips steps on the other one. The side must
        // flip from the previous push on the same axis, even when other pushes came between.
        if (ox != 0) lastX = ox;
        if (oy != 0) lastY = oy;
    }
    // Writing 0 by hand does what the finished tween would do. The next update then ends the shake
    // and puts the entity back on its origin.
    Set(m_Entity, VAR(shake_amount), 0);
    Run(m_Entity, Script::scr_shake_update);
    EXPECT_EQ(Real(m_Entity, VAR(is_shaking)), 0);
    EXPECT_EQ(Real(m_Entity, VAR(x)), 150);
    EXPECT_EQ(Real(m_Entity, VAR(y)), 200);
}

TEST_F(Components, TheCameraTakesTheShakeOnTopOfItsOwnMoves)
{
    // The shake treats the entity whose id is in ID_CAMERA differently: offsets are added to the
    // current position and not to the origin, so they pile up and a camera that moves itself is
    // not pulled back.
    SetGlobal(VAR(ID_CAMERA), m_Entity->m_ID);
    Run(m_Entity, Script::scr_shake_init, {1});
    Run(m_Entity, Script::scr_shake_exe, {3, 30});
    double x = 100, y = 200;
    for (int step = 0; step < 10; ++step)
    {
        Run(m_Entity, Script::scr_shake_update);
        x += Real(m_Entity, VAR(shake_offset_x));
        y += Real(m_Entity, VAR(shake_offset_y));
        EXPECT_EQ(Real(m_Entity, VAR(x)), x);
        EXPECT_EQ(Real(m_Entity, VAR(y)), y);
    }
    // With the switch off the call count stays at 1, the tween from the first shake.
    Run(m_Entity, Script::scr_shake_init, {0});
    Run(m_Entity, Script::scr_shake_exe, {3, 30});
    EXPECT_EQ(Calls("TweenFire").size(), 1u) << "a shake that is off starts no tween";
}

TEST_F(Components, MovementByDirectionWithTheWallTest)
{
    SetGlobal(VAR(ROOM_LEFT), 0);
    SetGlobal(VAR(ROOM_RIGHT), 1000);
    SetGlobal(VAR(SPEED_MOD), 1);
    struct Case
    {
        const char* what;
        double canX, canY;
        const char* direction;
        double speed, x, dx, dy;
        bool movingX, movingY;
    };
    // With limits 0 and 1000 and a margin of 7.2, x may lie between 7.2 and 992.8. From 10, a step
    // of 4 to the left would reach 6 and is refused, while one to the right gives 14. From 995 a
    // step right would reach 999 and is refused too. Huge and infinite steps are held in the same
    // way and must not spoil the position.
    const Case cases[] = {
        {"left", 1, 0, "LEFT", 4, 500, -4, 0, true, false},
        {"right", 1, 0, "RIGHT", 4, 500, 4, 0, true, false},
        {"horizontal, negative", 1, 0, "HORIZONTAL", -3, 500, -3, 0, true, false},
        {"vertical", 0, 1, "VERTICAL", 2, 500, 0, 2, false, true},
        {"up", 0, 1, "UP", 2, 500, 0, -2, false, true},
        {"left on a vertical mover", 0, 1, "LEFT", 4, 500, 0, 0, false, false},
        {"lower case", 1, 1, "left", 4, 500, 0, 0, false, false},
        {"into the left limit", 1, 0, "LEFT", 4, 10, 0, 0, true, false},
        {"away from the left limit", 1, 0, "RIGHT", 4, 10, 4, 0, true, false},
        {"into the right limit", 1, 0, "RIGHT", 4, 995, 0, 0, true, false},
        {"flags of 0.5", 0.5, 0.5, "LEFT", 4, 500, 0, 0, false, false},
        {"a step longer than the position's precision", 1, 0, "RIGHT", 1e17, 500, 0, 0, true, false},
        {"a step past any stage", 1, 0, "HORIZONTAL", -1e300, 500, 0, 0, true, false},
        {"an infinite step", 1, 0, "RIGHT", INFINITY, 500, 0, 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set(m_Entity, VAR(sprite_index), SpriteIndex("spr_meat_001")); // 48 wide: a margin of 7.2
        Set(m_Entity, VAR(x), c.x);
        Set(m_Entity, VAR(y), 200);
        // The flag is cleared for each case, otherwise a bump in one row would still be seen in
        // the next.
        Set(m_Entity, VAR(has_bumped_wall), 0);
        Run(m_Entity, Script::scr_move_init, {c.canX, 4, 8, c.canY, 1, 2});
        Run(m_Entity, Script::scr_move_exe, {c.direction, c.speed});
        EXPECT_EQ(Real(m_Entity, VAR(x)), c.x + c.dx);
        EXPECT_EQ(Real(m_Entity, VAR(y)), 200 + c.dy);
        EXPECT_EQ(Get(m_Entity, VAR(is_moving_x)).Truth(), c.movingX);
        EXPECT_EQ(Get(m_Entity, VAR(is_moving_y)).Truth(), c.movingY);
        // A refused step still counts as moving, so a bump shows as the moving flag without any
        // change in x.
        const bool bumped = c.movingX && c.dx == 0;
        EXPECT_EQ(Get(m_Entity, VAR(has_bumped_wall)).Truth(), bumped);
        // A mover whose switches are both off does not record a direction, so the text is compared
        // only when can_move is on.
        if (Get(m_Entity, VAR(can_move)).Truth())
        {
            EXPECT_EQ(Text(m_Entity, VAR(which_dir)), c.direction);
        }
    }
    Run(m_Entity, Script::scr_move_init, {1, 4, 8, 0, 0, 0});
    // With the wall test off the same kind of step is taken in full: 2 - 4 = -2, outside the left
    // limit of 0.
    Set(m_Entity, VAR(can_bump_wall), 0);
    Set(m_Entity, VAR(x), 2);
    Run(m_Entity, Script::scr_move_exe, {"LEFT", 4});
    EXPECT_EQ(Real(m_Entity, VAR(x)), -2) << "a projectile may leave the stage";
}

TEST_F(Components, SpeedsComeFromTheLevelWhenSetUpFirstAndScaleWithTheSpeedFactor)
{
    // No level has been set up yet, so both axes get the lower of their two speeds.
    Run(m_Entity, Script::scr_move_init, {1, 4, 8, 1, 1, 3});
    EXPECT_EQ(Real(m_Entity, VAR(move_speed_x)), 4);
    EXPECT_EQ(Real(m_Entity, VAR(move_speed_y)), 1);
    // The level has to be set before the movement init, which works the speeds out once. Level 5
    // of 10 lies halfway: 4 + (8 - 4) * 5 / 10 = 6 across and 1 + (3 - 1) * 5 / 10 = 2 down.
    Run(m_Entity, Script::scr_level_init, {1, 5, 10});
    Run(m_Entity, Script::scr_move_init, {1, 4, 8, 1, 1, 3});
    EXPECT_EQ(Real(m_Entity, VAR(move_speed_x)), 6);
    EXPECT_EQ(Real(m_Entity, VAR(move_speed_y)), 2);

    SetGlobal(VAR(SPEED_MOD), 1);
    Run(m_Entity, Script::scr_speed_mod_init, {1, 0.5});
    EXPECT_EQ(Real(m_Entity, VAR(image_speed)), 0.5);
    EXPECT_EQ(Real(m_Entity, VAR(is_image_speed_mod)), 0);
    SetGlobal(VAR(SPEED_MOD), 2);
    // The animation speed becomes 0.5 * 2 = 1. The same factor doubles the fall of 3, from 200 to
    // 206, and the turn of 5, from 90 to 100.
    Run(m_Entity, Script::scr_speed_mod_exe);
    EXPECT_EQ(Real(m_Entity, VAR(image_speed)), 1);
    EXPECT_EQ(Real(m_Entity, VAR(is_image_speed_mod)), 1);
    Run(m_Entity, Script::scr_move_exe, {"DOWN", 3});
    EXPECT_EQ(Real(m_Entity, VAR(y)), 206);
    Run(m_Entity, Script::scr_rotate_init, {1, 90, 5});
    EXPECT_EQ(Real(m_Entity, VAR(image_angle)), 90) << "turned at once";
    Run(m_Entity, Script::scr_rotate_exe, {5});
    EXPECT_EQ(Real(m_Entity, VAR(image_angle)), 100);
    SetGlobal(VAR(SPEED_MOD), 1);
}

TEST_F(Components, RotationScaleAndAlphaInits)
{
    // The init applies the angle even with the switch off; the step after it then leaves 45 alone.
    Run(m_Entity, Script::scr_rotate_init, {0, 45, 5});
    Run(m_Entity, Script::scr_rotate_exe, {5});
    EXPECT_EQ(Real(m_Entity, VAR(image_angle)), 45);
    EXPECT_EQ(Real(m_Entity, VAR(is_rotating)), 0);
    Run(m_Entity, Script::scr_scale_init, {0, 0, 2, 2, 0, 0});
    EXPECT_EQ(Real(m_Entity, VAR(image_xscale)), 2);
    EXPECT_EQ(Real(m_Entity, VAR(can_scale)), 0);
    // The first two arguments switch width and height separately. Only height is on here, so the
    // vertical step gives 1.5 and the horizontal one leaves 1.
    Run(m_Entity, Script::scr_scale_init, {0, 1, 1, 1, 0, 0});
    Run(m_Entity, Script::scr_scale_exe, {"VERTICAL", 0.5});
    Run(m_Entity, Script::scr_scale_exe, {"HORIZONTAL", 0.5});
    EXPECT_EQ(Real(m_Entity, VAR(image_yscale)), 1.5);
    EXPECT_EQ(Real(m_Entity, VAR(image_xscale)), 1);
    Run(m_Entity, Script::scr_alpha_init, {0, 0});
    EXPECT_EQ(Real(m_Entity, VAR(image_alpha)), 0) << "transparent although the switch is off";
    Run(m_Entity, Script::scr_alpha_init, {1, 0.8});
    // 0.8 + 0.5 would be 1.3, and the step stops at 1. The next step down therefore starts from 1
    // and gives 0.75.
    Run(m_Entity, Script::scr_alpha_exe, {"UP", 0.5});
    EXPECT_EQ(Real(m_Entity, VAR(image_alpha)), 1);
    Run(m_Entity, Script::scr_alpha_exe, {"DOWN", 0.25});
    EXPECT_EQ(Real(m_Entity, VAR(image_alpha)), 0.75);
}

TEST_F(Components, FlashTakesTheDefaultsOfItsType)
{
    struct Case
    {
        const char* type;
        double start, colour, from, to, duration;
    };
    // An argument of -4 asks for the type's default, and a given start replaces only that one
    // value, as 0.2 does for DAMAGE. The last type has no defaults, so its -4 values reach the
    // tween as they are. It must follow YELLOW, whose colour it is expected to keep.
    const Case cases[] = {{"START GAME", -4, 16776960, 1, 0, 100},
                          {"DAMAGE", 1, 255, 1, 0, 10},
                          {"DAMAGE", 0.2, 255, 0.2, 0, 10},
                          {"YELLOW", -4, 65535, 1, 0, 100},
                          {"OTHER", -4, 65535, -4, -4, -4}};
    Run(m_Entity, Script::scr_flash_init, {1});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Clearing the log for each case makes the tween found below the one this case started.
        ClearLog();
        Run(m_Entity, Script::scr_flash_exe, {c.type, c.start, -4, -4, -4});
        EXPECT_EQ(Real(m_Entity, VAR(flash_color)), c.colour) << "an unknown type keeps the last colour";
        EXPECT_EQ(Real(m_Entity, VAR(is_flashing)), 1);
        ASSERT_EQ(Calls("TweenFire").size(), 1u);
        const Recorded tween = Calls("TweenFire")[0];
        EXPECT_EQ(tween.Real(0), m_Entity->m_ID);
        EXPECT_EQ(tween.Real(1), Script::image_alpha__);
        EXPECT_EQ(tween.Real(2), 0);
        EXPECT_EQ(tween.Real(3), Script::EaseOutCirc);
        EXPECT_EQ(tween.Real(4), c.from);
        EXPECT_EQ(tween.Real(5), c.to);
        EXPECT_EQ(tween.Real(6), c.duration);
        EXPECT_EQ(Real(m_Entity, VAR(tween_image_alpha)), 31);
    }
    ClearLog();
    // With the switch off the step returns before it stores its type or starts a tween.
    Run(m_Entity, Script::scr_flash_init, {0});
    Run(m_Entity, Script::scr_flash_exe, {"DAMAGE", -4, -4, -4, -4});
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Real(m_Entity, VAR(flash_type)), -4) << "nothing stored";
}

TEST_F(Components, FacingMirrorsOnlyTheSign)
{
    struct Case
    {
        double scale, direction, expected, facing;
    };
    // The size stays and the sign follows the direction: -2 facing -1 is not flipped back to 2,
    // and 0 has no side to take. A direction of 0.5 counts as positive, yet is_facing keeps the
    // 0.5 itself.
    const Case cases[] = {{2, -1, -2, -1}, {-2, -1, -2, -1}, {-2, 1, 2, 1}, {0, -1, 0, -1}, {0, 1, 0, 1},
                          {2, 0.5, 2, 0.5}};
    Run(m_Entity, Script::scr_face_init, {1, -1});
    EXPECT_EQ(Real(m_Entity, VAR(image_xscale)), 1) << "the init does not mirror";
    for (const Case& c : cases)
    {
        Set(m_Entity, VAR(image_xscale), c.scale);
        Run(m_Entity, Script::scr_face_exe, {c.direction});
        EXPECT_EQ(Real(m_Entity, VAR(image_xscale)), c.expected) << c.scale << " towards " << c.direction;
        EXPECT_EQ(Real(m_Entity, VAR(is_facing)), c.facing);
    }
    Run(m_Entity, Script::scr_visible_init, {1});
    EXPECT_TRUE(Get(m_Entity, VAR(visible)).Truth());
}

// The collision helper's answer for the old gravity step: ground from y 100 down.
static RValue* GroundFrom100(CInstance* self, CInstance*, RValue* result, int32_t count, RValue** arguments)
{
    // Argument 3 is the vertical offset. Counting it in lets the gravity step ask about places
    // below or above the entity without moving it first.
    const double dy = Argument(count, arguments, 3).Real();
    return Return(result, GetReal(self, VAR(y)) + dy >= 100 ? 1 : 0);
}

TEST_F(Components, TheOldGravityFallsAtMostItsTopSpeedAndClimbsOutOfTheGroundAPixelAtATime)
{
    StandIn(Script::scr_is_colliding, GroundFrom100);
    Record(BUILTIN(show_debug_message), "show_debug_message");
    Set(m_Entity, VAR(y), 50);
    // The fifth argument is the top falling speed, 4 here.
    Run(m_Entity, Script::scr_gravity_init, {1, 1, 0, 0, 4, 0});
    std::vector<double> heights;
    for (int step = 0; step < 16; ++step)
    {
        Run(m_Entity, Script::scr_gravity_exe_old, {1});
        heights.push_back(Real(m_Entity, VAR(y)));
    }
    // 1, 2, 3, then 4 a step; the step that ends inside the ground climbs back to the pixel above it.
    EXPECT_EQ(heights, (std::vector<double>{51, 53, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 99, 99, 99}));
    EXPECT_EQ(Real(m_Entity, VAR(num_vspeed)), 0);
    EXPECT_EQ(Real(m_Entity, VAR(is_touching_ground)), 1);
    EXPECT_EQ(Real(m_Entity, VAR(num_vspeed_mod)), 1);

    struct Case
    {
        double from, speed, to, touching;
    };
    // The climb is limited to ten pixels a step. From 105 six are enough to reach 99, while 150
    // gets only to 140 and needs further steps. From 110 the ten end at 100, still in the ground,
    // and touching is reported all the same. A speed of 9 is cut to 4, which takes 60 to 64.
    for (const Case c : {Case{105, 0, 99, 1}, Case{150, 0, 140, 1}, Case{140, 0, 130, 1}, Case{109, 0, 99, 1},
                         Case{110, 0, 100, 1}, Case{90, -6, 84, 0}, Case{60, 9, 64, 0}})
    {
        Set(m_Entity, VAR(y), c.from);
        Set(m_Entity, VAR(num_vspeed), c.speed);
        Run(m_Entity, Script::scr_gravity_exe_old, {0});
        EXPECT_EQ(Real(m_Entity, VAR(y)), c.to) << c.from << " " << c.speed;
        EXPECT_EQ(Real(m_Entity, VAR(is_touching_ground)), c.touching) << c.from << " " << c.speed;
    }
    EXPECT_TRUE(Calls("show_debug_message").empty()) << "debug lines are the player's only";

    Set(m_Entity, VAR(has_gravity), 0);
    // A half pixel shows that the switched-off step does not even round the position.
    Set(m_Entity, VAR(y), 10.5);
    Run(m_Entity, Script::scr_gravity_exe_old, {1});
    EXPECT_EQ(Real(m_Entity, VAR(y)), 10.5);
}

TEST_F(Components, GravityFallsOntoTheGroundLine)
{
    SetGlobal(VAR(ROOM_GROUND), 100);
    Set(m_Entity, VAR(y), 50);
    Run(m_Entity, Script::scr_gravity_init, {1, 1, 3, 0, 20, 0});
    EXPECT_EQ(Real(m_Entity, VAR(num_hspeed)), 3);
    std::vector<double> heights;
    for (int step = 0; step < 12; ++step)
    {
        Run(m_Entity, Script::scr_gravity_exe, {Get(m_Entity, VAR(num_gravity_mod))});
        heights.push_back(Real(m_Entity, VAR(y)));
    }
    // The speed grows by 1 a step and nine steps lead to 95. The tenth would reach 105 and is set
    // on the line at 100, which is where this version rests, not one pixel above it.
    EXPECT_EQ(heights, (std::vector<double>{51, 53, 56, 60, 65, 71, 78, 86, 95, 100, 100, 100}));
    EXPECT_EQ(Real(m_Entity, VAR(num_vspeed)), 0);
    EXPECT_EQ(Real(m_Entity, VAR(is_touching_ground)), 1);

    Set(m_Entity, VAR(num_vspeed), -5);
    Run(m_Entity, Script::scr_gravity_exe, {1});
    // The factor is 1, yet the jump's first step takes the full 5 and reaches 95, not 96: no
    // gravity is added while the entity leaves the ground.
    EXPECT_EQ(Real(m_Entity, VAR(y)), 95) << "a jump starts from the ground";
    Run(m_Entity, Script::scr_gravity_exe, {0});
    EXPECT_EQ(Real(m_Entity, VAR(y)), 90) << "factor 0 keeps the speed";
    EXPECT_EQ(Real(m_Entity, VAR(is_touching_ground)), 0);

    // With no speed the step still rounds the height to a whole number, halves going to the even
    // neighbour: 10.5 gives 10 and 11.5 gives 12. From below the line, 130 comes back to 100 in
    // one step.
    for (const auto& [from, to] : {std::pair{10.5, 10.0}, {11.5, 12.0}, {130.0, 100.0}})
    {
        Set(m_Entity, VAR(y), from);
        Set(m_Entity, VAR(num_vspeed), 0);
        Run(m_Entity, Script::scr_gravity_exe, {0});
        EXPECT_EQ(Real(m_Entity, VAR(y)), to) << from;
    }
    Set(m_Entity, VAR(has_gravity), 0);
    Set(m_Entity, VAR(y), 10.5);
    Run(m_Entity, Script::scr_gravity_exe, {1});
    EXPECT_EQ(Real(m_Entity, VAR(y)), 10.5);
}

TEST_F(Components, LevelScalingAndJump)
{
    Run(m_Entity, Script::scr_level_init, {1, 0, 10});
    // The value is 4 + (8 - 4) / 10 * level, so each level adds 0.4. Levels outside the range are
    // not cut off: 12 gives 8.8 and -5 gives 2.
    for (const auto& [level, value] : {std::pair{5.0, 6.0}, {10, 8}, {0, 4}, {12, 8.8}, {-5, 2}})
        EXPECT_DOUBLE_EQ(Run(m_Entity, Script::scr_level_exe, {4, 8, level}).Real(), value) << level;
    EXPECT_DOUBLE_EQ(Real(m_Entity, VAR(num_level_mod_increment)), 0.4);
    // The jump reads the entity's own num_level: 10 + (20 - 10) * 5 / 10 = 15.
    Set(m_Entity, VAR(num_level), 5);
    Run(m_Entity, Script::scr_jump_init, {1, 10, 20});
    EXPECT_EQ(Real(m_Entity, VAR(num_jump_speed)), 15);
    // A highest level of 0 would mean dividing by 0; the answer is then the low value, whatever
    // the level.
    Run(m_Entity, Script::scr_level_init, {1, 0, 0});
    EXPECT_EQ(Run(m_Entity, Script::scr_level_exe, {4, 8, 5}).Real(), 4) << "no steps without a highest level";
}

TEST_F(Components, CollisionSidesTakeTheIntegerPart)
{
    struct Case
    {
        double up, down, left, right;
        bool vertical, horizontal;
    };
    // A pair is on when either of its two sides is, after the fraction is dropped: 0.9 becomes 0
    // and switches nothing on.
    const Case cases[] = {{0, 1, 0, 0, true, false}, {0.9, 0, 0, 0, false, false}, {0, 0, 0, 1, false, true},
                          {1, 1, 1, 1, true, true}};
    for (const Case& c : cases)
    {
        Run(m_Entity, Script::scr_collide_init, {c.up, c.down, c.left, c.right});
        EXPECT_EQ(Get(m_Entity, VAR(can_collide_vertical)).Truth(), c.vertical);
        EXPECT_EQ(Get(m_Entity, VAR(can_collide_horizontal)).Truth(), c.horizontal);
        // The init sets the two directions but leaves the overall switch can_collide at 0, even
        // with all four sides on.
        EXPECT_EQ(Real(m_Entity, VAR(can_collide)), 0);
    }
}

TEST_F(Components, EachSpawnerKeepsOneGibCounterForEveryKindItMakes)
{
    CInstance* a = Create(Object::obj_graphics_scale);
    CInstance* b = Create(Object::obj_graphics_scale);
    ASSERT_TRUE(a && b);
    std::vector<CInstance*> made;
    // The gib has to exist and be named in my_child before the script runs, since the script looks
    // at that child's kind to decide the counter.
    const auto spawn = [&](CInstance* spawner, int32_t object) {
        CInstance* gib = Create(object);
        made.push_back(gib);
        Set(spawner, VAR(my_child), gib->m_ID);
        Run(spawner, Script::scr_spawn_gibs_exe);
        return Real(spawner, VAR(depth_counter));
    };
    Run(a, Script::scr_spawn_gibs_init, {1});
    Run(b, Script::scr_spawn_gibs_init, {1});
    const struct
    {
        const char* what;
        bool byA;
        int32_t object;
        // The counter goes back to 0 when the new gib is the only one of its object, and otherwise
        // rises by 1. For b the texts made by a are already there, so its counter goes from 0 to
        // 1. The single gib object resets a's counter, and the next text raises that same counter
        // to 1 although texts were at 1 before.
        double counter;
    } steps[] = {
        {"the first text", true, Object::obj_gib_text, 0},
        {"a second text while the first lives", true, Object::obj_gib_text, 1},
        {"another spawner counts from its own 0", false, Object::obj_gib_text, 1},
        {"the only gib object starts again at 0", true, Object::obj_gib_object, 0},
        {"one counter for both kinds", true, Object::obj_gib_text, 1},
        {"and it keeps climbing", true, Object::obj_gib_text, 2},
    };
    for (const auto& s : steps)
        EXPECT_EQ(spawn(s.byA ? a : b, s.object), s.counter) << s.what;
    for (CInstance* gib : made)
        Call(BUILTIN(instance_destroy), gib, gib);
    // The pointers belong to destroyed instances, so they are dropped before spawn adds new ones.
    made.clear();
    EXPECT_EQ(spawn(a, Object::obj_gib_text), 0) << "the earlier texts are gone";

    Run(b, Script::scr_spawn_gibs_init, {0});
    // Other texts exist by the second call, so a counter that was switched on would have risen to
    // 1.
    EXPECT_EQ(spawn(b, Object::obj_gib_text), 0);
    EXPECT_EQ(spawn(b, Object::obj_gib_text), 0) << "switched off, the counter stays at 0";
}

TEST_F(Components, ATextInAComponentsNumberStopsItsStepWithTheLanguagesOperatorError)
{
    SetGlobal(VAR(ROOM_GROUND), 100);
    SetGlobal(VAR(SPEED_MOD), 1);
    Set(m_Entity, VAR(y), 50);
    // These inits give every component a known state, so that a step that fails halfway would show
    // as a change in height, angle or scale.
    Run(m_Entity, Script::scr_gravity_init, {1, 1, 0, 0, 20, 0});
    Run(m_Entity, Script::scr_rotate_init, {1, 30, 5});
    Run(m_Entity, Script::scr_scale_init, {1, 1, 2, 2, 0, 0});
    Run(m_Entity, Script::scr_speed_mod_init, {1, 0.5});
    Run(m_Entity, Script::scr_spawn_gibs_init, {1});
    const std::string typeError = "invalid type for *=";
    const auto spawnGib = [&]
    {
        Set(m_Entity, VAR(depth_counter), "deep");
        Set(m_Entity, VAR(my_child), Create(Object::obj_gib_text)->m_ID);
        // A second text is needed. If the child were the only one, the counter would restart at 0
        // and the addition to the text would not be reached.
        Create(Object::obj_gib_text);
        Run(m_Entity, Script::scr_spawn_gibs_exe);
    };
    const auto grow = [&] { Run(m_Entity, Script::scr_scale_exe, {"VERTICAL", "1"}); };
    const struct
    {
        const char* what;
        std::function<void()> run;
        std::string message;
        // The variable that must still hold its text after the error. For the turn and the growth
        // it is num_amount, where the step stores its argument before calculating with it.
        const VariableSlotRecord* kept;
        const char* text;
    } cases[] = {
        {"a falling speed",
         [&]
         {
             Set(m_Entity, VAR(num_vspeed), "fast");
             Run(m_Entity, Script::scr_gravity_exe, {1});
         },
         "unable to add a number to string", &VAR(num_vspeed), "fast"},
        {"a gravity",
         [&]
         {
             Set(m_Entity, VAR(num_gravity), "heavy");
             Run(m_Entity, Script::scr_gravity_exe, {1});
         },
         typeError, &VAR(num_gravity), "heavy"},
        {"a turn", [&] { Run(m_Entity, Script::scr_rotate_exe, {"5"}); }, typeError, &VAR(num_amount), "5"},
        {"a growth", grow, typeError, &VAR(num_amount), "1"},
        {"a gib counter", spawnGib, "unable to add a number to string", &VAR(depth_counter), "deep"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CaughtErrors caught;
        c.run();
        // The expected words are searched for inside the report, which may contain more around
        // them.
        EXPECT_NE(Fixture::LastError().find(c.message), std::string::npos) << Fixture::LastError();
        EXPECT_EQ(Text(m_Entity, *c.kept), c.text);
        EXPECT_EQ(Real(m_Entity, VAR(y)), 50) << "nothing moved";
        EXPECT_EQ(Real(m_Entity, VAR(image_angle)), 30);
        EXPECT_EQ(Real(m_Entity, VAR(image_yscale)), 2);
        // The text from one case must not reach the next: a speed still reading "fast" would stop
        // the gravity case with the wrong message.
        Set(m_Entity, VAR(num_vspeed), 0);
        Set(m_Entity, VAR(num_gravity), 0);
    }
}
