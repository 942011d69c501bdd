// Array objects and the Array built-ins. The generic methods work through "length" and index-named
// properties of any object; the element-store methods read the array's element store directly.
#include "Files/javascript/JS_BuiltinSupport.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using JSBuiltin::ObjectValue;

// Larger stores than the element store takes are refused rather than allocated.
constexpr uint32_t kMaxArrayLength = 1u << 26;

// Beyond the longest length, 2^32 - 1, either way.
constexpr int64_t kBeyondEveryLength = int64_t(1) << 33;

// A length read as 32 bits may still grow past them (a push or splice at the end of the range): names and
// lengths are written in 64 bits, never wrapped back to the first elements.
struct IndexName
{
    char text[24];
    explicit IndexName(uint64_t index)
    {
        std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(index));
    }
};

// A property's value as a counted copy the caller releases: a getter's answer as it comes, a data value
// copied (the stored one may be replaced while the caller still holds it).
// False when the read threw (a getter's exception is travelling): the method stops there.
bool GetOwned(ZVObjectBase* object, const char* name, RValue* out)
{
    if (!JS_GetOwned(object, out, name)) JS_SetUnset(out);
    return !JS_ExceptionUnwinding();
}

bool Present(ZVObjectBase* object, const char* name)
{
    return JS_HasProperty(object, name);
}

// "length" by the engine's unsigned conversion: a missing length is reported as a wrong argument and is 0. A
// getter of the length that throws gives 0; the caller stops (JS_ExceptionUnwinding).
uint32_t LengthOf(ZVObjectBase* object)
{
    RValue length;
    if (!GetOwned(object, "length", &length))
    {
        JS_Release(&length);
        return 0;
    }
    if (length.Kind() == VALUE_UNSET) RValue_SetUndefined(&length);
    const uint32_t n = ZVGetUint32(&length, 0);
    JS_Release(&length);
    return n;
}

void PutLength(ZVObjectBase* object, uint64_t length)
{
    RValue value;
    RValue_SetUndefined(&value);
    JS_SetReal(&value, static_cast<double>(length));
    JS_Put(object, &value, "length", false);
}

void Delete(ZVObjectBase* object, const char* name)
{
    RValue answer;
    RValue_SetUndefined(&answer);
    JS_DefaultDelete(object, &answer, name, true);
    JS_Release(&answer);
}

// element to := element from when from is present, else element to is deleted; false (nothing written) when
// reading element from threw.
bool MoveElement(ZVObjectBase* object, uint64_t from, uint64_t to)
{
    const IndexName fromName(from), toName(to);
    if (Present(object, fromName.text))
    {
        RValue value;
        if (!GetOwned(object, fromName.text, &value))
        {
            JS_Release(&value);
            return false;
        }
        JS_Put(object, &value, toName.text, false);
        JS_Release(&value);
    }
    else
    {
        Delete(object, toName.text);
    }
    return !JS_ExceptionUnwinding();
}

void DefineElement(ZVObjectBase* array, uint32_t index, const RValue* value)
{
    const IndexName name(index);
    RValue property = *value;
    property.flags = JS_ATTR_ALL;
    JS_DefineOwnProperty(array, name.text, &property, false);
}

// A position of slice or splice. A whole number beyond 32 bits keeps its side and stands beyond every length,
// where the 32-bit conversion gave the lowest integer: splice(1e10, 1) took the first element away and
// slice(0, 1e10) answered nothing. So does a 64-bit integer, which that conversion took modulo 2^32, and a
// text or an object, whose number is read once (its valueOf may be code). An infinity lies beyond them all,
// where that conversion made it 0: splice(1, Infinity) took nothing away. NaN is 0.
int64_t IntegerArgument(int32_t argumentCount, RValue* arguments, int32_t i)
{
    const auto beyond32Bits = [](double d) { return !std::isnan(d) && std::fabs(d) >= 2147483648.0; };
    if (i >= argumentCount) return 0;
    const RValue& argument = arguments[i];
    double number = 0;
    switch (argument.Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        number = argument.val;
        break;
    case VALUE_INT64:
        number = static_cast<double>(argument.v64);
        break;
    case VALUE_STRING:
    case VALUE_OBJECT:
        number = ZVGetReal(arguments, i);
        if (!beyond32Bits(number)) return Real_ToInt32(number);
        break;
    default:
        return ZVGetInt32(arguments, i);
    }
    if (beyond32Bits(number))
        return number > 0 ? kBeyondEveryLength : -kBeyondEveryLength;
    return ZVGetInt32(arguments, i);
}

