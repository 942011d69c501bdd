// json_encode and json_decode: the conversion rules between maps, lists and JSON, the wrapping of texts
// that are not objects, and the public JSON parsing test suite decoded case by case.
#include "Files/Base/RValue_Convert.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Platform/MemoryManager.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using Fixture::Arg;
using Fixture::CallBuiltin;

namespace
{
// Runs json_encode and json_decode as built-ins and checks what they leave behind by reading the
// maps and lists themselves. A decode answers a real that is the new map's id. The tests cast it
// to int32_t, reach its entries through Member and Text, and hand it to DsMap_Destroy when done.
// Same compares a whole decoded tree with the one json-c builds from the same text, so the parsing
// suite needs no expected values written by hand.
class JsonBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static is initialised once, so the built-ins are registered by the
        // first test that runs and later tests in the process reuse them. The comma expression
        // exists only to give that static a value.
        static const bool registered = (Function_File_Init(), true);
        (void)registered;
    }
};

// Null stands both for a map that does not exist and for a key that is absent. The pointer leads
// into the map's own entry, so it must not be used after that entry or the map is destroyed.
const RValue* Member(int32_t map, const char* key)
{
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) return nullptr;
    RValue k;
    RValue_SetUndefined(&k);
    ZVSetString(&k, key);
    DsMapEntry* e = m->Find(&k);
    // The key text was made for this search alone and is released whether or not an entry was
    // found. What is returned points at the entry's value, never at this key.
    RValueRelease(&k);
    return e != nullptr ? &e->m_Value : nullptr;
}

// A null pointer or another kind gives a marker text instead of a crash, so a missing member shows
// up as a failed comparison. The string is built with its length, so a zero byte inside it does
// not cut it short.
std::string Text(const RValue* v)
{
    if (v == nullptr || v->Kind() != VALUE_STRING || v->pRefString == nullptr) return "<not a string>";
    return std::string(v->pRefString->m_pText, size_t(v->pRefString->m_length));
}

// Whether the value is what the conversion rules make of the parsed JSON value; the first difference
// is described in why.
bool Same(json_object* ref, const RValue* v, std::string& why, const std::string& where)
{
    // The walk follows the json-c tree and stops at the first difference. Callers up the recursion
    // return false without touching why, so it keeps the deepest path, such as "default[2].x:
    // string". The value passed in must not be null.
    switch (json_object_get_type(ref))
    {
    case json_type_null:
        // json-c represents null as a null pointer, whose type is json_type_null, so null list
        // items arrive here. The bits outside KIND_MASK must be clear as well: with a marker set,
        // val is an id, and id 0 would pass for the 0 of a null.
        if (v->Kind() == VALUE_REAL && v->val == 0 && (v->kind & ~KIND_MASK) == 0) return true;
        why = where + ": null in a list is the real 0";
        return false;
    case json_type_boolean:
    case json_type_int:
    case json_type_double:
    {
        // json-c turns all three types into a double: true becomes 1, false 0, and an integer its
        // nearest double. NaN needs its own clause below because it never equals itself.
        const double expected = json_object_get_double(ref);
        if (v->Kind() == VALUE_REAL && (v->kind & ~KIND_MASK) == 0 &&
            (v->val == expected || (std::isnan(v->val) && std::isnan(expected))))
            return true;
        why = where + ": number " + std::to_string(expected);
        return false;
    }
    case json_type_string:
        if (Text(v) == std::string(json_object_get_string(ref), size_t(json_object_get_string_len(ref)))) return true;
        why = where + ": string";
        return false;
    case json_type_array:
    {
        // Only the marker makes val a list id; without it the number is just a number and is not
        // looked up. The length is compared before the loop, so each index used there is valid on
        // both sides.
        CDS_List* list = (v->kind & KIND_MARKER_LIST) != 0 ? DsList_FromIndex(int32_t(v->val)) : nullptr;
        if (list == nullptr || size_t(list->Size()) != json_object_array_length(ref))
        {
            why = where + ": a marked list of the array's length";
            return false;
        }
        for (int32_t i = 0; i < list->Size(); ++i)
            if (!Same(json_object_array_get_idx(ref, size_t(i)), list->GetItem(i), why, where + "[" + std::to_string(i) + "]"))
                return false;
        return true;
    }
    case json_type_object:
    {
        CDS_Map* map = (v->kind & KIND_MARKER_MAP) != 0 ? DsMap_FromIndex(int32_t(v->val)) : nullptr;
        if (map == nullptr)
        {
            why = where + ": a marked map";
            return false;
        }
        // Counts only the members that the map should hold. For {"a":null,"b":1} that is 1, since
        // a null member is expected to be left out.
        int32_t members = 0;
        json_object_object_foreach(ref, name, member)
        {
            if (member == nullptr) continue;
            ++members;
            const RValue* value = Member(int32_t(v->val), name);
            if (value == nullptr)
            {
                why = where + ": member " + name + " missing";
                return false;
            }
            if (!Same(member, value, why, where + "." + name)) return false;
        }
        // The loop visits only names in the JSON, so it cannot notice an entry the map has beyond
        // them. Comparing the sizes does, including a null member that was stored after all.
        if (map->Size() == members) return true;
        why = where + ": member count";
        return false;
    }
    }
    return false;
}

