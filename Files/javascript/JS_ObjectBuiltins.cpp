// Property assignment ([[Put]]), the methods of Function.prototype and the Object constructor with its
// functions.
#include "Files/javascript/JS_BuiltinSupport.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"

#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Variable.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// What a definition with the throw flag answers when it refuses (1 is done, 0 a quiet refusal).
constexpr int32_t kRejected = 2;

// The most arguments apply passes from an array-like object.
constexpr double kMaxApplyArguments = 65536;

bool Absent(const RValue& value)
{
    return value.Kind() == VALUE_UNSET || value.Kind() == VALUE_UNDEFINED;
}

// The property of that name on the object or its prototypes, an accessor as the pair itself; unset when none.
RValue PropertyOnChain(ZVObjectBase* object, const char* name)
{
    RValue found;
    RValue_SetUndefined(&found);
    found.kind = VALUE_UNSET;
    for (int32_t depth = 0; object != nullptr && depth < 10000; ++depth)
    {
        JS_GetOwnPropertyRaw(object, &found, name);
        if (found.Kind() != VALUE_UNSET) return found;
        const RValue* prototype = JS_OwnMapEntry(object, "[[Prototype]]");
        object = prototype != nullptr ? JS_ObjectOf(prototype) : nullptr;
    }
    found.kind = VALUE_UNSET;
    return found;
}

// Argument 0 as the object a function works on; null (with the TypeError raised) when it is not one.
ZVObjectBase* ObjectArgument(int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = argumentCount > 0 ? JS_ObjectOf(&arguments[0]) : nullptr;
    if (object == nullptr) JS_ThrowTypeError("NoMessage");
    return object;
}

void SetObjectResult(RValue* result, ZVObjectBase* object)
{
    JS_Release(result);
    JS_SetObject(result, object);
}

// The this value of apply and call of a function: an object as it is, a primitive as its wrapper (a text for
// a String method that reads it only as text as a wrapper without its index entries), else the scope head.
ZVObjectBase* ThisValue(ZVObjectBase* function, int32_t argumentCount, RValue* arguments, RValue* holder)
{
    RValue_SetUndefined(holder);
    if (argumentCount < 1) return g_pScopeHead;
    if (ZVObjectBase* object = JS_ObjectOf(&arguments[0])) return object;
    if (arguments[0].Kind() == VALUE_STRING && JS_String_TextSelf(holder, &arguments[0], function))
        return JS_ObjectOf(holder);
    if (JS_IsPrimitive(&arguments[0]) && F_JS_ToObject(holder, &arguments[0]) == JS_OK)
        if (ZVObjectBase* wrapped = JS_ObjectOf(holder)) return wrapped;
    return g_pScopeHead;
}

ZVObjectBase* CallableSelf(CInstance* self, const char* message)
{
    ZVObjectBase* function = self != nullptr ? JS_SelfObject(self) : nullptr;
    if (function == nullptr || !JS_IsFunctionObject(function))
    {
        JS_ThrowTypeError(message);
        return nullptr;
    }
    return function;
}

// The own property names of an object, internal names left out; mask 1 keeps the enumerable ones only.
std::vector<std::string> OwnNames(ZVObjectBase* object, uint32_t mask)
{
    std::vector<std::string> names;
    JS_PropertyIterator iterator;
    iterator.Init(object, mask);
    RValue name;
    RValue_SetUndefined(&name);
    while (iterator.Next(&name))
    {
        if (const char* text = RValueStringPtr(&name)) names.emplace_back(text);
        JS_Release(&name);
    }
    return names;
}

void NamesArray(RValue* result, ZVObjectBase* object, uint32_t mask)
{
    const std::vector<std::string> names = OwnNames(object, mask);
    JS_ArrayCreate(result, nullptr, nullptr, static_cast<int32_t>(names.size()), nullptr);
    ZVObjectBase* store = JS_ElementStore(result->pObj);
    if (store == nullptr) return;
    // The longest array there is (every element of the longest and its length) has more names than an array
    // holds: the list is refused, as a length that long is, where the names past the end were written beyond
    // the store.
    if (names.size() > size_t(store->m_SlotCount))
    {
        JS_Release(result);
        RValue_SetUndefined(result);
        JS_ThrowRangeError("Invalid array length");
        return;
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        RValue text;
        RValue_SetUndefined(&text);
        ZVCreateString(&text, names[i].c_str());
        JS_ElementStore_Set(store, static_cast<int32_t>(i), &text);
        store->m_pSlots[i].flags = JS_ATTR_ALL;
        JS_Release(&text);
    }
}

