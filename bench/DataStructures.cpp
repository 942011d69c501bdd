// The data-structure containers against the standard library on the same work: map add and find with
// string and real keys, list add, find and set, grid region set, add and sum against a plain loop, and the
// reading of a map text that names one key again and again against a multimap taking the same entries.
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

// Holds the same keys in two forms, RValue strings for the Ds benchmarks and std::string for the
// Std ones, so both sides work on equal texts in equal order. Building them happens before the
// timed loops.
struct StringKeys
{
    std::vector<RValue> values;
    std::vector<std::string> texts;
    explicit StringKeys(int64_t n)
    {
        for (int64_t i = 0; i < n; ++i)
        {
            // Gives distinct texts of differing lengths: key_0, key_7919, key_15838 and so on.
            texts.push_back("key_" + std::to_string(i * 7919));
            RValue v;
            // Gives v a defined kind before ZVSetString stores the string in it.
            RValue_SetUndefined(&v);
            ZVSetString(&v, texts.back().c_str());
            // The local v is not released here. The destructor releases the entry in the vector,
            // once for each key.
            values.push_back(v);
        }
    }
    ~StringKeys()
    {
        for (RValue& v : values)
            RValueRelease(&v);
    }
};

// Used for all the pairs, so both sides run at the same sizes. The grid benchmarks divide the size
// by 100 to get a height, so a new size should be a multiple of 100, or the item counts would no
// longer match the cells.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000);
}