// Makes a map id look as it does when nested in another container, so that Same can start from a
// top-level map, or a map can be put inside a map. It takes no new map and does not check that the
// id exists.
RValue MarkedMap(int32_t map)
{
    RValue v;
    v.val = map;
    v.flags = 0;
    v.kind = KIND_MARKER_MAP;
    return v;
}
} // namespace

TEST_F(JsonBuiltins, DecodingWrapsWhatIsNotAnObjectUnderDefault)
{
    const int32_t word = int32_t(CallBuiltin("json_decode", {Arg("hello")}).real);
    EXPECT_EQ(Text(Member(word, "default")), "hello");

    // The spaces around the brackets do not stop the text from being taken as an array. The list
    // itself is stored under "default" as a marked id, not as text.
    const int32_t array = int32_t(CallBuiltin("json_decode", {Arg(" [1, \"a\", null, [true]] ")}).real);
    const RValue* list = Member(array, "default");
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->kind & KIND_MARKER_LIST, 0u);
    CDS_List* l = DsList_FromIndex(int32_t(list->val));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Size(), 4);
    EXPECT_EQ(l->GetItem(0)->val, 1);
    EXPECT_EQ(Text(l->GetItem(1)), "a");
    EXPECT_EQ(l->GetItem(2)->val, 0) << "null in an array is 0";

    // "3.00" is valid JSON by itself, yet it stays a string under "default": only objects and
    // arrays are taken apart.
    const int32_t real = int32_t(CallBuiltin("json_decode", {Arg(3)}).real);
    EXPECT_EQ(Text(Member(real, "default")), "3.00");

    // Quotes and braces in a plain text stay text: nothing is pasted into JSON.
    const int32_t tricky = int32_t(CallBuiltin("json_decode", {Arg("a\", \"b\" : \"c")}).real);
    EXPECT_EQ(Text(Member(tricky, "default")), "a\", \"b\" : \"c");
    EXPECT_EQ(Member(tricky, "b"), nullptr);
    const int32_t broken = int32_t(CallBuiltin("json_decode", {Arg("{ \"a\": ")}).real);
    EXPECT_EQ(Text(Member(broken, "default")), "{ \"a\": ");

    const int32_t object = int32_t(CallBuiltin("json_decode", {Arg("{\"n\":null,\"t\":true,\"o\":{\"x\":2.5},\"s\":\"\\u00e9\"}")}).real);
    EXPECT_EQ(Member(object, "n"), nullptr) << "a null member is absent";
    EXPECT_EQ(Member(object, "t")->val, 1);
    const RValue* nested = Member(object, "o");
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(nested->kind & KIND_MARKER_MAP, 0u);
    EXPECT_EQ(Member(int32_t(nested->val), "x")->val, 2.5);
    EXPECT_EQ(Text(Member(object, "s")), "\xC3\xA9");
    EXPECT_EQ(CallBuiltin("json_decode", {Arg("{} trailing")}).kind, VALUE_REAL);

    // Only the outer maps are named here. Destroying a map also reaches what its marked entries
    // refer to, so the nested map and list must not be destroyed a second time.
    for (int32_t id : {word, array, real, tricky, broken, object})
        DsMap_Destroy(id);
}

