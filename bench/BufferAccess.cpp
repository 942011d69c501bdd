// Typed buffer writes and reads (a grow buffer of alignment 1, a mix of integer and real types) against
// the same bytes put into and taken from a plain byte vector with memcpy.
#include "RatioReporter.h"

#include "Files/Base/RValue.h"
#include "Files/Buffer/IBuffer.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kItems = 10000;
constexpr int32_t kTypes[] = {BUFFER_U8, BUFFER_U16, BUFFER_S32, BUFFER_F32, BUFFER_F64};
// Runs parallel to kTypes: entry n is the byte size of type n, and kTypeCount must equal the
// length of both. A new type also needs a case in PutVector and GetVector, which switch on the
// same index.
constexpr size_t kSizes[] = {1, 2, 4, 4, 8};
constexpr int kTypeCount = 5;

// One round of the five types takes 1 + 2 + 4 + 4 + 8 = 19 bytes, so 10000 items make 2000 rounds
// and 38000 bytes.
size_t TotalBytes()
{
    size_t total = 0;
    for (int i = 0; i < kItems; ++i)
        total += kSizes[i % kTypeCount];
    return total;
}

// Stores item i at the offset and moves the offset on; the caller must have made room. The value
// is i & 0x7F, 0 to 127, which all five types hold exactly. Items are packed without padding, so
// the 16-bit item of the first round lies at offset 1; memcpy makes such unaligned access valid.
void PutVector(std::vector<uint8_t>& bytes, size_t& at, int i)
{
    const double v = double(i & 0x7F);
    switch (i % kTypeCount)
    {
    case 0:
    {
        const uint8_t x = uint8_t(v);
        std::memcpy(bytes.data() + at, &x, 1);
        break;
    }
    case 1:
    {
        const uint16_t x = uint16_t(v);
        std::memcpy(bytes.data() + at, &x, 2);
        break;
    }
    case 2:
    {
        const int32_t x = int32_t(v);
        std::memcpy(bytes.data() + at, &x, 4);
        break;
    }
    case 3:
    {
        const float x = float(v);
        std::memcpy(bytes.data() + at, &x, 4);
        break;
    }
    default:
        std::memcpy(bytes.data() + at, &v, 8);
        break;
    }
    at += kSizes[i % kTypeCount];
}

// Mirrors PutVector: the same i must meet the same offset, or the bytes are taken as the wrong
// type.
double GetVector(const std::vector<uint8_t>& bytes, size_t& at, int i)
{
    double v = 0;
    switch (i % kTypeCount)
    {
    case 0:
        v = bytes[at];
        break;
    case 1:
    {
        uint16_t x;
        std::memcpy(&x, bytes.data() + at, 2);
        v = x;
        break;
    }
    case 2:
    {
        int32_t x;
        std::memcpy(&x, bytes.data() + at, 4);
        v = x;
        break;
    }
    case 3:
    {
        float x;
        std::memcpy(&x, bytes.data() + at, 4);
        v = x;
        break;
    }
    default:
        std::memcpy(&v, bytes.data() + at, 8);
        break;
    }
    at += kSizes[i % kTypeCount];
    return v;
}

void BufferWrite(benchmark::State& state)
{
    // Starts at one byte and lives across the iterations, so growth is paid for in the first pass;
    // after the rewind later passes write over the same bytes.
    IBuffer buffer(1, BUFFER_GROW, 1);
    RValue value = {};
    value.kind = VALUE_REAL;
    for (auto _ : state)
    {
        buffer.Seek(0, 0);
        for (int i = 0; i < kItems; ++i)
        {
            value.val = double(i & 0x7F);
            buffer.Write(kTypes[i % kTypeCount], &value);
        }
        benchmark::DoNotOptimize(buffer.m_pData);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

void VectorWrite(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    for (auto _ : state)
    {
        // The vector also keeps its size between iterations. The check below asks for 8 bytes, the
        // widest item, whatever comes next; doubling from 64 ends at 65536, the first step that
        // holds the 38000 bytes.
        size_t at = 0;
        for (int i = 0; i < kItems; ++i)
        {
            // Grows as the buffer does, so that both pay for a size check per item.
            if (at + 8 > bytes.size()) bytes.resize(bytes.empty() ? 64 : bytes.size() * 2);
            PutVector(bytes, at, i);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

void BufferRead(benchmark::State& state)
{
    // Sized to the exact total and filled once before timing. Filling leaves the position at the
    // end, hence the seek to 0 at the start of each pass.
    IBuffer buffer(int32_t(TotalBytes()), BUFFER_FIXED, 1);
    RValue value = {};
    value.kind = VALUE_REAL;
    for (int i = 0; i < kItems; ++i)
    {
        value.val = double(i & 0x7F);
        buffer.Write(kTypes[i % kTypeCount], &value);
    }
    for (auto _ : state)
    {
        buffer.Seek(0, 0);
        double sum = 0;
        for (int i = 0; i < kItems; ++i)
        {
            buffer.Read(kTypes[i % kTypeCount], &value);
            sum += value.val;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

void VectorRead(benchmark::State& state)
{
    std::vector<uint8_t> bytes(TotalBytes());
    size_t at = 0;
    for (int i = 0; i < kItems; ++i)
        PutVector(bytes, at, i);
    for (auto _ : state)
    {
        size_t position = 0;
        double sum = 0;
        for (int i = 0; i < kItems; ++i)
        {
            // The items end exactly at byte 38000, so this break is not taken; the test is there
            // as the per-item bounds check of the plain side.
            if (position + kSizes[i % kTypeCount] > bytes.size()) break;
            sum += GetVector(bytes, position, i);
        }
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

BENCHMARK(BufferWrite);
BENCHMARK(VectorWrite);
BENCHMARK(BufferRead);
BENCHMARK(VectorRead);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Buffer", "Vector", "typed buffer access time / plain vector time");
}
