// Deeply nested maps, lists and arrays: what json_encode and the secure-save text write always reads back.
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_Map.h"
#include "Platform/MemoryManager.h"
#include "tests/Code/VariableErrorCapture.h"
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

void AddMapMark(int32_t holder, const char* name, int32_t child)
{
    RValue key = Arg(name);
    RValue inner;
    inner.val = child;
    inner.flags = 0;
    inner.kind = KIND_MARKER_MAP;
    DsMap_FromIndex(holder)->Add(&key, &inner);
    RValueRelease(&key);
}

// Maps 0 to levels, each holding the next under both "a" and "b"; the last holds "leaf": 1, and itself under
// "self" when asked.
std::vector<int32_t> DoubledLevels(int32_t levels, bool selfAtTheBottom)
{
    std::vector<int32_t> maps;
    for (int32_t i = 0; i <= levels; ++i)
        maps.push_back(DsMap_Create());
    for (int32_t i = 0; i < levels; ++i)
    {
        AddMapMark(maps[size_t(i)], "a", maps[size_t(i) + 1]);
        AddMapMark(maps[size_t(i)], "b", maps[size_t(i) + 1]);
    }
    DsMap_AddReal(maps.back(), "leaf", 1);
    if (selfAtTheBottom) AddMapMark(maps.back(), "self", maps.back());
    return maps;
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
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

// A structure held twice at each level is written out at every mention; one held at so many levels that its
// text would pass any limit is refused as too long at once, without spending time on every path to it.
TEST(JsonNesting, AMapHeldTwiceAtEachLevelIsWrittenAtEveryMention)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    std::string text = "unset";
    bool reported = false;
    // The bottom map's mention of itself is left out wherever the bottom is met, so the maps above it share
    // their text all the same.
    for (bool self : {false, true})
    {
        std::vector<int32_t> maps = DoubledLevels(10, self);
        const std::string what = self ? "bottom holding itself" : "plain bottom";
        std::string expected = self ? "{ \"self\": null, \"leaf\": 1 }" : "{ \"leaf\": 1 }";
        for (int32_t i = 0; i < 10; ++i)
            expected = "{ \"b\": " + expected + ", \"a\": " + expected + " }"; // "b" comes first in the map's order
        EXPECT_TRUE(CallBuiltin("json_encode", {Arg(maps[0])}).text == expected) << what;
        DsMap_Destroy(maps[0]);

        maps = DoubledLevels(60, self);
        {
            ErrorCapture errors;
            text = CallBuiltin("json_encode", {Arg(maps[0])}).text;
            reported = errors.Reported("json_encode : the text would be too long");
        }
        EXPECT_TRUE(reported) << what;
        EXPECT_EQ(text, "") << what;
        char* secure = nullptr;
        EXPECT_FALSE(Json_DsMapToText(maps[0], &secure)) << what << ": the secure-save text is refused too";
        EXPECT_EQ(secure, nullptr);
        DsMap_Destroy(maps[0]);
    }

    // Arrays, each holding the one below twice, built from the bottom up.
    RValue top = Fixture::Undefined();
    top.kind = VALUE_ARRAY;
    top.pRefArray = RefArray_Create(&top);
    for (int32_t i = 0; i < 60; ++i)
    {
        RValue above = Fixture::Undefined();
        above.kind = VALUE_ARRAY;
        above.pRefArray = RefArray_Create(&above);
        RefArray_SetElement(&above, &top, 0);
        RefArray_SetElement(&above, &top, 1);
        RValueRelease(&top);
        top = above;
        top.pRefArray->pOwner = &top;
    }
    const int32_t map = DsMap_Create();
    RValue key = Arg("arrays");
    DsMap_FromIndex(map)->Add(&key, &top);
    RValueRelease(&key);
    {
        ErrorCapture errors;
        text = CallBuiltin("json_encode", {Arg(map)}).text;
        reported = errors.Reported("json_encode : the text would be too long");
    }
    EXPECT_TRUE(reported) << "arrays";
    EXPECT_EQ(text, "");
    DsMap_Destroy(map);
    RValueRelease(&top);
}

