// Deeply nested maps, lists and arrays: what json_encode and the secure-save text write always reads back.
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_Map.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Fixture::Arg;
using Fixture::CallBuiltin;

namespace
{
bool HasKey(int32_t map, const char* name)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) return false;
    RValue key = Arg(name);
    const bool found = m->Find(&key) != nullptr;
    RValueRelease(&key);
    return found;
}

// Decoded by json_decode and by the secure-load conversion, the text gives a map with the given member.
void ExpectReadsBack(const std::string& text, const char* member, const std::string& what)
{
    const int32_t decoded = int32_t(CallBuiltin("json_decode", {Arg(text.c_str())}).real);
    EXPECT_TRUE(HasKey(decoded, member)) << what << ": json_decode gave " << (HasKey(decoded, "default") ? "a text under \"default\"" : "no map");
    DsMap_Destroy(decoded);
    const int32_t loaded = Json_TextToDsMap(text.c_str(), -1);
    EXPECT_TRUE(HasKey(loaded, member)) << what << ": the secure-load conversion gave " << loaded;
    if (loaded >= 0) DsMap_Destroy(loaded);
}
} // namespace

TEST(JsonNesting, MapsNestedBeyondTheParsersDepthEncodeToTextThatDecodes)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    for (int32_t count : {511, 512, 513, 600})
    {
        std::vector<int32_t> maps;
        for (int32_t i = 0; i < count; ++i)
            maps.push_back(DsMap_Create());
        for (int32_t i = 0; i + 1 < count; ++i)
        {
            RValue key = Arg("a");
            RValue inner;
            inner.val = maps[size_t(i) + 1];
            inner.flags = 0;
            inner.kind = KIND_MARKER_MAP;
            DsMap_FromIndex(maps[size_t(i)])->Add(&key, &inner);
            RValueRelease(&key);
        }
        DsMap_AddReal(maps.back(), "leaf", 1);
        const std::string text = CallBuiltin("json_encode", {Arg(maps[0])}).text;
        ExpectReadsBack(text, "a", std::to_string(count) + " maps");
        char* secure = nullptr;
        Json_DsMapToText(maps[0], &secure);
        ASSERT_NE(secure, nullptr);
        ExpectReadsBack(secure, "a", std::to_string(count) + " maps, secure text");
        MemoryManager::Free(secure);
        for (int32_t map : maps)
            DsMap_Destroy(map);
    }
}

TEST(JsonNesting, ArraysHeldInArraysEncodeToTextThatDecodes)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    RValue top = Fixture::Undefined();
    top.kind = VALUE_ARRAY;
    top.pRefArray = RefArray_Create(&top);
    RValue* at = &top;
    for (int32_t i = 0; i < 50000; ++i)
    {
        RValue inner = Fixture::Undefined();
        inner.kind = VALUE_ARRAY;
        inner.pRefArray = RefArray_Create(&inner);
        RefArray_SetElement(at, &inner, 0);
        RValueRelease(&inner);
        at = RValueArrayElementForWrite(at, 0);
    }
    const int32_t map = DsMap_Create();
    RValue key = Arg("arrays");
    DsMap_FromIndex(map)->Add(&key, &top);
    RValueRelease(&key);
    ExpectReadsBack(CallBuiltin("json_encode", {Arg(map)}).text, "arrays", "50000 arrays");
    DsMap_Destroy(map);
    RValueRelease(&top);
}
