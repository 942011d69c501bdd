// json_decode of a text of about 1 MB (objects, arrays, numbers and strings) against json-c's parse of the
// same text alone: the cost of building maps and lists on top of the parser.
#include "RatioReporter.h"

#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_Map.h"

#include <json-c/json.h>

#include <string>

namespace
{
const std::string& Text()
{
    static const std::string text = [] {
        std::string t = "{\"entries\":[";
        for (int i = 0; t.size() < 1000000; ++i)
        {
            if (i > 0) t += ',';
            t += "{\"id\":" + std::to_string(i) + ",\"name\":\"villager " + std::to_string(i) +
                 "\",\"pos\":[" + std::to_string(i * 0.5) + "," + std::to_string(i % 97) +
                 "],\"tags\":{\"happy\":true,\"home\":null}}";
        }
        return t + "]}";
    }();
    return text;
}

void DecodeJson(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state)
    {
        const int32_t map = Json_DecodeText(text.data(), text.size());
        DsMap_Destroy(map);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ParseJson(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state)
    {
        json_tokener* tokener = json_tokener_new_ex(512);
        json_object* object = json_tokener_parse_ex(tokener, text.data(), int(text.size()));
        benchmark::DoNotOptimize(object);
        json_object_put(object);
        json_tokener_free(tokener);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Both warm up first: a cold first pass pays for growing the heap, and at 1 MB a pass that one pass can be
// most of what is measured.
BENCHMARK(DecodeJson)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(ParseJson)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Decode", "Parse", "json_decode time / json-c parse time");
}
