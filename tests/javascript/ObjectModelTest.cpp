// The script object model, its property operations, conversions and calls on the started runtime.
#include "tests/javascript/RuntimeWorld.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VariableList.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Instance/Instance.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Variable/BuiltinVariable.h"

#include <json-c/json.h>

#include <algorithm>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
// The names an enumerating walk of the object gives, in walk order; with prototypes, those of its chain too.
std::vector<std::string> EnumerableNames(ZVObjectBase* object, bool prototypes)
{
    JS_PropertyIterator it;
    it.Init(object, FLAG_ENUMERABLE);
    it.m_WalkPrototypes = prototypes;
    std::vector<std::string> names;
    RValue name;
    RValue_SetUndefined(&name);
    while (it.Next(&name))
    {
        names.push_back(RValueStringPtr(&name));
        JS_Release(&name);
        RValue_SetUndefined(&name);
    }
    return names;
}

int s_NativeCalls = 0;
ZVObjectBase* s_NativeSelf = nullptr;

void CountCalls(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ++s_NativeCalls;
    s_NativeSelf = JS_SelfObject(self);
    JS_SetReal(result, argumentCount > 0 ? arguments[0].val * 10 : -1);
}

void ReturnsObject(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    JS_SetObject(result, JS_SelfObject(self));
}

void ReturnsText(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_Release(result);
    ZVCreateString(result, "from toString");
}

void ThrowsTypeError(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("no");
}

RValue Data(double d, uint32_t attributes)
{
    RValue v = RuntimeWorld::Real(d);
    v.flags = attributes;
    return v;
}

// A runner built-in of the table that records what it receives as self and other: "none", "instance" or
// "object" for what is no instance.
std::string s_TargetsSeen;

std::string TargetText(CInstance* target)
{
    const ZVObjectBase* object = JS_SelfObject(target);
    if (object == nullptr) return "none";
    return object->m_ObjectKind == OBJECT_KIND_INSTANCE ? "instance" : "object";
}

void RecordTargets(RValue* result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    s_TargetsSeen = TargetText(self) + "," + TargetText(other);
    JS_SetReal(result, 1);
}

bool RecordVariableGet(CInstance* self, int32_t, RValue* result)
{
    s_TargetsSeen = "get " + TargetText(self);
    if (self == nullptr) return false;
    JS_SetReal(result, 5);
    return true;
}

bool RecordVariableSet(CInstance* self, int32_t, const RValue*)
{
    s_TargetsSeen = "set " + TargetText(self);
    return self != nullptr;
}

// The routine of a runner built-in, registered once for the process.
JS_Native RegisteredRecorder(const char* name)
{
    int32_t id = 0;
    if (!Code_Function_Find(name, &id)) Function_Add(name, RecordTargets, -1, false);
    return RecordTargets;
}

using ObjectModel = RuntimeWorld;

TEST_F(ObjectModel, AFunctionObjectWithANullNativeIsStillAFunction)
{
    ZVObjectBase* object = NewObject();
    RValue value = Object(object);
    EXPECT_STREQ(JS_TypeOf(&value), "object");
    object->AddPtrProperty("[[Call_Cpp]]", nullptr, 0);
    EXPECT_STREQ(JS_TypeOf(&value), "function");
    EXPECT_TRUE(JS_IsCallable(&value));
    RValue result = Real(7);
    EXPECT_EQ(JS_Call(nullptr, &result, object, 0, nullptr), JS_OK);
    EXPECT_EQ(Show(result), "real 7") << "nothing is called and the result stays";
}

TEST_F(ObjectModel, ExtensibilityDecidesWhetherNewPropertiesMayBeAdded)
{
    ZVObjectBase* object = NewObject();
    RValue one = Data(1, JS_ATTR_ALL);
    EXPECT_EQ(JS_DefineOwnProperty(object, "a", &one, false), 1);
    object->AddRealProperty("[[Extensible]]", 0.0, 0);
    EXPECT_EQ(JS_DefineOwnProperty(object, "b", &one, false), 0);
    EXPECT_EQ(JS_DefineOwnProperty(object, "b", &one, true), 2);
    object->AddRealProperty("c", 3, JS_ATTR_ALL);
    EXPECT_EQ(Get(object, "b"), "unset");
    EXPECT_EQ(Get(object, "c"), "unset") << "the property adders respect [[Extensible]] too";
    RValue two = Data(2, JS_ATTR_ALL);
    EXPECT_EQ(JS_DefineOwnProperty(object, "a", &two, false), 1) << "an existing property is still replaced";
    EXPECT_EQ(Get(object, "a"), "real 2");
}

TEST_F(ObjectModel, AnUnsetEntryCountsAsAbsent)
{
    ZVObjectBase* object = NewObject();
    RVariable* node = VariableMap_NewNameNode("ghost");
    node->m_Value.kind = VALUE_UNSET;
    VariableMap_Insert(object->m_pVariables, node);
    RValue found;
    JS_GetProperty(object, &found, "ghost");
    EXPECT_EQ(Show(found), "unset");
    EXPECT_TRUE(JS_CanPut(object, "ghost"));
}

TEST_F(ObjectModel, DefinitionFollowsTheAttributeRules)
{
    ZVObjectBase* object = NewObject();
    struct Step
    {
        double value;
        uint32_t attributes;
        int32_t expected;
        const char* what;
    };
    // The property starts writable and configurable, then is made fixed step by step.
    const std::vector<Step> steps = {
        {1, JS_ATTR_ALL, 1, "a new property"},
        {1, JS_ATTR_ALL, 1, "the same value and attributes: nothing to store"},
        {2, FLAG_CONFIGURABLE | FLAG_WRITABLE, 1, "a redefinition without enumerable clears it"},
        {2, 0, 1, "now neither configurable nor writable"},
        {2, FLAG_ENUMERABLE, 2, "enumerable cannot be added to a fixed property"},
        {2, FLAG_CONFIGURABLE, 2, "nor configurable"},
        {3, 0, 2, "nor a new value"},
        {2, 0, 1, "the same value and attributes are accepted"},
    };
    for (const Step& step : steps)
    {
        RValue value = Data(step.value, step.attributes);
        EXPECT_EQ(JS_DefineOwnProperty(object, "p", &value, true), step.expected) << step.what;
    }
    RValue stored;
    JS_GetOwnProperty(object, &stored, "p");
    EXPECT_EQ(Show(stored), "real 2");
    EXPECT_EQ(stored.flags, 0u);
    EXPECT_FALSE(JS_CanPut(object, "p"));
}

