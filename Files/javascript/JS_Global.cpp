// Start-up of the script object runtime: the global object, the standard constructors with their prototypes,
// Math and JSON, the "vt" namespace of engine built-ins, constants and global built-in variables, and the
// global functions parseInt and parseFloat.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/BuiltinVariable.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

// Builds the object graph that scripts see at start-up and answers parseInt and parseFloat. Each
// builder makes a prototype, records it in g_JSPrototypes, fills it with native function objects,
// links it both ways with its constructor and hangs the constructor on GlobalInstance. The order
// of the builders matters, because each new function or prototype reads its parent from
// g_JSPrototypes at the moment it is made. The two parsers share one path: convert argument 0 to
// text, skip blanks, then read the longest numeric start. Failures are thrown as script exceptions
// and the native simply returns, leaving its result unset.
JS_Prototypes g_JSPrototypes = {};
// Holds 0.0 until JS_InitDate stores a quiet NaN in it, so it is not a NaN before start-up has
// reached the Date type.
double g_JSDateNaN = 0.0;

namespace
{
// One row of a method table for AddMethods. The length is only what script reads as the function's
// "length"; the native still receives the real argument count with each call.
struct Method
{
    const char* name;
    JS_Native native;
    int32_t length;
};

// A null parent is stored as an explicit null entry, which ends the chain there. Calling this
// again on the same object gives it a new parent, which JS_InitObject relies on for objects made
// before Object.prototype.
void SetPrototype(ZVObjectBase* object, ZVObjectBase* prototype)
{
    if (prototype != nullptr)
        object->AddObjectProperty("[[Prototype]]", prototype, 0);
    else
        object->AddNullProperty("[[Prototype]]", 0);
}

// Start-up gives these three handlers to the global object and to Object.prototype, as entries of
// their own.
void AddDefaultHandlers(ZVObjectBase* object)
{
    object->AddPtrProperty("[[GetOwnProperty]]", JS_FunctionPointer(JS_DefaultGetOwnProperty), 0);
    object->AddPtrProperty("[[Delete]]", JS_FunctionPointer(JS_DefaultDelete), 0);
    object->AddPtrProperty("[[DefineOwnProperty]]", JS_FunctionPointer(JS_DefaultDefineOwnProperty), 0);
}

ZVObjectBase* NewStandardObject()
{
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    return made.pObj;
}

// Makes a new function object for each row, so two names over one native, such as toString and
// valueOf of String, are still two distinct functions. g_JSPrototypes.function must be set before
// the call, since each function takes its parent from there.
void AddMethods(ZVObjectBase* object, std::initializer_list<Method> methods, uint32_t attributes)
{
    for (const Method& m : methods)
        object->AddObjectProperty(m.name, JS_NewNativeFunction(m.native, m.length, false), attributes);
}

// A prototype made by JS_StandardObjectInit with its own class.
ZVObjectBase* NewPrototype(const char* className, ZVObjectBase* parent)
{
    // The parent is read by the caller from g_JSPrototypes, so the builder of the parent type has
    // to have run already; a null there would leave the new type with a chain that ends at once.
    ZVObjectBase* prototype = NewStandardObject();
    prototype->AddStringProperty("[[Class]]", className, 0);
    SetPrototype(prototype, parent);
    prototype->AddRealProperty("[[Extensible]]", 1.0, 0);
    return prototype;
}

// The shape every constructor shares: the prototype's "constructor", the prototype slot, the global name.
// The prototype names its constructor, and the constructor keeps the prototype in slot 0, also in a game
// without instance variables, whose objects have no slots of their own: instanceof reads it there.
void LinkPrototype(ZVObjectBase* constructor, ZVObjectBase* prototype, uint32_t constructorAttributes,
                   uint32_t slotAttributes)
{
    prototype->AddObjectProperty("constructor", constructor, constructorAttributes);
    JS_EnsureSlots(constructor, 1);
    JS_SetObject(&constructor->m_pSlots[0], prototype);
    constructor->m_pSlots[0].flags = slotAttributes;
}

// The two attribute arguments apply to the link between constructor and prototype; the global name
// itself is added with attributes 0 whatever they are.
void Publish(const char* name, ZVObjectBase* constructor, ZVObjectBase* prototype, uint32_t constructorAttributes,
             uint32_t slotAttributes)
{
    LinkPrototype(constructor, prototype, constructorAttributes, slotAttributes);
    GlobalInstance->AddObjectProperty(name, constructor, 0);
}

// A plain call runs one native and "new" runs the other. Types that behave alike in both cases
// pass the same native twice, as Array does. The function is made with isConstructor false because
// its own [[Construct]] is stored here instead of the general one.
ZVObjectBase* NewConstructor(JS_Native call, JS_Native construct, int32_t length)
{
    ZVObjectBase* constructor = JS_NewNativeFunction(call, length, false);
    constructor->AddPtrProperty("[[Construct]]", JS_FunctionPointer(construct), 0);
    return constructor;
}

// Function.prototype can itself be called and answers undefined. The old content of the result is
// released first, so that overwriting it loses nothing it held.
void FunctionPrototypeCall(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_Release(result);
    RValue_SetUndefined(result);
}

// The Function constructor builds nothing from text: calling or constructing it leaves the result alone.
void FunctionDoesNothing(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

void JS_InitFunction()
{
    ZVObjectBase* prototype = NewStandardObject();
    // Recorded before AddMethods below, so that toString, apply, call and bind inherit from the
    // very prototype they are placed on.
    g_JSPrototypes.function = prototype;
    prototype->AddStringProperty("[[Class]]", "[[Function]]", 0);
    prototype->AddRealProperty("[[Extensible]]", 1.0, 0);
    AddMethods(prototype,
               {{"toString", JS_FunctionPrototype_toString, 0},
                {"apply", JS_FunctionPrototype_apply, 1},
                {"call", JS_FunctionPrototype_call, 1},
                {"bind", JS_Unimplemented, 0}},
               JS_ATTR_HIDDEN);
    prototype->AddPtrProperty("[[Call_Cpp]]", JS_FunctionPointer(FunctionPrototypeCall), 0);
    prototype->AddRealProperty("length", 0.0, 0);

    RValue made;
    RValue_SetUndefined(&made);
    ZVCreateObject(&made);
    ZVObjectBase* constructor = made.pObj;
    // The Function constructor is itself a function, so its parent is the same object that Publish
    // puts in its slot 0 as the prototype of its instances.
    SetPrototype(constructor, prototype);
    constructor->AddStringProperty("[[Class]]", "Function", 0);
    constructor->AddRealProperty("[[Extensible]]", 1.0, 0);
    constructor->AddPtrProperty("[[Call_Cpp]]", JS_FunctionPointer(FunctionDoesNothing), 0);
    constructor->AddPtrProperty("[[Construct]]", JS_FunctionPointer(FunctionDoesNothing), 0);
    constructor->AddPtrProperty("[[HasInstance]]", JS_FunctionPointer(JS_HasInstance), 0);
    constructor->AddRealProperty("length", 0.0, 0);
    Publish("Function", constructor, prototype, 0, JS_ATTR_HIDDEN);
}

// Wraps the native getter and setter of an engine variable as an accessor pair: slot 0 reads, slot
// 1 writes. A variable without one of them keeps that slot as JS_NewAccessorPair left it, so a
// read-only variable has just its slot 0 filled here.
ZVObjectBase* NewAccessorOverVariable(const BuiltinVariableEntry& entry)
{
    ZVObjectBase* pair = JS_NewAccessorPair();
    if (entry.m_pGetter != nullptr)
    {
        pair->m_pSlots[0].pObj = JS_MakeBuiltinVariableFunction(JS_FunctionPointer(entry.m_pGetter), 0);
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    }
    if (entry.m_pSetter != nullptr)
    {
        pair->m_pSlots[1].pObj = JS_MakeBuiltinVariableFunction(JS_FunctionPointer(entry.m_pSetter), 1);
        pair->m_pSlots[1].kind = VALUE_ACCESSOR;
    }
    return pair;
}

// Fills the existing GlobalInstance instead of making a new object, then builds the namespace
// object from the engine's tables of functions, constants and variables.
void JS_InitGlobalObject()
{
    ZVObjectBase* global = GlobalInstance;
    RValue value;
    RValue_SetUndefined(&value);
    global->AddRValueProperty("undefined", &value, 0);
    // All exponent bits set with a non-zero fraction is a NaN in IEEE 754; the pattern two lines
    // below has the same exponent and a zero fraction, which is positive infinity.
    JS_SetReal(&value, std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFFull}));
    global->AddRValueProperty("NaN", &value, 0);
    JS_SetReal(&value, std::bit_cast<double>(uint64_t{0x7FF0000000000000ull}));
    global->AddRValueProperty("Infinity", &value, 0);
    AddMethods(global,
               {{"isNaN", JS_Global_isNaN, 0},
                {"isFinite", JS_Global_isFinite, 0},
                {"parseInt", JS_ParseInt, 0},
                {"parseFloat", JS_ParseFloat, 0},
                {"decodeURI", JS_Unimplemented, 0},
                {"decodeURIComponent", JS_Unimplemented, 0},
                {"encodeURI", JS_Unimplemented, 0},
                {"encodeURIComponent", JS_Unimplemented, 0}},
               JS_ATTR_HIDDEN);
    // JS_InitGlobalObjects runs this before JS_InitObject, so after a reset g_JSPrototypes.object
    // is still null and a null parent is stored. JS_InitObject sets the real one.
    SetPrototype(global, g_JSPrototypes.object);
    global->AddStringProperty("[[Class]]", "Object", 0);
    global->AddRealProperty("[[Extensible]]", 1.0, 0);
    AddDefaultHandlers(global);

