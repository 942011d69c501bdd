#include "tests/javascript/ScriptBuiltins.h"

#include "Files/Base/RValue_Convert.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using ScriptTest::Runtime;

std::vector<std::string> s_ReplaceArguments;

// A replacement function: remembers what it was given and answers the number 7.
void Replacer(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    s_ReplaceArguments.clear();
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        RValue text;
        RValue_SetUndefined(&text);
        F_JS_ToString(&text, &arguments[i]);
        s_ReplaceArguments.emplace_back(RValueStringPtr(&text));
        JS_Release(&text);
    }
    JS_SetReal(result, 7);
}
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

// A String object of a long text has every index, enumerable and reading its character: its placeholders go
// into the object's map without a search for each (bench_StringObjectMake measures the making).
TEST_F(StringBuiltins, ALongTextsObjectHasEveryIndex)
{
    constexpr int32_t kUnits = 30000;
    std::string text(size_t(kUnits), 'a');
    text.back() = 'z';
    ZVObjectBase* s = StringObject(text.c_str());
    RValue unit;
    JS_Get(s, &unit, "29999");
    EXPECT_EQ(Text(unit), "z");
    JS_Get(s, &unit, "30000");
    EXPECT_EQ(unit.Kind(), VALUE_UNDEFINED);
    JS_PropertyIterator names;
    names.Init(s, FLAG_ENUMERABLE);
    RValue name;
    RValue_SetUndefined(&name);
    int32_t listed = 0;
    while (names.Next(&name))
    {
        ++listed;
        JS_Release(&name);
    }
    EXPECT_EQ(listed, kUnits);
}

// A zero in its long form is the unit 0 of a String object, not its end: the code units after it are
// counted, found and kept, where the text ended there and everything after it was lost.
TEST_F(StringBuiltins, AZeroInItsLongFormIsAUnitLikeAnother)
{
    const char* text = "a\xC0\x80\x62";
    RValue length;
    JS_Get(StringObject(text), &length, "length");
    EXPECT_EQ(length.val, 3);
    EXPECT_EQ(Method(JS_String_slice, text, {Real(0)}), text);
    EXPECT_EQ(Method(JS_String_substring, text, {Real(1)}), "\xC0\x80\x62");
    EXPECT_EQ(Number(JS_String_indexOf, text, {Str("b")}), 2);
    EXPECT_EQ(Method(JS_String_charAt, text, {Real(2)}), "b");
    EXPECT_EQ(Method(JS_String_charAt, text, {Real(1)}), "");
    EXPECT_EQ(Number(JS_String_charCodeAt, text, {Real(1)}), 0);
}

