// The twelve ready-made effects, run on two particle systems of their own (one behind and one in front of
// what the game draws) with particle types made on the first effect.
#pragma once

#include <cstdint>

constexpr int32_t EFFECT_TYPE_COUNT = 35;
constexpr float EFFECT_DEPTH_BELOW = 100000.0f;
constexpr float EFFECT_DEPTH_ABOVE = -100000.0f;

// Kinds 0 explosion to 11 snow; size 0 small, 2 large, anything else medium; colour an engine colour.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
// Empties both systems; every room start calls it.
void Effect_Clear();
// All particle types were freed: the effect types are made again by the next effect.
void Effect_TypesFreed();
// All particle systems were freed: the effect systems are made again by the next effect.
void Effect_SystemsFreed();
// One particle type or system was destroyed: when it was one of the effects', the next effect makes its own
// again rather than use whatever the game makes in that slot.
void Effect_TypeDestroyed(int32_t type);
void Effect_SystemDestroyed(int32_t system);
// The systems' handles (-1 before the first effect) and the effect types.
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
int32_t Effect_Type(int32_t index);
// The factor that keeps effects at their speed in rooms faster than 30 steps a second.
double Effect_SpeedFactor();

// What the effects read of the room being played and of the measured frame rate, which the modules above keep:
// set once at start-up (Run_InstallBaseHooks). Unset, there is no room and no measured rate.
struct EffectHooks
{
    // False between rooms; otherwise the room's speed, width and height.
    bool (*Room)(int32_t* speed, float* width, float* height) = nullptr;
    int32_t (*MeasuredFps)() = nullptr;
};
extern EffectHooks g_EffectHooks;
