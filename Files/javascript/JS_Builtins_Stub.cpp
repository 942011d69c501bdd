// Stand-ins for the built-in objects' bodies and helpers until they land: the helpers that the core relies on
// behave as they will; every method raises the "unimplemented function" ReferenceError.
#include "Files/javascript/JS_Runtime.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// Slot 0 takes the getter and slot 1 the setter, the positions that JS_CallGetter and
// JS_CallSetter read. A null routine leaves its slot just as JS_NewAccessorPair made it, so a
// read-only property passes a null setter.
ZVObjectBase* JS_MakeAccessorPair(JS_Native getter, JS_Native setter)
{
    ZVObjectBase* pair = JS_NewAccessorPair();
    JS_Native natives[2] = {getter, setter};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (natives[i] == nullptr) continue;
        pair->m_pSlots[i].pObj = JS_NewNativeFunction(natives[i], 0, false);
        // AccessorFunction accepts a link only when its kind is VALUE_ACCESSOR or VALUE_OBJECT, so
        // the pointer alone would not be found.
        pair->m_pSlots[i].kind = VALUE_ACCESSOR;
    }
    return pair;
}

// Builds an array in two parts: an object carrying the named internal properties, and a separate
// element store hung in its slot 1. Only the length is read from the arguments; self, other and
// the argument list are ignored.
void JS_ArrayCreate(RValue* result, CInstance*, CInstance*, int32_t length, RValue*)
{
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* array = result->pObj;
    if (g_JSPrototypes.array != nullptr)
        array->AddObjectProperty("[[Prototype]]", g_JSPrototypes.array, 0);
    array->AddStringProperty("[[Class]]", "Array", 0);
    array->AddRealProperty("[[Extensible]]", 1.0, 0);
    array->AddPtrProperty("[[GetOwnProperty]]", JS_FunctionPointer(JS_Array_GetOwnProperty), 0);
    array->AddPtrProperty("[[DefineOwnProperty]]", JS_FunctionPointer(JS_Array_DefineOwnProperty), 0);
    // Length is an accessor rather than a stored number, so reading or assigning it runs the two
    // array routines. Each array gets a pair of its own.
    array->AddObjectProperty("length", JS_MakeAccessorPair(JS_Array_GetLength, JS_Array_SetLength), JS_ATTR_HIDDEN);
    // Slots 0 and 1 are written below, so an object with fewer than two returns here with only its
    // named properties set.
    if (array->m_SlotCount < 2) return;
    JS_SetPrototypeSlot(array, 0);
    // A negative length counts as 0. Length 3 gives a store of three VALUE_UNSET elements, which
    // stay distinct from elements holding undefined.
    JS_SetObject(&array->m_pSlots[1], ZVObjectPool_Take(length > 0 ? length : 0, VALUE_UNSET));
}

