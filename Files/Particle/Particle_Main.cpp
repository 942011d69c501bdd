// Particle types, systems and emitters: creation, the per-step update with spawning, the emitters' regions
// and distributions, drawing into the shared batch and the depth merge with instances and tiles.
#include "Files/Particle/Particle_Main.h"

#include "Files/Animation/Skeleton.h"
#include "Files/Base/FrameServices.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Types are known by their index here. A destroyed type leaves a null entry that a later creation
// fills, so an index alone may come to mean another type; the serial in the record tells the two
// apart.
CParticleType** g_Types = nullptr;
int32_t g_TypeCount = 0;
CParticleSystem** g_Systems = nullptr;
int32_t g_SystemCount = 0;
// The last serial given to a type or a system; it goes on across games, so no handle kept from an earlier game
// matches a record of the next.
uint64_t g_LastSerial = 0;

// The systems that draw themselves, deepest first (then by index), for the depth merge of every draw pass: made
// again only after a system is made, cleared or destroyed, or its depth or automatic drawing changes. A system
// whose depth is no number is never drawn by the merge and is left out.
std::vector<std::pair<float, int32_t>> s_DrawOrder;
// Starts true, so the first call of DrawOrder builds the list.
bool s_DrawOrderStale = true;

// An entry is null until Particle_CreateTextures fills it, and null again after
// Particle_FreeTextures.
DeviceTexture* g_ShapeTextures[PARTICLE_SHAPE_COUNT] = {};
DeviceTexture* g_WhiteTexture = nullptr;
// The white texture's "RAW " block: the texture is (re)made from it, so it lives as long as the texture.
uint8_t* g_WhiteBlock = nullptr;

constexpr float kSixth = 0.1666666716337204f;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Answers the lowest null index, growing the table by one only when there is none: {A, null, C}
// gives 1, {A, B} gives 2 and a count of 3. The slot is still null on return, so the caller must
// fill it before anything else asks for a slot. Growing may move the table but not the records,
// which are allocated one by one.
template <typename T> int32_t FirstFreeSlot(T**& table, int32_t& count)
{
    for (int32_t i = 0; i < count; ++i)
        if (table[i] == nullptr) return i;
    MemoryManager::SetLength(&table, sizeof(T*) * size_t(count + 1), __FILE__, __LINE__);
    table[count] = nullptr;
    return count++;
}

// Null for an index out of range as well as for an empty slot. Particles whose type was destroyed
// carry -1 and rely on this answer.
CParticleType* Type(int32_t type)
{
    return type >= 0 && type < g_TypeCount ? g_Types[type] : nullptr;
}

CParticleSystem* System(int32_t system)
{
    return system >= 0 && system < g_SystemCount ? g_Systems[system] : nullptr;
}

// A destroyed emitter keeps its record with exists at 0, so the pointer alone does not prove that
// the emitter is there; the flag must be tested too.
CParticleEmitter* Emitter(CParticleSystem* sys, int32_t emitter)
{
    if (sys == nullptr || emitter < 0 || emitter >= sys->emitterCount) return nullptr;
    CParticleEmitter* e = sys->emitters[emitter];
    return e != nullptr && e->exists == 1 ? e : nullptr;
}

double Real01()
{
    return Random_Real(1.0);
}

// A whole number between two bounds, both included.
int32_t RandomBetween(int32_t a, int32_t b)
{
    if (a > b) std::swap(a, b);
    // The span can reach 4294967296, when a and b are the two ends of the 32-bit range, so it is
    // worked out in 64 bits.
    const int64_t span = int64_t(b) - a + 1;
    // Summed in 64 bits: an offset past the upper half of the range still lands at or below b.
    if (span > INT32_MAX) return int32_t(int64_t(a) + int64_t(Random_Next() % uint64_t(span)));
    return a + Random_Int(int32_t(span));
}

// Keeps `needed` records of room; false (and nothing changed) when that is more than a system may hold.
bool Reserve(CParticleSystem* sys, int64_t needed)
{
    // Capacity only goes up here. SetLength may move the array, so a pointer or reference to a
    // particle must be fetched again after a call that may grow the system.
    if (needed <= sys->capacity) return true;
    if (needed > PARTICLE_SYSTEM_LIMIT) return false;
    MemoryManager::SetLength(&sys->particles, sizeof(CParticle) * size_t(needed), __FILE__, __LINE__);
    sys->capacity = int32_t(needed);
    return true;
}

// Room for `needed` records, grown by half again (and by 100 at least) rather than to the size asked, so that a
// system filled a few particles at a time, by creations or by bursts, grows in few steps; false (and nothing
// changed) when that is more than a system may hold.
bool Grow(CParticleSystem* sys, int64_t needed)
{
    if (needed <= sys->capacity) return true;
    if (needed > PARTICLE_SYSTEM_LIMIT) return false;
    // With count and capacity both 100 and 101 needed, the largest of 101, 200 and 150 gives room
    // for 200; with both at 1000 and 1001 needed, 1001, 1100 and 1500 give 1500. The outer minimum
    // stops the extra room from passing the limit, which the needed size itself has already met.
    return Reserve(sys, std::min(PARTICLE_SYSTEM_LIMIT, std::max({needed, int64_t(sys->count) + 100,
                                                                 int64_t(sys->capacity) + sys->capacity / 2})));
}

// For v from 0 to 4 the result climbs from -1 to 1 and falls back: 0 gives -1, 1 gives 0, 2 gives
// 1, 3 gives 0. Callers scale their phase into that range.
float TriangleWave(float v)
{
    return (v > 2.0f ? 4.0f - v : v) - 1.0f;
}

// Where a particle is in one of its wiggles: (age + k x seed) mod period; ages run up to the largest life.
float Phase(const CParticle& p, int64_t k, int64_t period)
{
    // The seed shifts each particle along the wave, so that particles born together do not wiggle
    // in step. With age 10, seed 5, k 3 and period 24 the phase is (10 + 15) mod 24 = 1.
    return float((int64_t(p.age) + k * p.seed) % period);
}

// Frames are taken modulo the frame count when drawn; reducing first keeps the index in range.
int32_t FrameOf(int64_t frame, int32_t count)
{
    return int32_t(frame % count);
}

