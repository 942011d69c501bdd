// JSON.parse of one object of 60,000 members (about 1 MB) against json-c's parse of the same text alone: the
// cost of making the script object and its properties on top of the parser.
#include "RatioReporter.h"
#include "ScriptRuntime.h"

#include "Files/javascript/JS_Runtime.h"

#include <json-c/json.h>

#include <string>

namespace
{
const std::string& Text()
{
    static const std::string text = [] {
        std::string t = "{";
        for (int i = 0; i < 60000; ++i)
            t += (i > 0 ? ",\"member" : "\"member") + std::to_string(i) + "\":" + std::to_string(i);
        return t + "}";
    }();
    return text;
}

void ScriptParseObject(benchmark::State& state)
{
    ScriptRuntime_MeasureMaking(state, JS_JSON_Parse, Text());
}

void JsoncParseObject(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state)
    {
        json_tokener* tokener = json_tokener_new_ex(513);
        json_object* object = json_tokener_parse_ex(tokener, text.data(), int(text.size()));
        benchmark::DoNotOptimize(object);
        json_object_put(object);
        json_tokener_free(tokener);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(ScriptParseObject)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(JsoncParseObject)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Script", "Jsonc", "JSON.parse time / json-c parse time");
}
