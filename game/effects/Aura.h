// The three bonus auras (damage, defence, both) differ only in their colours, their condition and their
// variable names: one routine serves all three from a table of those.
#pragma once

#include "game/effects/Effects.h"

#include <cmath>

// Runs a particle aura around an entity from a table of variable slots. AuraInit creates the
// system, emitter and particle type and keeps their handles on the owner. AuraExe is the step: it
// compares the global damage and defence modifiers with the table, counts the wait down and bursts
// particles over the owner's rectangle. At game over it calls AuraDel, which destroys what
// AuraInit made.
struct AuraFamily
{
    // These point at slot records, not values; the routines look them up on the instance they are
    // given. waitBound is the upper limit for drawing the next wait.
    const VariableSlotRecord *flag, *waitBound, *wait, *strength, *scratch, *system, *emitter, *type;
    double colour[3];
    // Which bonuses show this aura: damage raised, defence lowered.
    bool damage, defence;
};

// At global scope: the slot records the helper macros name are global.
inline const AuraFamily& DamageAura()
{
    static const AuraFamily family{&VAR(has_damage_increase),     &VAR(timer_damage_increase_init),
                                   &VAR(timer_damage_increase),   &VAR(timer_damage_increase_freq),
                                   &VAR(timer_damage_mod),        &VAR(part_damage_increase),
                                   &VAR(part_damage_increase_emitter1), &VAR(part_damage_increase_particle1),
                                   {16711935, 180 + 180 * 65536.0, 8388736}, true, false};
    return family;
}

inline const AuraFamily& DefenceAura()
{
    static const AuraFamily family{&VAR(has_defense_increase),     &VAR(timer_defense_increase_init),
                                   &VAR(timer_defense_increase),   &VAR(timer_defense_increase_freq),
                                   &VAR(timer_defense_mod),        &VAR(part_defense_increase),
                                   &VAR(part_defense_increase_emitter1), &VAR(part_defense_increase_particle1),
                                   {65280, 180 * 256.0, 32768}, false, true};
    return family;
}

inline const AuraFamily& BothAura()
{
    // Shares timer_defense_mod with DefenceAura as scratch. AuraExe writes that slot before
    // reading it in the same call, so nothing has to survive there between steps.
    static const AuraFamily family{&VAR(has_damage_defense),     &VAR(timer_damage_defense_init),
                                   &VAR(timer_damage_defense),   &VAR(timer_damage_defense_freq),
                                   &VAR(timer_defense_mod),      &VAR(part_damage_defense),
                                   &VAR(part_damage_defense_emitter1), &VAR(part_damage_defense_particle1),
                                   {16711680, 180 * 65536.0, 8388608}, true, true};
    return family;
}

// Call it once per owner: a second call would overwrite the system and type handles without
// destroying what they name.
inline void AuraInit(CInstance*& self, CInstance*& other, int32_t argumentCount, RValue** arguments,
                     const AuraFamily& f)
{
    using namespace Game;
    Set(self, *f.flag, Argument(argumentCount, arguments, 0));
    Set(self, *f.waitBound, Argument(argumentCount, arguments, 1));
    Set(self, *f.wait, Argument(argumentCount, arguments, 2));
    NewSystem(self, other, *f.system, *f.emitter, GetReal(self, VAR(depth)) - 1);
    const ParticleSpec spec{-1, false, false, false, Effects::PT_SHAPE_DISK, {0.025, 0.25, -0.01, 0}, 3,
                            {f.colour[0], f.colour[1], f.colour[2]}, 3, {1, 1, 1}, {0.4, 1.5, 0.1, 0},
                            {90, 90, 0, 0}, {0, 270}, {0, 0, 0, 0}, true, true, {10, 30}};
    Set(self, *f.type, NewParticle(self, other, spec, 1, 1));
}

// The aura's system goes while its owner may live on: the handle is cleared, so that a system another
// instance makes later in the same slot is never taken for this one.
inline void AuraDel(CInstance*& self, CInstance*& other, const AuraFamily& f)
{
    using namespace Game;
    // DestroySystems makes the same test, but without this one an owner not yet spawned would
    // still have its handle cleared below, and its system could no longer be reached.
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    DestroySystems(self, other, {{f.system, f.type}});
    Set(self, *f.system, -1);
}

inline void AuraExe(CInstance*& self, CInstance*& other, int32_t argumentCount, RValue** arguments,
                    const AuraFamily& f)
{
    using namespace Game;
    const double damage = GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD));
    const double defence = GetGlobalReal(VAR(GAMEPLAY_NUM_DEFENSE_MOD));
    // A modifier the table does not claim must equal 1, so the families exclude each other: damage
    // 1.5 with defence 1 shows DamageAura, damage 1.5 with defence 0.8 only BothAura.
    const bool damageShown = f.damage ? Greater(damage, 1) : Equal(damage, 1);
    const bool defenceShown = f.defence ? Less(defence, 1) : Equal(defence, 1);
    if (Get(self, VAR(visible)).Truth() && damageShown && defenceShown)
    {
        const Value left = Argument(argumentCount, arguments, 0), right = Argument(argumentCount, arguments, 1);
        const Value top = Argument(argumentCount, arguments, 2), bottom = Argument(argumentCount, arguments, 3);
        Set(self, VAR(part_fx_region_left), left);
        Set(self, VAR(part_fx_region_right), right);
        Set(self, VAR(part_fx_region_top), top);
        Set(self, VAR(part_fx_region_bottom), bottom);
        // The distance from (left, right) to (top, bottom), in that argument order.
        Set(self, *f.scratch, Call(BUILTIN(point_distance), self, other, {left, right, top, bottom}).Real() * 0.0001);
        Set(self, *f.waitBound, 0);
        const double m = GetReal(self, *f.scratch);
        // The sixth power is tiny for short distances: 707 gives 0.0707 and then about
        // 0.000000125, which the ceil in the burst lifts to one particle. A distance of 20000
        // gives 64 and so 7.
        Set(self, *f.strength, m * m * m * m * m * m);
        const double wait = GetReal(self, *f.wait);
        // The level sets the pace: a wait of 1 lasts one step at 1, four at 0.25 and about ten at
        // 0.1.
        if (Greater(wait, 0))
            Set(self, *f.wait, wait - EffectsLevel(self, other, 0.1, 0.25, 1));
        else
        {
            Set(self, *f.wait,
                Call(BUILTIN(irandom_range), self, other, {1, std::trunc(GetReal(self, *f.waitBound))}));
            if (EmitterExists(self, other, *f.system, *f.emitter))
            {
                RegionFromOwner(self, other, *f.system, *f.emitter, MostlyGaussian(self, other));
                Burst(self, other, *f.system, *f.emitter, *f.type, std::ceil(GetReal(self, *f.strength) * 0.1));
            }
        }
    }
    // Stands outside the visibility test, so a hidden owner's aura is removed too.
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth()) AuraDel(self, other, f);
}