TEST_F(JsonBuiltins, EncodingFollowsTheMarksAndKinds)
{
    EXPECT_EQ(CallBuiltin("json_encode", {Arg(123456)}).text, "");
    const int32_t map = DsMap_Create();
    const int32_t inner = DsMap_Create();
    DsMap_AddString(inner, "name", "Ylva \"the\" bold");
    const int32_t list = DsList_Create();
    DsList_AddInt64(list, 7);
    DsList_AddMap(list, inner);
    DsMap_AddList(map, "list", list);
    CDS_Map* m = DsMap_FromIndex(map);
    RValue key, undefined;
    // An undefined value has no JSON form of its own; the checks below expect it to be written as
    // an empty object, unlike the null expected for the self reference.
    RValue_SetUndefined(&undefined);
    key = Arg("nothing");
    m->Add(&key, &undefined);
    RValueRelease(&key);
    key = Arg(5.9);
    RValue half = Arg(0.1);
    m->Add(&key, &half);
    // A map that holds itself is written once.
    key = Arg("self");
    RValue self = MarkedMap(map);
    m->Add(&key, &self);
    RValueRelease(&key);

    const std::string text = CallBuiltin("json_encode", {Arg(map)}).text;
    // The text is parsed again instead of compared as a whole, so the checks do not depend on the
    // order in which the map yields its members.
    json_object* parsed = json_tokener_parse(text.c_str());
    ASSERT_NE(parsed, nullptr) << text;
    json_object* value = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(parsed, "nothing", &value)) << text;
    EXPECT_TRUE(json_object_is_type(value, json_type_object));
    EXPECT_EQ(json_object_object_length(value), 0);
    ASSERT_TRUE(json_object_object_get_ex(parsed, "5", &value)) << "a real key by its integer part: " << text;
    EXPECT_NE(text.find("0.1"), std::string::npos) << "the shortest text of the number: " << text;
    ASSERT_TRUE(json_object_object_get_ex(parsed, "self", &value));
    EXPECT_TRUE(json_object_is_type(value, json_type_null));
    ASSERT_TRUE(json_object_object_get_ex(parsed, "list", &value));
    ASSERT_EQ(json_object_array_length(value), 2u);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(value, 0)), 7);
    json_object* name = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(json_object_array_get_idx(value, 1), "name", &name));
    EXPECT_STREQ(json_object_get_string(name), "Ylva \"the\" bold");
    // The objects and texts fetched above are borrowed from parsed, so this single release comes
    // after the last check that reads them.
    json_object_put(parsed);

    // Round trip through the secure-save conversions.
    char* json = nullptr;
    key = Arg("self");
    m->Find(&key)->m_Value.kind = VALUE_REAL; // unmarked, so destroying the map does not reach itself
    RValueRelease(&key);
    Json_DsMapToText(map, &json);
    ASSERT_NE(json, nullptr);
    // With -1 as the target a new map is made and its id returned.
    const int32_t back = Json_TextToDsMap(json, -1);
    // Unlike json_decode, this conversion does not wrap an array under "default"; it answers -1.
    EXPECT_EQ(Json_TextToDsMap("[1]", -1), -1);
    // With an existing map as the target the members are added to it, yet the answer is still -1.
    // Here -1 does not mean failure, as the next check shows by reading "extra".
    EXPECT_EQ(Json_TextToDsMap("{\"extra\":1}", back), -1);
    EXPECT_EQ(Member(back, "extra")->val, 1);
    EXPECT_EQ(Member(back, "5")->val, 0.1);
    // With its marker removed, the entry was written as the plain number of the map's id, so it
    // reads back as that number and not as null.
    EXPECT_EQ(Member(back, "self")->val, map);
    MemoryManager::Free(json);
    DsMap_Destroy(back);
    DsMap_Destroy(map);
}

