// Buffer operations driven by outside bytes: every kind of buffer, alignment, typed writes and reads,
// peeks and pokes, seeks, resizes, copies, fills and Base64, at any offsets; nothing reaches outside the
// buffers' memory.
#include "Files/Base/RValue.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Draws values from the front of the input. Once the bytes run out Byte returns 0, so a step cut
// off halfway still gets defined arguments.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // A signed byte times 1 to 8 gives -1024 to 1016, which reaches below zero and well past the 0
    // to 63 bytes the buffers start with.
    int32_t Small() { return int32_t(int8_t(Byte())) * int32_t(Byte() % 8 + 1); }
    int32_t Int()
    {
        // The lowest byte comes first: 01 02 00 00 gives 513.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return int32_t(v);
    }
    bool Done() const { return at >= size; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    // Sizes may be 0, and a's alignment runs from 0 to 8, so it includes zero and values that are
    // not powers of two; b stays at 1.
    IBuffer a(in.Byte() % 64, in.Byte() % 4, in.Byte() % 9);
    IBuffer b(in.Byte() % 64, in.Byte() % 4, 1);
    RValue value = {};
    RValue_SetUndefined(&value);
    for (int step = 0; step < 64 && !in.Done(); ++step)
    {
        IBuffer& buffer = (in.Byte() & 1) != 0 ? a : b;
        const int32_t type = in.Byte() % 15;
        // The previous step may have left a string here, which would leak if the kind were
        // overwritten without a release.
        RValueRelease(&value);
        RValue_SetUndefined(&value);
        if (type == BUFFER_STRING || type == BUFFER_TEXT)
            ZVSetString(&value, "fz");
        else
        {
            value.kind = VALUE_REAL;
            // Dividing by 7 yields fractions as well as whole numbers, of either sign, up to about
            // 306 million.
            value.val = double(in.Int()) / 7.0;
        }
        switch (in.Byte() % 11)
        {
        case 0:
            buffer.Write(type, &value);
            break;
        case 1:
            buffer.Read(type, &value);
            break;
        case 2:
            buffer.Seek(in.Byte() % 3, in.Small());
            break;
        case 3:
            buffer.Peek(in.Small(), type, &value);
            break;
        case 4:
            buffer.Poke(in.Small(), type, &value);
            break;
        case 5:
            buffer.Resize(in.Small());
            break;
        case 6:
            // The other operand is the buffer not picked for this step, so a copy runs between a
            // and b.
            buffer.Copy(in.Small(), in.Small(), &a == &buffer ? &b : &a, in.Small());
            break;
        case 7:
            buffer.Fill(in.Small(), in.Small(), type, &value, in.Small(), (in.Byte() & 1) != 0);
            break;
        case 8:
        {
            RValue out = {};
            RValue_SetUndefined(&out);
            buffer.Base64Encode(&out, in.Small(), in.Small());
            // The text belongs to out, so out is released only after decoding.
            if (const char* text = RValueStringPtr(&out)) buffer.Base64Decode(text, in.Small(), in.Small());
            RValueRelease(&out);
            break;
        }
        case 9:
        {
            uint8_t* copy = nullptr;
            int32_t copySize = 0;
            // On success the extracted block is the caller's to free.
            if (buffer.ExtractRange(&copy, &copySize, in.Small(), in.Small(), buffer.m_Type == BUFFER_WRAP))
                MemoryManager::Free(copy);
            break;
        }
        default:
        {
            RValue out = {};
            RValue_SetUndefined(&out);
            buffer.MD5(&out, in.Small(), in.Small());
            buffer.SHA1(&out, in.Small(), in.Small());
            RValueRelease(&out);
            break;
        }
        }
    }
    RValueRelease(&value);
    return 0;
}
