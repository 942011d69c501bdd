#include "tests/javascript/ScriptBuiltins.h"

#include "Files/VM/VM_Exec.h"
#include "Files/javascript/JS_Machine.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using ScriptTest::Runtime;
using Strings = std::vector<std::string>;

ZVObjectBase* s_SeenThis = nullptr;
int32_t s_SeenCount = -1;
std::string s_SeenFirst;

void Remember(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    s_SeenThis = JS_SelfObject(self);
    s_SeenCount = argumentCount;
    s_SeenFirst.clear();
    if (argumentCount > 0)
    {
        RValue text;
        RValue_SetUndefined(&text);
        F_JS_ToString(&text, &arguments[0]);
        s_SeenFirst = RValueStringPtr(&text);
        JS_Release(&text);
    }
    JS_SetReal(result, 42);
}

RValue s_SetterValue;

int32_t s_GetterCalls = 0;

void Getter(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_GetterCalls;
    JS_SetReal(result, 11);
}

// A getter that answers a text made for each read, which the reader owns.
void TextGetter(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_GetterCalls;
    ZVCreateString(result, "made for this read");
}

void Setter(RValue*, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    s_SeenThis = JS_SelfObject(self);
    if (argumentCount > 0) s_SetterValue = arguments[0];
}

// The object that a getter of a constructor's prototype answers.
ZVObjectBase* s_PrototypeAnswer = nullptr;

void PrototypeGetter(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_SetObject(result, s_PrototypeAnswer);
}

void PrototypeGetterThrows(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("no prototype");
}

class ObjectBuiltins : public Runtime
{
protected:
    void SetUp() override
    {
        Runtime::SetUp();
        s_SeenThis = nullptr;
        s_SeenCount = -1;
        RValue_SetUndefined(&s_SetterValue);
    }
    ZVObjectBase* Plain() { return Make(JS_StandardObjectInit); }
    ZVObjectBase* Function(JS_Native native) { return JS_NewNativeFunction(native, 0, false); }
    static void Set(ZVObjectBase* object, const char* name, RValue value)
    {
        JS_Put(object, &value, name, false);
    }
    static RValue Get(ZVObjectBase* object, const char* name)
    {
        RValue v;
        JS_Get(object, &v, name);
        return v;
    }
    static RValue Own(ZVObjectBase* object, const char* name)
    {
        RValue v;
        JS_GetOwnProperty(object, &v, name);
        return v;
    }
    // A descriptor object {value: v, writable: w, enumerable: e, configurable: c}.
    ZVObjectBase* Descriptor(RValue value, bool writable, bool enumerable, bool configurable)
    {
        ZVObjectBase* d = Plain();
        Set(d, "value", value);
        RValue truth;
        RValue_SetUndefined(&truth);
        JS_SetBoolean(&truth, writable);
        Set(d, "writable", truth);
        JS_SetBoolean(&truth, enumerable);
        Set(d, "enumerable", truth);
        JS_SetBoolean(&truth, configurable);
        Set(d, "configurable", truth);
        return d;
    }
};
} // namespace

TEST_F(ObjectBuiltins, PutDefinesInheritsAndCallsSetters)
{
    ZVObjectBase* parent = Plain();
    Set(parent, "x", Real(1));
    ZVObjectBase* child = Plain();
    child->AddObjectProperty("[[Prototype]]", parent, 0);
    Set(child, "x", Real(2));
    EXPECT_EQ(Own(child, "x").val, 2);
    EXPECT_EQ(Own(child, "x").flags, JS_ATTR_ALL);
    EXPECT_EQ(Own(parent, "x").val, 1);

    // An accessor on the prototype runs its setter with the assigned-to object as this.
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[1].pObj = Function(Setter);
    pair->m_pSlots[1].kind = VALUE_ACCESSOR;
    parent->AddObjectProperty("y", pair, JS_ATTR_ALL);
    Set(child, "y", Real(5));
    EXPECT_EQ(s_SeenThis, child);
    EXPECT_EQ(s_SetterValue.val, 5);
    EXPECT_EQ(Own(child, "y").Kind(), VALUE_UNSET);

    // Read-only properties ignore the assignment; an undefined one becomes a full property.
    child->AddRealProperty("fixed", 3, JS_ATTR_ENUMERABLE);
    Set(child, "fixed", Real(4));
    EXPECT_EQ(Own(child, "fixed").val, 3);
    RValue undefined = Undef();
    child->AddRValueProperty("u", &undefined, 0);
    Set(child, "u", Real(6));
    EXPECT_EQ(Own(child, "u").flags, JS_ATTR_ALL);
}

TEST_F(ObjectBuiltins, FunctionPrototypeMethods)
{
    ZVObjectBase* f = Function(Remember);
    EXPECT_EQ(TextOfCall(JS_FunctionPrototype_toString, f), "function () {}");
    Call(JS_FunctionPrototype_toString, Plain());
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");

    ZVObjectBase* target = Plain();
    EXPECT_EQ(Call(JS_FunctionPrototype_call, f, {Object(target), Str("a"), Real(2)}).val, 42);
    EXPECT_EQ(s_SeenThis, target);
    EXPECT_EQ(s_SeenCount, 2);
    EXPECT_EQ(s_SeenFirst, "a");
    Call(JS_FunctionPrototype_call, f);
    EXPECT_EQ(s_SeenThis, g_pScopeHead);
    EXPECT_EQ(s_SeenCount, 0);

    ZVObjectBase* like = Plain();
    Set(like, "length", Real(2));
    Set(like, "0", Str("first"));
    Set(like, "1", Real(7));
    Call(JS_FunctionPrototype_apply, f, {Object(target), Object(like)});
    EXPECT_EQ(s_SeenCount, 2);
    EXPECT_EQ(s_SeenFirst, "first");
    Call(JS_FunctionPrototype_apply, f, {RValue{.val = 0, .flags = 0, .kind = VALUE_NULL}, Undef()});
    EXPECT_EQ(s_SeenThis, g_pScopeHead);
    EXPECT_EQ(s_SeenCount, 0);
    Call(JS_FunctionPrototype_apply, f, {Object(target), Real(3)});
    EXPECT_EQ(Thrown(), "TypeError: Second argument to Function.prototype.apply is not an object");
    Call(JS_FunctionPrototype_apply, Plain(), {});
    EXPECT_EQ(Thrown(), "TypeError: Using Function.prototype.apply on a non-callable object");
    Call(JS_FunctionPrototype_call, Plain(), {});
    EXPECT_EQ(Thrown(), "TypeError: Using Function.prototype.call on a non-callable object");
}

TEST_F(ObjectBuiltins, ObjectCalledAndConstructed)
{
    ZVObjectBase* o = Plain();
    EXPECT_EQ(Call(JS_Object_Construct, nullptr, {Object(o)}).pObj, o);
    EXPECT_TRUE(JS_HasClass(Call(JS_Object_Construct, nullptr, {Real(5)}).pObj, "Number"));
    EXPECT_TRUE(JS_HasClass(Call(JS_Object_Construct, nullptr, {Undef()}).pObj, "Object"));
    EXPECT_TRUE(JS_HasClass(Call(JS_Object_Call, nullptr, {Str("s")}).pObj, "String"));
    const RValue made = Call(JS_Object_Call, nullptr, {RValue{.val = 0, .flags = 0, .kind = VALUE_NULL}});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_TRUE(JS_HasClass(made.pObj, "Object"));
}

