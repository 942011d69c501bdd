// With-statements of compiled code: which instances the body visits, in which order, with which self and
// other, and that self and other come back afterwards.
#include "Files/Code/Code_Compiled.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_Room.h"
#include "Platform/List.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// What one with-statement did: the value Begin returned, and the self and other seen in each pass,
// in order of visit.
struct Visits
{
    // Can be negative, so it is not always the number of passes: target -4 gives -1 with both
    // lists empty.
    int32_t count;
    std::vector<CInstance*> selves;
    std::vector<CInstance*> others;
};

// Runs a with-statement the way compiled code does and checks that self and other are restored.
Visits RunWith(CInstance* self, CInstance* other, int32_t target)
{
    // s and o stand for the self and other variables of compiled code: the iterator gets their
    // addresses and changes them in place, while the parameters keep the values to compare with
    // afterwards.
    WithIterator it;
    CInstance* s = self;
    CInstance* o = other;
    Visits visits;
    visits.count = WithIteratorBegin(&it, &s, &o, target);
    // Begin has already put the first instance into s, so the body runs before the first Next.
    // With a count of zero or less there is no instance to visit and the loop must not be entered.
    if (visits.count > 0)
    {
        do
        {
            visits.selves.push_back(s);
            visits.others.push_back(o);
        } while (WithIteratorNext(&it, &s));
    }
    // Called even when no pass ran, because the restore checks below apply to every target,
    // including those that visit nothing.
    WithIteratorEnd(&it, &s, &o);
    EXPECT_EQ(s, self) << "self restored after with (" << target << ")";
    EXPECT_EQ(o, other) << "other restored after with (" << target << ")";
    return visits;
}

// Sets up three objects, one room and two calling instances for each test. The child object
// descends from the parent object, and lonely is related to neither, so a walk that strays outside
// a family shows up.
class WithStatement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Object_Init();
        parent = Object_Add();
        child = Object_Add();
        lonely = Object_Add();
        // The parent index has to be set before the link step, which turns it into the parent
        // chain that a with over the parent object relies on.
        FindObject(child)->m_ParentIndex = parent;
        Object_LinkParents();
        Run_SetCurrentRoom(&room);
        // The two callers stay out of the room's active list, so a with over all instances does
        // not visit them. They are still instances of lonely, so a with over that object does.
        caller = Make(100900, lonely, false);
        callerOther = Make(100901, lonely, false);
    }
    void TearDown() override
    {
        // The queues hold plain pointers to instances, so they are emptied before the instances
        // are deleted.
        g_ObjectChangeQueue.Clear();
        g_ActivationQueue.Clear();
        Run_SetCurrentRoom(nullptr);
        for (CInstance* instance : made)
        {
            // Runs for instances a test built without Make too, whose ids were not put into the
            // map.
            g_InstanceIdMap.Remove(instance->m_ID);
            delete instance;
        }
        // The lists still point at the instances just deleted; they are replaced before the room
        // itself goes away with the fixture.
        room.m_Active = InstanceList{};
        room.m_Deactive = InstanceList{};
        Object_ClearAll();
    }

    // Creates an instance, registers its id and, unless told otherwise, appends it to the room's
    // active list. Order of creation is therefore order in the list, which the expected visits
    // depend on.
    CInstance* Make(int32_t id, int32_t object, bool inRoom = true)
    {
        auto* instance = new CInstance(0.0f, 0.0f, id, object, true);
        made.push_back(instance);
        g_InstanceIdMap.Insert(id, instance);
        if (inRoom) room.m_Active.Append(instance);
        return instance;
    }

    CRoom room;
    int32_t parent = -1, child = -1, lonely = -1;
    CInstance* caller = nullptr;
    CInstance* callerOther = nullptr;
    // Owns the instances: TearDown deletes each one in here. A test that deletes one itself must
    // take it out first, or it would be deleted twice.
    std::vector<CInstance*> made;
};