// Modes 1 and 2 follow the particle's age and are worked out anew at each update. The other modes
// choose a colour at age 0, when CreateParticles calls this, and afterwards the stored colour is
// handed back, so a random colour is drawn once and does not flicker.
uint32_t ColourAt(const CParticleType* t, const CParticle& p)
{
    if (p.age > 0 && p.life > 0)
    {
        if (t->colourMode == 1)
        {
            const float f = std::min(float(p.age) / float(p.life), 1.0f);
            return Colour_Merge(uint32_t(t->colour[0]), uint32_t(t->colour[1]), f);
        }
        if (t->colourMode == 2)
        {
            // f runs from 0 to 2 over the life, with the middle colour at 1. With a life of 100,
            // age 25 gives 0.5, halfway from the first colour to the second, and age 75 gives 1.5,
            // halfway from the second to the third.
            const float f = float(p.age) * 2.0f / float(p.life);
            if (f > 2.0f) return Colour_Merge(uint32_t(t->colour[1]), uint32_t(t->colour[2]), 1.0);
            if (f >= 1.0f) return Colour_Merge(uint32_t(t->colour[1]), uint32_t(t->colour[2]), f - 1.0f);
            return Colour_Merge(uint32_t(t->colour[0]), uint32_t(t->colour[1]), f);
        }
        return uint32_t(p.colour);
    }
    // Reached at age 0. Modes 1 and 2 have no case of their own: they take the default, the first
    // colour, which is where their blend begins.
    switch (t->colourMode)
    {
    case 3:
    {
        // The six values are three pairs of bounds, in either order. Red goes into the lowest
        // byte, and each part is cut to eight bits, so a value of 256 counts as 0.
        const int32_t r = RandomBetween(t->colour[0], t->colour[1]);
        const int32_t g = RandomBetween(t->colour[2], t->colour[3]);
        const int32_t b = RandomBetween(t->colour[4], t->colour[5]);
        return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
    }
    case 4:
    {
        const int32_t h = RandomBetween(t->colour[0], t->colour[1]);
        const int32_t s = RandomBetween(t->colour[2], t->colour[3]);
        const int32_t v = RandomBetween(t->colour[4], t->colour[5]);
        return Colour_MakeHSV(uint32_t(h & 0xFF), uint32_t(s & 0xFF), uint32_t(v & 0xFF));
    }
    case 5:
        return Colour_Merge(uint32_t(t->colour[0]), uint32_t(t->colour[1]), Real01());
    default:
        return uint32_t(t->colour[0]);
    }
}

// Appends `number` new particles; answers how many were made: none when the system cannot hold them all.
int32_t CreateParticles(CParticleSystem* sys, float x, float y, int32_t typeIndex, int32_t number, int32_t depth)
{
    // The type must exist, since the loop reads it without a test; callers go through CheckCreate
    // first.
    const CParticleType* t = Type(typeIndex);
    if (number <= 0) return 0;
    const int64_t needed = int64_t(sys->count) + number;
    // Room for the whole number is made before the first record is written, so the references
    // taken in the loop stay valid and a refusal leaves no partial group behind.
    if (!Grow(sys, needed)) return 0;
    for (int32_t i = 0; i < number; ++i)
    {
        CParticle& p = sys->particles[sys->count++];
        // The slot may still hold a particle that UpdateLife dropped when it closed the gaps, so
        // the record is reset before it is filled.
        p = CParticle{};
        p.alive = 1;
        p.type = typeIndex;
        p.x = p.xPrevious = x;
        p.y = p.yPrevious = y;
        p.speed = float(Particle_RandomRange(t->speedMin, t->speedMax, PS_DISTR_LINEAR));
        p.direction = float(Particle_RandomRange(t->directionMin, t->directionMax, PS_DISTR_LINEAR));
        p.orientation = float(Particle_RandomRange(t->orientationMin, t->orientationMax, PS_DISTR_LINEAR));
        const double life = Particle_RandomRange(t->lifeMin, t->lifeMax, PS_DISTR_LINEAR);
        // The fraction is cut off: a drawn life of 99.7 becomes 99 steps.
        p.life = int32_t(life);
        p.age = 0;
        // Must follow life and age, which ColourAt reads to tell a new particle from an ageing
        // one.
        p.colour = int32_t(ColourAt(t, p));
        p.alpha = t->alpha1;
        p.size = float(Particle_RandomRange(t->sizeMin, t->sizeMax, PS_DISTR_LINEAR));
        p.startFrame = t->random != 0 ? Random_Int(10000) : 0;
        p.seed = Random_Int(100000);
        // How many spawns within one update led to this particle; UpdateLife uses it to stop
        // endless chains.
        p.spawnDepth = depth;
    }
    return number;
}

bool CheckCreate(CParticleSystem* sys, int32_t type)
{
    if (sys == nullptr)
    {
        RunnerConsole.Output("part_particles_create :: particle system does not exist!\n");
        return false;
    }
    if (Type(type) == nullptr)
    {
        RunnerConsole.Output("part_particles_create :: particle type does not exist!\n");
        return false;
    }
    return true;
}

// Whether a chance of 1 in n comes up; n is 64 bits wide so that the lowest integer's negation fits.
bool OneIn(int64_t n)
{
    // The product is cut to a whole number, so for n = 4 only values from 0 up to 1, a quarter of
    // the range, count as a hit.
    return int64_t(Real01() * double(n)) == 0;
}

