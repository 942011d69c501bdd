// Tests run a room with a physics world that the test itself owns: the room holds it without deleting it.
#pragma once

#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"

// The world goes to the room in place of any lent before; nullptr leaves the room without one.
inline void LendWorld(CRoom& room, CPhysicsWorld* world)
{
    static_cast<void>(room.m_pPhysicsWorld.release());
    room.m_pPhysicsWorld.reset(world);
}
