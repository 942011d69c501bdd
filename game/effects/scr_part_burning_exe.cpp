// One step of the owner's fire: a homing missile's fire turns black while the monster rampages; when the
// random wait runs out, flames and glow burst from the owner's rectangle (only while it is seen), and now
// and then a spark goes up into the foreground's shared spark system, capped by the effects level.
#include "game/effects/Effects.h"

#include <cmath>

using namespace Game;

// At global scope: the slot records the helper macros name are global.
static void Tint(CInstance*& self, CInstance*& other, double flame, double flameMid, double flameEnd, double glow,
                 bool additive)
{
    // The type handle is read only while its emitter exists, so an owner without this effect is
    // left alone.
    if (EmitterExists(self, other, VAR(part_burning_fg), VAR(part_burning_fg_emitter1)))
    {
        const Value t = Get(self, VAR(part_burning_fg_particle1));
        Call(BUILTIN(part_type_color3), self, other, {t, flame, flameMid, flameEnd});
        Call(BUILTIN(part_type_blend), self, other, {t, additive ? 1 : 0});
    }
    if (EmitterExists(self, other, VAR(part_burning_fg_glow), VAR(part_burning_fg_glow_emitter1)))
    {
        const Value t = Get(self, VAR(part_burning_fg_particle1_glow));
        Call(BUILTIN(part_type_color3), self, other, {t, glow, glow, glow});
        Call(BUILTIN(part_type_blend), self, other, {t, additive ? 1 : 0});
    }
}

static void FireBurst(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                      const VariableSlotRecord& emitter, const VariableSlotRecord& type,
                      const VariableSlotRecord& sizeMin, const VariableSlotRecord& sizeMax, double sizeChange,
                      const Value& distribution, double share)
{
    if (!EmitterExists(self, other, system, emitter)) return;
    Call(BUILTIN(part_type_size), self, other,
         {Get(self, type), Get(self, sizeMin), Get(self, sizeMax), GetReal(self, VAR(image_xscale)) * sizeChange, 0});
    RegionFromOwner(self, other, system, emitter, distribution);
    if (Get(self, VAR(visible)).Truth())
        Burst(self, other, system, emitter, type, std::ceil(GetReal(self, VAR(timer_is_burning_freq)) * share));
}

// One spark from the burning owner (other) into a foreground's system (self), below the level's cap.
static void Spark(CInstance*& self, CInstance*& other)
{
    const Value t = Get(self, VAR(part_sparks_particle1));
    // The type is the foreground's and is shared by the burning owners, so its look is set again
    // for each spark. Black needs blend 0, since drawing black additively adds nothing to the
    // picture.
    if (GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
    {
        Call(BUILTIN(part_type_blend), self, other, {t, 0});
        Call(BUILTIN(part_type_size), self, other, {t, 1, 1.5, 0, 0});
        Call(BUILTIN(part_type_scale), self, other, {t, 0.2, 0.5});
        Call(BUILTIN(part_type_color3), self, other, {t, 0, 0, 0});
    }
    else
    {
        Call(BUILTIN(part_type_blend), self, other, {t, 1});
        Call(BUILTIN(part_type_size), self, other, {t, 0.5, 1, 0, 0});
        Call(BUILTIN(part_type_scale), self, other, {t, 0.1, 0.25});
        Call(BUILTIN(part_type_color3), self, other, {t, 65535, 33023, 255});
        Call(BUILTIN(part_type_life), self, other, {t, 400, 800});
    }
    const Value system = Get(self, VAR(part_sparks));
    // The level is the cap: at 0 no count is below it and no spark is made; at 200 a spark is made
    // with 199 alive and refused with 200.
    if (!Less(Call(BUILTIN(part_particles_count), self, other, {system}).Real(), EffectsLevel(self, other, 0, 200, 500)))
        return;
    // The place comes from the burning owner's rectangle, while type and system come from self.
    // Limits are cut to whole numbers, so 10.8 to 20.9 draws from 10 to 20.
    const double x = Call(BUILTIN(irandom_range), self, other,
                          {std::trunc(GetReal(other, VAR(part_fx_region_left))),
                           std::trunc(GetReal(other, VAR(part_fx_region_right)))})
                         .Real();
    const double y = Call(BUILTIN(irandom_range), self, other,
                          {std::trunc(GetReal(other, VAR(part_fx_region_top))),
                           std::trunc(GetReal(other, VAR(part_fx_region_bottom)))})
                         .Real();
    Call(BUILTIN(part_particles_create), self, other, {system, x, y, t, 1});
}

GAME_SCRIPT(scr_part_burning_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(is_burning)).Truth()) return result;
    const double object = GetReal(self, VAR(object_index));
    if (Equal(object, Object::obj_magic_homing_001))
    {
        // Set anew on each burning step before the rampage test, so the usual yellow, orange and
        // red return once the rampage ends.
        Tint(self, other, 65535, 4235519, 255, 255, true);
        const Value player = GetGlobal(VAR(ID_PLAYER));
        // A player id that is no number or is negative becomes TARGET_NOONE. Inside, self is the
        // player and other the missile, so Tint takes them swapped; otherwise it would look for
        // the fire on the player.
        With(player.IsNumber() && player.Real() >= 0 ? ToIndex(player.Real()) : TARGET_NOONE, self, other, [&] {
            if (Get(self, VAR(is_rampaging)).Truth()) Tint(other, self, 0, 0, 0, 0, false);
        });
    }
    trace.Line(2);
    const double wait = GetReal(self, VAR(timer_is_burning));
    if (Greater(wait, 0))
    {
        // These three objects count whole steps whatever the effects level; for others a wait of 3
        // lasts 3 steps at 1, 12 at 0.25 and about 30 at 0.1.
        const bool steady = Equal(object, Object::obj_fx_fire_001) || Equal(object, Object::obj_magic_ice_001) ||
                            Equal(object, Object::obj_magic_homing_001);
        Set(self, VAR(timer_is_burning), wait - (steady ? 1 : EffectsLevel(self, other, 0.1, 0.25, 1)));
        return result;
    }
    trace.Line(3);
    Set(self, VAR(timer_is_burning),
        Call(BUILTIN(irandom_range), self, other, {1, std::trunc(GetReal(self, VAR(timer_is_burning_init)))}));
    FireBurst(self, other, VAR(part_burning_fg), VAR(part_burning_fg_emitter1), VAR(part_burning_fg_particle1),
              VAR(part_fx_size_min), VAR(part_fx_size_max), 0.001, MostlyGaussian(self, other), 0.5);
    FireBurst(self, other, VAR(part_burning_fg_glow), VAR(part_burning_fg_glow_emitter1),
              VAR(part_burning_fg_particle1_glow), VAR(part_fx_size_min_glow), VAR(part_fx_size_max_glow), -0.002,
              Effects::PS_DISTR_LINEAR, 0.2);
    trace.Line(4);
    // irandom includes both ends, so 25 of 101 results pass, about one in four. The roll comes
    // only on a step whose wait has run out, and a hidden owner still gets it.
    if (!Greater(Call(BUILTIN(irandom), self, other, {100}).Real(), 24))
        With(Object::obj_fg_draw_001, self, other, [&] {
            // With makes the foreground self and the burning owner other, the order Spark expects.
            if (Get(self, VAR(has_spawned)).Truth() && SystemExists(self, other, VAR(part_sparks))) Spark(self, other);
        });
    return result;
}
