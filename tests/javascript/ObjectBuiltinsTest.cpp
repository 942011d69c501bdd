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
    Set(parent, "x", Num(1));
    ZVObjectBase* child = Plain();
    child->AddObjectProperty("[[Prototype]]", parent, 0);
    Set(child, "x", Num(2));
    EXPECT_EQ(Own(child, "x").val, 2);
    EXPECT_EQ(Own(child, "x").flags, JS_ATTR_ALL);
    EXPECT_EQ(Own(parent, "x").val, 1);

    // An accessor on the prototype runs its setter with the assigned-to object as this.
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[1].pObj = Function(Setter);
    pair->m_pSlots[1].kind = VALUE_ACCESSOR;
    parent->AddObjectProperty("y", pair, JS_ATTR_ALL);
    Set(child, "y", Num(5));
    EXPECT_EQ(s_SeenThis, child);
    EXPECT_EQ(s_SetterValue.val, 5);
    EXPECT_EQ(Own(child, "y").Kind(), VALUE_UNSET);

    // Read-only properties ignore the assignment; an undefined one becomes a full property.
    child->AddRealProperty("fixed", 3, JS_ATTR_ENUMERABLE);
    Set(child, "fixed", Num(4));
    EXPECT_EQ(Own(child, "fixed").val, 3);
    RValue undefined = Undef();
    child->AddRValueProperty("u", &undefined, 0);
    Set(child, "u", Num(6));
    EXPECT_EQ(Own(child, "u").flags, JS_ATTR_ALL);
}

TEST_F(ObjectBuiltins, FunctionPrototypeMethods)
{
    ZVObjectBase* f = Function(Remember);
    EXPECT_EQ(TextOfCall(JS_FunctionPrototype_toString, f), "function () {}");
    Call(JS_FunctionPrototype_toString, Plain());
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");

    ZVObjectBase* target = Plain();
    EXPECT_EQ(Call(JS_FunctionPrototype_call, f, {Obj(target), Str("a"), Num(2)}).val, 42);
    EXPECT_EQ(s_SeenThis, target);
    EXPECT_EQ(s_SeenCount, 2);
    EXPECT_EQ(s_SeenFirst, "a");
    Call(JS_FunctionPrototype_call, f);
    EXPECT_EQ(s_SeenThis, g_pScopeHead);
    EXPECT_EQ(s_SeenCount, 0);

    ZVObjectBase* like = Plain();
    Set(like, "length", Num(2));
    Set(like, "0", Str("first"));
    Set(like, "1", Num(7));
    Call(JS_FunctionPrototype_apply, f, {Obj(target), Obj(like)});
    EXPECT_EQ(s_SeenCount, 2);
    EXPECT_EQ(s_SeenFirst, "first");
    Call(JS_FunctionPrototype_apply, f, {RValue{.val = 0, .flags = 0, .kind = VALUE_NULL}, Undef()});
    EXPECT_EQ(s_SeenThis, g_pScopeHead);
    EXPECT_EQ(s_SeenCount, 0);
    Call(JS_FunctionPrototype_apply, f, {Obj(target), Num(3)});
    EXPECT_EQ(Thrown(), "TypeError: Second argument to Function.prototype.apply is not an object");
    Call(JS_FunctionPrototype_apply, Plain(), {});
    EXPECT_EQ(Thrown(), "TypeError: Using Function.prototype.apply on a non-callable object");
    Call(JS_FunctionPrototype_call, Plain(), {});
    EXPECT_EQ(Thrown(), "TypeError: Using Function.prototype.call on a non-callable object");
}

TEST_F(ObjectBuiltins, ObjectCalledAndConstructed)
{
    ZVObjectBase* o = Plain();
    EXPECT_EQ(Call(JS_Object_Construct, nullptr, {Obj(o)}).pObj, o);
    EXPECT_TRUE(JS_HasClass(Call(JS_Object_Construct, nullptr, {Num(5)}).pObj, "Number"));
    EXPECT_TRUE(JS_HasClass(Call(JS_Object_Construct, nullptr, {Undef()}).pObj, "Object"));
    EXPECT_TRUE(JS_HasClass(Call(JS_Object_Call, nullptr, {Str("s")}).pObj, "String"));
    const RValue made = Call(JS_Object_Call, nullptr, {RValue{.val = 0, .flags = 0, .kind = VALUE_NULL}});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_TRUE(JS_HasClass(made.pObj, "Object"));
}

