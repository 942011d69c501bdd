// Releasing small arrays, flat and holding a few arrays of their own, against freeing plain vectors of the
// same shape. Prints each value figure as a ratio of its baseline.
#include "Files/Base/RValue.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kElements = 16;
// Serves both as the number of inner arrays and as the length of each, so the nested cases hold 4
// × 4 = 16 numbers, the same count as the flat cases with kElements.
constexpr int kInner = 4;

RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

// Stores 0 to count - 1 as reals. The callers pass a value just set to undefined and take no
// separate step to make it an array: asking for an element to write is the only access to it here.
void FillReals(RValue* array, int count)
{
    for (int i = 0; i < count; ++i)
        *RValueArrayElementForWrite(array, i) = Real(i);
}

void ValueFlatRelease(benchmark::State& state)
{
    for (auto _ : state)
    {
        RValue array;
        RValue_SetUndefined(&array);
        FillReals(&array, kElements);
        // Building is timed together with the release, here and in the plain loops, so a ratio
        // covers an array's whole life and not the release alone.
        RValueRelease(&array);
        benchmark::ClobberMemory();
    }
}

void PlainFlatRelease(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The vector object itself is on the heap, so the reset gives back two blocks: the element
        // storage and the vector that owned it.
        auto array = std::make_unique<std::vector<double>>();
        for (int i = 0; i < kElements; ++i)
            array->push_back(i);
        benchmark::DoNotOptimize(array->data());
        array.reset();
        benchmark::ClobberMemory();
    }
}

void ValueNestedRelease(benchmark::State& state)
{
    for (auto _ : state)
    {
        RValue array;
        RValue_SetUndefined(&array);
        for (int i = 0; i < kInner; ++i)
        {
            RValue inner;
            RValue_SetUndefined(&inner);
            FillReals(&inner, kInner);
            RValue* element = RValueArrayElementForWrite(&array, i);
            RValueAssign(element, &inner);
            // The local is released inside the turn, after the assignment; what the element still
            // holds is left for the release of the outer array below.
            RValueRelease(&inner);
        }
        RValueRelease(&array);
        benchmark::ClobberMemory();
    }
}

void PlainNestedRelease(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto array = std::make_unique<std::vector<std::unique_ptr<std::vector<double>>>>();
        for (int i = 0; i < kInner; ++i)
        {
            auto inner = std::make_unique<std::vector<double>>();
            for (int j = 0; j < kInner; ++j)
                inner->push_back(j);
            array->push_back(std::move(inner));
        }
        benchmark::DoNotOptimize(array->data());
        array.reset();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(ValueFlatRelease);
BENCHMARK(PlainFlatRelease);
BENCHMARK(ValueNestedRelease);
BENCHMARK(PlainNestedRelease);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Value", "Plain", "value time / plain time (below 1: values faster)");
}