TEST_F(StringBuiltins, CalledAndConverted)
{
    EXPECT_EQ(TextOfCall(JS_String_Call, nullptr, {}), "");
    EXPECT_EQ(TextOfCall(JS_String_Call, nullptr, {Undef()}), "undefined");
    EXPECT_EQ(TextOfCall(JS_String_Call, nullptr, {Real(1.5)}), "1.5");
    EXPECT_EQ(Method(JS_String_toString, "abc"), "abc");
    Call(JS_String_toString, g_JSPrototypes.string);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    Call(JS_String_toString, Make(JS_StandardObjectInit));
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(StringBuiltins, FromCharCodeJoinsSurrogatePairs)
{
    EXPECT_EQ(FromCharCode({Real(0xD83D), Real(0xDE00)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(FromCharCode({Real(0xD83D)}), "\xED\xA0\xBD");
    EXPECT_EQ(FromCharCode({Real(65), Real(0), Real(66)}), "A");
    EXPECT_EQ(FromCharCode({Real(0xE000)}), "\xEE\x80\x80");
    EXPECT_EQ(FromCharCode({Real(0xD83D), Real(65)}), "A");                             // the high one is dropped
    EXPECT_EQ(FromCharCode({Real(0xD800), Real(0xD83D), Real(0xDE00)}), "\xF0\x9F\x98\x80"); // replaced
    EXPECT_EQ(FromCharCode({Real(0xDE00), Real(66)}), "\xED\xB8\x80" "B");
    EXPECT_EQ(FromCharCode({Real(65 + 65536)}), "A");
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
        {Real(0), "a", 'a'},  {Real(2), "c", 'c'},      {Real(-1), "", 0},   {Real(3), "", 0},
        {Real(kInf), "", 0},  {Real(1.9), "b", 'b'},    {Real(NAN), "a", 'a'},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Method(JS_String_charAt, "abc", {c.position}), c.character) << c.position.val;
        EXPECT_EQ(Number(JS_String_charCodeAt, "abc", {c.position}), c.code) << c.position.val;
    }
    EXPECT_EQ(Method(JS_String_charAt, "a\xF0\x9F\x98\x80", {Real(1)}), "\xED\xA0\xBD");
    EXPECT_EQ(Number(JS_String_charCodeAt, "a\xF0\x9F\x98\x80", {Real(2)}), 0xDE00);
    EXPECT_EQ(Method(JS_String_charAt, "abc"), "a");
}

TEST_F(StringBuiltins, SearchesCountCodeUnits)
{
    EXPECT_EQ(Number(JS_String_indexOf, "abcabc", {Str("c")}), 2);
    EXPECT_EQ(Number(JS_String_indexOf, "abcabc", {Str("c"), Real(3)}), 5);
    EXPECT_EQ(Number(JS_String_indexOf, "abcde", {Str(""), Real(99)}), 5);
    EXPECT_EQ(Number(JS_String_indexOf, "abc", {Str("x")}), -1);
    EXPECT_EQ(Number(JS_String_indexOf, "\xF0\x9F\x98\x80x", {Str("x")}), 2);
    EXPECT_EQ(Number(JS_String_indexOf, "undefined!", {}), 0);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abcabc", {Str("c")}), 5);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abcabc", {Str("c"), Real(4)}), 2);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abc", {Str("a"), Real(-1)}), -1);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abca", {Str("a"), Real(NAN)}), 0);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abc", {Str(""), Real(2)}), 2);
    EXPECT_EQ(Number(JS_String_lastIndexOf, "abc", {Str("abcd")}), -1);
    EXPECT_EQ(Number(JS_String_localeCompare, "a", {Str("b")}), -1);
    EXPECT_EQ(Number(JS_String_localeCompare, "b", {Str("a")}), 1);
    EXPECT_EQ(Number(JS_String_localeCompare, "a", {Str("a")}), 0);
    EXPECT_EQ(Method(JS_String_concat, "a", {Str("b"), Real(1), Undef()}), "ab1undefined");
}