    ZVObjectBase* names = NewStandardObject();
    // Recorded so that JS_InitObject can find the namespace object again and give it
    // Object.prototype as its parent.
    g_JSPrototypes.names = names;
    for (int32_t i = 0; i < g_FunctionCount; ++i)
    {
        const BuiltinFunctionEntry& entry = g_pFunctions[i];
        RValue made;
        RValue_SetUndefined(&made);
        ZVCreateObject(&made);
        ZVObjectBase* function = made.pObj;
        // The same set of entries that JS_NewNativeFunction stores, but with the function pointer
        // and argument count of the engine's table. No [[Construct]] is among them.
        SetPrototype(function, g_JSPrototypes.function);
        function->AddStringProperty("[[Class]]", "Function", 0);
        function->AddRealProperty("[[Extensible]]", 1.0, 0);
        function->AddPtrProperty("[[Call_Cpp]]", JS_FunctionPointer(entry.m_pFunction), 0);
        function->AddPtrProperty("[[HasInstance]]", JS_FunctionPointer(JS_HasInstance), 0);
        function->AddRealProperty("length", double(entry.m_ArgumentCount), 0);
        names->AddObjectProperty(entry.m_Name, function, JS_ATTR_ENUMERABLE);
    }
    for (int32_t i = 0; i < Constant_Count(); ++i)
    {
        const char* name = nullptr;
        const RValue* constant = nullptr;
        // The tests depend on their order: the name is filled in by Constant_GetEntry and must be
        // known to be non-null before strcmp reads it. A constant called "global" is left out
        // because that name belongs to the global object's reference to itself, added below.
        if (!Constant_GetEntry(i, &name, &constant) || name == nullptr || std::strcmp(name, "global") == 0) continue;
        names->AddRValueProperty(name, constant, JS_ATTR_ENUMERABLE);
    }
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
    {
        const BuiltinVariableEntry& entry = g_BuiltinVariables[i];
        // Table rows without a name, and names that Variable_IsBuiltInName refuses, get no
        // accessor.
        if (entry.m_pName == nullptr || !Variable_IsBuiltInName(entry.m_pName)) continue;
        // Stored as a getter and setter pair rather than a value: a copy taken now would freeze
        // the variable at its start-up state.
        names->AddObjectProperty(entry.m_pName, NewAccessorOverVariable(entry), JS_ATTR_ENUMERABLE);
    }
    global->AddObjectProperty("vt", names, JS_ATTR_ENUMERABLE);
    // The global object holds itself under this name, so a walk over its properties that follows
    // objects must expect a cycle.
    global->AddObjectProperty("global", global, JS_ATTR_ENUMERABLE);
    // Names the global object lacks are looked up on the namespace object.
    if (g_pScopeHead != nullptr) g_pScopeHead->m_pAux = names;
    // The namespace object is the last place searched; a pointer left here would carry the lookup
    // further.
    names->m_pAux = nullptr;
}