// Answers how many particles were refused a step particle of their own type; the update reports them when it is
// done with the system.
int32_t UpdateLife(CParticleSystem* sys)
{
    int32_t refused = 0;
    // Particles from this index on were made during this very pass.
    const int32_t before = sys->count;
    // A chain of spawns within one update longer than the number of types repeats a type, so it would
    // never end: spawning stops there.
    const int32_t depthLimit = g_TypeCount;
    // A chain that branches grows as its branching to the power of its length: what the update's deaths and
    // steps make together is held to a budget, past which they make nothing until the next update.
    int64_t spawned = 0;
    auto spawn = [&](const float x, const float y, const int32_t type, const int32_t n, const int32_t depth)
    {
        // A spawn that does not fit the budget is dropped whole, not trimmed; a smaller one later
        // in the pass may still fit. Only particles really made are counted.
        if (spawned + n > PARTICLE_SPAWN_BUDGET) return;
        spawned += CreateParticles(sys, x, y, type, n, depth);
    };
    // The bound is read again on each turn. Particles appended by a spawn are therefore aged in
    // this same pass, and one with a life of 1 dies at once and may spawn in its turn, which is
    // why the depth limit and the budget are needed.
    for (int32_t i = 0; i < sys->count; ++i)
    {
        CParticle* p = &sys->particles[i];
        // The stored depth belongs to the update that made the particle. One that was here before
        // this pass starts a new chain at 0, whatever its record says.
        const int32_t depth = i < before ? 0 : p->spawnDepth;
        const bool maySpawn = depth < depthLimit;
        ++p->age;
        const CParticleType* t = Type(p->type);
        // The age has already gone up, so a particle with a life of 1 dies in its first update,
        // before it moves.
        if (p->age >= p->life)
        {
            p->alive = 0;
            if (t != nullptr && maySpawn)
            {
                const int32_t n = t->deathNumber;
                const float x = p->x, y = p->y;
                // The sign picks the meaning: 3 makes three particles at the death, -3 makes a
                // single one in about a third of the deaths, 0 makes none.
                if (n > 0)
                {
                    if (CheckCreate(sys, t->deathType)) spawn(x, y, t->deathType, n, depth + 1);
                }
                else if (n < 0 && OneIn(-int64_t(n)))
                {
                    if (CheckCreate(sys, t->deathType)) spawn(x, y, t->deathType, 1, depth + 1);
                }
                // The spawn may have moved the particle array, which leaves the old pointer
                // dangling; the test below reads through it.
                p = &sys->particles[i];
            }
        }
        // A particle that has just died makes no step particles, only those of its death.
        if (p->alive != 0 && t != nullptr)
        {
            int32_t n = t->stepNumber;
            if (n < 0) n = OneIn(-int64_t(n)) ? 1 : 0;
            if (n > 0 && maySpawn)
            {
                // A type that steps into itself would multiply without end, so it is refused and
                // only counted here; the report waits until the system is no longer in use. After
                // the spawn below p is not read again, so it need not be fetched anew.
                if (t->stepType == p->type)
                    ++refused;
                else if (CheckCreate(sys, t->stepType))
                    spawn(p->x, p->y, t->stepType, n, depth + 1);
            }
        }
    }
    // Closes the gaps left by the dead while keeping the order: alive A, dead B, alive C becomes
    // A, C with a count of 2. Drawing from old to new depends on array order being order of
    // creation, so moving the last particle into a gap would not do. The capacity stays as it is.
    int32_t alive = 0;
    for (int32_t i = 0; i < sys->count; ++i)
    {
        if (sys->particles[i].alive == 0) continue;
        if (alive != i) sys->particles[alive] = sys->particles[i];
        ++alive;
    }
    sys->count = alive;
    return refused;
}

// Runs after UpdateLife, so particles spawned by a death or a step already move in the update that
// made them.
void UpdateMotion(CParticleSystem* sys)
{
    for (int32_t i = 0; i < sys->count; ++i)
    {
        CParticle& p = sys->particles[i];
        const CParticleType* t = Type(p.type);
        // A particle whose type was destroyed stays where it is until its life runs out.
        if (t == nullptr) continue;
        p.xPrevious = p.x;
        p.yPrevious = p.y;
        p.speed = std::max(p.speed + t->speedIncrement, 0.0f);
        p.direction += t->directionIncrement;
        p.orientation += t->orientationIncrement;
        if (t->gravityAmount != 0.0f)
        {
            // Gravity is added as a vector. Angles run counter-clockwise while y grows downward,
            // hence the negated sines. At speed 0 with gravity 0.5 towards 270 degrees, vx is
            // about 0 and vy is 0.5; the angle below comes out as -90, is wrapped to 270, and the
            // speed becomes 0.5.
            const double d = double(p.direction) * kDegToRad, gd = double(t->gravityDirection) * kDegToRad;
            const double vx = p.speed * std::cos(d) + t->gravityAmount * std::cos(gd);
            const double vy = -p.speed * std::sin(d) - t->gravityAmount * std::sin(gd);
            // At a standstill there is no direction to work out, and atan2 of two zeros would turn
            // the particle to 0 degrees; the old direction is kept instead.
            if (vx != 0.0 || vy != 0.0)
            {
                double dir = -std::atan2(vy, vx) / kDegToRad;
                if (dir < 0.0) dir += 360.0;
                // Adding 360 to a tiny negative angle can round to exactly 360, which is brought
                // back to 0.
                if (dir >= 360.0) dir -= 360.0;
                p.direction = float(dir);
                p.speed = float(std::sqrt(vx * vx + vy * vy));
            }
        }
        // The wiggles go into local values only, so the stored direction and speed do not drift.
        // With a wiggle of 10, phase 0 turns the path by -10 degrees, phase 6 by nothing and phase
        // 12 by +10. Speed uses another multiple of the seed and another period, so the two do not
        // swing together.
        const float dw = p.direction + t->directionWiggle * TriangleWave(Phase(p, 3, 24) / 6.0f);
        const float sw = p.speed + t->speedWiggle * TriangleWave(Phase(p, 4, 20) / 5.0f);
        const double r = double(dw) * kDegToRad;
        p.x += float(std::cos(r) * sw);
        p.y -= float(std::sin(r) * sw);
    }
}

void UpdateAppearance(CParticleSystem* sys)
{
    for (int32_t i = 0; i < sys->count; ++i)
    {
        CParticle& p = sys->particles[i];
        const CParticleType* t = Type(p.type);
        if (t == nullptr) continue;
        p.size = std::max(p.size + t->sizeIncrement, 0.0f);
        p.colour = int32_t(ColourAt(t, p));
        if (p.life >= 1)
        {
            // The same scale of 0 to 2 as for three colours: with a life of 100, age 25 lies
            // halfway between alpha1 and alpha2, and age 75 halfway between alpha2 and alpha3.
            const float f = float(p.age) * 2.0f / float(p.life);
            p.alpha =
                f < 1.0f ? (1.0f - f) * t->alpha1 + f * t->alpha2 : (2.0f - f) * t->alpha2 + (f - 1.0f) * t->alpha3;
        }
        else
        {
            p.alpha = t->alpha2;
        }
    }
}

// Pointer, count and capacity are reset together: a capacity left standing would make Reserve and
// Grow report room in an array that is gone.
void FreeParticles(CParticleSystem* sys)
{
    MemoryManager::Free(sys->particles);
    sys->particles = nullptr;
    sys->count = 0;
    sys->capacity = 0;
}

// Covers destroyed emitters too, since their records stay allocated until the slot is used again.
void FreeEmitters(CParticleSystem* sys)
{
    for (int32_t i = 0; i < sys->emitterCount; ++i)
        MemoryManager::Free(sys->emitters[i]);
    MemoryManager::Free(sys->emitters);
    sys->emitters = nullptr;
    sys->emitterCount = 0;
    sys->emitterSlots = 0;
}

// Does not visit the particles that refer to these types, as ParticleType_Destroy does;
// Particle_FreeAll frees the systems right after. The effects are told once the table is empty.
void FreeTypes()
{
    for (int32_t i = 0; i < g_TypeCount; ++i)
        MemoryManager::Free(g_Types[i]);
    MemoryManager::Free(g_Types);
    g_Types = nullptr;
    g_TypeCount = 0;
    Effect_TypesFreed();
}

