// What the particle effects of the entities share: a new system with its one emitter, the member that
// freezes or hides an owner's systems with the game's pause and the owner's visibility, the member that
// destroys them with their types, and the effects level that thins them out.
#pragma once

#include "game/Game.h"

#include <initializer_list>

namespace Effects
{
// Engine constants the effects pass by value.
constexpr int32_t PT_SHAPE_DISK = 1;
constexpr int32_t PT_SHAPE_LINE = 3;
constexpr int32_t PS_SHAPE_RECTANGLE = 0;
constexpr int32_t PS_SHAPE_ELLIPSE = 1;
constexpr int32_t PS_DISTR_LINEAR = 0;
constexpr int32_t PS_DISTR_GAUSSIAN = 1;

constexpr int32_t WHITE = 16777215;
} // namespace Effects

// At global scope: the slot records the helper macros name are global.
using SystemList = std::initializer_list<const VariableSlotRecord*>;

inline bool SystemExists(CInstance*& self, CInstance*& other, const VariableSlotRecord& system)
{
    return Game::Call(BUILTIN(part_system_exists), self, other, {Game::Get(self, system)}).Truth();
}

inline bool EmitterExists(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                          const VariableSlotRecord& emitter)
{
    return Game::Call(BUILTIN(part_emitter_exists), self, other, {Game::Get(self, system), Game::Get(self, emitter)})
        .Truth();
}

// A new system with its first emitter, at a depth relative to nothing (the caller passes the final depth).
inline void NewSystem(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                      const VariableSlotRecord& emitter, double depth)
{
    using namespace Game;
    Set(self, system, Call(BUILTIN(part_system_create), self, other));
    Set(self, emitter, Call(BUILTIN(part_emitter_create), self, other, {Get(self, system)}));
    Call(BUILTIN(part_system_depth), self, other, {Get(self, system), depth});
}

// A particle type's settings, in the order the effects set them.
struct ParticleSpec
{
    int32_t sprite; // -1: drawn with the shape instead
    bool animate, stretch, randomFrame;
    int32_t shape;
    double size[4];
    int32_t colours; // 1 or 3 of colour[]
    double colour[3];
    int32_t alphas; // 1 or 3 of alpha[]
    double alpha[3];
    double speed[4], direction[4], gravity[2], orientation[4];
    bool relative, additive;
    double life[2];
};

// A new particle type with the settings and the scale given (scales are drawn by the caller, once per owner).
inline Game::Value NewParticle(CInstance*& self, CInstance*& other, const ParticleSpec& p, double xScale,
                               double yScale)
{
    using namespace Game;
    const Value t = Call(BUILTIN(part_type_create), self, other);
    if (p.sprite >= 0)
        Call(BUILTIN(part_type_sprite), self, other, {t, p.sprite, p.animate ? 1 : 0, p.stretch ? 1 : 0,
                                                       p.randomFrame ? 1 : 0});
    else
        Call(BUILTIN(part_type_shape), self, other, {t, p.shape});
    Call(BUILTIN(part_type_size), self, other, {t, p.size[0], p.size[1], p.size[2], p.size[3]});
    Call(BUILTIN(part_type_scale), self, other, {t, xScale, yScale});
    if (p.colours == 1)
        Call(BUILTIN(part_type_color1), self, other, {t, p.colour[0]});
    else
        Call(BUILTIN(part_type_color3), self, other, {t, p.colour[0], p.colour[1], p.colour[2]});
    if (p.alphas == 1)
        Call(BUILTIN(part_type_alpha1), self, other, {t, p.alpha[0]});
    else
        Call(BUILTIN(part_type_alpha3), self, other, {t, p.alpha[0], p.alpha[1], p.alpha[2]});
    Call(BUILTIN(part_type_speed), self, other, {t, p.speed[0], p.speed[1], p.speed[2], p.speed[3]});
    Call(BUILTIN(part_type_direction), self, other,
         {t, p.direction[0], p.direction[1], p.direction[2], p.direction[3]});
    Call(BUILTIN(part_type_gravity), self, other, {t, p.gravity[0], p.gravity[1]});
    Call(BUILTIN(part_type_orientation), self, other,
         {t, p.orientation[0], p.orientation[1], p.orientation[2], p.orientation[3], p.relative ? 1 : 0});
    Call(BUILTIN(part_type_blend), self, other, {t, p.additive ? 1 : 0});
    Call(BUILTIN(part_type_life), self, other, {t, p.life[0], p.life[1]});
    return t;
}

