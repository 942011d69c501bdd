#include "tests/javascript/ScriptBuiltins.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VariableList.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using ScriptTest::Runtime;
using Strings = std::vector<std::string>;

// What the natives below saw: each call's arguments as texts.
std::vector<Strings> s_Calls;
double s_Answer = 0;

void Record(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Strings seen;
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        RValue text;
        RValue_SetUndefined(&text);
        if (arguments[i].Kind() == VALUE_OBJECT)
            ZVCreateString(&text, "<object>");
        else
            F_JS_ToString(&text, &arguments[i]);
        seen.emplace_back(RValueStringPtr(&text) != nullptr ? RValueStringPtr(&text) : "<unset>");
        JS_Release(&text);
    }
    s_Calls.push_back(seen);
    JS_SetReal(result, s_Answer);
}

// Returns its first argument (elements above 1 are "true").
void Above1(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue n;
    RValue_SetUndefined(&n);
    F_JS_ToNumber(&n, &arguments[0]);
    JS_SetBoolean(result, n.val > 1);
}

void Twice(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    RValue n;
    RValue_SetUndefined(&n);
    F_JS_ToNumber(&n, &arguments[0]);
    JS_SetReal(result, n.val * 2);
}

void Sum(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    RValue a, b;
    RValue_SetUndefined(&a);
    RValue_SetUndefined(&b);
    F_JS_ToNumber(&a, &arguments[0]);
    F_JS_ToNumber(&b, &arguments[1]);
    JS_SetReal(result, a.val * 10 + b.val);
}

void Descending(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    JS_SetReal(result, arguments[1].val - arguments[0].val);
}

// Answers -1 or 1 as code does for a literal: a whole number of the integer kinds.
template <uint32_t Kind> void DescendingWhole(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t order = arguments[0].val > arguments[1].val ? -1 : 1;
    RValue_SetUndefined(result);
    result->kind = Kind;
    if (Kind == VALUE_INT32)
        result->v32 = order;
    else
        result->v64 = order;
}

class ArrayBuiltins : public Runtime
{
protected:
    void SetUp() override
    {
        Runtime::SetUp();
        s_Calls.clear();
        s_Answer = 0;
    }
    RValue Function(JS_Native native) { return Object(JS_NewNativeFunction(native, 1, false)); }
    // An object whose valueOf freezes the array and answers 5 (released by the caller).
    RValue NumberThatFreezes(ZVObjectBase* array);
    // Defines the named element as an accessor with these natives as its getter and (when given) its setter.
    void DefineAccessor(ZVObjectBase* array, const char* name, JS_Native get, JS_Native set = nullptr)
    {
        RValue descriptor;
        RValue_SetUndefined(&descriptor);
        JS_StandardObjectInit(&descriptor, nullptr, nullptr, 0, nullptr);
        RValue getter = Function(get);
        JS_Put(descriptor.pObj, &getter, "get", false);
        if (set != nullptr)
        {
            RValue setter = Function(set);
            JS_Put(descriptor.pObj, &setter, "set", false);
        }
        Call(JS_Object_defineProperty, nullptr, {Object(array), Str(name), Hold(descriptor)});
    }
    static RValue Int64(int64_t n)
    {
        RValue v;
        RValue_SetUndefined(&v);
        v.v64 = n;
        v.kind = VALUE_INT64;
        return v;
    }
    double Length(ZVObjectBase* array)
    {
        RValue length;
        JS_Get(array, &length, "length");
        return length.val;
    }
    Strings ElementsOfCall(JS_Native method, ZVObjectBase* self, std::vector<RValue> arguments = {})
    {
        const RValue r = Call(method, self, std::move(arguments));
        EXPECT_EQ(r.Kind(), VALUE_OBJECT);
        return r.Kind() == VALUE_OBJECT ? Elements(r.pObj) : Strings{};
    }
    // A slice or splice of [1, 2, 3]: the arguments, what the call answers and what is left of the array.
    struct CutCase
    {
        JS_Native method;
        std::vector<RValue> arguments;
        Strings answer, left;
    };
    void ExpectCuts(const std::vector<CutCase>& cases)
    {
        int32_t row = 0;
        for (const CutCase& c : cases)
        {
            ZVObjectBase* a = ArrayOf({Real(1), Real(2), Real(3)});
            const std::string label =
                std::string(c.method == JS_Array_slice ? "slice" : "splice") + ", case " + std::to_string(row++);
            EXPECT_EQ(ElementsOfCall(c.method, a, c.arguments), c.answer) << label;
            EXPECT_EQ(Elements(a), c.left) << label;
        }
    }
};
} // namespace

TEST_F(ArrayBuiltins, Construction)
{
    ZVObjectBase* sized = Make(JS_Array_Construct, {Real(3)});
    EXPECT_EQ(Length(sized), 3);
    EXPECT_EQ(Elements(sized), (Strings{"<hole>", "<hole>", "<hole>"}));
    ZVObjectBase* listed = Make(JS_Array_Construct, {Real(2), Real(3)});
    EXPECT_EQ(Elements(listed), (Strings{"2", "3"}));
    EXPECT_EQ(JS_ElementStore(listed)->m_pSlots[0].flags, JS_ATTR_HIDDEN);
    EXPECT_EQ(Length(Make(JS_Array_Construct)), 0);
    Call(JS_Array_Construct, nullptr, {Real(4294967295.0)});
    EXPECT_EQ(Thrown(), "RangeError: Invalid array length");
    EXPECT_EQ(Length(Make(JS_Array_Construct, {Real(std::nan(""))})), 0);
    EXPECT_EQ(Length(Make(JS_Array_Construct, {Real(2.9)})), 2);
}

// A length past 32 bits is refused, not taken by its low 32 bits (2^32 + 3 made three holes, 2^32 none),
// whether it comes as a real, a 64-bit integer or a text.
TEST_F(ArrayBuiltins, ConstructingALengthPast32BitsIsARangeError)
{
    for (const RValue& wanted : {Real(4294967296.0), Real(4294967299.0), Real(-4294967295.0), Real(HUGE_VAL),
                                 Int64((int64_t(1) << 32) + 3), Str("4294967299")})
    {
        Call(JS_Array_Construct, nullptr, {wanted});
        EXPECT_EQ(Thrown(), "RangeError: Invalid array length") << Show(wanted);
    }
}

TEST_F(ArrayBuiltins, JoinAndToLocaleString)
{
    EXPECT_EQ(TextOfCall(JS_Array_join, ArrayOf({Real(1), Hole(), Real(3)})), "1,3");
    EXPECT_EQ(TextOfCall(JS_Array_join, ArrayOf({Real(1), Undef(), Real(3)})), "1,,3");
    EXPECT_EQ(TextOfCall(JS_Array_join, ArrayOf({Real(1), Real(2)}), {Undef()}), "1undefined2");
    EXPECT_EQ(TextOfCall(JS_Array_join, ArrayOf({Real(1), Real(2)}), {Str(" - ")}), "1 - 2");
    EXPECT_EQ(TextOfCall(JS_Array_join, ArrayOf({})), "");
    EXPECT_EQ(TextOfCall(JS_Array_toLocaleString, ArrayOf({Real(1), Str("a")})), "1,a");
}

// A joined text that would pass the longest a string may be (here a limit set low) is refused with a RangeError
// and no text, where its 32-bit length wrapped; a text up to the limit is whole.
TEST_F(ArrayBuiltins, AJoinedTextTooLongIsARangeError)
{
    struct Limit
    {
        explicit Limit(int64_t bytes) { Text_SetLengthLimit(bytes); }
        ~Limit() { Text_SetLengthLimit(TEXT_LENGTH_LIMIT); }
    };
    ZVObjectBase* a = ArrayOf({Str("abcd"), Str("efgh"), Str("ij")});
    for (JS_Native method : {JS_Array_join, JS_Array_toLocaleString})
    {
        {
            const Limit limit(12);
            EXPECT_EQ(TextOfCall(method, a), "abcd,efgh,ij");
        }
        const Limit limit(11);
        EXPECT_EQ(Call(method, a).Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Thrown(), "RangeError: Invalid string length");
    }
    const Limit limit(11);
    EXPECT_EQ(Call(JS_Array_join, ArrayOf({Undef(), Undef(), Undef()}), {Str("------")}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), "RangeError: Invalid string length") << "separators count too";
}

