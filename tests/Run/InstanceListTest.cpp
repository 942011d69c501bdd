// The depth-ordered room list, the id map and id assignment, and copying an instance.
#include "Files/Run/Run_Room.h"
#include "tests/Run/InstanceTestSupport.h"

#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

using InstanceList_ = InstanceFixture;

namespace
{
// Follows the forward links only, so tests check m_pLast and m_Count separately.
std::vector<int32_t> Ids(const InstanceList& list)
{
    std::vector<int32_t> ids;
    for (CInstance* i = list.m_pFirst; i != nullptr; i = i->m_pNext)
        ids.push_back(i->m_ID);
    return ids;
}
} // namespace

TEST_F(InstanceList_, EqualDepthsKeepInsertionOrderAndSmallerDepthComesFirst)
{
    auto a = Make(0, 0, 1), b = Make(0, 0, 2), c = Make(0, 0, 3), d = Make(0, 0, 4);
    a->m_Depth = 0;
    b->m_Depth = 10;
    c->m_Depth = 0;
    d->m_Depth = -5;
    InstanceList list;
    list.InsertByDepth(a.get());
    list.InsertByDepth(b.get());
    list.InsertByDepth(c.get());
    // The second instance of depth 0 goes behind the first and ahead of depth 10.
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 3, 2}));
    list.InsertByDepth(d.get());
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{4, 1, 3, 2}));
    EXPECT_EQ(list.m_Count, 4);

    // A depth change takes effect at the next insertion only.
    a->m_Depth = 20;
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{4, 1, 3, 2}));
    // Nodes are placed by m_ListDepth, the depth noted when they were inserted, so a new m_Depth
    // moves nothing until the instance is taken out and put in again.
    list.Remove(a.get());
    list.InsertByDepth(a.get());
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(list.m_pLast, a.get());
    EXPECT_EQ(a->m_ListDepth, 20.0f);

    // These two are the first and the last node, so removing them must move both end pointers of
    // the list.
    list.Remove(d.get());
    list.Remove(a.get());
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(list.m_pFirst, c.get());
    EXPECT_EQ(list.m_pLast, b.get());
    EXPECT_EQ(list.m_Count, 2);
}

TEST_F(InstanceList_, NewIdsContinueTheCounterAndTheMapFindsThem)
{
    // The counter is global, so it is put back afterwards and ids given out later do not depend on
    // this test.
    int32_t saved = g_InstanceLastId;
    g_InstanceLastId = 100041;
    EXPECT_EQ(Instance_NewId(), 100042);
    EXPECT_EQ(Instance_NewId(), 100043);
    EXPECT_EQ(g_InstanceLastId, 100043);
    g_InstanceLastId = saved;

    // Ids 512 apart share a bucket.
    auto a = Make(0, 0, 100000), b = Make(0, 0, 100512);
    g_InstanceIdMap.Insert(a->m_ID, a.get());
    g_InstanceIdMap.Insert(b->m_ID, b.get());
    EXPECT_EQ(FindInstance(100000), a.get());
    EXPECT_EQ(FindInstance(100512), b.get());
    EXPECT_EQ(FindInstance(-3), nullptr);
    // Taking one of the two out of their shared bucket must leave the other reachable.
    EXPECT_TRUE(g_InstanceIdMap.Remove(100000));
    EXPECT_EQ(FindInstance(100000), nullptr);
    EXPECT_EQ(FindInstance(100512), b.get());
    EXPECT_TRUE(g_InstanceIdMap.Remove(100512));
    EXPECT_FALSE(g_InstanceIdMap.Remove(100512));
}

TEST_F(InstanceList_, ObjectIndexMinusOneIsStoredAsZero)
{
    auto i = Make();
    // An object index of 0 therefore does not by itself mean that an object is set; m_pObject is
    // null here.
    i->SetObjectIndex(-1, false);
    EXPECT_EQ(i->m_ObjectIndex, 0);
    EXPECT_EQ(i->m_pObject, nullptr);
}

TEST_F(InstanceList_, AMissingSpriteResetsTheFrameUnlessItIsMinusOneOrBelow)
{
    int32_t sprite = AddSprite(4, 4, 0, 0, false);
    auto i = Make();
    i->SetSpriteIndex(sprite);
    EXPECT_EQ(i->GetImageNumber(), 1);
    i->m_ImageIndex = 3.0f;
    // Setting the sprite it already has still resets the frame, here 3 on a sprite with a single
    // frame.
    i->SetSpriteIndex(sprite);
    EXPECT_EQ(i->m_ImageIndex, 0.0f);
    i->m_ImageIndex = 2.0f;
    // No sprite has index 77 here, so the frame count drops to 0. A frame of 2 is reset, while the
    // -1 further down is kept.
    i->SetSpriteIndex(77);
    EXPECT_EQ(i->m_ImageIndex, 0.0f);
    EXPECT_EQ(i->GetImageNumber(), 0);
    i->m_ImageIndex = -1.0f;
    i->SetSpriteIndex(77);
    EXPECT_EQ(i->m_ImageIndex, -1.0f);
}