TEST_F(ObjectModel, SwitchingBetweenDataAndAccessorNeedsAConfigurableProperty)
{
    ZVObjectBase* object = NewObject();
    const auto accessor = [](JS_Native getter, uint32_t attributes) {
        ZVObjectBase* pair = JS_NewAccessorPair();
        pair->m_pSlots[0].pObj = JS_NewNativeFunction(getter, 0, false);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
        RValue value = Object(pair);
        value.flags = attributes;
        return value;
    };
    const RValue first = accessor(CountCalls, JS_ATTR_ALL);
    RValue firstFixed = first;
    firstFixed.flags = FLAG_ENUMERABLE;
    // Another pair with the same getter is the same accessor.
    ZVObjectBase* twin = JS_NewAccessorPair();
    twin->m_pSlots[0] = first.pObj->m_pSlots[0];
    RValue twinFixed = Object(twin);
    twinFixed.flags = FLAG_ENUMERABLE;
    struct Step
    {
        RValue value;
        int32_t expected;
        const char* what;
    };
    const std::vector<Step> steps = {
        {Data(1, JS_ATTR_ALL), 1, "a data property"},
        {first, 1, "becomes an accessor while configurable"},
        {Data(2, JS_ATTR_ALL), 1, "and data again"},
        {firstFixed, 1, "an accessor that is no longer configurable"},
        {Data(3, JS_ATTR_ALL & ~FLAG_CONFIGURABLE), 2, "cannot become data"},
        {accessor(CountCalls, FLAG_ENUMERABLE), 2, "nor take another getter"},
        {twinFixed, 1, "but may be defined with the same functions"},
    };
    s_NativeCalls = 0;
    for (const Step& step : steps)
    {
        RValue value = step.value;
        EXPECT_EQ(JS_DefineOwnProperty(object, "p", &value, true), step.expected) << step.what;
        EXPECT_FALSE(m_errors.Raised()) << step.what << ": " << m_errors.Report();
    }
    EXPECT_EQ(s_NativeCalls, 0) << "defining runs no getter";
    RValue raw;
    JS_GetOwnPropertyRaw(object, &raw, "p");
    EXPECT_TRUE(JS_IsAccessorValue(&raw));
}

TEST_F(ObjectModel, GettersRunOnEveryReadAndSettersOnAssignment)
{
    ZVObjectBase* object = NewObject();
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = JS_NewNativeFunction(CountCalls, 0, false);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    RValue accessor = Object(pair);
    accessor.flags = JS_ATTR_ALL;
    ASSERT_EQ(JS_DefineOwnProperty(object, "x", &accessor, false), 1);
    s_NativeCalls = 0;
    EXPECT_EQ(Get(object, "x"), "real -1");
    RValue own;
    JS_GetOwnProperty(object, &own, "x");
    EXPECT_EQ(Show(own), "real -1") << "the default handler answers the getter's value";
    EXPECT_EQ(s_NativeCalls, 2);
    s_NativeCalls = 0;
    EXPECT_EQ(s_NativeSelf, object);
    EXPECT_FALSE(JS_CanPut(object, "x")) << "an accessor without a setter cannot be assigned";
    pair->m_pSlots[1].pObj = JS_NewNativeFunction(CountCalls, 1, false);
    pair->m_pSlots[1].kind = VALUE_ACCESSOR;
    EXPECT_TRUE(JS_CanPut(object, "x"));
    RValue two = Real(2);
    JS_CallSetter(object, &two, &accessor);
    EXPECT_EQ(s_NativeCalls, 1) << "only the setter runs";
}

TEST_F(ObjectModel, DeletingHonoursConfigurableAndArrayElements)
{
    ZVObjectBase* object = NewObject();
    RValue fixed = Data(1, JS_ATTR_ENUMERABLE);
    JS_DefineOwnProperty(object, "fixed", &fixed, false);
    RValue loose = Data(1, JS_ATTR_ALL);
    JS_DefineOwnProperty(object, "loose", &loose, false);
    RValue answer;
    RValue_SetUndefined(&answer);
    const int32_t freeBefore = VariableMap_FreeNodeCount();
    JS_DefaultDelete(object, &answer, "loose", false);
    EXPECT_EQ(Show(answer), "bool 1");
    EXPECT_EQ(Get(object, "loose"), "unset");
    EXPECT_EQ(VariableMap_FreeNodeCount(), freeBefore + 1) << "the property's node is freed once";
    RVariable* first = VariableMap_NewNameNode("a");
    RVariable* second = VariableMap_NewNameNode("b");
    EXPECT_NE(first, second) << "a node handed out twice would tie two maps together";
    VariableMap_FreeNode(first);
    VariableMap_FreeNode(second);
    JS_DefaultDelete(object, &answer, "fixed", false);
    EXPECT_EQ(Show(answer), "bool 0");
    EXPECT_FALSE(g_JSException.pending) << "outside strict code the refusal is quiet";
    JS_DefaultDelete(object, &answer, "missing", false);
    EXPECT_EQ(Show(answer), "bool 1");

    RValue items[3] = {Real(1), Real(2), Real(3)};
    RValue array;
    RValue_SetUndefined(&array);
    JS_NewArray(&array, nullptr, nullptr, 3, items);
    JS_DefaultDelete(array.pObj, &answer, "0", false);
    EXPECT_EQ(Show(answer), "bool 1");
    EXPECT_EQ(Get(array.pObj, "0"), "undefined");
    JS_DefaultDelete(array.pObj, &answer, "5", false);
    EXPECT_EQ(Show(answer), "bool 0");
    EXPECT_EQ(Get(array.pObj, "length"), "real 3");
}

TEST_F(ObjectModel, ForInReportsOwnPropertiesThenThoseOfThePrototypes)
{
    ZVObjectBase* prototype = NewObject();
    ZVObjectBase* object = NewObject();
    object->AddObjectProperty("[[Prototype]]", prototype, 0);
    object->AddRealProperty("own", 1, JS_ATTR_ALL);
    object->AddRealProperty("hidden", 1, JS_ATTR_HIDDEN);
    object->AddRealProperty("shadow", 1, JS_ATTR_ALL);
    prototype->AddRealProperty("inherited", 2, JS_ATTR_ALL);
    prototype->AddRealProperty("shadow", 2, JS_ATTR_ALL);
    std::vector<std::string> names = EnumerableNames(object, true);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"inherited", "own", "shadow"}))
        << "internal and non-enumerable names are left out, and a shadowed name comes once";
}

TEST_F(ObjectModel, InstanceofAndIsPrototypeOfWalkThePrototypeChain)
{
    ZVObjectBase* function = JS_NewNativeFunction(CountCalls, 0, true);
    ZVObjectBase* prototype = NewObject();
    function->m_pSlots[0] = Object(prototype);
    ZVObjectBase* object = NewObject();
    object->AddObjectProperty("[[Prototype]]", prototype, 0);
    RValue value = Object(object);
    EXPECT_EQ(JS_HasInstance(function, &value), 1);
    RValue number = Real(1);
    EXPECT_EQ(JS_HasInstance(function, &number), 0);
    function->m_pSlots[0] = Real(3);
    EXPECT_EQ(JS_HasInstance(function, &value), 2);

    RValue result;
    RValue_SetUndefined(&result);
    JS_IsPrototypeOf(&result, JS_AsSelf(prototype), nullptr, 1, &value);
    EXPECT_EQ(Show(result), "real 1") << "the answer is a real, not a boolean";
    JS_IsPrototypeOf(&result, JS_AsSelf(object), nullptr, 1, &value);
    EXPECT_EQ(Show(result), "real 0");
}