TEST_F(ObjectBuiltins, KeysNamesAndPrototypes)
{
    ZVObjectBase* o = Plain();
    Set(o, "a", Real(1));
    o->AddRealProperty("hidden", 2, JS_ATTR_HIDDEN);
    const RValue keys = Call(JS_Object_keys, nullptr, {Object(o)});
    EXPECT_EQ(Elements(keys.pObj), Strings{"a"});
    Strings names = Elements(Call(JS_Object_getOwnPropertyNames, nullptr, {Object(o)}).pObj);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"a", "hidden"}));
    EXPECT_EQ(Call(JS_Object_getPrototypeOf, nullptr, {Object(o)}).pObj, g_JSPrototypes.object);
    Call(JS_Object_keys, nullptr, {Real(1)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");

    ZVObjectBase* definitions = Plain();
    Set(definitions, "v", Object(Descriptor(Real(9), false, true, false)));
    const RValue created = Call(JS_Object_create, nullptr, {Object(o), Object(definitions)});
    EXPECT_EQ(Call(JS_Object_getPrototypeOf, nullptr, {created}).pObj, o);
    EXPECT_EQ(Own(created.pObj, "v").val, 9);
    EXPECT_EQ(Own(created.pObj, "v").flags, JS_ATTR_ENUMERABLE);
    EXPECT_EQ(Own(o, "v").Kind(), VALUE_UNSET);
    const RValue orphan = Call(JS_Object_create, nullptr, {RValue{.val = 0, .flags = 0, .kind = VALUE_NULL}});
    EXPECT_EQ(Get(orphan.pObj, "toString").Kind(), VALUE_UNSET);
    Call(JS_Object_create, nullptr, {Real(1)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(ObjectBuiltins, DefineAndDescribe)
{
    ZVObjectBase* o = Plain();
    EXPECT_EQ(Call(JS_Object_defineProperty, nullptr, {Object(o), Str("p"), Object(Descriptor(Real(3), true, false, true))}).pObj,
              o);
    EXPECT_EQ(Own(o, "p").flags, FLAG_WRITABLE | FLAG_CONFIGURABLE);
    const RValue described = Call(JS_Object_getOwnPropertyDescriptor, nullptr, {Object(o), Str("p")});
    ASSERT_EQ(described.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(described.pObj, "value").val, 3);
    EXPECT_EQ(Call(JS_Object_getOwnPropertyDescriptor, nullptr, {Object(o), Str("missing")}).Kind(), VALUE_UNDEFINED);

    ZVObjectBase* many = Plain();
    Set(many, "x", Object(Descriptor(Real(1), true, true, true)));
    Set(many, "y", Object(Descriptor(Real(2), false, false, false)));
    Call(JS_Object_defineProperties, nullptr, {Object(o), Object(many)});
    EXPECT_EQ(Own(o, "x").val, 1);
    EXPECT_EQ(Own(o, "y").flags, 0u);
    Call(JS_Object_defineProperties, nullptr, {Object(o), Real(1)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(ObjectBuiltins, SealFreezeAndExtensibility)
{
    ZVObjectBase* o = Plain();
    Set(o, "a", Real(1));
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Object(o)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(o)}).val, 0.0);
    Call(JS_Object_freeze, nullptr, {Object(o)});
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Object(o)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(o)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Object(o)}).val, 0.0);
    Set(o, "a", Real(2));
    Set(o, "b", Real(3));
    EXPECT_EQ(Own(o, "a").val, 1);
    EXPECT_EQ(Own(o, "b").Kind(), VALUE_UNSET);

    ZVObjectBase* sealed = Plain();
    Set(sealed, "a", Real(1));
    Call(JS_Object_seal, nullptr, {Object(sealed)});
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(sealed)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Object(sealed)}).val, 0.0);
    Set(sealed, "a", Real(5));
    EXPECT_EQ(Own(sealed, "a").val, 5);

    ZVObjectBase* loose = Plain();
    loose->AddRealProperty("c", 1, FLAG_CONFIGURABLE);
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(loose)}).val, 0.0);
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Object(loose)}).val, 0.0);
    Call(JS_Object_preventExtensions, nullptr, {Object(loose)});
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Object(loose)}).val, 0.0);
}

TEST_F(ObjectBuiltins, FreezingAnObjectWithAccessorsKeepsThemAndRunsNoGetter)
{
    ZVObjectBase* o = Plain();
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = Function(Getter);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    o->AddObjectProperty("g", pair, JS_ATTR_ALL);
    Set(o, "a", Real(1));
    s_GetterCalls = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        Call(JS_Object_freeze, nullptr, {Object(o)});
        EXPECT_FALSE(m_errors.Raised()) << "pass " << pass << ": " << m_errors.Report();
        EXPECT_EQ(Thrown(), "") << "pass " << pass;
    }
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Object(o)}).val, 1.0);
    EXPECT_EQ(s_GetterCalls, 0);
    RValue raw;
    JS_GetOwnPropertyRaw(o, &raw, "g");
    ASSERT_TRUE(JS_IsAccessorValue(&raw)) << "the accessor stays an accessor";
    EXPECT_EQ(raw.pObj, pair);
    EXPECT_EQ(raw.flags, uint32_t(FLAG_ENUMERABLE));
}

TEST_F(ObjectBuiltins, ToLocaleStringCallsToString)
{
    EXPECT_EQ(TextOfCall(JS_Object_toLocaleString, Plain()), "[object Object]");
    ZVObjectBase* bare = Plain();
    bare->AddNullProperty("[[Prototype]]", 0);
    Call(JS_Object_toLocaleString, bare);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(ObjectBuiltins, AccessorsAreDescribedWithoutRunningTheirGetters)
{
    ZVObjectBase* o = Plain();
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = Function(Getter);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    o->AddObjectProperty("g", pair, JS_ATTR_ALL);
    s_GetterCalls = 0;
    const RValue described = Call(JS_Object_getOwnPropertyDescriptor, nullptr, {Object(o), Str("g")});
    ASSERT_EQ(described.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Show(Get(described.pObj, "get")), "function");
    EXPECT_EQ(s_GetterCalls, 0);
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(o)}).val, 0.0);
    EXPECT_EQ(s_GetterCalls, 0);
}

// The this value of call and apply: an object as it is, a primitive as its wrapper object, undefined and null
// as the scope head.
TEST_F(ObjectBuiltins, CallAndApplyMakeTheirThisValue)
{
    ZVObjectBase* f = Function(Remember);
    ZVObjectBase* target = Plain();
    const struct
    {
        const char* label;
        RValue thisArgument;
        const char* thisClass; // null: the object itself or the scope head, as below
        ZVObjectBase* expected;
    } cases[] = {
        {"an object", Object(target), nullptr, target},
        {"undefined", Undef(), nullptr, g_pScopeHead},
        {"null", RValue{.val = 0, .flags = 0, .kind = VALUE_NULL}, nullptr, g_pScopeHead},
        {"a number", Real(5), "Number", nullptr},
        {"a string", Str("s"), "String", nullptr},
    };
    for (JS_Native method : {JS_FunctionPrototype_call, JS_FunctionPrototype_apply})
    {
        for (const auto& c : cases)
        {
            s_SeenThis = nullptr;
            Call(method, f, {c.thisArgument});
            EXPECT_EQ(Thrown(), "") << c.label;
            ASSERT_NE(s_SeenThis, nullptr) << c.label;
            if (c.thisClass != nullptr)
                EXPECT_TRUE(JS_HasClass(s_SeenThis, c.thisClass)) << c.label;
            else
                EXPECT_EQ(s_SeenThis, c.expected) << c.label;
        }
    }
    // apply passes as many arguments as the length says, missing ones included.
    ZVObjectBase* gappy = Plain();
    Set(gappy, "length", Real(3));
    Set(gappy, "2", Str("last"));
    Call(JS_FunctionPrototype_apply, f, {Object(target), Object(gappy)});
    EXPECT_EQ(s_SeenCount, 3);
    ZVObjectBase* array = Make(JS_Array_Construct, {Str("a"), Str("b")});
    Call(JS_FunctionPrototype_apply, f, {Object(target), Object(array)});
    EXPECT_EQ(s_SeenCount, 2);
    EXPECT_EQ(s_SeenFirst, "a");

    // A length past what a call takes is refused, where the function was called with only the first 65,536.
    const struct
    {
        double length;
        int32_t seen;
        const char* thrown;
    } lengths[] = {
        {65536, 65536, ""},
        {65537, -1, "RangeError: Function.prototype.apply : too many arguments"},
        {INFINITY, -1, "RangeError: Function.prototype.apply : too many arguments"},
        {NAN, 0, ""},
    };
    for (const auto& c : lengths)
    {
        ZVObjectBase* arrayLike = Plain();
        Set(arrayLike, "length", Real(c.length));
        s_SeenCount = -1;
        Call(JS_FunctionPrototype_apply, f, {Object(target), Object(arrayLike)});
        EXPECT_EQ(Thrown(), c.thrown) << c.length;
        EXPECT_EQ(s_SeenCount, c.seen) << c.length;
    }
}

