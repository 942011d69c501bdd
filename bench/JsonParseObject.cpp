// JSON.parse of one object of 60,000 members (about 1 MB) against json-c's parse of the same text alone: the
// cost of making the script object and its properties on top of the parser.
#include "RatioReporter.h"

#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_Variable.h"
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

void StartRuntime()
{
    static const bool started = [] {
        g_ObjectModel = true;
        GlobalInstance_Create(4, 4);
        if (g_FunctionCount == 0) JS_RegisterVMHooks();
        JS_InitGlobalObjects();
        return true;
    }();
    (void)started;
}

void ScriptParseObject(benchmark::State& state)
{
    StartRuntime();
    RValue text;
    RValue_SetUndefined(&text);
    ZVCreateString(&text, Text().c_str());
    for (auto _ : state)
    {
        RValue result;
        RValue_SetUndefined(&result);
        JS_JSON_Parse(&result, nullptr, nullptr, 1, &text);
        benchmark::DoNotOptimize(result);
        // The object is reachable from nothing: the collection gives it back, outside the measured time.
        state.PauseTiming();
        ZVObject_Collect();
        state.ResumeTiming();
    }
    RValueRelease(&text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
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
