// The per-event object lists and collision pairs, clearing events, and the object table's run-time changes.
#include "ObjectTestSupport.h"

#include "Files/Function/FunctionServices.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Function/BuiltinCall.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>

namespace ObjectTest
{
namespace
{

class ObjectTable : public ObjectWorld
{
protected:
    std::vector<int32_t> List(int32_t kind, int32_t number)
    {
        const ObjectEventList& list = ObjectLists[kind][number];
        return std::vector<int32_t>(list.m_pItems, list.m_pItems + list.m_Count);
    }
    std::set<std::pair<int32_t, int32_t>> Pairs()
    {
        std::set<std::pair<int32_t, int32_t>> pairs;
        for (int32_t i = 0; i < g_CollisionPairCount; ++i)
        {
            const CollisionPair& p = g_pCollisionPairs[i];
            EXPECT_EQ(p.m_pObjectA, FindObject(p.m_IndexA));
            EXPECT_EQ(p.m_pObjectB, FindObject(p.m_IndexB));
            EXPECT_TRUE(pairs.insert({p.m_IndexA, p.m_IndexB}).second) << "listed twice";
        }
        return pairs;
    }
};

using V = std::vector<int32_t>;

TEST_F(ObjectTable, ListsHoldEveryObjectWithCodeItselfOrThroughAParentInAscendingOrder)
{
    Load({MakeObject("obj_child", 2, {}), std::nullopt,
          MakeObject("obj_parent", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, CODE_A}, {EVENT_ALARM, 11, CODE_A}}),
          MakeObject("obj_own", -1,
                     {{EVENT_STEP, EVENT_STEP_END, CODE_B},
                      {EVENT_CREATE, 0, CODE_B},
                      {EVENT_DRAW, 0, CODE_B},
                      {EVENT_DRAW, EVENT_DRAW_GUI, CODE_B},
                      {EVENT_MOUSE, 61, CODE_B},
                      {EVENT_OTHER, EVENT_OTHER_ASYNC_SYSTEM, CODE_B}}),
          MakeObject("obj_grandchild", 0, {{EVENT_STEP, EVENT_STEP_NORMAL, CODE_C}})});
    ObjectLists_Build();
    EXPECT_EQ(List(EVENT_STEP, EVENT_STEP_NORMAL), V({0, 2, 4})) << "inherited and overridden alike";
    EXPECT_EQ(List(EVENT_ALARM, 11), V({0, 2, 4}));
    EXPECT_EQ(List(EVENT_STEP, EVENT_STEP_END), V({3}));
    EXPECT_EQ(List(EVENT_CREATE, 0), V({3}));
    EXPECT_EQ(List(EVENT_DRAW, 0), V({3}));
    EXPECT_EQ(List(EVENT_DRAW, EVENT_DRAW_GUI), V()) << "only the plain draw event has a list";
    EXPECT_EQ(List(EVENT_MOUSE, 61), V({3}));
    EXPECT_EQ(List(EVENT_OTHER, EVENT_OTHER_ASYNC_SYSTEM), V({3}));
    EXPECT_EQ(List(EVENT_STEP, EVENT_STEP_BEGIN), V());

    // Rebuilding starts from empty lists.
    FindObject(2)->m_ParentIndex = 3;
    ObjectLists_Build();
    EXPECT_EQ(List(EVENT_STEP, EVENT_STEP_NORMAL), V({0, 2, 4}));
    EXPECT_EQ(List(EVENT_CREATE, 0), V({0, 2, 3, 4})) << "the new grandparent's events reach the whole family";
}