TEST_F(ObjectModel, ConversionsToBooleanFollowTheKinds)
{
    std::vector<std::pair<RValue, bool>> cases = {
        {Text("0"), true},   {Text("false"), true},          {Text(""), false},
        {Real(NAN), false},  {Real(-0.0), false},            {Real(0.5), true},
        {Object(NewObject()), true},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(JS_ToBoolean(&value) != 0, expected) << Show(value);
    for (auto& entry : cases)
        ReleaseText(entry.first);
}

// A value never set (a name that resolves to nothing, handed to Boolean or answered by a callback) is false, as
// undefined is, where it was a fatal error of an unhandled kind.
TEST_F(ObjectModel, AValueNeverSetIsFalse)
{
    RValue unset;
    RValue_SetUndefined(&unset);
    unset.kind = VALUE_UNSET;
    EXPECT_EQ(JS_ToBoolean(&unset), 0);
    RValue result;
    RValue_SetUndefined(&result);
    JS_Boolean_Call(&result, nullptr, nullptr, 1, &unset);
    EXPECT_EQ(Show(result), "bool 0");
    EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
}

TEST_F(ObjectModel, TypeofAndConversionsToObjectByKind)
{
    RValue int64;
    int64.v64 = 9;
    int64.flags = 0;
    int64.kind = VALUE_INT64;
    RValue boolean;
    RValue_SetUndefined(&boolean);
    JS_SetBoolean(&boolean, true);
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue null;
    RValue_SetUndefined(&null);
    JS_SetNull(&null);
    RValue unset;
    RValue_SetUndefined(&unset);
    JS_SetUnset(&unset);
    RValue pointer;
    pointer.v64 = 0;
    pointer.ptr = nullptr;
    pointer.flags = 0;
    pointer.kind = VALUE_PTR;
    ZVObjectBase* object = NewObject();
    // typeof; the class that F_JS_ToObject gives (or its status); JS_ToObjectCall's status and class.
    struct
    {
        RValue value;
        const char* type;
        const char* toObject;
        const char* toObjectCall;
    } cases[] = {
        {Real(2), "number", "Number", "Number"},
        // A whole number beyond 32 bits, as code passes one, is a number for the Object function too.
        {int64, "number", "Number", "Number"},
        {Text("x"), "string", "String", "String"},
        {boolean, "boolean", "Boolean", "Boolean"},
        {undefined, "undefined", "untouched 1", "untouched 1"},
        {null, "object", "untouched 1", "untouched 1"},
        // A value never set has no object, as undefined has none, and is no fatal error of an unhandled kind.
        {unset, "undefined", "untouched 1", "untouched 1"},
        {pointer, "[[unknown]]", "untouched 1", "untouched 0"},
        {Object(object), "object", "Object", "Object"},
    };
    const auto describe = [&](int32_t status, const RValue& out) -> std::string
    {
        if (out.Kind() == VALUE_REAL && out.val == -1) return "untouched " + std::to_string(status);
        if (status != JS_OK) return "status " + std::to_string(status);
        const char* name = JS_ClassOf(JS_ObjectOf(&out));
        return name != nullptr ? name : "no class";
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(JS_TypeOf(&c.value), c.type) << Show(c.value);
        RValue out = Real(-1);
        m_errors.Reset();
        EXPECT_EQ(describe(F_JS_ToObject(&out, &c.value), out), c.toObject) << Show(c.value);
        EXPECT_EQ(m_errors.Reported("unhandled type (3) for F_JS_ToObject"), c.value.Kind() == VALUE_PTR);
        RValue call = Real(-1);
        m_errors.Reset();
        EXPECT_EQ(describe(JS_ToObjectCall(&call, nullptr, nullptr, 1, &c.value), call), c.toObjectCall)
            << Show(c.value);
        EXPECT_EQ(m_errors.Raised(), c.value.Kind() == VALUE_PTR) << Show(c.value) << m_errors.Report();
        if (c.value.Kind() == VALUE_UNSET)
        {
            m_errors.Reset();
            F_JS_ToObject(&out, &c.value);
            JS_ToObjectCall(&call, nullptr, nullptr, 1, &c.value);
            JS_ToObjectSimple(&call, &c.value);
            EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
        }
    }
    RValue simple = Real(-1);
    EXPECT_EQ(JS_ToObjectSimple(&simple, &cases[0].value), JS_NOT_CONVERTIBLE) << "numbers have no object here";
    EXPECT_EQ(JS_ToObjectSimple(&simple, &cases[8].value), JS_OK);
    EXPECT_EQ(simple.pObj, object);
    for (auto& c : cases)
        ReleaseText(c.value);
}

TEST_F(ObjectModel, DefaultValueTriesValueOfAndToStringInTheHintsOrder)
{
    ZVObjectBase* object = NewObject();
    object->AddObjectProperty("valueOf", JS_NewNativeFunction(ReturnsObject, 0, false), JS_ATTR_HIDDEN);
    object->AddObjectProperty("toString", JS_NewNativeFunction(ReturnsText, 0, false), JS_ATTR_HIDDEN);
    RValue value = Object(object);
    RValue primitive;
    RValue_SetUndefined(&primitive);
    EXPECT_EQ(F_JS_ToPrimitive(&primitive, &value, JS_HINT_NUMBER), JS_OK);
    EXPECT_EQ(Show(primitive), "string from toString");
    JS_Release(&primitive);

    object->AddObjectProperty("toString", JS_NewNativeFunction(ReturnsObject, 0, false), JS_ATTR_HIDDEN);
    RValue text;
    EXPECT_EQ(F_JS_ToString(&text, &value), JS_NOT_CONVERTIBLE);
    EXPECT_EQ(Show(text), "unset");

    object->AddObjectProperty("toString", JS_NewNativeFunction(ThrowsTypeError, 0, false), JS_ATTR_HIDDEN);
    object->AddObjectProperty("valueOf", JS_NewNativeFunction(ReturnsText, 0, false), JS_ATTR_HIDDEN);
    EXPECT_EQ(F_JS_ToPrimitive(&primitive, &value, JS_HINT_STRING), JS_OK)
        << "without a running machine the throw finds no handler and is reported";
    EXPECT_TRUE(m_errors.Reported("Unable to find a handler for exception TypeError: no"));
    JS_Release(&primitive);
}

TEST_F(ObjectModel, StrictEqualityComparesKindAndValue)
{
    RValue int5;
    int5.v64 = 0;
    int5.v32 = 5;
    int5.flags = 0;
    int5.kind = VALUE_INT32;
    ZVObjectBase* object = NewObject();
    // A string whose record has no text, as the built-ins that answer no text give it, is the empty string.
    const auto noText = [] {
        RValue v;
        RValue_SetUndefined(&v);
        ZVSetString(&v, nullptr);
        return v;
    };
    struct
    {
        RValue a, b;
        bool equal;
    } cases[] = {
        {Real(NAN), Real(NAN), false}, {Real(0.0), Real(-0.0), true}, {int5, int5, true},
        {Real(5), int5, false},        {Text("ab"), Text("ab"), true}, {Object(object), Object(object), true},
        {Object(object), Object(NewObject()), false},
        {noText(), Text(""), true},    {Text(""), noText(), true},    {noText(), Text("a"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JS_StrictEquals(&c.a, &c.b), c.equal) << Show(c.a) << " === " << Show(c.b);
    for (auto& c : cases)
    {
        ReleaseText(c.a);
        ReleaseText(c.b);
    }
}

TEST_F(ObjectModel, ArgumentsObjectsHoldTheArgumentsAndFallBackToNames)
{
    ZVObjectBase* function = JS_NewNativeFunction(CountCalls, 4, false);
    RValue arguments[2] = {Text("first"), Real(2)};
    RValue object;
    RValue_SetUndefined(&object);
    JS_CreateArgumentsObject(&object, function, 2, arguments, false);
    ZVObjectBase* store = JS_ElementStore(object.pObj);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_SlotCount, 4) << "the store has the function's declared length";
    EXPECT_EQ(Get(object.pObj, "length"), "real 2") << "length is what was passed";
    EXPECT_EQ(Get(object.pObj, "0"), "string first");
    EXPECT_EQ(Get(object.pObj, ""), "unset") << "the empty name names no element";
    EXPECT_EQ(Get(object.pObj, "3"), "undefined");
    EXPECT_EQ(Get(object.pObj, "7"), "unset");
    EXPECT_EQ(Get(object.pObj, "callee"), "function");
    EXPECT_EQ(store->m_pSlots[0].flags, JS_ATTR_ALL);
    RValue replaced = Text("second");
    JS_Arguments_PutIndex(object.pObj, &replaced, "0");
    EXPECT_EQ(Get(object.pObj, "0"), "string second");
    for (RValue& a : arguments)
        JS_Release(&a);
    JS_Release(&replaced);
}

TEST_F(ObjectModel, NativeCallsGetThisAsSelf)
{
    ZVObjectBase* function = JS_NewNativeFunction(CountCalls, 1, false);
    ZVObjectBase* self = NewObject();
    RValue argument = Real(4);
    RValue result;
    RValue_SetUndefined(&result);
    RValue callee = Object(function);
    EXPECT_EQ(JS_CallValue(self, &result, &callee, 1, &argument), JS_OK);
    EXPECT_EQ(Show(result), "real 40");
    EXPECT_EQ(s_NativeSelf, self);
    RValue number = Real(1);
    EXPECT_EQ(JS_CallValue(self, &result, &number, 0, nullptr), JS_NOT_CONVERTIBLE);
}

TEST_F(ObjectModel, RunnerBuiltinsCalledOnAScriptObjectGetNoInstance)
{
    ZVObjectBase* builtin = JS_NewNativeFunction(RegisteredRecorder("test_js_targets"), 0, false);
    ZVObjectBase* object = NewObject();
    RValue result;
    RValue_SetUndefined(&result);

    s_TargetsSeen.clear();
    EXPECT_EQ(JS_Call(object, &result, builtin, 0, nullptr), JS_OK);
    EXPECT_EQ(s_TargetsSeen, "none,none") << "a call with the object as this";

    RValue thisValue = Object(object);
    s_TargetsSeen.clear();
    RValue_SetUndefined(&result);
    JS_FunctionPrototype_call(&result, JS_AsSelf(builtin), JS_AsSelf(builtin), 1, &thisValue);
    EXPECT_EQ(s_TargetsSeen, "none,none") << "Function.prototype.call";
    s_TargetsSeen.clear();
    JS_FunctionPrototype_apply(&result, JS_AsSelf(builtin), JS_AsSelf(builtin), 1, &thisValue);
    EXPECT_EQ(s_TargetsSeen, "none,none") << "Function.prototype.apply";

    ZVObjectBase* pair = JS_NewAccessorPair();
    for (int32_t i = 0; i < 2; ++i)
    {
        pair->m_pSlots[i].pObj = builtin;
        pair->m_pSlots[i].kind = VALUE_ACCESSOR;
    }
    RValue accessor = Object(pair);
    s_TargetsSeen.clear();
    RValue_SetUndefined(&result);
    JS_CallGetter(object, &result, &accessor);
    EXPECT_EQ(s_TargetsSeen, "none,none") << "a getter";
    s_TargetsSeen.clear();
    const RValue two = Real(2);
    JS_CallSetter(object, &two, &accessor);
    EXPECT_EQ(s_TargetsSeen, "none,none") << "a setter";

    // A built-in variable's accessor, inherited or copied onto an object that is no instance, reads and writes
    // no instance.
    ZVObjectBase* variable = JS_CreateInstanceAccessors(RecordVariableGet, RecordVariableSet);
    RValue variableAccessor = Object(variable);
    s_TargetsSeen.clear();
    RValue_SetUndefined(&result);
    JS_CallGetter(object, &result, &variableAccessor);
    EXPECT_EQ(s_TargetsSeen, "get none");
    s_TargetsSeen.clear();
    JS_CallSetter(object, &two, &variableAccessor);
    EXPECT_EQ(s_TargetsSeen, "set none");

    // An instance stays the instance, and the runtime's own natives still take the object as this.
    auto* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    s_TargetsSeen.clear();
    EXPECT_EQ(JS_Call(instance, &result, builtin, 0, nullptr), JS_OK);
    EXPECT_EQ(s_TargetsSeen, "instance,instance");
    s_TargetsSeen.clear();
    RValue_SetUndefined(&result);
    JS_CallGetter(instance, &result, &variableAccessor);
    EXPECT_EQ(s_TargetsSeen, "get instance");
    EXPECT_EQ(Show(result), "real 5");
    delete instance;
    ZVObjectBase* own = JS_NewNativeFunction(CountCalls, 0, false);
    s_NativeSelf = nullptr;
    EXPECT_EQ(JS_Call(object, &result, own, 0, nullptr), JS_OK);
    EXPECT_EQ(s_NativeSelf, object);
}

// Every instance is given the accessors of all the built-in variables, and a script object made with an
// instance as its prototype inherits them: each getter then runs with no instance and must answer nothing, not
// read through a null one. (Only the getters: the setters of the global ones write the game's state.)
TEST_F(ObjectModel, EveryBuiltinVariableReadThroughAScriptObjectReadsNoInstance)
{
    const bool registered = g_BuiltinVariableCount > 0;
    if (!registered) BuiltinVariables_Init();
    ZVObjectBase* prototype = NewObject();
    ZVObjectBase* child = NewObject();
    child->AddObjectProperty("[[Prototype]]", prototype, 0);
    int32_t read = 0;
    for (int32_t id = 0; id < g_BuiltinVariableCount; ++id)
    {
        const BuiltinVariableEntry& entry = g_BuiltinVariables[id];
        if (entry.m_pName == nullptr || entry.m_pGetter == nullptr) continue;
        prototype->AddObjectProperty(entry.m_pName, JS_CreateInstanceAccessors(entry.m_pGetter, nullptr),
                                     JS_ATTR_ENUMERABLE);
        RValue value;
        JS_Get(child, &value, entry.m_pName);
        JS_Release(&value);
        EXPECT_FALSE(g_JSException.pending) << entry.m_pName;
        ++read;
    }
    EXPECT_GT(read, 0);
    if (!registered) BuiltinVariables_Clear();
}

TEST_F(ObjectModel, ObjectLiteralsJsonAndDescriptorsMakeTheirProperties)
{
    RValue pairs[4] = {Text("a"), Real(1), Text("a"), Real(2)};
    RValue literal;
    RValue_SetUndefined(&literal);
    JS_NewObject(&literal, nullptr, nullptr, 4, pairs);
    EXPECT_EQ(Get(literal.pObj, "a"), "real 2") << "a repeated name is found at its later entry";

    json_object* json = json_tokener_parse(R"({"t": true, "n": null, "list": [1], "s": "x", "o": {"k": 3}})");
    RValue parsed;
    RValue_SetUndefined(&parsed);
    JS_ObjectFromJSON(json, &parsed);
    json_object_put(json);
    EXPECT_EQ(Get(parsed.pObj, "t"), "real 1");
    EXPECT_EQ(Get(parsed.pObj, "n"), "unset");
    RValue list;
    JS_Get(parsed.pObj, &list, "list");
    ASSERT_EQ(Show(list), "object");
    EXPECT_EQ(Get(list.pObj, "length"), "real 1");
    EXPECT_EQ(Get(list.pObj, "0"), "real 1");
    EXPECT_EQ(Get(parsed.pObj, "s"), "string x");
    RValue nested;
    JS_Get(parsed.pObj, &nested, "o");
    ASSERT_EQ(nested.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(nested.pObj, "k"), "real 3");

    RValue property = Data(5, FLAG_WRITABLE | FLAG_ENUMERABLE);
    RValue descriptor;
    RValue_SetUndefined(&descriptor);
    JS_FromPropertyDescriptor(&descriptor, &property);
    EXPECT_EQ(Get(descriptor.pObj, "value"), "real 5");
    EXPECT_EQ(Get(descriptor.pObj, "writable"), "bool 1");
    EXPECT_EQ(Get(descriptor.pObj, "enumerable"), "bool 1");
    EXPECT_EQ(Get(descriptor.pObj, "configurable"), "bool 0");
    RValue back;
    RValue_SetUndefined(&back);
    EXPECT_EQ(JS_ToPropertyDescriptor(&back, &descriptor), 0);
    EXPECT_EQ(Show(back), "real 5");
    EXPECT_EQ(back.flags, FLAG_WRITABLE | FLAG_ENUMERABLE);
    for (RValue& p : pairs)
        JS_Release(&p);
}

// A name an object literal gives twice is one property holding the later value: Object.keys lists it once, and
// deleting it leaves none behind, where the earlier value came back.
TEST_F(ObjectModel, ANameAnObjectLiteralRepeatsIsOneProperty)
{
    RValue pairs[6] = {Text("a"), Real(1), Text("b"), Real(3), Text("a"), Real(2)};
    RValue literal;
    RValue_SetUndefined(&literal);
    JS_NewObject(&literal, nullptr, nullptr, 6, pairs);
    EXPECT_EQ(Get(literal.pObj, "a"), "real 2");
    RValue keys;
    RValue_SetUndefined(&keys);
    JS_Object_keys(&keys, nullptr, nullptr, 1, &literal);
    ASSERT_EQ(Show(keys), "object");
    EXPECT_EQ(Get(keys.pObj, "length"), "real 2");
    const std::set<std::string> names = {Get(keys.pObj, "0"), Get(keys.pObj, "1")};
    EXPECT_EQ(names, (std::set<std::string>{"string a", "string b"}));
    RValue deleted;
    RValue_SetUndefined(&deleted);
    JS_DefaultDelete(literal.pObj, &deleted, "a", false);
    EXPECT_EQ(Get(literal.pObj, "a"), "unset");
    EXPECT_EQ(Get(literal.pObj, "b"), "real 3");
    for (RValue& p : pairs)
        JS_Release(&p);
}

// An object literal's name spelled like the runtime's own entries makes no property: the literal cannot plant a
// code pointer read from a function as its own "[[Call_Cpp]]", nor replace its class, prototype or
// extensibility, where the first entry of such a name took the value and the object became callable, lost its
// prototype or refused every property.
TEST_F(ObjectModel, AnObjectLiteralWritesNoInternalEntry)
{
    ZVObjectBase* function = JS_NewNativeFunction(CountCalls, 0, false);
    RValue code;
    JS_Get(function, &code, "[[Call_Cpp]]");
    ASSERT_EQ(code.Kind(), VALUE_PTR);
    RValue pairs[10] = {Text("[[Call_Cpp]]"), code,    Text("[[Class]]"),      Text("Function"), Text("[[Prototype]]"),
                        Real(5),              Text("[[Extensible]]"), Real(0), Text("a"),        Real(1)};
    RValue literal;
    RValue_SetUndefined(&literal);
    JS_NewObject(&literal, nullptr, nullptr, 10, pairs);
    ASSERT_EQ(Show(literal), "object");
    EXPECT_FALSE(JS_IsFunctionObject(literal.pObj));
    EXPECT_EQ(JS_InternalPointer(literal.pObj, "[[Call_Cpp]]"), nullptr);
    EXPECT_TRUE(JS_HasClass(literal.pObj, "Object"));
    EXPECT_EQ(Get(literal.pObj, "a"), "real 1");
    EXPECT_EQ(Get(literal.pObj, "hasOwnProperty"), "function") << "the prototype is Object.prototype";
    RValue later = Real(2);
    later.flags = JS_ATTR_ALL;
    JS_Put(literal.pObj, &later, "b", false);
    EXPECT_EQ(Get(literal.pObj, "b"), "real 2") << "the object takes new properties";
    for (RValue& p : pairs)
        JS_Release(&p);
}

// The handler forms, counting their calls as CountCalls does.
int32_t CountsHasInstance(ZVObjectBase*, RValue*)
{
    ++s_NativeCalls;
    return 1;
}

void CountsGetOwnProperty(ZVObjectBase*, RValue* out, const char*)
{
    ++s_NativeCalls;
    RValue_SetUndefined(out);
}

int32_t CountsDefineOwnProperty(ZVObjectBase*, const char*, RValue*, bool)
{
    ++s_NativeCalls;
    return 1;
}

// A ptr value in an internal entry that the runtime did not enter itself, as a value that script code made with
// ptr() (flags 0, or the attributes of a store) would stand there.
void PlantPointer(ZVObjectBase* object, const char* name, void* pointer, uint32_t flags)
{
    RValue* cell = object->FindOrAddProperty(name);
    JS_Release(cell);
    cell->ptr = pointer;
    cell->flags = flags;
    cell->kind = VALUE_PTR;
}

// The runtime calls code only from the entries it made: a ptr value planted under "[[Construct]]",
// "[[HasInstance]]", "[[Call_Cpp]]" or a handler's name is never run, where "new", instanceof, a call, a getter
// and every property lookup jumped to whatever address the value held.
TEST_F(ObjectModel, APointerTheRuntimeDidNotEnterIsNeverCalled)
{
    for (const uint32_t flags : {0u, uint32_t(JS_ATTR_ALL)})
    {
        SCOPED_TRACE(flags);
        s_NativeCalls = 0;
        RValue result;
        RValue_SetUndefined(&result);

        ZVObjectBase* constructor = NewObject();
        PlantPointer(constructor, "[[Construct]]", JS_FunctionPointer(CountCalls), flags);
        RValue arguments[2] = {Object(constructor), Object(NewObject())};
        JS_New(&result, nullptr, nullptr, 1, arguments);
        EXPECT_EQ(Thrown(), "string TypeError / string Trying to construct something that isn't a function");

        PlantPointer(constructor, "[[HasInstance]]", JS_FunctionPointer(CountsHasInstance), flags);
        JS_InstanceOf(&result, nullptr, nullptr, 2, arguments);
        EXPECT_EQ(Thrown(),
                  "string TypeError / string Trying to find instances of something which isn't a function (2)");

        ZVObjectBase* function = NewObject();
        PlantPointer(function, "[[Call_Cpp]]", JS_FunctionPointer(CountCalls), flags);
        EXPECT_EQ(JS_Call(nullptr, &result, function, 0, nullptr), JS_OK);
        const RValue pair = Object(JS_MakeAccessorPair(nullptr, nullptr));
        pair.pObj->m_pSlots[0].pObj = function;
        pair.pObj->m_pSlots[0].kind = VALUE_ACCESSOR;
        JS_CallGetter(NewObject(), &result, &pair);
        EXPECT_EQ(JS_InternalPointer(function, "[[Call_Script]]"), nullptr);
        PlantPointer(function, "[[Call_Script]]", JS_FunctionPointer(CountCalls), flags);
        EXPECT_EQ(JS_InternalPointer(function, "[[Call_Script]]"), nullptr);

        ZVObjectBase* handled = NewObject();
        PlantPointer(handled, "[[GetOwnProperty]]", JS_FunctionPointer(CountsGetOwnProperty), flags);
        PlantPointer(handled, "[[DefineOwnProperty]]", JS_FunctionPointer(CountsDefineOwnProperty), flags);
        RValue value = Data(4, JS_ATTR_ALL);
        JS_DefineOwnProperty(handled, "a", &value, false);
        JS_GetOwnProperty(handled, &result, "a");
        EXPECT_EQ(s_NativeCalls, 0);
        JS_Release(&result);
        JS_ResetExceptionState();
    }
}

// A script reads a runtime entry as any property and may assign the value on: the copy is no entry of the
// runtime, so an entry it reaches by a store that names no internal entry (an instance variable of such a
// name, which a lookup by name also finds) is never called, where a code pointer of one form could be run as
// another's.
TEST_F(ObjectModel, AnAssignedCopyOfARuntimeEntryIsNeverCalled)
{
    ZVObjectBase* native = JS_NewNativeFunction(CountCalls, 0, false);
    RValue code;
    JS_Get(native, &code, "[[Call_Cpp]]");
    ASSERT_NE(JS_NativeEntry(&code), nullptr) << "the read itself hands the entry on";
    using Copy = void (*)(RValue*, const RValue*);
    const Copy copies[] = {
        [](RValue* cell, const RValue* value) { RValueAssign(cell, value); },
        [](RValue* cell, const RValue* value) { JS_CopyValue(cell, value); },
        [](RValue* cell, const RValue* value) { Variable_WriteSlot(cell, value, ARRAY_INDEX_NONE); }};
    for (const Copy copy : copies)
    {
        s_NativeCalls = 0;
        ZVObjectBase* function = NewObject();
        RValue* cell = function->FindOrAddProperty("[[Call_Cpp]]");
        copy(cell, &code);
        RValue result;
        RValue_SetUndefined(&result);
        JS_Call(nullptr, &result, function, 0, nullptr);
        EXPECT_EQ(s_NativeCalls, 0);
        JS_Release(&result);
    }
}

TEST_F(ObjectModel, HasOwnPropertyAndPropertyIsEnumerableLookAtOwnProperties)
{
    ZVObjectBase* object = NewObject();
    RValue undefined;
    RValue_SetUndefined(&undefined);
    undefined.flags = JS_ATTR_ALL;
    object->AddRValueProperty("u", &undefined, JS_ATTR_ALL);
    RValue name = Text("u");
    RValue result;
    RValue_SetUndefined(&result);
    JS_Object_hasOwnProperty(&result, JS_AsSelf(object), nullptr, 1, &name);
    EXPECT_EQ(Show(result), "bool 1");
    JS_Object_propertyIsEnumerable(&result, JS_AsSelf(object), nullptr, 1, &name);
    EXPECT_EQ(Show(result), "real 0");
    JS_Release(&name);
    name = Text("toString");
    JS_Object_hasOwnProperty(&result, JS_AsSelf(object), nullptr, 1, &name);
    EXPECT_EQ(Show(result), "bool 0") << "an inherited property is not an own one";
    JS_Release(&name);
}

TEST_F(ObjectModel, BooleanObjectsHoldTheTruthOfTheirArgument)
{
    RValue blank = Text(" ");
    RValue object;
    RValue_SetUndefined(&object);
    JS_Boolean_Construct(&object, nullptr, nullptr, 1, &blank);
    RValue primitive;
    JS_GetOwnProperty(object.pObj, &primitive, "[[PrimitiveValue]]");
    EXPECT_EQ(Show(primitive), "real 1");
    EXPECT_EQ(JS_ClassOf(object.pObj), std::string("Boolean"));
    JS_Release(&blank);
}
} // namespace

// A prototype's accessor reaches a walk of an object that inherits it, and the walk runs no getter to find out.
TEST_F(ObjectModel, AWalkReportsAnInheritedAccessorWithoutRunningIt)
{
    ZVObjectBase* prototype = NewObject();
    ZVObjectBase* object = NewObject();
    object->AddObjectProperty("[[Prototype]]", prototype, 0);
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = JS_NewNativeFunction(ReturnsText, 0, false);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    prototype->AddObjectProperty("made", pair, JS_ATTR_ALL);
    s_NativeCalls = 0;
    ZVObjectBase* counted = JS_NewAccessorPair();
    counted->m_pSlots[0].pObj = JS_NewNativeFunction(CountCalls, 0, false);
    counted->m_pSlots[0].kind = VALUE_ACCESSOR;
    prototype->AddObjectProperty("counted", counted, JS_ATTR_ALL);
    std::vector<std::string> names = EnumerableNames(object, true);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"counted", "made"}));
    EXPECT_EQ(s_NativeCalls, 0) << "no getter runs";
}

