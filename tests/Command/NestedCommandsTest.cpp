// Instance commands run from the Destroy events that other commands fire, in random order: after every stage
// the room's lists, the object lists, the depth order and the id map still agree.
#include "CommandTestSupport.h"

#include "Files/Instance/InstanceQueue.h"
#include "Files/Object/Object_Main.h"

#include <functional>
#include <random>
#include <set>
#include <vector>

namespace CommandTest
{
namespace
{
using NestedCommands = CommandWorld;

// Walks the whole chain instead of stopping at the first match, so an instance listed twice counts
// as 2 and fails a check that expects 1 just as a missing one does.
int TimesListed(const CObjectInstanceList& list, const CInstance* instance)
{
    int n = 0;
    for (CObjectInstanceNode* node = list.m_pFirst; node != nullptr; node = node->m_pNext)
        if (node->m_pInstance == instance) ++n;
    return n;
}

TEST_F(NestedCommands, ListsAgreeAfterEveryStage)
{
    // Each seed is a complete run of its own. The clean-up at the end of the loop body empties the
    // room, the queues and the event log, so a failing seed does not depend on the seeds before
    // it.
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives 0 to n - 1. The argument n must be above zero, since the remainder divides by it.
        auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
        auto anyInstance = [&]() -> CInstance*
        {
            // Both lists are gathered, so a deactivated instance can be the target as well. The
            // empty test also keeps pick from being called with 0.
            std::vector<CInstance*> all;
            for (InstanceList* list : {&m_Room.m_Active, &m_Room.m_Deactive})
                for (CInstance* q = list->m_pFirst; q != nullptr; q = q->m_pNext)
                    all.push_back(q);
            return all.empty() ? nullptr : all[size_t(pick(int(all.size())))];
        };
        // Shared by every running copy of command through the reference capture. It is what ends
        // the recursion from command to a Destroy event, to the hook and back to command.
        int depth = 0;
        std::function<void(CInstance*)> command = [&](CInstance* self)
        {
            // Depths 0 to 3 run and a fifth nested call returns at once, so four commands can be
            // under way inside each other.
            if (depth > 3) return;
            ++depth;
            // The arguments are drawn before the choice of command, in separate declarators and so
            // in a fixed order, whether or not the chosen command uses them.
            const double object = pick(OBJ_COUNT), x = pick(100), y = pick(100), flag = pick(2);
            CInstance* someone = anyInstance();
            // With both lists empty the id is TARGET_NOONE, so cases 12 and 13 also run against a
            // target that names nobody.
            const double id = someone != nullptr ? someone->m_ID : TARGET_NOONE;
            switch (pick(16))
            {
            case 0: Call("instance_create", self, {x, y, object}); break;
            case 1: Call("instance_destroy", self, {}); break;
            case 2: Call("instance_change", self, {object, flag}); break;
            case 3: Call("instance_copy", self, {flag}); break;
            case 4: Call("instance_deactivate_object", self, {object}); break;
            case 5: Call("instance_activate_object", self, {object}); break;
            case 6: Call("position_destroy", self, {x, y}); break;
            case 7: Call("position_change", self, {x, y, object, flag}); break;
            case 8: Call("instance_deactivate_region", self, {x, y, 30, 30, flag, double(pick(2))}); break;
            case 9: Call("instance_activate_region", self, {x, y, 30, 30, flag}); break;
            case 10: Call("instance_deactivate_all", self, {flag}); break;
            case 11: Call("instance_activate_all", self, {}); break;
            case 12: Call("instance_deactivate_object", self, {id}); break;
            case 13: Call("instance_activate_object", self, {id}); break;
            case 14:
            case 15:
                if (someone != nullptr)
                {
                    // The depth is written straight into the instance and its place in the active
                    // list is left alone. The queue entry is what gets the list reordered later;
                    // without it the m_ListDepth check below would fail.
                    someone->m_Depth = float(pick(5));
                    g_DepthChangeQueue.Add(someone);
                }
                break;
            }
            --depth;
        };
        // Runs one command and, half the time, a second, so the nesting branches as well as
        // deepens. The hook captures locals of this loop body by reference and has to be removed
        // before they go out of scope.
        DestroyHook() = [&](CInstance* self)
        {
            command(self);
            if (pick(2)) command(self);
        };
        for (int i = 0; i < 6; ++i)
            Spawn(pick(OBJ_COUNT), float(pick(100)), float(pick(100)));
        for (int stage = 0; stage < 30; ++stage)
        {
            CInstance* self = nullptr;
            // Each active instance has one chance in three and the last one picked wins. When none
            // is picked self stays null, and the command runs without a calling instance.
            for (CInstance* q = m_Room.m_Active.m_pFirst; q != nullptr; q = q->m_pNext)
                if (q->IsActive() && pick(3) == 0) self = q;
            command(self);
            Run_ProcessQueues();
            // Marked instances are deleted in about one stage in three. In the others they stay
            // until a later stage, and the checks below must hold with them still there.
            if (pick(3) == 0) Run_DeleteMarkedInstances(&m_Room);

            // One set serves both walks, so it catches an instance that appears twice in a list as
            // well as one that is in the active and the deactivated list at once.
            std::set<CInstance*> seen;
            for (CInstance* q = m_Room.m_Active.m_pFirst; q != nullptr; q = q->m_pNext)
            {
                ASSERT_EQ(q->m_pList, &m_Room.m_Active);
                ASSERT_EQ(q->m_Deactivated, 0) << q->m_ID;
                ASSERT_TRUE(seen.insert(q).second) << q->m_ID;
                ASSERT_EQ(q->m_ListDepth, q->m_Depth) << q->m_ID;
                // Depths may be equal but must not fall along the list.
                if (q->m_pNext != nullptr)
                {
                    ASSERT_LE(q->m_ListDepth, q->m_pNext->m_ListDepth);
                }
                ASSERT_TRUE(g_InstanceIdMap.Holds(q->m_ID, q)) << q->m_ID;
                // An active instance stands once in the list of its own object and in no other. An
                // OBJ_CHILD instance therefore counts 1 for OBJ_CHILD and 0 for OBJ_PARENT:
                // m_Instances does not hold the instances of child objects.
                for (int32_t o = 0; o < OBJ_COUNT; ++o)
                    ASSERT_EQ(TimesListed(FindObject(o)->m_Instances, q), o == q->m_ObjectIndex ? 1 : 0) << q->m_ID;
            }
            for (CInstance* q = m_Room.m_Deactive.m_pFirst; q != nullptr; q = q->m_pNext)
            {
                ASSERT_EQ(q->m_pList, &m_Room.m_Deactive);
                ASSERT_EQ(q->m_Deactivated, 1) << q->m_ID;
                ASSERT_TRUE(seen.insert(q).second) << q->m_ID;
                ASSERT_TRUE(g_InstanceIdMap.Holds(q->m_ID, q)) << q->m_ID;
                // A deactivated instance stays in the id map but leaves the object lists, so the
                // expected count is 0 even for its own object.
                for (int32_t o = 0; o < OBJ_COUNT; ++o)
                    ASSERT_EQ(TimesListed(FindObject(o)->m_Instances, q), 0) << q->m_ID;
            }
            // The opposite direction: a node that still points to an instance gone from both room
            // lists would escape the walks above, which start from the instances.
            for (int32_t o = 0; o < OBJ_COUNT; ++o)
                for (CObjectInstanceNode* node = FindObject(o)->m_Instances.m_pFirst; node != nullptr;
                     node = node->m_pNext)
                    ASSERT_TRUE(seen.count(node->m_pInstance)) << "object " << o << " lists an instance of no list";
        }
        // Removed first, so that nothing in the clean-up can start another random command, and so
        // that no hook is left holding references to this pass's locals.
        DestroyHook() = nullptr;
        // The queues are emptied while the instances still exist, so no entry is left pointing to
        // a deleted one when the next seed starts.
        g_ActivationQueue.Clear();
        g_ObjectChangeQueue.Clear();
        g_DepthChangeQueue.Clear();
        m_Room.DeleteAllActive();
        m_Room.DeleteAllInactive();
        EventLog().clear();
    }
}
} // namespace
} // namespace CommandTest
