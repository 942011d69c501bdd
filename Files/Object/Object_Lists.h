// The per-event object lists that the frame stages walk, and the collision pairs; both are rebuilt when
// the game starts and when parents or events change.
#pragma once

#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"

#include <cstdint>

struct ObjectEventList
{
    int32_t m_Capacity;
    int32_t* m_pItems;
    int32_t m_Count;
};

// [kind][number]: in ascending order, every object that has code for the event itself or through a parent.
extern ObjectEventList ObjectLists[OBJECT_EVENT_KINDS][EVENT_NUMBERS];

// Object a finds a collision event with object b (through parents and b's ancestors); each unordered pair of
// indices is listed once.
struct CollisionPair
{
    int32_t m_IndexA;
    int32_t m_IndexB;
    CObject* m_pObjectA;
    CObject* m_pObjectB;
};
extern CollisionPair* g_pCollisionPairs;
extern int32_t g_CollisionPairCount;
extern int32_t g_CollisionPairCapacity;

// Rebuilds every per-event object list and the collision pairs.
void ObjectLists_Build();
void ObjectLists_BuildCollisionPairs();
// Frees every list array and the pair array.
void ObjectLists_Free();