TEST_F(ObjectModel, InstanceAccessorsOutliveACollectionWithNoInstance)
{
    const bool registered = g_BuiltinVariableCount > 0;
    if (!registered) BuiltinVariables_Init();
    auto* first = new CInstance(3.0f, 4.0f, 100001, -1, false);
    ASSERT_NE(JS_OwnMapEntry(first, "x"), nullptr) << "instances get accessors for their built-in variables";
    EXPECT_EQ(Get(first, "x"), "real 3");
    delete first;
    // A frame with no instance: nothing holds the shared accessors but the runtime itself.
    ZVObject_Collect();
    auto* second = new CInstance(7.0f, 8.0f, 100002, -1, false);
    const RValue* accessor = JS_OwnMapEntry(second, "x");
    ASSERT_NE(accessor, nullptr);
    EXPECT_TRUE(JS_IsAccessorValue(accessor));
    EXPECT_EQ(Get(second, "x"), "real 7");
    delete second;
    // What the collection gave back to the pool goes, so that later tests take objects made new.
    ZVObjectPool_Free();
    if (!registered) BuiltinVariables_Clear();
}

TEST_F(ObjectModel, AnInstanceReadBackKeepsTheAccessorsOfItsBuiltinVariables)
{
    const bool registered = g_BuiltinVariableCount > 0;
    if (!registered) BuiltinVariables_Init();
    auto* saved = new CInstance(3.0f, 4.0f, 100001, -1, false);
    IBuffer buffer(64, BUFFER_GROW, 1);
    saved->Serialise(&buffer);
    delete saved;
    buffer.Seek(0, 0);
    auto* loaded = new CInstance(0.0f, 0.0f, 100002, -1, false);
    ASSERT_TRUE(loaded->Deserialise(&buffer, false));
    const RValue* accessor = JS_OwnMapEntry(loaded, "x");
    ASSERT_NE(accessor, nullptr);
    EXPECT_TRUE(JS_IsAccessorValue(accessor));
    EXPECT_EQ(Get(loaded, "x"), "real 3");
    EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
    delete loaded;
    if (!registered) BuiltinVariables_Clear();
}

