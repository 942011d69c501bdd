// Stand-ins for the physics objects of instances and the physics world of a room, with what the physics
// variables read and call of them.
#pragma once

#include <cstdint>

class b2Body;
class CInstance;

class CPhysicsObject
{
public:
    // Metres; the body keeps its angle.
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    // Metres per second; a static body given a velocity becomes kinematic.
    void SetLinearVelocity(float x, float y);
    void SetAngularVelocity(float degreesPerSecond);

    b2Body* m_pBody = nullptr;
    // The position before the last world step, in metres.
    float m_PreviousX = 0.0f;
    float m_PreviousY = 0.0f;
};

class CPhysicsWorld
{
public:
    // Of the collision being processed, when the instance is one of its two.
    int32_t GetContactPointCount(CInstance* instance);
    bool GetContactPoint(CInstance* instance, int32_t index, float* x, float* y);
    bool GetContactNormal(CInstance* instance, int32_t index, float* x, float* y);

    // Metres per pixel.
    float m_PixelToMetre = 0.1f;
};