TEST_F(WithStatement, SelfRunsOnceWithOtherSetToSelf)
{
    // Both targets mean the same: one pass in which other becomes the caller as well, not
    // callerOther.
    for (int32_t target : {-1, -6})
    {
        Visits v = RunWith(caller, callerOther, target);
        EXPECT_EQ(v.count, 1);
        EXPECT_EQ(v.selves, std::vector<CInstance*>{caller});
        EXPECT_EQ(v.others, std::vector<CInstance*>{caller});
    }
}

TEST_F(WithStatement, OtherRunsOnceWithSelfAndOtherExchanged)
{
    Visits v = RunWith(caller, callerOther, -2);
    EXPECT_EQ(v.count, 1);
    EXPECT_EQ(v.selves, std::vector<CInstance*>{callerOther});
    EXPECT_EQ(v.others, std::vector<CInstance*>{caller});
}

// The list holds a, b, c in that order, so the walk gives c, b, a; other is the caller in each
// pass.
TEST_F(WithStatement, AllVisitsTheActiveListFromLastToFirst)
{
    CInstance* a = Make(100001, parent);
    CInstance* b = Make(100002, child);
    CInstance* c = Make(100003, lonely);
    Visits v = RunWith(caller, callerOther, -3);
    EXPECT_EQ(v.count, 3);
    EXPECT_EQ(v.selves, (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(v.others, (std::vector<CInstance*>{caller, caller, caller}));
}

TEST_F(WithStatement, AllSkipsMarkedAndDeactivatedInstances)
{
    CInstance* a = Make(100001, parent);
    CInstance* b = Make(100002, parent);
    CInstance* c = Make(100003, parent);
    CInstance* d = Make(100004, parent);
    // Setting the fields directly leaves both instances in the room's active list, so the walk
    // itself has to pass over them. Of a, b, c, d only c and a remain.
    b->m_Marked = 1;
    d->m_Deactivated = 1;
    Visits v = RunWith(caller, callerOther, -3);
    EXPECT_EQ(v.count, 2);
    EXPECT_EQ(v.selves, (std::vector<CInstance*>{c, a}));
}

TEST_F(WithStatement, AllWithoutActiveInstancesOrRoomRunsNothing)
{
    // First a list whose one entry is deactivated, then no current room at all; both give a count
    // of 0.
    Make(100001, parent)->m_Deactivated = 1;
    EXPECT_EQ(RunWith(caller, callerOther, -3).count, 0);
    Run_SetCurrentRoom(nullptr);
    EXPECT_EQ(RunWith(caller, callerOther, -3).count, 0);
}

TEST_F(WithStatement, InstanceIdRunsOnlyForAnActiveInstance)
{
    CInstance* a = Make(100001, parent);
    Make(100002, parent)->m_Deactivated = 1;
    Make(100003, parent)->m_Marked = 1;
    struct Case
    {
        // An active instance, a deactivated one, a marked one and an id that no instance has. Only
        // the first gives a pass.
        int32_t target;
        std::vector<CInstance*> selves;
    } cases[] = {
        {100001, {a}},
        {100002, {}},
        {100003, {}},
        {100777, {}},
    };
    for (const Case& c : cases)
    {
        Visits v = RunWith(caller, callerOther, c.target);
        EXPECT_EQ(v.count, int32_t(c.selves.size())) << c.target;
        EXPECT_EQ(v.selves, c.selves) << c.target;
        for (CInstance* o : v.others)
            EXPECT_EQ(o, caller);
    }
}

TEST_F(WithStatement, ObjectVisitsItsAndItsDescendantsActiveInstances)
{
    CInstance* a1 = Make(100001, parent);
    CInstance* b1 = Make(100002, child);
    CInstance* a2 = Make(100003, parent);
    Make(100004, child)->m_Deactivated = 1;
    Make(100005, lonely);
    Visits v = RunWith(caller, callerOther, parent);
    EXPECT_EQ(v.count, 3);
    // Instances of parent and child come in one sequence, last made first, not grouped by object:
    // a2 (100003), b1 (100002), a1 (100001). The deactivated child instance and the lonely one are
    // left out.
    EXPECT_EQ(v.selves, (std::vector<CInstance*>{a2, b1, a1}));
    EXPECT_EQ(v.others, (std::vector<CInstance*>{caller, caller, caller}));
    Visits children = RunWith(caller, callerOther, child);
    EXPECT_EQ(children.selves, (std::vector<CInstance*>{b1}));
    // Nothing may stay behind in the shared pointer list once the walks have ended.
    EXPECT_EQ(PointerList_EnsureShared()->Count(), 0);
}

TEST_F(WithStatement, ObjectAlsoVisitsQueuedInstancesOfExactlyThatObjectOnce)
{
    CInstance* listed = Make(100001, parent);
    // Changed to the object in this stage: not in its lists yet.
    CInstance* changed = new CInstance(0.0f, 0.0f, 100002, lonely, false);
    // Built without Make, so it is in neither the id map nor the room; it is entered here only so
    // that TearDown deletes it.
    made.push_back(changed);
    changed->m_ObjectIndex = parent;
    CInstance* activated = new CInstance(0.0f, 0.0f, 100003, lonely, false);
    made.push_back(activated);
    activated->m_ObjectIndex = parent;
    CInstance* childQueued = new CInstance(0.0f, 0.0f, 100004, lonely, false);
    made.push_back(childQueued);
    // Queued instances are matched by their own object index alone, so this one is not visited
    // although child descends from parent.
    childQueued->m_ObjectIndex = child;
    CInstance* inactiveQueued = new CInstance(0.0f, 0.0f, 100005, lonely, false);
    made.push_back(inactiveQueued);
    inactiveQueued->m_ObjectIndex = parent;
    inactiveQueued->m_Deactivated = 1;
    // Two instances can be found twice: listed is in the object's list and in this queue, changed
    // is in both queues. The count of 3 shows that each is visited once.
    g_ObjectChangeQueue.Add(changed);
    g_ObjectChangeQueue.Add(listed);
    g_ObjectChangeQueue.Add(childQueued);
    g_ActivationQueue.Add(activated);
    g_ActivationQueue.Add(inactiveQueued);
    g_ActivationQueue.Add(changed);

    Visits v = RunWith(caller, callerOther, parent);
    EXPECT_EQ(v.count, 3);
    // In reverse order of source: the activation queue, then the change queue, then the object's
    // list.
    EXPECT_EQ(v.selves, (std::vector<CInstance*>{activated, changed, listed}));
}

TEST_F(WithStatement, ObjectWithOnlyDeactivatedInstancesOrNoObjectRunsNothing)
{
    Make(100001, child)->m_Deactivated = 1;
    EXPECT_EQ(RunWith(caller, callerOther, child).count, 0);
    EXPECT_EQ(RunWith(caller, callerOther, 4242).count, 0);
}

TEST_F(WithStatement, NonInstanceTargetsRunNothingAndRestore)
{
    Make(100001, parent);
    struct Case
    {
        // The count differs, -1 for some targets and 0 for others, but in both cases no body runs,
        // and RunWith still checks that self and other come back.
        int32_t target;
        int32_t count;
    } cases[] = {{-4, -1}, {-5, -1}, {-7, -1}, {-8, 0}, {-11, 0}, {-100, 0}};
    for (const Case& c : cases)
    {
        Visits v = RunWith(caller, callerOther, c.target);
        EXPECT_EQ(v.count, c.count) << c.target;
        EXPECT_TRUE(v.selves.empty()) << c.target;
    }
}

TEST_F(WithStatement, NestedWithOverObjectsKeepsBothIterations)
{
    CInstance* a1 = Make(100001, parent);
    CInstance* a2 = Make(100002, parent);
    CInstance* l1 = Make(100003, lonely);
    WithIterator outer;
    CInstance* self = caller;
    CInstance* other = callerOther;
    std::vector<std::pair<CInstance*, CInstance*>> inner;
    std::vector<CInstance*> outerSelves;
    if (WithIteratorBegin(&outer, &self, &other, parent) > 0)
    {
        do
        {
            outerSelves.push_back(self);
            WithIterator it;
            // Both loops work on the same self and other variables. The inner End must put self
            // back to this instance, or the rest of the outer body would run with the wrong self.
            CInstance* outerSelf = self;
            if (WithIteratorBegin(&it, &self, &other, lonely) > 0)
            {
                do
                    inner.push_back({self, other});
                while (WithIteratorNext(&it, &self));
            }
            WithIteratorEnd(&it, &self, &other);
            EXPECT_EQ(self, outerSelf);
        } while (WithIteratorNext(&outer, &self));
    }
    WithIteratorEnd(&outer, &self, &other);
    EXPECT_EQ(self, caller);
    EXPECT_EQ(other, callerOther);
    EXPECT_EQ(outerSelves, (std::vector<CInstance*>{a2, a1}));
    // The lonely object holds the caller, its other and l1: each visited once per outer pass.
    ASSERT_EQ(inner.size(), 6u);
    // Each outer pass adds three entries, so index 0 and index 3 are the first inner visits of the
    // two passes. The inner other is the outer self: a2 first, then a1.
    EXPECT_EQ(inner[0], std::make_pair(l1, a2));
    EXPECT_EQ(inner[3], std::make_pair(l1, a1));
}

} // namespace

TEST_F(WithStatement, ObjectSeesEveryChangeOfItsListSinceTheLastWith)
{
    // More instances than the walk asks ahead for, so that the list's end is read past as well.
    std::vector<CInstance*> listed;
    // Instances of parent and child alternate, so the parent's walk has to merge both objects
    // throughout.
    for (int32_t i = 0; i < 20; ++i)
        listed.push_back(Make(100001 + i, i % 2 == 0 ? parent : child));
    // Works out the right order afresh from listed at each call: last made first, active ones
    // only. It holds only while listed stays in order of creation and without deleted instances.
    const auto expected = [&]
    {
        std::vector<CInstance*> order;
        for (auto it = listed.rbegin(); it != listed.rend(); ++it)
            if ((*it)->IsActive()) order.push_back(*it);
        return order;
    };
    EXPECT_EQ(RunWith(caller, callerOther, parent).selves, expected());

    listed.push_back(Make(100100, child));
    EXPECT_EQ(RunWith(caller, callerOther, parent).selves, expected()) << "an instance made since";

    CInstance* gone = listed[5];
    listed.erase(listed.begin() + 5);
    // The fixture's vector, the id map and the room's list all hold the plain pointer, so each
    // lets go of it before the delete. The object's own list is not touched here.
    made.erase(std::find(made.begin(), made.end(), gone));
    g_InstanceIdMap.Remove(gone->m_ID);
    room.m_Active.Remove(gone);
    delete gone;
    EXPECT_EQ(RunWith(caller, callerOther, parent).selves, expected()) << "an instance deleted since";

    // One in, one out: the list's head and length are as they were.
    gone = listed[7];
    // The total is 20 before and after this step, so a walk that reused an earlier result because
    // the length matched would still name the deleted instance.
    listed.erase(listed.begin() + 7);
    made.erase(std::find(made.begin(), made.end(), gone));
    g_InstanceIdMap.Remove(gone->m_ID);
    room.m_Active.Remove(gone);
    delete gone;
    listed.push_back(Make(100101, parent));
    EXPECT_EQ(RunWith(caller, callerOther, parent).selves, expected()) << "one deleted and one made since";

    // Only the flag changes; the instance stays in the list and has to be skipped when the walk
    // meets it.
    listed[3]->m_Deactivated = 1;
    EXPECT_EQ(RunWith(caller, callerOther, parent).selves, expected()) << "an instance deactivated since";

    // The child object leaves the parent's chain: its instances leave the parent's list.
    Object_SetParent(FindObject(child), -1);
    // Brings the expectation in line with the cut link: only instances made directly from parent
    // remain.
    std::erase_if(listed, [&](CInstance* i) { return i->m_ObjectIndex == child; });
    EXPECT_EQ(RunWith(caller, callerOther, parent).selves, expected()) << "a parent link cut since";
}