TEST_F(ArrayBuiltins, StackAndQueueMethods)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2), Real(3)});
    EXPECT_EQ(Call(JS_Array_pop, a).val, 3);
    EXPECT_EQ(Elements(a), (Strings{"1", "2"}));
    EXPECT_EQ(Call(JS_Array_push, a, {Real(7), Real(8)}).val, 4);
    EXPECT_EQ(Elements(a), (Strings{"1", "2", "7", "8"}));
    EXPECT_EQ(Call(JS_Array_push, a).val, 4);
    EXPECT_EQ(Call(JS_Array_shift, a).val, 1);
    EXPECT_EQ(Elements(a), (Strings{"2", "7", "8"}));
    EXPECT_EQ(Length(a), 3);

    ZVObjectBase* empty = ArrayOf({});
    EXPECT_EQ(Call(JS_Array_pop, empty).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call(JS_Array_shift, empty).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Length(empty), 0);

    ZVObjectBase* r = ArrayOf({Real(1), Hole(), Real(3), Real(4)});
    Call(JS_Array_reverse, r);
    // Deleting an element leaves undefined in its place, not a hole.
    EXPECT_EQ(Elements(r), (Strings{"4", "3", "undefined", "1"}));
}

TEST_F(ArrayBuiltins, GenericMethodsWorkOnArrayLikeObjects)
{
    ZVObjectBase* like = Make(JS_StandardObjectInit);
    RValue two = Real(2);
    JS_Put(like, &two, "length", false);
    RValue a = Str("a"), b = Str("b");
    JS_Put(like, &a, "0", false);
    JS_Put(like, &b, "1", false);
    EXPECT_EQ(TextOfCall(JS_Array_join, like, {Str("+")}), "a+b");
    EXPECT_EQ(Call(JS_Array_push, like, {Str("c")}).val, 3);
    RValue third;
    JS_Get(like, &third, "2");
    EXPECT_EQ(Text(third), "c");
    EXPECT_EQ(TextOfCall(JS_Array_pop, like), "c");
    RValue length;
    JS_Get(like, &length, "length");
    EXPECT_EQ(length.val, 2);
}

TEST_F(ArrayBuiltins, SliceSpliceAndConcat)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2), Real(3)});
    EXPECT_EQ(ElementsOfCall(JS_Array_slice, a, {Real(1)}), (Strings{"2", "3"}));
    EXPECT_EQ(ElementsOfCall(JS_Array_slice, a, {Real(-1)}), (Strings{"3"}));
    EXPECT_EQ(ElementsOfCall(JS_Array_slice, a, {Real(0), Real(-1)}), (Strings{"1", "2"}));
    EXPECT_EQ(ElementsOfCall(JS_Array_slice, a), (Strings{"1", "2", "3"}));

    ZVObjectBase* s = ArrayOf({Real(1), Real(2), Real(3), Real(4), Real(5)});
    EXPECT_EQ(ElementsOfCall(JS_Array_splice, s, {Real(1), Real(2)}), (Strings{"2", "3"}));
    EXPECT_EQ(Elements(s), (Strings{"1", "4", "5"}));
    EXPECT_EQ(ElementsOfCall(JS_Array_splice, s, {Real(1), Real(0), Str("a"), Str("b")}), Strings{});
    EXPECT_EQ(Elements(s), (Strings{"1", "a", "b", "4", "5"}));
    EXPECT_EQ(ElementsOfCall(JS_Array_splice, s, {Real(-2), Real(1), Str("x")}), Strings{"4"});
    EXPECT_EQ(Elements(s), (Strings{"1", "a", "b", "x", "5"}));
    EXPECT_EQ(Length(s), 5);

    EXPECT_EQ(ElementsOfCall(JS_Array_concat, ArrayOf({Real(1), Hole(), Real(3)}), {Real(4)}),
              (Strings{"1", "3", "4"}));
    const RValue joined = Call(JS_Array_concat, ArrayOf({Real(1)}), {Object(ArrayOf({Str("x"), Str("y")})), Str("z")});
    EXPECT_EQ(Elements(joined.pObj), (Strings{"1", "x", "y", "z"}));
    EXPECT_EQ(JS_ElementStore(joined.pObj)->m_pSlots[0].Kind(), VALUE_REAL);
    EXPECT_EQ(JS_ElementStore(Call(JS_Array_concat, ArrayOf({}), {Real(4)}).pObj)->m_pSlots[0].Kind(), VALUE_STRING);
}

// A position beyond 32 bits stands beyond either end, where it was read as the lowest integer, which counts
// from the end down to the first element: splice(1e10, 1) took the first element and slice(0, 1e10) gave none.
TEST_F(ArrayBuiltins, SliceAndSplicePositionsBeyond32BitsStandBeyondTheEnds)
{
    ExpectCuts({
        {JS_Array_slice, {Real(1e10)}, {}, {"1", "2", "3"}},
        {JS_Array_slice, {Real(-1e10)}, {"1", "2", "3"}, {"1", "2", "3"}},
        {JS_Array_slice, {Real(0), Real(1e10)}, {"1", "2", "3"}, {"1", "2", "3"}},
        {JS_Array_splice, {Real(1e10), Real(1)}, {}, {"1", "2", "3"}},
        {JS_Array_splice, {Real(1), Real(1e10)}, {"2", "3"}, {"1"}},
        {JS_Array_splice, {Real(-1e10), Real(1)}, {"1"}, {"2", "3"}},
        // Code passes a whole-number literal past 32 bits as a 64-bit integer, and a text is a number too:
        // neither is taken modulo 2^32, where 2^32 + 1 was 1 and a text past the range the lowest integer.
        {JS_Array_splice, {Int64(int64_t(1) << 32), Int64(1)}, {}, {"1", "2", "3"}},
        {JS_Array_slice, {Int64(0), Int64((int64_t(1) << 32) + 1)}, {"1", "2", "3"}, {"1", "2", "3"}},
        {JS_Array_slice, {Int64(-(int64_t(1) << 32) - 1)}, {"1", "2", "3"}, {"1", "2", "3"}},
        {JS_Array_splice, {Str("1e10"), Real(1)}, {}, {"1", "2", "3"}},
        {JS_Array_splice, {Real(1), Str("1e10")}, {"2", "3"}, {"1"}},
        {JS_Array_slice, {Int64(1), Int64(2)}, {"2"}, {"1", "2", "3"}},
    });
}

// An infinity is as far beyond either end as any whole number past 32 bits, where it was read as 0:
// splice(1, Infinity) took nothing away and slice(0, Infinity) answered no element. NaN stays 0.
TEST_F(ArrayBuiltins, SliceAndSpliceTakeAnInfinityAsBeyondTheEnds)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExpectCuts({
        {JS_Array_slice, {Real(0), Real(infinity)}, {"1", "2", "3"}, {"1", "2", "3"}},
        {JS_Array_slice, {Real(infinity)}, {}, {"1", "2", "3"}},
        {JS_Array_slice, {Real(-infinity), Real(-1)}, {"1", "2"}, {"1", "2", "3"}},
        {JS_Array_slice, {Real(1), Real(-infinity)}, {}, {"1", "2", "3"}},
        {JS_Array_splice, {Real(1), Real(infinity)}, {"2", "3"}, {"1"}},
        {JS_Array_splice, {Real(-infinity), Real(1)}, {"1"}, {"2", "3"}},
        {JS_Array_splice, {Real(infinity), Real(1)}, {}, {"1", "2", "3"}},
        {JS_Array_splice, {Real(0), Str("Infinity")}, {"1", "2", "3"}, {}},
        {JS_Array_splice, {Str("-Infinity"), Real(1)}, {"1"}, {"2", "3"}},
        {JS_Array_slice, {Real(nan), Real(nan)}, {}, {"1", "2", "3"}},
        {JS_Array_splice, {Real(nan), Real(1)}, {"1"}, {"2", "3"}},
    });
}

TEST_F(ArrayBuiltins, Sort)
{
    ZVObjectBase* a = ArrayOf({Real(10), Real(9), Undef(), Real(1)});
    Call(JS_Array_sort, a);
    EXPECT_EQ(Elements(a), (Strings{"1", "10", "9", "undefined"}));
    ZVObjectBase* b = ArrayOf({Real(1), Real(3), Real(2)});
    EXPECT_EQ(Call(JS_Array_sort, b, {Function(Descending)}).pObj, b);
    EXPECT_EQ(Elements(b), (Strings{"3", "2", "1"}));
    Call(JS_Array_sort, b, {Undef()});
    EXPECT_EQ(Thrown(), "TypeError: Could not call comparison function from Array.prototype.sort");
}