// A relative position of slice and splice: negative counts from the end.
uint32_t Clamp(int64_t value, uint32_t length)
{
    if (value < 0) return static_cast<uint32_t>(std::max<int64_t>(length + value, 0));
    return static_cast<uint32_t>(std::min<int64_t>(value, length));
}

ZVObjectBase* NewArray(RValue* result, int32_t length)
{
    JS_ArrayCreate(result, nullptr, nullptr, length, nullptr);
    return result->pObj;
}

bool CallbackArgument(int32_t argumentCount, RValue* arguments, const char* method)
{
    if (argumentCount >= 1 && JS_IsCallable(&arguments[0])) return true;
    const std::string message = std::string("Could not call comparison function from Array.prototype.") + method;
    JS_ThrowTypeError(message.c_str());
    return false;
}

// The element store of an array or arguments object; null for any other object, whose slot 1 is one of its
// variables and may hold some other object, whose slots are no elements.
ZVObjectBase* StoreOf(ZVObjectBase* object)
{
    if (object == nullptr || (!JS_HasClass(object, "Array") && !JS_HasClass(object, "Arguments"))) return nullptr;
    return JS_ElementStore(object);
}

// The element i of an array's store, or null past its end; holes are unset values.
const RValue* Element(ZVObjectBase* array, int32_t i)
{
    ZVObjectBase* store = StoreOf(array);
    if (store == nullptr || i < 0 || i >= store->m_SlotCount) return nullptr;
    return &store->m_pSlots[i];
}

// The elements a walk visits. An arguments object keeps undefined places past its length for the parameters
// not passed: they are no elements, where a forEach over the arguments of a call given two of three visited a
// third, map answered three and reduceRight began from nothing.
int32_t ElementCount(ZVObjectBase* array)
{
    ZVObjectBase* store = StoreOf(array);
    if (store == nullptr) return 0;
    int32_t count = store->m_SlotCount;
    if (JS_HasClass(array, "Arguments"))
        if (const RValue* length = JS_OwnCell(array, "length"); length != nullptr && JS_IsPrimitive(length))
        {
            const double n = JS_ToInteger(length);
            if (n >= 0 && n < count) count = static_cast<int32_t>(n);
        }
    return count;
}

// Element i as a callback is given it, a counted copy: an element defined with a getter is what the getter
// answers, as a read of the element gives, never the accessor itself. False when the getter threw.
bool ElementValue(ZVObjectBase* array, const RValue* found, RValue* out)
{
    RValue_SetUndefined(out);
    if (!JS_IsAccessorValue(found))
    {
        JS_CopyValue(out, found);
        return true;
    }
    const RValue accessor = *found;
    JS_CallGetter(array, out, &accessor);
    return !JS_ExceptionUnwinding();
}

// Calls fn(element, index, array) with the this value; false when an exception ends the walk.
bool CallWithElement(ZVObjectBase* thisObject, ZVObjectBase* function, const RValue* element, int32_t index,
                     ZVObjectBase* array, RValue* answer)
{
    RValue callArguments[3];
    RValue_SetUndefined(&callArguments[0]);
    JS_CopyValue(&callArguments[0], element);
    RValue_SetUndefined(&callArguments[1]);
    JS_SetReal(&callArguments[1], index);
    callArguments[2] = ObjectValue(array);
    RValue_SetUndefined(answer);
    const int32_t status = JS_Call(thisObject, answer, function, 3, callArguments);
    JS_Release(&callArguments[0]);
    return status != JS_EXCEPTION && !JS_ExceptionUnwinding();
}

enum class Walk
{
    Every,
    Some,
    ForEach,
    Map,
    Filter
};

