#include "tests/javascript/ScriptBuiltins.h"

#include <cmath>
#include <limits>

namespace
{
using ScriptTest::Runtime;
constexpr double kInf = std::numeric_limits<double>::infinity();

class StringBuiltins : public Runtime
{
protected:
    ZVObjectBase* StringObject(const char* text) { return Make(JS_String_Construct, {Str(text)}); }

    std::string Method(JS_Native method, const char* text, std::vector<RValue> arguments = {})
    {
        return TextOfCall(method, StringObject(text), std::move(arguments));
    }
    double Number(JS_Native method, const char* text, std::vector<RValue> arguments = {})
    {
        const RValue r = Call(method, StringObject(text), std::move(arguments));
        EXPECT_EQ(r.Kind(), VALUE_REAL);
        return r.val;
    }
    std::vector<std::string> Split(const char* text, std::vector<RValue> arguments)
    {
        const RValue r = Call(JS_String_split, StringObject(text), std::move(arguments));
        EXPECT_TRUE(r.Kind() == VALUE_OBJECT && JS_HasClass(r.pObj, "Array"));
        return r.Kind() == VALUE_OBJECT ? Elements(r.pObj) : std::vector<std::string>{};
    }
    std::string FromCharCode(std::vector<RValue> units) { return TextOfCall(JS_String_fromCharCode, nullptr, units); }
};

using Strings = std::vector<std::string>;
} // namespace

TEST_F(StringBuiltins, ObjectsShowTheirCodeUnitsAsIndexProperties)
{
    ZVObjectBase* s = StringObject("a\xF0\x9F\x98\x80");
    RValue length;
    JS_Get(s, &length, "length");
    EXPECT_EQ(length.val, 3);
    RValue unit;
    JS_Get(s, &unit, "1");
    EXPECT_EQ(Text(unit), "\xED\xA0\xBD"); // the lone high surrogate
    JS_Get(s, &unit, "2");
    EXPECT_EQ(Text(unit), "\xED\xB8\x80");
    JS_Get(s, &unit, "0");
    EXPECT_EQ(Text(unit), "a");
    JS_GetOwnProperty(s, &unit, "0");
    EXPECT_EQ(unit.flags, JS_ATTR_ENUMERABLE);
    JS_Get(s, &unit, "5");
    EXPECT_EQ(unit.Kind(), VALUE_UNDEFINED);
    JS_GetOwnProperty(s, &unit, "01");
    EXPECT_EQ(unit.Kind(), VALUE_UNSET);
    JS_GetOwnProperty(s, &unit, "-1");
    EXPECT_EQ(unit.Kind(), VALUE_UNSET);
    // Reading a character twice gives the same text and keeps nothing extra alive.
    JS_Get(s, &unit, "0");
    EXPECT_EQ(Text(unit), "a");

    // Enumeration lists the indices.
    JS_PropertyIterator names;
    names.Init(s, FLAG_ENUMERABLE);
    RValue name;
    RValue_SetUndefined(&name);
    Strings listed;
    while (names.Next(&name))
    {
        listed.push_back(Text(name));
        JS_Release(&name);
    }
    EXPECT_EQ(listed.size(), 3u);

    ZVObjectBase* empty = Make(JS_String_Construct);
    JS_Get(empty, &length, "length");
    EXPECT_EQ(length.val, 0);
    EXPECT_EQ(TextOfCall(JS_String_toString, empty), "");
}