void FreeSystems()
{
    for (int32_t i = 0; i < g_SystemCount; ++i)
    {
        if (g_Systems[i] == nullptr) continue;
        FreeParticles(g_Systems[i]);
        FreeEmitters(g_Systems[i]);
        MemoryManager::Free(g_Systems[i]);
    }
    MemoryManager::Free(g_Systems);
    g_Systems = nullptr;
    g_SystemCount = 0;
    // The draw order holds indices into the table just freed, so it must be built again before
    // use.
    s_DrawOrderStale = true;
    Effect_SystemsFreed();
}

// Writes one shape particle as two triangles straight into the batch.
void DrawShape(DeviceTexture* texture, float cx, float cy, float hx, float hy, float angle, uint32_t argb)
{
    auto* v =
        static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, BATCH_FORMAT_POS_COLOUR_UV, 6));
    // Without room in the batch the particle is left out for this draw.
    if (v == nullptr) return;
    float xs[4], ys[4];
    // Half extents give the corners clockwise from the top left. The texture coordinates below
    // follow the same order, so the arrays must change together.
    const float px[4] = {-hx, hx, hx, -hx};
    const float py[4] = {-hy, -hy, hy, hy};
    // Below a hundredth of a degree the corners are simply offset, which spares the sine and
    // cosine for unturned particles.
    if (std::fabs(angle) < 0.01f)
    {
        for (int k = 0; k < 4; ++k)
        {
            xs[k] = cx + px[k];
            ys[k] = cy + py[k];
        }
    }
    else
    {
        // Counter-clockwise on a screen whose y grows downward.
        const double r = double(angle) * kDegToRad;
        const float s = float(std::sin(r)), c = float(std::cos(r));
        for (int k = 0; k < 4; ++k)
        {
            // At 90 degrees the sine is 1 and the cosine 0, so with half extents of 32 the top
            // right corner (32, -32) lands at (-32, -32), the top left.
            xs[k] = cx + px[k] * c + py[k] * s;
            ys[k] = cy - px[k] * s + py[k] * c;
        }
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    static constexpr float kU[4] = {0, 1, 1, 0};
    static constexpr float kV[4] = {0, 0, 1, 1};
    const float z = Graphics_GetDepth();
    for (int i = 0; i < 6; ++i)
    {
        const int k = kOrder[i];
        v[i] = VertexPosColourUV{xs[k], ys[k], z, argb, kU[k], kV[k]};
    }
}

// Draws one particle; false ends the system's drawing for this frame.
bool DrawParticle(const CParticleSystem* sys, const CParticle& p, const CParticleType* t, bool& additiveOn)
{
    // A particle can have a life of 0 from its creation until the next update removes it. Stopping
    // here also keeps the division by the life below from dividing by zero.
    if (p.life <= 0) return false;
    // When the type's sprite does not exist, the particle is drawn with the type's shape instead.
    CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Data(t->sprite) : nullptr;
    DeviceTexture* texture = nullptr;
    int32_t frame = 0;
    if (sprite != nullptr)
    {
        if (sprite->m_NumFrames <= 0) return false;
        // Without animation the start frame is used as it is. Stretched, the frames are spread
        // over the life: 8 frames at age 25 of 100 give 8 x 25 / 100 = 2, plus the start frame.
        // Otherwise the frame moves on by one each step: start 5 at age 6 gives 11 mod 8 = 3.
        if (t->animate == 0)
            frame = p.startFrame;
        else if (t->stretch != 0)
            frame = FrameOf(int64_t(sprite->m_NumFrames) * p.age / p.life + p.startFrame, sprite->m_NumFrames);
        else
            frame = FrameOf(int64_t(p.startFrame) + p.age, sprite->m_NumFrames);
    }
    else
    {
        if (t->shape < 0 || t->shape >= PARTICLE_SHAPE_COUNT) return false;
        texture = g_ShapeTextures[t->shape];
    }
    // A relative orientation turns with the direction of travel. As with the motion, this wiggle
    // and that of the size are added for drawing only and are not stored.
    float angle = p.orientation + (t->orientationRelative != 0 ? p.direction : 0.0f);
    angle += t->orientationWiggle * TriangleWave(Phase(p, 2, 16) / 4.0f);
    const float size = p.size + t->sizeWiggle * TriangleWave(Phase(p, 1, 16) / 4.0f);
    // The flag is carried from particle to particle, so the blend mode is set only where additive
    // and normal types meet, not for each particle.
    if (t->additive != 0 && !additiveOn)
    {
        Graphics_SetBlendMode(1);
        additiveOn = true;
    }
    else if (t->additive == 0 && additiveOn)
    {
        Graphics_SetBlendMode(0);
        additiveOn = false;
    }
    const float x = p.x + sys->x, y = p.y + sys->y;
    if (sprite != nullptr)
    {
        const SkeletonDrawWithoutInstance notAnInstance;
        sprite->Draw(frame, x, y, t->xScale * size, t->yScale * size, angle, uint32_t(p.colour), p.alpha);
        return true;
    }
    // A shape whose texture holds no picture (the device refused it) would be a white square.
    if (!DeviceTexture_Drawable(texture)) return true;
    const uint32_t alpha = Colour_FloatToByte(p.alpha);
    const uint32_t c = uint32_t(p.colour);
    // Particle colours keep red in the lowest byte, while the vertex colour wants it in the third,
    // so red and blue change places: colour 0x0000FF at full alpha becomes 0xFFFF0000.
    const uint32_t argb = alpha << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    // Shapes are placed on whole pixels, cut towards zero, so 10.7 becomes 10; sprites keep their
    // fraction. Half of the 64 pixel picture is 32, so size 1 at scale 1 draws it at its own size.
    DrawShape(texture, std::trunc(x), std::trunc(y), 32.0f * t->xScale * size, 32.0f * t->yScale * size, angle, argb);
    return true;
}
} // namespace

double Particle_RandomRange(double min, double max, int32_t distribution)
{
    const double r = max - min;
    // Bounds that are equal or the wrong way round give min and draw no random number.
    if (r <= 0.0) return min;
    if (distribution == PS_DISTR_GAUSSIAN || distribution == PS_DISTR_INVGAUSSIAN)
    {
        double x;
        // Draws x evenly from -3 to 3 and keeps it with a chance of exp(-x²/2), which leaves a
        // bell curve cut at three deviations: a value near 0 is nearly sure to be kept, one near 2
        // about 13 times in 100. How many random numbers are used varies from call to call.
        do
        {
            x = (Real01() - 0.5) * 6.0;
        } while (!(Real01() < std::exp(-0.5 * x * x)));
        if (distribution == PS_DISTR_GAUSSIAN) return min + (x + 3.0) * kSixth * r;
        // Moving the negative half up by 6 sends the peak of the curve to both ends of the range.
        // For 0 to 10, x = 0.6 gives about 1 and x = -0.6 becomes 5.4 and gives about 9.
        if (x < 0.0) x += 6.0;
        return min + x * kSixth * r;
    }
    return min + Real01() * r;
}

