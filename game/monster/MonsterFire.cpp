// The fire breath: a wind-up, then one fireball spat diagonally down in front; it grows with the level and
// flies faster the higher the monster is. Breaths in one flight count towards the rain of fire.
#include "game/monster/Monster.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Nothing is paid and nothing is spat here. Health and fireball both belong to the release, so a
// breath cut short during its wind-up costs no health.
void MonsterFireEntry(CInstance*& self, CInstance*& other)
{
    // Breaths are counted only until achievement 8 is earned. One started on the ground sets the
    // count to 0, one started in the air adds 1, and the fifteenth in a row grants it.
    if (!CallScript(Script::scr_achievement_get, self, other, {8}).Truth())
    {
        if (MonsterOn(self, VAR(is_touching_ground)))
            SetGlobal(VAR(ACHIEVEMENT_RAIN), 0);
        else
        {
            const double rain = GetGlobalReal(VAR(ACHIEVEMENT_RAIN)) + 1;
            SetGlobal(VAR(ACHIEVEMENT_RAIN), rain);
            if (!Less(rain, 15)) CallScript(Script::scr_achievement_set, self, other, {8});
        }
    }
    if (!MonsterOn(self, VAR(first_attack))) Set(self, VAR(first_attack), 1);
    Set(self, VAR(timer_input_dash), 0);
    // On the ground the monster stops to breathe; in the air it drifts on.
    if (!MonsterHolds(self, VAR(fsm_action), "JUMP")) Set(self, VAR(num_hspeed_target), 0);
    // A cleared has_attacked makes MonsterFire wait for the release frame, and can_jump stays off
    // until that release.
    Set(self, VAR(has_attacked), 0);
    Set(self, VAR(can_jump), 0);
    // The release is timed on image_index, so a frame left over from the previous animation could
    // fire at once.
    Set(self, VAR(image_index), 0);
    MonsterSnarl(self, other);
    Set(self, VAR(fsm_anim), "ATTACK FIRE [INI]");
    Set(self, VAR(fsm_attack), "ATTACK FIRE [EXE]");
}

static void FireRelease(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(can_jump), 1);
    Set(self, VAR(has_attacked), 1);
    // The level is saved because the unlimited power-up raises num_level to 6 for this shot only.
    // The last line restores it, so a return added in between would leave the monster at the wrong
    // level.
    const Value oldLevel = Get(self, VAR(num_level));
    Set(self, VAR(old_num_level), oldLevel);
    if (!Greater(MonsterReal(self, VAR(timer_unlimited_attack_fire)), 0))
    {
        // With a cost of 4 at level 2 this takes 0.5 * 4 * 3 = 6 health. A rampage waives the cost
        // too, but without the raised level.
        if (!MonsterOn(self, VAR(is_rampaging)))
            CallScript(Script::scr_health_update, self, other,
                       {-0.5 * MonsterReal(self, VAR(num_health_cost_attack_fire)) *
                        (MonsterReal(self, VAR(num_level)) + 1)});
    }
    else
        Set(self, VAR(num_level), 6);

    const double level = MonsterReal(self, VAR(num_level));
    const int32_t sound = !Less(level, 6)   ? Sound::sfx_fireball_001
                          : !Less(level, 2) ? Sound::sfx_fireball_002
                                            : Sound::sfx_fireball_003;
    MonsterPlay(self, other, sound, 0.75, 1.5);
    const Value levelText = Call(BUILTIN(string), self, other, {Get(self, VAR(num_level))});
    Call(BUILTIN(show_debug_message), self, other,
         {(std::string("num_level: ") + (levelText.Text() != nullptr ? levelText.Text() : "")).c_str()});

    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double facing = MonsterReal(self, VAR(is_facing));
    const double x = MonsterReal(self, VAR(x));
    const double y = MonsterReal(self, VAR(y));
    const double height = GetGlobalReal(VAR(ROOM_GROUND)) - y;
    const Value fire =
        Call(BUILTIN(instance_create), self, other, {x + 1.15 * small * facing, y - 0.95 * small, Object::obj_fx_fire_001});
    Set(self, VAR(my_fx_fire), fire);
    // The correction grows by one degree per 10 units of height and stops at 10, reached 100 units
    // up.
    const double angleMod = std::min(10.0, height * 0.1);
    Set(self, VAR(angle_mod), angleMod);
    // Higher up the fireball falls more steeply.
    const bool right = Equal(facing, 1);
    // Directions run counter-clockwise with 270 straight down. Facing right gives 310 on the
    // ground and 300 from 100 units up; facing left mirrors that with 230 and 240.
    const double direction = (right ? 300 - angleMod : 240 + angleMod) + 10 * facing;
    // Facing left, the angle is the direction minus 180, because the negative size below flips
    // both axes, which is itself a half turn.
    const double angle = (right ? 300 - angleMod : 60 + angleMod) + 10 * facing;
    // Size follows the saved level, so the power-up's level 6 does not enlarge the fireball.
    const double size =
        0.4 * facing *
        CallScript(Script::scr_level_exe, self, other, {1, 8, MonsterReal(self, VAR(old_num_level)) + 1}).Real();
    // The cap is reached at level 4. It also limits the speed: with a ruler of 40, height 40 and
    // attack 3, the speed is min(20, 30) = 20, and never under 10.
    const double attack = std::min(level + 1, 5.0);
    const double xscale = MonsterReal(self, VAR(image_xscale));
    // Bounds applied in turn, as the language's clamp does, so a negative level cannot invert them.
    const double speed = std::max(tiny * 0.25, std::min(height * 0.5, tiny * 0.25 * attack));
    // Inside the block self is the fireball and other the monster, so values taken from the
    // monster are worked out beforehand.
    With(MonsterInstanceOf(fire), self, other, [&] {
        Set(self, VAR(direction), direction);
        Set(self, VAR(image_angle), angle);
        Set(self, VAR(image_xscale), size);
        Set(self, VAR(image_yscale), size);
        Set(self, VAR(num_attack), attack);
        Set(self, VAR(is_facing), xscale > 0 ? 1 : xscale < 0 ? -1 : 0);
        Set(self, VAR(speed), speed);
        Set(self, VAR(pause_speed), speed);
        Set(self, VAR(my_parent), Get(other, VAR(id)));
    });
    Set(self, VAR(num_level), Get(self, VAR(old_num_level)));
}

void MonsterFire(CInstance*& self, CInstance*& other)
{
    if (!MonsterOn(self, VAR(has_attacked)))
    {
        // The test is for frame 120 or later, since the animation may step over the exact frame.
        // has_attacked then keeps later steps from firing again.
        if (!Less(MonsterReal(self, VAR(image_index)), 120)) FireRelease(self, other);
        return;
    }
    if (!CallScript(Script::scr_is_animation_done, self, other).Truth()) return;
    Set(self, VAR(has_attacked), 0);
    // A monster still in the air goes back to its jump animation, not to standing.
    Set(self, VAR(fsm_anim), MonsterHolds(self, VAR(fsm_action), "JUMP") ? "JUMP [INI]" : "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}
