// The physics world of a room and the physics objects of its instances, over the physics library.
#pragma once

#include "Platform/Hash.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class b2Body;
class b2Contact;
class b2Fixture;
class b2Shape;
class b2World;
struct b2Vec2;
class CInstance;
class CPhysicsDebugRender;
class CPhysicsFixture;
class CPhysicsParticleSystem;
class CPhysicsWorld;
class CRoom;
class CRunnerContactFilter;
class CRunnerContactListener;
class PhysicsContactStack;
struct PhysicsContactEntry;

// Body types as the physics library numbers them.
constexpr int32_t PHYSICS_BODY_STATIC = 0;
constexpr int32_t PHYSICS_BODY_KINEMATIC = 1;
constexpr int32_t PHYSICS_BODY_DYNAMIC = 2;

constexpr int32_t PHYSICS_CATEGORY_SLOTS = 32;
constexpr int32_t PHYSICS_DEFAULT_ITERATIONS = 10;
// The most velocity and position iterations a step takes, and sub-steps a frame takes.
constexpr int32_t PHYSICS_MAX_ITERATIONS = 1000;
constexpr int32_t PHYSICS_MAX_SUB_STEPS = 1000;
// Metres per second squared on either axis: the strongest pull already moves a body as far as a step lets it.
constexpr float PHYSICS_MAX_GRAVITY = 1e9f;
// No step moves a body farther than the library's 2 m nor turns it more than its quarter turn, and no step is
// shorter than 1 / 2^31 s: beyond these (metres and radians per second) a body moves and turns no faster.
constexpr float PHYSICS_MAX_SPEED = 1e10f;
constexpr float PHYSICS_MAX_TURN = 1e10f;
// Metres from its body's origin that a fixture's shape may reach: the library's test of how far apart two shapes
// are multiplies their reach four times over, and of shapes reaching farther it answers no number, on which its
// check ends the game.
constexpr float PHYSICS_MAX_EXTENT = 1e8f;

class CPhysicsObject
{
public:
    explicit CPhysicsObject(CPhysicsWorld* world = nullptr, b2Body* body = nullptr) : m_pWorld(world), m_pBody(body) {}
    // Destroys the body in its world.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Metres; the body keeps its angle. Each of these wakes the body; a value beyond the float range changes
    // nothing (the pushes below likewise).
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    // Metres per second; a static body given a velocity becomes kinematic first. A speed or turn beyond what a
    // step can use (PHYSICS_MAX_SPEED, PHYSICS_MAX_TURN) changes nothing.
    void SetLinearVelocity(float x, float y);
    void SetAngularVelocity(float degreesPerSecond);

    CPhysicsWorld* m_pWorld;
    // Set before the object is used and kept until it is deleted (the world that goes first clears it just
    // before deleting the object): the methods assert it.
    b2Body* m_pBody;
    // Metres; kept by the world step.
    float m_PreviousX = 0.0f;
    float m_PreviousY = 0.0f;
    // Pixels from the body's origin to the instance's origin, in the body's unrotated frame.
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    // The force and torque pushed on the body since its world last cleared them, which the library keeps to
    // itself.
    float m_ForceX = 0.0f;
    float m_ForceY = 0.0f;
    float m_Torque = 0.0f;

    // The next fixture index; the fixture index of a fixture on another body is given out but not kept.
    int32_t AddFixture(b2Fixture* fixture);
    // Forgets the fixture in the world's waiting contacts and destroys it; false for an index not held, and
    // (reported) for a fixture whose going would leave the fixtures left no rotational inertia about their
    // centre of mass.
    bool RemoveFixture(int32_t index);
    // False (reported, the body stays fixed) when freeing its rotation would weigh fixtures that leave it no
    // rotational inertia about their centre of mass.
    bool SetFixedRotation(bool fixed);
    b2Fixture* FindFixture(int32_t index) const { return static_cast<b2Fixture*>(m_Fixtures.Find(index)); }

