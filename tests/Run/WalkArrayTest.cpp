// The frame's standing walk arrays visit exactly the instances that a walk along the list's links visits,
// whatever the visits do to the lists, and keep doing so when they are reused walk after walk.
#include "Files/Object/Object_Class.h"
#include "Files/Instance/Run_Walk.h"
#include "tests/Run/InstanceTestSupport.h"

#include <random>
#include <vector>

namespace
{
constexpr int32_t kPool = 40;

// A pool of instances, some of them in a room list and an object's list; every visit may change both lists,
// as the seed decides.
struct Scene
{
    explicit Scene(uint32_t seed) : rng(seed)
    {
        for (int32_t i = 0; i < kPool; ++i)
        {
            pool.push_back(std::make_unique<CInstance>(0.0f, 0.0f, 100001 + i, 5000, false));
            pool.back()->m_Depth = float(rng() % 5);
        }
        for (int32_t i = 0; i < kPool / 2; ++i)
            Join(pool[size_t(i)].get());
    }
    bool In(const CInstance* instance) const { return in[instance->m_ID - 100001]; }
    void Join(CInstance* instance)
    {
        room.InsertByDepth(instance);
        object.m_Instances.Append(instance);
        in[instance->m_ID - 100001] = true;
    }
    void Leave(CInstance* instance)
    {
        room.Remove(instance);
        object.m_Instances.Remove(instance);
        in[instance->m_ID - 100001] = false;
    }

    // Removing another instance from the object list would free the node that a list walk has already read
    // as its next one; the runner never does that inside a walk, so neither does the scene.
    void Visit(CInstance* visited, bool objectWalk)
    {
        seen.push_back(visited->m_ID);
        const uint32_t roll = rng() % 8;
        CInstance* other = pool[rng() % kPool].get();
        if (roll == 0 && In(other) && !objectWalk)
            Leave(other);
        else if (roll == 1 && !In(other))
            Join(other);
        else if (roll == 2 && In(other))
        {
            room.Remove(other);
            other->m_Depth = float(rng() % 5);
            room.InsertByDepth(other);
        }
        else if (roll == 3 && In(visited))
            Leave(visited);
    }

    std::mt19937 rng;
    std::vector<std::unique_ptr<CInstance>> pool;
    bool in[kPool] = {};
    InstanceList room;
    CObject object{0};
    std::vector<int32_t> seen;
};
} // namespace

TEST(WalkArrays, VisitWhatTheLinkWalkVisitsWhateverTheVisitsChange)
{
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        Scene links(seed), arrays(seed);
        for (int32_t walk = 0; walk < 6; ++walk)
        {
            CInstance* next = nullptr;
            for (CInstance* i = links.room.m_pFirst; i != nullptr; i = next)
            {
                next = i->m_pNext;
                links.Visit(i, false);
            }
            Walk_Active(&arrays.room, [&](CInstance* i) { arrays.Visit(i, false); });

            CObjectInstanceNode* nextNode = nullptr;
            for (CObjectInstanceNode* n = links.object.m_Instances.m_pFirst; n != nullptr; n = nextNode)
            {
                nextNode = n->m_pNext;
                links.Visit(n->m_pInstance, true);
            }
            Walk_Object(&arrays.object, [&](CInstance* i) { arrays.Visit(i, true); });
        }
        ASSERT_EQ(arrays.seen, links.seen) << "seed " << seed;
    }
}

TEST(WalkArrays, AWalkThatChangesNothingIsTakenOnce)
{
    Scene scene(7);
    std::vector<int32_t> first, second;
    Walk_Active(&scene.room, [&](CInstance* i) { first.push_back(i->m_ID); });
    const uint32_t generation = g_WalkArrayGeneration;
    Walk_Active(&scene.room, [&](CInstance* i) { second.push_back(i->m_ID); });
    EXPECT_EQ(second, first);
    EXPECT_EQ(g_WalkArrayGeneration, generation) << "the standing array was reused";
    EXPECT_EQ(int32_t(first.size()), scene.room.m_Count);
}

// A visit may run a walk of its own over the same object after changing the list (an event that fires a
// list while it makes or destroys instances): that takes the array again under the outer walk, which must
// still go on from the instance that its list walk read as the next one.
TEST(WalkArrays, AWalkGoesOnFromItsOwnNextWhenAVisitTakesTheArrayAgain)
{
    for (const bool grow : {false, true})
    {
        Scene scene(1);
        std::vector<int32_t> expected;
        for (CObjectInstanceNode* n = scene.object.m_Instances.m_pFirst; n != nullptr; n = n->m_pNext)
            expected.push_back(n->m_pInstance->m_ID);
        std::vector<int32_t> seen;
        bool first = true;
        Walk_Object(&scene.object,
                    [&](CInstance* visited)
                    {
                        seen.push_back(visited->m_ID);
                        if (!first) return;
                        first = false;
                        // Shrinks the list (the array is rewritten in place) or grows it past the array's room
                        // (the array moves); the instances joined last are visited too, as a link walk does.
                        scene.Leave(visited);
                        if (grow)
                            for (int32_t i = kPool / 2; i < kPool; ++i)
                            {
                                scene.Join(scene.pool[size_t(i)].get());
                                expected.push_back(100001 + i);
                            }
                        int32_t inner = 0;
                        Walk_Object(&scene.object, [&](CInstance*) { ++inner; });
                        EXPECT_EQ(inner, scene.object.m_Instances.m_Count);
                    });
        EXPECT_EQ(seen, expected) << (grow ? "grown" : "shrunk");
    }
}