// The public JSON parsing test suite, unpacked into the build folder from its package among the fixtures.
// A map named by NaN, an infinity or a 64-bit integer past 32 bits is none: its text is that of no map, where
// the getter read it as 0 and encoded map 0.
TEST_F(JsonBuiltins, AMapNamedByANumberThatIsNoWholeNumberOf32BitsEncodesNoMap)
{
    // The test needs a live map 0. Either this call receives that id, or another map already holds
    // it and the one just made is dropped; the assertion below confirms that one of the two
    // happened.
    const int32_t made = CreateDsMapFromPairs(0);
    if (made != 0) DsMap_Destroy(made);
    ASSERT_NE(DsMap_FromIndex(0), nullptr);
    // The entry makes the text of map 0 differ from the text for no map, so the comparison can
    // tell them apart.
    DsMap_FromIndex(0)->AddCString("secret", 0.0, "map zero");
    const std::string none = CallBuiltin("json_encode", {Arg(-1)}).text;
    RValue wide{};
    wide.kind = VALUE_INT64;
    // The low 32 bits of 2^32 are all zero, so cutting the number to 32 bits would name map 0.
    wide.v64 = int64_t{1} << 32;
    for (const RValue& bad : {Arg(std::nan("")), Arg(INFINITY), wide})
        EXPECT_EQ(CallBuiltin("json_encode", {bad}).text, none);
    // A map 0 made here is destroyed. One that was already there belongs to someone else, so only
    // the added entry is taken out.
    if (made == 0)
        DsMap_Destroy(0);
    else
    {
        RValue key;
        RValue_SetUndefined(&key);
        ZVSetString(&key, "secret");
        DsMap_FromIndex(0)->Delete(&key);
        RValueRelease(&key);
    }
}