    // Points in metres; only dynamic bodies are pushed, and each push wakes the body. A push that would take
    // the body's speed, or its turning, beyond what a step can use (PHYSICS_MAX_SPEED, PHYSICS_MAX_TURN) changes
    // nothing.
    void ApplyForce(float x, float y, float forceX, float forceY);
    void ApplyImpulse(float x, float y, float impulseX, float impulseY);
    void ApplyLocalForce(float x, float y, float forceX, float forceY);
    void ApplyLocalImpulse(float x, float y, float impulseX, float impulseY);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    // False (nothing changed) when the library could not take the values: an inertia about the origin that
    // leaves none about the centre of mass.
    bool SetMassProperties(float mass, float centreX, float centreY, float inertia);

    // 0 for an index not held; the setters then change nothing.
    float GetFriction(int32_t index) const;
    float GetDensity(int32_t index) const;
    float GetRestitution(int32_t index) const;
    void SetFriction(int32_t index, float value);
    // False (nothing changed) for a density above 0 on a polygon without area, which the library cannot weigh.
    bool SetDensity(int32_t index, float value);
    void SetRestitution(int32_t index, float value);

    // The world's collision category slot of the instance's object, -1 for none.
    int32_t m_Category = -1;
    int32_t m_NextFixtureIndex = 0;
    // Index to the library's fixture (void: the map is declared where the fixture type is not known).
    HashMap<void> m_Fixtures{16};

    // The world has cleared the body's forces.
    void ForgetForces();

private:
    // World terms; a push the body's speeds could not take changes nothing.
    void TakeForce(b2Vec2 force, b2Vec2 point);
    void TakeImpulse(b2Vec2 impulse, b2Vec2 point);
};

// One collision category: the object that owns it, its bit and the bits of the categories it meets.
struct PhysicsCategory
{
    int32_t m_ObjectIndex;
    uint32_t m_Bit;
    uint32_t m_Mask;
};

class CPhysicsWorld
{
public:
    // Gravity starts at (0, 10) metres per second squared.
    CPhysicsWorld(float pixelToMetreScale, int32_t updateSpeed);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // Any non-zero gravity wakes every sleeping dynamic body. Each axis is held to +-PHYSICS_MAX_GRAVITY; an
    // axis that is no number changes nothing.
    void SetGravity(float x, float y);
    // A new world with the source's scale, update speed, iterations and gravity, and no bodies.
    static std::unique_ptr<CPhysicsWorld> CopyConstruct(const CPhysicsWorld* source);
    // Binds the fixture to the instance: a new body at the instance's position (less the offset, in pixels)
    // when it has none, else one more fixture on its body. Answers the instance's physics object and the new
    // fixture's index, or null and -1 after reporting a shape that cannot be built.
    CPhysicsObject* CreateBody(const CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY,
                               int32_t* fixtureIndex = nullptr);
    // Deletes the physics object, which destroys its body.
    void DestroyBody(CPhysicsObject* object);

    // Of the collision being processed, when the instance is one of its two instances; points and normals
    // in pixels.
    int32_t GetContactPointCount(CInstance* instance);
    bool GetContactPoint(CInstance* instance, int32_t index, float* x, float* y);
    bool GetContactNormal(CInstance* instance, int32_t index, float* x, float* y);

    int32_t GetUpdateSpeed() const { return m_UpdateSpeed; }
    b2World* GetWorld() const { return m_pWorld.get(); }

    // Joints (their handles with them); a joint's id not in the table gives false.
    void DestroyAllJoints();
    bool DeleteJoint(int32_t id);
    // The whole world through the debug renderer, parts chosen by the game's debug-render bits.
    void DrawDebug(int32_t flags);
    // The world's particles, made at the first use.
    CPhysicsParticleSystem* GetParticleSystem();

    // Metres per pixel.
    float m_PixelToMetre;
    // A single contact to answer the contact queries from when no filed pair is being processed.
    b2Contact* m_pProcessingContact = nullptr;