TEST_F(StringBuiltins, SliceAndSubstring)
{
    const struct
    {
        JS_Native method;
        std::vector<RValue> arguments;
        const char* text;
    } cases[] = {
        {JS_String_slice, {Real(2)}, "cde"},
        {JS_String_slice, {Real(-2)}, "de"},
        {JS_String_slice, {Real(kInf)}, "abcde"},
        {JS_String_slice, {Real(1), Real(-1)}, "bcd"},
        {JS_String_slice, {Real(3), Real(1)}, ""},
        {JS_String_slice, {Real(1), Undef()}, "bcde"},
        {JS_String_substring, {Real(4), Real(1)}, "bcd"},
        {JS_String_substring, {Real(1), Real(4)}, "bcd"},
        {JS_String_substring, {Real(-3), Real(2)}, "ab"},
        {JS_String_substring, {Real(2)}, "cde"},
        {JS_String_substring, {Real(0), Real(99)}, "abcde"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Method(c.method, "abcde", c.arguments), c.text);
    EXPECT_EQ(Method(JS_String_slice, "a\xF0\x9F\x98\x80" "b", {Real(1), Real(3)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Method(JS_String_slice, "a\xF0\x9F\x98\x80" "b", {Real(2)}), "\xED\xB8\x80" "b");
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

// Text that is not well-formed UTF-8 (Latin-1 read from a file, a zero in its long form, a cut character)
// keeps the bytes the mappings do not change, and the letters after them are still mapped, where the reader
// took the next letters into a made-up character or ended the text at the long zero.
TEST_F(StringBuiltins, CaseMappingKeepsWhatItDoesNotMap)
{
    const struct
    {
        const char* text;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"\xE9t\xE9", "\xE9T\xE9", "\xE9t\xE9"}, // Latin-1
        {"a\xC0\x80z", "A\xC0\x80Z", "a\xC0\x80z"},
        {"\xC3x", "\xC3X", "\xC3x"},
        {"\x81\x61", "\x81\x41", "\x81\x61"},
        {"\xFFq\xF8", "\xFFQ\xF8", "\xFFq\xF8"},
        {"q\xE2\x82", "Q\xE2\x82", "q\xE2\x82"},
        {"\xED\xA0\xBD\x61", "\xED\xA0\xBD\x41", "\xED\xA0\xBD\x61"}, // a lone surrogate
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Method(JS_String_toUpperCase, c.text), c.upper) << c.text;
        EXPECT_EQ(Method(JS_String_toLowerCase, c.text), c.lower) << c.text;
    }
}

// The case mappings read a long text once: each character is read where it stands, where the text after it
// was measured again for every character and a text of 2 MB took 47 s (now well under one).
TEST_F(StringBuiltins, CaseMappingOfALongTextReadsItOnce)
{
    std::string text;
    while (text.size() < (size_t(2) << 20))
        text += "ab\xC3\xA9 ";
    ZVObjectBase* s = StringObject(text.c_str());
    const std::string upper = TextOfCall(JS_String_toUpperCase, s);
    const std::string lower = TextOfCall(JS_String_toLowerCase, s);
    ASSERT_EQ(upper.size(), text.size());
    EXPECT_EQ(upper.substr(upper.size() - 5), "AB\xC3\x89 ");
    EXPECT_EQ(lower, text);
}

TEST_F(StringBuiltins, TrimOfItsOwnWhiteSpace)
{
    EXPECT_EQ(Method(JS_String_trim, " \t\n a b \r\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9"), "a b");
    EXPECT_EQ(Method(JS_String_trim, "\va\v"), "\va\v");
    EXPECT_EQ(Method(JS_String_trim, "\xEF\xBB\xBF" "a"), "\xEF\xBB\xBF" "a");
    EXPECT_EQ(Method(JS_String_trim, "    "), "");
    EXPECT_EQ(Method(JS_String_trim, ""), "");
    EXPECT_EQ(Method(JS_String_trim, " a\xC0\x80\x62 "), "a\xC0\x80\x62"); // a zero in its long form
}

// A byte that starts no character (Latin-1 read from a file, a cut or stray byte) stands by itself: the white
// space after it is still white space, where the byte took the blanks after it into a made-up character and
// trim left them.
TEST_F(StringBuiltins, TrimOfTextThatIsNotWellFormed)
{
    const struct
    {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {" caf\xE9 ", "caf\xE9"},        // Latin-1
        {"\xE9  ", "\xE9"},
        {" \xF0 a  ", "\xF0 a"},
        {"  \xE2\x80", "\xE2\x80"},      // cut at the end
        {"\x80 \xFF\t", "\x80 \xFF"},   // continuation and invalid bytes
        {"\xE9\xC2\xA0", "\xE9"},        // a stray byte before a two-byte blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(Method(JS_String_trim, c.text), c.trimmed) << c.text;
}

TEST_F(StringBuiltins, SplitByText)
{
    EXPECT_EQ(Split("a,b,,c", {Str(",")}), (Strings{"a", "b", "", "c"}));
    EXPECT_EQ(Split("a,b,,c", {Str(","), Real(2)}), (Strings{"a", "b"}));
    EXPECT_EQ(Split("a,b,,c", {Str(","), Undef()}), Strings{});
    EXPECT_EQ(Split("", {Str(",")}), Strings{""});
    EXPECT_EQ(Split("", {Str("")}), Strings{});
    EXPECT_EQ(Split("a\xC3\xA9", {Str("")}), (Strings{"a", "\xC3", "\xA9"}));
    EXPECT_EQ(Split("a,b", {}), Strings{"a,b"});
    EXPECT_EQ(Split("a::b::", {Str("::")}), (Strings{"a", "b", ""}));
    EXPECT_EQ(Split("xundefinedy", {Undef()}), (Strings{"x", "y"}));
    EXPECT_EQ(Split("a,b", {Str(","), Real(4294967296.0 + 1)}), Strings{"a"});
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

TEST_F(StringBuiltins, ReplaceWithAFunction)
{
    const RValue function = Object(JS_NewNativeFunction(Replacer, 3, false));
    EXPECT_EQ(Method(JS_String_replace, "\xC3\xA9-b-c", {Str("b"), function}), "\xC3\xA9-7-c");
    EXPECT_EQ(s_ReplaceArguments, (std::vector<std::string>{"b", "3", "\xC3\xA9-b-c"})); // a byte offset
}

// A String method set as an object's own toString converts that object by calling itself again: the nesting
// ends in the stack overflow error, where it exhausted the native stack.
TEST_F(StringBuiltins, AMethodThatIsItsObjectsToStringEndsInTheStackOverflowError)
{
    const ScriptTest::CodeRunning running;
    for (JS_Native method : {JS_String_trim, JS_String_toUpperCase, JS_String_charAt, JS_String_indexOf,
                             JS_String_slice, JS_String_split, JS_String_replace, JS_String_concat})
    {
        ZVObjectBase* object = Make(JS_StandardObjectInit);
        object->AddObjectProperty("toString", JS_NewNativeFunction(method, 0, false), JS_ATTR_ALL);
        EXPECT_EQ(Show(Call(method, object)), "undefined");
        EXPECT_EQ(Thrown(), "RangeError: Stack overflow...");
    }
}

// A text that concat, replace or a case mapping would build past the longest a string may be (a limit set low
// here) throws the RangeError "Invalid string length" and answers no text, where the text was made whole and its
// 32-bit length wrapped; a text up to the limit is whole.
TEST_F(StringBuiltins, ABuiltTextTooLongIsARangeError)
{
    struct Limit
    {
        explicit Limit(int64_t bytes) { Text_SetLengthLimit(bytes); }
        ~Limit() { Text_SetLengthLimit(TEXT_LENGTH_LIMIT); }
    };
    const struct
    {
        JS_Native method;
        const char* text;
        std::vector<RValue> arguments;
        const char* whole;
    } cases[] = {
        {JS_String_concat, "ab", {Str("cd"), Str("ef")}, "abcdef"},
        {JS_String_replace, "a-b", {Str("-"), Str("$`$'$&")}, "aab-b"},
        {JS_String_toUpperCase, "\xC9\x90\xC9\x90", {}, "\xE2\xB1\xAF\xE2\xB1\xAF"}, // two bytes become three
    };
    for (const auto& c : cases)
    {
        const int64_t bytes = int64_t(std::strlen(c.whole));
        {
            const Limit limit(bytes);
            EXPECT_EQ(Method(c.method, c.text, c.arguments), c.whole);
        }
        const Limit limit(bytes - 1);
        EXPECT_EQ(Call(c.method, StringObject(c.text), c.arguments).Kind(), VALUE_UNDEFINED) << c.whole;
        EXPECT_EQ(Thrown(), "RangeError: Invalid string length") << c.whole;
    }
}

// Dollar patterns can make a replacement far longer than the texts it is made of: one that would pass the longest
// a text may be is the RangeError before anything is built, where the result grew until its buffer could not be
// allocated and the game ended with the out-of-memory error.
TEST_F(StringBuiltins, AnExpansionPastTheLongestTextIsARangeErrorBeforeItIsBuilt)
{
    std::string text(65536, 'x');
    text += 'b';
    std::string replacement;
    for (int i = 0; i < 33000; ++i) // each copies the 65536 bytes before the match: past 2 GiB in all
        replacement += "$`";
    EXPECT_EQ(Call(JS_String_replace, StringObject(text.c_str()), {Str("b"), Str(replacement.c_str())}).Kind(),
              VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), "RangeError: Invalid string length");
    // A short expansion is made whole.
    EXPECT_EQ(Method(JS_String_replace, "a-b", {Str("-"), Str("$`$`$'")}), "aaabb");
}