void WalkElements(RValue* result, CInstance* self, int32_t argumentCount, RValue* arguments, Walk kind,
                  const char* method)
{
    if (!CallbackArgument(argumentCount, arguments, method)) return;
    ZVObjectBase* array = JS_SelfObject(self);
    ZVObjectBase* function = arguments[0].pObj;
    ZVObjectBase* thisObject = argumentCount >= 2 ? JS_ObjectOf(&arguments[1]) : nullptr;
    ZVObjectBase* made = nullptr;
    if (kind == Walk::Map || kind == Walk::Filter) made = NewArray(result, 0);
    if (kind == Walk::Every) JS_SetBoolean(result, false);
    if (kind == Walk::Some) JS_SetBoolean(result, false);
    const int32_t count = array != nullptr ? ElementCount(array) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // A callback may change the array: each element is looked up afresh, and one that a shorter length
        // took away counts as a hole, so that map's result keeps the length the walk began with.
        const RValue* found = Element(array, i);
        if (found == nullptr || found->Kind() == VALUE_UNSET)
        {
            if (kind == Walk::Map)
            {
                RValue hole;
                JS_SetUnset(&hole);
                JS_Array_PutIndex(made, &hole, IndexName(static_cast<uint32_t>(i)).text);
            }
            continue;
        }
        RValue element;
        if (!ElementValue(array, found, &element))
        {
            JS_Release(&element);
            return;
        }
        RValue answer;
        const bool go = CallWithElement(thisObject, function, &element, i, array, &answer);
        if (!go)
        {
            JS_Release(&answer);
            JS_Release(&element);
            return;
        }
        const bool truth = JS_ToBoolean(&answer) != 0;
        switch (kind)
        {
        case Walk::Every:
            if (!truth)
            {
                JS_Release(&answer);
                JS_Release(&element);
                return;
            }
            break;
        case Walk::Some:
            if (truth)
            {
                JS_SetBoolean(result, true);
                JS_Release(&answer);
                JS_Release(&element);
                return;
            }
            break;
        case Walk::ForEach:
            break;
        case Walk::Map:
            JS_Array_PutIndex(made, &answer, IndexName(static_cast<uint32_t>(i)).text);
            break;
        case Walk::Filter:
            if (truth) JS_Array_PutIndex(made, &element, IndexName(static_cast<uint32_t>(ElementCount(made))).text);
            break;
        }
        JS_Release(&answer);
        JS_Release(&element);
    }
    if (kind == Walk::Every) JS_SetBoolean(result, true);
}

void Reduce(RValue* result, CInstance* self, int32_t argumentCount, RValue* arguments, bool fromRight)
{
    if (!CallbackArgument(argumentCount, arguments, fromRight ? "reduceRight" : "reduce")) return;
    ZVObjectBase* array = JS_SelfObject(self);
    ZVObjectBase* function = arguments[0].pObj;
    const int32_t count = array != nullptr ? ElementCount(array) : 0;
    const int32_t step = fromRight ? -1 : 1;
    int32_t i = fromRight ? count - 1 : 0;
    RValue accumulator;
    RValue_SetUndefined(&accumulator);
    if (argumentCount >= 2)
    {
        JS_CopyValue(&accumulator, &arguments[1]);
    }
    else
    {
        // Without an initial value the walk starts from the first element present, holes passed over: a hole
        // taken as the accumulator handed the callback an unset value, and [ , 8].reduce of a sum answered NaN.
        // With no element present there is nothing to start from.
        bool started = false;
        for (; !started && i >= 0 && i < count; i += step)
        {
            const RValue* first = Element(array, i);
            if (first == nullptr || first->Kind() == VALUE_UNSET) continue;
            if (!ElementValue(array, first, &accumulator))
            {
                JS_Release(&accumulator);
                return;
            }
            started = true;
        }
        if (!started)
        {
            JS_ThrowTypeError("Reduce of empty array with no initial value");
            return;
        }
    }
    for (; i >= 0 && i < count; i += step)
    {
        const RValue* found = Element(array, i);
        if (found == nullptr || found->Kind() == VALUE_UNSET) continue;
        RValue callArguments[4];
        if (!ElementValue(array, found, &callArguments[1]))
        {
            JS_Release(&callArguments[1]);
            JS_Release(&accumulator);
            return;
        }
        callArguments[0] = accumulator;
        RValue_SetUndefined(&callArguments[2]);
        JS_SetReal(&callArguments[2], i);
        callArguments[3] = ObjectValue(array);
        RValue answer;
        RValue_SetUndefined(&answer);
        const int32_t status = JS_Call(nullptr, &answer, function, 4, callArguments);
        JS_Release(&callArguments[1]);
        JS_Release(&accumulator);
        accumulator = answer;
        if (status == JS_EXCEPTION || JS_ExceptionUnwinding())
        {
            JS_Release(&accumulator);
            return;
        }
    }
    JS_Release(result);
    *result = accumulator;
}