// Types.

int32_t ParticleType_Create()
{
    const int32_t slot = FirstFreeSlot(g_Types, g_TypeCount);
    g_Types[slot] = static_cast<CParticleType*>(MemoryManager::Alloc(sizeof(CParticleType), __FILE__, __LINE__, true));
    ParticleType_Clear(slot);
    // Counting up before the serial is given makes the first one 1, so 0 is left for
    // ParticleType_Serial to answer when there is no such type.
    g_Types[slot]->serial = ++g_LastSerial;
    return slot;
}

void ParticleType_Destroy(int32_t type)
{
    if (Type(type) == nullptr) return;
    ParticleType_Clear(type);
    MemoryManager::Free(g_Types[type]);
    g_Types[type] = nullptr;
    // Its particles live out their lives without a type, so that a type made later in the slot does not take
    // them over.
    for (int32_t i = 0; i < g_SystemCount; ++i)
    {
        CParticleSystem* sys = g_Systems[i];
        if (sys == nullptr) continue;
        // With -1 as its type a particle still ages and dies, but it no longer moves, is not drawn
        // and spawns nothing.
        for (int32_t k = 0; k < sys->count; ++k)
            if (sys->particles[k].type == type) sys->particles[k].type = -1;
    }
    Effect_TypeDestroyed(type);
}

bool ParticleType_Exists(int32_t type)
{
    return Type(type) != nullptr;
}

uint64_t ParticleType_Serial(int32_t type)
{
    const CParticleType* t = Type(type);
    return t != nullptr ? t->serial : 0;
}

CParticleType* ParticleType_Data(int32_t type)
{
    return Type(type);
}

int32_t ParticleType_Count()
{
    return g_TypeCount;
}

void ParticleType_Clear(int32_t type)
{
    CParticleType* t = Type(type);
    if (t == nullptr) return;
    // Blending, the last three colour values and the serial outlive a clear; the rest goes back to
    // its defaults. The serial has to stay, as the type is still the same one to whoever holds its
    // handle. The three colour values are read only by modes 3 and 4, whose setters write all six.
    const int32_t additive = t->additive;
    const int32_t kept[3] = {t->colour[3], t->colour[4], t->colour[5]};
    const uint64_t serial = t->serial;
    *t = CParticleType{};
    t->serial = serial;
    t->additive = additive;
    t->colour[3] = kept[0];
    t->colour[4] = kept[1];
    t->colour[5] = kept[2];
    t->sprite = -1;
    t->animate = 1;
    t->sizeMin = t->sizeMax = 1.0f;
    t->xScale = t->yScale = 1.0f;
    t->lifeMin = t->lifeMax = 100;
    // Straight down on the screen, as angles run counter-clockwise from the right.
    t->gravityDirection = 270.0f;
    t->colour[0] = t->colour[1] = t->colour[2] = 0xFFFFFF;
    t->alpha1 = t->alpha2 = t->alpha3 = 1.0f;
}

// The sprite is dropped as well, because DrawParticle prefers an existing sprite to the shape.
void ParticleType_SetShape(int32_t type, int32_t shape)
{
    if (CParticleType* t = Type(type))
    {
        t->shape = shape;
        t->sprite = -1;
    }
}

// The shape is left alone, so it is what gets drawn if the sprite ceases to exist.
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random)
{
    if (CParticleType* t = Type(type))
    {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->random = random;
    }
}

void ParticleType_SetSize(int32_t type, float min, float max, float increment, float wiggle)
{
    if (CParticleType* t = Type(type))
    {
        t->sizeMin = min;
        t->sizeMax = max;
        t->sizeIncrement = increment;
        t->sizeWiggle = wiggle;
    }
}

void ParticleType_SetScale(int32_t type, float xScale, float yScale)
{
    if (CParticleType* t = Type(type))
    {
        t->xScale = xScale;
        t->yScale = yScale;
    }
}

void ParticleType_SetLife(int32_t type, int32_t min, int32_t max)
{
    if (CParticleType* t = Type(type))
    {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

// A positive number makes that many particles at each step, a negative one, -n, makes one with a
// chance of 1 in n, and 0 makes none. The step type is not checked here but when a particle is
// about to be spawned, so it may be created later.
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType)
{
    if (CParticleType* t = Type(type))
    {
        t->stepNumber = number;
        t->stepType = stepType;
    }
}

void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType)
{
    if (CParticleType* t = Type(type))
    {
        t->deathNumber = number;
        t->deathType = deathType;
    }
}

void ParticleType_SetSpeed(int32_t type, float min, float max, float increment, float wiggle)
{
    if (CParticleType* t = Type(type))
    {
        t->speedMin = min;
        t->speedMax = max;
        t->speedIncrement = increment;
        t->speedWiggle = wiggle;
    }
}

