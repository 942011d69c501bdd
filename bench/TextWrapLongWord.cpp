// Wrapped layout of a text of 200,000 characters without a space, cut into lines of 20, against the same
// length in words of 19 letters and a space, which break at their spaces into as many lines.
#include "Files/Font/Graphics_Text.h"
#include "bench/RatioReporter.h"
#include "tests/Font/FontFixtures.h"

#include <string>

namespace
{
constexpr int32_t kLength = 200000, kWidth = 200;

void LayOut(benchmark::State& state, const std::string& text)
{
    // Letters 10 wide: a line holds 20 of them.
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
        text += "abcdefghijklmnopqrs ";
    text.resize(size_t(kLength));
    LayOut(state, text);
}

void BM_OneWord(benchmark::State& state)
{
    LayOut(state, std::string(size_t(kLength), 'a'));
}
} // namespace

BENCHMARK(BM_Words)->Name("Baseline/wrap200000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWord)->Name("Runner/wrap200000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Runner/", "Baseline/",
                                   "Wrapped layout of a text without spaces cut into lines, as a ratio to one of words:");
}