// Adds a piece to a text being joined; false, with the RangeError, when the text would pass the longest a
// string may be, whose length is counted in 32 bits.
bool AppendPiece(std::string* text, const char* piece)
{
    const size_t n = std::strlen(piece);
    if (static_cast<int64_t>(text->size() + n) > Text_LengthLimit())
    {
        JS_ThrowRangeError("Invalid string length");
        return false;
    }
    text->append(piece, n);
    return true;
}

// Appends the text of one join operand; false when the method must stop.
bool ElementText(const RValue* value, std::string* text, const char* failure)
{
    RValue converted;
    if (!JSBuiltin::ToText(value, &converted, failure)) return false;
    const bool added = AppendPiece(text, JSBuiltin::TextOf(&converted));
    JS_Release(&converted);
    return added;
}
} // namespace

ZVObjectBase* JS_MakeAccessorPair(JS_Native getter, JS_Native setter)
{
    ZVObjectBase* pair = JS_NewAccessorPair();
    const JS_Native natives[2] = {getter, setter};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (natives[i] == nullptr) continue;
        pair->m_pSlots[i].pObj = JS_NewNativeFunction(natives[i], 0, false);
        pair->m_pSlots[i].flags = 0;
        pair->m_pSlots[i].kind = VALUE_ACCESSOR;
    }
    return pair;
}

void JS_ArrayCreate(RValue* result, CInstance*, CInstance*, int32_t length, RValue*)
{
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* array = result->pObj;
    if (g_JSPrototypes.array != nullptr) array->AddObjectProperty("[[Prototype]]", g_JSPrototypes.array, 0);
    array->AddStringProperty("[[Class]]", "Array", 0);
    array->AddRealProperty("[[Extensible]]", 1.0, 0);
    array->AddPtrProperty("[[GetOwnProperty]]", JS_FunctionPointer(JS_Array_GetOwnProperty), 0);
    array->AddPtrProperty("[[DefineOwnProperty]]", JS_FunctionPointer(JS_Array_DefineOwnProperty), 0);
    array->AddObjectProperty("length", JS_MakeAccessorPair(JS_Array_GetLength, JS_Array_SetLength), JS_ATTR_HIDDEN);
    // Slot 1 holds the element store, also in a game with fewer instance variables.
    JS_EnsureSlots(array, 2);
    JS_SetPrototypeSlot(array, 0);
    const int32_t count = std::clamp<int32_t>(length, 0, static_cast<int32_t>(kMaxArrayLength));
    JS_SetObject(&array->m_pSlots[1], ZVObjectPool_Take(count, VALUE_UNSET));
    array->m_pSlots[1].flags = 0;
}

void JS_Array_Construct(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount == 1)
    {
        // The length is the whole number asked for, not its low 32 bits: new Array(2^32 + 3) made three holes
        // and new Array(2^32) an empty array. A number is read once (its valueOf may be code); NaN is 0.
        double wanted = 0;
        switch (arguments[0].Kind())
        {
        case VALUE_REAL:
        case VALUE_BOOL:
            wanted = arguments[0].val;
            break;
        case VALUE_INT64:
            wanted = static_cast<double>(arguments[0].v64);
            break;
        case VALUE_STRING:
        case VALUE_OBJECT:
            wanted = ZVGetReal(arguments, 0);
            if (JS_ExceptionUnwinding()) return;
            break;
        default:
            wanted = ZVGetUint32(arguments, 0);
            break;
        }
        wanted = std::isnan(wanted) ? 0 : std::trunc(wanted);
        const uint32_t length = wanted >= 0 && wanted < 4294967296.0 ? static_cast<uint32_t>(wanted) : UINT32_MAX;
        // A store of billions of holes cannot be made: refuse it instead of failing the allocation.
        if (length > kMaxArrayLength)
        {
            JS_ThrowRangeError("Invalid array length");
            return;
        }
        JS_ArrayCreate(result, nullptr, nullptr, static_cast<int32_t>(length), nullptr);
        return;
    }
    ZVObjectBase* array = NewArray(result, argumentCount);
    ZVObjectBase* store = JS_ElementStore(array);
    for (int32_t i = 0; store != nullptr && i < argumentCount; ++i)
        JS_ElementStore_Set(store, i, &arguments[i]);
}

