// The particles of a physics world: single particles and groups of them (liquids, elastic and rigid
// blobs) that move under the world's gravity, push each other apart and collide with the world's bodies.
// Arguments and results are in pixels and degrees; the system keeps metres and radians.
#pragma once

#include <box2d/b2_math.h>

#include <cstdint>
#include <memory>
#include <vector>

class b2Shape;
class b2PolygonShape;
class CPhysicsWorld;
class IBuffer;

// Particle flags. A particle of none is a plain liquid particle; every bit not named here is kept for the game.
// Leaves at the next step.
constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 1u << 1;
// Never moves; others push off it.
constexpr uint32_t PHYSICS_PARTICLE_WALL = 1u << 2;
// Bonded by springs to its neighbours of the same kind in its group, each holding the distance it was made at.
constexpr uint32_t PHYSICS_PARTICLE_SPRING = 1u << 3;
// Bonded in triangles with its neighbours in its group, each triangle springing back to its shape.
constexpr uint32_t PHYSICS_PARTICLE_ELASTIC = 1u << 4;
// Takes on the velocity of its neighbours.
constexpr uint32_t PHYSICS_PARTICLE_VISCOUS = 1u << 5;
// Pushes its neighbours away and never draws them closer.
constexpr uint32_t PHYSICS_PARTICLE_POWDER = 1u << 6;
// Draws its neighbours to the distance at which particles rest, so that a drop holds together.
constexpr uint32_t PHYSICS_PARTICLE_TENSILE = 1u << 7;
// Takes on the colour of its neighbours that carry the flag too.
constexpr uint32_t PHYSICS_PARTICLE_COLOUR_MIXING = 1u << 8;
// Would be announced to a destruction listener; the runner installs none.
constexpr uint32_t PHYSICS_PARTICLE_DESTRUCTION_LISTENER = 1u << 9;
// Bonded to its barrier neighbours in its group; no particle of another group, or of none, crosses the line
// between two bonded ones.
constexpr uint32_t PHYSICS_PARTICLE_BARRIER = 1u << 10;
// Keeps its distance to its neighbours stiffly, so that a deep pool is not squeezed.
constexpr uint32_t PHYSICS_PARTICLE_STATIC_PRESSURE = 1u << 11;
// Bonds with the particles it touches as it meets them, not only with those of its group when made.
constexpr uint32_t PHYSICS_PARTICLE_REACTIVE = 1u << 12;
// Pushes away the particles of other groups within its reach.
constexpr uint32_t PHYSICS_PARTICLE_REPULSIVE = 1u << 13;
// Flags 1 << 14 to 1 << 17 ask for contact listener and filter calls; the runner installs neither.

// Group flags. Particles of other groups that meet a solid group are put out of it.
constexpr uint32_t PHYSICS_GROUP_SOLID = 1u << 0;
// Moves as one body.
constexpr uint32_t PHYSICS_GROUP_RIGID = 1u << 1;
// Stays, in its slot, when its last particle goes.
constexpr uint32_t PHYSICS_GROUP_CAN_BE_EMPTY = 1u << 2;
// Goes with its particles at the next step.
constexpr uint32_t PHYSICS_GROUP_WILL_BE_DESTROYED = 1u << 3;

// Fields written by the data readers, in this order for each particle.
constexpr int32_t PHYSICS_PARTICLE_DATA_FLAGS = 1;
constexpr int32_t PHYSICS_PARTICLE_DATA_POSITION = 2;
constexpr int32_t PHYSICS_PARTICLE_DATA_VELOCITY = 4;
constexpr int32_t PHYSICS_PARTICLE_DATA_COLOUR = 8;
constexpr int32_t PHYSICS_PARTICLE_DATA_CATEGORY = 16;