// defineProperties converts every descriptor before it defines anything; a definition that is refused stops
// the rest, keeping those before it.
TEST_F(ObjectBuiltins, DefinePropertiesIsAllOrNothingOnlyForBadDescriptors)
{
    ZVObjectBase* badDescriptor = Plain();
    Set(badDescriptor, "a", Object(Descriptor(Real(1), true, true, true)));
    Set(badDescriptor, "b", Real(2)); // not a descriptor object
    ZVObjectBase* o = Plain();
    Call(JS_Object_defineProperties, nullptr, {Object(o), Object(badDescriptor)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    EXPECT_EQ(Own(o, "a").Kind(), VALUE_UNSET) << "nothing is defined";

    ZVObjectBase* fixed = Plain();
    fixed->AddRealProperty("b", 5, 0);
    ZVObjectBase* refused = Plain();
    Set(refused, "a", Object(Descriptor(Real(1), true, true, true)));
    Set(refused, "b", Object(Descriptor(Real(2), true, true, true)));
    Call(JS_Object_defineProperties, nullptr, {Object(fixed), Object(refused)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    EXPECT_EQ(Own(fixed, "b").val, 5) << "the read-only property keeps its value";
    // Definitions go in the order the descriptors' names are listed: one listed before the refusal stays.
    const Strings order = Elements(Call(JS_Object_keys, nullptr, {Object(refused)}).pObj);
    const bool aFirst = order == Strings{"a", "b"};
    EXPECT_EQ(Own(fixed, "a").Kind() == VALUE_UNSET, !aFirst);

    // Object.defineProperty refuses the same way and names no property.
    Call(JS_Object_defineProperty, nullptr, {Object(fixed), Str("b"), Object(Descriptor(Real(3), true, true, true))});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    Call(JS_Object_defineProperty, nullptr, {Object(fixed), Str("c"), Real(3)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    EXPECT_EQ(Own(fixed, "c").Kind(), VALUE_UNSET);
}

// Every Object function that needs an object refuses anything else the same way.
TEST_F(ObjectBuiltins, ObjectFunctionsRefuseNonObjects)
{
    const JS_Native functions[] = {JS_Object_getPrototypeOf, JS_Object_getOwnPropertyDescriptor,
                                   JS_Object_getOwnPropertyNames, JS_Object_keys, JS_Object_defineProperty,
                                   JS_Object_defineProperties, JS_Object_seal, JS_Object_freeze,
                                   JS_Object_preventExtensions, JS_Object_isSealed, JS_Object_isFrozen,
                                   JS_Object_isExtensible};
    for (JS_Native function : functions)
    {
        for (const std::vector<RValue>& arguments : {std::vector<RValue>{}, std::vector<RValue>{Str("o")},
                                                     std::vector<RValue>{Undef()}})
        {
            const RValue r = Call(function, nullptr, arguments);
            EXPECT_EQ(Thrown(), "TypeError: NoMessage");
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
        }
    }
    // An object that lost its extensibility flag is a broken object, reported as such.
    ZVObjectBase* broken = Plain();
    RValue unset = Undef();
    unset.kind = VALUE_UNSET;
    broken->AddRValueProperty("[[Extensible]]", &unset, 0);
    const RValue r = Call(JS_Object_isExtensible, nullptr, {Object(broken)});
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(m_errors.Reported("Object is missing [[Extensible]] this should not happen")) << m_errors.Report();
    m_errors.Reset();
}

// An assignment to an element an array already has keeps the element's attributes.
TEST_F(ObjectBuiltins, PutOnAnArrayElementKeepsItsAttributes)
{
    ZVObjectBase* array = Make(JS_Array_Construct, {Real(1), Real(2)});
    Set(array, "1", Real(7));
    EXPECT_EQ(Elements(array), (Strings{"1", "7"}));
    EXPECT_EQ(JS_ElementStore(array)->m_pSlots[1].flags, JS_ATTR_HIDDEN);
    Set(array, "3", Real(9));
    RValue length;
    JS_Get(array, &length, "length");
    EXPECT_EQ(length.val, 4);

    // A literal's element stays enumerable and a sealed one sealed, where the store's write made both
    // configurable and writable only: the written element left Object.keys and the sealed array was open again.
    RValue items[2] = {Real(1), Real(2)};
    RValue literal;
    RValue_SetUndefined(&literal);
    JS_NewArray(&literal, nullptr, nullptr, 2, items);
    Set(Hold(literal).pObj, "0", Real(5));
    EXPECT_EQ(Elements(Call(JS_Object_keys, nullptr, {literal}).pObj), (Strings{"0", "1"}));
    ZVObjectBase* sealed = Make(JS_Array_Construct, {Real(1), Real(2)});
    Call(JS_Object_seal, nullptr, {Object(sealed)});
    Set(sealed, "0", Real(5));
    EXPECT_EQ(Elements(sealed), (Strings{"5", "2"}));
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(sealed)}).val, 1.0);
}

// Object.defineProperty keeps a sealed or frozen array as it is: no element is added, a frozen one keeps its
// value and a sealed one its attributes, where each definition wrote or added the element and grew the length.
TEST_F(ObjectBuiltins, DefiningElementsOfASealedOrFrozenArrayKeepsItSo)
{
    const struct
    {
        const char* label;
        JS_Native restrict;
        const char* index;
        double value;
        std::string thrown;
        Strings elements;
    } cases[] = {
        {"frozen element", JS_Object_freeze, "0", 9, "TypeError: NoMessage", {"3", "1", "2"}},
        {"frozen element, same value", JS_Object_freeze, "0", 3, "", {"3", "1", "2"}},
        {"frozen, new element", JS_Object_freeze, "5", 9, "TypeError: NoMessage", {"3", "1", "2"}},
        {"sealed element", JS_Object_seal, "0", 9, "", {"9", "1", "2"}},
        {"sealed, new element", JS_Object_seal, "3", 9, "TypeError: NoMessage", {"3", "1", "2"}},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* array = Make(JS_Array_Construct, {Real(3), Real(1), Real(2)});
        Call(c.restrict, nullptr, {Object(array)});
        Call(JS_Object_defineProperty, nullptr,
             {Object(array), Str(c.index), Object(Descriptor(Real(c.value), true, false, false))});
        EXPECT_EQ(Thrown(), c.thrown) << c.label;
        EXPECT_EQ(Elements(array), c.elements) << c.label;
        EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(array)}).val, 1.0) << c.label;
    }
}

