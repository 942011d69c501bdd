// A PNG carrying compressed text chunks against the same PNG with the same bytes in private chunks, which
// every reader passes over: the runner has no use for the text either, so both should decode in about the same
// time however much the text would inflate to.
#include "Files/Graphics/PNG_Reader.h"
#include "RatioReporter.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, uint32_t(data.size()));
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, uint32_t(crc32(0, out.data() + at, uInt(4 + data.size()))));
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// A 16 x 16 grey image with eight chunks of the given type in front of its data, each holding compressed text of
// 8 MB.
std::vector<uint8_t> MakePng(const char* textType)
{
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    std::vector<uint8_t> header;
    Put32(header, 16);
    Put32(header, 16);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    Chunk(file, "IHDR", header);
    std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const std::vector<uint8_t> inflated = Deflate(std::vector<uint8_t>(size_t(8) << 20, 'a'));
    text.insert(text.end(), inflated.begin(), inflated.end());
    for (int i = 0; i < 8; ++i)
        Chunk(file, textType, text);
    std::vector<uint8_t> rows;
    for (int y = 0; y < 16; ++y)
    {
        rows.push_back(0);
        for (int x = 0; x < 16; ++x)
            rows.push_back(uint8_t(x * 16 + y));
    }
    Chunk(file, "IDAT", Deflate(rows));
    Chunk(file, "IEND", {});
    return file;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& file)
{
    for (auto _ : state)
    {
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(PNG_Decode(file.data(), int32_t(file.size()), &width, &height, false));
        PNG_Release();
    }
}

void Private_Decode(benchmark::State& state)
{
    static const std::vector<uint8_t> file = MakePng("prVt");
    Decode(state, file);
}
BENCHMARK(Private_Decode)->Unit(benchmark::kMillisecond);

void Texts_Decode(benchmark::State& state)
{
    static const std::vector<uint8_t> file = MakePng("zTXt");
    Decode(state, file);
}
BENCHMARK(Texts_Decode)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Texts", "Private",
                                   "eight text chunks of 8 MB over the same bytes in private chunks (goal: at most 2)");
}