inline double RandomRange(CInstance*& self, CInstance*& other, double low, double high)
{
    return Game::Call(BUILTIN(random_range), self, other, {low, high}).Real();
}

// The emission rectangle the owner keeps, with the distribution the bursts use.
inline void RegionFromOwner(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                            const VariableSlotRecord& emitter, const Game::Value& distribution)
{
    using namespace Game;
    Call(BUILTIN(part_emitter_region), self, other,
         {Get(self, system), Get(self, emitter), Get(self, VAR(part_fx_region_left)),
          Get(self, VAR(part_fx_region_right)), Get(self, VAR(part_fx_region_top)),
          Get(self, VAR(part_fx_region_bottom)), Effects::PS_SHAPE_RECTANGLE, distribution});
}

// Gaussian three times in four.
inline Game::Value MostlyGaussian(CInstance*& self, CInstance*& other)
{
    using namespace Effects;
    return Game::Call(BUILTIN(choose), self, other,
                      {PS_DISTR_LINEAR, PS_DISTR_GAUSSIAN, PS_DISTR_GAUSSIAN, PS_DISTR_GAUSSIAN});
}

inline void Burst(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                  const VariableSlotRecord& emitter, const VariableSlotRecord& type, double number)
{
    using namespace Game;
    Call(BUILTIN(part_emitter_burst), self, other, {Get(self, system), Get(self, emitter), Get(self, type), number});
}

// The value of the current effects level ("LOW", "MED", "HIGH"), left in the running instance's
// effects_value too.
inline double EffectsLevel(CInstance*& self, CInstance*& other, double low, double med, double high)
{
    return Game::CallScript(Script::scr_options_graphics_effects, self, other, {low, med, high}).Real();
}

// A pause freezes the particles where they are; an invisible owner's are hidden; both come back only on a
// step in which the game runs and the owner is seen.
inline void PauseSystems(CInstance*& self, CInstance*& other, SystemList systems)
{
    using namespace Game;
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    const bool paused = GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth();
    const bool visible = Get(self, VAR(visible)).Truth();
    if (paused)
        for (const VariableSlotRecord* system : systems)
            if (SystemExists(self, other, *system))
                Call(BUILTIN(part_system_automatic_update), self, other, {Get(self, *system), 0});
    if (!visible)
        for (const VariableSlotRecord* system : systems)
            if (SystemExists(self, other, *system))
                Call(BUILTIN(part_system_automatic_draw), self, other, {Get(self, *system), 0});
    if (!paused && visible)
        for (const VariableSlotRecord* system : systems)
            if (SystemExists(self, other, *system))
            {
                Call(BUILTIN(part_system_automatic_update), self, other, {Get(self, *system), 1});
                Call(BUILTIN(part_system_automatic_draw), self, other, {Get(self, *system), 1});
            }
}

// A system of the owner and the particle type made with it in the same init.
struct OwnedSystem
{
    const VariableSlotRecord* system;
    const VariableSlotRecord* type;
};

// Each system that exists goes, and the type made with it: a type belongs to its owner alone, so one left
// behind would stay allocated for the rest of the run, one more for every entity of every stage.
inline void DestroySystems(CInstance*& self, CInstance*& other, std::initializer_list<OwnedSystem> systems)
{
    using namespace Game;
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    for (const OwnedSystem& owned : systems)
    {
        if (!SystemExists(self, other, *owned.system)) continue;
        Call(BUILTIN(part_system_destroy), self, other, {Get(self, *owned.system)});
        const Value type = Get(self, *owned.type);
        if (Call(BUILTIN(part_type_exists), self, other, {type}).Truth())
            Call(BUILTIN(part_type_destroy), self, other, {type});
    }
}