TEST_F(ArrayBuiltins, IterationMethods)
{
    ZVObjectBase* a = ArrayOf({Real(1), Hole(), Real(3)});
    Call(JS_Array_forEach, a, {Function(Record)});
    ASSERT_EQ(s_Calls.size(), 2u); // the hole is skipped
    EXPECT_EQ(s_Calls[0], (Strings{"1", "0", "<object>"}));
    EXPECT_EQ(s_Calls[1], (Strings{"3", "2", "<object>"}));

    EXPECT_EQ(Call(JS_Array_every, a, {Function(Above1)}).val, 0.0);
    EXPECT_EQ(Call(JS_Array_some, a, {Function(Above1)}).val, 1.0);
    EXPECT_EQ(Call(JS_Array_every, ArrayOf({}), {Function(Above1)}).val, 1.0);
    EXPECT_EQ(Call(JS_Array_some, ArrayOf({}), {Function(Above1)}).val, 0.0);
    EXPECT_EQ(ElementsOfCall(JS_Array_map, a, {Function(Twice)}), (Strings{"2", "<hole>", "6"}));
    EXPECT_EQ(ElementsOfCall(JS_Array_map, ArrayOf({}), {Function(Twice)}), Strings{});
    EXPECT_EQ(ElementsOfCall(JS_Array_filter, ArrayOf({Real(1), Real(2), Real(3)}), {Function(Above1)}),
              (Strings{"2", "3"}));

    for (JS_Native method : {JS_Array_every, JS_Array_some, JS_Array_forEach, JS_Array_map, JS_Array_filter})
    {
        Call(method, a, {Real(1)});
        EXPECT_NE(Thrown().find("TypeError: Could not call comparison function from Array.prototype."),
                  std::string::npos);
    }
}

TEST_F(ArrayBuiltins, Reduce)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2), Real(3)});
    EXPECT_EQ(Call(JS_Array_reduce, a, {Function(Sum)}).val, 123);
    EXPECT_EQ(Call(JS_Array_reduce, a, {Function(Sum), Real(0)}).val, 123);
    EXPECT_EQ(Call(JS_Array_reduceRight, a, {Function(Sum)}).val, 321);
    EXPECT_EQ(Call(JS_Array_reduceRight, a, {Function(Sum), Real(9)}).val, 9321);
    Call(JS_Array_reduce, a, {Function(Record)});
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0], (Strings{"1", "2", "1", "<object>"}));
    Call(JS_Array_reduce, ArrayOf({}), {Function(Sum)});
    EXPECT_EQ(Thrown(), "TypeError: Reduce of empty array with no initial value");
    Call(JS_Array_reduceRight, a, {});
    EXPECT_EQ(Thrown(), "TypeError: Could not call comparison function from Array.prototype.reduceRight");
}

// Each element-store method names itself in the error for a missing or uncallable function.
TEST_F(ArrayBuiltins, CallbackMethodsNameThemselvesWhenTheFunctionIsMissing)
{
    const struct
    {
        JS_Native method;
        const char* name;
    } methods[] = {
        {JS_Array_every, "every"},   {JS_Array_some, "some"},     {JS_Array_forEach, "forEach"},
        {JS_Array_map, "map"},       {JS_Array_filter, "filter"}, {JS_Array_reduce, "reduce"},
        {JS_Array_reduceRight, "reduceRight"},
    };
    for (const auto& m : methods)
    {
        for (const std::vector<RValue>& arguments : {std::vector<RValue>{}, std::vector<RValue>{Str("f")}})
        {
            const RValue r = Call(m.method, ArrayOf({Real(1)}), arguments);
            EXPECT_EQ(Thrown(), std::string("TypeError: Could not call comparison function from Array.prototype.") + m.name)
                << m.name << " with " << arguments.size() << " arguments";
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << m.name;
            EXPECT_TRUE(s_Calls.empty()) << m.name;
        }
    }
}

namespace
{
ZVObjectBase* s_CallbackThis = nullptr;
std::vector<ZVObjectBase*> s_CallbackArrays;

// Remembers its this object and its last argument (the array walked).
void RememberCallback(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    s_CallbackThis = self != nullptr ? JS_SelfObject(self) : nullptr;
    s_CallbackArrays.push_back(argumentCount > 0 ? JS_ObjectOf(&arguments[argumentCount - 1]) : nullptr);
    JS_SetBoolean(result, true);
}
} // namespace

// The callbacks get the walked array as their last argument, and a this value only when an object is given.
TEST_F(ArrayBuiltins, CallbacksSeeTheArrayAndTheGivenThisObject)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    ZVObjectBase* target = Make(JS_StandardObjectInit);
    const JS_Native walkers[] = {JS_Array_every, JS_Array_some, JS_Array_forEach, JS_Array_map, JS_Array_filter};
    for (JS_Native method : walkers)
    {
        const struct
        {
            RValue thisArgument;
            ZVObjectBase* expected;
        } cases[] = {{Object(target), target}, {Real(3), nullptr}};
        for (const auto& c : cases)
        {
            s_CallbackThis = reinterpret_cast<ZVObjectBase*>(1);
            s_CallbackArrays.clear();
            Call(method, a, {Function(RememberCallback), c.thisArgument});
            EXPECT_EQ(Thrown(), "");
            ASSERT_FALSE(s_CallbackArrays.empty());
            EXPECT_EQ(s_CallbackArrays[0], a) << "the array walked is the last argument";
            if (c.expected != nullptr)
                EXPECT_EQ(s_CallbackThis, target);
            else
                EXPECT_NE(s_CallbackThis, target) << "a primitive this argument is not used";
        }
    }
    for (JS_Native method : {JS_Array_reduce, JS_Array_reduceRight})
    {
        s_CallbackArrays.clear();
        Call(method, a, {Function(RememberCallback), Real(0)});
        ASSERT_EQ(s_CallbackArrays.size(), 2u);
        EXPECT_EQ(s_CallbackArrays[0], a);
    }
}

// Shift and splice move elements by name: a hole moves as a deleted element, and splice shrinks or grows the
// tail around the items it writes.
TEST_F(ArrayBuiltins, ShiftAndSpliceMoveTheTail)
{
    ZVObjectBase* shifted = ArrayOf({Real(1), Hole(), Real(3)});
    EXPECT_EQ(Call(JS_Array_shift, shifted).val, 1);
    EXPECT_EQ(Length(shifted), 2);
    RValue first;
    JS_Get(shifted, &first, "0");
    EXPECT_TRUE(first.Kind() == VALUE_UNDEFINED || first.Kind() == VALUE_UNSET) << Show(first);
    RValue second;
    JS_Get(shifted, &second, "1");
    EXPECT_EQ(Show(second), "real 3");

    const struct
    {
        const char* label;
        std::vector<RValue> arguments;
        Strings removed, left;
    } cases[] = {
        {"remove two, insert one", {Real(1), Real(2), Str("x")}, {"2", "3"}, {"1", "x", "4", "5"}},
        {"remove one, insert three", {Real(1), Real(1), Str("x"), Str("y"), Str("z")}, {"2"},
         {"1", "x", "y", "z", "3", "4", "5"}},
        {"count past the end", {Real(3), Real(99)}, {"4", "5"}, {"1", "2", "3"}},
        {"negative count", {Real(1), Real(-4)}, {}, {"1", "2", "3", "4", "5"}},
        {"start only: nothing removed", {Real(2)}, {}, {"1", "2", "3", "4", "5"}},
        {"start before the beginning", {Real(-9), Real(1)}, {"1"}, {"2", "3", "4", "5"}},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* s = ArrayOf({Real(1), Real(2), Real(3), Real(4), Real(5)});
        EXPECT_EQ(ElementsOfCall(JS_Array_splice, s, c.arguments), c.removed) << c.label;
        EXPECT_EQ(Length(s), double(c.left.size())) << c.label;
        Strings left;
        for (uint32_t i = 0; i < c.left.size(); ++i)
        {
            RValue v;
            JS_Get(s, &v, std::to_string(i).c_str());
            RValue text;
            RValue_SetUndefined(&text);
            F_JS_ToString(&text, &v);
            left.push_back(Text(text));
            JS_Release(&text);
        }
        EXPECT_EQ(left, c.left) << c.label;
    }
}

// Conversion failures of join, toLocaleString, concat and the default sort raise their own messages.
TEST_F(ArrayBuiltins, ElementsWithoutATextRaiseTheMethodsError)
{
    // An object with no prototype has neither toString nor valueOf.
    ZVObjectBase* bare = Make(JS_StandardObjectInit);
    bare->AddNullProperty("[[Prototype]]", 0);
    const struct
    {
        const char* label;
        JS_Native method;
        ZVObjectBase* self;
        std::vector<RValue> arguments;
        const char* thrown;
    } cases[] = {
        {"join element", JS_Array_join, ArrayOf({Real(1), Object(bare)}), {},
         "TypeError: Array.join : toString on element caused exception"},
        {"join separator", JS_Array_join, ArrayOf({Real(1), Real(2)}), {Object(bare)},
         "TypeError: Array.join : toString on seperator caused exception"},
        {"concat operand", JS_Array_concat, ArrayOf({Real(1)}), {Object(bare)},
         "TypeError: Array.concat : toString on element caused exception"},
        {"sort", JS_Array_sort, ArrayOf({Real(1), Object(bare), Real(0)}), {},
         "TypeError: Could not convert array entry to string in call to Array.prototype.sort."},
    };
    for (const auto& c : cases)
    {
        Call(c.method, c.self, c.arguments);
        EXPECT_EQ(Thrown(), c.thrown) << c.label;
    }
}

