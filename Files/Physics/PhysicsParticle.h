// The particles of a physics world: single particles and groups of them (liquids, elastic and rigid
// blobs) that move under the world's gravity, push each other apart and collide with the world's bodies.
// Arguments and results are in pixels and degrees; the system keeps metres and radians.
#pragma once

#include <box2d/b2_math.h>

#include <cstdint>
#include <vector>

class b2Shape;
class b2PolygonShape;
class CPhysicsWorld;
class IBuffer;

// Particle flags the system itself acts on; every other bit is kept for the game.
constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 1u << 1;
constexpr uint32_t PHYSICS_PARTICLE_WALL = 1u << 2;
// Group flags.
constexpr uint32_t PHYSICS_GROUP_RIGID = 1u << 1;
constexpr uint32_t PHYSICS_GROUP_CAN_BE_EMPTY = 1u << 2;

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

struct PhysicsGroupStatistics
{
    float mass, inertia;
    b2Vec2 centre, velocity;
    float angularVelocity;
};

class CPhysicsParticleSystem
{
public:
    explicit CPhysicsParticleSystem(CPhysicsWorld* world) : m_pWorld(world) {}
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

private:
    void DeleteInShape(const b2Shape& shape, const b2Transform& transform);
    // Removes marked particles and the groups left without particles, keeping the order of the rest.
    void RemoveZombies();
    void Reorder(const std::vector<int32_t>& order);
    void ForgetGroup(PhysicsParticleGroup* group);
    float Scale() const;
    bool Selected(int32_t index, uint32_t typeMask, int32_t category) const;
    void SolveRigid(float timeStep);
    void SolvePressure(float timeStep);
    void SolveBodies(float timeStep);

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
    b2Shape* m_pPendingShape = nullptr;
    bool m_PendingIsPolygon = false;
    std::vector<b2Vec2> m_PendingPoints;
};

// The world's step calls this after the bodies have moved.
void PhysicsParticles_Step(CPhysicsWorld* world, float timeStep);
