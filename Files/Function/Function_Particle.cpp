// The particle and effect built-ins: thin wrappers that read their arguments as numbers and call the
// particle module and the effects, which ignore invalid handles.
#include "Files/Base/Code_Function.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"

#include <cmath>
#include <iterator>

namespace
{
// Arguments are numbers without a type check; one the caller did not pass, or one that is no number,
// reads as 0.
double Real(int32_t argc, const RValue* args, int32_t i)
{
    // The bound is tested before args[i] is touched, so a call with fewer arguments than a
    // built-in reads never looks past the end of the array.
    if (i >= argc) return 0.0;
    switch (args[i].Kind())
    {
    // A bool keeps its value in the same double as a real, so both share one read.
    case VALUE_REAL:
    case VALUE_BOOL:
        return args[i].val;
    case VALUE_INT32:
        return double(args[i].v32);
    // A 64-bit integer beyond 2^53 may lose its low bits in a double; Colour takes such values by
    // a path of its own for that reason.
    case VALUE_INT64:
        return double(args[i].v64);
    // A text is not parsed: "12" reads as 0, not as 12.
    default:
        return 0.0;
    }
}

// Handles, counts, shapes, kinds, sizes and colours: the nearest whole number, halves to even.
int32_t Int(int32_t argc, const RValue* args, int32_t i)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double v = std::nearbyint(Real(argc, args, i));
    // The test is negated so that NaN, which fails every comparison, enters here too and leaves as
    // 0, while -3e9 leaves as INT32_MIN. Both must be caught before the cast below, which is
    // undefined for a double outside the int32 range.
    if (!(v >= -2147483648.0)) return v < 0 ? INT32_MIN : 0;
    return v > 2147483647.0 ? INT32_MAX : int32_t(v);
}

// Handles of types, systems, emitters and sprites, and effect kinds: a real that is no number, and a value that
// holds no number (a text, undefined, an array, one not passed), names none.
int32_t Handle(int32_t argc, const RValue* args, int32_t i)
{
    // A missing argument must not fall through to Int, which would turn it into 0, a number that
    // could name something.
    if (i >= argc) return -1;
    switch (args[i].Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
        // NaN is sorted out first because Int would answer 0 for it. Other numbers round and clamp
        // as in Int: 2.5 names handle 2, and an infinity ends at a limit of the int32 range.
        return std::isnan(Real(argc, args, i)) ? -1 : Int(argc, args, i);
    default:
        return -1;
    }
}

// Colours by their low 32 bits, as the drawing built-ins take them: one with alpha bits above its 24 colour
// bits (as the pixel reads answer) keeps its colour. No number reads as black.
int32_t Colour(int32_t argc, const RValue* args, int32_t i)
{
    // The low bits are taken straight from the integer, without the detour through a double.
    // 0xFF0000FF keeps its colour bits 0x0000FF; Int would clamp it to 0x7FFFFFFF, whose colour
    // bits are 0xFFFFFF.
    if (i < argc && args[i].Kind() == VALUE_INT64) return int32_t(uint32_t(uint64_t(args[i].v64)));
    const double v = std::nearbyint(Real(argc, args, i));
    // Only values that fit an int64 may reach the cast below, and NaN fails the test as well. The
    // lower limit itself is shut out without harm, since its low 32 bits are 0 anyway.
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    // Going through int64 first keeps negative reals defined: -1 becomes 0xFFFFFFFF, where a
    // direct cast of a negative double to an unsigned type would be undefined.
    return int32_t(uint32_t(uint64_t(int64_t(v))));
}

// Nothing is rounded to a whole number or checked here, so a NaN or an infinity reaches the
// particle module as it is.
float Float(int32_t argc, const RValue* args, int32_t i)
{
    return float(Real(argc, args, i));
}

// The threshold itself counts as true: 0.5 is true, 0.49 false. Negative numbers, NaN and missing
// arguments are false. The Flag of the physics built-ins differs at exactly 0.5, which it takes as
// false.
bool Flag(int32_t argc, const RValue* args, int32_t i)
{
    return Real(argc, args, i) >= 0.5;
}

// Used by the built-ins that have something to return; the others leave the result as their caller
// set it up. Handles and counts go back as reals, and a double holds every int32 exactly.
void Answer(RValue* result, double value)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = value;
}

// The two instance parameters have no names because no built-in here uses them. The names result,
// argc and args are fixed: the short macros below expand to them and so work only inside such a
// body.
#define BUILTIN(name) void name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
#define I(n) Int(argc, args, n)
#define H(n) Handle(argc, args, n)
#define C(n) Colour(argc, args, n)
#define F(n) Float(argc, args, n)
#define B(n) Flag(argc, args, n)