namespace
{
// The arrays whose text is being made, innermost last. An array met again inside its own text (it holds
// itself, directly or through others) adds nothing there; nesting too deep to follow is a RangeError. Either
// way the native stack is never exhausted.
std::vector<const ZVObjectBase*> s_Joining;
constexpr size_t kJoinDepthLimit = 1000;

class JoinGuard
{
public:
    // False when the array's text must not be made now; the result is then set.
    bool Enter(const ZVObjectBase* object, RValue* result)
    {
        if (std::find(s_Joining.begin(), s_Joining.end(), object) != s_Joining.end())
        {
            ZVSetText(result, "");
            return false;
        }
        if (s_Joining.size() >= kJoinDepthLimit)
        {
            JS_ThrowRangeError("Array nesting too deep to convert to text");
            return false;
        }
        s_Joining.push_back(object);
        m_Entered = true;
        return true;
    }
    JoinGuard() = default;
    ~JoinGuard()
    {
        if (m_Entered) s_Joining.pop_back();
    }
    JoinGuard(const JoinGuard&) = delete;
    JoinGuard& operator=(const JoinGuard&) = delete;

private:
    bool m_Entered = false;
};
} // namespace

void JS_Array_join(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = JS_SelfObject(self);
    JoinGuard guard;
    if (object != nullptr && !guard.Enter(object, result)) return;
    std::string separator = ",";
    if (argumentCount > 0)
    {
        separator.clear();
        if (!ElementText(&arguments[0], &separator, "Array.join : toString on seperator caused exception")) return;
    }
    if (object == nullptr) return;
    const uint32_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    std::string text;
    bool previousMissing = false;
    for (uint32_t k = 0; k < length; ++k)
    {
        if (k > 0 && !previousMissing && !AppendPiece(&text, separator.c_str())) return;
        RValue element;
        if (!GetOwned(object, IndexName(k).text, &element))
        {
            JS_Release(&element);
            return;
        }
        previousMissing = element.Kind() == VALUE_UNSET;
        if (element.Kind() != VALUE_UNSET && element.Kind() != VALUE_UNDEFINED && element.Kind() != VALUE_NULL)
        {
            const bool ok = ElementText(&element, &text, "Array.join : toString on element caused exception");
            JS_Release(&element);
            if (!ok) return;
        }
    }
    ZVSetText(result, text.c_str());
}

void JS_Array_toLocaleString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr) return;
    JoinGuard guard;
    if (!guard.Enter(object, result)) return;
    const uint32_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    std::string text;
    bool previousMissing = false;
    for (uint32_t k = 0; k < length; ++k)
    {
        if (k > 0 && !previousMissing && !AppendPiece(&text, ",")) return;
        RValue element;
        if (!GetOwned(object, IndexName(k).text, &element))
        {
            JS_Release(&element);
            return;
        }
        previousMissing = element.Kind() == VALUE_UNSET;
        if (element.Kind() == VALUE_UNSET || element.Kind() == VALUE_UNDEFINED || element.Kind() == VALUE_NULL)
        {
            JS_Release(&element);
            continue;
        }
        RValue wrapped;
        RValue_SetUndefined(&wrapped);
        const int32_t status = F_JS_ToObject(&wrapped, &element);
        JS_Release(&element);
        if (status != JS_OK || wrapped.Kind() != VALUE_OBJECT)
        {
            JS_Release(&wrapped);
            if (status != JS_EXCEPTION) JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return;
        }
        RValue method;
        if (!GetOwned(wrapped.pObj, "toLocaleString", &method))
        {
            JS_Release(&method);
            JS_Release(&wrapped);
            return;
        }
        if (JS_IsCallable(&method))
        {
            RValue answer;
            RValue_SetUndefined(&answer);
            const int32_t called = JS_Call(wrapped.pObj, &answer, method.pObj, 0, nullptr);
            if (called == JS_EXCEPTION || JS_ExceptionUnwinding())
            {
                JS_Release(&answer);
                JS_Release(&method);
                return;
            }
            if (answer.Kind() == VALUE_STRING)
            {
                const bool added = AppendPiece(&text, JSBuiltin::TextOf(&answer));
                if (!added)
                {
                    JS_Release(&answer);
                    JS_Release(&method);
                    return;
                }
            }
            else if (answer.Kind() != VALUE_UNDEFINED)
                ZVGetString(&answer, 0); // reports the wrong type; nothing is appended
            JS_Release(&answer);
        }
        JS_Release(&method);
    }
    ZVSetText(result, text.c_str());
}