void ParticleType_SetDirection(int32_t type, float min, float max, float increment, float wiggle)
{
    if (CParticleType* t = Type(type))
    {
        t->directionMin = min;
        t->directionMax = max;
        t->directionIncrement = increment;
        t->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t type, float min, float max, float increment, float wiggle, bool relative)
{
    if (CParticleType* t = Type(type))
    {
        t->orientationMin = min;
        t->orientationMax = max;
        t->orientationIncrement = increment;
        t->orientationWiggle = wiggle;
        t->orientationRelative = relative;
    }
}

void ParticleType_SetGravity(int32_t type, float amount, float direction)
{
    if (CParticleType* t = Type(type))
    {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

namespace
{
// The mode numbers are those ColourAt switches on. Only the values given are written and later
// entries keep what they held, so the list must be no longer than the colour array.
void SetColours(int32_t type, int32_t mode, std::initializer_list<int32_t> values)
{
    CParticleType* t = Type(type);
    if (t == nullptr) return;
    t->colourMode = mode;
    int32_t i = 0;
    for (int32_t v : values)
        t->colour[i++] = v;
}
} // namespace

void ParticleType_SetColour1(int32_t type, int32_t colour)
{
    SetColours(type, 0, {colour});
}

void ParticleType_SetColour2(int32_t type, int32_t colour1, int32_t colour2)
{
    SetColours(type, 1, {colour1, colour2});
}

void ParticleType_SetColour3(int32_t type, int32_t colour1, int32_t colour2, int32_t colour3)
{
    SetColours(type, 2, {colour1, colour2, colour3});
}

void ParticleType_SetColourMix(int32_t type, int32_t colour1, int32_t colour2)
{
    SetColours(type, 5, {colour1, colour2});
}

void ParticleType_SetColourRGB(int32_t type, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax)
{
    SetColours(type, 3, {redMin, redMax, greenMin, greenMax, blueMin, blueMax});
}

void ParticleType_SetColourHSV(int32_t type, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax)
{
    SetColours(type, 4, {hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax});
}

void ParticleType_SetAlpha1(int32_t type, float alpha)
{
    ParticleType_SetAlpha3(type, alpha, alpha, alpha);
}

// The middle value is the mean of the two, which turns the three-point curve into a straight fade:
// 1 and 0 are stored as 1, 0.5, 0.
void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2)
{
    ParticleType_SetAlpha3(type, alpha1, (alpha1 + alpha2) / 2.0f, alpha2);
}

void ParticleType_SetAlpha3(int32_t type, float alpha1, float alpha2, float alpha3)
{
    if (CParticleType* t = Type(type))
    {
        t->alpha1 = alpha1;
        t->alpha2 = alpha2;
        t->alpha3 = alpha3;
    }
}

void ParticleType_SetBlend(int32_t type, bool additive)
{
    if (CParticleType* t = Type(type)) t->additive = additive ? 1 : 0;
}

// Systems.

int32_t ParticleSystem_Create()
{
    const int32_t slot = FirstFreeSlot(g_Systems, g_SystemCount);
    g_Systems[slot] =
        static_cast<CParticleSystem*>(MemoryManager::Alloc(sizeof(CParticleSystem), __FILE__, __LINE__, true));
    // Clear passes the record's particle and emitter pointers to Free, so a new record must not
    // reach it with stray values in them. It finds the record through the table, so the slot has
    // to be filled first.
    ParticleSystem_Clear(slot);
    g_Systems[slot]->serial = ++g_LastSerial;
    return slot;
}

void ParticleSystem_Destroy(int32_t system)
{
    if (System(system) == nullptr) return;
    ParticleSystem_Clear(system);
    MemoryManager::Free(g_Systems[system]);
    g_Systems[system] = nullptr;
    s_DrawOrderStale = true;
    Effect_SystemDestroyed(system);
}

bool ParticleSystem_Exists(int32_t system)
{
    return System(system) != nullptr;
}

uint64_t ParticleSystem_Serial(int32_t system)
{
    const CParticleSystem* sys = System(system);
    return sys != nullptr ? sys->serial : 0;
}

CParticleSystem* ParticleSystem_Data(int32_t system)
{
    return System(system);
}

// Frees the particles and the emitters and puts depth, position and the automatic flags back to
// their defaults. The serial is untouched, so handles to the system go on matching.
void ParticleSystem_Clear(int32_t system)
{
    CParticleSystem* sys = System(system);
    if (sys == nullptr) return;
    FreeParticles(sys);
    FreeEmitters(sys);
    sys->drawOldToNew = 1;
    sys->depth = 0.0f;
    sys->x = sys->y = 0.0f;
    sys->automaticUpdate = 1;
    sys->automaticDraw = 1;
    s_DrawOrderStale = true;
}

void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew)
{
    if (CParticleSystem* sys = System(system)) sys->drawOldToNew = oldToNew;
}

void ParticleSystem_SetDepth(int32_t system, float depth)
{
    CParticleSystem* sys = System(system);
    // Setting the depth it already has leaves the draw order valid, so a game may do so at each
    // step without causing a new sort.
    if (sys == nullptr || sys->depth == depth) return;
    sys->depth = depth;
    s_DrawOrderStale = true;
}

void ParticleSystem_SetPosition(int32_t system, float x, float y)
{
    if (CParticleSystem* sys = System(system))
    {
        sys->x = x;
        sys->y = y;
    }
}

void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on)
{
    if (CParticleSystem* sys = System(system)) sys->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t system, bool on)
{
    CParticleSystem* sys = System(system);
    if (sys == nullptr || (sys->automaticDraw != 0) == on) return;
    sys->automaticDraw = on;
    s_DrawOrderStale = true;
}

void ParticleSystem_Update(int32_t system)
{
    CParticleSystem* sys = System(system);
    if (sys == nullptr) return;
    // The order matters: the dead are removed first, the rest move and change their looks, and the
    // emitters add theirs last. Emitted particles are thus first drawn at age 0 at the very place
    // they were made, and start to age with the next update.
    const int32_t refused = UpdateLife(sys);
    UpdateMotion(sys);
    UpdateAppearance(sys);
    for (int32_t i = 0; i < sys->emitterCount; ++i)
    {
        const CParticleEmitter* e = Emitter(sys, i);
        // A negative number is passed on as it is; Emitter_Burst reads it as a chance.
        if (e != nullptr && e->number != 0) Emitter_Burst(system, i, e->type, e->number);
    }
    // Last, once the system is left alone: what takes a report (a debugger evaluating a watch) may destroy it.
    for (int32_t k = 0; k < refused; ++k)
        Error_ShowAction("Error: a particle cannot spawn another of the same type", false);
}

void ParticleSystem_UpdateAll()
{
    Profiler_BeginMarkerIfCollecting(PROFILER_KIND_STAGE, 11);
    // The table and its count are read afresh on each turn, since an error report at the end of
    // one system's update may destroy systems.
    for (int32_t i = 0; i < g_SystemCount; ++i)
        if (g_Systems[i] != nullptr && g_Systems[i]->automaticUpdate != 0) ParticleSystem_Update(i);
    Profiler_EndMarkerIfCollecting();
}

void ParticleSystem_Draw(int32_t system)
{
    const CParticleSystem* sys = System(system);
    if (sys == nullptr) return;
    // The filter comes back stage by stage: a further stage a shader samples keeps its own.
    bool interpolate[8];
    for (int32_t stage = 0; stage < 8; ++stage)
        interpolate[stage] = g_StageInterpolate[stage];
    bool additiveOn = false;
    const int32_t count = sys->count;
    for (int32_t k = 0; k < count; ++k)
    {
        const CParticle& p = sys->particles[sys->drawOldToNew != 0 ? k : count - 1 - k];
        const CParticleType* t = Type(p.type);
        if (t == nullptr) continue;
        // Leaves only the loop, so the blend mode and the filters below are still put back.
        if (!DrawParticle(sys, p, t, additiveOn)) break;
    }
    Graphics_SetBlendMode(0);
    for (int32_t stage = 0; stage < 8; ++stage)
        Graphics_SetTextureInterpolationExt(stage, interpolate[stage]);
}