TEST_F(StringBuiltins, CalledAndConverted)
{
    EXPECT_EQ(TextOfCall(JS_String_Call, nullptr, {}), "");
    EXPECT_EQ(TextOfCall(JS_String_Call, nullptr, {Undef()}), "undefined");
    EXPECT_EQ(TextOfCall(JS_String_Call, nullptr, {Num(1.5)}), "1.5");
    EXPECT_EQ(Method(JS_String_toString, "abc"), "abc");
    Call(JS_String_toString, g_JSPrototypes.string);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    Call(JS_String_toString, Make(JS_StandardObjectInit));
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(StringBuiltins, FromCharCodeJoinsSurrogatePairs)
{
    EXPECT_EQ(FromCharCode({Num(0xD83D), Num(0xDE00)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(FromCharCode({Num(0xD83D)}), "\xED\xA0\xBD");
    EXPECT_EQ(FromCharCode({Num(65), Num(0), Num(66)}), "A");
    EXPECT_EQ(FromCharCode({Num(0xE000)}), "\xEE\x80\x80");
    EXPECT_EQ(FromCharCode({Num(0xD83D), Num(65)}), "A");                             // the high one is dropped
    EXPECT_EQ(FromCharCode({Num(0xD800), Num(0xD83D), Num(0xDE00)}), "\xF0\x9F\x98\x80"); // replaced
    EXPECT_EQ(FromCharCode({Num(0xDE00), Num(66)}), "\xED\xB8\x80" "B");
    EXPECT_EQ(FromCharCode({Num(65 + 65536)}), "A");
    EXPECT_EQ(FromCharCode({}), "");
}

TEST_F(StringBuiltins, CharactersAndCodesByPosition)
{
    const struct
    {
        RValue position;
        const char* character;
        double code;
    } cases[] = {
        {Num(0), "a", 'a'},  {Num(2), "c", 'c'},      {Num(-1), "", 0},   {Num(3), "", 0},
        {Num(kInf), "", 0},  {Num(1.9), "b", 'b'},    {Num(NAN), "a", 'a'},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Method(JS_String_charAt, "abc", {c.position}), c.character) << c.position.val;
        EXPECT_EQ(Number(JS_String_charCodeAt, "abc", {c.position}), c.code) << c.position.val;
    }
    EXPECT_EQ(Method(JS_String_charAt, "a\xF0\x9F\x98\x80", {Num(1)}), "\xED\xA0\xBD");
    EXPECT_EQ(Number(JS_String_charCodeAt, "a\xF0\x9F\x98\x80", {Num(2)}), 0xDE00);
    EXPECT_EQ(Method(JS_String_charAt, "abc"), "a");
}

TEST_F(StringBuiltins, SearchesCountCodeUnits)
{
    EXPECT_EQ(Number(JS_String_indexOf, "abcabc", {Str("c")}), 2);
    EXPECT_EQ(Number(JS_String_indexOf, "abcabc", {Str("c"), Num(3)}), 5);
    EXPECT_EQ(Number(JS_String_indexOf, "abcde", {Str(""), Num(99)}), 5);
    EXPECT_EQ(Number(JS_String_indexOf, "abc", {Str("x")}), -1);
    EXPECT_EQ(Number(JS_String_indexOf, "\xF0\x9F\x98\x80x", {Str("x")}), 2);
    EXPECT_EQ(Number(JS_String_indexOf, "undefined!", {}), 0);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abcabc", {Str("c")}), 5);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abcabc", {Str("c"), Num(4)}), 2);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abc", {Str("a"), Num(-1)}), -1);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abca", {Str("a"), Num(NAN)}), 0);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abc", {Str(""), Num(2)}), 2);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abc", {Str("abcd")}), -1);
    EXPECT_EQ(Number(JS_String_localeCompare, "a", {Str("b")}), -1);
    EXPECT_EQ(Number(JS_String_localeCompare, "b", {Str("a")}), 1);
    EXPECT_EQ(Number(JS_String_localeCompare, "a", {Str("a")}), 0);
    EXPECT_EQ(Method(JS_String_concat, "a", {Str("b"), Num(1), Undef()}), "ab1undefined");
}

