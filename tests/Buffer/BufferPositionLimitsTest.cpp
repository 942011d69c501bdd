// Typed access at positions near the 32-bit limit: an aligned place past the last 32-bit one is refused
// (or, in a wrap buffer, taken round the buffer), never written before the buffer's data.
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Buffer.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

using Fixture::Arg;
using Fixture::CallBuiltin;

TEST(BufferPositionLimits, ASeekToTheLastPositionThenAnAlignedWriteOrReadStaysInTheBuffer)
{
    static const bool registered = (Function_Buffer_Init(), true);
    (void)registered;
    Buffer_DeleteAll();
    struct Case
    {
        int32_t type;
        int32_t alignment;
        double write;     // buffer_write's answer
        int32_t landedAt; // where a wrap buffer's byte lands, else -1
    };
    const Case cases[] = {
        {BUFFER_FIXED, 1, -2, -1}, {BUFFER_FIXED, 2, -2, -1}, {BUFFER_FIXED, 8, -2, -1},
        {BUFFER_GROW, 1, -2, -1},  {BUFFER_GROW, 4, -2, -1},  {BUFFER_FAST, 4, -2, -1},
        // 2147483647 is 15 past a multiple of 16; aligned to 4 it is 2^31, a multiple of 16.
        {BUFFER_WRAP, 1, 0, 15},   {BUFFER_WRAP, 4, 0, 0},
    };
    for (const Case& c : cases)
    {
        const double b = CallBuiltin("buffer_create", {Arg(16), Arg(c.type), Arg(c.alignment)}).real;
        ASSERT_GE(b, 0);
        CallBuiltin("buffer_seek", {Arg(b), Arg(0), Arg(2147483647)});
        EXPECT_EQ(CallBuiltin("buffer_write", {Arg(b), Arg(BUFFER_U8), Arg(0xAB)}).real, c.write)
            << "type " << c.type << " alignment " << c.alignment;
        IBuffer* buffer = Buffer_GetFromIndex(int32_t(b));
        ASSERT_NE(buffer, nullptr);
        EXPECT_GE(buffer->m_Position, 0) << "type " << c.type << " alignment " << c.alignment;
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(buffer->m_pData[i], i == c.landedAt ? 0xAB : 0) << "type " << c.type << " byte " << i;

        CallBuiltin("buffer_seek", {Arg(b), Arg(0), Arg(2147483647)});
        CallBuiltin("buffer_write", {Arg(b), Arg(BUFFER_U32), Arg(1)});
        CallBuiltin("buffer_seek", {Arg(b), Arg(0), Arg(2147483647)});
        const double read = CallBuiltin("buffer_read", {Arg(b), Arg(BUFFER_U16)}).real;
        if (c.type != BUFFER_WRAP)
        {
            EXPECT_EQ(read, 0) << "type " << c.type;
        }
        EXPECT_GE(buffer->m_Position, 0) << "type " << c.type << " alignment " << c.alignment;
        CallBuiltin("buffer_delete", {Arg(b)});
    }
    Buffer_DeleteAll();
}

// A grow buffer whose doubling passes the largest size a buffer may take has no room for the item: the write
// is refused and nothing lands past the end of its block.
TEST(BufferPositionLimits, AGrowBufferThatCannotDoubleAnyMoreRefusesTheItem)
{
    // Doubled, 2^30 - 512 is 2^31 - 1024: past what a resize takes, short of the 32-bit limit.
    Buffer_Standard b((1 << 30) - 512, BUFFER_GROW, 1);
    b.Seek(2, 0);
    for (const int32_t type : {BUFFER_U8, BUFFER_F64, BUFFER_STRING})
    {
        RValue value{};
        if (type == BUFFER_STRING)
            ZVSetString(&value, "text");
        else
            ZVSetReal(&value, 1.0);
        EXPECT_EQ(b.Write(type, &value), -2) << "type " << type;
        EXPECT_EQ(b.m_Size, (1 << 30) - 512) << "type " << type;
        EXPECT_EQ(b.m_Position, (1 << 30) - 512) << "type " << type;
        if (RValue_CanOwn(&value)) RValueRelease(&value);
    }
}

// A buffer asked for at a size that leaves no room in 32 bits for its alignment beside it (the size of a file of
// 2^31 - 1 bytes) is empty and refuses its items, where the block's size overflowed.
TEST(BufferPositionLimits, ASizeWithoutRoomForTheAlignmentMakesAnEmptyBuffer)
{
    const int32_t cases[][2] = {{INT32_MAX, 1}, {INT32_MAX - 300, 300}, {INT32_MAX - 8, 16}};
    for (const auto& c : cases)
    {
        Buffer_Standard buffer(c[0], BUFFER_GROW, c[1]);
        EXPECT_EQ(buffer.m_Size, 0) << c[0] << " aligned to " << c[1];
        EXPECT_EQ(buffer.m_UsedSize, 0);
    }
}