// Code writes a computed member of an array by its name and reads it back through the indexed read: whatever
// the write stored, the read finds, and the array's own properties read by a text key as by name.
TEST_F(ArrayBuiltins, IndexedReadFindsWhatANamedWriteStored)
{
    ZVObjectBase* array = Make(JS_Array_Construct, {Real(2), Real(3)});
    RValue target;
    RValue_SetUndefined(&target);
    JS_SetObject(&target, array);
    const struct
    {
        RValue key;
        const char* name; // the name the write uses; null: nothing is written
        double value;
    } cases[] = {
        {Str("x"), "x", 5},       {Real(1.5), "1.5", 6}, {Real(-1), "-1", 7},
        {Str("0"), nullptr, 2},   {Str("1"), "1", 9},    {Str("length"), nullptr, 2},
    };
    for (const auto& c : cases)
    {
        if (c.name != nullptr)
        {
            RValue value;
            RValue_SetUndefined(&value);
            JS_SetReal(&value, c.value);
            JS_Put(array, &value, c.name, false);
        }
        RValue read;
        RValue_SetUndefined(&read);
        EXPECT_EQ(JS_GetIndexed(&target, &c.key, &read), 1) << Show(c.key);
        EXPECT_EQ(Show(read), "real " + std::to_string(int(c.value))) << Show(c.key);
        JS_Release(&read);
    }
    EXPECT_EQ(Elements(array), (Strings{"2", "9"})) << "a text index still names the element";
}

// A length at the top of the 32-bit range grows past it: push and splice write the elements after the last
// index and the longer length, and leave the first elements alone.
TEST_F(ArrayBuiltins, PushAndSpliceAtTheEndOfTheLengthRangeGrowPastIt)
{
    const struct
    {
        const char* label;
        JS_Native method;
        std::vector<RValue> arguments;
        Strings written; // elements 4294967294, 4294967295 and 4294967296 afterwards
    } cases[] = {
        {"push", JS_Array_push, {Str("a"), Str("b")}, {"string last", "string a", "string b"}},
        {"splice before the last", JS_Array_splice, {Real(-1), Real(0), Str("x"), Str("y")},
         {"string x", "string y", "string last"}},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* like = Make(JS_StandardObjectInit);
        RValue length = Real(4294967295.0), keep = Str("keep"), last = Str("last");
        JS_Put(like, &length, "length", false);
        JS_Put(like, &keep, "0", false);
        JS_Put(like, &last, "4294967294", false);
        Call(c.method, like, c.arguments);
        EXPECT_EQ(Thrown(), "") << c.label;
        EXPECT_EQ(Get(like, "length"), "real 4294967297") << c.label;
        EXPECT_EQ(Get(like, "0"), "string keep") << c.label;
        EXPECT_EQ((Strings{Get(like, "4294967294"), Get(like, "4294967295"), Get(like, "4294967296")}), c.written)
            << c.label;
    }
    EXPECT_EQ(Call(JS_Array_push, ArrayOf({}), {}).val, 0);
}

// A comparison function's whole-number answer orders the elements as the real of that number does.
TEST_F(ArrayBuiltins, SortTakesAComparisonAnsweredAsAWholeNumber)
{
    for (JS_Native compare : {DescendingWhole<VALUE_INT32>, DescendingWhole<VALUE_INT64>})
    {
        ZVObjectBase* a = ArrayOf({Real(2), Real(5), Real(1), Real(4), Real(3)});
        Call(JS_Array_sort, a, {Function(compare)});
        EXPECT_EQ(Elements(a), (Strings{"5", "4", "3", "2", "1"}));
    }
}

namespace
{
void ThrowingJoin(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("join refused");
    // As a script's catch around the call would: the exception travels to it.
    g_JSException.handlerFound = true;
}
} // namespace

// toString reads join through its getter: one that throws leaves its exception and answers no text.
TEST_F(ArrayBuiltins, ToStringStopsAtAJoinGetterThatThrows)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = JS_NewNativeFunction(ThrowingJoin, 0, false);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    a->AddObjectProperty("join", pair, JS_ATTR_ALL);
    EXPECT_EQ(Show(Call(JS_Array_ToString, a)), "undefined");
    EXPECT_EQ(Thrown(), "TypeError: join refused");
}

// An object that is no array keeps its variables in its slots, slot 1 among them. Called on such an object
// (through call or a copied method), the element-store methods find no elements there: an array held in that
// variable is neither walked, sorted nor moved.
TEST_F(ArrayBuiltins, StoreMethodsFindNoElementsInAnotherObjectsVariables)
{
    const RValue record = Function(Record);
    const struct
    {
        const char* label;
        JS_Native method;
        std::vector<RValue> arguments;
        const char* answer;
    } cases[] = {
        {"indexOf", JS_Array_indexOf, {Real(3), Real(1)}, "real -1"},
        {"lastIndexOf", JS_Array_lastIndexOf, {Real(3)}, "real -1"},
        {"unshift", JS_Array_unshift, {Real(3), Real(1)}, "real 2"},
        {"sort", JS_Array_sort, {}, "object"},
        {"sort by a function", JS_Array_sort, {record}, "object"},
        {"forEach", JS_Array_forEach, {record}, "undefined"},
        {"map", JS_Array_map, {record}, "object"},
        {"filter", JS_Array_filter, {record}, "object"},
        {"every", JS_Array_every, {record}, "bool 1"},
        {"some", JS_Array_some, {record}, "bool 0"},
        {"reduce", JS_Array_reduce, {record, Real(0)}, "real 0"},
        {"reduceRight", JS_Array_reduceRight, {record, Real(0)}, "real 0"},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* held = ArrayOf({Real(3), Real(1), Real(2)});
        ZVObjectBase* holder = Make(JS_StandardObjectInit);
        ASSERT_GE(holder->m_SlotCount, 2);
        // What code's write of the variable kept in slot 1 stores.
        JS_SetObject(&holder->m_pSlots[1], held);
        s_Calls.clear();
        EXPECT_EQ(Show(Call(c.method, holder, c.arguments)), c.answer) << c.label;
        EXPECT_EQ(Thrown(), "") << c.label;
        EXPECT_TRUE(s_Calls.empty()) << c.label;
        EXPECT_EQ(Elements(held), (Strings{"3", "1", "2"})) << c.label;
        EXPECT_EQ(holder->m_pSlots[1].pObj, held) << c.label;
    }
}

// An array whose join is its toString converts itself by calling toString again: the nesting ends in the
// stack overflow error, where it exhausted the native stack.
TEST_F(ArrayBuiltins, ToStringThatIsItsOwnJoinEndsInTheStackOverflowError)
{
    const ScriptTest::CodeRunning running;
    ZVObjectBase* a = ArrayOf({Real(1)});
    a->AddObjectProperty("join", JS_NewNativeFunction(JS_Array_ToString, 0, false), JS_ATTR_ALL);
    EXPECT_EQ(Show(Call(JS_Array_ToString, a)), "undefined");
    EXPECT_EQ(Thrown(), "RangeError: Stack overflow...");
}

// A store taken again from the pool keeps its room, its slots left undefined by their release: a length set
// into that room gives holes, as it does in a new store, which the walks pass over.
TEST_F(ArrayBuiltins, ALongerLengthGivesHolesInAStoreWithRoomLeft)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2), Real(3), Real(4), Real(5)});
    ZVObjectBase* store = JS_ElementStore(a);
    for (int32_t i = 0; i < store->m_SlotCount; ++i)
        RValue_Free(&store->m_pSlots[i]);
    store->m_SlotCount = 0;
    RValue three = Real(3), ignored;
    RValue_SetUndefined(&ignored);
    JS_Array_SetLength(&ignored, JS_AsSelf(a), nullptr, 1, &three);
    EXPECT_EQ(Elements(a), (Strings{"<hole>", "<hole>", "<hole>"}));
    Call(JS_Array_forEach, a, {Function(Record)});
    EXPECT_TRUE(s_Calls.empty());
}

namespace
{
int64_t s_Comparisons = 0;

// Orders by the number, counting its calls.
void CountedAscending(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ++s_Comparisons;
    JS_SetReal(result, arguments[0].val - arguments[1].val);
}
} // namespace