// An array's length stands for its element count. Object.defineProperty of it gives that count a new value and
// the length new attributes, where the descriptor took the length's place: {value: 1} left three elements
// behind a length of 1, so a push wrote over the second, and {writable: false} made the length undefined, so a
// push wrote over the first. A read-only length takes no element past it; an accessor cannot replace it.
TEST_F(ObjectBuiltins, DefiningAnArraysLengthKeepsItTheElementCount)
{
    ZVObjectBase* writable = Plain();
    RValue truth;
    RValue_SetUndefined(&truth);
    JS_SetBoolean(&truth, true);
    Set(writable, "value", Real(1));
    Set(writable, "writable", truth);
    ZVObjectBase* valueOnly = Plain();
    Set(valueOnly, "value", Real(1));
    ZVObjectBase* readOnly = Plain();
    JS_SetBoolean(&truth, false);
    Set(readOnly, "writable", truth);
    ZVObjectBase* getter = Plain();
    Set(getter, "get", Object(Function(Getter)));
    const struct
    {
        const char* label;
        ZVObjectBase* descriptor;
        std::string thrown;
        Strings defined;
        Strings pushed;
    } cases[] = {
        {"a writable value", writable, "", {"3"}, {"3", "7"}},
        {"a value, writable left out", valueOnly, "", {"3"}, {"3"}},
        {"read-only, no value", readOnly, "", {"3", "1", "2"}, {"3", "1", "2"}},
        {"an accessor", getter, "TypeError: NoMessage", {"3", "1", "2"}, {"3", "1", "2", "7"}},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* array = Make(JS_Array_Construct, {Real(3), Real(1), Real(2)});
        Call(JS_Object_defineProperty, nullptr, {Object(array), Str("length"), Object(c.descriptor)});
        EXPECT_EQ(Thrown(), c.thrown) << c.label;
        EXPECT_EQ(Elements(array), c.defined) << c.label;
        EXPECT_EQ(Get(array, "length").val, double(c.defined.size())) << c.label;
        Call(JS_Array_push, array, {Real(7)});
        Thrown();
        EXPECT_EQ(Elements(array), c.pushed) << c.label;
        EXPECT_EQ(Get(array, "length").val, double(c.pushed.size())) << c.label;
        Set(array, "length", Real(0));
        EXPECT_EQ(Elements(array).size(), c.pushed.size() == c.defined.size() ? c.defined.size() : 0) << c.label;
    }

    // The length's own accessors, read back as a descriptor, may be given again with other attributes.
    ZVObjectBase* array = Make(JS_Array_Construct, {Real(3), Real(1)});
    ZVObjectBase* own = Call(JS_Object_getOwnPropertyDescriptor, nullptr, {Object(array), Str("length")}).pObj;
    ASSERT_NE(own, nullptr);
    JS_SetBoolean(&truth, true);
    Set(own, "enumerable", truth);
    Call(JS_Object_defineProperty, nullptr, {Object(array), Str("length"), Object(own)});
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(Call(JS_Object_propertyIsEnumerable, array, {Str("length")}).val, 1.0);
    Call(JS_Array_push, array, {Real(7)});
    EXPECT_EQ(Elements(array), (Strings{"3", "1", "7"}));
}

// The elements of a sealed array cannot be deleted: Object.defineProperty of a shorter length is refused with a
// TypeError, as a definition of a new element is, where it answered the array as if the length had been set.
// An assignment of the length stays quiet; a length as long or longer is taken.
TEST_F(ObjectBuiltins, DefiningAShorterLengthOfASealedArrayIsRefused)
{
    const struct
    {
        double length;
        std::string thrown;
        Strings elements;
    } cases[] = {
        {1, "TypeError: NoMessage", {"3", "1", "2"}},
        {0, "TypeError: NoMessage", {"3", "1", "2"}},
        {3, "", {"3", "1", "2"}},
        {4, "", {"3", "1", "2", "<hole>"}},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* array = Make(JS_Array_Construct, {Real(3), Real(1), Real(2)});
        Call(JS_Object_seal, nullptr, {Object(array)});
        ZVObjectBase* descriptor = Plain();
        Set(descriptor, "value", Real(c.length));
        Call(JS_Object_defineProperty, nullptr, {Object(array), Str("length"), Object(descriptor)});
        EXPECT_EQ(Thrown(), c.thrown) << c.length;
        EXPECT_EQ(Elements(array), c.elements) << c.length;
        EXPECT_EQ(Get(array, "length").val, double(c.elements.size())) << c.length;
    }
    ZVObjectBase* array = Make(JS_Array_Construct, {Real(3), Real(1), Real(2)});
    Call(JS_Object_seal, nullptr, {Object(array)});
    Set(array, "length", Real(1));
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(Get(array, "length").val, 3.0);
}

// Nor does a delete take an array's length away: it answers false (a TypeError in strict code) and the length
// goes on counting the elements, where the length read undefined afterwards and a push wrote over the first.
TEST_F(ObjectBuiltins, AnArraysLengthIsNotDeleted)
{
    for (const bool strict : {false, true})
    {
        ZVObjectBase* array = Make(JS_Array_Construct, {Real(3), Real(1), Real(2)});
        RValue answer;
        RValue_SetUndefined(&answer);
        JS_DefaultDelete(array, &answer, "length", strict);
        EXPECT_EQ(Show(answer), "bool 0") << strict;
        EXPECT_EQ(Thrown(), strict ? "TypeError: Trying to delete a non-configurable variable in a strict mode script."
                                   : "")
            << strict;
        Call(JS_Array_push, array, {Real(7)});
        EXPECT_EQ(Elements(array), (Strings{"3", "1", "2", "7"})) << strict;
        EXPECT_EQ(Get(array, "length").val, 4) << strict;
    }
}

// Script code writes none of the runtime's own entries: an assignment leaves them as they were and
// Object.defineProperty refuses them, where a code pointer read from one object could be planted as another's
// "[[Call_Cpp]]" and called as a native of another form, and Object.prototype could be given a prototype that
// leads back to it.
TEST_F(ObjectBuiltins, ScriptCodeWritesNoInternalEntry)
{
    ZVObjectBase* array = Make(JS_Array_Construct, {Real(1)});
    const RValue handler = Get(array, "[[GetOwnProperty]]");
    ASSERT_EQ(handler.Kind(), VALUE_PTR);
    ZVObjectBase* put = Plain();
    Set(put, "[[Call_Cpp]]", handler);
    EXPECT_FALSE(JS_IsFunctionObject(put));
    ZVObjectBase* defined = Plain();
    ZVObjectBase* descriptor = Plain();
    Set(descriptor, "value", handler);
    Call(JS_Object_defineProperty, nullptr, {Object(defined), Str("[[Call_Cpp]]"), Object(descriptor)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    EXPECT_FALSE(JS_IsFunctionObject(defined));

    ZVObjectBase* below = Plain();
    Set(g_JSPrototypes.object, "[[Prototype]]", Object(below));
    EXPECT_EQ(Own(g_JSPrototypes.object, "[[Prototype]]").Kind(), VALUE_NULL);
    JS_Put(below, &handler, "[[Class]]", true);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage") << "with the throw flag the refusal is an error";
}

// An assignment to the element of an arguments object that stands for a parameter not passed is read back,
// where it went into a property of that name that every read of the element passed over.
TEST_F(ObjectBuiltins, AnAssignedArgumentNotPassedIsReadBack)
{
    RValue passed[1] = {Real(3)}, arguments;
    RValue_SetUndefined(&arguments);
    JS_CreateArgumentsObject(&arguments, JS_NewNativeFunction(Getter, 2, false), 1, passed, true);
    Set(arguments.pObj, "1", Real(5));
    EXPECT_EQ(Get(arguments.pObj, "1").val, 5);
    Set(arguments.pObj, "0", Real(4));
    EXPECT_EQ(Get(arguments.pObj, "0").val, 4);
}

// The Object functions see an array's elements through its own handlers.
TEST_F(ObjectBuiltins, ObjectFunctionsSeeArrayElements)
{
    RValue items[2] = {Real(1), Real(2)};
    RValue literal;
    RValue_SetUndefined(&literal);
    JS_NewArray(&literal, nullptr, nullptr, 2, items);
    ZVObjectBase* array = Hold(literal).pObj;
    EXPECT_EQ(Elements(Call(JS_Object_keys, nullptr, {literal}).pObj), (Strings{"0", "1"}));
    Strings names = Elements(Call(JS_Object_getOwnPropertyNames, nullptr, {literal}).pObj);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"0", "1", "length"}));
    const RValue described = Call(JS_Object_getOwnPropertyDescriptor, nullptr, {literal, Str("1")});
    ASSERT_EQ(described.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(described.pObj, "value").val, 2);
    EXPECT_EQ(Call(JS_Object_getOwnPropertyDescriptor, nullptr, {literal, Str("5")}).Kind(), VALUE_UNDEFINED);

    Call(JS_Object_freeze, nullptr, {literal});
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {literal}).val, 1.0);
    Set(array, "0", Real(9));
    EXPECT_EQ(Elements(array), (Strings{"1", "2"})) << "a frozen element keeps its value";
    names = Elements(Call(JS_Object_getOwnPropertyNames, nullptr, {literal}).pObj);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"0", "1", "length"})) << "freezing adds no properties beside the elements";

    ZVObjectBase* sealed = Make(JS_Array_Construct, {Real(1), Real(2)});
    Call(JS_Object_seal, nullptr, {Object(sealed)});
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(sealed)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Object(sealed)}).val, 0.0);
    Set(sealed, "1", Real(5));
    EXPECT_EQ(Elements(sealed), (Strings{"1", "5"})) << "a sealed element stays writable";
}