void JS_InitObject()
{
    RValue made;
    RValue_SetUndefined(&made);
    ZVCreateObject(&made);
    ZVObjectBase* prototype = made.pObj;
    g_JSPrototypes.object = prototype;
    // The explicit null marks the end of the chain, where walks such as the one in StoredText
    // stop.
    prototype->AddNullProperty("[[Prototype]]", JS_ATTR_HIDDEN);
    prototype->AddStringProperty("[[Class]]", "Object", 0);
    prototype->AddRealProperty("[[Extensible]]", 1.0, 0);
    AddMethods(prototype,
               {{"toString", [](RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
                 { JS_Object_ToString(result, JS_SelfObject(self)); },
                 0},
                {"toLocaleString", JS_Object_toLocaleString, 0},
                {"valueOf", [](RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
                 {
                     JS_Release(result);
                     // The whole 64-bit payload is cleared before the pointer is stored, so that a
                     // 32-bit pointer leaves no old bits in the upper half.
                     result->v64 = 0;
                     result->pObj = JS_SelfObject(self);
                     result->kind = VALUE_OBJECT;
                 },
                 0},
                {"hasOwnProperty", JS_Object_hasOwnProperty, 0},
                {"isPrototypeOf", JS_IsPrototypeOf, 0},
                {"propertyIsEnumerable", JS_Object_propertyIsEnumerable, 0}},
               JS_ATTR_HIDDEN);
    AddDefaultHandlers(prototype);
    // What was made before Object.prototype existed inherits from it now.
    SetPrototype(g_JSPrototypes.function, prototype);
    // Without this the namespace object would keep a chain that lacks Object.prototype's methods.
    if (g_JSPrototypes.names != nullptr) SetPrototype(g_JSPrototypes.names, prototype);
    SetPrototype(GlobalInstance, prototype);

    ZVObjectBase* constructor = NewConstructor(JS_Object_Call, JS_Object_Construct, 1);
    AddMethods(constructor,
               {{"getPrototypeOf", JS_Object_getPrototypeOf, 1},
                {"getOwnPropertyDescriptor", JS_Object_getOwnPropertyDescriptor, 2},
                {"getOwnPropertyNames", JS_Object_getOwnPropertyNames, 1},
                {"create", JS_Object_create, 2},
                {"defineProperty", JS_Object_defineProperty, 3},
                {"defineProperties", JS_Object_defineProperties, 2},
                {"keys", JS_Object_keys, 1},
                {"seal", JS_Object_seal, 1},
                {"freeze", JS_Object_freeze, 1},
                {"preventExtensions", JS_Object_preventExtensions, 1},
                {"isSealed", JS_Object_isSealed, 1},
                {"isFrozen", JS_Object_isFrozen, 1},
                {"isExtensible", JS_Object_isExtensible, 1}},
               JS_ATTR_HIDDEN);
    // Besides the prototypes, this constructor is kept in the shared table too; the other builders
    // here record only their prototype.
    g_JSPrototypes.objectConstructor = constructor;
    Publish("Object", constructor, prototype, JS_ATTR_HIDDEN, JS_ATTR_HIDDEN);
}

// Calling Array with or without "new" runs the same native, so both forms give the same kind of
// result.
void JS_InitArray()
{
    ZVObjectBase* prototype = NewPrototype("[[Array]]", g_JSPrototypes.object);
    g_JSPrototypes.array = prototype;
    AddMethods(prototype,
               {{"toString", JS_Array_ToString, 0},      {"toLocaleString", JS_Array_toLocaleString, 0},
                {"concat", JS_Array_concat, 1},          {"join", JS_Array_join, 0},
                {"pop", JS_Array_pop, 0},                {"push", JS_Array_push, 1},
                {"reverse", JS_Array_reverse, 0},        {"shift", JS_Array_shift, 0},
                {"slice", JS_Array_slice, 2},            {"sort", JS_Array_sort, 1},
                {"splice", JS_Array_splice, 2},          {"unshift", JS_Array_unshift, 1},
                {"indexOf", JS_Array_indexOf, 1},        {"lastIndexOf", JS_Array_lastIndexOf, 1},
                {"every", JS_Array_every, 1},            {"some", JS_Array_some, 1},
                {"forEach", JS_Array_forEach, 1},        {"map", JS_Array_map, 1},
                {"filter", JS_Array_filter, 1},          {"reduce", JS_Array_reduce, 1},
                {"reduceRight", JS_Array_reduceRight, 1}},
               JS_ATTR_HIDDEN);
    ZVObjectBase* constructor = NewConstructor(JS_Array_Construct, JS_Array_Construct, 0);
    AddMethods(constructor, {{"isArray", JS_Array_isArray, 0}}, 0);
    Publish("Array", constructor, prototype, 0, 0);
}

// Names bound to JS_Unimplemented, such as match and search, do exist as properties: a script that
// tests for them finds a function, and only calling it throws the ReferenceError. String called
// plainly and String under "new" use different natives.
void JS_InitString()
{
    ZVObjectBase* prototype = NewPrototype("[[String]]", g_JSPrototypes.object);
    g_JSPrototypes.string = prototype;
    AddMethods(prototype,
               {{"toString", JS_String_toString, 0},
                {"valueOf", JS_String_toString, 0},
                {"charAt", JS_String_charAt, 1},
                {"charCodeAt", JS_String_charCodeAt, 1},
                {"concat", JS_String_concat, 1},
                {"indexOf", JS_String_indexOf, 1},
                {"lastIndexOf", JS_String_lastIndexOf, 1},
                {"localeCompare", JS_String_localeCompare, 1},
                {"match", JS_Unimplemented, 1},
                {"replace", JS_String_replace, 1},
                {"search", JS_Unimplemented, 1},
                {"slice", JS_String_slice, 2},
                {"split", JS_String_split, 2},
                {"substring", JS_String_substring, 2},
                {"toLowerCase", JS_String_toLowerCase, 0},
                {"toLocaleLowerCase", JS_Unimplemented, 0},
                {"toUpperCase", JS_String_toUpperCase, 0},
                {"toLocaleUpperCase", JS_Unimplemented, 0},
                {"trim", JS_String_trim, 0}},
               JS_ATTR_HIDDEN);
    prototype->AddRealProperty("length", 0.0, 0);
    prototype->AddStringProperty("[[PrimitiveValue]]", "", 0);
    ZVObjectBase* constructor = NewConstructor(JS_String_Call, JS_String_Construct, 1);
    AddMethods(constructor, {{"fromCharCode", JS_String_fromCharCode, 1}}, 0);
    Publish("String", constructor, prototype, 0, 0);
}

// Math is a plain object with neither constructor nor prototype of its own, so it is hung on the
// global object directly instead of through Publish.
void JS_InitMath()
{
    ZVObjectBase* math = NewStandardObject();
    math->AddStringProperty("[[Class]]", "Math", 0);
    static const struct
    {
        const char* name;
        double value;
    } kConstants[] = {{"E", 2.718281828459045},        {"LN10", 2.302585092994046},
                      {"LN2", 0.6931471805599453},      {"LOG2E", 1.4426950408889634},
                      {"LOG10E", 0.4342944819032518},   {"PI", 3.141592653589793},
                      {"SQRT1_2", 0.7071067811865476},  {"SQRT2", 1.4142135623730951}};
    for (const auto& c : kConstants)
        math->AddRealProperty(c.name, c.value, 0);
    // The lengths are all 0 here, so a script reads Math.max.length as 0 although the native takes
    // arguments.
    AddMethods(math,
               {{"abs", JS_Math_abs, 0},     {"acos", JS_Math_acos, 0},   {"asin", JS_Math_asin, 0},
                {"atan", JS_Math_atan, 0},   {"atan2", JS_Math_atan2, 0}, {"ceil", JS_Math_ceil, 0},
                {"cos", JS_Math_cos, 0},     {"exp", JS_Math_exp, 0},     {"floor", JS_Math_floor, 0},
                {"log", JS_Math_log, 0},     {"max", JS_Math_max, 0},     {"min", JS_Math_min, 0},
                {"pow", JS_Math_pow, 0},     {"random", JS_Math_random, 0}, {"round", JS_Math_round, 0},
                {"sin", JS_Math_sin, 0},     {"sqrt", JS_Math_sqrt, 0},   {"tan", JS_Math_tan, 0}},
               0);
    GlobalInstance->AddObjectProperty("Math", math, 0);
}

void JS_InitBoolean()
{
    ZVObjectBase* prototype = NewPrototype("Boolean", g_JSPrototypes.object);
    g_JSPrototypes.boolean = prototype;
    prototype->AddBoolProperty("[[PrimitiveValue]]", false, 0);
    AddMethods(prototype, {{"toString", JS_Boolean_toString, 0}, {"valueOf", JS_Boolean_valueOf, 0}}, 0);
    ZVObjectBase* constructor = NewConstructor(JS_Boolean_Call, JS_Boolean_Construct, 0);
    Publish("Boolean", constructor, prototype, 0, JS_ATTR_HIDDEN);
}

// Builds the seven error types in one loop and publishes them in a second one.
void JS_InitErrors()
{
    // The last field is the address of the type's entry in g_JSPrototypes. JS_MakeErrorType writes
    // through it, which is how the throwers in the exception code get the prototype for a new
    // error.
    struct ErrorType
    {
        const char* name;
        JS_Native native;
        ZVObjectBase** prototype;
    };
    // Error has to stay first. At index 0 the parent is Object.prototype and g_JSPrototypes.error
    // gets filled; from index 1 on that entry is read as the parent, so a TypeError is also an
    // instance of Error.
    const ErrorType types[] = {{"Error", JS_Error_Construct, &g_JSPrototypes.error},
                               {"EvalError", JS_EvalError_Construct, &g_JSPrototypes.evalError},
                               {"RangeError", JS_RangeError_Construct, &g_JSPrototypes.rangeError},
                               {"ReferenceError", JS_ReferenceError_Construct, &g_JSPrototypes.referenceError},
                               {"SyntaxError", JS_SyntaxError_Construct, &g_JSPrototypes.syntaxError},
                               {"TypeError", JS_TypeError_Construct, &g_JSPrototypes.typeError},
                               {"URIError", JS_URIError_Construct, &g_JSPrototypes.uriError}};
    // The array size and both loop bounds have to match the number of rows in the table above; a
    // new error type changes all of them.
    ZVObjectBase* constructors[7] = {};
    for (int32_t i = 0; i < 7; ++i)
        constructors[i] = JS_MakeErrorType(types[i].name, types[i].native, types[i].prototype,
                                           i == 0 ? g_JSPrototypes.object : g_JSPrototypes.error);
    for (int32_t i = 0; i < 7; ++i)
        GlobalInstance->AddObjectProperty(types[i].name, constructors[i], 0);
}

// The limits of the number type sit on the constructor, while the methods sit on the prototype.
void JS_InitNumber()
{
    ZVObjectBase* prototype = NewPrototype("Number", g_JSPrototypes.object);
    g_JSPrototypes.number = prototype;
    AddMethods(prototype,
               {{"toString", JS_Number_toString, 0},
                {"toLocaleString", JS_Number_toLocaleString, 0},
                {"valueOf", JS_Number_valueOf, 0},
                {"toFixed", JS_Number_toFixed, 1},
                {"toExponential", JS_Number_toExponential, 1},
                {"toPrecision", JS_Number_toPrecision, 1}},
               JS_ATTR_HIDDEN);
    prototype->AddRealProperty("[[PrimitiveValue]]", 0.0, 0);
    ZVObjectBase* constructor = NewConstructor(JS_Number_Call, JS_Number_Construct, 0);
    // The largest finite double, about 1.8e308: the highest exponent that is not reserved, with
    // every fraction bit set. The pattern 1 below is the smallest positive subnormal, about
    // 5e-324.
    constructor->AddRealProperty("MAX_VALUE", std::bit_cast<double>(uint64_t{0x7FEFFFFFFFFFFFFFull}), 0);
    constructor->AddRealProperty("MIN_VALUE", std::bit_cast<double>(uint64_t{0x0000000000000001ull}), 0);
    constructor->AddRealProperty("NaN", std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFFull}), 0);
    constructor->AddRealProperty("NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity(), 0);
    constructor->AddRealProperty("POSITIVE_INFINITY", std::numeric_limits<double>::infinity(), 0);
    Publish("Number", constructor, prototype, 0, JS_ATTR_HIDDEN);
}

// Also sets g_JSDateNaN, so code that uses it depends on this builder having run.
void JS_InitDate()
{
    g_JSDateNaN = std::numeric_limits<double>::quiet_NaN();
    ZVObjectBase* prototype = NewPrototype("Date", g_JSPrototypes.object);
    g_JSPrototypes.date = prototype;
    static const char* const kMethods[] = {
        "toString",        "toDateString",      "toTimeString",    "toLocaleString",     "toLocaleDateString",
        "toLocaleTimeString", "valueOf",        "getTime",         "getFullYear",        "getUTCFullYear",
        "getMonth",        "getUTCMonth",       "getDate",         "getUTCDate",         "getDay",
        "getUTCDay",       "getHours",          "getUTCHours",     "getMinutes",         "getUTCMinutes",
        "getSeconds",      "getUTCSeconds",     "getMilliseconds", "getUTCMilliseconds", "getTimezoneOffset",
        "setTime",         "setMilliseconds",   "setUTCMilliseconds", "setSeconds",      "setUTCSeconds",
        "setMinutes",      "setUTCMinutes",     "setHours",        "setUTCHours",        "setDate",
        "setUTCDate",      "setMonth",          "setUTCMonth",     "setFullYear",        "setUTCFullYear",
        "toUTCString",     "toISOString",       "toJSON"};
    for (const char* name : kMethods)
    {
        // Of the listed methods toISOString alone has a native; the others are present but throw
        // when called. Giving another one a native means extending this choice, and each function
        // reports length 0.
        JS_Native native = std::strcmp(name, "toISOString") == 0 ? JS_Date_toISOString : JS_Unimplemented;
        prototype->AddObjectProperty(name, JS_NewNativeFunction(native, 0, false), JS_ATTR_HIDDEN);
    }
    ZVObjectBase* constructor = NewConstructor(JS_Date_Call, JS_Date_Construct, 7);
    AddMethods(constructor, {{"now", Date_Now, 0}, {"UTC", Date_UTC, 7}, {"parse", Date_Parse, 0}}, 0);
    Publish("Date", constructor, prototype, 0, JS_ATTR_HIDDEN);
}

// The type exists by name, but calling it, constructing it or using its methods throws the
// ReferenceError of JS_Unimplemented. A script that merely mentions RegExp therefore still runs.
void JS_InitRegExp()
{
    ZVObjectBase* prototype = NewPrototype("RegExp", g_JSPrototypes.object);
    g_JSPrototypes.regExp = prototype;
    AddMethods(prototype,
               {{"toString", JS_Unimplemented, 0}, {"exec", JS_Unimplemented, 0}, {"test", JS_Unimplemented, 0}},
               JS_ATTR_HIDDEN);
    ZVObjectBase* constructor = NewConstructor(JS_Unimplemented, JS_Unimplemented, 0);
    Publish("RegExp", constructor, prototype, 0, JS_ATTR_HIDDEN);
}

void JS_InitJSON()
{
    ZVObjectBase* json = NewStandardObject();
    AddMethods(json, {{"parse", JS_JSON_Parse, 0}, {"stringify", JS_JSON_Stringify, 0}}, JS_ATTR_HIDDEN);
    GlobalInstance->AddObjectProperty("JSON", json, 0);
}

// The five characters that parseInt and parseFloat skip; no other white space counts there.
const char* SkipBlanks(const char* p)
{
    // The end of the text is not among the skipped characters, so the loop stops there even when
    // the text is all blanks.
    while (*p == '\t' || *p == '\n' || *p == '\f' || *p == '\r' || *p == ' ')
        ++p;
    return p;
}

// The length of the decimal number or the word Infinity, with its sign, at the start of a text; 0 when none.
size_t DecimalNumberLength(const char* text)
{
    // The zero at the end of the text is no digit, so the scans below cannot run past it and need
    // no length.
    const auto digit = [text](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // The word must match in exact case, and what follows it is ignored: "-Infinityx" gives 9, the
    // sign and eight letters.
    if (std::strncmp(text + i, "Infinity", 8) == 0) return i + 8;
    size_t digits = 0;
    for (; digit(i); ++i)
        ++digits;
    // Digits on either side of the point are enough: "5." and ".5" both give 2. A lone "." or "-."
    // has counted no digit and gives 0 at the test below.
    if (text[i] == '.')
        for (++i; digit(i); ++i)
            ++digits;
    if (digits == 0) return 0;
    if (text[i] == 'e' || text[i] == 'E')
    {
        // The exponent counts only if a digit follows it, so it is scanned with a separate index:
        // "1e+" gives 1 and "1e5x" gives 3.
        size_t j = i + 1;
        if (text[j] == '-' || text[j] == '+') ++j;
        if (digit(j))
        {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    return i;
}

double NaN()
{
    return std::numeric_limits<double>::quiet_NaN();
}

// The text of argument 0, or false after the TypeError; an exception that the conversion throws goes on in
// its place. A string whose record has no text is the empty text.
bool ArgumentText(int32_t argumentCount, RValue* arguments, RValue* text, const char* message)
{
    // On true the caller owns the text and has to release it; on false it has been released
    // already and the caller just returns.
    RValue_SetUndefined(text);
    const int32_t status = argumentCount > 0 ? F_JS_ToString(text, &arguments[0]) : JS_NOT_CONVERTIBLE;
    if (status == JS_OK && text->Kind() == VALUE_STRING)
    {
        if (RValueStringPtr(text) == nullptr) ZVSetString(text, "");
        return true;
    }
    JS_Release(text);
    // Throwing here after JS_EXCEPTION would put the TypeError in the place of the exception the
    // script's own conversion raised.
    if (status != JS_EXCEPTION) JS_ThrowTypeError(message);
    return false;
}
} // namespace

ZVObjectBase* JS_NewNativeFunction(JS_Native native, int32_t length, bool isConstructor)
{
    RValue made;
    RValue_SetUndefined(&made);
    ZVCreateObject(&made);
    ZVObjectBase* function = made.pObj;
    SetPrototype(function, g_JSPrototypes.function);
    function->AddStringProperty("[[Class]]", "Function", 0);
    function->AddRealProperty("[[Extensible]]", 1.0, 0);
    function->AddPtrProperty("[[Call_Cpp]]", JS_FunctionPointer(native), 0);
    function->AddPtrProperty("[[HasInstance]]", JS_FunctionPointer(JS_HasInstance), 0);
    // This general [[Construct]] makes a standard object. The calls in this file pass false and,
    // where a type needs one, NewConstructor adds its own.
    if (isConstructor) function->AddPtrProperty("[[Construct]]", JS_FunctionPointer(JS_StandardObjectInit), 0);
    function->AddRealProperty("length", double(length), 0);
    return function;
}

// The prototype has the class "Error" itself, so JS_Error_toString accepts it as well as its
// instances. The new prototype is handed out through prototypeOut; the constructor is returned
// linked but not yet published under a global name.
ZVObjectBase* JS_MakeErrorType(const char* name, JS_Native native, ZVObjectBase** prototypeOut,
                               ZVObjectBase* parentPrototype)
{
    ZVObjectBase* prototype = NewStandardObject();
    prototype->AddStringProperty("[[Class]]", "Error", 0);
    SetPrototype(prototype, parentPrototype);
    prototype->AddRealProperty("[[Extensible]]", 1.0, 0);
    prototype->AddStringProperty("name", name, 0);
    prototype->AddStringProperty("message", "", 0);
    AddMethods(prototype, {{"toString", JS_Error_toString, 0}}, 0);
    *prototypeOut = prototype;
    // One native serves both forms, so TypeError("x") makes an error object just as "new
    // TypeError("x")" does.
    ZVObjectBase* constructor = NewConstructor(native, native, 0);
    LinkPrototype(constructor, prototype, 0, JS_ATTR_HIDDEN);
    return constructor;
}

// Function comes first because all functions inherit from its prototype, and Object must precede
// the types whose prototypes have it as parent. Until JS_InitErrors has run, the throwers pass a
// null prototype, and errors made that early have no chain.
void JS_InitGlobalObjects()
{
    // The builders write to GlobalInstance without testing it, so without one nothing is built.
    if (GlobalInstance == nullptr) return;
    JS_InitFunction();
    JS_InitGlobalObject();
    JS_InitObject();
    JS_InitArray();
    JS_InitString();
    JS_InitMath();
    JS_InitBoolean();
    JS_InitErrors();
    JS_InitNumber();
    JS_InitDate();
    JS_InitRegExp();
    JS_InitJSON();
}

// Only drops the pointers; the objects are not freed here. Until JS_InitGlobalObjects runs again,
// functions and errors are made with a null parent.
void JS_ResetGlobalObjects()
{
    g_JSPrototypes = JS_Prototypes{};
    JS_ForgetInstanceAccessors();
}

// Throwing records the exception and returns, so this returns normally too and the interpreter
// resumes at the handler.
void JS_Unimplemented(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowReferenceError("unimplemented function");
}

void JS_ParseInt(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    // A call without arguments answers NaN here, before ArgumentText would turn it into a
    // TypeError.
    if (argumentCount < 1)
    {
        JS_SetReal(result, NaN());
        return;
    }
    RValue text;
    if (!ArgumentText(argumentCount, arguments, &text, "parseInt expects a string as the first argument")) return;
    const char* p = SkipBlanks(RValueStringPtr(&text));
    int32_t sign = 1;
    if (*p == '-') sign = -1;
    if (*p == '-' || *p == '+') ++p;
    RValue radixValue;
    RValue_SetUndefined(&radixValue);
    RValue undefined;
    RValue_SetUndefined(&undefined);
    // The radix is converted after the text, and its conversion may run script code that throws.
    // The text is then released here and the result stays untouched. A missing radix is passed as
    // undefined.
    if (JS_ToInt32(&radixValue, argumentCount > 1 ? &arguments[1] : &undefined) == JS_EXCEPTION)
    {
        JS_Release(&text);
        return;
    }
    // Anything that did not become a number counts as 0, which means that the text itself decides
    // the base.
    int32_t radix = radixValue.Kind() == VALUE_REAL ? int32_t(radixValue.val) : 0;
    // Tested after the sign was skipped, so "-0x1F" gives -31. The second character is read only
    // when the first is '0', which keeps the read inside the text.
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    double answer = NaN();
    // A base outside 2 to 36 becomes -1, which fails the test below and leaves NaN. The prefix is
    // skipped only for base 16, given or found: "0x1F" gives 31 with no radix but 0 with radix 10,
    // where reading stops at the x. A leading zero alone does not mean octal, so "010" gives 10.
    if (radix != 0 && (radix < 2 || radix > 36))
        radix = -1;
    else if (radix == 16 && hexPrefix)
        p += 2;
    else if (radix == 0)
    {
        radix = hexPrefix ? 16 : 10;
        if (hexPrefix) p += 2;
    }
    // Captures the radix by value, so it has to be made after the radix is settled. The 99 for
    // other characters lies above the highest base, 36, and so is refused in every base; 'z' is 35
    // and counts in base 36 only.
    const auto digit = [radix](char c) -> int32_t {
        int32_t d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
        return d < radix ? d : -1;
    };
    // At least one digit is needed, so "0x" with nothing behind it stays NaN.
    if (radix > 0 && digit(*p) >= 0)
    {
        // The value wraps in 32 bits, as the runtime has always counted it.
        uint32_t value = 0;
        // Stops at the first character that is no digit: "12px" goes 1, 12 and ends there.
        for (; *p != '\0' && digit(*p) >= 0; ++p)
            value = value * uint32_t(radix) + uint32_t(digit(*p));
        // The sign is applied in unsigned arithmetic, where negating cannot overflow. "4294967295"
        // fills all 32 bits and comes out as -1, and "-0" gives plain 0, since an integer has no
        // negative zero.
        answer = double(int32_t(uint32_t(sign) * value));
    }
    // The pointer p runs inside this text, so the release has to wait until the digits are read.
    JS_Release(&text);
    JS_SetReal(result, answer);
}

void JS_ParseFloat(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 1)
    {
        JS_SetReal(result, NaN());
        return;
    }
    RValue text;
    if (!ArgumentText(argumentCount, arguments, &text, "parseFloat expects a string as the first argument")) return;
    const char* p = SkipBlanks(RValueStringPtr(&text));
    // The library reads only a terminated copy of the decimal number's characters: given the whole text it would
    // also read hexadecimal and the words inf and nan ("0x10" as 16, "information" as Infinity).
    const std::string number(p, DecimalNumberLength(p));
    char* end = nullptr;
    // The library sets errno only on failure, so an old ERANGE would otherwise be taken for one of
    // this call.
    errno = 0;
    double value = std::strtod(number.c_str(), &end);
    // With no number at the start the copy is empty, strtod consumes nothing and the answer is
    // NaN. A number too large for a double, such as "1e999", also gives NaN, while the word
    // Infinity sets no range error and stays infinite. Underflow keeps what the library returned:
    // "1e-999" does not become NaN.
    if (end == number.c_str() || (errno == ERANGE && (value == HUGE_VAL || value == -HUGE_VAL))) value = NaN();
    JS_Release(&text);
    JS_SetReal(result, value);
}
