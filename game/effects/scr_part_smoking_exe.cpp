// One step of the owner's smoke: grey normally and black while the monster rampages; a burst from the
// owner's emission rectangle each time the random wait runs out, the wait running slower on lower effects
// levels. An unseen owner puffs only one burst in four.
#include "game/effects/Smoke.h"

#include <cmath>

using namespace Game;

// At global scope: the slot records the helper macros name are global.
static void Colour(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                   const VariableSlotRecord& emitter, const VariableSlotRecord& type, double a, double b, double c)
{
    // A missing emitter counts as a missing effect, and the type is then left alone.
    if (EmitterExists(self, other, system, emitter))
        Call(BUILTIN(part_type_color3), self, other, {Get(self, type), a, b, c});
}

// The count is the share of timer_is_smoking_freq rounded up, so a small positive product still
// gives one particle: 25 gives 3 at 0.1 and 1 at 0.01.
static void SmokeBurst(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                       const VariableSlotRecord& emitter, const VariableSlotRecord& type, double sizeChange,
                       double share)
{
    if (!EmitterExists(self, other, system, emitter)) return;
    const Value t = Get(self, type);
    Call(BUILTIN(part_type_size), self, other,
         {t, Get(self, VAR(part_fx_size_min)), Get(self, VAR(part_fx_size_max)), sizeChange, 0});
    Call(BUILTIN(part_type_speed), self, other, {t, 1, 2, -0.001, 0});
    Call(BUILTIN(part_type_gravity), self, other, {t, 0.001, 270});
    RegionFromOwner(self, other, system, emitter, MostlyGaussian(self, other));
    // irandom(3) yields 0 to 3 inclusive, hence one in four; the roll is made only for an unseen
    // owner.
    if (Get(self, VAR(visible)).Truth() || Equal(Call(BUILTIN(irandom), self, other, {3}).Real(), 3))
        Burst(self, other, system, emitter, type, std::ceil(GetReal(self, VAR(timer_is_smoking_freq)) * share));
}

GAME_SCRIPT(scr_part_smoking_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(is_smoking)).Truth()) return result;
    // Grey is set again on each smoking step before the rampage check, so the smoke turns back
    // once the rampage ends.
    Colour(self, other, VAR(part_smoking_bg), VAR(part_smoking_bg_emitter1), VAR(part_smoking_bg_particle1),
           Smoke::DARK, Smoke::DARK, 0);
    Colour(self, other, VAR(part_smoking_fg), VAR(part_smoking_fg_emitter1), VAR(part_smoking_fg_particle1),
           Smoke::LIGHT, Smoke::DARK, Smoke::DARK);
    trace.Line(2);
    const Value player = GetGlobal(VAR(ID_PLAYER));
    // Inside the block self is the player and other the smoking owner, hence the swapped arguments
    // to Colour. An id that is negative or no number selects nobody.
    With(player.IsNumber() && player.Real() >= 0 ? ToIndex(player.Real()) : TARGET_NOONE, self, other, [&] {
        // Leaves only this block; the countdown below still runs.
        if (!Get(self, VAR(is_rampaging)).Truth()) return;
        Colour(other, self, VAR(part_smoking_bg), VAR(part_smoking_bg_emitter1), VAR(part_smoking_bg_particle1), 0,
               0, 0);
        Colour(other, self, VAR(part_smoking_fg), VAR(part_smoking_fg_emitter1), VAR(part_smoking_fg_particle1), 0,
               0, 0);
    });
    trace.Line(3);
    const double wait = GetReal(self, VAR(timer_is_smoking));
    if (Greater(wait, 0))
    {
        // A wait of 10 lasts 10 steps at a fall of 1 and 40 at 0.25. The burst comes on the step
        // after the wait runs out.
        const double fall = Equal(GetReal(self, VAR(object_index)), Object::obj_fx_fire_001)
                                ? 1
                                : EffectsLevel(self, other, 0.1, 0.25, 1);
        Set(self, VAR(timer_is_smoking), wait - fall);
        return result;
    }
    trace.Line(4);
    // One timer serves both layers, so they puff together; the next wait is a whole number from 1
    // to the truncated timer_is_smoking_init.
    Set(self, VAR(timer_is_smoking),
        Call(BUILTIN(irandom_range), self, other, {1, std::trunc(GetReal(self, VAR(timer_is_smoking_init)))}));
    SmokeBurst(self, other, VAR(part_smoking_bg), VAR(part_smoking_bg_emitter1), VAR(part_smoking_bg_particle1),
               0.001, 0.1);
    SmokeBurst(self, other, VAR(part_smoking_fg), VAR(part_smoking_fg_emitter1), VAR(part_smoking_fg_particle1),
               -0.002, 0.01);
    return result;
}