// Many equal elements sort in a number of comparisons near n log n, as distinct ones do: each pass takes
// every element equal to its pivot out of the passes after it, where it took one and the sort of 2000 equal
// numbers made two million comparisons.
TEST_F(ArrayBuiltins, SortOfManyEqualElementsStaysNearNLogN)
{
    const struct
    {
        const char* label;
        int32_t distinct;
    } cases[] = {{"all equal", 1}, {"three values", 3}, {"all distinct", 2000}};
    for (const auto& c : cases)
    {
        RValue made;
        RValue_SetUndefined(&made);
        JS_ArrayCreate(&made, nullptr, nullptr, 0, nullptr);
        ZVObjectBase* store = JS_ElementStore(made.pObj);
        for (int32_t i = 0; i < 2000; ++i)
        {
            const RValue v = Real((i * 7919) % 2000 % c.distinct);
            JS_ElementStore_Set(store, i, &v);
        }
        s_Comparisons = 0;
        Call(JS_Array_sort, made.pObj, {Function(CountedAscending)});
        EXPECT_LT(s_Comparisons, 2000 * 30) << c.label;
        for (int32_t i = 1; i < store->m_SlotCount; ++i)
            ASSERT_LE(store->m_pSlots[i - 1].val, store->m_pSlots[i].val) << c.label << " at " << i;
    }
}

// A length no store can hold is refused with the constructor's RangeError, and the array keeps its elements.
TEST_F(ArrayBuiltins, ALengthNoStoreCanHoldIsARangeError)
{
    for (double wanted : {4294967295.0, -1.0, 1e9})
    {
        ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
        RValue length = Real(wanted), ignored;
        RValue_SetUndefined(&ignored);
        JS_Array_SetLength(&ignored, JS_AsSelf(a), nullptr, 1, &length);
        EXPECT_EQ(Thrown(), "RangeError: Invalid array length") << wanted;
        EXPECT_EQ(Elements(a), (Strings{"1", "2"})) << wanted;
    }
}

// A length is the whole number it is, not its low 32 bits: 2^32 is no length of one element, nor 0, and code
// passes lengths as 64-bit integers too. A length that is no number at all empties no array either.
TEST_F(ArrayBuiltins, ALengthPast32BitsOrNoNumberIsARangeError)
{
    RValue wide;
    RValue_SetUndefined(&wide);
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    for (const RValue& wanted : {Real(4294967296.0), Real(4294967297.0), Real(-4294967295.0), Real(HUGE_VAL),
                                 Real(std::nan("")), wide})
    {
        ZVObjectBase* a = ArrayOf({Real(1), Real(2), Real(3)});
        RValue length = wanted, ignored;
        RValue_SetUndefined(&ignored);
        JS_Array_SetLength(&ignored, JS_AsSelf(a), nullptr, 1, &length);
        EXPECT_EQ(Thrown(), "RangeError: Invalid array length") << Show(wanted);
        EXPECT_EQ(Elements(a), (Strings{"1", "2", "3"})) << Show(wanted);
    }
}

// An undefined length is no number either (its number is NaN): it is refused as NaN is, where it was read as 0
// after a wrong-type report and emptied the array. A null length is 0, with the engine's wrong-type report.
TEST_F(ArrayBuiltins, AnUndefinedLengthIsARangeErrorAndANullOneEmpties)
{
    RValue null;
    RValue_SetUndefined(&null);
    JS_SetNull(&null);
    const struct
    {
        RValue wanted;
        const char* thrown;
        Strings left;
        bool reported;
    } cases[] = {{Undef(), "RangeError: Invalid array length", {"1", "2", "3"}, false}, {null, "", {}, true}};
    for (const auto& c : cases)
    {
        ZVObjectBase* a = ArrayOf({Real(1), Real(2), Real(3)});
        RValue length = c.wanted, ignored;
        RValue_SetUndefined(&ignored);
        m_errors.Reset();
        JS_Array_SetLength(&ignored, JS_AsSelf(a), nullptr, 1, &length);
        EXPECT_EQ(m_errors.Reported("expecting a Number"), c.reported) << Show(c.wanted);
        EXPECT_EQ(Thrown(), c.thrown) << Show(c.wanted);
        EXPECT_EQ(Elements(a), c.left) << Show(c.wanted);
    }
}

// The elements unshift puts first are written and moved as any other: an assignment to one replaces it, and a
// shift after the unshift moves the old elements back down over it.
TEST_F(ArrayBuiltins, ElementsPutFirstByUnshiftTakeLaterWrites)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    EXPECT_EQ(Call(JS_Array_unshift, a, {Real(5), Real(6)}).val, 4);
    EXPECT_EQ(JS_ElementStore(a)->m_pSlots[0].flags, JS_ATTR_HIDDEN);
    RValue seven = Real(7);
    JS_Put(a, &seven, "1", false);
    EXPECT_EQ(Elements(a), (Strings{"5", "7", "1", "2"}));
    EXPECT_EQ(Call(JS_Array_shift, a).val, 5);
    EXPECT_EQ(Elements(a), (Strings{"7", "1", "2"}));
}