// The element of an array or arguments object that an index name reaches; null for any other name.
RValue* ElementCell(ZVObjectBase* object, const char* name)
{
    int32_t index = 0;
    if (!JS_HasClass(object, "Array") && !JS_HasClass(object, "Arguments")) return nullptr;
    ZVObjectBase* store = JS_ElementStore(object);
    if (store == nullptr || !JS_IsIndexName(name, &index) || index < 0 || index >= store->m_SlotCount) return nullptr;
    return &store->m_pSlots[index];
}

// Seal or freeze: every own property loses the configurable bit (and the writable one for freeze), written
// back through the default handler. Elements live in the element store, where that handler cannot reach:
// their attributes change in place.
void Restrict(RValue* result, int32_t argumentCount, RValue* arguments, uint32_t dropped)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    for (const std::string& name : OwnNames(object, 0))
    {
        if (RValue* element = ElementCell(object, name.c_str()))
        {
            element->flags &= ~dropped;
            continue;
        }
        RValue property;
        JS_GetOwnPropertyRaw(object, &property, name.c_str());
        // A property already as closed as asked has nothing to lose: written back, one holding a value that
        // no definition takes as the same as itself (true, NaN) was refused when it was read-only.
        if (property.Kind() == VALUE_UNSET || (property.flags & dropped) == 0) continue;
        RValue descriptor = property;
        descriptor.flags &= ~dropped;
        if (JS_DefaultDefineOwnProperty(object, name.c_str(), &descriptor, true) == kRejected || JS_ExceptionUnwinding())
        {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    object->AddRealProperty("[[Extensible]]", 0.0, 0);
    SetObjectResult(result, object);
}

// Whether any own property is configurable, or (for frozen) a writable data property with a value.
bool AnyLoose(ZVObjectBase* object, bool frozen)
{
    for (const std::string& name : OwnNames(object, 0))
    {
        RValue property;
        JS_GetOwnPropertyRaw(object, &property, name.c_str());
        if (property.Kind() == VALUE_UNSET) continue;
        if ((property.flags & FLAG_CONFIGURABLE) != 0) return true;
        if (frozen && !Absent(property) && !JS_IsAccessorValue(&property) && (property.flags & FLAG_WRITABLE) != 0)
            return true;
    }
    return false;
}
} // namespace

void JS_Put(ZVObjectBase* object, const RValue* value, const char* name, bool throwFlag)
{
    if (object == nullptr) return;
    if (JS_IsInternalName(name) || !JS_CanPut(object, name))
    {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    // Accessors are looked at as they are stored: reading through the handlers would run their getters.
    RValue own;
    JS_GetOwnPropertyRaw(object, &own, name);
    if (Absent(own) || JS_IsAccessorValue(&own))
    {
        const RValue inherited = PropertyOnChain(object, name);
        if (JS_IsAccessorValue(&inherited))
        {
            RValue accessor = inherited;
            JS_CallSetter(object, value, &accessor);
            return;
        }
        RValue property = *value;
        property.flags = JS_ATTR_ALL;
        // An arguments object's element that holds undefined (a parameter not passed) is its element store's
        // to take: defined by name, the value went where no read of the element looks.
        if (JS_HasClass(object, "Arguments"))
            JS_Arguments_PutIndex(object, &property, name);
        else
            JS_DefineOwnProperty(object, name, &property, throwFlag);
        return;
    }
    RValue property = *value;
    property.flags = own.flags;
    if (JS_HasClass(object, "Array"))
    {
        const uint32_t attributes = own.flags & JS_ATTR_MASK;
        JS_Array_PutIndex(object, &property, name);
        // The store writes every element as configurable and writable, not enumerable: the element written
        // keeps its own attributes, so a literal's stays enumerable and a sealed one stays sealed.
        if (RValue* element = ElementCell(object, name))
            if (element->Kind() != VALUE_UNSET) element->flags = (element->flags & ~JS_ATTR_MASK) | attributes;
    }
    else if (JS_HasClass(object, "Arguments"))
        JS_Arguments_PutIndex(object, &property, name);
    else
        JS_DefineOwnProperty(object, name, &property, throwFlag);
}

void JS_FunctionPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (self == nullptr || !JS_HasClass(JS_SelfObject(self), "Function"))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ZVSetText(result, "function () {}");
}