void JS_Array_pop(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr) return;
    const uint32_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    if (length == 0) return;
    const IndexName last(length - 1);
    RValue element;
    if (!GetOwned(object, last.text, &element))
    {
        JS_Release(&element);
        return;
    }
    if (element.Kind() == VALUE_UNSET) RValue_SetUndefined(&element);
    JS_Release(result);
    *result = element;
    Delete(object, last.text);
    // An element that cannot be deleted (a sealed or frozen array's) leaves the length as it is.
    if (JS_ExceptionUnwinding()) return;
    PutLength(object, length - 1);
}

void JS_Array_push(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr) return;
    uint64_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    // A write that throws (an element's setter) ends the method there: no later element, no new length.
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        JS_Put(object, &arguments[i], IndexName(length++).text, false);
        if (JS_ExceptionUnwinding()) return;
    }
    PutLength(object, length);
    JS_SetReal(result, static_cast<double>(length));
}

void JS_Array_reverse(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr) return;
    const uint32_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    for (uint32_t lower = 0; lower < length / 2; ++lower)
    {
        const IndexName lowerName(lower), upperName(length - lower - 1);
        const bool lowerPresent = Present(object, lowerName.text);
        const bool upperPresent = Present(object, upperName.text);
        RValue lowerValue, upperValue;
        RValue_SetUndefined(&upperValue);
        if (!GetOwned(object, lowerName.text, &lowerValue) || !GetOwned(object, upperName.text, &upperValue))
        {
            JS_Release(&lowerValue);
            JS_Release(&upperValue);
            return;
        }
        // The second change of a pair waits for the first: one that threw ends the method.
        if (lowerPresent)
        {
            JS_Put(object, &lowerValue, upperName.text, false);
            if (!JS_ExceptionUnwinding())
            {
                if (upperPresent)
                    JS_Put(object, &upperValue, lowerName.text, false);
                else
                    Delete(object, lowerName.text);
            }
        }
        else if (upperPresent)
        {
            JS_Put(object, &upperValue, lowerName.text, false);
            if (!JS_ExceptionUnwinding()) Delete(object, upperName.text);
        }
        JS_Release(&lowerValue);
        JS_Release(&upperValue);
        if (JS_ExceptionUnwinding()) return;
    }
    JS_Release(result);
    JS_SetObject(result, object);
}

void JS_Array_shift(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr) return;
    const uint32_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    if (length == 0)
    {
        PutLength(object, 0);
        return;
    }
    RValue first;
    if (!GetOwned(object, "0", &first))
    {
        JS_Release(&first);
        return;
    }
    if (first.Kind() == VALUE_UNSET) RValue_SetUndefined(&first);
    JS_Release(result);
    *result = first;
    for (uint32_t k = 1; k < length; ++k)
        if (!MoveElement(object, k, k - 1)) return;
    Delete(object, IndexName(length - 1).text);
    if (JS_ExceptionUnwinding()) return;
    PutLength(object, length - 1);
}

void JS_Array_slice(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = JS_SelfObject(self);
    ZVObjectBase* made = NewArray(result, 0);
    if (object == nullptr) return;
    const uint32_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    const uint32_t start = Clamp(IntegerArgument(argumentCount, arguments, 0), length);
    const uint32_t end = argumentCount < 2 ? length : Clamp(IntegerArgument(argumentCount, arguments, 1), length);
    uint32_t n = 0;
    for (uint32_t k = start; k < end; ++k, ++n)
    {
        const IndexName name(k);
        if (!Present(object, name.text)) continue;
        RValue value;
        if (!GetOwned(object, name.text, &value))
        {
            JS_Release(&value);
            return;
        }
        DefineElement(made, n, &value);
        JS_Release(&value);
    }
}