TEST_F(ObjectTable, KeyEventsAboveKeyCode128HaveListsLikeEveryOtherKey)
{
    Load({MakeObject("obj_keys", -1,
                     {{EVENT_KEYBOARD, 65, CODE_A},
                      {EVENT_KEYBOARD, 160, CODE_A},
                      {EVENT_KEYPRESS, 65, CODE_A},
                      {EVENT_KEYPRESS, 161, CODE_A},
                      {EVENT_KEYRELEASE, 164, CODE_A},
                      {EVENT_KEYRELEASE, 255, CODE_A},
                      {EVENT_OTHER, 200, CODE_A}}),
          MakeObject("obj_heir", 0, {})});
    ObjectLists_Build();
    struct Case
    {
        int32_t kind, number;
    };
    for (const Case& c :
         {Case{EVENT_KEYBOARD, 65}, Case{EVENT_KEYBOARD, 160}, Case{EVENT_KEYPRESS, 65}, Case{EVENT_KEYPRESS, 161},
          Case{EVENT_KEYRELEASE, 164}, Case{EVENT_KEYRELEASE, 255}, Case{EVENT_OTHER, 200}})
        EXPECT_EQ(List(c.kind, c.number), V({0, 1})) << "kind " << c.kind << " key " << c.number;
    EXPECT_EQ(List(EVENT_KEYPRESS, 160), V());
}

TEST_F(ObjectTable, CollisionPairsListEachUnorderedPairOnceThroughParentsOfEitherSide)
{
    // 0 wall <- 1 brick; 2 ball collides with walls and with itself; 3 paddle collides with balls and
    // bricks; a ball is also hit by the paddle's rule from the ball's side (3 finds 2 and 2 does not find 3).
    Load({MakeObject("obj_wall", -1, {}), MakeObject("obj_brick", 0, {{EVENT_COLLISION, 2, CODE_A}}),
          MakeObject("obj_ball", -1, {{EVENT_COLLISION, 0, CODE_A}, {EVENT_COLLISION, 2, CODE_B}}),
          MakeObject("obj_paddle", -1, {{EVENT_COLLISION, 2, CODE_A}, {EVENT_COLLISION, 1, CODE_A}}),
          MakeObject("obj_ghost", -1, {})});
    ObjectLists_Build();
    EXPECT_EQ(Pairs(), (std::set<std::pair<int32_t, int32_t>>{{1, 2}, {2, 0}, {2, 2}, {3, 1}, {3, 2}}))
        << "brick and ball find each other: listed once, from the lower index";
    // The collision stage fires the pairs in list order: by the finding object, then by the other.
    std::vector<std::pair<int32_t, int32_t>> listed;
    for (int32_t i = 0; i < g_CollisionPairCount; ++i)
        listed.emplace_back(g_pCollisionPairs[i].m_IndexA, g_pCollisionPairs[i].m_IndexB);
    EXPECT_EQ(listed, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 0}, {2, 2}, {3, 1}, {3, 2}}));
    for (int32_t number = 0; number < EVENT_NUMBERS; ++number)
        EXPECT_EQ(ObjectLists[EVENT_COLLISION][number].m_Count, 0);

    Object_Delete(2);
    ObjectLists_Build();
    EXPECT_EQ(Pairs(), (std::set<std::pair<int32_t, int32_t>>{{3, 1}}));
}

// Object i, its parent i - 1, each with a collision event with object 0: every object finds every other (each
// has 0 among its ancestors), so the pairs are (i, j) for every i <= j, in that order. A chain this long once
// took minutes to pair, each pair walking both chains again.
TEST_F(ObjectTable, ADeepParentChainIsPairedOnceForEveryPairOfItsObjects)
{
    constexpr int32_t chain = 1000;
    std::vector<std::optional<Pack::Object>> objects;
    for (int32_t i = 0; i < chain; ++i)
        objects.push_back(MakeObject("obj_" + std::to_string(i), i - 1, {{EVENT_COLLISION, 0, CODE_A}}));
    Load(objects);
    ObjectLists_Build();
    ASSERT_EQ(g_CollisionPairCount, chain * (chain + 1) / 2);
    int32_t at = 0;
    for (int32_t i = 0; i < chain; ++i)
        for (int32_t j = i; j < chain; ++j, ++at)
            if (g_pCollisionPairs[at].m_IndexA != i || g_pCollisionPairs[at].m_IndexB != j)
                FAIL() << "pair " << at << " is (" << g_pCollisionPairs[at].m_IndexA << ", "
                       << g_pCollisionPairs[at].m_IndexB << "), expected (" << i << ", " << j << ")";
}