void DsMapAddString(benchmark::State& state)
{
    StringKeys keys(state.range(0));
    const RValue one = Real(1);
    for (auto _ : state)
    {
        // The map is created and destroyed within each pass, so growth from empty and teardown are
        // part of the time, here and in the Std partner.
        CDS_Map map;
        // The keys are all different, so each Add meets a new key. The one value is shared by all
        // of them.
        for (const RValue& k : keys.values)
            map.Add(&k, &one);
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapAddString(benchmark::State& state)
{
    StringKeys keys(state.range(0));
    for (auto _ : state)
    {
        std::unordered_map<std::string, double> map;
        // Each emplace copies the key's text into the map, and that copy is part of the baseline's
        // time.
        for (const std::string& k : keys.texts)
            map.emplace(k, 1.0);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DsMapFindString(benchmark::State& state)
{
    StringKeys keys(state.range(0));
    const RValue one = Real(1);
    CDS_Map map;
    // Filled before the timing starts, so the loop below measures lookups alone. Each key looked
    // up is one that was added.
    for (const RValue& k : keys.values)
        map.Add(&k, &one);
    for (auto _ : state)
        for (const RValue& k : keys.values)
            benchmark::DoNotOptimize(map.Find(&k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapFindString(benchmark::State& state)
{
    StringKeys keys(state.range(0));
    std::unordered_map<std::string, double> map;
    for (const std::string& k : keys.texts)
        map.emplace(k, 1.0);
    for (auto _ : state)
        for (const std::string& k : keys.texts)
            benchmark::DoNotOptimize(map.find(k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DsMapAddReal(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const RValue one = Real(1);
    for (auto _ : state)
    {
        CDS_Map map;
        for (int64_t i = 0; i < n; ++i)
        {
            // The keys are 0, 1.5, 3, 4.5 and so on. Doubles hold these exactly, so the find
            // benchmarks can compute the same expression again and get an equal key.
            const RValue k = Real(double(i) * 1.5);
            map.Add(&k, &one);
        }
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapAddReal(benchmark::State& state)
{
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        std::unordered_map<double, double> map;
        for (int64_t i = 0; i < n; ++i)
            map.emplace(double(i) * 1.5, 1.0);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DsMapFindReal(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const RValue one = Real(1);
    CDS_Map map;
    for (int64_t i = 0; i < n; ++i)
    {
        const RValue k = Real(double(i) * 1.5);
        map.Add(&k, &one);
    }
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i)
        {
            // The key is built inside the timed loop, as it is in DsMapAddReal. The Std partner
            // likewise computes its key on each step.
            const RValue k = Real(double(i) * 1.5);
            benchmark::DoNotOptimize(map.Find(&k));
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapFindReal(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::unordered_map<double, double> map;
    for (int64_t i = 0; i < n; ++i)
        map.emplace(double(i) * 1.5, 1.0);
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i)
            benchmark::DoNotOptimize(map.find(double(i) * 1.5));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DsListAdd(benchmark::State& state)
{
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        // Starts empty on each pass with no space reserved, as the vector in StdListAdd does, so
        // both sides pay for their growth.
        CDS_List list;
        for (int64_t i = 0; i < n; ++i)
        {
            const RValue v = Real(double(i));
            list.Add(&v);
        }
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdListAdd(benchmark::State& state)
{
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        std::vector<double> list;
        for (int64_t i = 0; i < n; ++i)
            list.push_back(double(i));
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each loop bound is read once: the containers' loops hold calls, so a bound read through the state would be
// loaded again every step on their side only.

// Finds one value near the end, so the search walks the whole list.
void DsListFind(benchmark::State& state)
{
    const int64_t n = state.range(0);
    CDS_List list;
    for (int64_t i = 0; i < n; ++i)
    {
        const RValue v = Real(double(i));
        list.Add(&v);
    }
    // The last value added, 999 in a list of 1000. The values are all different, so no earlier
    // entry equals it.
    const RValue probe = Real(double(state.range(0) - 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.FindIndex(&probe));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdListFind(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::vector<double> list;
    for (int64_t i = 0; i < n; ++i)
        list.push_back(double(i));
    const double probe = double(state.range(0) - 1);
    // Compares as floats within a tolerance and not with ==, so the baseline does a conversion and
    // a subtraction for each entry. Whole numbers of this size are exact in a float and differ by
    // at least 1, so just the last entry matches.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::find_if(list.begin(), list.end(), [&](double d) {
            return std::fabs(float(d) - float(probe)) < 1e-8f;
        }));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DsListSet(benchmark::State& state)
{
    const int64_t n = state.range(0);
    CDS_List list;
    const RValue zero = Real(0);
    // Writes the last index before the timing starts, so that reaching the full length is not part
    // of the timed loop. StdListSet sizes its vector up front for the same reason.
    list.Set(state.range(0) - 1, &zero, nullptr);
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i)
        {
            const RValue v = Real(double(i));
            list.Set(i, &v, nullptr);
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdListSet(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::vector<double> list(size_t(state.range(0)));
    for (auto _ : state)
    {
        for (int64_t i = 0; i < n; ++i)
            list[size_t(i)] = double(i);
        // The loop has no result to hand to DoNotOptimize, so this barrier stands in for a reader
        // of the memory it wrote.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Grids of 100 x range/100 cells, the whole grid as the region.
void DsGridSetRegion(benchmark::State& state)
{
    // A size of 1000 gives a grid of 100 x 10 and 10000 gives 100 x 100, so the cell count equals
    // the range that is reported as items.
    const auto h = int32_t(state.range(0) / 100);
    CDS_Grid grid(100, h);
    const RValue v = Real(2);
    for (auto _ : state)
    {
        // The corners are inclusive, hence 99 and h - 1 for the last column and row.
        grid.OperateRegion(GridOp_Set, 0, 0, 99, h - 1, &v);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdGridSetRegion(benchmark::State& state)
{
    const auto h = int32_t(state.range(0) / 100);
    std::vector<double> grid(size_t(100 * h));
    for (auto _ : state)
    {
        // Walks column by column over a vector laid out row by row, so neighbouring steps are 100
        // doubles, or 800 bytes, apart. Swapping the two loops would change the memory pattern,
        // and with it the baseline.
        for (int32_t x = 0; x < 100; ++x)
            for (int32_t y = 0; y < h; ++y)
                grid[size_t(y) * 100 + size_t(x)] = 2.0;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DsGridAddRegion(benchmark::State& state)
{
    const auto h = int32_t(state.range(0) / 100);
    CDS_Grid grid(100, h);
    const RValue v = Real(0.5);
    for (auto _ : state)
    {
        // The grid is kept between passes, so its cells go on growing by 0.5 each time. The Std
        // partner accumulates in the same way.
        grid.OperateRegion(GridOp_Add, 0, 0, 99, h - 1, &v);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdGridAddRegion(benchmark::State& state)
{
    const auto h = int32_t(state.range(0) / 100);
    std::vector<double> grid(size_t(100 * h));
    for (auto _ : state)
    {
        // Each cell is read as well as written, unlike in StdGridSetRegion. After k passes a cell
        // holds 0.5 * k.
        for (int32_t x = 0; x < 100; ++x)
            for (int32_t y = 0; y < h; ++y)
                grid[size_t(y) * 100 + size_t(x)] += 0.5;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DsGridSum(benchmark::State& state)
{
    const auto h = int32_t(state.range(0) / 100);
    CDS_Grid grid(100, h);
    const RValue v = Real(0.5);
    // Fills the grid with 0.5 before timing, matching the vector in StdGridSum. The sum is then
    // half the cell count: 500 for 1000 cells and 5000 for 10000.
    grid.Clear(&v);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.GetSum(0, 0, 99, h - 1));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdGridSum(benchmark::State& state)
{
    const auto h = int32_t(state.range(0) / 100);
    std::vector<double> grid(size_t(100 * h), 0.5);
    for (auto _ : state)
    {
        // Starts again from zero on each pass and is handed to DoNotOptimize, without which the
        // compiler could drop the additions.
        double sum = 0.0;
        for (int32_t x = 0; x < 100; ++x)
            for (int32_t y = 0; y < h; ++y)
                sum += grid[size_t(y) * 100 + size_t(x)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A damaged or hostile text may name one key many times: each naming after the first is looked up and dropped.
void DsMapReadRepeatedKey(benchmark::State& state)
{
    // The text is put together once, outside the timing. At four characters for each naming it is
    // 4000 characters long for a range of 1000.
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "0::,";
    for (auto _ : state)
    {
        // A fresh map for each pass, so the first naming is always new and the rest are repeats.
        // If handling a repeat grew slower with the number already read, the ratio would rise
        // between the two sizes.
        CDS_Map map;
        benchmark::DoNotOptimize(map.FromText(text.c_str()));
    }
}

void StdMapReadRepeatedKey(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A multimap keeps equal keys, so its size ends at the full range, where a plain
        // unordered_map would stay at one entry. No text is parsed on this side, so the ratio for
        // this pair also contains the cost of reading the text.
        std::unordered_multimap<double, double> map;
        for (int64_t i = 0; i < state.range(0); ++i)
            map.emplace(0.0, 0.0);
        benchmark::DoNotOptimize(map.size());
    }
}

// As main passes the prefixes Ds and Std, the rest of the name has to be the same within a pair,
// and both need the same sizes.
BENCHMARK(DsMapAddString)->Apply(Sizes);
BENCHMARK(StdMapAddString)->Apply(Sizes);
BENCHMARK(DsMapFindString)->Apply(Sizes);
BENCHMARK(StdMapFindString)->Apply(Sizes);
BENCHMARK(DsMapAddReal)->Apply(Sizes);
BENCHMARK(StdMapAddReal)->Apply(Sizes);
BENCHMARK(DsMapFindReal)->Apply(Sizes);
BENCHMARK(StdMapFindReal)->Apply(Sizes);
BENCHMARK(DsListAdd)->Apply(Sizes);
BENCHMARK(StdListAdd)->Apply(Sizes);
BENCHMARK(DsListFind)->Apply(Sizes);
BENCHMARK(StdListFind)->Apply(Sizes);
BENCHMARK(DsListSet)->Apply(Sizes);
BENCHMARK(StdListSet)->Apply(Sizes);
BENCHMARK(DsGridSetRegion)->Apply(Sizes);
BENCHMARK(StdGridSetRegion)->Apply(Sizes);
BENCHMARK(DsGridAddRegion)->Apply(Sizes);
BENCHMARK(StdGridAddRegion)->Apply(Sizes);
BENCHMARK(DsGridSum)->Apply(Sizes);
BENCHMARK(StdGridSum)->Apply(Sizes);
BENCHMARK(DsMapReadRepeatedKey)->Apply(Sizes);
BENCHMARK(StdMapReadRepeatedKey)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Ds", "Std",
                                   "data-structure time / standard-library time (below 1: ours faster)");
}