void JS_Array_splice(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = JS_SelfObject(self);
    ZVObjectBase* made = NewArray(result, 0);
    if (object == nullptr) return;
    const uint32_t length = LengthOf(object);
    if (JS_ExceptionUnwinding()) return;
    const uint32_t start = Clamp(IntegerArgument(argumentCount, arguments, 0), length);
    const int64_t wanted = std::max<int64_t>(IntegerArgument(argumentCount, arguments, 1), 0);
    const uint32_t deleteCount = static_cast<uint32_t>(std::min<int64_t>(wanted, length - start));
    const uint32_t items = argumentCount >= 2 ? static_cast<uint32_t>(argumentCount - 2) : 0;
    for (uint32_t k = 0; k < deleteCount; ++k)
    {
        const IndexName from(start + k);
        if (!Present(object, from.text)) continue;
        RValue value;
        if (!GetOwned(object, from.text, &value))
        {
            JS_Release(&value);
            return;
        }
        DefineElement(made, k, &value);
        JS_Release(&value);
    }
    if (items < deleteCount)
    {
        for (uint32_t k = start; k < length - deleteCount; ++k)
            if (!MoveElement(object, k + deleteCount, k + items)) return;
        for (uint32_t k = length; k > length - deleteCount + items; --k)
        {
            Delete(object, IndexName(k - 1).text);
            if (JS_ExceptionUnwinding()) return;
        }
    }
    else if (items > deleteCount)
    {
        for (uint64_t k = length - deleteCount; k > start; --k)
            if (!MoveElement(object, k + deleteCount - 1, k + items - 1)) return;
    }
    for (uint64_t j = 0; j < items; ++j)
    {
        JS_Put(object, &arguments[2 + j], IndexName(start + j).text, false);
        if (JS_ExceptionUnwinding()) return;
    }
    PutLength(object, uint64_t(length) - deleteCount + items);
}

void JS_Array_concat(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* made = NewArray(result, 0);
    ZVObjectBase* store = JS_ElementStore(made);
    if (store == nullptr) return;
    int32_t next = 0;
    for (int32_t i = -1; i < argumentCount; ++i)
    {
        const RValue operand = i < 0 ? ObjectValue(JS_SelfObject(self)) : arguments[i];
        ZVObjectBase* source = JS_ObjectOf(&operand);
        if (source != nullptr && JS_HasClass(source, "Array"))
        {
            // Holes are left out and do not advance the index: the result has none. The count is read once: a
            // getter that adds elements to the operand does not make it longer here, nor the walk endless.
            const int32_t count = ElementCount(source);
            for (int32_t k = 0; k < count; ++k)
            {
                const RValue* element = Element(source, k);
                if (element == nullptr || element->Kind() == VALUE_UNSET) continue;
                // An element defined with a getter contributes what the getter answers, not the accessor,
                // whose getter would run again at every read of the copy with the new array as this.
                RValue value;
                const bool read = ElementValue(source, element, &value);
                if (read) JS_ElementStore_Set(store, next++, &value);
                JS_Release(&value);
                if (!read) return;
            }
            continue;
        }
        RValue text;
        RValue_SetUndefined(&text);
        const int32_t status = F_JS_ToString(&text, &operand);
        if (status != JS_OK)
        {
            JS_Release(&text);
            if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("Array.concat : toString on element caused exception");
            return;
        }
        JS_ElementStore_Set(store, next++, &text);
        JS_Release(&text);
    }
}

