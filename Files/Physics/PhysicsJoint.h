// Joints between the bodies of two instances: handles with run-wide ids over the physics library's joints,
// their creation in pixels and degrees, their values by selector, motors and deletion.
#pragma once

#include <cstdint>

class b2Body;
class b2Joint;
struct b2JointDef;
class CPhysicsObject;
class CPhysicsWorld;

// Kinds as the physics library numbers them; a rope is kept by the library as a distance joint held only
// at its maximum length, so the handle remembers which of the two it is.
constexpr int32_t PHYSICS_JOINT_REVOLUTE = 1;
constexpr int32_t PHYSICS_JOINT_PRISMATIC = 2;
constexpr int32_t PHYSICS_JOINT_DISTANCE = 3;
constexpr int32_t PHYSICS_JOINT_PULLEY = 4;
constexpr int32_t PHYSICS_JOINT_GEAR = 6;
constexpr int32_t PHYSICS_JOINT_WHEEL = 7;
constexpr int32_t PHYSICS_JOINT_WELD = 8;
constexpr int32_t PHYSICS_JOINT_FRICTION = 9;
constexpr int32_t PHYSICS_JOINT_ROPE = 10;

class CPhysicsJoint
{
public:
    // The world's library world makes the joint; the handle takes the next id and enters the table.
    static CPhysicsJoint* Create(CPhysicsWorld* world, const b2JointDef* definition, int32_t kind);

    CPhysicsWorld* m_pWorld;
    b2Joint* m_pJoint;
    int32_t m_ID;
    int32_t m_Kind;
    // The library keeps springs as stiffness and damping; scripts read and set them as these two, from
    // which the stiffness follows with the bodies' masses.
    float m_Frequency = 0.0f;
    float m_DampingRatio = 0.0f;
    // A rope's own maximum length in metres. The library's is let out while the rope is stretched further than
    // one step takes in (PhysicsJoint_HoldLengths), so it may lie above this one.
    float m_MaxLength = 0.0f;
};

// Positions in pixels, angles in degrees unless said otherwise; each wakes both bodies and gives the new
// id, or -1. Flags are already decided by the caller.
int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                    float x2, float y2, bool collide);
int32_t PhysicsJoint_CreateRope(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                float x2, float y2, float maxLength, bool collide);
int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float lowerDegrees, float upperDegrees, bool limit, float maxMotorTorque,
                                    float motorSpeed, bool motor, bool collide);
int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                     float axisX, float axisY, float lower, float upper, bool limit,
                                     float maxMotorForce, float motorSpeed, bool motor, bool collide);
// The body anchors are in each body's own frame, in metres.
int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float groundX1,
                                  float groundY1, float groundX2, float groundY2, float localX1, float localY1,
                                  float localX2, float localY2, float ratio, bool collide);
int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                 float axisX, float axisY, bool motor, float maxMotorTorque, float motorSpeed,
                                 float frequency, float dampingRatio, bool collide);
int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                float referenceDegrees, float frequency, float dampingRatio, bool collide);
int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float maxForce, float maxTorque, bool collide);
// -1 unless both joints are revolute or prismatic.
int32_t PhysicsJoint_CreateGear(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* joint1,
                                CPhysicsJoint* joint2, float ratio);

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByBox2DJoint(const b2Joint* joint);
// False for an id not in the table. A gear joint that couples the joint goes first: it cannot outlive it.
bool PhysicsJoint_Delete(int32_t id);
// Every joint attached to the body, before the body itself goes.
void PhysicsJoint_DeleteBodyJoints(b2Body* body);

void PhysicsJoint_EnableMotor(CPhysicsJoint* joint, bool on);
// Selectors 0 to 24; anything a kind does not have reads 0 and sets nothing.
float PhysicsJoint_GetValue(CPhysicsJoint* joint, int32_t selector);
void PhysicsJoint_SetValue(CPhysicsJoint* joint, int32_t selector, float value);

// Before each step of the world: a rope stretched past its maximum, or a distance joint without a spring away
// from its length, is brought back by at most the library's largest correction of a step; the library's
// distance joint would take all of it in one step.
void PhysicsJoint_HoldLengths(CPhysicsWorld* world);

// End of a pass: every handle goes and ids start again at 1; the library's joints went with their worlds.
void PhysicsJointTable_Clear();
int32_t PhysicsJointTable_Count();