void JS_FunctionPrototype_apply(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* function = CallableSelf(self, "Using Function.prototype.apply on a non-callable object");
    if (function == nullptr) return;
    RValue holder;
    ZVObjectBase* thisObject = ThisValue(function, argumentCount, arguments, &holder);
    std::vector<RValue> list;
    if (argumentCount >= 2 && arguments[1].Kind() != VALUE_UNDEFINED && arguments[1].Kind() != VALUE_NULL)
    {
        ZVObjectBase* source = JS_ObjectOf(&arguments[1]);
        if (source == nullptr)
        {
            JS_Release(&holder);
            JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
            return;
        }
        RValue length;
        RValue_SetUndefined(&length);
        JS_GetOwned(source, &length, "length");
        if (JS_ExceptionUnwinding())
        {
            JS_Release(&length);
            JS_Release(&holder);
            return;
        }
        RValue number;
        RValue_SetUndefined(&number);
        F_JS_ToNumber(&number, &length);
        JS_Release(&length);
        if (JS_ExceptionUnwinding())
        {
            JS_Release(&holder);
            return;
        }
        const double n = number.Kind() == VALUE_REAL && number.val > 0 ? number.val : 0;
        // An array-like object's length is only a number: the list is bounded by what a call can take, and a
        // longer one is refused rather than cut, which called the function with only the first arguments.
        if (n >= kMaxApplyArguments + 1.0)
        {
            JS_Release(&holder);
            JS_ThrowRangeError("Function.prototype.apply : too many arguments");
            return;
        }
        const auto count = static_cast<size_t>(n);
        list.resize(count);
        char name[24];
        for (size_t i = 0; i < count; ++i)
        {
            std::snprintf(name, sizeof(name), "%zu", i);
            JS_GetOwned(source, &list[i], name);
            if (JS_ExceptionUnwinding())
            {
                // An element's getter threw: the function is not called.
                for (RValue& v : list)
                    JS_Release(&v);
                JS_Release(&holder);
                return;
            }
        }
    }
    JS_Call(thisObject, result, function, static_cast<int32_t>(list.size()), list.data());
    for (RValue& v : list)
        JS_Release(&v);
    JS_Release(&holder);
}

void JS_FunctionPrototype_call(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* function = CallableSelf(self, "Using Function.prototype.call on a non-callable object");
    if (function == nullptr) return;
    RValue holder;
    ZVObjectBase* thisObject = ThisValue(function, argumentCount, arguments, &holder);
    JS_Call(thisObject, result, function, argumentCount >= 2 ? argumentCount - 1 : 0,
            argumentCount >= 2 ? arguments + 1 : nullptr);
    JS_Release(&holder);
}

void JS_Object_Call(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount > 0 && arguments[0].Kind() != VALUE_UNDEFINED && arguments[0].Kind() != VALUE_NULL)
    {
        if (JS_ToObjectCall(result, self, other, argumentCount, &arguments[0]) != JS_OK)
            JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
}

void JS_Object_Construct(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount > 0)
    {
        switch (arguments[0].Kind())
        {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            if (F_JS_ToObject(result, &arguments[0]) != JS_OK) JS_ThrowTypeError("Could not convert argument to new Object");
            return;
        case VALUE_OBJECT:
            SetObjectResult(result, arguments[0].pObj);
            return;
        default:
            break;
        }
    }
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
}

void JS_Object_toLocaleString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = self != nullptr ? JS_SelfObject(self) : nullptr;
    RValue method;
    RValue_SetUndefined(&method);
    if (object != nullptr) JS_GetOwned(object, &method, "toString");
    // A getter of toString that threw: its exception travels, not one of this method's own.
    if (JS_ExceptionUnwinding())
    {
        JS_Release(&method);
        return;
    }
    if (!JS_IsCallable(&method))
    {
        JS_Release(&method);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_Call(object, result, method.pObj, 0, nullptr);
    JS_Release(&method);
}

void JS_Object_getPrototypeOf(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    const RValue* prototype = JS_OwnMapEntry(object, "[[Prototype]]");
    JS_Release(result);
    RValue_SetUndefined(result);
    if (prototype != nullptr && prototype->Kind() != VALUE_UNSET) JS_CopyValue(result, prototype);
    result->flags = 0;
}

void JS_Object_getOwnPropertyDescriptor(RValue* result, CInstance*, CInstance*, int32_t argumentCount,
                                        RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue name;
    RValue_SetUndefined(&name);
    const int32_t status = F_JS_ToString(&name, argumentCount > 1 ? &arguments[1] : &undefined);
    if (status == JS_EXCEPTION) return;
    if (status != JS_OK)
    {
        JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    RValue property;
    JS_GetOwnPropertyRaw(object, &property, RValueStringPtr(&name));
    JS_FromPropertyDescriptor(result, &property);
    JS_Release(&name);
}

void JS_Object_getOwnPropertyNames(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (ZVObjectBase* object = ObjectArgument(argumentCount, arguments)) NamesArray(result, object, 0);
}

void JS_Object_keys(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (ZVObjectBase* object = ObjectArgument(argumentCount, arguments)) NamesArray(result, object, FLAG_ENUMERABLE);
}

void JS_Object_create(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 1 || (arguments[0].Kind() != VALUE_OBJECT && arguments[0].Kind() != VALUE_NULL))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* made = result->pObj;
    if (arguments[0].Kind() == VALUE_OBJECT)
        made->AddObjectProperty("[[Prototype]]", arguments[0].pObj, 0);
    else
        made->AddNullProperty("[[Prototype]]", 0);
    if (argumentCount >= 2)
    {
        RValue definitions[2];
        definitions[0] = *result;
        definitions[1] = arguments[1];
        RValue ignored;
        RValue_SetUndefined(&ignored);
        JS_Object_defineProperties(&ignored, self, other, 2, definitions);
    }
}