void JS_Array_sort(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* array = JS_SelfObject(self);
    const bool custom = argumentCount > 0;
    if (custom && !JS_IsCallable(&arguments[0]))
    {
        JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
        return;
    }
    if (array == nullptr) return;
    ZVObjectBase* store = StoreOf(array);
    // A frozen array's elements are read-only: it stays in its order, as each of their writes would fail. The
    // undefined places an arguments object keeps for the parameters not passed have no attributes at all, which
    // is no freeze: read as one, they left such an object unsorted.
    const bool fillers = JS_HasClass(array, "Arguments");
    const auto readOnly = [fillers](const ZVObjectBase* elements)
    {
        for (int32_t i = 0; i < elements->m_SlotCount; ++i)
        {
            const RValue& e = elements->m_pSlots[i];
            if (e.Kind() == VALUE_UNSET || (e.flags & FLAG_WRITABLE) != 0) continue;
            if (fillers && e.Kind() == VALUE_UNDEFINED && (e.flags & JS_ATTR_MASK) == 0) continue;
            return true;
        }
        return false;
    };
    if (store != nullptr && store->m_SlotCount > 1 && !readOnly(store))
    {
        // The comparison may run script code that changes the array: the elements are sorted as copies
        // and written back. An element defined with a getter takes part with what the getter answers, as a
        // read of it gives: the accessor itself is no value to compare or to hand to the comparison. Only values
        // are compared: the undefined elements follow them and the holes come last, none of them given to the
        // comparison, where a hole was compared as a text and sorted first.
        const size_t total = static_cast<size_t>(store->m_SlotCount);
        // The room is taken at once: a copy may become the owner of a runner array, and must not move.
        std::vector<RValue> values;
        values.reserve(total);
        size_t undefinedCount = 0;
        for (size_t i = 0; i < total; ++i)
        {
            // A getter may change the array: each element is looked up afresh, one taken away is a hole.
            const RValue* found = Element(array, static_cast<int32_t>(i));
            if (found == nullptr || found->Kind() == VALUE_UNSET) continue;
            values.emplace_back();
            RValue_SetUndefined(&values.back());
            if (!ElementValue(array, found, &values.back()))
            {
                for (RValue& v : values)
                    JS_Release(&v);
                return;
            }
            if (values.back().Kind() == VALUE_UNDEFINED)
            {
                JS_Release(&values.back());
                values.pop_back();
                ++undefinedCount;
            }
        }
        const int32_t last = static_cast<int32_t>(values.size()) - 1;
        const int32_t status = custom ? JS_QuickSort(values.data(), 0, last, &arguments[0], JS_SortCompareCall)
                                      : JS_QuickSort(values.data(), 0, last, nullptr, JS_SortCompareDefault);
        const bool aborted = status == -4 || status == -5;
        // A comparison that froze the array left its elements read-only: they stay where they were.
        store = StoreOf(array);
        if (!aborted && store != nullptr && !readOnly(store))
        {
            for (size_t i = 0; i < total; ++i)
            {
                // A setter may change the array as well.
                store = StoreOf(array);
                if (store == nullptr || i >= static_cast<size_t>(store->m_SlotCount)) break;
                RValue* slot = &store->m_pSlots[i];
                const bool hole = i >= values.size() + undefinedCount;
                RValue undefined;
                RValue_SetUndefined(&undefined);
                RValue* value = i < values.size() ? &values[i] : &undefined;
                if (JS_IsAccessorValue(slot))
                {
                    // As an assignment to the element: its setter takes the value; without one nothing changes.
                    if (hole) continue;
                    RValue accessor = *slot;
                    JS_CallSetter(array, value, &accessor);
                    if (JS_ExceptionUnwinding()) break;
                    continue;
                }
                if (hole)
                {
                    JS_SetUnset(slot);
                    continue;
                }
                // An element keeps the attributes of its place; a hole has none, and a value sorted into it
                // takes those of a written element, not the hole's empty flags, which are read-only.
                const uint32_t flags = slot->Kind() != VALUE_UNSET ? slot->flags : uint32_t(JS_ATTR_HIDDEN);
                if (i < values.size())
                    JS_CopyValue(slot, &values[i]);
                else
                {
                    JS_Release(slot);
                    RValue_SetUndefined(slot);
                }
                slot->flags = flags;
            }
        }
        for (RValue& v : values)
            JS_Release(&v);
        if (status == -5 && !custom)
        {
            JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
            return;
        }
        // A setter that threw ends the method without a result, as a comparison that threw does.
        if (aborted || JS_ExceptionUnwinding()) return;
    }
    JS_Release(result);
    JS_SetObject(result, array);
}

void JS_Array_every(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    WalkElements(result, self, argumentCount, arguments, Walk::Every, "every");
}

void JS_Array_some(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    WalkElements(result, self, argumentCount, arguments, Walk::Some, "some");
}

void JS_Array_forEach(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    WalkElements(result, self, argumentCount, arguments, Walk::ForEach, "forEach");
}

void JS_Array_map(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    WalkElements(result, self, argumentCount, arguments, Walk::Map, "map");
}

void JS_Array_filter(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    WalkElements(result, self, argumentCount, arguments, Walk::Filter, "filter");
}

void JS_Array_reduce(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Reduce(result, self, argumentCount, arguments, false);
}

void JS_Array_reduceRight(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Reduce(result, self, argumentCount, arguments, true);
}