// The same for the other events: each object's keys come from its own table and its parent's, not from a walk of
// its whole chain for every key. A chain this long once held start-up for a minute.
TEST_F(ObjectTable, ADeepParentChainFillsTheEventListsWithEveryObjectOfIt)
{
    constexpr int32_t chain = 8000;
    std::vector<std::optional<Pack::Object>> objects;
    for (int32_t i = 0; i < chain; ++i)
    {
        Pack::Object object = MakeObject("obj_" + std::to_string(i), i - 1, {{EVENT_KEYBOARD, 255, CODE_A}});
        if (i == 1) object.events[EVENT_ALARM].push_back({11, CODE_A});
        objects.push_back(object);
    }
    Load(objects);
    ObjectLists_Build();
    V all(chain);
    for (int32_t i = 0; i < chain; ++i)
        all[size_t(i)] = i;
    EXPECT_EQ(List(EVENT_KEYBOARD, 255), all);
    EXPECT_EQ(List(EVENT_ALARM, 11), V(all.begin() + 1, all.end())) << "inherited from object 1 down";
    EXPECT_EQ(List(EVENT_KEYPRESS, 255), V());
}

// Random object tables, with parent cycles, objects that are their own parent, parents that are missing or past
// the last index, deleted objects, and collision events with objects deleted or never defined: the lists and the
// pairs are those of the plain rule, each object's events looked up through its chain one by one.
TEST_F(ObjectTable, ListsAndPairsOfRandomTablesAreThoseOfThePlainLookup)
{
    struct Listed
    {
        int32_t kind, number;
        bool hasList;
    };
    const Listed listed[] = {{EVENT_CREATE, 0, true},
                             {EVENT_STEP, EVENT_STEP_END, true},
                             {EVENT_ALARM, 11, true},
                             {EVENT_KEYBOARD, 200, true},
                             {EVENT_OTHER, 10, true},
                             {EVENT_DRAW, 0, true},
                             {EVENT_DRAW, EVENT_DRAW_GUI, false}};
    std::mt19937 rng(20261221);
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t count = 1 + int32_t(rng() % 24);
        auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
        std::vector<std::optional<Pack::Object>> objects;
        for (int32_t i = 0; i < count; ++i)
        {
            if (pick(8) == 0)
            {
                objects.push_back(std::nullopt);
                continue;
            }
            // Mostly an earlier object, so that chains grow deep; now and then a later one (a cycle may close),
            // the object itself, none, or an index that names no object.
            const int32_t way = pick(8);
            const int32_t parent = way == 0   ? -1
                                   : way == 1 ? pick(count)
                                   : way == 2 ? i
                                   : way == 3 ? count + pick(3)
                                   : i > 0    ? pick(i)
                                              : -1;
            Pack::Object object = MakeObject("obj_" + std::to_string(i), parent, {});
            for (int32_t e = pick(4); e > 0; --e)
                object.events[EVENT_COLLISION].push_back({pick(count + 3), CODE_A});
            for (int32_t e = pick(3); e > 0; --e)
            {
                const Listed& l = listed[size_t(pick(int32_t(std::size(listed))))];
                object.events[size_t(l.kind)].push_back({l.number, CODE_B});
            }
            objects.push_back(object);
        }
        Load(objects);
        for (int32_t i = 0; i < count; ++i)
            if (pick(10) == 0) Object_Delete(i);
        ObjectLists_Build();

        for (const Listed& l : listed)
        {
            V expected;
            for (int32_t i = 0; i < count && l.hasList; ++i)
                if (FindObject(i) != nullptr && FindObject(i)->FindEvent(l.kind, l.number) != nullptr)
                    expected.push_back(i);
            EXPECT_EQ(List(l.kind, l.number), expected) << "kind " << l.kind << " number " << l.number;
        }
        std::vector<std::pair<int32_t, int32_t>> expected;
        std::set<std::pair<int32_t, int32_t>> seen;
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = 0; j < count && FindObject(i) != nullptr; ++j)
                if (FindObject(j) != nullptr && FindObject(i)->FindEvent(EVENT_COLLISION, j) != nullptr &&
                    seen.insert({std::min(i, j), std::max(i, j)}).second)
                    expected.emplace_back(i, j);
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int32_t p = 0; p < g_CollisionPairCount; ++p)
        {
            const CollisionPair& pair = g_pCollisionPairs[p];
            pairs.emplace_back(pair.m_IndexA, pair.m_IndexB);
            EXPECT_EQ(pair.m_pObjectA, FindObject(pair.m_IndexA));
            EXPECT_EQ(pair.m_pObjectB, FindObject(pair.m_IndexB));
        }
        EXPECT_EQ(pairs, expected);
        if (HasFailure()) return;
        Object_ClearAll();
        Object_Init();
    }
}

