// buffer_md5 of a range that goes round a wrap buffer of one byte many times against the same number of bytes
// digested from a fixed buffer that holds them all.
#include "RatioReporter.h"

#include "Files/Base/RValue.h"
#include "Files/Buffer/IBuffer.h"

namespace
{
void Digest(benchmark::State& state, IBuffer& buffer, int32_t size)
{
    for (auto _ : state)
    {
        RValue out;
        RValue_SetUndefined(&out);
        buffer.MD5(&out, 0, size);
        benchmark::DoNotOptimize(out.ptr);
        RValueRelease(&out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void Flat_Md5(benchmark::State& state)
{
    IBuffer buffer(int32_t(state.range(0)), BUFFER_FIXED, 1);
    Digest(state, buffer, int32_t(state.range(0)));
}
BENCHMARK(Flat_Md5)->Arg(1 << 20)->Arg(16 << 20);

void Wrap_Md5(benchmark::State& state)
{
    IBuffer buffer(1, BUFFER_WRAP, 1);
    Digest(state, buffer, int32_t(state.range(0)));
}
BENCHMARK(Wrap_Md5)->Arg(1 << 20)->Arg(16 << 20);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Wrap", "Flat",
                                   "the digest round a one-byte wrap buffer over the same bytes held flat (goal: at "
                                   "most 1.5)");
}
