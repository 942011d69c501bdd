// Wrapped layout of a text of 40,000 characters whose last 39,990 are spaces (a text padded out) against the
// same length of short words: both are laid out in one pass.
#include "Files/Font/Graphics_Text.h"
#include "bench/RatioReporter.h"
#include "tests/Font/FontFixtures.h"

#include <string>

namespace
{
constexpr int32_t kLength = 40000, kWidth = 200;

void LayOut(benchmark::State& state, const std::string& text)
{
    auto font = FontFixture::Make(10, 12, 5);
    TStringList lines;
    for (auto _ : state)
    {
        Text_SplitLines(font.get(), text.c_str(), kWidth, &lines);
        benchmark::DoNotOptimize(lines.lineCount);
    }
    lines.Clear();
    state.SetItemsProcessed(state.iterations() * kLength);
}

void BM_Words(benchmark::State& state)
{
    std::string text;
    while (text.size() < size_t(kLength))
        text += "abcd ";
    text.resize(size_t(kLength));
    LayOut(state, text);
}

void BM_PaddedText(benchmark::State& state)
{
    std::string text = "abcdefghij";
    text.resize(size_t(kLength), ' ');
    LayOut(state, text);
}
} // namespace

BENCHMARK(BM_Words)->Name("Baseline/wrap40000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaddedText)->Name("Runner/wrap40000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Runner/", "Baseline/",
                                   "Wrapped layout of a text ending in 39,990 spaces as a ratio to one of short words:");
}
