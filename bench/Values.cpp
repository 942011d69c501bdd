// Dynamic values against plain doubles doing the same work: assignment with release, the add operator,
// equality, and array element writes and reads. Prints each value figure as a ratio of its baseline.
#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Code/Code_Operators.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// A power of two, so that & (kCount - 1) wraps an index as a remainder would.
constexpr int kCount = 4096;

// Fills the fields directly, without a setter. A real owns nothing, so such a value can be
// overwritten without a release.
RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

// Steps of one half are exact in a double, so two values are equal only when their indices are.
std::vector<RValue> Reals()
{
    std::vector<RValue> values(kCount);
    for (int i = 0; i < kCount; ++i)
        values[i] = Real(i * 0.5);
    return values;
}

std::vector<double> Doubles()
{
    std::vector<double> values(kCount);
    for (int i = 0; i < kCount; ++i)
        values[i] = i * 0.5;
    return values;
}

// Reals on both sides: the release that comes with an assignment has nothing to free, and what is
// timed is the check and the copy.
void ValueAssign(benchmark::State& state)
{
    std::vector<RValue> source = Reals();
    std::vector<RValue> target = Reals();
    for (auto _ : state)
    {
        // An odd stride visits each source once a pass, out of order: i = 600 reads 4200 & 4095 =
        // 104. PlainAssign walks the same way, so both have the same memory pattern.
        for (int i = 0; i < kCount; ++i)
            RValueAssign(&target[i], &source[(i * 7) & (kCount - 1)]);
        // These two make the compiler treat the array as read and changed, so it can't drop the
        // writes of a pass.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainAssign(benchmark::State& state)
{
    std::vector<double> source = Doubles();
    std::vector<double> target = Doubles();
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            target[i] = source[(i * 7) & (kCount - 1)];
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Strings count references on every copy; the baseline assigns one std::string to another, both holding the
// same text, as the value's target holds the same text as its source after the first pass.
void ValueAssignString(benchmark::State& state)
{
    std::vector<RValue> source(64), target(kCount);
    for (RValue& v : source)
    {
        // Gives each slot a definite kind first, since setting or assigning a value deals with
        // what the slot held before.
        RValue_SetUndefined(&v);
        ZVSetString(&v, "a name");
    }
    for (RValue& v : target)
        RValue_SetUndefined(&v);
    for (auto _ : state)
    {
        // Each of the 64 sources goes to 4096 / 64 = 64 targets. From the second pass on, a target
        // gives up its hold on the very string that it is given again.
        for (int i = 0; i < kCount; ++i)
            RValueAssign(&target[i], &source[i & 63]);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    // Targets and sources each hold a reference of their own, so both are released, after the
    // timing ends.
    for (RValue& v : target)
        RValueRelease(&v);
    for (RValue& v : source)
        RValueRelease(&v);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainAssignString(benchmark::State& state)
{
    // The text is short enough to sit inside the std::string object in the common standard
    // libraries, so these copies normally allocate nothing.
    std::vector<std::string> source(64, "a name"), target(kCount, "a name");
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            target[i] = source[i & 63];
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void ValueAdd(benchmark::State& state)
{
    std::vector<RValue> a = Reals(), b = Reals(), sum(kCount);
    for (auto _ : state)
    {
        // The second operand is one element ahead and wraps at the end: i = 10 adds 5 and 5.5, and
        // i = 4095 adds b[0].
        for (int i = 0; i < kCount; ++i)
            RValueAdd(&sum[i], &a[i], &b[(i + 1) & (kCount - 1)]);
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainAdd(benchmark::State& state)
{
    std::vector<double> a = Doubles(), b = Doubles(), sum(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            sum[i] = a[i] + b[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Compares mostly unequal reals. Indices i and (i * 3) & 4095 agree only at 0 and at 2048, where
// 6144 & 4095 = 2048; elsewhere the values are at least 0.5 apart.
void ValueEqual(benchmark::State& state)
{
    std::vector<RValue> a = Reals(), b = Reals();
    for (auto _ : state)
    {
        int equal = 0;
        for (int i = 0; i < kCount; ++i)
            equal += RValue_Equal(&a[i], &b[(i * 3) & (kCount - 1)]);
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainEqual(benchmark::State& state)
{
    std::vector<double> a = Doubles(), b = Doubles();
    for (auto _ : state)
    {
        int equal = 0;
        // Compares within the epsilon instead of with ==, so that the baseline does a tolerant
        // comparison as well.
        for (int i = 0; i < kCount; ++i)
            equal += std::fabs(a[i] - b[(i * 3) & (kCount - 1)]) <= g_MathEpsilon;
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The array outlives the passes: the first one grows it and the later ones overwrite, so the
// figure is mostly that of writing existing elements. ValueArrayGrow times the growth.
void ValueArrayWrite(benchmark::State& state)
{
    RValue array;
    RValue_SetUndefined(&array);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // Fetched anew for each index, because a write past the end may move the elements and
            // leave an older pointer dangling.
            RValue* element = RValueArrayElementForWrite(&array, i);
            // The plain struct copy below releases nothing, so an owned value has to be let go
            // first. For the reals stored here the test fails and the call is saved.
            if (RValue_CanOwn(element)) RValueRelease(element);
            *element = Real(i);
        }
        benchmark::ClobberMemory();
    }
    RValueRelease(&array);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainArrayWrite(benchmark::State& state)
{
    std::vector<double> array;
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // Stands for the growth check of an element write: true for each index in the first
            // pass, where i = 0 makes the size 1, and false from then on.
            if (static_cast<size_t>(i) >= array.size()) array.resize(static_cast<size_t>(i) + 1);
            array[static_cast<size_t>(i)] = i;
        }
        benchmark::DoNotOptimize(array.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// A new array made by appending, element after element, as a script fills one in a loop.
void ValueArrayGrow(benchmark::State& state)
{
    const auto count = int32_t(state.range(0));
    for (auto _ : state)
    {
        RValue array;
        RValue_SetUndefined(&array);
        // The elements are new and own nothing, so they are written without the release that
        // ValueArrayWrite needs.
        for (int32_t i = 0; i < count; ++i)
            *RValueArrayElementForWrite(&array, i) = Real(i);
        benchmark::ClobberMemory();
        // Inside the timed loop on purpose: the baseline's vector is also freed at the end of each
        // pass.
        RValueRelease(&array);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void PlainArrayGrow(benchmark::State& state)
{
    const auto count = int32_t(state.range(0));
    for (auto _ : state)
    {
        std::vector<double> array;
        for (int32_t i = 0; i < count; ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The array is filled before timing. The loop takes val straight from the returned pointer, with
// no test of null or kind, because each index is in range and each element is a real.
void ValueArrayRead(benchmark::State& state)
{
    RValue array;
    RValue_SetUndefined(&array);
    for (int i = 0; i < kCount; ++i)
        *RValueArrayElementForWrite(&array, i) = Real(i);
    for (auto _ : state)
    {
        double sum = 0;
        for (int i = 0; i < kCount; ++i)
            sum += RValueArrayRead(&array, i)->val;
        benchmark::DoNotOptimize(sum);
    }
    RValueRelease(&array);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainArrayRead(benchmark::State& state)
{
    std::vector<double> array = Doubles();
    for (auto _ : state)
    {
        double sum = 0;
        // at() checks the index against the size, as a fair match for an array read that has to do
        // so.
        for (int i = 0; i < kCount; ++i)
            sum += array.at(static_cast<size_t>(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(ValueAssign);
BENCHMARK(PlainAssign);
BENCHMARK(ValueAssignString);
BENCHMARK(PlainAssignString);
BENCHMARK(ValueAdd);
BENCHMARK(PlainAdd);
BENCHMARK(ValueEqual);
BENCHMARK(PlainEqual);
BENCHMARK(ValueArrayWrite);
BENCHMARK(PlainArrayWrite);
// The two counts show whether the cost per element stays level as an array grows; a ratio much
// higher at 100,000 would mean that growth copies too often.
BENCHMARK(ValueArrayGrow)->Arg(1000)->Arg(100000);
BENCHMARK(PlainArrayGrow)->Arg(1000)->Arg(100000);
BENCHMARK(ValueArrayRead);
BENCHMARK(PlainArrayRead);

} // namespace

int main(int argc, char** argv)
{
    // Pairs the benchmarks by the name left after the prefix, so ValueAdd is divided by PlainAdd;
    // a new Value benchmark needs a Plain one of the same ending and arguments.
    return RunBenchmarksWithRatios(argc, argv, "Value", "Plain", "value time / plain time (below 1: values faster)");
}
