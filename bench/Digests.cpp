// md5_string_utf8 through the built-in table against nettle's MD5 called directly, the digest written as the
// same 32 lowercase hexadecimal digits, for a short and a long text.
#include "BuiltinCalls.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Function/Zuvo_Functions.h"
#include "RatioReporter.h"

#include <nettle/md5.h>

#include <cstring>
#include <string>

namespace
{
using Bench::Builtin;

// Times one digest per iteration on each side, over a text of the same length made of the same
// letter. The direct side runs nettle's init, update and digest steps and writes the hexadecimal
// text itself; the other looks the built-in up once and calls it through its pointer with an
// RValue argument. Both texts are prepared before the timed loop.
void Direct_Md5(benchmark::State& state)
{
    const std::string text(size_t(state.range(0)), 'q');
    static const char digits[] = "0123456789abcdef";
    char hex[33];
    for (auto _ : state)
    {
        md5_ctx context;
        md5_init(&context);
        md5_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&context, sizeof digest, digest);
        for (int i = 0; i < MD5_DIGEST_SIZE; ++i)
        {
            // High four bits first, so the byte 0xA5 becomes "a5"; 16 bytes fill hex[0] to
            // hex[31].
            hex[2 * i] = digits[digest[i] >> 4];
            hex[2 * i + 1] = digits[digest[i] & 15];
        }
        hex[32] = 0;
        benchmark::DoNotOptimize(hex);
    }
}
BENCHMARK(Direct_Md5)->Arg(16)->Arg(4096);

void Builtin_Md5(benchmark::State& state)
{
    // The library may enter this function several times while it settles on an iteration count;
    // the static makes the registration happen only once.
    static const bool registered = []
    {
        Services_RegisterFunctions();
        return true;
    }();
    (void)registered;
    TRoutine md5 = Builtin("md5_string_utf8");
    if (md5 == nullptr)
    {
        state.SkipWithError("md5_string_utf8 is not registered");
        return;
    }
    const std::string text(size_t(state.range(0)), 'q');
    RValue argument;
    RValue_SetUndefined(&argument);
    ZVSetString(&argument, text.c_str());
    for (auto _ : state)
    {
        RValue result;
        RValue_SetUndefined(&result);
        md5(&result, nullptr, nullptr, 1, &argument);
        benchmark::DoNotOptimize(result.ptr);
        // Released inside the loop, so that results do not pile up over the iterations.
        RValueRelease(&result);
    }
    RValueRelease(&argument);
}
BENCHMARK(Builtin_Md5)->Arg(16)->Arg(4096);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Builtin", "Direct",
                                   "md5_string_utf8 over nettle's MD5 called directly (goal: at most 1.2)");
}