BUILTIN(F_PartTypeCreate)
{
    (void)argc, (void)args;
    // The new handle is the script's only way to name the type later; it comes back in as argument
    // 0 of the other part_type calls.
    Answer(result, ParticleType_Create());
}
BUILTIN(F_PartTypeDestroy)
{
    (void)result;
    ParticleType_Destroy(H(0));
}
BUILTIN(F_PartTypeExists)
{
    // Without an argument the handle is -1, so the question is asked about no type rather than
    // about type 0.
    Answer(result, ParticleType_Exists(H(0)) ? 1 : 0);
}
BUILTIN(F_PartTypeClear)
{
    (void)result;
    ParticleType_Clear(H(0));
}
BUILTIN(F_PartTypeShape)
{
    (void)result;
    ParticleType_SetShape(H(0), I(1));
}
BUILTIN(F_PartTypeSprite)
{
    (void)result;
    // The sprite is read as a handle like the type, so undefined passes -1 and not sprite 0.
    ParticleType_SetSprite(H(0), H(1), B(2), B(3), B(4));
}
BUILTIN(F_PartTypeSize)
{
    (void)result;
    ParticleType_SetSize(H(0), F(1), F(2), F(3), F(4));
}
BUILTIN(F_PartTypeScale)
{
    (void)result;
    ParticleType_SetScale(H(0), F(1), F(2));
}
BUILTIN(F_PartTypeLife)
{
    (void)result;
    ParticleType_SetLife(H(0), I(1), I(2));
}
BUILTIN(F_PartTypeStep)
{
    (void)result;
    // The number reads through Int and the second type through Handle: a call that leaves out both
    // passes 0 and -1, so no type is named by accident.
    ParticleType_SetStep(H(0), I(1), H(2));
}
BUILTIN(F_PartTypeDeath)
{
    (void)result;
    ParticleType_SetDeath(H(0), I(1), H(2));
}
BUILTIN(F_PartTypeSpeed)
{
    (void)result;
    ParticleType_SetSpeed(H(0), F(1), F(2), F(3), F(4));
}
BUILTIN(F_PartTypeDirection)
{
    (void)result;
    ParticleType_SetDirection(H(0), F(1), F(2), F(3), F(4));
}
BUILTIN(F_PartTypeOrientation)
{
    (void)result;
    ParticleType_SetOrientation(H(0), F(1), F(2), F(3), F(4), B(5));
}
BUILTIN(F_PartTypeGravity)
{
    (void)result;
    ParticleType_SetGravity(H(0), F(1), F(2));
}
BUILTIN(F_PartTypeColourMix)
{
    (void)result;
    ParticleType_SetColourMix(H(0), C(1), C(2));
}
BUILTIN(F_PartTypeColourRGB)
{
    (void)result;
    // These are single channel values, not packed colours, so they read through Int: 300 arrives
    // as 300, and any limit to a channel's range is left to the particle module.
    ParticleType_SetColourRGB(H(0), I(1), I(2), I(3), I(4), I(5), I(6));
}
BUILTIN(F_PartTypeColourHSV)
{
    (void)result;
    ParticleType_SetColourHSV(H(0), I(1), I(2), I(3), I(4), I(5), I(6));
}
BUILTIN(F_PartTypeColour1)
{
    (void)result;
    ParticleType_SetColour1(H(0), C(1));
}
BUILTIN(F_PartTypeColour2)
{
    (void)result;
    ParticleType_SetColour2(H(0), C(1), C(2));
}
BUILTIN(F_PartTypeColour3)
{
    (void)result;
    ParticleType_SetColour3(H(0), C(1), C(2), C(3));
}
BUILTIN(F_PartTypeAlpha1)
{
    (void)result;
    ParticleType_SetAlpha1(H(0), F(1));
}
BUILTIN(F_PartTypeAlpha2)
{
    (void)result;
    ParticleType_SetAlpha2(H(0), F(1), F(2));
}
BUILTIN(F_PartTypeAlpha3)
{
    (void)result;
    ParticleType_SetAlpha3(H(0), F(1), F(2), F(3));
}
BUILTIN(F_PartTypeBlend)
{
    (void)result;
    ParticleType_SetBlend(H(0), B(1));
}
BUILTIN(F_PartSystemCreate)
{
    (void)argc, (void)args;
    Answer(result, ParticleSystem_Create());
}
BUILTIN(F_PartSystemDestroy)
{
    (void)result;
    ParticleSystem_Destroy(H(0));
}
BUILTIN(F_PartSystemExists)
{
    Answer(result, ParticleSystem_Exists(H(0)) ? 1 : 0);
}
BUILTIN(F_PartSystemClear)
{
    (void)result;
    ParticleSystem_Clear(H(0));
}
BUILTIN(F_PartSystemDrawOrder)
{
    (void)result;
    ParticleSystem_SetDrawOrder(H(0), B(1));
}
BUILTIN(F_PartSystemDepth)
{
    (void)result;
    // The depth keeps its fraction but has only a float's precision: whole numbers are exact up to
    // 2^24, and 16777217 becomes 16777216.
    ParticleSystem_SetDepth(H(0), F(1));
}
BUILTIN(F_PartSystemPosition)
{
    (void)result;
    ParticleSystem_SetPosition(H(0), F(1), F(2));
}
BUILTIN(F_PartSystemAutomaticUpdate)
{
    (void)result;
    ParticleSystem_SetAutomaticUpdate(H(0), B(1));
}
BUILTIN(F_PartSystemAutomaticDraw)
{
    (void)result;
    ParticleSystem_SetAutomaticDraw(H(0), B(1));
}
BUILTIN(F_PartSystemUpdate)
{
    (void)result;
    ParticleSystem_Update(H(0));
}
BUILTIN(F_PartSystemDrawit)
{
    (void)result;
    ParticleSystem_Draw(H(0));
}
BUILTIN(F_PartParticlesCreate)
{
    (void)result;
    Particles_Create(H(0), F(1), F(2), H(3), I(4));
}
BUILTIN(F_PartParticlesCreateColour)
{
    (void)result;
    // The colour stands before the number here, so the number is argument 5, not 4 as in the call
    // without a colour.
    Particles_CreateColour(H(0), F(1), F(2), H(3), C(4), I(5));
}
BUILTIN(F_PartParticlesClear)
{
    (void)result;
    Particles_Clear(H(0));
}
BUILTIN(F_PartParticlesCount)
{
    Answer(result, Particles_Count(H(0)));
}
BUILTIN(F_PartEmitterCreate)
{
    // The argument is the system that is to own the emitter. The other emitter calls need that
    // system again as argument 0, with the emitter's own handle, where they take one, as argument
    // 1.
    Answer(result, Emitter_Create(H(0)));
}
BUILTIN(F_PartEmitterDestroy)
{
    (void)result;
    Emitter_Destroy(H(0), H(1));
}
BUILTIN(F_PartEmitterDestroyAll)
{
    (void)result;
    Emitter_DestroyAll(H(0));
}
BUILTIN(F_PartEmitterExists)
{
    Answer(result, Emitter_Exists(H(0), H(1)) ? 1 : 0);
}
BUILTIN(F_PartEmitterClear)
{
    (void)result;
    Emitter_Clear(H(0), H(1));
}
BUILTIN(F_PartEmitterRegion)
{
    (void)result;
    // The four bounds stay fractional and pass in the script's order, without sorting; the last
    // two arguments are whole numbers, 0 when missing.
    Emitter_Region(H(0), H(1), F(2), F(3), F(4), F(5), I(6), I(7));
}
BUILTIN(F_PartEmitterBurst)
{
    (void)result;
    Emitter_Burst(H(0), H(1), H(2), I(3));
}
BUILTIN(F_PartEmitterStream)
{
    (void)result;
    // A negative number keeps its sign on the way to the module, here and in the burst.
    Emitter_Stream(H(0), H(1), H(2), I(3));
}
BUILTIN(F_EffectCreateBelow)
{
    (void)result;
    // The first argument is the kind of effect, not a system. It reads through Handle so that a
    // missing kind is -1 and not kind 0. The leading true is all that sets this call apart from
    // the one above.
    Effect_Create(true, H(0), F(1), F(2), I(3), C(4));
}
BUILTIN(F_EffectCreateAbove)
{
    (void)result;
    Effect_Create(false, H(0), F(1), F(2), I(3), C(4));
}
BUILTIN(F_EffectClear)
{
    (void)result, (void)argc, (void)args;
    Effect_Clear();
}

#undef BUILTIN
#undef I
#undef H
#undef C
#undef F
#undef B

// The physics built-ins have a struct of the same name; the unnamed namespace around each keeps
// the two apart.
struct Registration
{
    const char* name;
    TRoutine routine;
    // One more than the highest argument index the routine reads, or 0 if it reads none:
    // part_emitter_region reads up to index 7 and registers 8. Change both together.
    int32_t argumentCount;
};

// Both spellings of colour point to the same routine, and part_type_color and part_type_alpha are
// further names for the three-value forms. A new spelling needs only a row.
const Registration kBuiltins[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_color", F_PartTypeColour3, 4},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_colour", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, 0},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};
// Counts rows, not routines, so each alias adds one. Adding or dropping a row stops the build
// until the number follows.
static_assert(std::size(kBuiltins) == 61, "the group registers 61 built-ins");
} // namespace

// Stands outside the unnamed namespace so that other code can call it; the scripts' names reach
// the routines above only through this loop.
void Particle_InitFunctions()
{
    for (const Registration& r : kBuiltins)
        Function_Add(r.name, r.routine, r.argumentCount, true);
}
