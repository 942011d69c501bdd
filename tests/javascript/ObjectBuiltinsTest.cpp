#include "tests/javascript/ScriptBuiltins.h"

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

void Setter(RValue*, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    s_SeenThis = JS_SelfObject(self);
    if (argumentCount > 0) s_SetterValue = arguments[0];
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