struct PhysicsParticleGroup
{
    uint32_t m_Flags;       // particle flags it was made with
    uint32_t m_GroupFlags;
    int32_t m_Category;
    float m_Strength;
    bool m_DestroyAutomatically;
    // Gone from the slot table; freed with its last particle.
    bool m_Deleted = false;
    // Particles [first, last) belong to the group; a group's particles are always contiguous.
    int32_t m_First = 0;
    int32_t m_Last = 0;
    // Where the group was made; a rigid group's follows its motion.
    b2Transform m_Transform;
};

// Box2D colour bytes and the game's colour and alpha.
struct PhysicsParticleColour
{
    uint8_t r, g, b, a;
};

// Two particles within reach of each other in this step: a < b, the unit vector from a to b, and the
// weight 1 - distance / reach.
struct PhysicsParticleContact
{
    int32_t a, b;
    float distance, weight;
    b2Vec2 normal;
};

// A spring or barrier bond between two particles, holding the distance they had when it was made.
struct PhysicsParticlePair
{
    int32_t a, b;
    uint32_t flags;
    float strength, rest;
};

// An elastic triangle: the corners' places about their centre when it was made.
struct PhysicsParticleTriad
{
    int32_t a, b, c;
    float strength;
    b2Vec2 pa, pb, pc;
};

struct PhysicsGroupStatistics
{
    float mass, inertia;
    b2Vec2 centre, velocity;
    float angularVelocity;
};

class CPhysicsParticleSystem
{
public:
    explicit CPhysicsParticleSystem(CPhysicsWorld* world);
    ~CPhysicsParticleSystem();
    CPhysicsParticleSystem(const CPhysicsParticleSystem&) = delete;
    CPhysicsParticleSystem& operator=(const CPhysicsParticleSystem&) = delete;

    // The particle's index, or -1 when the maximum count is reached.
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                           int32_t category);
    // Particles are marked and leave at the next step, so indexes stay put until then. Indexes outside
    // the particles are ignored.
    void DeleteParticle(int32_t index);
    void DeleteParticlesInCircle(float x, float y, float radius);
    void DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    // x, y pairs in pixels, at most eight points; fewer than three points, or points without area, delete
    // nothing.
    void DeleteParticlesInPolygon(const float* points, int32_t count);
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);

    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angleDegrees, float vx,
                            float vy, float angularVelocityDegrees, int32_t colour, float alpha, float strength,
                            int32_t category);
    void SetParticleGroupCircle(float radius);
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    // The new group's slot.
    int32_t EndParticleGroup();
    int32_t AllocParticleGroupSlot(PhysicsParticleGroup* group);
    void JoinParticleGroups(int32_t slotA, int32_t slotB);
    void DeleteParticleGroup(int32_t slot);
    // Null for a slot out of range or empty.
    PhysicsParticleGroup* GroupAt(int32_t slot) const;
    void SetParticleGroupFlags(int32_t slot, uint32_t flags);
    uint32_t GetParticleGroupFlags(int32_t slot) const;
    int32_t GetParticleGroupCount(int32_t slot) const;
    // Mass, inertia, centre (pixels), velocity (pixels per second) and angular velocity (degrees per
    // second); all zero for an empty slot.
    PhysicsGroupStatistics GetParticleGroupStatistics(int32_t slot) const;
    // Pixels and degrees.
    float GetParticleGroupX(int32_t slot) const;
    float GetParticleGroupY(int32_t slot) const;
    float GetParticleGroupAngle(int32_t slot) const;

    int32_t GetParticleCount() const { return int32_t(m_Positions.size()); }
    int32_t GetGroupTableSize() const { return m_GroupTableSize; }

    // Writes the fields chosen by the data flags of particles [start, end) at the buffer's position, which
    // is left where it was; nothing for a range outside the particles.
    void WriteParticleData(IBuffer* buffer, int32_t flags, int32_t start, int32_t end) const;
    void GetParticleData(IBuffer* buffer, int32_t flags) const;
    void GetParticleDataOne(IBuffer* buffer, int32_t flags, int32_t index) const;
    void GetParticleGroupData(IBuffer* buffer, int32_t flags, int32_t slot) const;

    void DrawParticleSprites(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame) const;
    void DrawParticleSpritesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame, float xScale,
                                float yScale, float angleDegrees, int32_t colour, float alpha) const;

    // One step of the world: marked particles leave, then the rest move.
    void Step(float timeStep);

    // The system's parameters, in metres where they have a length.
    float m_Radius = 1.0f;
    float m_Density = 1.0f;
    float m_Damping = 1.0f;
    float m_GravityScale = 1.0f;
    // 0: no limit.
    int32_t m_MaxCount = 0;

    std::vector<b2Vec2> m_Positions;
    std::vector<b2Vec2> m_Velocities;
    std::vector<uint32_t> m_Flags;
    std::vector<PhysicsParticleColour> m_Colours;
    std::vector<int32_t> m_Categories;
    std::vector<PhysicsParticleGroup*> m_Owners;
    std::vector<PhysicsParticlePair> m_Pairs;
    std::vector<PhysicsParticleTriad> m_Triads;

