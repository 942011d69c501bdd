// The engine hash map against std::unordered_map on the same keys: insert then clear, find, and a walk.
// Prints each engine figure as a ratio of its standard-library baseline.
#include "Platform/Hash.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// The one value every key maps to. The maps hold only its address, so no run pays for allocating
// values, and no map may delete it.
int g_Value;

// Instance ids are handed out in sequence from 100001; object indices and ds keys are scattered.
std::vector<int32_t> Keys(int64_t count, bool sequential)
{
    std::vector<int32_t> keys(static_cast<size_t>(count));
    // A fixed seed gives both maps the same keys on every run. It must not be zero, because the
    // shifts and xors below would then yield zero forever.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The mask clears only the sign bit of the key, not of x, so scattered keys are never
        // negative and the generator's sequence is undisturbed. Sequential keys ignore x: 1000 of
        // them run from 100001 to 101000.
        keys[i] = sequential ? int32_t(100001 + i) : int32_t(x & 0x7FFFFFFF);
    }
    return keys;
}

// Arguments: key count, bucket count of the engine map, sequential keys (1) or scattered (0).
void Args(benchmark::internal::Benchmark* b)
{
    // Keys per requested bucket: 1000 / 512 is about 2, 10000 / 512 about 20 and 10000 / 4096
    // about 2.4. The last two cases differ only in the order and spread of the keys.
    b->Args({1000, 512, 1})->Args({10000, 512, 1})->Args({10000, 4096, 1})->Args({10000, 4096, 0});
}

void EngineInsert(benchmark::State& state)
{
    const auto keys = Keys(state.range(0), state.range(2) != 0);
    // Built once outside the loop, so each iteration fills a map that the previous one emptied.
    HashMap<int> map(int32_t(state.range(1)));
    for (auto _ : state)
    {
        for (int32_t key : keys)
            map.Insert(key, &g_Value);
        benchmark::DoNotOptimize(map.Count());
        // Clearing is part of the measured time, as it is for the standard map. The values must be
        // kept, since g_Value was not allocated with new.
        map.Clear(HASH_KEEP_VALUE);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdInsert(benchmark::State& state)
{
    const auto keys = Keys(state.range(0), state.range(2) != 0);
    // The bucket count argument is not used here; the standard map starts at its default size and
    // grows by itself.
    std::unordered_map<int32_t, int*> map;
    for (auto _ : state)
    {
        for (int32_t key : keys)
            map.emplace(key, &g_Value);
        benchmark::DoNotOptimize(map.size());
        map.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void EngineFind(benchmark::State& state)
{
    const auto keys = Keys(state.range(0), state.range(2) != 0);
    HashMap<int> map(int32_t(state.range(1)));
    for (int32_t key : keys)
        map.Insert(key, &g_Value);
    // Filling is done before timing starts, and the same keys are looked up in insertion order, so
    // every lookup is a hit.
    for (auto _ : state)
        for (int32_t key : keys)
            benchmark::DoNotOptimize(map.Find(key));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdFind(benchmark::State& state)
{
    const auto keys = Keys(state.range(0), state.range(2) != 0);
    std::unordered_map<int32_t, int*> map;
    for (int32_t key : keys)
        map.emplace(key, &g_Value);
    for (auto _ : state)
        for (int32_t key : keys)
        {
            const auto found = map.find(key);
            // Turns the iterator into a pointer, null for a missing key, so that both sides end
            // with the same kind of result.
            benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void EngineWalk(benchmark::State& state)
{
    const auto keys = Keys(state.range(0), state.range(2) != 0);
    HashMap<int> map(int32_t(state.range(1)));
    for (int32_t key : keys)
        map.Insert(key, &g_Value);
    for (auto _ : state)
    {
        HashIterator<int> it;
        // A null value ends the walk, which works because every stored pointer is the non-null
        // address of g_Value.
        for (int* v = it.Begin(&map); v != nullptr; v = it.Next())
            benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdWalk(benchmark::State& state)
{
    const auto keys = Keys(state.range(0), state.range(2) != 0);
    std::unordered_map<int32_t, int*> map;
    for (int32_t key : keys)
        map.emplace(key, &g_Value);
    // Goes in the map's own order, not that of the keys, and reads the stored pointer of each
    // entry.
    for (auto _ : state)
        for (const auto& entry : map)
            benchmark::DoNotOptimize(entry.second);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both sides of a pair take the same arguments, so their names differ only in the prefix, as in
// EngineInsert/1000/512/1 and StdInsert/1000/512/1.
BENCHMARK(EngineInsert)->Apply(Args);
BENCHMARK(StdInsert)->Apply(Args);
BENCHMARK(EngineFind)->Apply(Args);
BENCHMARK(StdFind)->Apply(Args);
BENCHMARK(EngineWalk)->Apply(Args);
BENCHMARK(StdWalk)->Apply(Args);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Engine", "Std",
                                   "engine map time / std::unordered_map time (below 1: engine faster)");
}
