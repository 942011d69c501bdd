// The baby's fire breath: a wind-up, then one small fireball spat diagonally down ahead, its strength a
// third of the monster's level.
#include "game/monster/Baby.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Drives the breath through fsm_attack, which BabyAttackMachine advances. FireEntry prepares the
// wind-up, Fire waits for the release frame and calls Release once, then waits for the animation
// to end before returning to idle. The has_attacked flag separates the two waits, and image_index
// times the first.
static void FireEntry(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(ai_active), 0);
    Set(self, VAR(has_attacked), 0);
    Set(self, VAR(image_index), 0);
    const Value target = Get(self, VAR(my_target));
    if (!Equal(target.Real(), -4)) BabyFace(self, other, target);
    Set(self, VAR(fsm_anim), "ATTACK FIRE [INI]");
    Set(self, VAR(fsm_attack), "ATTACK FIRE [EXE]");
}

static void Release(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(has_attacked), 1);
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double scale = BabyReal(self, VAR(my_scale_mod));
    const double facing = BabyReal(self, VAR(is_facing));
    const double x = BabyReal(self, VAR(x));
    const double y = BabyReal(self, VAR(y));
    const Value fire = Call(BUILTIN(instance_create), self, other,
                            {x + facing * small * scale * scale * 0.9, y - small * scale * scale * 0.9,
                             Object::obj_fx_fire_001});
    Set(self, VAR(my_fx_fire), fire);
    const double height = GetGlobalReal(VAR(ROOM_GROUND)) - y;
    // A tenth of the height above the ground, at most 10: 50 up gives 5, and 100 or more gives 10.
    // It steepens the shot, turning 300 into 290 on the right and 240 into 250 on the left, where
    // 270 is straight down.
    const double angleMod = std::min(10.0, height * 0.1);
    Set(self, VAR(angle_mod), angleMod);

    // Stands when there is no monster to take a level from.
    Set(self, VAR(num_level), 1);
    const int32_t monster = BabyTarget(GetGlobal(VAR(ID_PLAYER)));
    if (monster >= 0 && Call(BUILTIN(instance_exists), self, other, {monster}).Truth())
        Set(self, VAR(num_level), GetOn(monster, VAR(num_level)).Real() * 0.333);
    const double n = BabyReal(self, VAR(num_level));
    // With whole monster levels the steps fall at 7 and 19, since 6 * 0.333 is 1.998 and 18 *
    // 0.333 is 5.994. The row below uses the same bounds and must change with them.
    const int32_t sound = !Less(n, 6) ? Sound::sfx_fireball_001 : !Less(n, 2) ? Sound::sfx_fireball_002 : Sound::sfx_fireball_003;
    const int32_t row = !Less(n, 6) ? 5 : !Less(n, 2) ? 6 : 7;
    Set(self, VAR(audio_id_fireball), CallScript(Script::scr_audio_play, self, other, {sound}));
    Call(BUILTIN(audio_sound_gain), self, other,
         {Get(self, VAR(audio_id_fireball)), GetGlobalAt(VAR(ARRAY_SFX), row, 1).Real() * 0.25, 0});
    Call(BUILTIN(audio_sound_pitch), self, other,
         {Get(self, VAR(audio_id_fireball)), Call(BUILTIN(random_range), self, other, {0.75, 1.5})});

    // The baby has no level of its own: its fireball grows from 1 towards 5 times over the first ten levels.
    const double size = facing * 0.4 * (1 + 4 * std::clamp(n + 1, 0.0, 10.0) / 10);
    const double attack = std::min(n + 1, 3.0);
    const double xscale = BabyReal(self, VAR(image_xscale));
    // Low height slows the shot, but not below a quarter of tiny before the final 0.75. With tiny
    // 40 and attack 2, a height of 10 gives 7.5 and a height of 100 gives 15.
    const double speed = std::max(tiny * 0.25, std::min(height * 0.5, tiny * 0.25 * attack)) * 0.75;
    const double direction = Equal(facing, 1) ? 300 - angleMod : 240 + angleMod;
    // Facing left, size is negative on both axes, which already turns the sprite by 180 degrees,
    // so 60 here matches a direction of 240.
    const double angle = Equal(facing, 1) ? 300 - angleMod : 60 + angleMod;
    const double depth = BabyReal(self, VAR(depth)) + 1;
    // Inside, self is the fireball and other the baby, so the baby's values are read beforehand.
    With(BabyTarget(fire), self, other, [&] {
        Set(self, VAR(direction), direction);
        Set(self, VAR(image_angle), angle);
        Set(self, VAR(image_xscale), size);
        Set(self, VAR(image_yscale), size);
        Set(self, VAR(num_attack), attack);
        Set(self, VAR(is_facing), xscale > 0 ? 1 : xscale < 0 ? -1 : 0);
        Set(self, VAR(speed), speed);
        Set(self, VAR(pause_speed), speed);
        Set(self, VAR(depth), depth);
        Set(self, VAR(my_size_mod), 0.3);
        Set(self, VAR(my_freq_mod), 10);
        Set(self, VAR(my_parent), Get(other, VAR(id)));
    });
}

static void Fire(CInstance*& self, CInstance*& other)
{
    if (!BabyOn(self, VAR(has_attacked)))
    {
        // Tests for 140 or later, as the animation may step past the exact frame.
        if (!Less(BabyReal(self, VAR(image_index)), 140)) Release(self, other);
        return;
    }
    if (!CallScript(Script::scr_is_animation_done, self, other).Truth()) return;
    Set(self, VAR(has_attacked), 0);
    Set(self, VAR(fsm_anim), BabyHolds(self, VAR(fsm_state), "JUMP") ? "JUMP [INI]" : "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}

void BabyAttackMachine(CInstance*& self, CInstance*& other)
{
    if (BabyIs(self, VAR(fsm_attack), "IDLE [INI]"))
        Set(self, VAR(fsm_attack), "IDLE [EXE]");
    else if (BabyIs(self, VAR(fsm_attack), "ATTACK FIRE [INI]"))
        FireEntry(self, other);
    // Not an else, so a breath just entered runs Fire in the same step; FireEntry's reset of
    // image_index keeps an old frame from releasing it at once.
    if (BabyIs(self, VAR(fsm_attack), "ATTACK FIRE [EXE]")) Fire(self, other);
}