TEST_F(JsonBuiltins, TheParsingTestSuite)
{
    const std::filesystem::path data = std::filesystem::path(SKARNHOLD_JSON_SUITE_DIR) / "package" / "data" / "parsing.js";
    ASSERT_TRUE(std::filesystem::is_regular_file(data)) << data << " is unpacked when the build is configured";
    std::ifstream in(data, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    // The file is a script, not plain JSON, so parsing starts at the first bracket. json-c stops
    // after the first complete value, so what follows the array does no harm.
    const size_t start = text.find('[');
    ASSERT_NE(start, std::string::npos);
    json_object* cases = json_tokener_parse(text.c_str() + start);
    ASSERT_NE(cases, nullptr) << "parsing.js holds a JSON array after its export line";
    int32_t accepted = 0;
    for (size_t i = 0; i < json_object_array_length(cases); ++i)
    {
        json_object* item = json_object_array_get_idx(cases, i);
        json_object *nameObject = nullptr, *inputObject = nullptr;
        if (!json_object_object_get_ex(item, "name", &nameObject) || !json_object_object_get_ex(item, "input", &inputObject))
            continue;
        const std::string name = json_object_get_string(nameObject);
        const std::string input(json_object_get_string(inputObject), size_t(json_object_get_string_len(inputObject)));
        const int32_t map = Json_DecodeText(input.data(), input.size());
        ASSERT_GE(map, 0) << name << ": every text gives a map";
        if (name[0] == 'y')
        {
            // The first and last characters outside JSON white space decide how the case is
            // checked: " [1] " gives '[' and ']'. A blank text leaves both at 0 and is expected to
            // be kept as text.
            const size_t first = input.find_first_not_of(" \t\r\n");
            const size_t last = input.find_last_not_of(" \t\r\n");
            const char open = first != std::string::npos ? input[first] : 0;
            const char close = last != std::string::npos ? input[last] : 0;
            std::string why;
            if (open == '{' && close == '}')
            {
                // The parser keeps the last value of a repeated name; the map keeps the first.
                json_object* ref = json_tokener_parse(name == "y_object_duplicated_key.json" ? R"({"a":"b"})"
                                                                                            : input.c_str());
                ASSERT_NE(ref, nullptr) << name;
                const RValue marked = MarkedMap(map);
                EXPECT_TRUE(Same(ref, &marked, why, "")) << name << why;
                json_object_put(ref);
            }
            else if (open == '[' && close == ']')
            {
                json_object* ref = json_tokener_parse(input.c_str());
                ASSERT_NE(ref, nullptr) << name;
                const RValue* list = Member(map, "default");
                EXPECT_TRUE(list != nullptr && Same(ref, list, why, "default")) << name << why;
                json_object_put(ref);
            }
            else
                EXPECT_EQ(Text(Member(map, "default")), input) << name << ": a text that is not an object or array";
        }
        else if (Member(map, "default") == nullptr || Member(map, "default")->Kind() != VALUE_STRING)
            ++accepted;
        DsMap_Destroy(map);
    }
    json_object_put(cases);
    // Cases whose names do not begin with 'y' must only yield a map. How many of them were taken
    // apart instead of kept as text is recorded in the test report, not asserted.
    RecordProperty("n_and_i_cases_parsed", accepted);
}

// Whatever is not a string is the real it holds, written with two decimals: a truth value of the script
// runtime and the integer kinds too, without a type error.
TEST_F(JsonBuiltins, DecodingANumberOfAnyKindWritesItsValue)
{
    // Each kind keeps its number in its own field, and a truth value keeps it in val like a real.
    // Filling the wrong field would leave the built-in reading something other than the row's
    // number.
    const auto valueOf = [](uint32_t kind, double real, int64_t whole) {
        RValue v;
        RValue_SetUndefined(&v);
        v.kind = kind;
        if (kind == VALUE_INT64)
            v.v64 = whole;
        else if (kind == VALUE_INT32)
            v.v32 = int32_t(whole);
        else
            v.val = real;
        return v;
    };
    const struct
    {
        RValue argument;
        const char* text;
    } cases[] = {
        {valueOf(VALUE_BOOL, 1.0, 0), "1.00"},
        {valueOf(VALUE_BOOL, 0.0, 0), "0.00"},
        {valueOf(VALUE_INT32, 0, -7), "-7.00"},
        {valueOf(VALUE_INT64, 0, 5000000000), "5000000000.00"},
        {valueOf(VALUE_REAL, 2.345, 0), "2.35"},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        const int32_t map = int32_t(CallBuiltin("json_decode", {c.argument}).real);
        EXPECT_EQ(Text(Member(map, "default")), c.text);
        EXPECT_FALSE(errors.Raised()) << errors.Report();
        DsMap_Destroy(map);
    }
}

// Every finite real stored in a map comes back from its JSON text as the same double, the sign of a zero
// below zero included.
TEST_F(JsonBuiltins, ARealReadsBackFromItsTextAsTheSameDouble)
{
    // Besides the signed zeros and the smallest subnormal, the rows sit on both sides of the
    // 64-bit integer range: 9.2e18 lies just below 2^63, while 1e19 and 2^64 lie above it and
    // would be clipped if read as signed integers. The literal 9007199254740993.0 is itself stored
    // as 9007199254740992.
    const double reals[] = {-0.0, 0.0, 0.1, -2.5, 5e-324, -1e-300, 1e300, 9007199254740993.0, 123456789012345680.0,
                            9.2e18, 1e19, 18446744073709551616.0, -9223372036854775808.0};
    const int32_t map = DsMap_Create();
    for (size_t i = 0; i < std::size(reals); ++i)
        DsMap_AddReal(map, std::to_string(i).c_str(), reals[i]);
    const std::string text = CallBuiltin("json_encode", {Arg(map)}).text;
    const int32_t back = int32_t(CallBuiltin("json_decode", {Arg(text.c_str())}).real);
    for (size_t i = 0; i < std::size(reals); ++i)
    {
        const RValue* value = Member(back, std::to_string(i).c_str());
        ASSERT_NE(value, nullptr) << text;
        EXPECT_EQ(value->Kind(), VALUE_REAL) << text;
        // The bytes are compared because -0.0 == 0.0 is true, so an ordinary comparison would miss
        // a lost sign.
        EXPECT_EQ(std::memcmp(&value->val, &reals[i], sizeof(double)), 0)
            << reals[i] << " came back as " << value->val << " from " << text;
    }
    DsMap_Destroy(back);
    DsMap_Destroy(map);
}

// A text that would pass the longest string (here a limit set low) is refused with a message and answers the
// empty text, where json_encode answered what the printer kept: past 2 GiB it drops the string that crosses
// the limit and writes the member as "".
TEST_F(JsonBuiltins, AnEncodingWhoseTextWouldBeTooLongIsRefused)
{
    const int32_t map = DsMap_Create();
    DsMap_AddString(map, "name", "Ylva");
    DsMap_AddString(map, "title", "the bold");
    const std::string whole = CallBuiltin("json_encode", {Arg(map)}).text;
    // More than 4 bytes keeps the rows distinct: the length less one is then still above the limit
    // of 3.
    ASSERT_GT(whole.size(), 4u);
    // The limit is inclusive: a text of exactly that length passes, and one byte less of room
    // refuses it.
    const struct
    {
        int64_t limit;
        bool refused;
    } rows[] = {{int64_t(whole.size()), false}, {int64_t(whole.size()) - 1, true}, {3, true}};
    for (const auto& row : rows)
    {
        Text_SetLengthLimit(row.limit);
        std::string text;
        bool reported = false;
        {
            ErrorCapture errors;
            text = CallBuiltin("json_encode", {Arg(map)}).text;
            reported = errors.Reported("json_encode : the text would be too long");
        }
        // The limit outlives the call, so it is put back before the checks and before the next
        // row; otherwise later encodings would be refused too.
        Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
        EXPECT_EQ(reported, row.refused) << row.limit;
        EXPECT_EQ(text, row.refused ? "" : whole) << row.limit;
    }
    DsMap_Destroy(map);
}

// A real key is named by its whole part with every digit, where one of 2^63 or more (or as far below 0) was
// named 0 and took the place of the key 0 in the text.
TEST_F(JsonBuiltins, ANumberKeyIsNamedByEveryDigitOfItsWholePart)
{
    // The fraction is dropped toward zero, so -7.25 gives "-7" and -0.5 gives "0" without a minus
    // sign. NaN and infinity have no whole part and are named "0" as well.
    const struct
    {
        double key;
        const char* name;
    } cases[] = {
        {5.9, "5"},
        {-0.5, "0"},
        {-7.25, "-7"},
        {1e19, "10000000000000000000"},
        {-1e20, "-100000000000000000000"},
        {std::nan(""), "0"},
        {HUGE_VAL, "0"},
    };
    for (const auto& c : cases)
    {
        const int32_t map = DsMap_Create();
        CDS_Map* m = DsMap_FromIndex(map);
        RValue key = Arg(c.key), value = Arg(1);
        m->Add(&key, &value);
        EXPECT_EQ(CallBuiltin("json_encode", {Arg(map)}).text, std::string("{ \"") + c.name + "\": 1 }") << c.key;
        DsMap_Destroy(map);
    }
    // A 64-bit integer key keeps every digit, so two that one real holds are two members.
    const int32_t map = DsMap_Create();
    CDS_Map* m = DsMap_FromIndex(map);
    // As doubles both keys would be 9007199254740992, because 2^53 + 1 has no double of its own.
    // They are therefore written straight into v64.
    for (int64_t whole : {int64_t(1) << 53, (int64_t(1) << 53) + 1})
    {
        RValue key, value = Arg(1);
        RValue_SetUndefined(&key);
        key.kind = VALUE_INT64;
        key.v64 = whole;
        m->Add(&key, &value);
    }
    const std::string text = CallBuiltin("json_encode", {Arg(map)}).text;
    // The quotes on both sides make the search match a whole name, not part of a longer number,
    // and searching for each leaves their order open.
    EXPECT_NE(text.find("\"9007199254740992\": 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"9007199254740993\": 1"), std::string::npos) << text;
    DsMap_Destroy(map);
}