// Whatever place a sort moves a value to, the element there takes a later write: the undefined elements made
// before a written index, and holes, lent their empty flags to what was sorted into them and left it read-only.
TEST_F(ArrayBuiltins, ElementsSortedIntoFillersAndHolesTakeLaterWrites)
{
    RValue one = Real(1);
    ZVObjectBase* filled = ArrayOf({});
    JS_Put(filled, &one, "3", false);
    Call(JS_Array_sort, filled);
    ZVObjectBase* holed = ArrayOf({Hole(), Hole(), Real(3)});
    Call(JS_Array_sort, holed, {Function(Descending)});
    const struct
    {
        const char* label;
        ZVObjectBase* array;
        const char* index;
        Strings sorted, written;
    } cases[] = {
        {"undefined elements before a write", filled, "0", {"1", "undefined", "undefined", "undefined"},
         {"9", "undefined", "undefined", "undefined"}},
        {"holes", holed, "0", {"3", "<hole>", "<hole>"}, {"9", "<hole>", "<hole>"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Elements(c.array), c.sorted) << c.label;
        RValue nine = Real(9);
        JS_Put(c.array, &nine, c.index, false);
        EXPECT_EQ(Elements(c.array), c.written) << c.label;
    }
}

namespace
{
// Counts the calls that were given a hole or an undefined value.
int s_EmptyCompared = 0;
void Ascending(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    for (int32_t i = 0; i < 2; ++i)
        if (arguments[i].Kind() == VALUE_UNSET || arguments[i].Kind() == VALUE_UNDEFINED) ++s_EmptyCompared;
    JS_SetReal(result, arguments[0].val - arguments[1].val);
}
} // namespace

// A sort compares values only: the undefined elements follow them and the holes come last, and a comparison
// function is never given either, where a hole was compared as a text (sorted before the letters) and handed
// to the function as a value that code cannot read.
TEST_F(ArrayBuiltins, SortPutsUndefinedAndThenHolesLastWithoutComparingThem)
{
    ZVObjectBase* texts = ArrayOf({Str("b"), Hole(), Undef(), Str("a"), Hole(), Str("Z")});
    Call(JS_Array_sort, texts);
    EXPECT_EQ(Elements(texts), (Strings{"Z", "a", "b", "undefined", "<hole>", "<hole>"}));

    s_EmptyCompared = 0;
    ZVObjectBase* numbers = ArrayOf({Real(3), Hole(), Real(1), Undef(), Real(2)});
    Call(JS_Array_sort, numbers, {Function(Ascending)});
    EXPECT_EQ(Elements(numbers), (Strings{"1", "2", "3", "undefined", "<hole>"}));
    EXPECT_EQ(s_EmptyCompared, 0);
    EXPECT_EQ(Length(numbers), 5);
}

// A sealed or frozen array keeps its elements through a shorter length, an unshift and (frozen) a sort: its
// elements cannot be deleted, a frozen one's cannot be written, and neither takes new ones.
TEST_F(ArrayBuiltins, SealedAndFrozenArraysKeepTheirElements)
{
    RValue zero = Real(0);
    const struct
    {
        const char* label;
        std::function<void(ZVObjectBase*)> change;
        Strings sealed, frozen;
    } cases[] = {
        {"length = 0", [&](ZVObjectBase* a) { JS_Put(a, &zero, "length", false); }, {"3", "1", "2"}, {"3", "1", "2"}},
        {"unshift", [&](ZVObjectBase* a) { Call(JS_Array_unshift, a, {Real(7)}); }, {"3", "1", "2"}, {"3", "1", "2"}},
        {"sort", [&](ZVObjectBase* a) { Call(JS_Array_sort, a); }, {"1", "2", "3"}, {"3", "1", "2"}},
    };
    for (const auto& c : cases)
        for (JS_Native restrict : {JS_Object_seal, JS_Object_freeze})
        {
            ZVObjectBase* a = ArrayOf({Real(3), Real(1), Real(2)});
            Call(restrict, nullptr, {Object(a)});
            c.change(a);
            const char* how = restrict == JS_Object_seal ? " sealed" : " frozen";
            EXPECT_EQ(Thrown(), "") << c.label << how;
            EXPECT_EQ(Elements(a), restrict == JS_Object_seal ? c.sealed : c.frozen) << c.label << how;
            EXPECT_EQ(Get(a, "length"), "real 3") << c.label << how;
        }
}

// A sealed or frozen array's elements cannot be deleted: pop and shift stop at the element they cannot take away
// with the strict delete's TypeError and leave the length, and a plain delete answers false, where each of them
// wiped the element to undefined.
TEST_F(ArrayBuiltins, ASealedOrFrozenArraysElementsCannotBeDeleted)
{
    const std::string refused = "TypeError: Trying to delete a non-configurable variable in a strict mode script.";
    const struct
    {
        const char* label;
        JS_Native restrict;
        std::function<void(ZVObjectBase*)> change;
        std::string thrown;
    } cases[] = {
        {"pop sealed", JS_Object_seal, [&](ZVObjectBase* a) { Call(JS_Array_pop, a); }, refused},
        {"pop frozen", JS_Object_freeze, [&](ZVObjectBase* a) { Call(JS_Array_pop, a); }, refused},
        {"shift frozen", JS_Object_freeze, [&](ZVObjectBase* a) { Call(JS_Array_shift, a); }, refused},
        {"splice frozen", JS_Object_freeze, [&](ZVObjectBase* a) { Call(JS_Array_splice, a, {Real(0), Real(1)}); },
         refused},
        {"delete sealed", JS_Object_seal,
         [&](ZVObjectBase* a)
         {
             RValue answer;
             RValue_SetUndefined(&answer);
             JS_DefaultDelete(a, &answer, "0", false);
             EXPECT_EQ(Show(answer), "bool 0");
         },
         ""},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* a = ArrayOf({Real(3), Real(1), Real(2)});
        Call(c.restrict, nullptr, {Object(a)});
        c.change(a);
        EXPECT_EQ(Thrown(), c.thrown) << c.label;
        EXPECT_EQ(Elements(a), (Strings{"3", "1", "2"})) << c.label;
        EXPECT_EQ(Get(a, "length"), "real 3") << c.label;
    }
    // An element that is not sealed is deleted as before, and so is an arguments object's element that a write
    // left without attributes, as the variable store's writes do.
    ZVObjectBase* open = ArrayOf({Real(3), Real(1)});
    EXPECT_EQ(Call(JS_Array_pop, open).val, 1);
    EXPECT_EQ(Elements(open), Strings{"3"});
    RValue passed[2] = {Real(3), Real(1)}, arguments;
    RValue_SetUndefined(&arguments);
    JS_CreateArgumentsObject(&arguments, nullptr, 2, passed, true);
    RValue written = Real(4);
    Variable_WriteSlot(&JS_ElementStore(arguments.pObj)->m_pSlots[1], &written, ARRAY_INDEX_NONE);
    EXPECT_EQ(Call(JS_Array_pop, arguments.pObj).val, 4);
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(Get(arguments.pObj, "length"), "real 1");
}

namespace
{
void AnswerEleven(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_SetReal(result, 11);
}
} // namespace

// An element defined with a getter is given to the callbacks of the walks and of reduce, and copied by concat,
// as its getter's answer, as a read of the element gives it, where they were handed the accessor itself, an
// internal object with no prototype or class of its own.
TEST_F(ArrayBuiltins, AGetterElementIsTakenAsItsValue)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    DefineAccessor(a, "0", AnswerEleven);
    ASSERT_EQ(Thrown(), "");
    Call(JS_Array_forEach, a, {Function(Record)});
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0][0], "11");
    EXPECT_EQ(ElementsOfCall(JS_Array_map, a, {Function(Twice)}), (Strings{"22", "4"}));
    EXPECT_EQ(ElementsOfCall(JS_Array_filter, a, {Function(Above1)}), (Strings{"11", "2"}));
    EXPECT_EQ(Call(JS_Array_reduce, a, {Function(Sum)}).val, 112);
    EXPECT_EQ(Call(JS_Array_reduceRight, a, {Function(Sum)}).val, 31);
    // concat copies the getter's answer, not the accessor.
    const RValue joined = Call(JS_Array_concat, a);
    ASSERT_EQ(joined.Kind(), VALUE_OBJECT);
    EXPECT_FALSE(JS_IsAccessorValue(&JS_ElementStore(joined.pObj)->m_pSlots[0]));
    EXPECT_EQ(Elements(joined.pObj), (Strings{"11", "2"}));
}

namespace
{
std::vector<std::string> s_SetterGot;

void RecordSetter(RValue*, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text;
    RValue_SetUndefined(&text);
    if (argumentCount > 0) F_JS_ToString(&text, &arguments[0]);
    s_SetterGot.emplace_back(RValueStringPtr(&text) != nullptr ? RValueStringPtr(&text) : "<none>");
    JS_Release(&text);
}

// Orders by number, and notes each argument that is no number.
void AscendingNumbers(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    for (int32_t i = 0; i < 2; ++i)
        if (arguments[i].Kind() != VALUE_REAL) s_Calls.push_back({"kind " + std::to_string(arguments[i].Kind())});
    JS_SetReal(result, arguments[0].val - arguments[1].val);
}
} // namespace

// sort compares what a getter element answers and gives the sorted value to its setter, as an assignment to
// the element would: the default order stopped with "Could not convert array entry to string", and a
// comparison was handed the accessor itself.
TEST_F(ArrayBuiltins, SortTakesAGetterElementsValueAndGivesItsSetterTheSortedOne)
{
    const struct
    {
        bool custom;
        const char* toSetter;
        Strings rest;
    } cases[] = {{false, "100", {"11", "5"}}, {true, "5", {"11", "100"}}};
    for (const auto& c : cases)
    {
        s_SetterGot.clear();
        s_Calls.clear();
        ZVObjectBase* a = ArrayOf({Real(0), Real(5), Real(100)});
        DefineAccessor(a, "0", AnswerEleven, RecordSetter);
        ASSERT_EQ(Thrown(), "");
        std::vector<RValue> arguments;
        if (c.custom) arguments.push_back(Function(AscendingNumbers));
        const RValue sorted = Call(JS_Array_sort, a, arguments);
        EXPECT_EQ(Thrown(), "") << "custom " << c.custom;
        EXPECT_EQ(sorted.Kind(), VALUE_OBJECT);
        EXPECT_TRUE(s_Calls.empty()) << "the comparison was given " << (s_Calls.empty() ? "" : s_Calls[0][0]);
        EXPECT_EQ(s_SetterGot, Strings{c.toSetter}) << "custom " << c.custom;
        EXPECT_TRUE(JS_IsAccessorValue(&JS_ElementStore(a)->m_pSlots[0])) << "the element stays an accessor";
        EXPECT_EQ((Strings{Get(a, "1"), Get(a, "2")}), (Strings{"real " + c.rest[0], "real " + c.rest[1]}));
    }
}

namespace
{
ZVObjectBase* s_ToFreeze = nullptr;

// Freezes the sorted array at its first comparison and orders by number.
void FreezeThenAscend(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (s_ToFreeze != nullptr)
    {
        RValue array = RuntimeWorld::Object(s_ToFreeze), ignored;
        RValue_SetUndefined(&ignored);
        s_ToFreeze = nullptr;
        JS_Object_freeze(&ignored, nullptr, nullptr, 1, &array);
    }
    JS_SetReal(result, arguments[0].val - arguments[1].val);
}
} // namespace

// A frozen array keeps its length and its order: a push or a longer length added holes to it, and a sort whose
// comparison froze it wrote the sorted values over its read-only elements.
TEST_F(ArrayBuiltins, AFrozenArrayKeepsItsLengthAndOrder)
{
    RValue ten = Real(10);
    const struct
    {
        const char* label;
        bool freezeFirst;
        std::function<void(ZVObjectBase*)> change;
    } cases[] = {
        {"push", true, [&](ZVObjectBase* a) { Call(JS_Array_push, a, {Real(9)}); }},
        {"length = 10", true, [&](ZVObjectBase* a) { JS_Put(a, &ten, "length", false); }},
        {"sort frozen by its comparison", false,
         [&](ZVObjectBase* a)
         {
             s_ToFreeze = a;
             Call(JS_Array_sort, a, {Function(FreezeThenAscend)});
         }},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* a = ArrayOf({Real(3), Real(1), Real(2)});
        if (c.freezeFirst) Call(JS_Object_freeze, nullptr, {Object(a)});
        c.change(a);
        EXPECT_EQ(Thrown(), "") << c.label;
        EXPECT_EQ(Elements(a), (Strings{"3", "1", "2"})) << c.label;
        EXPECT_EQ(Get(a, "length"), "real 3") << c.label;
    }
    // A sealed array's length still grows, as an array that takes no new elements may.
    ZVObjectBase* sealed = ArrayOf({Real(3)});
    Call(JS_Object_seal, nullptr, {Object(sealed)});
    JS_Put(sealed, &ten, "length", false);
    EXPECT_EQ(Get(sealed, "length"), "real 10");
}