// A prototype chain that leads back into itself, or runs deeper than any chain walk goes, ends a for-in walk:
// each name is reported once and the walk takes no native stack per prototype.
TEST_F(ObjectModel, AForInWalkEndsOnALoopedOrVeryLongPrototypeChain)
{
    ZVObjectBase* a = NewObject();
    ZVObjectBase* b = NewObject();
    a->AddRealProperty("inA", 1, JS_ATTR_ALL);
    b->AddRealProperty("inB", 2, JS_ATTR_ALL);
    a->AddObjectProperty("[[Prototype]]", b, JS_ATTR_HIDDEN);
    b->AddObjectProperty("[[Prototype]]", a, JS_ATTR_HIDDEN);
    const auto names = [](ZVObjectBase* object) { return EnumerableNames(object, true); };
    EXPECT_EQ(names(a), (std::vector<std::string>{"inA", "inB"}));

    ZVObjectBase* deep = NewObject();
    deep->AddRealProperty("bottom", 3, JS_ATTR_ALL);
    for (int32_t i = 0; i < 20000; ++i)
    {
        ZVObjectBase* next = NewObject();
        next->AddObjectProperty("[[Prototype]]", deep, JS_ATTR_HIDDEN);
        deep = next;
    }
    EXPECT_TRUE(names(deep).empty()) << "the bottom lies beyond the walk's reach";
}