private:
    // The mean place and velocity of particles [first, last), each counted once, with the sum of their squared
    // distances from that place and the turn about it (radians per second).
    struct GroupMotion
    {
        double cx = 0.0, cy = 0.0, vx = 0.0, vy = 0.0, inertia = 0.0, spin = 0.0;
    };
    GroupMotion MotionOf(int32_t first, int32_t last) const;
    void DeleteInShape(const b2Shape& shape, const b2Transform& transform);
    // Removes marked particles and the groups left without particles, keeping the order of the rest.
    void RemoveZombies();
    void Reorder(const std::vector<int32_t>& order);
    void ForgetGroup(PhysicsParticleGroup* group);
    float Scale() const;
    bool Selected(int32_t index, uint32_t typeMask, int32_t category) const;
    float Diameter() const;
    // Particles [first, last): calls pair(i, j) for each two of them closer than the reach, i < j.
    template <typename Pair> void ForEachClosePair(int32_t first, int32_t last, float reach, Pair pair) const;
    // Spring and barrier pairs and elastic triads among particles [first, last); with a boundary, only those
    // that join particles from both sides of it.
    void MakeBonds(int32_t first, int32_t last, float strength, int32_t boundary = -1);
    void AddPair(int32_t a, int32_t b, float strength);
    void FindContacts(float reach);
    void DestroyMarkedGroups();
    void SolveReactive();
    void SolvePressure(float timeStep);
    void SolveSolid(float timeStep);
    void SolvePowderAndTensile(float timeStep);
    void SolveViscous();
    void SolveRepulsive(float timeStep);
    void SolveSprings(float timeStep);
    void SolveElastic(float timeStep);
    void SolveColourMixing();
    void SolveRigid(float timeStep);
    void SolveBarriers(float timeStep);
    void SolveBodies(float timeStep);

    std::vector<PhysicsParticleContact> m_Contacts;
    uint32_t m_StepFlags = 0;

    CPhysicsWorld* m_pWorld;
    std::vector<PhysicsParticleGroup*> m_AllGroups;
    PhysicsParticleGroup** m_ppGroupTable = nullptr;
    int32_t m_GroupTableSize = 0;

    // The definition that the next group is made from; it keeps its values between groups.
    struct PendingGroup
    {
        uint32_t flags = 0;
        uint32_t groupFlags = 0;
        b2Vec2 position{0.0f, 0.0f};
        float angle = 0.0f;
        b2Vec2 velocity{0.0f, 0.0f};
        float angularVelocity = 0.0f;
        PhysicsParticleColour colour{0, 0, 0, 0};
        float strength = 1.0f;
        bool destroyAutomatically = true;
        int32_t category = 0;
    } m_Pending;
    std::unique_ptr<b2Shape> m_pPendingShape;
    bool m_PendingIsPolygon = false;
    std::vector<b2Vec2> m_PendingPoints;
};

// The world's step calls this after the bodies have moved.
void PhysicsParticles_Step(CPhysicsWorld* world, float timeStep);