void JS_Object_defineProperty(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue name;
    RValue_SetUndefined(&name);
    RValue descriptor;
    RValue_SetUndefined(&descriptor);
    if (F_JS_ToString(&name, argumentCount > 1 ? &arguments[1] : &undefined) != JS_OK ||
        JS_ToPropertyDescriptor(&descriptor, argumentCount > 2 ? &arguments[2] : &undefined) != JS_OK ||
        JS_IsInternalName(RValueStringPtr(&name)) ||
        JS_DefineOwnProperty(object, RValueStringPtr(&name), &descriptor, true) == kRejected || JS_ExceptionUnwinding())
    {
        JS_Release(&name);
        JS_Release(&descriptor);
        // An exception already travelling (a conversion or a descriptor's getter threw) is the one that counts.
        if (!JS_ExceptionUnwinding()) JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_Release(&name);
    // The property holds its own copy of the value.
    JS_Release(&descriptor);
    SetObjectResult(result, object);
}

void JS_Object_defineProperties(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    RValue source;
    RValue_SetUndefined(&source);
    if (argumentCount < 2 || JS_ToObjectSimple(&source, &arguments[1]) != JS_OK || JS_ObjectOf(&source) == nullptr)
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ZVObjectBase* definitions = source.pObj;
    JS_ValuePairList list;
    for (const std::string& name : OwnNames(definitions, FLAG_ENUMERABLE))
    {
        RValue value;
        const bool has = JS_GetOwned(definitions, &value, name.c_str());
        if (JS_ExceptionUnwinding())
        {
            JS_Release(&value);
            list.Clear();
            return;
        }
        if (!has) continue;
        RValue descriptor;
        RValue_SetUndefined(&descriptor);
        const int32_t status = JS_ToPropertyDescriptor(&descriptor, &value);
        JS_Release(&value);
        if (status != JS_OK)
        {
            list.Clear();
            if (status != JS_EXCEPTION) JS_ThrowTypeError("NoMessage");
            return;
        }
        RValue key;
        RValue_SetUndefined(&key);
        ZVCreateString(&key, name.c_str());
        // The list holds its own copies: a text value the descriptor kept as well was never let go.
        list.Append(&key, &descriptor);
        JS_Release(&key);
        JS_Release(&descriptor);
    }
    for (JS_ValuePair* pair = list.head; pair != nullptr; pair = pair->next)
    {
        RValue descriptor = pair->second;
        if (JS_DefineOwnProperty(object, RValueStringPtr(&pair->first), &descriptor, true) == kRejected ||
            JS_ExceptionUnwinding())
        {
            list.Clear();
            // An error the definition raised itself (a length's valueOf, an index past what an array holds) is
            // the one that travels, as defineProperty lets it.
            if (!JS_ExceptionUnwinding()) JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    list.Clear();
    SetObjectResult(result, object);
}

void JS_Object_seal(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Restrict(result, argumentCount, arguments, FLAG_CONFIGURABLE);
}

void JS_Object_freeze(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Restrict(result, argumentCount, arguments, FLAG_CONFIGURABLE | FLAG_WRITABLE);
}

void JS_Object_preventExtensions(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    object->AddRealProperty("[[Extensible]]", 0.0, 0);
    SetObjectResult(result, object);
}

void JS_Object_isSealed(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    JS_SetBoolean(result, !AnyLoose(object, false) && !object->IsExtensible());
}

void JS_Object_isFrozen(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    JS_SetBoolean(result, !AnyLoose(object, true) && !object->IsExtensible());
}

void JS_Object_isExtensible(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = ObjectArgument(argumentCount, arguments);
    if (object == nullptr) return;
    const RValue* extensible = JS_OwnMapEntry(object, "[[Extensible]]");
    // Objects that the engine makes without the entry (instances, activations) are extensible, as a missing entry
    // counts; an entry that lost its value is a broken object.
    if (extensible == nullptr)
    {
        JS_SetBoolean(result, object->IsExtensible());
        return;
    }
    if (extensible->Kind() == VALUE_UNSET)
    {
        ZVError("Object is missing [[Extensible]] this should not happen");
        return;
    }
    JS_SetBoolean(result, extensible->val != 0.0);
}