// Script values do not own the objects they name, and an instance is deleted when the game says so: the values
// that still name it (a property, a global, an element, a list item, an outer scope link) no longer do.
TEST_F(ObjectModel, ValuesThatNameADeletedInstanceNoLongerReachIt)
{
    auto* instance = new CInstance(3.0f, 4.0f, 100001, -1, false);
    ZVObjectBase* holder = NewObject();
    holder->AddObjectProperty("self", instance, JS_ATTR_ALL);
    GlobalInstance->AddObjectProperty("holder", holder, JS_ATTR_ALL);
    GlobalInstance->AddObjectProperty("kept", instance, JS_ATTR_ALL);
    RValue array;
    RValue_SetUndefined(&array);
    array.kind = VALUE_ARRAY;
    array.pRefArray = RefArray_Create(&array);
    const RValue element = Object(instance);
    RefArray_SetElement(&array, &element, 1);
    holder->AddRValueProperty("array", &array, JS_ATTR_ALL);
    RValue_Free(&array);
    const int32_t list = DsList_Create();
    const RValue item = Object(instance);
    DsList_FromIndex(list)->Add(&item);
    ZVObjectBase* inner = NewObject();
    inner->m_pAux = instance;
    holder->AddObjectProperty("inner", inner, JS_ATTR_ALL);

    delete instance;
    EXPECT_EQ(Get(holder, "self"), "null");
    EXPECT_EQ(Get(GlobalInstance, "kept"), "null");
    EXPECT_EQ(Show(*RefArray_ElementInRange(JS_OwnMapEntry(holder, "array")->pRefArray, 1)), "null");
    EXPECT_EQ(Show(*DsList_FromIndex(list)->GetItem(0)), "null");
    EXPECT_EQ(inner->m_pAux, nullptr);
    // The collection walks what is left without reaching the freed instance.
    ZVObject_Collect();
    EXPECT_EQ(Get(holder, "self"), "null");
    DsList_DestroyChild(list);

    // A map keyed by the instance keeps its entry, the key no longer naming the instance.
    auto* key = new CInstance(0.0f, 0.0f, 100004, -1, false);
    const int32_t map = DsMap_Create();
    const RValue keyValue = Object(key);
    const RValue one = Real(1);
    DsMap_FromIndex(map)->Add(&keyValue, &one);
    delete key;
    ZVObject_Collect();
    const DsMapEntry* entry = DsMap_FromIndex(map)->FindFirst();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Show(entry->m_Key), "null");
    EXPECT_EQ(Show(entry->m_Value), "real 1");
    DsMap_Destroy(map);

    // Deleted together (a room's end), each on the other's scope chain: one walk at the end takes both out.
    auto* outer = new CInstance(0.0f, 0.0f, 100002, -1, false);
    auto* middle = new CInstance(0.0f, 0.0f, 100003, -1, false);
    middle->m_pAux = outer;
    outer->m_pAux = holder;
    inner->m_pAux = middle;
    holder->AddObjectProperty("outer", outer, JS_ATTR_ALL);
    {
        const ZVObjectForgetBatch batch;
        delete middle;
        delete outer;
        EXPECT_EQ(JS_OwnMapEntry(holder, "outer")->Kind(), VALUE_OBJECT) << "the walk waits for the batch's end";
    }
    EXPECT_EQ(Get(holder, "outer"), "null");
    EXPECT_EQ(inner->m_pAux, holder) << "the scope chain passes over both to what lay beyond them";
    EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
}