TEST_F(ObjectBuiltins, KeysNamesAndPrototypes)
{
    ZVObjectBase* o = Plain();
    Set(o, "a", Num(1));
    o->AddRealProperty("hidden", 2, JS_ATTR_HIDDEN);
    const RValue keys = Call(JS_Object_keys, nullptr, {Obj(o)});
    EXPECT_EQ(Elements(keys.pObj), Strings{"a"});
    Strings names = Elements(Call(JS_Object_getOwnPropertyNames, nullptr, {Obj(o)}).pObj);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"a", "hidden"}));
    EXPECT_EQ(Call(JS_Object_getPrototypeOf, nullptr, {Obj(o)}).pObj, g_JSPrototypes.object);
    Call(JS_Object_keys, nullptr, {Num(1)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");

    ZVObjectBase* definitions = Plain();
    Set(definitions, "v", Obj(Descriptor(Num(9), false, true, false)));
    const RValue created = Call(JS_Object_create, nullptr, {Obj(o), Obj(definitions)});
    EXPECT_EQ(Call(JS_Object_getPrototypeOf, nullptr, {created}).pObj, o);
    EXPECT_EQ(Own(created.pObj, "v").val, 9);
    EXPECT_EQ(Own(created.pObj, "v").flags, JS_ATTR_ENUMERABLE);
    EXPECT_EQ(Own(o, "v").Kind(), VALUE_UNSET);
    const RValue orphan = Call(JS_Object_create, nullptr, {RValue{.val = 0, .flags = 0, .kind = VALUE_NULL}});
    EXPECT_EQ(Get(orphan.pObj, "toString").Kind(), VALUE_UNSET);
    Call(JS_Object_create, nullptr, {Num(1)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(ObjectBuiltins, DefineAndDescribe)
{
    ZVObjectBase* o = Plain();
    EXPECT_EQ(Call(JS_Object_defineProperty, nullptr, {Obj(o), Str("p"), Obj(Descriptor(Num(3), true, false, true))}).pObj,
              o);
    EXPECT_EQ(Own(o, "p").flags, FLAG_WRITABLE | FLAG_CONFIGURABLE);
    const RValue described = Call(JS_Object_getOwnPropertyDescriptor, nullptr, {Obj(o), Str("p")});
    ASSERT_EQ(described.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(described.pObj, "value").val, 3);
    EXPECT_EQ(Call(JS_Object_getOwnPropertyDescriptor, nullptr, {Obj(o), Str("missing")}).Kind(), VALUE_UNDEFINED);

    ZVObjectBase* many = Plain();
    Set(many, "x", Obj(Descriptor(Num(1), true, true, true)));
    Set(many, "y", Obj(Descriptor(Num(2), false, false, false)));
    Call(JS_Object_defineProperties, nullptr, {Obj(o), Obj(many)});
    EXPECT_EQ(Own(o, "x").val, 1);
    EXPECT_EQ(Own(o, "y").flags, 0u);
    Call(JS_Object_defineProperties, nullptr, {Obj(o), Num(1)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(ObjectBuiltins, SealFreezeAndExtensibility)
{
    ZVObjectBase* o = Plain();
    Set(o, "a", Num(1));
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Obj(o)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Obj(o)}).val, 0.0);
    Call(JS_Object_freeze, nullptr, {Obj(o)});
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Obj(o)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Obj(o)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Obj(o)}).val, 0.0);
    Set(o, "a", Num(2));
    Set(o, "b", Num(3));
    EXPECT_EQ(Own(o, "a").val, 1);
    EXPECT_EQ(Own(o, "b").Kind(), VALUE_UNSET);

    ZVObjectBase* sealed = Plain();
    Set(sealed, "a", Num(1));
    Call(JS_Object_seal, nullptr, {Obj(sealed)});
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Obj(sealed)}).val, 1.0);
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Obj(sealed)}).val, 0.0);
    Set(sealed, "a", Num(5));
    EXPECT_EQ(Own(sealed, "a").val, 5);

    ZVObjectBase* loose = Plain();
    loose->AddRealProperty("c", 1, FLAG_CONFIGURABLE);
    EXPECT_EQ(Call(JS_Object_isSealed, nullptr, {Obj(loose)}).val, 0.0);
    EXPECT_EQ(Call(JS_Object_isFrozen, nullptr, {Obj(loose)}).val, 0.0);
    Call(JS_Object_preventExtensions, nullptr, {Obj(loose)});
    EXPECT_EQ(Call(JS_Object_isExtensible, nullptr, {Obj(loose)}).val, 0.0);
}

TEST_F(ObjectBuiltins, ToLocaleStringCallsToString)
{
    EXPECT_EQ(TextOfCall(JS_Object_toLocaleString, Plain()), "[object Object]");
    ZVObjectBase* bare = Plain();
    bare->AddNullProperty("[[Prototype]]", 0);
    Call(JS_Object_toLocaleString, bare);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}
