// The contacts a world step reported, one entry per fixture pair with every manifold filed for it, popped
// after the step to fire the collision events.
#pragma once

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <cstdint>
#include <cstring>

// Collects the contacts of a world step so that their events can be fired once the step is over.
// Push files each contact under its fixture pair, adding a manifold to an entry that exists or
// opening a new one, and Pop then takes entries from the end. Forget may run between pops: it
// clears a removed fixture's pointers but keeps the entry, so whoever pops has to test both
// fixtures for null.
constexpr int32_t PHYSICS_CONTACT_MANIFOLDS = 8;
constexpr int32_t PHYSICS_CONTACT_GROWTH = 10;

struct PhysicsContactEntry
{
    // Says how many elements of both arrays are in use. The same index in each describes the same
    // contact.
    int32_t m_ManifoldCount;
    b2Fixture* m_pFixtureA; // null once the fixture was removed
    b2Fixture* m_pFixtureB;
    b2Manifold m_Manifolds[PHYSICS_CONTACT_MANIFOLDS];
    b2WorldManifold m_WorldManifolds[PHYSICS_CONTACT_MANIFOLDS];
};

class PhysicsContactStack
{
public:
    PhysicsContactStack()
        : m_pEntries(static_cast<PhysicsContactEntry*>(MemoryManager::Alloc(
              sizeof(PhysicsContactEntry) * PHYSICS_CONTACT_GROWTH, __FILE__, __LINE__, true))),
          m_Count(0), m_Capacity(PHYSICS_CONTACT_GROWTH)
    {
    }
    ~PhysicsContactStack() { MemoryManager::Free(m_pEntries); }
    PhysicsContactStack(const PhysicsContactStack&) = delete;
    PhysicsContactStack& operator=(const PhysicsContactStack&) = delete;

    void Push(b2Contact* contact)
    {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        b2WorldManifold world;
        // Worked out at once from the bodies' present transforms, so the stored world points
        // belong to the moment of the push.
        world.Initialize(contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                         b->GetBody()->GetTransform(), b->GetShape()->m_radius);
        for (int32_t i = 0; i < m_Count; ++i)
        {
            PhysicsContactEntry& entry = m_pEntries[i];
            // The pair matches in either order, so two fixtures share one entry whichever of them
            // the library calls A.
            if ((entry.m_pFixtureA == a && entry.m_pFixtureB == b) || (entry.m_pFixtureA == b && entry.m_pFixtureB == a))
            {
                AddManifold(&entry, *contact->GetManifold(), world);
                return;
            }
        }
        // Grows by ten, 10 to 20 to 30. The entries move, so pointers from Pop or Entry do not
        // survive this.
        if (m_Count == m_Capacity)
        {
            auto* grown = static_cast<PhysicsContactEntry*>(
                MemoryManager::Alloc(sizeof(PhysicsContactEntry) * size_t(m_Capacity + PHYSICS_CONTACT_GROWTH),
                                     __FILE__, __LINE__, true));
            std::memcpy(static_cast<void*>(grown), m_pEntries, sizeof(PhysicsContactEntry) * size_t(m_Count));
            MemoryManager::Free(m_pEntries);
            m_pEntries = grown;
            m_Capacity += PHYSICS_CONTACT_GROWTH;
        }
        // The slot may still hold an entry popped earlier, so the count restarts at 1 and both
        // fixtures are overwritten.
        PhysicsContactEntry& entry = m_pEntries[m_Count++];
        entry.m_ManifoldCount = 1;
        entry.m_pFixtureA = a;
        entry.m_pFixtureB = b;
        entry.m_Manifolds[0] = *contact->GetManifold();
        entry.m_WorldManifolds[0] = world;
    }

    static void AddManifold(PhysicsContactEntry* entry, const b2Manifold& manifold, const b2WorldManifold& world)
    {
        // A ninth manifold is dropped with a warning, and the first eight stay as they are.
        if (entry->m_ManifoldCount >= PHYSICS_CONTACT_MANIFOLDS)
        {
            RunnerConsole.Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        entry->m_Manifolds[entry->m_ManifoldCount] = manifold;
        entry->m_WorldManifolds[entry->m_ManifoldCount] = world;
        ++entry->m_ManifoldCount;
    }

    // The last filed first; the entry stays readable until the next push.
    PhysicsContactEntry* Pop() { return m_Count > 0 ? &m_pEntries[--m_Count] : nullptr; }

    // A removed fixture fires no more events from entries still waiting.
    void Forget(const b2Fixture* fixture)
    {
        for (int32_t i = 0; i < m_Count; ++i)
        {
            if (m_pEntries[i].m_pFixtureA == fixture) m_pEntries[i].m_pFixtureA = nullptr;
            if (m_pEntries[i].m_pFixtureB == fixture) m_pEntries[i].m_pFixtureB = nullptr;
        }
    }

    int32_t Count() const { return m_Count; }
    int32_t Capacity() const { return m_Capacity; }
    // The index is not checked: it must be below Count().
    PhysicsContactEntry* Entry(int32_t i) { return &m_pEntries[i]; }

private:
    PhysicsContactEntry* m_pEntries;
    int32_t m_Count;
    int32_t m_Capacity;
};