// Reading a property for a conversion or for JSON.stringify: a data property's value stays the object's (a text
// that is not a function is not released from under it), a getter's answer is the reader's and is released.
TEST_F(ObjectBuiltins, PropertyReadsOfConversionsAndStringifyOwnWhatTheyRelease)
{
    ZVObjectBase* o = Plain();
    RValue text;
    RValue_SetUndefined(&text);
    ZVCreateString(&text, "not a function");
    o->AddRValueProperty("toString", &text, JS_ATTR_ALL);
    RefString* stored = text.pRefString;
    const int32_t references = stored->m_refCount;
    RValue value = Object(o);
    RValue out;
    RValue_SetUndefined(&out);
    F_JS_ToString(&out, &value);
    JS_Release(&out);
    EXPECT_EQ(stored->m_refCount, references) << "the stored text keeps its references";
    JS_Release(&text);

    ZVObjectBase* g = Plain();
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = Function(TextGetter);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    g->AddObjectProperty("g", pair, JS_ATTR_ALL);
    RValue arguments[1] = {Object(g)};
    const auto stringify = [&]
    {
        RValue json;
        RValue_SetUndefined(&json);
        JS_JSON_Stringify(&json, nullptr, nullptr, 1, arguments);
        EXPECT_EQ(Text(json), "{ \"g\": \"made for this read\" }");
        JS_Release(&json);
    };
    stringify();
    const int32_t blocks = MemoryManager::LiveBlocks();
    for (int i = 0; i < 5; ++i)
        stringify();
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks) << "each read's text is released";
}

// Built-ins that read a property of an object they were given (apply's array-like, defineProperties' table, an
// error's name, an array's member by name and its join, an array method over an array-like, a toString looked up
// to be called): a getter's answer is theirs to release, and a stored text keeps the references its object holds.
// The getter answers one text with a reference for each read, so a reader that keeps or drops one too many shows
// in that text's count.
TEST_F(ObjectBuiltins, BuiltinPropertyReadsReleaseAGetterTextAndKeepAStoredOne)
{
    static RValue s_Answer;
    RValue_SetUndefined(&s_Answer);
    ZVCreateString(&s_Answer, "1");
    const auto answer = [](RValue* result, CInstance*, CInstance*, int32_t, RValue*)
    { JS_CopyValue(result, &s_Answer); };
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = Function(answer);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;

    ZVObjectBase* f = Function(Remember);
    ZVObjectBase* target = Plain();
    const auto apply = [&](ZVObjectBase* o) { Call(JS_FunctionPrototype_apply, f, {Object(target), Object(o)}); };
    const auto plain = [&] { return Plain(); };
    const auto describe = [&](ZVObjectBase* o)
    {
        const RValue descriptor = Object(o);
        RValue out;
        RValue_SetUndefined(&out);
        JS_ToPropertyDescriptor(&out, &descriptor);
        JS_Release(&out);
    };
    const auto array = [&] { return ArrayOf({Real(1)}); };
    struct Case
    {
        const char* what;
        const char* name;
        std::function<ZVObjectBase*()> make;
        std::function<void(ZVObjectBase*)> use;
    };
    const std::vector<Case> cases = {
        {"apply's length", "length", plain, apply},
        {"apply's element", "0",
         [&]
         {
             ZVObjectBase* o = Plain();
             Set(o, "length", Real(1));
             return o;
         },
         apply},
        {"defineProperties' descriptor", "p", plain,
         [&](ZVObjectBase* o)
         {
             Call(JS_Object_defineProperties, nullptr, {Object(target), Object(o)});
             EXPECT_EQ(Thrown(), "TypeError: NoMessage");
         }},
        {"an error's name", "name", [&] { return Make(JS_Error_Construct, {Str("m")}); },
         [&](ZVObjectBase* o) { EXPECT_EQ(TextOfCall(JS_Error_toString, o), "1: m"); }},
        {"an array's member by name", "x", array,
         [&](ZVObjectBase* o)
         {
             const RValue from = Object(o);
             const RValue key = Str("x");
             RValue out;
             RValue_SetUndefined(&out);
             EXPECT_EQ(JS_GetIndexed(&from, &key, &out), 1);
             EXPECT_EQ(Text(out), "1");
             JS_Release(&out);
         }},
        {"an array's join", "join", array, [&](ZVObjectBase* o) { Call(JS_Array_ToString, o); }},
        {"join over an array-like", "length", plain, [&](ZVObjectBase* o) { Call(JS_Array_join, o); }},
        {"a descriptor's value", "value", plain, describe},
        {"a descriptor's attribute", "enumerable", plain, describe},
        {"a descriptor's getter", "get", plain, describe},
        {"toLocaleString's toString", "toString", plain,
         [&](ZVObjectBase* o)
         {
             Call(JS_Object_toLocaleString, o);
             EXPECT_EQ(Thrown(), "TypeError: NoMessage");
         }},
        {"a conversion's toString", "toString", plain,
         [&](ZVObjectBase* o)
         {
             RValue out;
             RValue_SetUndefined(&out);
             JS_CallToString(o, &out);
             JS_Release(&out);
         }},
    };
    for (const Case& c : cases)
    {
        const int32_t references = s_Answer.pRefString->m_refCount;
        ZVObjectBase* read = c.make();
        read->AddObjectProperty(c.name, pair, JS_ATTR_ALL);
        for (int i = 0; i < 3; ++i)
            c.use(read);
        EXPECT_EQ(s_Answer.pRefString->m_refCount, references) << c.what << ": the getter's answer is released";

        ZVObjectBase* stored = c.make();
        stored->AddRValueProperty(c.name, &s_Answer, JS_ATTR_ALL);
        const int32_t held = s_Answer.pRefString->m_refCount;
        for (int i = 0; i < 3; ++i)
            c.use(stored);
        EXPECT_EQ(s_Answer.pRefString->m_refCount, held) << c.what << ": the stored text keeps its references";
    }
    JS_Release(&s_Answer);
}

// An assignment to a property that a prototype defines with a getter and a setter runs the setter alone.
TEST_F(ObjectBuiltins, AssigningAnInheritedAccessorRunsItsSetterNotItsGetter)
{
    ZVObjectBase* parent = Plain();
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = Function(Getter);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    pair->m_pSlots[1].pObj = Function(Setter);
    pair->m_pSlots[1].kind = VALUE_ACCESSOR;
    parent->AddObjectProperty("y", pair, JS_ATTR_ALL);
    ZVObjectBase* child = Plain();
    child->AddObjectProperty("[[Prototype]]", parent, 0);
    s_GetterCalls = 0;
    Set(child, "y", Real(5));
    EXPECT_EQ(s_SeenThis, child);
    EXPECT_EQ(s_SetterValue.val, 5);
    EXPECT_EQ(s_GetterCalls, 0);
    EXPECT_EQ(Own(child, "y").Kind(), VALUE_UNSET);
}