namespace
{
ZVObjectBase* s_Shortened = nullptr;

// Cuts the walked array to one element and answers its first argument.
void ShortenAndEcho(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    RValue one = RuntimeWorld::Real(1), ignored;
    RValue_SetUndefined(&ignored);
    JS_Array_SetLength(&ignored, JS_AsSelf(s_Shortened), nullptr, 1, &one);
    JS_CopyValue(result, &arguments[0]);
}
} // namespace

// Elements that a callback takes away by a shorter length are passed over as holes: map's result keeps the
// length the walk began with, holes where the elements went, where it ended at the first missing element.
TEST_F(ArrayBuiltins, MapOverAnArrayItsCallbackShortensKeepsTheLength)
{
    s_Shortened = ArrayOf({Real(1), Real(2), Real(3)});
    EXPECT_EQ(ElementsOfCall(JS_Array_map, s_Shortened, {Function(ShortenAndEcho)}),
              (Strings{"1", "<hole>", "<hole>"}));
}

// An element index past what a store can hold is refused with the length's RangeError, by name or by a real
// key, and leaves nothing behind: it was kept in the store's map, where no read by index found it and every
// write added one more entry.
TEST_F(ArrayBuiltins, AnIndexNoStoreCanHoldIsARangeError)
{
    ZVObjectBase* a = ArrayOf({Real(1)});
    ZVObjectBase* store = JS_ElementStore(a);
    const int32_t entries = store->m_pVariables->m_Count;
    RValue target = Object(a);
    for (const char* name : {"100000000", "3000000000"})
    {
        RValue value = Real(5);
        JS_Put(a, &value, name, false);
        EXPECT_EQ(Thrown(), "RangeError: Invalid array length") << name;
        EXPECT_EQ(Get(a, name), "undefined") << name;
    }
    RValue key = Real(1e9), value = Real(5);
    EXPECT_EQ(JS_PutIndexed(&target, &key, &value), 0);
    EXPECT_EQ(Thrown(), "RangeError: Invalid array length");
    EXPECT_EQ(store->m_pVariables->m_Count, entries);
    EXPECT_EQ(Elements(a), Strings{"1"});
}

namespace
{
// Orders runner arrays after every other value, reals by their number.
void ArraysLast(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const bool a = arguments[0].Kind() == VALUE_ARRAY, b = arguments[1].Kind() == VALUE_ARRAY;
    JS_SetReal(result, a != b ? (a ? 1 : -1) : a ? 0 : arguments[0].val - arguments[1].val);
}

// The element that holds the record, or null.
RValue* ElementHolding(ZVObjectBase* array, const RefArray* record)
{
    ZVObjectBase* store = JS_ElementStore(array);
    for (int32_t i = 0; i < store->m_SlotCount; ++i)
        if (store->m_pSlots[i].Kind() == VALUE_ARRAY && store->m_pSlots[i].pRefArray == record)
            return &store->m_pSlots[i];
    return nullptr;
}
} // namespace

// An element that owns a runner array keeps owning it when its store grows and moves, and when unshift moves
// it up: a write through the element is made in place and seen by the other holder. A sort leaves the array
// owned by an element that holds it or by none, never by the place a sorted copy had.
TEST_F(ArrayBuiltins, AnElementKeepsOwningItsRunnerArrayWhenTheStoreMovesIt)
{
    const struct
    {
        const char* label;
        std::function<void(ZVObjectBase*)> change;
    } cases[] = {
        {"growing",
         [&](ZVObjectBase* a) {
             for (int32_t i = 0; i < 40; ++i)
                 Call(JS_Array_push, a, {Real(i)});
         }},
        {"unshift", [&](ZVObjectBase* a) { Call(JS_Array_unshift, a, {Real(5), Real(6)}); }},
    };
    for (const auto& c : cases)
    {
        RValue other = Fixture::UnownedArray(1);
        RefArray* record = other.pRefArray;
        ZVObjectBase* a = ArrayOf({other, Real(2)});
        ASSERT_EQ(record->pOwner, ElementHolding(a, record)) << c.label;
        c.change(a);
        RValue* element = ElementHolding(a, record);
        ASSERT_NE(element, nullptr) << c.label;
        EXPECT_EQ(record->pOwner, element) << c.label;
        *RValueArrayElementForWrite(element, 0) = Real(2);
        EXPECT_EQ(element->pRefArray, record) << c.label << ": the owner writes in place";
        EXPECT_EQ(RValueArrayRead(&other, 0)->val, 2) << c.label << ": the other holder sees the write";
        RValue_Free(&other);
    }

    // The array has no owner while the store holds it (its owner let it go), so the sort's copies take it.
    RValue other = Fixture::UnownedArray(1);
    RValue owner = Fixture::Undefined();
    RValueAssign(&owner, &other);
    ZVObjectBase* a = ArrayOf({other, Real(3), Real(1), Real(2)});
    RValue_Free(&owner);
    RefArray* record = other.pRefArray;
    ASSERT_EQ(record->pOwner, nullptr);
    Call(JS_Array_sort, a, {Function(ArraysLast)});
    ASSERT_EQ(Elements(a).size(), 4u);
    EXPECT_EQ(ElementHolding(a, record), &JS_ElementStore(a)->m_pSlots[3]);
    EXPECT_TRUE(record->pOwner == nullptr || record->pOwner == ElementHolding(a, record))
        << "the owner is a place that holds the array";
    RValue_Free(&other);
}

namespace
{
ZVObjectBase* s_Growing = nullptr;
int32_t s_GrowingReads = 0;

// A getter element that adds an element to its array at each read (at most 100), and answers 1.
void GrowTheArray(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (s_Growing != nullptr && s_GrowingReads++ < 100)
    {
        RValue seven = RuntimeWorld::Real(7), ignored;
        RValue_SetUndefined(&ignored);
        JS_Array_push(&ignored, JS_AsSelf(s_Growing), JS_AsSelf(s_Growing), 1, &seven);
    }
    JS_SetReal(result, 1);
}
} // namespace

// concat takes the elements an operand has when its turn comes: one a getter adds on the way is not copied,
// where the walk read the count anew at each element, copied the added ones too, and went on without end
// while each added element was itself such a getter.
TEST_F(ArrayBuiltins, ConcatCopiesTheElementsAnOperandHadWhenItsTurnCame)
{
    s_Growing = ArrayOf({Real(0), Real(2)});
    s_GrowingReads = 0;
    DefineAccessor(s_Growing, "0", GrowTheArray);
    ASSERT_EQ(Thrown(), "");
    EXPECT_EQ(ElementsOfCall(JS_Array_concat, s_Growing, {Object(s_Growing)}), (Strings{"1", "2", "1", "2", "7"}));
    s_Growing = nullptr;
}

namespace
{
void RefuseTheWrite(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("the setter refused");
    // As a script's catch around the call would: the exception travels to it.
    g_JSException.handlerFound = true;
}
} // namespace

// push, splice and reverse end at a write that throws (an element's setter), as the other generic methods end
// at a delete or read that throws: the elements after it and the new length are not written, where push went
// on to write them and answered the new length, splice wrote the rest of its items and reverse the other
// element of the pair.
TEST_F(ArrayBuiltins, PushSpliceAndReverseEndAtAWriteThatThrows)
{
    const struct
    {
        const char* label;
        bool arrayLike;
        const char* refusing;
        JS_Native method;
        std::vector<RValue> arguments;
        const char* length;
        const char* after; // the element named in "afterName" after the call
        const char* afterName;
    } cases[] = {
        {"push", true, "3", JS_Array_push, {Real(10), Real(11)}, "real 3", "unset", "4"},
        {"splice", false, "1", JS_Array_splice, {Real(1), Real(0), Real(10), Real(11)}, "real 5", "real 2", "2"},
        {"reverse", false, "2", JS_Array_reverse, {}, "real 3", "real 0", "0"},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* a = c.arrayLike ? Make(JS_StandardObjectInit) : ArrayOf({Real(0), Real(1), Real(2)});
        if (c.arrayLike) a->AddRealProperty("length", 3, JS_ATTR_ALL);
        RValue descriptor;
        RValue_SetUndefined(&descriptor);
        JS_StandardObjectInit(&descriptor, nullptr, nullptr, 0, nullptr);
        RValue setter = Function(RefuseTheWrite);
        JS_Put(descriptor.pObj, &setter, "set", false);
        Call(JS_Object_defineProperty, nullptr, {Object(a), Str(c.refusing), Hold(descriptor)});
        ASSERT_EQ(Thrown(), "") << c.label;
        Call(c.method, a, c.arguments);
        EXPECT_EQ(Thrown(), "TypeError: the setter refused") << c.label;
        EXPECT_EQ(Get(a, "length"), c.length) << c.label;
        EXPECT_EQ(Get(a, c.afterName), c.after) << c.label;
    }
}

