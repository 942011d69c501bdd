// The script runtime's number text and string-to-number conversion against the C library doing the same
// work (%.17g and strtod), and its UTF-16 copy and code-unit search against std::u16string.
#include "Files/javascript/JS_Runtime.h"
#include "Files/javascript/JS_Text.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
// Compares three jobs, each as a Js and a Libc benchmark over the same input. Numbers gives 1,000
// doubles from a fixed seed, so both sides and every run see the same values; Texts prints those
// for the parsing pair, and LongText serves the search pair. Inputs are built before the timed
// loops, and strings made inside a loop are released there. RunBenchmarksWithRatios then pairs the
// results by name.
std::vector<double> Numbers()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    std::vector<double> values(1000);
    for (double& v : values)
        v = spread(random);
    return values;
}

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    char text[32];
    for (double v : Numbers())
    {
        // Seventeen significant digits are enough to give back the exact double, and the longest
        // such text fits well within 32 bytes.
        std::snprintf(text, sizeof(text), "%.17g", v);
        texts.emplace_back(text);
    }
    return texts;
}

// Every seventh word is accented, 286 of the 2,000, and takes 6 bytes but 4 code units. The needle
// stands at the very end, at code unit 9714, so a search passes over the whole text.
std::string LongText()
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += i % 7 == 0 ? "\xC3\xA9t\xC3\xA9 " : "word ";
    return text + "needle";
}

void JsNumberText(benchmark::State& state)
{
    const std::vector<double> values = Numbers();
    RValue number;
    number.flags = 0;
    number.kind = VALUE_REAL;
    for (auto _ : state)
    {
        for (double v : values)
        {
            // Flags and kind stay as set above; each round changes the value alone.
            number.val = v;
            RValue text;
            F_JS_ToString(&text, &number);
            benchmark::DoNotOptimize(text.pRefString);
            RValueRelease(&text);
        }
    }
}

void LibcNumberText(benchmark::State& state)
{
    const std::vector<double> values = Numbers();
    for (auto _ : state)
    {
        for (double v : values)
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%.17g", v);
            RValue value;
            RValue_SetUndefined(&value);
            // The formatted text is also made into a runtime string, so both sides pay for
            // creating and releasing one.
            ZVCreateString(&value, text);
            benchmark::DoNotOptimize(value.pRefString);
            RValueRelease(&value);
        }
    }
}

void JsTextToNumber(benchmark::State& state)
{
    std::vector<RValue> values;
    for (const std::string& t : Texts())
    {
        RValue v;
        RValue_SetUndefined(&v);
        ZVCreateString(&v, t.c_str());
        values.push_back(v);
    }
    for (auto _ : state)
    {
        for (const RValue& v : values)
        {
            RValue number;
            F_JS_ToNumber(&number, &v);
            benchmark::DoNotOptimize(number.val);
        }
    }
    // These strings outlive the timed loop and are released once here, which keeps their cost out
    // of the measure.
    for (RValue& v : values)
        RValueRelease(&v);
}

void LibcTextToNumber(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts();
    for (auto _ : state)
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(std::strtod(t.c_str(), nullptr));
}

void JsUtf16Search(benchmark::State& state)
{
    const std::string text = LongText();
    for (auto _ : state)
    {
        // The conversion from UTF-8 is inside the loop, so the measure covers copy and search
        // together, as on the other side.
        C_UTF16String s(text.c_str());
        C_UTF16String needle("needle");
        benchmark::DoNotOptimize(s.IndexOf(&needle, 0));
    }
}

void LibcUtf16Search(benchmark::State& state)
{
    const std::string text = LongText();
    for (auto _ : state)
    {
        std::u16string s;
        // UTF-8 never takes fewer bytes than UTF-16 takes units, so the byte count, 10,292 for
        // 9,720 units, rules out regrowth.
        s.reserve(text.size());
        Utf8Reader reader;
        reader.Init(text.c_str());
        for (uint32_t c = reader.Next(); c != 0; c = reader.Next())
            s.push_back(static_cast<char16_t>(c));
        benchmark::DoNotOptimize(s.find(u"needle"));
    }
}

// What follows Js or Libc must match within a pair, since a subject without its baseline is left
// out of the ratio table.
BENCHMARK(JsNumberText);
BENCHMARK(LibcNumberText);
BENCHMARK(JsTextToNumber);
BENCHMARK(LibcTextToNumber);
BENCHMARK(JsUtf16Search);
BENCHMARK(LibcUtf16Search);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Js", "Libc",
                                   "script runtime time / C library time on the same work (below 1: ours faster)");
}