// The generic array methods ask whether an element is there without reading it: an element behind a getter is
// read once, by the move itself.
TEST_F(ObjectBuiltins, GenericArrayMethodsRunAnElementsGetterOnce)
{
    for (JS_Native method : {JS_Array_reverse, JS_Array_shift})
    {
        ZVObjectBase* like = Plain();
        Set(like, "length", Real(2));
        ZVObjectBase* pair = JS_NewAccessorPair();
        pair->m_pSlots[0].pObj = Function(TextGetter);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
        like->AddObjectProperty("1", pair, JS_ATTR_ALL);
        Set(like, "0", Str("a"));
        s_GetterCalls = 0;
        Call(method, like);
        EXPECT_EQ(Thrown(), "");
        EXPECT_EQ(s_GetterCalls, 1);
        EXPECT_EQ(Show(Get(like, "0")), "string made for this read");
    }
}

namespace
{
int32_t s_MethodCalls = 0;

// Throws as inside running code whose catch takes the exception (no code runs here, so the handler is marked).
void ThrowingGetter(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_GetterCalls;
    JS_ThrowTypeError("from the getter");
    g_JSException.handlerFound = true;
}

void CountedMethod(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_MethodCalls;
    JS_SetReal(result, 5);
}
} // namespace

// A conversion stops at a method whose getter throws: the other method is not called, and the exception is the
// getter's.
TEST_F(ObjectBuiltins, AConversionStopsWhereReadingAMethodThrows)
{
    for (const bool toText : {true, false})
    {
        ZVObjectBase* o = Plain();
        ZVObjectBase* pair = JS_NewAccessorPair();
        pair->m_pSlots[0].pObj = Function(ThrowingGetter);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
        o->AddObjectProperty(toText ? "toString" : "valueOf", pair, JS_ATTR_ALL);
        o->AddObjectProperty(toText ? "valueOf" : "toString", Function(CountedMethod), JS_ATTR_HIDDEN);
        s_GetterCalls = 0;
        s_MethodCalls = 0;
        RValue value = Object(o), out;
        RValue_SetUndefined(&out);
        const int32_t status = toText ? F_JS_ToString(&out, &value) : F_JS_ToNumber(&out, &value);
        JS_Release(&out);
        EXPECT_NE(status, JS_OK) << toText;
        EXPECT_EQ(s_GetterCalls, 1) << toText;
        EXPECT_EQ(s_MethodCalls, 0) << toText;
        EXPECT_EQ(Thrown(), "TypeError: from the getter") << toText;
    }
}

// The JSON text of an object stops at the first getter that throws: no later getter runs, and the exception
// that travels is the first one.
TEST_F(ObjectBuiltins, StringifyStopsAtAGetterThatThrows)
{
    ZVObjectBase* o = Plain();
    for (const char* name : {"a", "b", "c"})
    {
        ZVObjectBase* pair = JS_NewAccessorPair();
        pair->m_pSlots[0].pObj = Function(ThrowingGetter);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
        o->AddObjectProperty(name, pair, JS_ATTR_ALL);
    }
    s_GetterCalls = 0;
    RValue arguments[1] = {Object(o)};
    RValue json;
    RValue_SetUndefined(&json);
    JS_JSON_Stringify(&json, nullptr, nullptr, 1, arguments);
    JS_Release(&json);
    EXPECT_EQ(s_GetterCalls, 1);
    EXPECT_EQ(Thrown(), "TypeError: from the getter");
}

// The generic array methods stop where reading an element or the length throws: nothing is written, moved or
// deleted after it, and no later getter runs.
TEST_F(ObjectBuiltins, GenericArrayMethodsStopWhereAReadThrows)
{
    const struct
    {
        const char* label;
        JS_Native method;
        const char* throwing; // the property behind the throwing getter
        int32_t argumentCount;
    } cases[] = {
        {"reverse", JS_Array_reverse, "0", 0}, {"shift", JS_Array_shift, "1", 0},
        {"slice", JS_Array_slice, "0", 0},     {"splice", JS_Array_splice, "0", 2},
        {"join", JS_Array_join, "0", 0},       {"toLocaleString", JS_Array_toLocaleString, "0", 0},
        {"pop", JS_Array_pop, "length", 0},    {"push", JS_Array_push, "length", 1},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* like = Plain();
        if (std::string(c.throwing) != "length") Set(like, "length", Real(3));
        for (const char* name : {"0", "1", "2"})
            if (std::string(name) != c.throwing) Set(like, name, Str(name));
        ZVObjectBase* pair = JS_NewAccessorPair();
        pair->m_pSlots[0].pObj = Function(ThrowingGetter);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
        like->AddObjectProperty(c.throwing, pair, JS_ATTR_ALL);
        s_GetterCalls = 0;
        // Arguments 0, 1, 1 …: splice(0, 1) takes element 0 out; push(0) adds one.
        std::vector<RValue> arguments(size_t(c.argumentCount), Real(1));
        if (!arguments.empty()) arguments[0] = Real(0);
        Call(c.method, like, arguments);
        EXPECT_EQ(Thrown(), "TypeError: from the getter") << c.label;
        EXPECT_EQ(s_GetterCalls, 1) << c.label;
        for (const char* name : {"0", "1", "2"})
        {
            if (std::string(name) != c.throwing)
            {
                EXPECT_EQ(Show(Own(like, name)), std::string("string ") + name) << c.label;
            }
        }
        if (std::string(c.throwing) != "length")
        {
            EXPECT_EQ(Show(Own(like, "length")), "real 3") << c.label;
        }
        RValue raw;
        JS_GetOwnPropertyRaw(like, &raw, c.throwing);
        EXPECT_TRUE(JS_IsAccessorValue(&raw)) << c.label;
    }
}

// Built-ins that read a descriptor or an argument list through getters stop at the first that throws: the
// getter's exception travels, nothing is defined and nothing is called.
TEST_F(ObjectBuiltins, DescriptorAndArgumentReadsStopWhereAGetterThrows)
{
    const auto throwingAt = [&](const char* name) {
        ZVObjectBase* o = Plain();
        ZVObjectBase* pair = JS_NewAccessorPair();
        pair->m_pSlots[0].pObj = Function(ThrowingGetter);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
        o->AddObjectProperty(name, pair, JS_ATTR_ALL);
        return o;
    };
    for (const char* field : {"value", "writable", "get"})
    {
        ZVObjectBase* target = Plain();
        s_GetterCalls = 0;
        Call(JS_Object_defineProperty, nullptr, {Object(target), Str("x"), Object(throwingAt(field))});
        EXPECT_EQ(Thrown(), "TypeError: from the getter") << field;
        EXPECT_EQ(s_GetterCalls, 1) << field;
        EXPECT_EQ(Show(Own(target, "x")), "unset") << field;

        ZVObjectBase* definitions = Plain();
        Set(definitions, "x", Object(throwingAt(field)));
        Call(JS_Object_defineProperties, nullptr, {Object(target), Object(definitions)});
        EXPECT_EQ(Thrown(), "TypeError: from the getter") << field;
        EXPECT_EQ(Show(Own(target, "x")), "unset") << field;
    }

    ZVObjectBase* list = throwingAt("0");
    Set(list, "length", Real(2));
    Set(list, "1", Real(1));
    s_MethodCalls = 0;
    s_GetterCalls = 0;
    Call(JS_FunctionPrototype_apply, Function(CountedMethod), {Object(Plain()), Object(list)});
    EXPECT_EQ(Thrown(), "TypeError: from the getter");
    EXPECT_EQ(s_GetterCalls, 1);
    EXPECT_EQ(s_MethodCalls, 0);
}