// Objects the engine makes without an "[[Extensible]]" entry (an instance, an activation of a script call) are
// extensible, as a missing entry counts, and Object.isExtensible says so, where it ended the game with "Object is
// missing [[Extensible]] this should not happen"; Object.preventExtensions then closes them.
TEST_F(ObjectModel, ObjectsWithoutAnExtensibleEntryAreExtensible)
{
    auto* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    ZVObjectBase* activation = ZVObject_NewEmpty(2);
    for (ZVObjectBase* object : {static_cast<ZVObjectBase*>(instance), activation})
    {
        RValue argument = Object(object);
        RValue result;
        RValue_SetUndefined(&result);
        JS_Object_isExtensible(&result, nullptr, nullptr, 1, &argument);
        EXPECT_EQ(Show(result), "bool 1");
        EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
        JS_Object_preventExtensions(&result, nullptr, nullptr, 1, &argument);
        JS_Object_isExtensible(&result, nullptr, nullptr, 1, &argument);
        EXPECT_EQ(Show(result), "bool 0");
    }
    delete instance;
}

// A property whose name is an instance variable's lives in that variable's slot. A slot that was never assigned,
// or that a delete emptied, holds nothing to delete: the delete succeeds (and strict code raises nothing), where
// the empty slot's flags read as a non-configurable property.
TEST_F(ObjectModel, DeletingAnEmptySlotPropertySucceeds)
{
    const int32_t slot = UserVariable_FindOrAdd("slotted_property") - VARIABLE_USER_BASE;
    ZVObjectBase* object = ZVObjectPool_Take(slot + 1, VALUE_UNSET);
    RValue answer;
    RValue_SetUndefined(&answer);
    JS_DefaultDelete(object, &answer, "slotted_property", true);
    EXPECT_EQ(Show(answer), "bool 1") << "never assigned";
    EXPECT_FALSE(g_JSException.pending);

    RValue value = Data(4, JS_ATTR_ALL);
    JS_DefaultDefineOwnProperty(object, "slotted_property", &value, false);
    EXPECT_EQ(Show(object->m_pSlots[slot]), "real 4");
    for (const char* when : {"assigned", "deleted already"})
    {
        JS_DefaultDelete(object, &answer, "slotted_property", true);
        EXPECT_EQ(Show(answer), "bool 1") << when;
        EXPECT_FALSE(g_JSException.pending) << when;
        EXPECT_EQ(Show(object->m_pSlots[slot]), "unset") << when;
    }
}

