// A name written twice in one object: the map keeps the first value that is not null.
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <string>

using Fixture::Arg;
using Fixture::CallBuiltin;

namespace
{
const RValue* NamedMember(int32_t map, const char* name)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) return nullptr;
    RValue key = Arg(name);
    const DsMapEntry* entry = m->Find(&key);
    RValueRelease(&key);
    return entry != nullptr ? &entry->m_Value : nullptr;
}

double RealNamedMember(int32_t map, const char* name)
{
    const RValue* v = NamedMember(map, name);
    return v != nullptr && v->Kind() == VALUE_REAL ? v->val : -999;
}
} // namespace

TEST(JsonRepeatedNames, TheFirstValueThatIsNotNullStays)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    struct Case
    {
        const char* text;
        double a;
    };
    const Case cases[] = {
        {R"({"a":1,"a":2})", 1},
        {R"({ "a" : 1 ,
              "a" : 2 })",
         1},
        {R"({"a":null,"a":2})", 2},
        {R"({"a":1,"a":null})", 1},
        {R"({"\u0061":1,"a":2})", 1},
        // The parser ends a name at a zero byte, so these name "a" twice.
        {R"({"a\u0000b":1,"a\u0000c":2})", 1},
        {R"({"a":1,"a\u0000":2})", 1},
        {R"({"a":1,"a":{"a":2,"a":3},"a":[4]})", 1},
        {R"({"s":"a\":1,","a":1,"t":":{","a":2})", 1},
        {R"({"b":{"a":7,"a":8},"a":5,"b":0})", 5},
    };
    for (const Case& c : cases)
    {
        for (bool builtin : {true, false})
        {
            const int32_t map = builtin ? int32_t(CallBuiltin("json_decode", {Arg(c.text)}).real)
                                        : Json_TextToDsMap(c.text, -1);
            EXPECT_EQ(RealNamedMember(map, "a"), c.a) << c.text << (builtin ? " (json_decode)" : " (load)");
            if (const RValue* b = NamedMember(map, "b"))
            {
                ASSERT_EQ(b->kind & KIND_MASK, VALUE_REAL) << c.text;
                EXPECT_EQ(RealNamedMember(int32_t(b->val), "a"), 7) << c.text;
            }
            if (map >= 0) DsMap_Destroy(map);
        }
    }
}

TEST(JsonRepeatedNames, ObjectsInsideATopLevelArrayKeepTheFirstValueToo)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    const int32_t map = int32_t(CallBuiltin("json_decode", {Arg(R"([{"a":1,"a":2}, 3])")}).real);
    const RValue* list = NamedMember(map, "default");
    ASSERT_NE(list, nullptr);
    CDS_List* items = DsList_FromIndex(int32_t(list->val));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->m_Count, 2);
    EXPECT_EQ(RealNamedMember(int32_t(items->GetItem(0)->val), "a"), 1);
    EXPECT_EQ(items->GetItem(1)->val, 3);
    DsMap_Destroy(map);
}

// The parser also reads a name in single quotes, and a quote or colon inside it is part of the name: such a
// text loses no member and keeps the first of a name written twice, where its colon was read as the end of a
// name and every member after it went ({"b":1,'x:y':"s"} gave b alone).
TEST(JsonRepeatedNames, NamesInSingleQuotesAreNamesToo)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    struct Case
    {
        const char* text;
        const char* name;
        double value;
    };
    const Case cases[] = {
        {R"({"b":1,'x:y':2})", "x:y", 2},
        {R"({"b":1,'x:y':2})", "b", 1},
        {R"({'a':1,'a':2})", "a", 1},
        {R"({'a':1,"a":2})", "a", 1},
        {R"({'q"':1,"b":2,"b":3})", "b", 2},
        {R"({'q"':1,"b":2,"b":3})", "q\"", 1},
        {R"({"o":{'k:':4,"c":5},"c":6,'c':7})", "c", 6},
        {R"({'a\u0041':1,"aA":2})", "aA", 1},
    };
    for (const Case& c : cases)
        for (bool builtin : {true, false})
        {
            const int32_t map = builtin ? int32_t(CallBuiltin("json_decode", {Arg(c.text)}).real)
                                        : Json_TextToDsMap(c.text, -1);
            EXPECT_EQ(RealNamedMember(map, c.name), c.value)
                << c.text << " " << c.name << (builtin ? " (json_decode)" : " (load)");
            if (map >= 0) DsMap_Destroy(map);
        }
}