// Depth merge. Each system is drawn once: at a depth d the systems from d down to just above d - 0.01
// are drawn together, and the next depth asked for lies below them, strictly, so the merge always ends.
namespace
{
bool BelowGroup(float depth, float d)
{
    // With d at 10, a depth of 9.995 belongs to the group and 9.98 lies below it. The first test
    // matters for huge depths, where subtracting 0.01 changes nothing and a depth equal to d would
    // otherwise count as below itself.
    return depth < d && double(depth) <= double(d) - 0.01;
}

const std::vector<std::pair<float, int32_t>>& DrawOrder()
{
    if (!s_DrawOrderStale) return s_DrawOrder;
    s_DrawOrder.clear();
    for (int32_t i = 0; i < g_SystemCount; ++i)
    {
        const CParticleSystem* sys = g_Systems[i];
        if (sys != nullptr && sys->automaticDraw != 0 && !std::isnan(sys->depth))
            s_DrawOrder.emplace_back(sys->depth, i);
    }
    // Equal depths are ordered by index, so the result does not depend on the sort. Depths that
    // are no number had to be left out above, since they would break the ordering that std::sort
    // requires.
    std::sort(s_DrawOrder.begin(), s_DrawOrder.end(),
              [](const auto& a, const auto& b)
              { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    s_DrawOrderStale = false;
    return s_DrawOrder;
}

// The first system of the order below the group of d: every deeper one is below it too.
std::vector<std::pair<float, int32_t>>::const_iterator
FirstBelowGroup(const std::vector<std::pair<float, int32_t>>& order, float d)
{
    return std::partition_point(order.begin(), order.end(),
                                [d](const auto& entry) { return !BelowGroup(entry.first, d); });
}
} // namespace

float ParticleSystem_MaxDepth()
{
    const auto& order = DrawOrder();
    // The list is sorted deepest first, so its front is the answer; with no system to draw it is
    // PARTICLE_NO_DEPTH, which is also the least value given.
    return order.empty() ? PARTICLE_NO_DEPTH : std::max(PARTICLE_NO_DEPTH, order.front().first);
}

float ParticleSystem_NextDepthBelow(float depth)
{
    const auto& order = DrawOrder();
    const auto below = FirstBelowGroup(order, depth);
    return below == order.end() ? PARTICLE_NO_DEPTH : std::max(PARTICLE_NO_DEPTH, below->first);
}

void ParticleSystem_DrawAtDepth(float depth)
{
    const auto& order = DrawOrder();
    // Skips the systems deeper than the depth asked for; those up to the first one below the group
    // are the ones to draw.
    const auto first =
        std::partition_point(order.begin(), order.end(), [depth](const auto& entry) { return entry.first > depth; });
    const auto last = FirstBelowGroup(order, depth);
    // The group's systems draw in the order of their indices.
    int32_t group[16];
    std::vector<int32_t> large;
    int32_t* systems = group;
    const size_t count = first < last ? size_t(last - first) : 0;
    if (count > std::size(group))
    {
        large.resize(count);
        systems = large.data();
    }
    for (size_t k = 0; k < count; ++k)
        systems[k] = first[ptrdiff_t(k)].second;
    // At depth 5, system 3 at 5.0 and system 1 at 4.995 draw as 1, then 3, although 3 is deeper.
    std::sort(systems, systems + count);
    for (size_t k = 0; k < count; ++k)
        ParticleSystem_Draw(systems[k]);
}

// Particles.

void Particles_Create(int32_t system, float x, float y, int32_t type, int32_t number)
{
    CParticleSystem* sys = System(system);
    if (!CheckCreate(sys, type)) return;
    CreateParticles(sys, x, y, type, number, 0);
}

void Particles_CreateColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t number)
{
    CParticleSystem* sys = System(system);
    if (!CheckCreate(sys, type)) return;
    // New particles are appended, so they start at the old count. If the system refuses them, none
    // are made and the loop does nothing. The colour given lasts unless the type uses mode 1 or 2,
    // which work out their own at the next update.
    const int32_t first = sys->count;
    const int32_t made = CreateParticles(sys, x, y, type, number, 0);
    for (int32_t i = first; i < first + made; ++i)
        sys->particles[i].colour = colour;
}

// The emitters and the system's settings stay, so streams go on filling it.
void Particles_Clear(int32_t system)
{
    if (CParticleSystem* sys = System(system)) FreeParticles(sys);
}

int32_t Particles_Count(int32_t system)
{
    const CParticleSystem* sys = System(system);
    return sys != nullptr ? sys->count : 0;
}

// Emitters.

int32_t Emitter_Create(int32_t system)
{
    CParticleSystem* sys = System(system);
    if (sys == nullptr) return -1;
    int32_t slot = 0;
    // Stops at the first slot that is empty or whose emitter was destroyed, so indices are used
    // again.
    while (slot < sys->emitterCount && sys->emitters[slot] != nullptr && sys->emitters[slot]->exists == 1)
        ++slot;
    if (slot == sys->emitterCount)
    {
        MemoryManager::SetLength(&sys->emitters, sizeof(CParticleEmitter*) * size_t(slot + 1), __FILE__, __LINE__);
        sys->emitters[slot] = nullptr;
        ++sys->emitterCount;
        sys->emitterSlots = sys->emitterCount;
    }
    MemoryManager::Free(sys->emitters[slot]);
    sys->emitters[slot] =
        static_cast<CParticleEmitter*>(MemoryManager::Alloc(sizeof(CParticleEmitter), __FILE__, __LINE__, true));
    // Must be set before the clear, since Emitter finds only records that exist.
    sys->emitters[slot]->exists = 1;
    Emitter_Clear(system, slot);
    return slot;
}

void Emitter_Destroy(int32_t system, int32_t emitter)
{
    // The record and its slot stay, so the other emitters keep their indices; Emitter_Create frees
    // the record when it takes the slot again.
    if (CParticleEmitter* e = Emitter(System(system), emitter)) e->exists = 0;
}

void Emitter_DestroyAll(int32_t system)
{
    // Frees the whole table, so the next emitter made gets index 0.
    if (CParticleSystem* sys = System(system)) FreeEmitters(sys);
}

bool Emitter_Exists(int32_t system, int32_t emitter)
{
    return Emitter(System(system), emitter) != nullptr;
}

void Emitter_Clear(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = Emitter(System(system), emitter))
    {
        e->number = 0;
        e->xMin = e->xMax = e->yMin = e->yMax = 0.0f;
        e->distribution = 0;
        e->shape = 0;
        e->type = 0;
    }
}

void Emitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax, int32_t shape,
                    int32_t distribution)
{
    if (CParticleEmitter* e = Emitter(System(system), emitter))
    {
        e->xMin = xMin;
        e->xMax = xMax;
        e->yMin = yMin;
        e->yMax = yMax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

void Emitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    CParticleSystem* sys = System(system);
    const CParticleEmitter* found = Emitter(sys, emitter);
    if (found == nullptr) return;
    const CParticleEmitter e = *found;
    int64_t n = number;
    if (n < 0)
    {
        // A number of -4 makes one particle in about a quarter of the calls. Negating the lowest
        // integer gives 2147483648, one more than Random_Int's argument can hold, so it is cut to
        // the largest.
        if (Random_Int(int32_t(std::min<int64_t>(-n, INT32_MAX))) != 0) return;
        n = 1;
    }
    if (n == 0) return;
    // Summed in 64 bits: a burst the system cannot hold creates nothing.
    const int64_t needed = int64_t(sys->count) + n;
    // Room for the whole burst is made here, so the single creations in the loop are not refused
    // halfway; the loop counts them without looking at their answer.
    if (!Grow(sys, needed)) return;
    if (!CheckCreate(sys, type)) return;
    // A point outside the region's shape is drawn again without being counted, so the burst still
    // makes all n particles.
    for (int64_t made = 0; made < n;)
    {
        double u = Particle_RandomRange(0.0, 1.0, e.distribution);
        double v = Particle_RandomRange(0.0, 1.0, e.distribution);
        // With both coordinates crowding to the ends, particles would gather in the corners.
        // Replacing one of them, chosen at random, by an even value spreads them along the sides.
        // A line uses u alone and needs no such step.
        if (e.distribution == PS_DISTR_INVGAUSSIAN && e.shape != PS_SHAPE_LINE)
        {
            if (Real01() < 0.5)
                u = Real01();
            else
                v = Real01();
        }
        if (e.shape == PS_SHAPE_ELLIPSE)
        {
            // Tested in the unit square against a circle of radius 0.5, which the region's width
            // and height then stretch into an ellipse. The point (0.9, 0.9) gives 0.32 and is
            // drawn again; (0.5, 0.9) gives 0.16 and is kept.
            if ((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25) continue;
        }
        else if (e.shape == PS_SHAPE_DIAMOND)
        {
            // The distances from the centre are added: (0.9, 0.7) gives 0.6 and is drawn again,
            // (0.7, 0.6) gives 0.3 and is kept.
            if (std::fabs(u - 0.5) + std::fabs(v - 0.5) > 0.5) continue;
        }
        else if (e.shape == PS_SHAPE_LINE)
        {
            // One value for both coordinates puts the particles on the line from (xMin, yMin) to
            // (xMax, yMax).
            v = u;
        }
        // In double precision: the width of a region whose ends are reals of a particle's place may be past them.
        const double x = e.xMin + (double(e.xMax) - e.xMin) * u, y = e.yMin + (double(e.yMax) - e.yMin) * v;
        CreateParticles(sys, float(x), float(y), type, 1, 0);
        ++made;
    }
}

void Emitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    CParticleSystem* sys = System(system);
    if (sys == nullptr)
    {
        RunnerConsole.Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    if (CParticleEmitter* e = Emitter(sys, emitter))
    {
        // Makes nothing at once: each ParticleSystem_Update bursts this number of this type, until
        // a number of 0 ends the stream. The type is checked only at the burst.
        e->type = type;
        e->number = number;
    }
}

// Module life.

namespace
{
// Whether this run made the textures: they are made again on the next device when the device goes.
bool s_TexturesWanted = false;
} // namespace

void Particle_CreateTextures()
{
    s_TexturesWanted = true;
    // Only textures that are absent are made, so calling this again leaves the others as they are.
    // The built-in pictures are asked for by shape number plus one.
    for (int32_t shape = 0; shape < PARTICLE_SHAPE_COUNT; ++shape)
        if (g_ShapeTextures[shape] == nullptr) g_ShapeTextures[shape] = DeviceTexture_CreateBuiltin(shape + 1);
    if (g_WhiteTexture == nullptr)
    {
        // Sixteen bytes of header and four for each pixel: 16 + 64 x 64 x 4 = 16400.
        constexpr int32_t kSide = 64, kSize = 16 + kSide * kSide * 4;
        if (g_WhiteBlock == nullptr)
            g_WhiteBlock = static_cast<uint8_t*>(MemoryManager::Alloc(kSize, __FILE__, __LINE__, false));
        // Four words, of which the first only holds the place for the "RAW " mark copied over it
        // next; the second and third are the width and height.
        const int32_t header[4] = {0, kSide, kSide, 0};
        std::memcpy(g_WhiteBlock, header, sizeof header);
        std::memcpy(g_WhiteBlock, "RAW ", 4);
        std::memset(g_WhiteBlock + 16, 0xFF, kSize - 16);
        g_WhiteTexture = DeviceTexture_CreateFromImage(g_WhiteBlock, kSize);
    }
}

// The white block and the wish for textures are kept, so that Particle_RestoreTextures can make
// all of them again on the next device.
void Particle_FreeTextures()
{
    for (DeviceTexture*& texture : g_ShapeTextures)
    {
        DeviceTexture_Free(texture);
        texture = nullptr;
    }
    DeviceTexture_Free(g_WhiteTexture);
    g_WhiteTexture = nullptr;
}

void Particle_RestoreTextures()
{
    if (s_TexturesWanted) Particle_CreateTextures();
}

void Particle_FreeAll()
{
    FreeTypes();
    FreeSystems();
}

void Particle_Shutdown()
{
    for (int32_t i = 0; i < g_SystemCount; ++i)
        if (g_Systems[i] != nullptr)
        {
            FreeParticles(g_Systems[i]);
            FreeEmitters(g_Systems[i]);
        }
    Particle_FreeAll();
    Particle_FreeTextures();
    s_TexturesWanted = false;
    // Comes after the textures are freed, as the white one is made from this block.
    MemoryManager::Free(g_WhiteBlock);
    g_WhiteBlock = nullptr;
}

// Ties the textures to the display: they are dropped when the device's textures go and made again
// when a new device has its own.
void Particle_RegisterDisplayServices()
{
    FrameService_Register(DISPLAY_SERVICE_TEXTURES_MADE, Particle_RestoreTextures);
    FrameService_Register(DISPLAY_SERVICE_TEXTURES_GONE, Particle_FreeTextures);
}