TEST_F(ObjectTable, ClearedEventNoLongerRunsAndLeavesItsLists)
{
    Load({MakeObject("obj_parent", -1, {{EVENT_STEP, 0, CODE_A}, {EVENT_COLLISION, 0, CODE_A}}),
          MakeObject("obj_child", 0, {})});
    CInstance* child = Spawn(1);
    ObjectLists_Build();
    ASSERT_EQ(List(EVENT_STEP, 0), V({0, 1}));

    FindObject(0)->GetEvent(EVENT_STEP, 0)->Clear();
    FindObject(0)->GetEvent(EVENT_COLLISION, 0)->Clear();
    ObjectLists_Build();
    EXPECT_EQ(List(EVENT_STEP, 0), V());
    EXPECT_EQ(g_CollisionPairCount, 0);
    EXPECT_EQ(FindObject(0)->GetEvent(EVENT_STEP, 0), nullptr);
    EXPECT_FALSE(PerformInstanceEvent(child, child, EVENT_STEP, 0));
    EXPECT_EQ(Tags(), "") << "a cleared event keeps no code that could run";
}

// The object built-ins change the tables the frame walks.
class ObjectBuiltins : public ObjectTable
{
protected:
    void SetUp() override
    {
        ObjectTable::SetUp();
        static const bool registered = [] {
            Function_Resource_Init();
            return true;
        }();
        (void)registered;
    }
    static void Call(const char* name, std::initializer_list<double> args)
    {
        std::vector<RValue> values;
        for (double a : args)
            values.push_back(BuiltinCall::R(a));
        BuiltinCall::Call(name, values);
    }
    static std::vector<CInstance*> Recursive(int32_t object)
    {
        std::vector<CInstance*> found;
        for (CObjectInstanceNode* n = FindObject(object)->m_InstancesRecursive.m_pFirst; n != nullptr; n = n->m_pNext)
            found.push_back(n->m_pInstance);
        return found;
    }
};