// Slot 1 holds the elements of an array or arguments object only: in any other object it is a variable's slot,
// and an object kept there has no elements of the object that holds it, for a for-in walk or the JSON text.
TEST_F(ObjectModel, AWalkReportsNoElementsOfAnObjectHeldInSlotOne)
{
    ZVObjectBase* object = NewObject();
    ASSERT_GE(object->m_SlotCount, 2);
    ZVObjectBase* held = ZVObjectPool_Take(3, VALUE_UNSET);
    held->m_pSlots[0] = Data(5, JS_ATTR_ALL);
    JS_SetObject(&object->m_pSlots[1], held);
    object->AddRealProperty("own", 1, JS_ATTR_ALL);
    const std::vector<std::string> names = EnumerableNames(object, false);
    EXPECT_EQ(names, (std::vector<std::string>{"own"}));

    RValue argument = Object(object);
    RValue text;
    RValue_SetUndefined(&text);
    JS_JSON_Stringify(&text, nullptr, nullptr, 1, &argument);
    EXPECT_EQ(Show(text), "string { \"own\": 1 }");
    JS_Release(&text);
}

// Script objects have as many slots as the game has instance variables, which may be none or one. An array
// still keeps its elements in slot 1, an arguments object its arguments, and a function its prototype in
// slot 0, where an array literal lost its elements and the arguments read as nothing.
TEST_F(ObjectModel, ElementsAndPrototypesNeedNoInstanceVariables)
{
    const int32_t saved = g_VariableInstanceCount;
    for (int32_t count : {0, 1})
    {
        g_VariableInstanceCount = count;
        RValue items[3] = {Real(1), Real(2), Real(3)};
        RValue array;
        RValue_SetUndefined(&array);
        JS_NewArray(&array, nullptr, nullptr, 3, items);
        EXPECT_EQ(Get(array.pObj, "length"), "real 3") << count;
        EXPECT_EQ(Get(array.pObj, "1"), "real 2") << count;
        RValue arguments;
        RValue_SetUndefined(&arguments);
        JS_CreateArgumentsObject(&arguments, nullptr, 3, items, true);
        EXPECT_EQ(Get(arguments.pObj, "2"), "real 3") << count;

        ZVObjectBase* function = ZVObject_NewEmpty(count);
        JS_SetPrototypeSlot(function, JS_ATTR_HIDDEN);
        ASSERT_GE(function->m_SlotCount, 1) << count;
        ZVObjectBase* made = NewObject();
        made->AddObjectProperty("[[Prototype]]", JS_ObjectOf(&function->m_pSlots[0]), 0);
        RValue value = Object(made);
        EXPECT_EQ(JS_HasInstance(function, &value), 1) << count;
    }
    g_VariableInstanceCount = saved;
}

// A game with a variable chunk numbers the global object's slots by the global-variable table and every other
// object's by the instance-variable table. A walk over the global object names each slot by the global table, so
// that for-in, the key lists and the JSON text give the name that reads it back, where it gave the instance
// variable of that number: gold's slot came out as "speed" and read back as nothing.
TEST_F(ObjectModel, AWalkOverTheGlobalObjectNamesItsSlotsAsGlobals)
{
    struct NameTables
    {
        NameTables()
        {
            g_VariableNameTables = true;
            Variable_AllocNameTables(4, 4);
        }
        ~NameTables() { Variable_ResetSlotNames(); }
    } tables;
    const char* const globals[] = {"g0", "g1", "gold", "g3"};
    const char* const instances[] = {"i0", "i1", "speed", "i3"};
    for (int32_t i = 0; i < 4; ++i)
    {
        Variable_SetName(globals[i], TARGET_GLOBAL, i);
        Variable_SetName(instances[i], TARGET_SELF, i);
    }
    ZVObjectBase* global = GlobalInstance;
    ASSERT_GE(global->m_SlotCount, 3);
    RValue gold = Data(5, JS_ATTR_ALL);
    JS_DefaultDefineOwnProperty(global, "gold", &gold, false);
    ASSERT_EQ(Show(global->m_pSlots[2]), "real 5") << "the global's slot of that name holds it";
    ZVObjectBase* object = NewObject();
    ASSERT_GE(object->m_SlotCount, 3);
    RValue speed = Data(7, JS_ATTR_ALL);
    JS_DefaultDefineOwnProperty(object, "speed", &speed, false);
    ASSERT_EQ(Show(object->m_pSlots[2]), "real 7") << "an ordinary object's slot of that name holds it";

    const std::vector<std::string> walked = EnumerableNames(global, false);
    const std::set<std::string> globalNames(walked.begin(), walked.end());
    EXPECT_EQ(globalNames.count("gold"), 1u);
    EXPECT_EQ(globalNames.count("speed"), 0u);
    EXPECT_EQ(EnumerableNames(object, false), (std::vector<std::string>{"speed"}));

    RValue argument = Object(global);
    RValue text;
    RValue_SetUndefined(&text);
    JS_JSON_Stringify(&text, nullptr, nullptr, 1, &argument);
    EXPECT_NE(Show(text).find("\"gold\": 5"), std::string::npos) << Show(text);
    JS_Release(&text);
}

// Script code deletes no entry spelled like the runtime's own, as it writes none: a script function's scope and
// Object.prototype's prototype link are stored configurable, and a delete by that name removed them, so the
// function ran without the variables it closes over and Object.getPrototypeOf(Object.prototype) lost its null.
TEST_F(ObjectModel, ADeleteRemovesNoInternalEntry)
{
    ZVObjectBase* function = JS_NewNativeFunction(CountCalls, 0, false);
    ZVObjectBase* scope = NewObject();
    function->AddObjectProperty("[[Scope]]", scope, JS_ATTR_HIDDEN);
    const struct
    {
        ZVObjectBase* object;
        const char* name;
    } cases[] = {{function, "[[Scope]]"}, {g_JSPrototypes.object, "[[Prototype]]"}};
    for (const auto& c : cases)
    {
        ASSERT_NE(JS_OwnMapEntry(c.object, c.name), nullptr) << c.name;
        RValue answer;
        RValue_SetUndefined(&answer);
        JS_DefaultDelete(c.object, &answer, c.name, true);
        EXPECT_EQ(Show(answer), "bool 1") << c.name << ": no property of that name";
        EXPECT_FALSE(g_JSException.pending) << c.name;
        ASSERT_NE(JS_OwnMapEntry(c.object, c.name), nullptr) << c.name;
    }
    EXPECT_EQ(JS_ObjectOf(JS_OwnMapEntry(function, "[[Scope]]")), scope);
    EXPECT_EQ(JS_OwnMapEntry(g_JSPrototypes.object, "[[Prototype]]")->Kind(), VALUE_NULL);
}