    // One frame: sub-steps by the update speed against the room speed, instances moved to their bodies, and
    // the collision events of the contacts filed meanwhile. Path followers move first, also while paused.
    void Step(int32_t roomSpeed, bool pathInstancesPresent);
    void UpdateInstances();
    void MovePathBodies();
    void SavePreviousPositions();
    void DispatchCollisions();

    // The contact listener files every contact it reports.
    void PushContact(b2Contact* contact);
    void ForgetFixture(b2Fixture* fixture);
    PhysicsContactStack* GetContactStack() const { return m_pContacts.get(); }
    // The pair whose events are running.
    PhysicsContactEntry* m_pCurrentPair = nullptr;

    // Collision categories from the collision pairs of the objects.
    int32_t GetCategoryForObject(int32_t objectIndex);
    int32_t FindCategoryOwner(int32_t objectIndex, int32_t partnerCount) const;
    int32_t AssignCategory(int32_t objectIndex);
    void RefreshFilters();
    const PhysicsCategory& Category(int32_t slot) const { return m_Categories[slot]; }

    void SetUpdateSpeed(int32_t updateSpeed) { m_UpdateSpeed = updateSpeed; }
    int32_t GetIterations() const { return m_Iterations; }
    // Held to 0 .. PHYSICS_MAX_ITERATIONS: the solver goes over every contact that many times in each sub-step.
    void SetIterations(int32_t iterations) { m_Iterations = std::clamp(iterations, 0, PHYSICS_MAX_ITERATIONS); }
    bool IsPaused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }

private:
    friend class CPhysicsObject;
    // The contact of the collision being processed when the instance takes part in it.
    b2Contact* ContactOf(CInstance* instance) const;

    std::unique_ptr<b2World> m_pWorld;
    int32_t m_UpdateSpeed;
    std::unique_ptr<CPhysicsDebugRender> m_pDebugRender;
    std::unique_ptr<CPhysicsParticleSystem> m_pParticleSystem;

    // The current pair when the instance is one of its two instances.
    PhysicsContactEntry* PairOf(CInstance* instance) const;
    void Init();

    std::unique_ptr<PhysicsContactStack> m_pContacts;
    std::unique_ptr<CRunnerContactListener> m_pListener;
    std::unique_ptr<CRunnerContactFilter> m_pFilter;
    int32_t m_Iterations = PHYSICS_DEFAULT_ITERATIONS;
    bool m_Paused = false;
    PhysicsCategory m_Categories[PHYSICS_CATEGORY_SLOTS];
};

// Fixture index of the last body bound, or -1: target -1 is self, -3 every active instance of the room,
// above 99999 an instance id, else the instances of an object. The offset is in pixels.
int32_t PhysicsFixture_Bind(int32_t fixtureId, int32_t target, CInstance* self, float offsetX, float offsetY);
// Whether any fixture shape of the instance's body, placed at (x, y) metres and the angle (radians), overlaps
// a fixture shape of the other's body where it is.
bool Physics_TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle);
// Where the filter keeps a fixture's category and mask: the library's own filter bits are 16 wide.
uintptr_t Physics_PackFilter(uint32_t category, uint32_t mask);
void Physics_UnpackFilter(uintptr_t packed, uint32_t* category, uint32_t* mask);
// Whether the library can weigh a dynamic body of the body's fixtures (none for null), with the shape added
// at its density and the changed fixture taking its new density, without failing its checks: every polygon
// with a density has an area, and rotational inertia is left about the centre of mass; and whether it can
// divide by the weight and that inertia.
bool Physics_BodyWeighable(const b2Body* body, bool fixedRotation, const b2Shape* added, float addedDensity,
                           const b2Fixture* changed = nullptr, float changedDensity = 0.0f);
// Whether the library can divide by a body's rotational inertia about its centre of mass.
bool Physics_InertiaInvertible(float inertiaAboutCentre);

// Steps the room's world in place of the motion stage.
class CRoom;
void Physics_StepWorld(CRoom* room, int32_t speed, bool anyPath);