TEST_F(ObjectBuiltins, EventClearTakesTheEventAwayFromEveryHeirAndTheLists)
{
    Load({MakeObject("obj_parent", -1, {{EVENT_STEP, 0, CODE_A}, {EVENT_ALARM, 3, CODE_B}}),
          MakeObject("obj_child", 0, {})});
    CInstance* child = Spawn(1);
    ObjectLists_Build();
    ASSERT_TRUE(PerformInstanceEvent(child, child, EVENT_STEP, 0));
    Log().clear();

    Call("object_event_clear", {0, EVENT_STEP, 0});
    EXPECT_EQ(List(EVENT_STEP, 0), V());
    EXPECT_EQ(List(EVENT_ALARM, 3), V({0, 1})) << "other events stay";
    EXPECT_FALSE(PerformInstanceEvent(child, child, EVENT_STEP, 0));
    EXPECT_TRUE(PerformInstanceEvent(child, child, EVENT_ALARM, 3));
    EXPECT_EQ(Tags(), "B");

    // A negative number, a type past the last, or either given as no whole number of 32 bits (NaN, a 64-bit
    // integer past 32 bits, which would read as 0 or by its low bits) is the fatal event-argument error and
    // clears nothing.
    using BuiltinCall::R;
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 3;
    const std::vector<std::vector<RValue>> misuses = {{R(0), R(EVENT_ALARM), R(-1)},
                                                      {R(0), R(12), R(3)},
                                                      {R(0), R(EVENT_ALARM), wide},
                                                      {R(0), R(std::nan("")), R(3)},
                                                      {R(0), R(EVENT_ALARM), R(std::nan(""))}};
    for (size_t i = 0; i < misuses.size(); ++i)
    {
        const std::vector<RValue>& args = misuses[i];
        SCOPED_TRACE(i);
        ForgetErrors();
        RoomRequest = ROOM_REQUEST_NONE;
        BuiltinCall::Call("object_event_clear", args);
        EXPECT_NE(LastError().find("Invalid event argument"), std::string::npos) << LastError();
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << "the error is fatal";
        EXPECT_EQ(List(EVENT_ALARM, 3), V({0, 1}));
    }
    ForgetErrors();
    RoomRequest = ROOM_REQUEST_NONE;
}

TEST_F(ObjectBuiltins, SettingAParentRefilesTheInstancesOfTheObjectAndItsDescendants)
{
    Load({MakeObject("obj_old", -1, {}), MakeObject("obj_mid", 0, {}), MakeObject("obj_leaf", 1, {}),
          MakeObject("obj_new", -1, {}), MakeObject("obj_apart", -1, {})});
    CInstance* mid = Spawn(1);
    CInstance* leaf = Spawn(2);
    CInstance* apart = Spawn(4);
    ASSERT_EQ(Recursive(0), (std::vector<CInstance*>{mid, leaf}));

    Call("object_set_parent", {1, 3});
    EXPECT_EQ(Recursive(0), std::vector<CInstance*>()) << "the old ancestor lists them no more";
    EXPECT_EQ(Recursive(3), (std::vector<CInstance*>{mid, leaf}));
    EXPECT_EQ(Recursive(1), (std::vector<CInstance*>{mid, leaf})) << "below the change nothing moves";
    for (CInstance* instance : {mid, leaf, apart})
        EXPECT_EQ(instance->m_ListedStamp, g_ObjectChainStamp) << "every list agrees with its chain";

    Call("object_set_parent", {1, -1});
    EXPECT_EQ(Recursive(3), std::vector<CInstance*>());
    EXPECT_EQ(FindObject(1)->GetParent(), nullptr);
    CInstance* late = Spawn(2);
    EXPECT_EQ(Recursive(1), (std::vector<CInstance*>{mid, leaf, late}));
    EXPECT_EQ(FindObject(0)->m_InstancesRecursive.m_Count + FindObject(3)->m_InstancesRecursive.m_Count, 0);
}

