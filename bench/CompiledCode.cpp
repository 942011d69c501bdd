// What compiled code pays for the runner's help: with-statements against walking the same instances by
// hand, scripts called by index against a direct call, and call-stack records against none.
#include "Files/Code/Code_Compiled.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Script/Script_Main.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kInstances = 1000;

// A room of kInstances instances of one object, every tenth deactivated.
struct Scene
{
    // The object is added first because every instance is constructed with its index. Instance i
    // is given float(i) as its x, which the loops below add up.
    Scene()
    {
        Object_Init();
        object = Object_Add();
        Run_SetCurrentRoom(&room);
        for (int32_t i = 0; i < kInstances; ++i)
        {
            auto* instance = new CInstance(float(i), 0.0f, 100001 + i, object, true);
            // Indices 0, 10, 20 and so on are flagged, 100 of the 1000, yet they still go into the
            // active list, so a walk of that list has to test each instance.
            instance->m_Deactivated = i % 10 == 0;
            room.m_Active.Append(instance);
            instances.push_back(instance);
        }
    }
    // The room stops being current before its instances go, and they are deleted while their
    // object still exists. The lists are then emptied, so that room, destroyed after this body, no
    // longer points at freed instances.
    ~Scene()
    {
        Run_SetCurrentRoom(nullptr);
        for (CInstance* instance : instances)
            delete instance;
        room.m_Active = InstanceList{};
        room.m_Deactive = InstanceList{};
        Object_ClearAll();
    }
    CRoom room;
    int32_t object;
    std::vector<CInstance*> instances;
};