// sort orders the arguments object of a function called with fewer arguments than it declares: the undefined
// places kept for the parameters not passed were taken for a frozen object's elements, and nothing moved. A
// frozen arguments object still keeps its order.
TEST_F(ArrayBuiltins, SortOrdersAnArgumentsObjectWithPlacesForParametersNotPassed)
{
    for (bool frozen : {false, true})
    {
        RValue passed[2] = {Real(3), Real(1)};
        RValue made;
        RValue_SetUndefined(&made);
        JS_CreateArgumentsObject(&made, JS_NewNativeFunction(Twice, 3, false), 2, passed, false);
        if (frozen) Call(JS_Object_freeze, nullptr, {made});
        Call(JS_Array_sort, made.pObj);
        EXPECT_EQ(Thrown(), "");
        EXPECT_EQ((Strings{Get(made.pObj, "0"), Get(made.pObj, "1")}),
                  frozen ? (Strings{"real 3", "real 1"}) : (Strings{"real 1", "real 3"}))
            << "frozen " << frozen;
    }
}

// The walks over an arguments object end at its length: the undefined places kept past it for the parameters
// not passed are no elements, where forEach visited them, map answered one element more and reduceRight began
// from such a place.
TEST_F(ArrayBuiltins, WalksOverAnArgumentsObjectEndAtItsLength)
{
    RValue passed[2] = {Real(3), Real(1)};
    RValue made;
    RValue_SetUndefined(&made);
    JS_CreateArgumentsObject(&made, JS_NewNativeFunction(Twice, 3, false), 2, passed, false);
    Call(JS_Array_forEach, made.pObj, {Function(Record)});
    EXPECT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(ElementsOfCall(JS_Array_map, made.pObj, {Function(Twice)}), (Strings{"6", "2"}));
    EXPECT_EQ(Call(JS_Array_reduceRight, made.pObj, {Function(Sum)}).val, 13);
    EXPECT_EQ(Call(JS_Array_reduce, made.pObj, {Function(Sum)}).val, 31);
    EXPECT_EQ(Thrown(), "");
}

// reduce and reduceRight without an initial value start from the first element present, passing over the holes
// before it, where the hole itself was the accumulator: the callback was handed an unset value and a sum of
// [ , 8] answered NaN. An array of holes only is as empty.
TEST_F(ArrayBuiltins, ReduceWithoutAnInitialValueStartsFromTheFirstElementPresent)
{
    ZVObjectBase* a = ArrayOf({Hole(), Real(8), Real(2), Hole()});
    EXPECT_EQ(Call(JS_Array_reduce, a, {Function(Sum)}).val, 82);
    EXPECT_EQ(Call(JS_Array_reduceRight, a, {Function(Sum)}).val, 28);
    Call(JS_Array_reduce, a, {Function(Record)});
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0], (Strings{"8", "2", "2", "<object>"}));
    EXPECT_EQ(Thrown(), "");
    for (JS_Native reduce : {JS_Array_reduce, JS_Array_reduceRight})
    {
        EXPECT_EQ(Show(Call(reduce, ArrayOf({Hole(), Hole()}), {Function(Sum)})), "undefined");
        EXPECT_EQ(Thrown(), "TypeError: Reduce of empty array with no initial value");
    }
}

namespace
{
ZVObjectBase* s_FreezeInValueOf = nullptr;

// A valueOf that freezes the array and answers 5.
void FreezeAndAnswerFive(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue frozen, target;
    RValue_SetUndefined(&frozen);
    RValue_SetUndefined(&target);
    JS_SetObject(&target, s_FreezeInValueOf);
    JS_Object_freeze(&frozen, nullptr, nullptr, 1, &target);
    JS_SetReal(result, 5);
}

RValue ArrayBuiltins::NumberThatFreezes(ZVObjectBase* array)
{
    s_FreezeInValueOf = array;
    RValue number;
    RValue_SetUndefined(&number);
    JS_StandardObjectInit(&number, nullptr, nullptr, 0, nullptr);
    RValue valueOf = Function(FreezeAndAnswerFive);
    JS_Put(number.pObj, &valueOf, "valueOf", false);
    return number;
}
} // namespace

// indexOf and lastIndexOf compare what a getter element answers, as every other read of the element gives;
// the accessor itself matched nothing. Holes still match no undefined.
TEST_F(ArrayBuiltins, SearchesFindWhatAGetterElementAnswers)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    DefineAccessor(a, "0", AnswerEleven);
    EXPECT_EQ(Call(JS_Array_indexOf, a, {Real(11)}).val, 0);
    EXPECT_EQ(Call(JS_Array_lastIndexOf, a, {Real(11)}).val, 0);
    ZVObjectBase* holes = ArrayOf({Hole(), Real(1)});
    EXPECT_EQ(Call(JS_Array_indexOf, holes, {Undef()}).val, -1);
    EXPECT_EQ(Call(JS_Array_lastIndexOf, holes, {Undef()}).val, -1);
}

// The length asked for is read first and the read-only length looked at after: a valueOf that freezes the
// array leaves its length as it was, where the array grew after it was frozen.
TEST_F(ArrayBuiltins, ALengthWhoseValueOfFreezesTheArrayLeavesItAsItWas)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    RValue number = NumberThatFreezes(a);
    JS_Put(a, &number, "length", false);
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(Get(a, "length"), "real 2");
    EXPECT_EQ(Elements(a), (Strings{"1", "2"}));
    JS_Release(&number);
}

// The undefined places an arguments object keeps for parameters not passed are no elements to the store's own
// methods either: indexOf(undefined) found one past the length, and unshift counted it into its answer and
// left the length as it was, so that a walk after it missed the last element.
TEST_F(ArrayBuiltins, StoreSearchesAndUnshiftOfAnArgumentsObjectKeepToItsLength)
{
    RValue passed[2] = {Real(3), Real(1)};
    RValue made;
    RValue_SetUndefined(&made);
    JS_CreateArgumentsObject(&made, JS_NewNativeFunction(Twice, 3, false), 2, passed, false);
    EXPECT_EQ(Call(JS_Array_indexOf, made.pObj, {Undef()}).val, -1);
    EXPECT_EQ(Call(JS_Array_lastIndexOf, made.pObj, {Undef()}).val, -1);
    EXPECT_EQ(Call(JS_Array_unshift, made.pObj, {Real(0)}).val, 3);
    EXPECT_EQ(Get(made.pObj, "length"), "real 3");
    Call(JS_Array_forEach, made.pObj, {Function(Record)});
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[0][0] + s_Calls[1][0] + s_Calls[2][0], "031");
    EXPECT_EQ(Thrown(), "");
}

// The empty name is no index name: an array's "" is a property beside the elements, where writing it wrote
// over element 0.
TEST_F(ArrayBuiltins, TheEmptyNameIsAPropertyBesideTheElements)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    RValue five = Real(5);
    JS_Put(a, &five, "", false);
    EXPECT_EQ(Elements(a), (Strings{"1", "2"}));
    EXPECT_EQ(Get(a, ""), "real 5");
    RValue target = Object(a), key = Str(""), out;
    RValue_SetUndefined(&out);
    JS_GetIndexed(&target, &key, &out);
    EXPECT_EQ(Show(out), "real 5");
}

// So does a definition of the length: the freeze stands, where the length's old attributes made it writable
// again and the frozen array then took a longer length and a push.
TEST_F(ArrayBuiltins, ALengthDefinedWithAValueOfThatFreezesTheArrayStaysFrozen)
{
    ZVObjectBase* a = ArrayOf({Real(1), Real(2)});
    RValue number = NumberThatFreezes(a);
    RValue descriptor;
    RValue_SetUndefined(&descriptor);
    JS_StandardObjectInit(&descriptor, nullptr, nullptr, 0, nullptr);
    JS_Put(descriptor.pObj, &number, "value", false);
    RValue yes;
    RValue_SetUndefined(&yes);
    JS_SetBoolean(&yes, true);
    JS_Put(descriptor.pObj, &yes, "writable", false);
    Call(JS_Object_defineProperty, nullptr, {Object(a), Str("length"), Hold(descriptor)});
    Thrown();
    EXPECT_EQ(Get(a, "length"), "real 2");
    RValue ten = Real(10);
    JS_Put(a, &ten, "length", false);
    EXPECT_EQ(Get(a, "length"), "real 2");
    Call(JS_Array_push, a, {Real(9)});
    Thrown();
    EXPECT_EQ(Elements(a), (Strings{"1", "2"}));
    EXPECT_EQ(Get(a, "length"), "real 2");
    JS_Release(&number);
}