// A definition that raises an error of its own (an element past what an array holds, a length whose valueOf
// throws) passes that error on, through defineProperty and defineProperties alike, where defineProperties threw
// a TypeError over it and the game saw "NoMessage" in its place.
TEST_F(ObjectBuiltins, ADefinitionsOwnErrorIsTheOneThatTravels)
{
    const ScriptTest::CodeRunning running;
    ZVObjectBase* throwing = Plain();
    Set(throwing, "valueOf", Object(Function(ThrowingGetter)));
    const struct
    {
        const char* name;
        RValue value;
        std::string thrown;
    } cases[] = {
        {"100000000", Real(1), "RangeError: Invalid array length"},
        {"length", Object(throwing), "TypeError: from the getter"},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* descriptor = Plain();
        Set(descriptor, "value", c.value);
        ZVObjectBase* array = Make(JS_Array_Construct, {Real(3), Real(1)});
        Call(JS_Object_defineProperty, nullptr, {Object(array), Str(c.name), Object(descriptor)});
        EXPECT_EQ(Thrown(), c.thrown) << "defineProperty " << c.name;
        ZVObjectBase* definitions = Plain();
        Set(definitions, c.name, Object(descriptor));
        Call(JS_Object_defineProperties, nullptr, {Object(array), Object(definitions)});
        EXPECT_EQ(Thrown(), c.thrown) << "defineProperties " << c.name;
        EXPECT_EQ(Elements(array), (Strings{"3", "1"})) << c.name;
    }
}

// defineProperty keeps the text it defines with one reference more (the property's), and no other.
TEST_F(ObjectBuiltins, DefiningATextPropertyTakesOneReference)
{
    RValue text;
    RValue_SetUndefined(&text);
    ZVCreateString(&text, "defined");
    RefString* stored = text.pRefString;
    ZVObjectBase* descriptor = Plain();
    Set(descriptor, "value", text);
    ZVObjectBase* table = Plain();
    Set(table, "x", Object(descriptor));
    const std::function<void()> definitions[] = {
        [&] { Call(JS_Object_defineProperty, nullptr, {Object(Plain()), Str("x"), Object(descriptor)}); },
        [&] { Call(JS_Object_defineProperties, nullptr, {Object(Plain()), Object(table)}); },
        [&] { Call(JS_Object_create, nullptr, {Object(Plain()), Object(table)}); },
    };
    for (size_t i = 0; i < std::size(definitions); ++i)
    {
        const int32_t before = stored->m_refCount;
        definitions[i]();
        EXPECT_EQ(Thrown(), "") << i;
        EXPECT_EQ(stored->m_refCount, before + 1) << "definition " << i;
    }
    JS_Release(&text);
}

// hasOwnProperty and propertyIsEnumerable ask about the property as stored: a getter does not run, and an index
// at or beyond an array's length is no own property.
TEST_F(ObjectBuiltins, OwnPropertyQuestionsRunNoGetter)
{
    ZVObjectBase* o = Plain();
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = Function(TextGetter);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    o->AddObjectProperty("g", pair, JS_ATTR_ALL);
    s_GetterCalls = 0;
    EXPECT_EQ(Show(Call(JS_Object_hasOwnProperty, o, {Str("g")})), "bool 1");
    EXPECT_EQ(Call(JS_Object_propertyIsEnumerable, o, {Str("g")}).val, 1.0);
    EXPECT_EQ(s_GetterCalls, 0);

    RValue made;
    RValue_SetUndefined(&made);
    RValue elements[2] = {Real(1), Real(2)};
    JS_Array_Construct(&made, nullptr, nullptr, 2, elements);
    EXPECT_EQ(Show(Call(JS_Object_hasOwnProperty, made.pObj, {Str("1")})), "bool 1");
    EXPECT_EQ(Show(Call(JS_Object_hasOwnProperty, made.pObj, {Str("2")})), "bool 0");
}

// Sealing and freezing write each property back with fewer attributes: a text that only the property holds
// stays whole.
TEST_F(ObjectBuiltins, SealingAndFreezingKeepATextOnlyThePropertyHolds)
{
    for (JS_Native restrict : {JS_Object_seal, JS_Object_freeze})
    {
        ZVObjectBase* o = Plain();
        RValue text;
        RValue_SetUndefined(&text);
        ZVCreateString(&text, "held by the property alone");
        Set(o, "s", text);
        JS_Release(&text);
        Call(restrict, nullptr, {Object(o)});
        EXPECT_EQ(Thrown(), "");
        const RValue stored = Own(o, "s");
        ASSERT_EQ(stored.Kind(), VALUE_STRING);
        EXPECT_EQ(stored.pRefString->m_refCount, 1);
        EXPECT_STREQ(RValueStringPtr(&stored), "held by the property alone");
    }
}

// Natives that call each other through function objects without end stop with the stack overflow error that a
// script recursion gets, where they used up the native stack.
TEST_F(ObjectBuiltins, NativesCallingThemselvesWithoutEndStopWithAStackOverflow)
{
    // Inside running code with no try block, as a game's code makes such objects.
    static VMMachine s_Running;
    const JSMachineHooks saved = g_JSMachineHooks;
    g_JSMachineHooks.CurrentMachine = [] { return &s_Running; };
    ZVObjectBase* o = Plain();
    Set(o, "toString", Object(Function(JS_Object_toLocaleString)));
    Call(JS_Object_toLocaleString, o);
    EXPECT_EQ(Thrown(), "RangeError: Stack overflow...");
    // A getter of toString that reads toString again calls no function object at all.
    ZVObjectBase* got = Plain();
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = Function(JS_Object_toLocaleString);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    got->AddObjectProperty("toString", pair, JS_ATTR_ALL);
    Call(JS_Object_toLocaleString, got);
    EXPECT_EQ(Thrown(), "RangeError: Stack overflow...");
    // The bound leaves room for the next call.
    EXPECT_EQ(Call(JS_Object_toLocaleString, Plain()).Kind(), VALUE_STRING);
    EXPECT_EQ(Thrown(), "");
    g_JSMachineHooks = saved;
}

// Object.defineProperty of an arguments object's index defines the element that its reads find, a parameter not
// passed included, where it made a property of that name that every read passed over and Object.keys reported
// beside the element.
TEST_F(ObjectBuiltins, DefiningAnArgumentsElementChangesTheElement)
{
    RValue passed[2] = {Real(3), Real(4)}, arguments;
    RValue_SetUndefined(&arguments);
    JS_CreateArgumentsObject(&arguments, JS_NewNativeFunction(Getter, 3, false), 2, passed, true);
    Call(JS_Object_defineProperty, nullptr, {arguments, Str("0"), Object(Descriptor(Real(9), false, true, false))});
    EXPECT_FALSE(g_JSException.pending) << Thrown();
    EXPECT_EQ(Get(arguments.pObj, "0").val, 9);
    EXPECT_EQ(Own(arguments.pObj, "0").flags, FLAG_ENUMERABLE);
    Set(arguments.pObj, "0", Real(1));
    EXPECT_EQ(Get(arguments.pObj, "0").val, 9) << "the element defined read-only stays";
    Call(JS_Object_defineProperty, nullptr, {arguments, Str("2"), Object(Descriptor(Real(7), true, true, true))});
    EXPECT_EQ(Get(arguments.pObj, "2").val, 7);
    const RValue keys = Call(JS_Object_keys, nullptr, {arguments});
    EXPECT_EQ(Elements(keys.pObj), (std::vector<std::string>{"0", "1", "2"}));
    // The elements are the call's parameters too, plain values: an accessor defined there leaves them so.
    ZVObjectBase* accessor = Plain();
    Set(accessor, "get", Object(Function(Getter)));
    Call(JS_Object_defineProperty, nullptr, {arguments, Str("1"), Object(accessor)});
    ZVObjectBase* store = JS_ElementStore(arguments.pObj);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(JS_IsAccessorValue(&store->m_pSlots[1]));
    EXPECT_EQ(store->m_pSlots[1].val, 4);
    // The index names that element once, as every read finds the element, where a walk listed it again for the
    // accessor's entry.
    Set(accessor, "enumerable", Real(1));
    Call(JS_Object_defineProperty, nullptr, {arguments, Str("2"), Object(accessor)});
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(Elements(Call(JS_Object_keys, nullptr, {arguments}).pObj), (std::vector<std::string>{"0", "1", "2"}));
    const std::vector<std::string> names = Elements(Call(JS_Object_getOwnPropertyNames, nullptr, {arguments}).pObj);
    EXPECT_EQ(std::count(names.begin(), names.end(), "1"), 1);
}

