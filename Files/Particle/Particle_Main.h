// Particle types, particle systems with their live particles and emitters, their update and drawing, and
// the module's start-up and shut-down. Handles index two tables; an invalid handle makes an operation do
// nothing.
#pragma once

#include "Files/Particle/ParticleDepth.h"

#include <cstdint>

constexpr int32_t PARTICLE_SHAPE_COUNT = 14;

struct CParticleType
{
    int32_t sprite;
    uint8_t animate, stretch, random;
    int32_t shape;
    float sizeMin, sizeMax, sizeIncrement, sizeWiggle;
    float xScale, yScale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncrement, speedWiggle;
    float directionMin, directionMax, directionIncrement, directionWiggle;
    float gravityAmount, gravityDirection;
    float orientationMin, orientationMax, orientationIncrement, orientationWiggle;
    uint8_t orientationRelative;
    int32_t colourMode;
    int32_t colour[6];
    float alpha1, alpha2, alpha3;
    int32_t additive;
    // The type's number among every type made in the process, never handed out twice: a holder of the handle
    // tells by it whether the slot still holds the type it made, or one made since in its place.
    uint64_t serial;
};

struct CParticle
{
    int32_t alive;
    // -1 once the type is destroyed: the particle lives out its life without one.
    int32_t type;
    int32_t age;
    int32_t life;
    float x, y;
    float xPrevious, yPrevious;
    float speed, direction, orientation;
    int32_t colour;
    float alpha;
    float size;
    int32_t startFrame;
    int32_t seed;
    // How many spawns away from a particle that lived before the current update this one was made; bounds
    // chains of types that spawn each other.
    int32_t spawnDepth;
};

struct CParticleEmitter
{
    int32_t exists;
    int32_t number;
    float xMin, xMax, yMin, yMax;
    int32_t distribution;
    int32_t shape;
    int32_t type;
};
static_assert(sizeof(CParticleEmitter) == 36, "an emitter record is 36 bytes");

// Live particles are kept as records in one block, reused in place and compacted after each update.
struct CParticleSystem
{
    int32_t capacity;
    CParticle* particles;
    int32_t count;
    int32_t emitterCount;
    CParticleEmitter** emitters;
    int32_t emitterSlots;
    uint8_t drawOldToNew;
    float depth;
    float x, y;
    uint8_t automaticUpdate;
    uint8_t automaticDraw;
    // As a type's serial: the system's number among every system made in the process.
    uint64_t serial;
};

// The most particles one system holds; creations past it are dropped as allocations that cannot be had.
constexpr int64_t PARTICLE_SYSTEM_LIMIT = int64_t{1} << 22;
// The most particles that deaths and steps make in one system in one update: a type that dies into several of
// itself doubles at every link of a chain, and the links are as many as the types.
constexpr int64_t PARTICLE_SPAWN_BUDGET = int64_t{1} << 18;

// Emitter distributions and shapes.
constexpr int32_t PS_DISTR_LINEAR = 0;
constexpr int32_t PS_DISTR_GAUSSIAN = 1;
constexpr int32_t PS_DISTR_INVGAUSSIAN = 2;
constexpr int32_t PS_SHAPE_RECTANGLE = 0;
constexpr int32_t PS_SHAPE_ELLIPSE = 1;
constexpr int32_t PS_SHAPE_DIAMOND = 2;
constexpr int32_t PS_SHAPE_LINE = 3;

// Types.
int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
// The serial of the type or system a handle names, 0 for a handle that names none.
uint64_t ParticleType_Serial(int32_t type);
void ParticleType_Clear(int32_t type);
CParticleType* ParticleType_Data(int32_t type);
int32_t ParticleType_Count();
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetScale(int32_t type, float xScale, float yScale);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType);
void ParticleType_SetSpeed(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t type, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetColour1(int32_t type, int32_t colour);
void ParticleType_SetColour2(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetColour3(int32_t type, int32_t colour1, int32_t colour2, int32_t colour3);
void ParticleType_SetColourMix(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetColourRGB(int32_t type, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax);
void ParticleType_SetColourHSV(int32_t type, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax);
void ParticleType_SetAlpha1(int32_t type, float alpha);
void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2);
void ParticleType_SetAlpha3(int32_t type, float alpha1, float alpha2, float alpha3);
void ParticleType_SetBlend(int32_t type, bool additive);

// Systems.
int32_t ParticleSystem_Create();
void ParticleSystem_Destroy(int32_t system);
bool ParticleSystem_Exists(int32_t system);
uint64_t ParticleSystem_Serial(int32_t system);
void ParticleSystem_Clear(int32_t system);
CParticleSystem* ParticleSystem_Data(int32_t system);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t system, bool on);
void ParticleSystem_Update(int32_t system);
void ParticleSystem_Draw(int32_t system);
void ParticleSystem_UpdateAll();

// Particles.
void Particles_Create(int32_t system, float x, float y, int32_t type, int32_t number);
void Particles_CreateColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t number);
void Particles_Clear(int32_t system);
int32_t Particles_Count(int32_t system);

// Emitters.
int32_t Emitter_Create(int32_t system);
void Emitter_Destroy(int32_t system, int32_t emitter);
void Emitter_DestroyAll(int32_t system);
bool Emitter_Exists(int32_t system, int32_t emitter);
void Emitter_Clear(int32_t system, int32_t emitter);
void Emitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax, int32_t shape,
                    int32_t distribution);
void Emitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
void Emitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);

// A random value between min and max with an emitter distribution, from the engine's generator.
double Particle_RandomRange(double min, double max, int32_t distribution);

// Module life.
void Particle_CreateTextures();
// The textures are the device's: they go with it (Graphics_Shutdown) and, when made before, are made again at
// the next graphics start.
void Particle_FreeTextures();
void Particle_RestoreTextures();
// Registers the two as the display device's services (Files/Base/FrameServices.h).
void Particle_RegisterDisplayServices();
void Particle_FreeAll();
void Particle_Shutdown();
void Particle_InitFunctions();
