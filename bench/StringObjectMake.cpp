// new String of a text of 160,000 code units against the UTF-16 copy of the same text alone: the cost of the
// String object and its index properties on top of the copy that it keeps. new String, a for-in over a text and
// a script's method called on a text make such an object.
#include "RatioReporter.h"
#include "ScriptRuntime.h"

#include "Files/javascript/JS_Runtime.h"
#include "Files/javascript/JS_Text.h"

#include <string>

namespace
{
const std::string& Text()
{
    static const std::string text(160000, 'a');
    return text;
}

void ScriptMakeStringObject(benchmark::State& state)
{
    ScriptRuntime_MeasureMaking(state, JS_String_Construct, Text());
}

void CopyMakeStringObject(benchmark::State& state)
{
    for (auto _ : state)
    {
        C_UTF16String units(Text().c_str());
        benchmark::DoNotOptimize(units.m_pUnits);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}

BENCHMARK(ScriptMakeStringObject)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(CopyMakeStringObject)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Script", "Copy", "new String time / UTF-16 copy time");
}
