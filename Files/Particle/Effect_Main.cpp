// The ready-made effects: each call sets its types' fields for the size and the speed factor of the moment,
// then creates its particles in the chosen system.
#include "Files/Particle/Effect_Main.h"

#include "Files/Base/Checked.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Particle/Particle_Main.h"
#include "Platform/Random.h"

#include <cmath>

// Turns an effect request into particles: Effect_Create brings the two systems and the type table
// into a usable state, works out the step rate once, then hands over to one function per effect
// family. That function writes the fields of its particle types anew and creates particles in the
// chosen system. Per-step speeds and growth are multiplied by e = 30 / steps while lives are
// multiplied by steps / 30, so an effect lasts about as long in seconds at any step rate. The
// handles are shared state that outlives a call, so the Freed and Destroyed notifications must
// arrive before the next effect for it to avoid stale ones.
EffectHooks g_EffectHooks;

namespace
{
int32_t g_BelowSystem = -1;
int32_t g_AboveSystem = -1;
// Holds usable handles only while g_TypesMade is true; an entry of -1 then marks a single type
// that Prepare must make again.
int32_t g_Types[EFFECT_TYPE_COUNT];
bool g_TypesMade = false;

// First type of each group, in the order the types are made.
enum Group : int32_t
{
    // Explosions take two types per size, spray then core, so the large pair is 4 and 5. The
    // groups from kRing to kCloud take three, one per size, and rain and snow one each, which ends
    // the table at index 34. A new group must keep these offsets and EFFECT_TYPE_COUNT in step.
    kExplosion = 0,
    kRing = 6,
    kEllipse = 9,
    kFirework = 12,
    kSmoke = 15,
    kSmokeUp = 18,
    kStar = 21,
    kSpark = 24,
    kFlare = 27,
    kCloud = 30,
    kRain = 33,
    kSnow = 34,
};

// A room speed without a room.
constexpr int32_t kDefaultRoomSpeed = 30;

// The steps a second the effects keep their speed at: 30, or the room speed or the measured rate above it; the
// speed factor is 30 over it.
// The room being played: false between rooms.
bool PlayedRoom(int32_t* speed, float* width, float* height)
{
    *speed = kDefaultRoomSpeed;
    *width = *height = 0.0f;
    // The outputs are preset above, so without a hook callers that ignore the result still read
    // speed 30 and a room of size 0 by 0.
    return g_EffectHooks.Room != nullptr && g_EffectHooks.Room(speed, width, height);
}

// Never returns less than 30, so effects are slowed per step but never sped up. The room speed is
// used while it is less than 1.2 times the measured rate, and the measured rate once the game lags
// further: speed 60 at 58 measured gives 60, at 45 measured (ratio 1.33) gives 45.
double StepsPerSecond()
{
    int32_t speed;
    float width, height;
    PlayedRoom(&speed, &width, &height);
    const int32_t measured = g_EffectHooks.MeasuredFps != nullptr ? g_EffectHooks.MeasuredFps() : 0;
    // Passed through Replay_Int before the room speed is looked at, so the call is made for slow
    // rooms too; moving it below the early return would change how many replay calls an effect
    // makes.
    const auto fps = int32_t(Replay_Int(REPLAY_FPS, measured));
    if (speed <= 30 || fps <= 30) return 30.0;
    return double(speed) / double(fps) < 1.2 ? speed : fps;
}

// n / e to the nearest whole number, halves to even. Taken as n * steps / 30, which is exact where it falls on a
// half: a factor rounded first (30 / steps) moves such a life to either side. A life longer or shorter than any a
// particle can have (a room of extreme height) is the longest or the shortest one.
int32_t Life(double n, double steps)
{
    // At 45 steps a life of 15 comes to 22.5 and gives 22, while 25 comes to 37.5 and gives 38; at
    // 60 steps 15 gives exactly 30.
    return Real_ClampInt32(std::nearbyint(n * steps / 30.0));
}

// Must run before any handle is read. Each system is checked separately, so losing one leaves the
// other in use. The types are made as a whole table the first time or after all were freed;
// otherwise only entries set to -1 are replaced.
void Prepare()
{
    if (!ParticleSystem_Exists(g_BelowSystem))
    {
        g_BelowSystem = ParticleSystem_Create();
        ParticleSystem_SetDepth(g_BelowSystem, EFFECT_DEPTH_BELOW);
    }
    if (!ParticleSystem_Exists(g_AboveSystem))
    {
        g_AboveSystem = ParticleSystem_Create();
        ParticleSystem_SetDepth(g_AboveSystem, EFFECT_DEPTH_ABOVE);
    }
    if (!g_TypesMade)
    {
        g_TypesMade = true;
        for (int32_t& type : g_Types)
            type = ParticleType_Create();
    }
    else
        for (int32_t& type : g_Types)
            if (type < 0) type = ParticleType_Create();
}

// Twenty spray particles fly out in random directions around one core that grows in place. The
// core grows faster than the spray and is created with colour 0 whatever colour was asked for. A
// small core grows by 0.1 a step for 15 steps, or by 0.05 for 30 steps at 60 a second, 1.5 in both
// cases.
void Explosion(int32_t system, int32_t s, float x, float y, int32_t colour, float e, double steps)
{
    static constexpr float kSpraySize[3] = {0.1f, 0.3f, 0.4f}, kSprayGrow[3] = {0.05f, 0.1f, 0.2f};
    static constexpr float kSpeed[3] = {2, 4, 7}, kSlow[3] = {-0.1f, -0.18f, -0.2f};
    static constexpr int32_t kLifeMin[3] = {10, 12, 15}, kLifeMax[3] = {15, 17, 20};
    static constexpr float kCoreGrow[3] = {0.1f, 0.2f, 0.4f};
    static constexpr int32_t kCoreLife[3] = {15, 17, 20};
    const int32_t spray = g_Types[kExplosion + 2 * s], core = g_Types[kExplosion + 2 * s + 1];
    ParticleType_SetShape(spray, 10);
    ParticleType_SetSize(spray, kSpraySize[s], kSpraySize[s], kSprayGrow[s] * e, 0);
    ParticleType_SetOrientation(spray, 0, 360, 0, 0, false);
    ParticleType_SetDirection(spray, 0, 360, 0, 0);
    ParticleType_SetSpeed(spray, kSpeed[s] * e, kSpeed[s] * e, kSlow[s] * e, 0);
    ParticleType_SetAlpha2(spray, 0.6f, 0);
    ParticleType_SetLife(spray, Life(kLifeMin[s], steps), Life(kLifeMax[s], steps));
    ParticleType_SetShape(core, 10);
    ParticleType_SetSize(core, kSpraySize[s], kSpraySize[s], kCoreGrow[s] * e, 0);
    ParticleType_SetOrientation(core, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(core, 0.8f, 0);
    ParticleType_SetLife(core, Life(kCoreLife[s], steps), Life(kCoreLife[s], steps));
    Particles_CreateColour(system, x, y, spray, colour, 20);
    Particles_CreateColour(system, x, y, core, 0, 1);
}

// One particle starts at size 0, widens each step and fades out. The ellipse is the same shape at
// half height, with its own faster growth.
void RingOrEllipse(int32_t system, bool ellipse, int32_t s, float x, float y, int32_t colour, float e, double steps)
{
    static constexpr float kRingGrow[3] = {0.15f, 0.25f, 0.4f}, kEllipseGrow[3] = {0.2f, 0.35f, 0.6f};
    static constexpr int32_t kLifeMin[3] = {10, 13, 18}, kLifeMax[3] = {12, 15, 20};
    const int32_t type = g_Types[(ellipse ? kEllipse : kRing) + s];
    ParticleType_SetShape(type, 6);
    ParticleType_SetSize(type, 0, 0, (ellipse ? kEllipseGrow[s] : kRingGrow[s]) * e, 0);
    if (ellipse) ParticleType_SetScale(type, 1, 0.5f);
    ParticleType_SetAlpha2(type, 1, 0);
    ParticleType_SetLife(type, Life(kLifeMin[s], steps), Life(kLifeMax[s], steps));
    Particles_CreateColour(system, x, y, type, colour, 1);
}

void Firework(int32_t system, int32_t s, float x, float y, int32_t colour, float e, double steps)
{
    static constexpr float kSpeed[3] = {3, 6, 8}, kGravity[3] = {0.1f, 0.15f, 0.17f};
    static constexpr int32_t kLifeMin[3] = {15, 20, 30}, kLifeMax[3] = {25, 30, 40}, kCount[3] = {75, 150, 250};
    // One type serves the three sizes, so each field that depends on the size has to be set on
    // every call.
    const int32_t type = g_Types[kFirework + 1];
    ParticleType_SetShape(type, 8);
    ParticleType_SetSize(type, 0.1f, 0.2f, 0, 0);
    ParticleType_SetSpeed(type, 0.5f * e, kSpeed[s] * e, 0, 0);
    ParticleType_SetDirection(type, 0, 360, 0, 0);
    ParticleType_SetAlpha2(type, 1, 0.4f);
    ParticleType_SetLife(type, Life(kLifeMin[s], steps), Life(kLifeMax[s], steps));
    ParticleType_SetGravity(type, kGravity[s] * e, 270);
    Particles_CreateColour(system, x, y, type, colour, kCount[s]);
}

void Smoke(int32_t system, bool up, int32_t s, float x, float y, int32_t colour, float e, double steps)
{
    static constexpr float kSizeMin[3] = {0.2f, 0.4f, 0.4f}, kSizeMax[3] = {0.4f, 0.7f, 1.0f};
    static constexpr int32_t kLife[3] = {25, 30, 50}, kCount[3] = {6, 11, 16}, kSpread[3] = {5, 15, 30};
    static constexpr float kSpeedMin[3] = {3, 5, 6}, kSpeedMax[3] = {4, 6, 7};
    const int32_t type = g_Types[(up ? kSmokeUp : kSmoke) + s];
    ParticleType_SetShape(type, 10);
    ParticleType_SetAlpha2(type, 0.4f, 0);
    ParticleType_SetSize(type, kSizeMin[s], kSizeMax[s], -0.01f * e, 0);
    ParticleType_SetLife(type, Life(kLife[s], steps), Life(kLife[s], steps));
    // Only the rising group is given a direction and speed. Plain smoke has types of its own, so
    // it does not pick up this motion.
    if (up)
    {
        ParticleType_SetDirection(type, 90, 90, 0, 0);
        ParticleType_SetSpeed(type, kSpeedMin[s] * e, kSpeedMax[s] * e, 0, 0);
    }
    const int32_t k = kSpread[s];
    for (int32_t i = 0; i < kCount[s]; ++i)
    {
        // Offsets start at -k, so a small puff (k = 5) spreads around the point from 5 to its left
        // and above. dy is drawn before dx in statements of their own: swapping them, or drawing
        // inside the call where C++ leaves argument order open, would place the particles
        // differently for the same random sequence.
        const int32_t dy = Random_Int(2 * k);
        const int32_t dx = Random_Int(2 * k);
        Particles_CreateColour(system, x - float(k) + float(dx), y - float(k) + float(dy), type, colour, 1);
    }
}

void StarSparkFlare(int32_t system, int32_t group, int32_t shape, int32_t s, float x, float y, int32_t colour, float e,
                    double steps)
{
    // Shrink times life equals the starting size, so the particle reaches zero as it dies: 0.4 =
    // 0.02 * 20, 0.75 = 0.03 * 25 and 1.2 = 0.04 * 30.
    static constexpr float kSize[3] = {0.4f, 0.75f, 1.2f}, kShrink[3] = {-0.02f, -0.03f, -0.04f};
    static constexpr int32_t kLife[3] = {20, 25, 30};
    const int32_t type = g_Types[group + s];
    ParticleType_SetShape(type, shape);
    // The small star's upper bound lies below its lower one, which leaves every star at the lower.
    const float max = group == kStar && s == 0 ? 0.3f : kSize[s];
    ParticleType_SetSize(type, kSize[s], max, kShrink[s] * e, 0);
    ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
    ParticleType_SetLife(type, Life(kLife[s], steps), Life(kLife[s], steps));
    Particles_CreateColour(system, x, y, type, colour, 1);
}

void Cloud(int32_t system, int32_t s, float x, float y, int32_t colour, float e, double steps)
{
    static constexpr float kSize[3] = {2, 4, 8};
    const int32_t type = g_Types[kCloud + s];
    ParticleType_SetShape(type, 11);
    ParticleType_SetSize(type, kSize[s], kSize[s], 0, 0);
    ParticleType_SetScale(type, 1, 0.5f);
    // Fades in from nothing to 0.3 and out again. Only the life depends on the step rate, as a
    // cloud neither moves nor grows: 100 steps at 30 a second, 200 at 60.
    ParticleType_SetAlpha3(type, 0, 0.3f, 0);
    ParticleType_SetLife(type, Life(100, steps), Life(100, steps));
    Particles_CreateColour(system, x, y, type, colour, 1);
}

void RainOrSnow(int32_t system, bool snow, int32_t s, int32_t colour, float e, double steps)
{
    // Between rooms there is no room to fall over.
    int32_t speed;
    float width, height;
    PlayedRoom(&speed, &width, &height);
    const int32_t type = g_Types[snow ? kSnow : kRain];
    if (snow)
    {
        ParticleType_SetShape(type, 13);
        ParticleType_SetSize(type, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(type, 0.6f);
        ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(type, 2.5f * e, 3 * e, 0, 0);
        ParticleType_SetDirection(type, 240, 300, 0, 20);
        // The life follows the room height so that flakes can cross it: a height of 768 gives 384
        // steps at 30 a second, at 2.5 to 3 a step.
        ParticleType_SetLife(type, Life(height * 0.5, steps), Life(height * 0.5, steps));
    }
    else
    {
        ParticleType_SetShape(type, 3);
        ParticleType_SetSize(type, 0.2f, 0.3f, 0, 0);
        ParticleType_SetOrientation(type, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(type, 7 * e, 7 * e, 0, 0);
        ParticleType_SetDirection(type, 260, 260, 0, 0);
        ParticleType_SetAlpha1(type, 0.4f);
        // Drops fall faster and need fewer steps: a height of 768 gives 154, and 154 * 7 = 1078
        // covers the height and the start above it.
        ParticleType_SetLife(type, Life(height * 0.2, steps), Life(height * 0.2, steps));
    }
    // From here on kRain names this table of counts and hides the enumerator, so the type lookup
    // above must stay ahead of it.
    static constexpr int32_t kRain[3] = {2, 5, 9}, kSnowCount[3] = {1, 3, 7};
    const int32_t count = snow ? kSnowCount[s] : kRain[s];
    for (int32_t i = 0; i < count; ++i)
    {
        const float y = float(Random_Real(20.0) - 30.0);
        // Starts lie 10 to 30 above the room and span 1.2 times its width. Rain heads at 260
        // degrees, slightly left, so the surplus on the right fills that edge; snow drifts both
        // ways and starts up to 60 left of the room.
        const float x = float(Random_Real(1.0) * 1.2 * width - (snow ? 60.0 : 0.0));
        Particles_CreateColour(system, x, y, type, colour, 1);
    }
}
} // namespace

double Effect_SpeedFactor()
{
    return 30.0 / StepsPerSecond();
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour)
{
    // Runs even for an unknown kind, which then creates no particles.
    Prepare();
    const int32_t system = below ? g_BelowSystem : g_AboveSystem;
    const int32_t s = size == 0 ? 0 : size == 2 ? 2 : 1;
    const double steps = StepsPerSecond();
    const float e = float(30.0 / steps);
    switch (kind)
    {
    case 0:
        Explosion(system, s, x, y, colour, e, steps);
        break;
    case 1:
        RingOrEllipse(system, false, s, x, y, colour, e, steps);
        break;
    case 2:
        RingOrEllipse(system, true, s, x, y, colour, e, steps);
        break;
    case 3:
        Firework(system, s, x, y, colour, e, steps);
        break;
    case 4:
        Smoke(system, false, s, x, y, colour, e, steps);
        break;
    case 5:
        Smoke(system, true, s, x, y, colour, e, steps);
        break;
    case 6:
        StarSparkFlare(system, kStar, 4, s, x, y, colour, e, steps);
        break;
    case 7:
        StarSparkFlare(system, kSpark, 9, s, x, y, colour, e, steps);
        break;
    case 8:
        StarSparkFlare(system, kFlare, 8, s, x, y, colour, e, steps);
        break;
    case 9:
        Cloud(system, s, x, y, colour, e, steps);
        break;
    case 10:
        RainOrSnow(system, false, s, colour, e, steps);
        break;
    case 11:
        RainOrSnow(system, true, s, colour, e, steps);
        break;
    default:
        break;
    }
}

void Effect_Clear()
{
    // The handles and types are kept, so the next effect reuses them; before the first effect the
    // handle passed is -1.
    Particles_Clear(g_BelowSystem);
    Particles_Clear(g_AboveSystem);
}

void Effect_TypesFreed()
{
    g_TypesMade = false;
}

void Effect_SystemsFreed()
{
    g_BelowSystem = g_AboveSystem = -1;
}

void Effect_TypeDestroyed(int32_t type)
{
    // Before the types are made the table holds zeros or freed handles, and Prepare will overwrite
    // it whole.
    if (!g_TypesMade) return;
    for (int32_t& own : g_Types)
        if (own == type) own = -1;
}

void Effect_SystemDestroyed(int32_t system)
{
    if (g_BelowSystem == system) g_BelowSystem = -1;
    if (g_AboveSystem == system) g_AboveSystem = -1;
}

int32_t Effect_BelowSystem()
{
    return g_BelowSystem;
}

int32_t Effect_AboveSystem()
{
    return g_AboveSystem;
}

int32_t Effect_Type(int32_t index)
{
    return g_TypesMade && index >= 0 && index < EFFECT_TYPE_COUNT ? g_Types[index] : -1;
}
