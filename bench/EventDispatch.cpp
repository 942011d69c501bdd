// What an event costs through the runner: a Step event inherited from a parent, performed on 10,000
// instances by walking the per-event object list, against calling the same function on each instance.
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Scene sets up a two-object game by hand: a code table of one function, a parent with the Step
// event, a child without events of its own, and the instances. The two Step benchmarks run the
// same function on the same instances, once through ObjectLists and PerformEvent and once by a
// plain call. A third benchmark adds many more objects and times only ObjectLists_Build. The
// runner's state is global, so one Scene lives at a time and its destructor clears up for the
// next.
constexpr int32_t kInstances = 10000;

// Kept out of line so that the direct loop makes a real call for each instance; inlined, it would
// no longer be a fair measure of calling the function.
__attribute__((noinline)) void vtl_Object_obj_parent_Step_0(CInstance* self, CInstance*)
{
    self->m_X += 1.0f;
    self->m_Y = self->m_X * 0.5f;
}

CodeTableEntry s_Table[] = {{"vtl_Object_obj_parent_Step_0", vtl_Object_obj_parent_Step_0}};

// obj_parent (0) has the Step event; obj_child (1) inherits it and has every instance.
struct Scene
{
    Scene()
    {
        link.codeCount = 1;
        link.pCodeTable = s_Table;
        // The global points into this Scene, so it must be cleared before the Scene goes away, as
        // the destructor does.
        g_pCompiledGameLink = &link;
        Object_Init();
        const int32_t parent = Object_Add();
        child = Object_Add();
        FindObject(child)->m_ParentIndex = parent;
        Object_LinkParents();
        auto* event = new CEvent();
        event->m_pCode = new CCode(0, 0);
        event->m_pMarker = "";
        FindObject(parent)->m_Events[EVENT_STEP].SetLength(1);
        FindObject(parent)->m_Events[EVENT_STEP][0] = event;
        // Comes after the parent is linked and the event stored, since the lists are worked out
        // from both.
        ObjectLists_Build();
        for (int32_t i = 0; i < kInstances; ++i)
            instances.push_back(new CInstance(float(i), 0.0f, 100001 + i, child, true));
    }
    ~Scene()
    {
        // Instances go while their object still exists; the lists and the objects follow.
        for (CInstance* instance : instances)
            delete instance;
        ObjectLists_Free();
        Object_ClearAll();
        g_pCompiledGameLink = nullptr;
    }
    CompiledGameLink link = {};
    int32_t child;
    std::vector<CInstance*> instances;
};

void PerformStepThroughObjectLists(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        const ObjectEventList& list = ObjectLists[EVENT_STEP][EVENT_STEP_NORMAL];
        for (int32_t i = 0; i < list.m_Count; ++i)
        {
            const int32_t objectIndex = list.m_pItems[i];
            CObject* object = FindObject(objectIndex);
            for (CObjectInstanceNode* node = object->m_Instances.m_pFirst; node != nullptr;)
            {
                CInstance* instance = node->m_pInstance;
                // The next node is taken before the event runs, so the walk does not depend on
                // this node afterwards.
                node = node->m_pNext;
                if (!instance->IsActive()) continue;
                PerformEvent(instance, instance, objectIndex, EVENT_STEP, EVENT_STEP_NORMAL);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void CallStepDirectly(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // Makes the same activity test as the other benchmark, so the difference left is the
        // dispatch.
        for (CInstance* instance : scene.instances)
            if (instance->IsActive()) vtl_Object_obj_parent_Step_0(instance, instance);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

// Rebuilding the lists of 500 objects in chains of five, each with a Step, an Alarm and a collision event.
void BuildObjectLists(benchmark::State& state)
{
    Scene scene;
    // Starts at 2 because Scene has already added objects 0 and 1, which begin the first chain, 0
    // to 4. Every multiple of five has no parent and starts a new one: 5 is a root, and 6 to 9
    // each have the object before them as parent.
    for (int32_t i = 2; i < 500; ++i)
    {
        CObject* object = FindObject(Object_Add());
        object->m_ParentIndex = i % 5 == 0 ? -1 : i - 1;
        for (int32_t kind : {EVENT_STEP, EVENT_ALARM, EVENT_COLLISION})
        {
            // Spreads the collision events over the object numbers: object 100 gets 700 % 500 =
            // 200, and its array grows to 201 entries to hold that one event.
            const int32_t number = kind == EVENT_COLLISION ? (i * 7) % 500 : 0;
            object->m_Events[kind].SetLength(number + 1);
            auto* event = new CEvent();
            event->m_pCode = new CCode(0, 0);
            event->m_pMarker = "";
            object->m_Events[kind][number] = event;
        }
    }
    for (auto _ : state)
        ObjectLists_Build();
}
} // namespace

BENCHMARK(CallStepDirectly);
BENCHMARK(PerformStepThroughObjectLists);
BENCHMARK(BuildObjectLists)->Unit(benchmark::kMillisecond);