// obj_a (0) and obj_b (1) are each other's parent in the data; obj_c (2) stands apart. Cutting the cycle at
// obj_a (a new parent, none, or obj_a deleted) leaves obj_b's instance in the lists of obj_b and of what is
// still above it, and in no other.
TEST_F(ObjectBuiltins, CuttingAParentCycleOfTheDataKeepsEachInstanceInTheListsOfItsChain)
{
    struct Case
    {
        const char* name;
        std::function<void()> cut;
        std::vector<int32_t> listing; // the objects whose lists hold obj_b's instance afterwards
    };
    const Case cases[] = {
        {"a new parent", [] { Call("object_set_parent", {0, 2}); }, {0, 1, 2}},
        {"no parent", [] { Call("object_set_parent", {0, -1}); }, {0, 1}},
        {"deleted", [] { Call("object_delete", {0}); }, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load({MakeObject("obj_a", 1, {}), MakeObject("obj_b", 0, {}), MakeObject("obj_c", -1, {})});
        CInstance* b = Spawn(1);
        ASSERT_EQ(Recursive(1), std::vector<CInstance*>{b});
        c.cut();
        for (int32_t object = 0; object < 3; ++object)
        {
            if (!Object_Exists(object)) continue;
            const bool listed = std::find(c.listing.begin(), c.listing.end(), object) != c.listing.end();
            EXPECT_EQ(Recursive(object), listed ? std::vector<CInstance*>{b} : std::vector<CInstance*>())
                << "object " << object;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ObjectTable, AddedAndDeletedObjectsKeepTheirIndicesAndNames)
{
    std::vector<std::optional<Pack::Object>> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(MakeObject("obj_" + std::to_string(i), -1, {}));
    Load(ten);
    EXPECT_EQ(Object_Add(), 10);
    EXPECT_STREQ(Object_GetName(10), "__newobject10");
    EXPECT_EQ(FindObject(10)->m_Flags, OBJECT_FLAG_VISIBLE) << "a new object is only visible";
    EXPECT_EQ(Object_Find("obj_7"), 7);
    EXPECT_EQ(Object_Find("OBJ_7"), -1) << "names compare case-sensitively";
    EXPECT_TRUE(Object_Delete(7));
    EXPECT_TRUE(Object_Delete(7)) << "deleting a missing object still answers true";
    EXPECT_STREQ(Object_GetName(7), "<undefined>");
    EXPECT_EQ(Object_Find("obj_7"), -1);
    EXPECT_EQ(Object_Count(), 11) << "a deleted index leaves a gap";
    EXPECT_EQ(Object_Add(), 11);
}

TEST_F(ObjectTable, DeletingAnObjectLeavesNoPointerToItBehind)
{
    Load({MakeObject("obj_parent", -1, {{EVENT_STEP, 0, CODE_A}}), MakeObject("obj_child", 0, {})});
    CInstance* ofParent = Spawn(0);
    CInstance* ofChild = Spawn(1);
    ASSERT_EQ(FindObject(0)->m_InstancesRecursive.m_Count, 2);
    Object_Delete(0);
    EXPECT_EQ(ofParent->m_pObject, nullptr);
    EXPECT_EQ(FindObject(1)->m_pParent, nullptr);
    EXPECT_EQ(FindObject(1)->m_ParentIndex, 0) << "the index stays; it names no object now";
    EXPECT_FALSE(PerformInstanceEvent(ofChild, ofChild, EVENT_STEP, 0));
    EXPECT_FALSE(PerformInstanceEvent(ofParent, ofParent, EVENT_STEP, 0));
    Object_LinkParents();
    EXPECT_EQ(FindObject(1)->m_pParent, nullptr);
}

TEST_F(ObjectTable, AnInstanceChangedAwayFromAnObjectDeletedInTheSameStageKeepsNoPointerToIt)
{
    Load({MakeObject("obj_old", -1, {}), MakeObject("obj_new", -1, {}), MakeObject("obj_old_child", 0, {})});
    CInstance* changed = Spawn(0);
    CInstance* changedChild = Spawn(2);
    // As action_change_object and instance_change do: the lists follow once the stage's queues are applied.
    Command_ChangeInstance(changed, 1, false);
    Command_ChangeInstance(changedChild, 1, false);
    Run_DeleteObject(0);
    EXPECT_EQ(changed->m_pPreviousObject, nullptr);
    EXPECT_EQ(changedChild->m_pPreviousObject, FindObject(2)) << "the child object is still there";
    Run_ProcessQueues();
    const CObjectInstanceList& listed = FindObject(1)->m_Instances;
    ASSERT_EQ(listed.m_Count, 2);
    EXPECT_EQ(listed.m_pFirst->m_pInstance, changed);
    EXPECT_EQ(FindObject(2)->m_InstancesRecursive.m_Count, 0);
    EXPECT_EQ(changed->m_pPreviousObject, nullptr);
    EXPECT_EQ(changed->m_pListedObject, FindObject(1));
}

TEST_F(ObjectTable, InstancesAsleepOrInAKeptRoomLoseTheObjectDeletedMeanwhile)
{
    Load({MakeObject("obj_gone", -1, {}), MakeObject("obj_kept", -1, {})});
    // One deactivated in the current room, one in a kept room that is not current.
    CInstance* asleep = Spawn(0);
    asleep->m_Deactivated = 1;
    m_Room.ProcessActivation();
    ASSERT_EQ(FindObject(0)->m_Instances.m_Count, 0) << "a deactivated instance leaves its object's list";
    CRoom kept;
    CInstance* away = new CInstance(0, 0, 100900, 0, true);
    kept.m_Active.InsertByDepth(away);
    CRoom* rooms[2] = {&m_Room, &kept};
    Run_RuntimeRooms = rooms;
    Run_RuntimeRoomCount = 2;
    FindObject(0)->RemoveInstance(away);

    Run_DeleteObject(0);
    Run_RuntimeRooms = nullptr;
    Run_RuntimeRoomCount = 0;
    EXPECT_EQ(asleep->m_pObject, nullptr);
    EXPECT_EQ(away->m_pObject, nullptr);
    // Woken, it joins no list of the deleted object.
    asleep->m_Deactivated = 0;
    m_Room.ProcessActivation();
    EXPECT_EQ(asleep->m_pObject, nullptr);
    kept.m_Active.Remove(away);
    delete away;
}

TEST_F(ObjectTable, DeletingAMiddleObjectTakesItsDescendantsInstancesOutOfItsAncestorsLists)
{
    // grand <- parent <- child <- grandchild; the parent goes.
    Load({MakeObject("obj_grand", -1, {}), MakeObject("obj_parent", 0, {}), MakeObject("obj_child", 1, {}),
          MakeObject("obj_grandchild", 2, {})});
    Spawn(1);
    CInstance* ofChild = Spawn(2);
    CInstance* ofGrandchild = Spawn(3);
    CInstance* ofGrand = Spawn(0);
    ASSERT_EQ(FindObject(0)->m_InstancesRecursive.m_Count, 4);
    Object_Delete(1);
    const CObjectInstanceList& grand = FindObject(0)->m_InstancesRecursive;
    ASSERT_EQ(grand.m_Count, 1) << "only its own instance is still below it";
    EXPECT_EQ(grand.m_pFirst->m_pInstance, ofGrand);
    EXPECT_EQ(FindObject(2)->m_InstancesRecursive.m_Count, 2) << "the cut leaves the child's own line whole";
    EXPECT_EQ(FindObject(3)->m_InstancesRecursive.m_Count, 1);
    // The instances can go later without leaving anything behind in the lists that still hold them.
    FindObject(3)->RemoveInstance(ofGrandchild);
    FindObject(2)->RemoveInstance(ofChild);
    EXPECT_EQ(FindObject(2)->m_InstancesRecursive.m_Count, 0);
    EXPECT_EQ(grand.m_Count, 1);
}

TEST_F(ObjectTable, InstanceListsFollowTheParentChainAndEmptyOnReset)
{
    Load({MakeObject("obj_grand", -1, {}), MakeObject("obj_parent", 0, {}), MakeObject("obj_child", 1, {})});
    Spawn(2);
    Spawn(1);
    EXPECT_EQ(FindObject(0)->m_InstancesRecursive.m_Count, 2);
    EXPECT_EQ(FindObject(0)->m_Instances.m_Count, 0);
    EXPECT_EQ(FindObject(1)->m_InstancesRecursive.m_Count, 2);
    EXPECT_EQ(FindObject(2)->m_Instances.m_Count, 1);
    Object_ResetInstanceLists();
    EXPECT_EQ(FindObject(0)->m_InstancesRecursive.m_Count, 0);
    EXPECT_EQ(FindObject(2)->m_Instances.m_Count, 0);
}

TEST_F(ObjectTable, ParentCycleInTheDataEndsEveryWalk)
{
    Load({MakeObject("obj_a", 1, {{EVENT_STEP, 0, CODE_A}}), MakeObject("obj_b", 0, {})});
    CInstance* b = Spawn(1);
    EXPECT_EQ(FindObject(0)->FindEvent(EVENT_ALARM, 0), nullptr);
    EXPECT_EQ(FindObject(0)->FindEvent(EVENT_COLLISION, 1), nullptr);
    EXPECT_TRUE(FindObject(0)->IsChildOf(1));
    EXPECT_TRUE(PerformInstanceEvent(b, b, EVENT_STEP, 0));
    ObjectLists_Build();
    EXPECT_EQ(List(EVENT_STEP, 0), V({0, 1}));
}

// Each instance is listed once with every object of its chain, also where the chain runs into a cycle that
// does not pass through its own object: the count of an object's instances and a with-statement over them see
// each instance once.
TEST_F(ObjectTable, AParentCycleInTheDataListsEachInstanceOnceWithEveryObjectOfItsChain)
{
    Load({MakeObject("obj_a", 1, {}), MakeObject("obj_b", 0, {}), MakeObject("obj_c", 0, {})});
    CInstance* c = Spawn(2);
    CInstance* b = Spawn(1);
    EXPECT_EQ(FindObject(0)->m_InstancesRecursive.m_Count, 2);
    EXPECT_EQ(FindObject(1)->m_InstancesRecursive.m_Count, 2);
    EXPECT_EQ(FindObject(2)->m_InstancesRecursive.m_Count, 1);
    FindObject(2)->RemoveInstance(c);
    FindObject(1)->RemoveInstance(b);
    for (int32_t object = 0; object < 3; ++object)
        EXPECT_EQ(FindObject(object)->m_InstancesRecursive.m_Count, 0) << "object " << object;
}

// An instance leaves an object's list from wherever it stands, in lists of odd and even lengths, and one that
// is not there leaves the list as it was.
TEST_F(ObjectTable, AnInstanceLeavesAnObjectsListFromAnyPlace)
{
    Load({MakeObject("obj", -1, {})});
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < 6; ++i)
        made.push_back(Spawn(0));
    const auto order = [](const CObjectInstanceList& list)
    {
        std::vector<CInstance*> seen;
        for (CObjectInstanceNode* node = list.m_pFirst; node != nullptr; node = node->m_pNext)
        {
            if (node->m_pNext != nullptr && node->m_pNext->m_pPrev != node) return std::vector<CInstance*>{};
            seen.push_back(node->m_pInstance);
        }
        return seen;
    };
    for (size_t size = 0; size <= made.size(); ++size)
        for (size_t leaving = 0; leaving <= size; ++leaving)
        {
            SCOPED_TRACE(testing::Message() << "size " << size << ", leaving " << leaving);
            CObjectInstanceList list;
            for (size_t i = 0; i < size; ++i)
                list.Append(made[i]);
            std::vector<CInstance*> expected(made.begin(), made.begin() + std::ptrdiff_t(size));
            // Leaving = size names an instance that is not in the list.
            CInstance* instance = leaving < size ? made[leaving] : made.size() > size ? made[size] : nullptr;
            if (leaving < size) expected.erase(expected.begin() + std::ptrdiff_t(leaving));
            list.Remove(instance);
            EXPECT_EQ(order(list), expected);
            EXPECT_EQ(list.m_Count, int32_t(expected.size()));
            EXPECT_EQ(list.m_pFirst != nullptr ? list.m_pFirst->m_pInstance : nullptr,
                      expected.empty() ? nullptr : expected.front());
            EXPECT_EQ(list.m_pLast != nullptr ? list.m_pLast->m_pInstance : nullptr,
                      expected.empty() ? nullptr : expected.back());
            list.Clear();
        }
}

} // namespace
} // namespace ObjectTest
