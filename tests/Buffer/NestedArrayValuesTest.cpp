// A value holding arrays nested deeper than a reader takes is written so that it reads back: the deepest
// levels become undefined instead of the whole value (and the saved game around it) being refused.
#include "Files/Base/RValue.h"
#include "Files/Buffer/IBuffer.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

namespace
{
// Arrays held in element 0 of one another, levels deep.
RValue Chain(int32_t levels)
{
    RValue top = Fixture::Undefined();
    top.kind = VALUE_ARRAY;
    top.pRefArray = RefArray_Create(&top);
    RValue* at = &top;
    for (int32_t i = 1; i < levels; ++i)
    {
        RValue inner = Fixture::Undefined();
        inner.kind = VALUE_ARRAY;
        inner.pRefArray = RefArray_Create(&inner);
        RefArray_SetElement(at, &inner, 0);
        RValueRelease(&inner);
        at = RValueArrayElementForWrite(at, 0);
    }
    return top;
}

int32_t Depth(const RValue* value)
{
    int32_t depth = 0;
    while (value != nullptr && value->Kind() == VALUE_ARRAY && value->pRefArray != nullptr)
    {
        ++depth;
        const RefArray* record = value->pRefArray;
        value = record->rowCount > 0 && record->pRows[0].length > 0 ? &record->pRows[0].pData[0] : nullptr;
    }
    return depth;
}
} // namespace

TEST(NestedArrayValues, ArraysNestedBeyondTheReadersDepthWriteAValueThatReadsBack)
{
    for (const int32_t levels : {511, 512, 513, 600, 50000})
    {
        RValue value = Chain(levels);
        Buffer_Standard buffer(16, BUFFER_GROW, 1);
        RValue_Serialise(&value, &buffer);
        buffer.Seek(0, 0);
        RValue back = Fixture::Undefined();
        ASSERT_TRUE(RValue_Deserialise(&back, &buffer)) << levels << " levels";
        EXPECT_EQ(Depth(&back), std::min(levels, 512)) << levels << " levels";
        RValue_Free(&back);
        RValue_Free(&value);
    }
}
