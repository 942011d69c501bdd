#include "tests/javascript/ScriptBuiltins.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_Map.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using ScriptTest::Runtime;

int32_t s_PropertyGetterCalls = 0;

void ThrowingProperty(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_PropertyGetterCalls;
    JS_ThrowTypeError("the getter refused");
    // As a script's catch around the conversion would: the exception travels to it.
    g_JSException.handlerFound = true;
}

void TextProperty(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_PropertyGetterCalls;
    ZVSetText(result, "read");
}

class DateJsonErrorBuiltins : public Runtime
{
protected:
    ZVObjectBase* DateAt(double t)
    {
        ZVObjectBase* date = Make(JS_StandardObjectInit);
        date->AddStringProperty("[[Class]]", "Date", 0);
        date->AddRealProperty("[[PrimitiveValue]]", t, 0);
        return date;
    }
    RValue Parse(const char* text) { return Call(JS_JSON_Parse, nullptr, {Str(text)}); }
    static RValue Member(const RValue& object, const char* name)
    {
        RValue v;
        JS_Get(object.pObj, &v, name);
        return v;
    }
};
} // namespace

TEST_F(DateJsonErrorBuiltins, ToISOString)
{
    EXPECT_EQ(TextOfCall(JS_Date_toISOString, DateAt(0)), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(TextOfCall(JS_Date_toISOString, DateAt(-1)), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(TextOfCall(JS_Date_toISOString, DateAt(1370089815250.0)), "2013-06-01T12:30:15.250Z");
    Call(JS_Date_toISOString, DateAt(NAN));
    EXPECT_EQ(Thrown(), "RangeError: NoMessage");
    Call(JS_Date_toISOString, g_JSPrototypes.date);
    EXPECT_EQ(Thrown(), "RangeError: NoMessage");
}

// The time value a constructed Date holds, by its arguments: one number unchanged, one text parsed, more taken
// as UTC parts with a two-digit year in the 1900s.
TEST_F(DateJsonErrorBuiltins, ConstructedDatesHoldTheirTimeValue)
{
    const auto real = [](double d) {
        RValue v;
        RValue_SetUndefined(&v);
        JS_SetReal(&v, d);
        return v;
    };
    struct Case
    {
        const char* label;
        std::vector<RValue> arguments;
        double time;
    };
    const Case cases[] = {
        {"(99, 0)", {real(99), real(0)}, 915148800000.0},
        {"(100, 0)", {real(100), real(0)}, -59011459200000.0},
        {"(NaN, 0)", {real(NAN), real(0)}, -2208988800000.0},
        {"(2000, 1, 29, 12)", {real(2000), real(1), real(29), real(12)}, 951825600000.0},
        {"(2013, 5, 1, 12, 30, 15, 250)",
         {real(2013), real(5), real(1), real(12), real(30), real(15), real(250)},
         1370089815250.0},
        {"(1e20)", {real(1e20)}, 1e20},
        {"(NaN)", {real(NAN)}, 0},
        {"(text)", {Str("2013-06-01T12:30:00:000+01:00")}, 1370093400000.0},
        {"(300000, 0)", {real(300000), real(0)}, NAN},
    };
    for (const Case& c : cases)
    {
        ZVObjectBase* date = Make(JS_Date_Construct, c.arguments);
        ASSERT_NE(date, nullptr) << c.label;
        EXPECT_EQ(Get(date, "[[Class]]"), "string Date") << c.label;
        const RValue* value = JS_OwnMapEntry(date, "[[PrimitiveValue]]");
        ASSERT_NE(value, nullptr) << c.label;
        if (std::isnan(c.time))
        {
            EXPECT_TRUE(std::isnan(value->val)) << c.label << ": beyond the clip range";
            continue;
        }
        EXPECT_EQ(value->val, c.time) << c.label;
    }
    const RValue* now = JS_OwnMapEntry(Make(JS_Date_Construct), "[[PrimitiveValue]]");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(std::fmod(now->val, 1000.0), 0.0) << "whole seconds";
}

// Date.now and a date made without a time read the clock as the date built-ins do: a played-back run reads what
// its recording kept.
TEST_F(DateJsonErrorBuiltins, APlayedBackRunReadsTheRecordedDate)
{
    const std::string path = testing::TempDir() + "skarnhold_js_date_" + std::to_string(getpid()) + ".rec";
    std::ofstream(path + ".sync") << "skarnhold-sync 2\n0 date 1000\n0 date 2000\n";
    Replay_Open(path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    Replay_BeginFrame();
    const RValue now = Call(Date_Now, nullptr);
    const RValue* made = JS_OwnMapEntry(Make(JS_Date_Construct), "[[PrimitiveValue]]");
    Replay_Close();
    std::filesystem::remove(path + ".sync");
    EXPECT_EQ(now.val, 1000000.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->val, 2000000.0);
}

TEST_F(DateJsonErrorBuiltins, JsonParse)
{
    const RValue object = Parse(" {\"a\": 1, \"b\": [true, \"x\"], \"c\": {\"d\": null}} \n");
    ASSERT_EQ(object.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Member(object, "a").val, 1);
    // Arrays keep their elements; null members of objects are left out.
    const RValue b = Member(object, "b");
    ASSERT_EQ(b.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Member(b, "length").val, 2);
    EXPECT_EQ(Member(b, "0").val, 1);
    const RValue second = Member(b, "1");
    EXPECT_STREQ(RValueStringPtr(&second), "x");
    const RValue c = Member(object, "c");
    ASSERT_EQ(c.Kind(), VALUE_OBJECT);
    EXPECT_TRUE(Member(c, "d").Kind() == VALUE_UNSET || Member(c, "d").Kind() == VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), "");

    // Any JSON value stands at the top, and arrays nest with their nulls in place.
    const RValue list = Parse("[[1, 2], null, {\"k\": 3}, []]");
    ASSERT_EQ(list.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Member(list, "length").val, 4);
    EXPECT_EQ(Member(Member(list, "0"), "1").val, 2);
    EXPECT_EQ(Member(list, "1").Kind(), VALUE_NULL);
    EXPECT_EQ(Member(Member(list, "2"), "k").val, 3);
    EXPECT_EQ(Member(Member(list, "3"), "length").val, 0);
    EXPECT_EQ(Parse("2.5").val, 2.5);
    EXPECT_EQ(Parse("null").Kind(), VALUE_NULL);
    const RValue text = Parse("\"t\"");
    EXPECT_STREQ(RValueStringPtr(&text), "t");
    EXPECT_EQ(Thrown(), "");

    const struct
    {
        const char* text;
        const char* error;
    } failures[] = {
        {"{\"a\": 1", "SyntaxError: JSON.parse - error parsing input data"},
        {"", "SyntaxError: JSON.parse - error parsing input data"},
        {"{\"a\": 1, x}", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 9 of input"},
        {"[1] x", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 4 of input"},
    };
    for (const auto& f : failures)
    {
        EXPECT_EQ(Parse(f.text).Kind(), VALUE_UNDEFINED) << f.text;
        EXPECT_EQ(Thrown(), f.error) << f.text;
    }
}

TEST_F(DateJsonErrorBuiltins, ErrorTexts)
{
    const RValue plain = Call(JS_Error_Construct, nullptr, {Str("x")});
    EXPECT_EQ(TextOfCall(JS_Error_toString, plain.pObj), "Error: x");
    EXPECT_EQ(TextOfCall(JS_Error_toString, Call(JS_Error_Construct, nullptr, {}).pObj), "Error");
    ZVObjectBase* unnamed = Call(JS_TypeError_Construct, nullptr, {Str("only the message")}).pObj;
    unnamed->AddStringProperty("name", "", 0);
    EXPECT_EQ(TextOfCall(JS_Error_toString, unnamed), "only the message");
    JS_ThrowTypeError("NoMessage");
    ZVObjectBase* thrown = JS_ObjectOf(&g_JSException.value);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(TextOfCall(JS_Error_toString, thrown), "TypeError: NoMessage");
    JS_ResetExceptionState();
    Call(JS_Error_toString, Make(JS_StandardObjectInit));
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

// Years outside 0 to 9999 are written as the four-digit field writes them; time values at the edges of a day
// and of a leap day.
TEST_F(DateJsonErrorBuiltins, ToISOStringAtTheEdgesOfItsFields)
{
    const struct
    {
        double time;
        const char* text;
    } cases[] = {
        {951782400000.0, "2000-02-29T00:00:00.000Z"},
        {86399999.0, "1970-01-01T23:59:59.999Z"},
        {-86400000.0, "1969-12-31T00:00:00.000Z"},
        {253402300800000.0, "10000-01-01T00:00:00.000Z"},
        {-62167219200000.0, "0000-01-01T00:00:00.000Z"},
        {-62167219200001.0, "-001-12-31T23:59:59.999Z"},
        {8.64e15, "275760-09-13T00:00:00.000Z"},
        {0.75, "1970-01-01T00:00:00.000Z"},
        // A time value a constructed Date holds unclipped, a fraction below a whole millisecond: its fields are
        // those of that millisecond.
        {-0.5, "1969-12-31T23:59:59.999Z"},
        {-1e-14, "1969-12-31T23:59:59.999Z"},
        {-5e-324, "1969-12-31T23:59:59.999Z"},
        {86399999.5, "1970-01-01T23:59:59.999Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOfCall(JS_Date_toISOString, DateAt(c.time)), c.text) << c.time;
    EXPECT_EQ(Thrown(), "");
    for (double time : {INFINITY, -INFINITY})
    {
        Call(JS_Date_toISOString, DateAt(time));
        EXPECT_EQ(Thrown(), "RangeError: NoMessage") << time;
    }
}

// Of the Date methods only toISOString works; RegExp is not built at all.
TEST_F(DateJsonErrorBuiltins, OtherDateAndRegExpMethodsAreUnimplemented)
{
    const auto callMethod = [this](ZVObjectBase* holder, const char* name, ZVObjectBase* self) {
        RValue method;
        JS_Get(holder, &method, name);
        RValue result;
        RValue_SetUndefined(&result);
        JS_CallValue(self, &result, &method, 0, nullptr);
        if (RValue_CanOwn(&result)) RValueRelease(&result);
        return Thrown();
    };
    ZVObjectBase* date = DateAt(0);
    for (const char* name : {"getTime", "valueOf", "toString", "getFullYear", "setTime", "toUTCString", "toJSON",
                             "getTimezoneOffset"})
        EXPECT_EQ(callMethod(g_JSPrototypes.date, name, date), "ReferenceError: unimplemented function") << name;
    EXPECT_EQ(callMethod(g_JSPrototypes.date, "toISOString", date), "");
    for (const char* name : {"test", "exec", "toString"})
        EXPECT_EQ(callMethod(g_JSPrototypes.regExp, name, g_JSPrototypes.regExp), "ReferenceError: unimplemented function")
            << name;
    RValue constructor;
    JS_Get(GlobalInstance, &constructor, "RegExp");
    RValue made;
    RValue_SetUndefined(&made);
    JS_New(&made, nullptr, nullptr, 1, &constructor);
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
}

// The argument of JSON.parse is converted to text first; what does not parse names where the parser stopped.
TEST_F(DateJsonErrorBuiltins, JsonParseConvertsItsArgument)
{
    EXPECT_EQ(Call(JS_JSON_Parse, nullptr, {Real(12)}).val, 12);
    EXPECT_EQ(Show(Parse("true")), "real 1") << "booleans become reals";
    EXPECT_EQ(Parse(" -1.5e1 ").val, -15) << "surrounding white space is allowed";
    EXPECT_EQ(Call(JS_JSON_Parse, nullptr, {Str("[1]"), Real(7)}).Kind(), VALUE_OBJECT) << "a reviver is ignored";
    EXPECT_EQ(Thrown(), "");
    const struct
    {
        const char* label;
        std::vector<RValue> arguments;
        const char* error;
    } failures[] = {
        {"no argument: the text undefined", {}, "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 0 of input"},
        {"white space only", {Str("  ")}, "SyntaxError: JSON.parse - error parsing input data"},
        {"a bare word", {Str("nope")}, "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 1 of input"},
    };
    for (const auto& f : failures)
    {
        EXPECT_EQ(Call(JS_JSON_Parse, nullptr, f.arguments).Kind(), VALUE_UNDEFINED) << f.label;
        EXPECT_EQ(Thrown(), f.error) << f.label;
    }
}

// name and message are read through the prototype chain and converted to text.
TEST_F(DateJsonErrorBuiltins, ErrorTextsOfEachErrorKind)
{
    const struct
    {
        JS_Native construct;
        const char* text;
    } kinds[] = {
        {JS_Error_Construct, "Error: m"},          {JS_TypeError_Construct, "TypeError: m"},
        {JS_RangeError_Construct, "RangeError: m"}, {JS_SyntaxError_Construct, "SyntaxError: m"},
        {JS_ReferenceError_Construct, "ReferenceError: m"},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(TextOfCall(JS_Error_toString, Call(k.construct, nullptr, {Str("m")}).pObj), k.text) << k.text;

    ZVObjectBase* numbered = Call(JS_Error_Construct, nullptr, {Str("x")}).pObj;
    numbered->AddRealProperty("message", 42, JS_ATTR_ALL);
    numbered->AddRealProperty("name", 7, JS_ATTR_ALL);
    EXPECT_EQ(TextOfCall(JS_Error_toString, numbered), "7: 42");
    ZVObjectBase* silent = Call(JS_Error_Construct, nullptr, {}).pObj;
    silent->AddStringProperty("name", "", JS_ATTR_ALL);
    EXPECT_EQ(TextOfCall(JS_Error_toString, silent), "");
    EXPECT_EQ(Thrown(), "");
}

// Arguments with no text form stop JSON.parse and Object.getOwnPropertyDescriptor with their own errors.
TEST_F(DateJsonErrorBuiltins, ArgumentsWithoutATextRaiseTheirOwnErrors)
{
    ZVObjectBase* stubborn = Make(JS_StandardObjectInit);
    stubborn->AddNullProperty("[[Prototype]]", 0);
    EXPECT_EQ(Call(JS_JSON_Parse, nullptr, {Object(stubborn)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), "TypeError: Could not convert JSON.parse argument to string before parsing");
    EXPECT_EQ(Call(JS_Object_getOwnPropertyDescriptor, nullptr, {Object(Make(JS_StandardObjectInit)), Object(stubborn)})
                  .Kind(),
              VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), "TypeError: Could not convert property name to a string");
}

// Member names of parsed text that spell the runtime's own entries are not taken: the text cannot replace an
// object's handlers, prototype, class or extensibility, and the parsed object stays an ordinary one.
TEST_F(DateJsonErrorBuiltins, JsonParseKeepsTheObjectsOwnEntries)
{
    for (const char* text : {"{\"[[GetOwnProperty]]\": 1, \"a\": 1}", "{\"[[Prototype]]\": {\"z\": 9}, \"a\": 1}",
                             "{\"[[Class]]\": \"Array\", \"a\": 1}", "{\"[[Extensible]]\": 0, \"a\": 1}",
                             "[{\"[[Put]]\": 5, \"[[DefineOwnProperty]]\": 3, \"a\": 1}]"})
    {
        RValue parsed = Parse(text);
        ASSERT_EQ(parsed.Kind(), VALUE_OBJECT) << text;
        ZVObjectBase* object = parsed.pObj;
        if (JS_ElementStore(object) != nullptr) object = JS_ElementStore(object)->m_pSlots[0].pObj;
        ASSERT_NE(object, nullptr) << text;
        EXPECT_STREQ(JS_ClassOf(object), "Object") << text;
        EXPECT_EQ(JS_ObjectOf(JS_OwnMapEntry(object, "[[Prototype]]")), g_JSPrototypes.object) << text;
        RValue a;
        JS_Get(object, &a, "a");
        EXPECT_EQ(Show(a), "real 1") << text;
        RValue z;
        JS_Get(object, &z, "z");
        EXPECT_NE(Show(z), "real 9") << text << ": nothing is inherited from the text";
        RValue three;
        RValue_SetUndefined(&three);
        JS_SetReal(&three, 3);
        JS_Put(object, &three, "q", false);
        RValue q;
        JS_Get(object, &q, "q");
        EXPECT_EQ(Show(q), "real 3") << text << ": the object takes new properties";
    }
}

// A name or message getter that throws ends the error's text: the getter's exception travels on, no text is
// answered and the getter after it does not run.
TEST_F(DateJsonErrorBuiltins, ErrorTextStopsAtAGetterThatThrows)
{
    const auto withGetter = [](ZVObjectBase* object, const char* name, JS_Native getter) {
        ZVObjectBase* pair = JS_NewAccessorPair();
        pair->m_pSlots[0].pObj = JS_NewNativeFunction(getter, 0, false);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
        object->AddObjectProperty(name, pair, JS_ATTR_ALL);
    };
    const struct
    {
        const char* label;
        JS_Native name, message;
        int32_t calls;
    } cases[] = {
        {"name throws", ThrowingProperty, TextProperty, 1},
        {"message throws", TextProperty, ThrowingProperty, 2},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* error = Call(JS_Error_Construct, nullptr, {Str("x")}).pObj;
        withGetter(error, "name", c.name);
        withGetter(error, "message", c.message);
        s_PropertyGetterCalls = 0;
        EXPECT_EQ(Show(Call(JS_Error_toString, error)), "undefined") << c.label;
        EXPECT_EQ(Thrown(), "TypeError: the getter refused") << c.label;
        EXPECT_EQ(s_PropertyGetterCalls, c.calls) << c.label;
    }
}

// An error whose name or message is itself, or holds it, adds nothing where it meets itself in its own text; a
// chain of errors, or of errors and arrays, nested too deep to follow is a RangeError. Both exhausted the
// native stack.
TEST_F(DateJsonErrorBuiltins, ErrorTextsThatHoldThemselvesEnd)
{
    ZVObjectBase* named = Call(JS_Error_Construct, nullptr, {Str("x")}).pObj;
    named->AddObjectProperty("name", named, JS_ATTR_ALL);
    EXPECT_EQ(TextOfCall(JS_Error_toString, named), "x");
    ZVObjectBase* first = Call(JS_Error_Construct, nullptr, {}).pObj;
    ZVObjectBase* second = Call(JS_TypeError_Construct, nullptr, {}).pObj;
    first->AddObjectProperty("message", second, JS_ATTR_ALL);
    second->AddObjectProperty("message", first, JS_ATTR_ALL);
    EXPECT_EQ(TextOfCall(JS_Error_toString, first), "Error: TypeError");
    EXPECT_EQ(Thrown(), "");

    // Code runs around the conversion: the RangeError ends every level, as an exception no catch takes does.
    const ScriptTest::CodeRunning running;
    for (bool throughArrays : {false, true})
    {
        ZVObjectBase* outer = Call(JS_Error_Construct, nullptr, {}).pObj;
        ZVObjectBase* inner = outer;
        for (int32_t i = 0; i < 5000; ++i)
        {
            ZVObjectBase* next = Call(JS_Error_Construct, nullptr, {}).pObj;
            if (throughArrays)
                inner->AddObjectProperty("message", ArrayOf({Object(next)}), JS_ATTR_ALL);
            else
                inner->AddObjectProperty("message", next, JS_ATTR_ALL);
            inner = next;
        }
        EXPECT_EQ(Show(Call(JS_Error_toString, outer)), "undefined") << throughArrays;
        const std::string thrown = Thrown();
        EXPECT_TRUE(thrown == "RangeError: Error nesting too deep to convert to text" ||
                    thrown == "RangeError: Array nesting too deep to convert to text")
            << thrown;
    }
}

// What the runner writes as JSON reads back: json_encode of maps nested as deep as it writes them, and
// JSON.stringify of an object holding such a map, one level more.
TEST_F(DateJsonErrorBuiltins, JsonParseReadsTheDeepestTextsTheRunnerWrites)
{
    std::vector<int32_t> maps;
    for (int32_t i = 0; i < 600; ++i)
        maps.push_back(DsMap_Create());
    for (size_t i = 0; i + 1 < maps.size(); ++i)
    {
        RValue key = Str("a");
        RValue inner;
        inner.val = maps[i + 1];
        inner.flags = 0;
        inner.kind = KIND_MARKER_MAP;
        DsMap_FromIndex(maps[i])->Add(&key, &inner);
    }
    const std::string encoded = Json_Encode(maps[0]);
    ZVObjectBase* holder = Make(JS_StandardObjectInit);
    RValue top;
    top.val = maps[0];
    top.flags = JS_ATTR_ALL;
    top.kind = KIND_MARKER_MAP;
    holder->AddRValueProperty("maps", &top, JS_ATTR_ALL);
    const RValue stringified = Call(JS_JSON_Stringify, nullptr, {Object(holder)});
    ASSERT_EQ(stringified.Kind(), VALUE_STRING);
    for (const std::string& text : {encoded, std::string(RValueStringPtr(&stringified))})
    {
        RValue parsed = Parse(text.c_str());
        EXPECT_EQ(Thrown(), "") << text.substr(0, 40);
        int32_t depth = 0;
        while (parsed.Kind() == VALUE_OBJECT)
        {
            RValue next = Member(parsed, "a");
            if (next.Kind() != VALUE_OBJECT) next = Member(parsed, "maps");
            parsed = next;
            ++depth;
        }
        EXPECT_GE(depth, 500) << text.substr(0, 40);
    }
    for (int32_t map : maps)
        DsMap_Destroy(map);
}

// A whole number beyond the 64-bit range reads as the nearest real, as every other number does.
TEST_F(DateJsonErrorBuiltins, JsonParseReadsLongWholeNumbersAsReals)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"100000000000000000000000000000", 1e29},
        {"-100000000000000000000000000000", -1e29},
        {"18446744073709551616", 18446744073709551616.0},
        {"9007199254740993", 9007199254740992.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Parse(c.text).val, c.value) << c.text;
        const std::string array = std::string("[") + c.text + "]";
        EXPECT_EQ(Member(Parse(array.c_str()), "0").val, c.value) << array;
        EXPECT_EQ(Thrown(), "");
    }
    EXPECT_EQ(Thrown(), "");
}

// An error whose name and message together would pass the longest a string may be (here a limit set low) is
// refused with a RangeError and no text, where the joined text's 32-bit length wrapped; a text up to the limit
// is whole.
TEST_F(DateJsonErrorBuiltins, AnErrorTextTooLongIsARangeError)
{
    struct Limit
    {
        explicit Limit(int64_t bytes) { Text_SetLengthLimit(bytes); }
        ~Limit() { Text_SetLengthLimit(TEXT_LENGTH_LIMIT); }
    };
    ZVObjectBase* error = Call(JS_RangeError_Construct, nullptr, {Str("abcd")}).pObj;
    {
        const Limit limit(16);
        EXPECT_EQ(TextOfCall(JS_Error_toString, error), "RangeError: abcd");
    }
    const Limit limit(15);
    EXPECT_EQ(Show(Call(JS_Error_toString, error)), "undefined");
    EXPECT_EQ(Thrown(), "RangeError: Invalid string length");
    ZVObjectBase* unnamed = Call(JS_Error_Construct, nullptr, {Str("a message of 26 characters")}).pObj;
    unnamed->AddStringProperty("name", "", JS_ATTR_ALL);
    EXPECT_EQ(TextOfCall(JS_Error_toString, unnamed), "a message of 26 characters") << "one text alone is as it was";
}

// The JSON text of an object that would pass the longest a string may be (here a limit set low) is refused
// with a RangeError and no text, where the text was made at any length: past 2 GiB the printer left out the
// piece that crossed it and went on, so a text with one string missing came back as whole.
TEST_F(DateJsonErrorBuiltins, AJsonTextTooLongIsARangeError)
{
    struct Limit
    {
        explicit Limit(int64_t bytes) { Text_SetLengthLimit(bytes); }
        ~Limit() { Text_SetLengthLimit(TEXT_LENGTH_LIMIT); }
    };
    ZVObjectBase* object = Make(JS_StandardObjectInit);
    object->AddStringProperty("name", "Ylva", JS_ATTR_ALL);
    object->AddStringProperty("title", "the \"bold\"", JS_ATTR_ALL);
    const std::string whole = TextOfCall(JS_JSON_Stringify, nullptr, {Object(object)});
    ASSERT_NE(whole.find("Ylva"), std::string::npos) << whole;
    {
        const Limit limit(int64_t(whole.size()));
        EXPECT_EQ(TextOfCall(JS_JSON_Stringify, nullptr, {Object(object)}), whole);
        EXPECT_EQ(Thrown(), "");
    }
    const Limit limit(int64_t(whole.size()) - 1);
    EXPECT_EQ(Show(Call(JS_JSON_Stringify, nullptr, {Object(object)})), "undefined");
    EXPECT_EQ(Thrown(), "RangeError: Invalid string length");
}

// A text in single quotes, which the parser takes as it takes one in double quotes, keeps its digits: a long
// run of them is no number to read as a real. A whole number after a quote in a comment is still read as one.
TEST_F(DateJsonErrorBuiltins, JsonParseKeepsLongDigitRunsInSingleQuotedTexts)
{
    const struct
    {
        const char* text;
        const char* member;
        const char* value;
    } cases[] = {
        {"['12345678901234567890']", "0", "string 12345678901234567890"},
        {"{'k12345678901234567890': 1}", "k12345678901234567890", "real 1"},
        {"[\"it's\", 100000000000000000000000000000, 'b']", "1", "real 9.9999999999999991e+28"},
        {"['\"', '12345678901234567890']", "1", "string 12345678901234567890"},
        // A comment's quote opens no text.
        {"[/* it's */ 100000000000000000000000000000]", "0", "real 9.9999999999999991e+28"},
        {"[1, // a \"quote\n 100000000000000000000000000000]", "1", "real 9.9999999999999991e+28"},
    };
    for (const auto& c : cases)
    {
        const RValue parsed = Parse(c.text);
        EXPECT_EQ(Thrown(), "") << c.text;
        ASSERT_EQ(parsed.Kind(), VALUE_OBJECT) << c.text;
        EXPECT_EQ(Show(Member(parsed, c.member)), c.value) << c.text;
    }
}

// A zero that the text escapes is a character of the parsed text, held as the runtime holds the unit 0: the
// text goes on after it, where it ended there.
TEST_F(DateJsonErrorBuiltins, JsonParseKeepsTheTextAfterAnEscapedZero)
{
    const struct
    {
        const char* text;
        const char* member;
    } cases[] = {
        {"\"a\\u0000b\"", nullptr},
        {"[\"a\\u0000b\"]", "0"},
        {"{\"m\": \"a\\u0000b\"}", "m"},
    };
    for (const auto& c : cases)
    {
        const RValue parsed = Parse(c.text);
        EXPECT_EQ(Thrown(), "") << c.text;
        const RValue value = c.member != nullptr ? Member(parsed, c.member) : parsed;
        EXPECT_EQ(Show(value), "string a\xC0\x80" "b") << c.text;
        const RValue length = Member(Call(JS_String_Construct, nullptr, {value}), "length");
        EXPECT_EQ(Show(length), "real 3") << c.text;
    }
}