void CompiledWithAll(benchmark::State& state)
{
    Scene scene;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (auto _ : state)
    {
        float sum = 0;
        WithIterator it;
        // A positive result means self already stands on the first match, which is why the body
        // runs before WithIteratorNext. With no match the loop is skipped.
        if (WithIteratorBegin(&it, &self, &other, -3) > 0)
        {
            do
                sum += self->m_X;
            while (WithIteratorNext(&it, &self));
        }
        // Called after an empty match too, so each Begin is paired with an End.
        WithIteratorEnd(&it, &self, &other);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void PlainWithAll(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        float sum = 0;
        // Skips the flagged instances by hand. The x values left add up to 499500 - 49500 =
        // 450000, which a float holds exactly.
        for (CInstance* i = scene.room.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
            if (i->IsActive()) sum += i->m_X;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void CompiledWithObject(benchmark::State& state)
{
    Scene scene;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (auto _ : state)
    {
        float sum = 0;
        WithIterator it;
        if (WithIteratorBegin(&it, &self, &other, scene.object) > 0)
        {
            do
                sum += self->m_X;
            while (WithIteratorNext(&it, &self));
        }
        WithIteratorEnd(&it, &self, &other);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void PlainWithObject(benchmark::State& state)
{
    Scene scene;
    CObject* object = FindObject(scene.object);
    for (auto _ : state)
    {
        float sum = 0;
        // The nodes point at instances, so each step follows one pointer more than the walk in
        // PlainWithAll.
        for (CObjectInstanceNode* n = object->m_InstancesRecursive.m_pFirst; n != nullptr; n = n->m_pNext)
            if (n->m_pInstance->IsActive()) sum += n->m_pInstance->m_X;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

// One instance: the list of one word that every with (self), (other) or (id) allocates.
void CompiledWithSelf(benchmark::State& state)
{
    Scene scene;
    // Index 1, because instance 0 is deactivated (0 % 10 == 0).
    CInstance* self = scene.instances[1];
    CInstance* other = nullptr;
    for (auto _ : state)
    {
        WithIterator it;
        float sum = 0;
        if (WithIteratorBegin(&it, &self, &other, -1) > 0)
        {
            do
                sum += self->m_X;
            while (WithIteratorNext(&it, &self));
        }
        WithIteratorEnd(&it, &self, &other);
        benchmark::DoNotOptimize(sum);
    }
}

void PlainWithSelf(benchmark::State& state)
{
    Scene scene;
    CInstance* self = scene.instances[1];
    for (auto _ : state)
    {
        // Makes the compiler treat the pointer as possibly changed, so m_X is loaded on each pass
        // and not once before the loop.
        benchmark::DoNotOptimize(self);
        float sum = self->m_X;
        benchmark::DoNotOptimize(sum);
    }
}

// Adds 1 to its first argument, so a caller must pass at least one real value. Being noinline
// keeps the call from dissolving into a loop that calls it directly.
__attribute__((noinline)) RValue* vtl_Script_bench(CInstance*, CInstance*, RValue* result, int32_t, RValue** arguments)
{
    StackTraceScope trace("vtl_Script_bench");
    trace.Line(1);
    result->kind = VALUE_REAL;
    result->val = arguments[0]->val + 1.0;
    return result;
}

// The same arithmetic as vtl_Script_bench without the trace scope and line record. Keep the two
// bodies in step, or the pair measures more than the call path and the records.
__attribute__((noinline)) RValue* vtl_Script_bench_untraced(CInstance*, CInstance*, RValue* result, int32_t,
                                                            RValue** arguments)
{
    result->kind = VALUE_REAL;
    result->val = arguments[0]->val + 1.0;
    return result;
}

CodeTableEntry s_Table[] = {{"vtl_Script_bench", CodeTable_Function(vtl_Script_bench)}};

// One script, "bench", bound to the entry above through a SCPT chunk of a container in memory.
struct ScriptScene
{
    // The global link points into this object and the container is its own byte array, so a scene
    // must not move while its scripts are loaded. Both are set before Script_Load and
    // Script_Prepare run.
    ScriptScene()
    {
        link.codeCount = 1;
        link.pCodeTable = s_Table;
        g_pCompiledGameLink = &link;
        // Eight words fill the 32 bytes exactly, and the second is the length after the first
        // eight bytes, 32 - 8 = 24. The last two words, from byte 24, are the data given to
        // Script_Load: a count of 1 and the offset 16, where the script's record starts.
        uint32_t words[] = {0x4D524F46u, 24, 0x636E6562u, 0x00000068u, 8, 0, 1, 16};
        std::memcpy(bytes, words, sizeof(words));
        LoadGame_SetContainer(bytes, sizeof(bytes), false);
        Script_Load(bytes + 24, 8, bytes);
        Script_Prepare();
    }
    // The scripts are cleared first, while the container and the link are still set.
    ~ScriptScene()
    {
        Script_Clear();
        LoadGame_SetContainer(nullptr, 0, false);
        g_pCompiledGameLink = nullptr;
    }
    CompiledGameLink link = {};
    uint8_t bytes[32];
};

void CompiledCallScript(benchmark::State& state)
{
    ScriptScene scene;
    RValue argument = {};
    RValue* arguments[] = {&argument};
    RValue result = {};
    for (auto _ : state)
    {
        ZVCallScript(nullptr, nullptr, &result, 1, 0, arguments);
        // Feeding the result back makes each call depend on the one before, so val ends up equal
        // to the number of iterations.
        argument.val = result.val;
    }
    benchmark::DoNotOptimize(argument.val);
}

void PlainCallScript(benchmark::State& state)
{
    RValue argument = {};
    RValue* arguments[] = {&argument};
    RValue result = {};
    for (auto _ : state)
    {
        vtl_Script_bench_untraced(nullptr, nullptr, &result, 1, arguments);
        argument.val = result.val;
    }
    benchmark::DoNotOptimize(argument.val);
}

// Within each pair the name after Compiled or Plain is the same. Those are the two prefixes main
// passes on, so a new benchmark needs a partner named the same way.
BENCHMARK(CompiledWithAll);
BENCHMARK(PlainWithAll);
BENCHMARK(CompiledWithObject);
BENCHMARK(PlainWithObject);
BENCHMARK(CompiledWithSelf);
BENCHMARK(PlainWithSelf);
BENCHMARK(CompiledCallScript);
BENCHMARK(PlainCallScript);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Compiled", "Plain",
                                   "compiled-code interface time / plain time (below 1: interface faster)");
}
