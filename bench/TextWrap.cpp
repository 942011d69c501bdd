// Wrapped layout of texts that once cost far more than their length: one of 40,000 characters whose last
// 39,990 are spaces (a text padded out), and one of 200,000 characters without a space, cut into lines of 20.
// Each against the same length of words that break at their spaces into lines of the same width.
#include "Files/Font/Graphics_Text.h"
#include "bench/RatioReporter.h"
#include "tests/Font/FontFixtures.h"

#include <string>

namespace
{
constexpr int32_t kPadded = 40000, kOneWord = 200000, kWidth = 200;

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
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

std::string Words(const char* word, int32_t length)
{
    std::string text;
    while (text.size() < size_t(length))
        text += word;
    text.resize(size_t(length));
    return text;
}

void BM_ShortWords(benchmark::State& state)
{
    LayOut(state, Words("abcd ", kPadded));
}

void BM_PaddedText(benchmark::State& state)
{
    std::string text = "abcdefghij";
    text.resize(size_t(kPadded), ' ');
    LayOut(state, text);
}

void BM_LongWords(benchmark::State& state)
{
    LayOut(state, Words("abcdefghijklmnopqrs ", kOneWord));
}

void BM_OneWord(benchmark::State& state)
{
    LayOut(state, std::string(size_t(kOneWord), 'a'));
}
} // namespace

BENCHMARK(BM_ShortWords)->Name("Baseline/padded40000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaddedText)->Name("Runner/padded40000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongWords)->Name("Baseline/oneword200000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWord)->Name("Runner/oneword200000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Runner/", "Baseline/",
                                   "Wrapped layout of a padded text and of one long word, as ratios to texts of words:");
}