// Assigns a property by name. An accessor, own or inherited, receives the value through its
// setter; an existing data property is overwritten with its flags kept; otherwise a new own
// property is defined.
void JS_Put(ZVObjectBase* object, const RValue* value, const char* name, bool throwFlag)
{
    // A refused assignment is dropped silently unless throwFlag asks for the TypeError.
    if (!JS_CanPut(object, name))
    {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue own;
    JS_GetOwnPropertyRaw(object, &own, name);
    const bool absent = own.Kind() == VALUE_UNSET || own.Kind() == VALUE_UNDEFINED;
    // An own accessor takes this branch too, so that the assignment reaches its setter instead of
    // replacing the pair.
    if (absent || JS_IsAccessorValue(&own))
    {
        RValue inherited;
        JS_GetProperty(object, &inherited, name);
        if (JS_IsAccessorValue(&inherited))
        {
            // The setter runs with the object assigned to as its self, even when the accessor was
            // found on a prototype. A pair without a setter makes this a no-op, and the return
            // keeps an own property from being created over it.
            JS_CallSetter(object, value, &inherited);
            return;
        }
        RValue property = *value;
        // The flags are set on a local copy because value is const and may carry flags from
        // wherever it was read.
        property.flags = JS_ATTR_ALL;
        JS_DefineOwnProperty(object, name, &property, throwFlag);
        return;
    }
    RValue property = *value;
    // Overwriting must not alter the attributes: a hidden property stays hidden, whatever flags
    // the incoming value has.
    property.flags = own.flags;
    // Arrays and arguments objects keep elements in a store, not among the named properties. For
    // an arguments object with three elements, "2" writes store slot 2, while "5" or a plain name
    // falls back to JS_DefineOwnProperty.
    if (JS_HasClass(object, "Array"))
        JS_Array_PutIndex(object, &property, name);
    else if (JS_HasClass(object, "Arguments"))
        JS_Arguments_PutIndex(object, &property, name);
    else
        JS_DefineOwnProperty(object, name, &property, throwFlag);
}

// Defines a function with the JS_Native signature that hands its arguments on unchanged.
#define JS_STAND_IN(name)                                                                                             \
    void name(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)            \
    {                                                                                                                  \
        JS_Unimplemented(result, self, other, argumentCount, arguments);                                             \
    }
// These are ordinary external definitions, so a real body added elsewhere needs its line here
// removed, or the linker meets the symbol twice.
JS_STAND_IN(JS_FunctionPrototype_toString)
JS_STAND_IN(JS_FunctionPrototype_apply)
JS_STAND_IN(JS_FunctionPrototype_call)
JS_STAND_IN(JS_Object_Call)
JS_STAND_IN(JS_Object_Construct)
JS_STAND_IN(JS_Object_toLocaleString)
JS_STAND_IN(JS_Object_getPrototypeOf)
JS_STAND_IN(JS_Object_getOwnPropertyDescriptor)
JS_STAND_IN(JS_Object_getOwnPropertyNames)
JS_STAND_IN(JS_Object_create)
JS_STAND_IN(JS_Object_defineProperty)
JS_STAND_IN(JS_Object_defineProperties)
JS_STAND_IN(JS_Object_seal)
JS_STAND_IN(JS_Object_freeze)
JS_STAND_IN(JS_Object_preventExtensions)
JS_STAND_IN(JS_Object_isSealed)
JS_STAND_IN(JS_Object_isFrozen)
JS_STAND_IN(JS_Object_isExtensible)
JS_STAND_IN(JS_Object_keys)
JS_STAND_IN(JS_Array_Construct)
JS_STAND_IN(JS_Array_toLocaleString)
JS_STAND_IN(JS_Array_concat)
JS_STAND_IN(JS_Array_join)
JS_STAND_IN(JS_Array_pop)
JS_STAND_IN(JS_Array_push)
JS_STAND_IN(JS_Array_reverse)
JS_STAND_IN(JS_Array_shift)
JS_STAND_IN(JS_Array_slice)
JS_STAND_IN(JS_Array_sort)
JS_STAND_IN(JS_Array_splice)
JS_STAND_IN(JS_Array_every)
JS_STAND_IN(JS_Array_some)
JS_STAND_IN(JS_Array_forEach)
JS_STAND_IN(JS_Array_map)
JS_STAND_IN(JS_Array_filter)
JS_STAND_IN(JS_Array_reduce)
JS_STAND_IN(JS_Array_reduceRight)
JS_STAND_IN(JS_String_Call)
JS_STAND_IN(JS_String_fromCharCode)
JS_STAND_IN(JS_String_toString)
JS_STAND_IN(JS_String_charAt)
JS_STAND_IN(JS_String_charCodeAt)
JS_STAND_IN(JS_String_concat)
JS_STAND_IN(JS_String_indexOf)
JS_STAND_IN(JS_String_lastIndexOf)
JS_STAND_IN(JS_String_localeCompare)
JS_STAND_IN(JS_String_replace)
JS_STAND_IN(JS_String_slice)
JS_STAND_IN(JS_String_split)
JS_STAND_IN(JS_String_substring)
JS_STAND_IN(JS_String_toLowerCase)
JS_STAND_IN(JS_String_toUpperCase)
JS_STAND_IN(JS_String_trim)
JS_STAND_IN(JS_Math_abs)
JS_STAND_IN(JS_Math_acos)
JS_STAND_IN(JS_Math_asin)
JS_STAND_IN(JS_Math_atan)
JS_STAND_IN(JS_Math_atan2)
JS_STAND_IN(JS_Math_ceil)
JS_STAND_IN(JS_Math_cos)
JS_STAND_IN(JS_Math_exp)
JS_STAND_IN(JS_Math_floor)
JS_STAND_IN(JS_Math_log)
JS_STAND_IN(JS_Math_max)
JS_STAND_IN(JS_Math_min)
JS_STAND_IN(JS_Math_pow)
JS_STAND_IN(JS_Math_round)
JS_STAND_IN(JS_Math_sin)
JS_STAND_IN(JS_Math_sqrt)
JS_STAND_IN(JS_Math_tan)
JS_STAND_IN(JS_Boolean_Call)
JS_STAND_IN(JS_Boolean_toString)
JS_STAND_IN(JS_Boolean_valueOf)
JS_STAND_IN(JS_Number_Call)
JS_STAND_IN(JS_Number_toString)
JS_STAND_IN(JS_Number_toLocaleString)
JS_STAND_IN(JS_Number_valueOf)
JS_STAND_IN(JS_Number_toFixed)
JS_STAND_IN(JS_Number_toExponential)
JS_STAND_IN(JS_Number_toPrecision)
JS_STAND_IN(JS_Date_toISOString)
JS_STAND_IN(JS_JSON_Parse)
JS_STAND_IN(JS_Error_toString)
#undef JS_STAND_IN

namespace
{
// A wrapper object of a primitive: its class and "[[PrimitiveValue]]".
void Wrap(RValue* result, const char* className, ZVObjectBase* prototype, const RValue* value)
{
    const RValue primitive = *value;
    // The wrapper is built in a local, so result keeps its old value until the object is complete.
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    if (prototype != nullptr) made.pObj->AddObjectProperty("[[Prototype]]", prototype, 0);
    made.pObj->AddStringProperty("[[Class]]", className, 0);
    made.pObj->AddRValueProperty("[[PrimitiveValue]]", &primitive, 0);
    // The old value is released before being overwritten. The new object then belongs to result,
    // which is why made is not released.
    JS_Release(result);
    *result = made;
}
} // namespace

void JS_Number_Construct(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue number;
    RValue_SetUndefined(&number);
    // With no argument the wrapped number is 0; an argument that is given, even undefined, goes
    // through the conversion instead.
    JS_SetReal(&number, 0.0);
    if (argumentCount > 0) F_JS_ToNumber(&number, &arguments[0]);
    Wrap(result, "Number", g_JSPrototypes.number, &number);
}

void JS_String_Construct(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text;
    RValue_SetUndefined(&text);
    if (argumentCount > 0) F_JS_ToString(&text, &arguments[0]);
    // Text starts as undefined, so this one test covers both a missing argument and a conversion
    // that left no string.
    if (text.Kind() != VALUE_STRING) ZVCreateString(&text, "");
    Wrap(result, "String", g_JSPrototypes.string, &text);
    // The local string is still this function's to release after wrapping; the number constructor
    // has no such step because a real owns nothing.
    JS_Release(&text);
}