TEST_F(InstanceList_, CopyTakesStateAndValuesButNotTheLinks)
{
    auto source = Make(3, 4, 100020), copy = Make(0, 0, 100021);
    source->SetHSpeed(2.0f);
    source->SetAlarm(3, 9);
    source->m_TimelineIndex = 4;
    source->m_Marked = 1;
    source->m_LayerID = 17;
    // Both fields get values of the copy's own beforehand, to show that CopyFrom clears the first
    // and leaves the second alone.
    copy->m_CarriedIn = 1;
    copy->m_CreationStamp = 12345;
    copy->CopyFrom(source.get(), false);
    // The id is copied too, so both instances carry 100020 from here on. The layer is not: it
    // becomes -1 although the source has 17.
    EXPECT_EQ(copy->m_ID, 100020);
    EXPECT_EQ(copy->m_X, 3.0f);
    EXPECT_EQ(copy->m_HSpeed, 2.0f);
    EXPECT_EQ(copy->GetAlarm(3), 9);
    EXPECT_EQ(copy->m_TimelineIndex, 4);
    EXPECT_EQ(copy->m_Marked, 1);
    EXPECT_EQ(copy->m_CarriedIn, 0);
    EXPECT_EQ(copy->m_LayerID, -1);
    EXPECT_EQ(copy->m_CreationStamp, 12345u);
}

// A run-loop queue holds each instance once in the order they came, whether it was on another queue, taken
// off, or the queue emptied in between.
TEST_F(InstanceList_, AQueueHoldsEachInstanceOnceInTheOrderTheyCame)
{
    auto a = Make(0, 0, 1), b = Make(0, 0, 2), c = Make(0, 0, 3);
    auto items = []
    {
        return std::vector<CInstance*>(g_DepthChangeQueue.m_pItems,
                                       g_DepthChangeQueue.m_pItems + g_DepthChangeQueue.m_Count);
    };
    // Being on one queue must not keep an instance off another, as a single "queued" flag in the
    // instance would.
    g_ObjectChangeQueue.Add(b.get());
    for (CInstance* i : {b.get(), a.get(), b.get(), c.get(), a.get()})
        g_DepthChangeQueue.Add(i);
    EXPECT_EQ(items(), (std::vector<CInstance*>{b.get(), a.get(), c.get()}));
    EXPECT_EQ(g_ObjectChangeQueue.m_Count, 1);
    g_DepthChangeQueue.Remove(a.get());
    // The second removal finds nothing and must change nothing. Added again, the instance goes to
    // the end, not to its old place.
    g_DepthChangeQueue.Remove(a.get());
    g_DepthChangeQueue.Add(a.get());
    EXPECT_EQ(items(), (std::vector<CInstance*>{b.get(), c.get(), a.get()}));
    // Emptying must also forget who was on the queue, or c could not be added again.
    g_DepthChangeQueue.Clear();
    g_DepthChangeQueue.Add(c.get());
    g_DepthChangeQueue.Add(c.get());
    EXPECT_EQ(items(), (std::vector<CInstance*>{c.get()}));
    // The object queue still holds b. The queues keep plain pointers, so they are emptied before
    // the instances are destroyed at the end of the test.
    Run_ClearQueues();
}

// Insertions and removals in any order, with equal depths, infinities and depths that are no number, give the
// order of the rule itself: before the first node whose list depth is greater, else at the end.
TEST_F(InstanceList_, InsertionByDepthFollowsTheRuleWhateverTheDepthsBefore)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float depths[] = {0.0f, 10.0f, -5.0f, 10.0f, nan, 3.0f, inf, -inf, 0.0f, nan, 7.0f, -0.0f};
    // Owns the instances for the whole test, removed ones too, so pointers stay valid and ids,
    // counted from its size, never repeat.
    std::vector<std::unique_ptr<CInstance>> made;
    std::vector<CInstance*> model;
    InstanceList list;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failing round comes back on the next run. Unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, which repeat soonest.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int32_t round = 0; round < 2000; ++round)
    {
        // The empty check comes first, as the remainder by a size of 0 below would be undefined.
        // About one round in three removes, so the list keeps growing.
        if (!model.empty() && next() % 3 == 0)
        {
            const size_t at = next() % model.size();
            list.Remove(model[at]);
            model.erase(model.begin() + std::ptrdiff_t(at));
            // A removal is not compared by itself; the comparison after the next insertion covers
            // it.
            continue;
        }
        made.push_back(Make(0, 0, int32_t(made.size()) + 1));
        CInstance* instance = made.back().get();
        instance->m_Depth = depths[next() % std::size(depths)];
        auto place = model.begin();
        // Written as "not greater" because "less or equal" would stop at a depth that is no
        // number, for which both comparisons are false. Such a depth goes to the end, and later
        // ones pass over it. With 10 and then NaN in the list, 3 belongs before the 10; a search
        // from the tail that stopped at the first node not greater would put it last.
        while (place != model.end() && !((*place)->m_ListDepth > instance->m_Depth))
            ++place;
        list.InsertByDepth(instance);
        model.insert(place, instance);
        // Stops at the first difference, since later rounds would only build on a list that has
        // already gone astray.
        ASSERT_EQ(Ids(list), [&] {
            std::vector<int32_t> ids;
            for (CInstance* i : model)
                ids.push_back(i->m_ID);
            return ids;
        }()) << "round " << round;
    }
    for (CInstance* i : model)
        list.Remove(i);
}