TEST_F(StringBuiltins, SliceAndSubstring)
{
    const struct
    {
        JS_Native method;
        std::vector<RValue> arguments;
        const char* text;
    } cases[] = {
        {JS_String_slice, {Num(2)}, "cde"},
        {JS_String_slice, {Num(-2)}, "de"},
        {JS_String_slice, {Num(kInf)}, "abcde"},
        {JS_String_slice, {Num(1), Num(-1)}, "bcd"},
        {JS_String_slice, {Num(3), Num(1)}, ""},
        {JS_String_slice, {Num(1), Undef()}, "bcde"},
        {JS_String_substring, {Num(4), Num(1)}, "bcd"},
        {JS_String_substring, {Num(1), Num(4)}, "bcd"},
        {JS_String_substring, {Num(-3), Num(2)}, "ab"},
        {JS_String_substring, {Num(2)}, "cde"},
        {JS_String_substring, {Num(0), Num(99)}, "abcde"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Method(c.method, "abcde", c.arguments), c.text);
    EXPECT_EQ(Method(JS_String_slice, "a\xF0\x9F\x98\x80" "b", {Num(1), Num(3)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Method(JS_String_slice, "a\xF0\x9F\x98\x80" "b", {Num(2)}), "\xED\xB8\x80" "b");
}

TEST_F(StringBuiltins, CaseMappingOneToOne)
{
    EXPECT_EQ(Method(JS_String_toUpperCase, "stra\xC3\x9F" "e"), "STRA\xC3\x9F" "E"); // sharp s stays
    EXPECT_EQ(Method(JS_String_toLowerCase, "\xC4\xB0"), "i");
    EXPECT_EQ(Method(JS_String_toUpperCase, "\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Method(JS_String_toUpperCase, "\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
    EXPECT_EQ(Method(JS_String_toLowerCase, "\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1");
    EXPECT_EQ(Method(JS_String_toLowerCase, ""), "");
}

TEST_F(StringBuiltins, TrimOfItsOwnWhiteSpace)
{
    EXPECT_EQ(Method(JS_String_trim, " \t\n a b \r\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9"), "a b");
    EXPECT_EQ(Method(JS_String_trim, "\va\v"), "\va\v");
    EXPECT_EQ(Method(JS_String_trim, "\xEF\xBB\xBF" "a"), "\xEF\xBB\xBF" "a");
    EXPECT_EQ(Method(JS_String_trim, "    "), "");
    EXPECT_EQ(Method(JS_String_trim, ""), "");
}

TEST_F(StringBuiltins, SplitByText)
{
    EXPECT_EQ(Split("a,b,,c", {Str(",")}), (Strings{"a", "b", "", "c"}));
    EXPECT_EQ(Split("a,b,,c", {Str(","), Num(2)}), (Strings{"a", "b"}));
    EXPECT_EQ(Split("a,b,,c", {Str(","), Undef()}), Strings{});
    EXPECT_EQ(Split("", {Str(",")}), Strings{""});
    EXPECT_EQ(Split("", {Str("")}), Strings{});
    EXPECT_EQ(Split("a\xC3\xA9", {Str("")}), (Strings{"a", "\xC3", "\xA9"}));
    EXPECT_EQ(Split("a,b", {}), Strings{"a,b"});
    EXPECT_EQ(Split("a::b::", {Str("::")}), (Strings{"a", "b", ""}));
    EXPECT_EQ(Split("xundefinedy", {Undef()}), (Strings{"x", "y"}));
    EXPECT_EQ(Split("a,b", {Str(","), Num(4294967296.0 + 1)}), Strings{"a"});
}

TEST_F(StringBuiltins, ReplaceTheFirstOccurrence)
{
    const struct
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b-c"},
        {"abc", "b", "$&$&", "abbc"},
        {"abc", "b", "$$", "a$c"},
        {"abc", "b", "$1", "a$1c"},
        {"abc", "b", "[$`|$']", "a[a|c]c"},
        {"abc", "b", "x$", "ax$c"},
        {"abc", "z", "y", "abc"},
        {"abc", "", "_", "_abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Method(JS_String_replace, c.text, {Str(c.pattern), Str(c.replacement)}), c.result) << c.replacement;
    // A long result is not cut at the fixed buffer's size.
    const std::string big(40000, 'x');
    EXPECT_EQ(Method(JS_String_replace, "a", {Str("a"), Str(big.c_str())}).size(), 40000u);
}