// A structure met again is written as it was only where writing it afresh would give the same text: not where
// it leads back to a map being written, nor where it would now reach past the depth the writer keeps to.
TEST(JsonNesting, AMapMetAgainIsWrittenForWhereItIsMet)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    // top {x: c, y: b}, b {z: c}, c {back: b}: under x, b's own mention of c is the one left out; under y, c's
    // mention of b.
    const int32_t top = DsMap_Create(), b = DsMap_Create(), c = DsMap_Create();
    AddMapMark(top, "x", c);
    AddMapMark(top, "y", b);
    AddMapMark(b, "z", c);
    AddMapMark(c, "back", b);
    const std::string text = CallBuiltin("json_encode", {Arg(top)}).text;
    const std::string x = "\"x\": { \"back\": { \"z\": null } }";
    const std::string y = "\"y\": { \"z\": { \"back\": null } }";
    EXPECT_NE(text.find(x), std::string::npos) << text;
    EXPECT_NE(text.find(y), std::string::npos) << text;
    DsMap_Destroy(top);

    // A chain that fits below the limit from the top's child, met first there and then five maps further down,
    // and the other way round: only the mention near the top reaches the leaf.
    for (bool nearFirst : {true, false})
    {
        std::vector<int32_t> chain;
        for (int32_t i = 0; i < JSON_MAX_ENCODED_DEPTH - 3; ++i)
            chain.push_back(DsMap_Create());
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            AddMapMark(chain[i], "a", chain[i + 1]);
        DsMap_AddReal(chain.back(), "leaf", 1);
        std::vector<int32_t> path;
        for (int32_t i = 0; i < 5; ++i)
            path.push_back(DsMap_Create());
        for (size_t i = 0; i + 1 < path.size(); ++i)
            AddMapMark(path[i], "p", path[i + 1]);
        AddMapMark(path.back(), "p", chain[0]);
        const int32_t root = DsMap_Create();
        AddMapMark(root, nearFirst ? "b" : "a", chain[0]);
        AddMapMark(root, nearFirst ? "a" : "b", path[0]);
        const std::string deep = CallBuiltin("json_encode", {Arg(root)}).text;
        EXPECT_EQ(Occurrences(deep, "\"leaf\""), 1u) << (nearFirst ? "near mention first" : "far mention first");
        DsMap_Destroy(root);
        // The chain went with the first of the two holders destroyed; the path with the root.
    }
}

// A real key is named by its whole part, so 1 and 1.5 name one member and the printer keeps the later value;
// the structure that the earlier value wrote is met again under another key, and is written there in full.
TEST(JsonNesting, AStructureWhoseMemberALaterKeyReplacedIsWrittenWhereItIsMetAgain)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    auto realKey = [](int32_t holder, double key, const RValue& value) {
        const RValue k = Arg(key);
        DsMap_FromIndex(holder)->Add(&k, &value);
    };
    // One bucket: the keys are walked in the order added.
    auto oneBucket = [] {
        const int32_t id = DsMap_AllocSlot();
        g_DsMaps.Store(id, new CDS_Map(1));
        return id;
    };
    auto nested = [](int32_t child) {
        RValue v = Arg(child);
        v.kind = KIND_MARKER_MAP;
        return v;
    };
    // Met again: the replaced map itself, or a map inside it.
    for (bool inner : {false, true})
    {
        const int32_t holder = oneBucket();
        const int32_t replaced = DsMap_Create(), again = inner ? DsMap_Create() : replaced;
        DsMap_AddReal(again, "leaf", 1);
        if (inner) AddMapMark(replaced, "in", again);
        realKey(holder, 1.0, nested(replaced));
        realKey(holder, 1.5, Arg(7));
        AddMapMark(holder, "z", again);
        EXPECT_EQ(CallBuiltin("json_encode", {Arg(holder)}).text, "{ \"1\": 7, \"z\": { \"leaf\": 1 } }")
            << (inner ? "a map inside the replaced one" : "the replaced map");
        DsMap_Destroy(holder);
    }

    // An array held under both.
    const int32_t holder = oneBucket();
    RValue array = Fixture::Undefined();
    array.kind = VALUE_ARRAY;
    array.pRefArray = RefArray_Create(&array);
    const RValue element = Arg(3);
    RefArray_SetElement(&array, &element, 0);
    realKey(holder, 1.0, array);
    realKey(holder, 1.5, Arg(7));
    RValue key = Arg("z");
    DsMap_FromIndex(holder)->Add(&key, &array);
    RValueRelease(&key);
    EXPECT_EQ(CallBuiltin("json_encode", {Arg(holder)}).text, "{ \"1\": 7, \"z\": [ 3 ] }");
    DsMap_Destroy(holder);
    RValueRelease(&array);
}