// A frozen prototype closes itself alone: objects made on it afterwards are open and get their internal entries,
// where the makers' adders took the prototype's closed state for the new object's and made objects without
// class, handlers or elements that refused every property, and errors without a message.
TEST_F(ObjectBuiltins, ObjectsMadeOnAFrozenPrototypeAreWhole)
{
    for (ZVObjectBase* prototype : {g_JSPrototypes.object, g_JSPrototypes.typeError})
        Call(JS_Object_freeze, nullptr, {Object(prototype)});
    ASSERT_FALSE(g_JSException.pending) << Thrown();
    Set(g_JSPrototypes.object, "added", Real(1));
    EXPECT_FALSE(JS_HasOwnProperty(g_JSPrototypes.object, "added", nullptr)) << "the frozen prototype stays closed";

    ZVObjectBase* o = Plain();
    EXPECT_TRUE(JS_HasClass(o, "Object"));
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Object(o)}).val, 1.0);
    Set(o, "a", Real(1));
    EXPECT_EQ(Get(o, "a").val, 1);
    Call(JS_Object_defineProperty, nullptr, {Object(o), Str("b"), Object(Descriptor(Real(2), true, true, true))});
    EXPECT_EQ(Get(o, "b").val, 2);

    RValue items[1] = {Real(5)}, array;
    RValue_SetUndefined(&array);
    JS_NewArray(&array, nullptr, nullptr, 1, items);
    EXPECT_EQ(Get(array.pObj, "0").val, 5);
    RValue passed[1] = {Real(3)}, arguments;
    RValue_SetUndefined(&arguments);
    JS_CreateArgumentsObject(&arguments, JS_NewNativeFunction(Getter, 1, false), 1, passed, false);
    EXPECT_EQ(Get(arguments.pObj, "0").val, 3);
    EXPECT_EQ(Get(arguments.pObj, "length").val, 1);

    JS_ThrowTypeError("still told");
    EXPECT_EQ(Thrown(), "TypeError: still told");
}

// The prototype object that a script function, an array, a Boolean or an error holds in its slot 0 has an
// ordinary object's class and extensibility, where it had only its constructor and prototype link:
// Object.isExtensible of it ended the game with "Object is missing [[Extensible]]" and Object.prototype.toString
// wrote "[object ]".
TEST_F(ObjectBuiltins, APrototypeInSlotZeroIsAnOrdinaryObject)
{
    ZVObjectBase* owner = Plain();
    JS_SetPrototypeSlot(owner, JS_ATTR_HIDDEN);
    ZVObjectBase* holder = JS_ObjectOf(&owner->m_pSlots[0]);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Object(holder)}).val, 1.0);
    EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
    RValue text;
    RValue_SetUndefined(&text);
    JS_Object_ToString(&text, holder);
    EXPECT_STREQ(RValueStringPtr(&text), "[object Object]");
    JS_Release(&text);
    EXPECT_EQ(Get(holder, "constructor").pObj, owner);
    EXPECT_EQ(Own(holder, "constructor").flags, JS_ATTR_HIDDEN);
    EXPECT_EQ(Call(JS_Object_getPrototypeOf, nullptr, {Object(holder)}).pObj, g_JSPrototypes.object);
}

// Sealing or freezing an object whose properties are already as closed as asked changes nothing and throws
// nothing, whatever their values: a read-only, non-configurable true or NaN is no value that a redefinition takes
// as the same, and writing it back was refused, so freezing a frozen object threw a TypeError.
TEST_F(ObjectBuiltins, SealingOrFreezingAgainChangesNothing)
{
    RValue truth;
    RValue_SetUndefined(&truth);
    JS_SetBoolean(&truth, true);
    const RValue nan = Real(std::nan(""));
    for (JS_Native restrict : {JS_Object_seal, JS_Object_freeze})
        for (const RValue& value : {truth, nan})
        {
            const std::string what = (restrict == JS_Object_seal ? "seal of " : "freeze of ") + Show(value);
            ZVObjectBase* o = Plain();
            Set(o, "v", value);
            ZVObjectBase* fixed = Plain();
            Call(JS_Object_defineProperty, nullptr, {Object(fixed), Str("v"), Object(Descriptor(value, false, false, false))});
            ASSERT_EQ(Thrown(), "") << what;
            for (ZVObjectBase* object : {o, o, fixed})
            {
                Call(restrict, nullptr, {Object(object)});
                EXPECT_EQ(Thrown(), "") << what;
                EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Object(object)}).val, 1.0) << what;
                EXPECT_EQ(Show(Own(object, "v")), Show(value)) << what;
            }
        }
}

// In a game whose variable tables give "prototype" the slot a constructor keeps its prototype in, a prototype
// defined as an accessor is what its getter answers for new and instanceof, as for every read of it, where the
// accessor pair itself became the prototype of what new made: nothing was inherited from the answer, and reading
// "prototype" of the new object gave the getter's raw link, a value no script has.
TEST_F(ObjectBuiltins, APrototypeDefinedAsAnAccessorIsWhatItsGetterAnswers)
{
    struct NameTables
    {
        NameTables()
        {
            g_VariableNameTables = true;
            Variable_AllocNameTables(2, 2);
            Variable_SetName("prototype", TARGET_SELF, 0);
        }
        ~NameTables() { Variable_ResetSlotNames(); }
    } tables;
    const ScriptTest::CodeRunning running;
    s_PrototypeAnswer = Plain();
    Set(s_PrototypeAnswer, "inherited", Real(42));
    for (JS_Native getter : {PrototypeGetter, PrototypeGetterThrows})
    {
        ZVObjectBase* constructor = Function(Remember);
        JS_SetPrototypeSlot(constructor, JS_ATTR_HIDDEN);
        ZVObjectBase* accessor = Plain();
        Set(accessor, "get", Object(Function(getter)));
        Call(JS_Object_defineProperty, nullptr, {Object(constructor), Str("prototype"), Object(accessor)});
        ASSERT_EQ(Thrown(), "");
        ASSERT_TRUE(JS_IsAccessorValue(&constructor->m_pSlots[0])) << "the slot holds the accessor";
        RValue made;
        RValue_SetUndefined(&made);
        JS_ScriptFunction_Construct(&made, JS_AsSelf(constructor), nullptr, 0, nullptr);
        if (getter == PrototypeGetterThrows)
        {
            EXPECT_EQ(Thrown(), "TypeError: no prototype");
            RValue plain = Object(Plain());
            EXPECT_EQ(JS_HasInstance(constructor, &plain), 0);
            EXPECT_EQ(Thrown(), "TypeError: no prototype");
            continue;
        }
        ASSERT_EQ(made.Kind(), VALUE_OBJECT);
        EXPECT_EQ(Call(JS_Object_getPrototypeOf, nullptr, {made}).pObj, s_PrototypeAnswer);
        EXPECT_EQ(Get(made.pObj, "inherited").val, 42);
        EXPECT_EQ(Get(made.pObj, "prototype").Kind(), VALUE_UNSET);
        EXPECT_EQ(JS_HasInstance(constructor, &made), 1);
        RValue other = Object(Plain());
        EXPECT_EQ(JS_HasInstance(constructor, &other), 0);
    }
}
