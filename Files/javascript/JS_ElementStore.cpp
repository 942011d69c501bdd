// Arrays keep their elements in an element store (slot 1) instead of named properties: the store, the index
// handlers, the indexed read and write of obj[key], the "length" accessor, the Array built-ins that work on the
// store directly, and the sort engine.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/Code/VariableList.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
const char* const kSource = "Files/javascript/JS_ElementStore";

// Stores beyond this many elements are refused: an index from script code must not ask for gigabytes.
constexpr int32_t kMaxElements = 1 << 26;

void ResizeStore(ZVObjectBase* store, int32_t capacity)
{
    if (capacity == store->m_SlotCapacity) return;
    for (int32_t i = capacity; i < store->m_SlotCapacity; ++i)
        JS_Release(&store->m_pSlots[i]);
    if (capacity == 0)
    {
        MemoryManager::Free(store->m_pSlots);
        store->m_pSlots = nullptr;
    }
    else if (store->m_pSlots == nullptr)
        store->m_pSlots =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(capacity), kSource, __LINE__, true));
    else
    {
        const RValue* before = store->m_pSlots;
        MemoryManager::SetLength(&store->m_pSlots, sizeof(RValue) * size_t(capacity), kSource, __LINE__);
        RValue_MoveOwners(before, store->m_pSlots, std::min(capacity, store->m_SlotCapacity));
    }
    for (int32_t i = store->m_SlotCapacity; i < capacity; ++i)
    {
        store->m_pSlots[i].v64 = 0;
        store->m_pSlots[i].flags = 0;
        store->m_pSlots[i].kind = VALUE_UNSET;
    }
    store->m_SlotCapacity = capacity;
    if (store->m_SlotCount > capacity) store->m_SlotCount = capacity;
}

ZVObjectBase* ArrayStore(const RValue* object)
{
    if (object->kind != VALUE_OBJECT || object->pObj == nullptr) return nullptr;
    const RValue* cls = JS_OwnMapEntry(object->pObj, "[[Class]]");
    if (cls == nullptr || cls->Kind() != VALUE_STRING || RValueStringPtr(cls) == nullptr ||
        std::strcmp(RValueStringPtr(cls), "Array") != 0)
        return nullptr;
    return JS_ElementStore(object->pObj);
}

// An element index that a real key names exactly, or -1.
int32_t IndexOfReal(double key)
{
    if (!(key >= 0.0) || key >= double(INT32_MAX) || key != std::trunc(key)) return -1;
    return int32_t(key);
}

// The element store of an array or arguments object. Any other object's slot 1 is one of its variables, which
// may hold some other object: that object's slots are no elements to search or move.
ZVObjectBase* StoreOfSelf(CInstance* self)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr || (!JS_HasClass(object, "Array") && !JS_HasClass(object, "Arguments"))) return nullptr;
    return JS_ElementStore(object);
}

// The elements of self's store that are its elements. An arguments object keeps undefined places past its
// length for the parameters not passed: no search finds them, and unshift puts its values before the passed
// ones only.
int32_t ElementCountOfSelf(CInstance* self, const ZVObjectBase* store)
{
    int32_t count = store->m_SlotCount;
    ZVObjectBase* object = JS_SelfObject(self);
    if (JS_HasClass(object, "Arguments"))
        if (const RValue* length = JS_OwnCell(object, "length"); length != nullptr && JS_IsPrimitive(length))
        {
            const double n = JS_ToInteger(length);
            if (n >= 0 && n < count) count = static_cast<int32_t>(n);
        }
    return count;
}
} // namespace

bool JS_ElementStore_Set(ZVObjectBase* store, int32_t index, const RValue* value)
{
    if (index < 0 || index >= kMaxElements) return false;
    if (index >= store->m_SlotCapacity)
    {
        int32_t capacity = store->m_SlotCapacity * 3 / 2;
        if (capacity <= index) capacity = index + 1;
        ResizeStore(store, capacity);
    }
    if (index >= store->m_SlotCount)
    {
        // The undefined elements put before the new one are writable and configurable as every element is: a
        // hole's flags would leave them, and whatever a sort later moves into them, read-only.
        for (int32_t i = store->m_SlotCount; i < index; ++i)
            if (store->m_pSlots[i].Kind() == VALUE_UNSET)
            {
                store->m_pSlots[i].kind = VALUE_UNDEFINED;
                store->m_pSlots[i].flags = JS_ATTR_HIDDEN;
            }
        store->m_SlotCount = index + 1;
    }
    RValue* slot = &store->m_pSlots[index];
    JS_CopyValue(slot, value);
    slot->flags = JS_ATTR_HIDDEN;
    return true;
}

namespace
{
// An element or member defined with an accessor reads as what its getter answers (the caller owns it).
void RunGetterOf(ZVObjectBase* object, RValue* result)
{
    if (!JS_IsAccessorValue(result)) return;
    const RValue accessor = *result;
    RValue_SetUndefined(result);
    JS_CallGetter(object, result, &accessor);
}
} // namespace

int32_t JS_GetIndexed(const RValue* object, const RValue* key, RValue* result)
{
    if (object->kind != VALUE_OBJECT || object->pObj == nullptr) return 0;
    ZVObjectBase* store = ArrayStore(object);
    ZVObjectBase* target = store != nullptr ? store : object->pObj;
    if (store != nullptr && key->kind == VALUE_REAL && IndexOfReal(key->val) >= 0)
    {
        const int32_t index = IndexOfReal(key->val);
        if (index < store->m_SlotCount)
        {
            JS_CopyValue(result, &store->m_pSlots[index]);
            if (result->Kind() == VALUE_UNSET) RValue_SetUndefined(result);
            RunGetterOf(object->pObj, result);
        }
        else
        {
            JS_Release(result);
            RValue_SetUndefined(result);
        }
        return 1;
    }
    if (RVariable* node = VariableMap_FindByValue(target->m_pVariables, key))
    {
        JS_CopyValue(result, &node->m_Value);
        RunGetterOf(object->pObj, result);
        return 1;
    }
    if (store == nullptr) return 0;
    // Any other member of an array is written by its name (an index name reaching the element), so it is read
    // by that name too: a text key, a fraction, a negative number, "length".
    RValue text;
    RValue_SetUndefined(&text);
    const bool named = F_JS_ToString(&text, key) == JS_OK && RValueStringPtr(&text) != nullptr;
    RValue found;
    RValue_SetUndefined(&found);
    const bool present = named && JS_GetOwned(object->pObj, &found, RValueStringPtr(&text));
    JS_Release(&text);
    if (present)
    {
        JS_Release(result);
        *result = found;
    }
    else if (key->kind == VALUE_REAL)
    {
        // A number names nothing: it reads as undefined.
        JS_Release(result);
        RValue_SetUndefined(result);
    }
    else
        return 0;
    return 1;
}

int32_t JS_PutIndexed(const RValue* object, const RValue* key, const RValue* value)
{
    if (object->kind != VALUE_OBJECT || object->pObj == nullptr) return 0;
    ZVObjectBase* store = ArrayStore(object);
    if (store != nullptr && key->kind == VALUE_REAL)
    {
        const int32_t index = IndexOfReal(key->val);
        if (index >= 0 && JS_ElementStore_Set(store, index, value)) return 1;
        // An index past what a store can hold is refused as a length that long is: kept in the store's map,
        // no read by index would find it, and each write would add another entry.
        if (key->val >= 0.0 && key->val == std::trunc(key->val))
        {
            JS_ThrowRangeError("Invalid array length");
            return 0;
        }
    }
    ZVObjectBase* target = store != nullptr ? store : object->pObj;
    RVariable* node = VariableMap_NewValueNode(key);
    RValue_SetUndefined(&node->m_Value);
    JS_CopyValue(&node->m_Value, value);
    VariableMap_Insert(target->m_pVariables, node);
    return 0;
}

void JS_Array_GetOwnProperty(ZVObjectBase* object, RValue* value, const char* name)
{
    int32_t index = 0;
    if (!JS_IsIndexName(name, &index))
    {
        JS_DefaultGetOwnProperty(object, value, name);
        return;
    }
    // An index at or beyond the count reads as undefined, never as absent; a hole inside it is absent. The
    // answer borrows the element.
    ZVObjectBase* store = JS_ElementStore(object);
    if (store != nullptr && index < store->m_SlotCount)
        *value = store->m_pSlots[index];
    else
        RValue_SetUndefined(value);
}

namespace
{
// Sets an array's element count to the length asked for; false when it stopped short of it, above an element
// that cannot be deleted.
bool SetElementCount(CInstance* self, int32_t argumentCount, RValue* arguments);

// The array's own "length" while it is the accessor that stands for the element count; null otherwise.
RValue* LengthAccessor(ZVObjectBase* object)
{
    RValue* own = JS_OwnCell(object, "length");
    if (own == nullptr || !JS_IsAccessorValue(own) || own->pObj->m_SlotCount < 2) return nullptr;
    const RValue& getter = own->pObj->m_pSlots[0];
    if (getter.Kind() != VALUE_ACCESSOR || getter.pObj == nullptr) return nullptr;
    return JS_InternalPointer(getter.pObj, "[[Call_Cpp]]") == JS_FunctionPointer(JS_Array_GetLength) ? own : nullptr;
}

bool LengthReadOnly(ZVObjectBase* object)
{
    const RValue* length = LengthAccessor(object);
    return length != nullptr && (length->flags & FLAG_WRITABLE) == 0;
}

// A definition of the length gives the element count its value through the length's setter and the length the
// descriptor's attributes, as the default handler gives any property; the accessor itself stays. Storing the
// descriptor in its place parted the length from the elements, and array writes read where to go from it.
int32_t DefineLength(ZVObjectBase* object, RValue* length, RValue* property, bool throwFlag)
{
    const int32_t reject = throwFlag ? 2 : 0;
    if (property->Kind() == VALUE_UNSET) return 1;
    // The length's own getter and setter (a descriptor read from it) may come back; no other accessor stands in.
    if (JS_IsAccessorValue(property))
        for (int32_t i = 0; i < 2; ++i)
        {
            if (i >= property->pObj->m_SlotCount) return reject;
            const RValue& mine = length->pObj->m_pSlots[i];
            const RValue& given = property->pObj->m_pSlots[i];
            if (given.Kind() != mine.Kind() || given.pObj != mine.pObj) return reject;
        }
    const uint32_t current = length->flags & JS_ATTR_MASK;
    // An accessor descriptor has no writable field: the length keeps what it had.
    const uint32_t wanted = JS_IsAccessorValue(property)
                                ? (property->flags & (FLAG_ENUMERABLE | FLAG_CONFIGURABLE)) | (current & FLAG_WRITABLE)
                                : property->flags & JS_ATTR_MASK;
    const bool hasValue = property->Kind() != VALUE_UNDEFINED && !JS_IsAccessorValue(property);
    if ((current & FLAG_CONFIGURABLE) == 0)
    {
        if ((wanted & FLAG_CONFIGURABLE) != 0) return reject;
        if ((wanted & FLAG_ENUMERABLE) != 0 && (current & FLAG_ENUMERABLE) == 0) return reject;
        if ((current & FLAG_WRITABLE) == 0)
        {
            const ZVObjectBase* store = JS_ElementStore(object);
            RValue count;
            RValue_SetUndefined(&count);
            JS_SetReal(&count, store != nullptr ? double(store->m_SlotCount) : 0.0);
            if ((wanted & FLAG_WRITABLE) != 0 || (hasValue && !JS_SameValueForDefine(&count, property))) return reject;
        }
    }
    if (hasValue)
    {
        // The setter leaves a read-only length alone: the new value goes in before the attributes change.
        length->flags |= FLAG_WRITABLE;
        const bool whole = SetElementCount(JS_AsSelf(object), 1, property);
        // The valueOf that gave the new value may have frozen the array: its length stays read-only, as the
        // freeze left it, and the definition is refused, where the old attributes made it writable again.
        length = LengthAccessor(object);
        if (length == nullptr || (length->flags & FLAG_WRITABLE) == 0) return reject;
        length->flags = (length->flags & ~JS_ATTR_MASK) | current;
        // A shorter length that stopped above a sealed element is refused as well, as an element's definition
        // on a sealed array is, where the definition answered done and left the longer length.
        if (JS_ExceptionUnwinding() || !whole) return reject;
    }
    length->flags = (length->flags & ~JS_ATTR_MASK) | wanted;
    return 1;
}
} // namespace

int32_t JS_Array_DefineOwnProperty(ZVObjectBase* object, const char* name, RValue* property, bool throwFlag)
{
    int32_t index = 0;
    if (!JS_IsIndexName(name, &index))
    {
        if (std::strcmp(name, "length") == 0)
            if (RValue* length = LengthAccessor(object)) return DefineLength(object, length, property, throwFlag);
        return JS_DefaultDefineOwnProperty(object, name, property, throwFlag);
    }
    // A sealed or frozen array keeps what it is: no new element when it takes none, no new value for a frozen
    // element, and a sealed element keeps its attributes, where each definition wrote or added the element.
    const int32_t reject = throwFlag ? 2 : 0;
    ZVObjectBase* store = JS_ElementStore(object);
    const RValue* current = store != nullptr && index < store->m_SlotCount ? &store->m_pSlots[index] : nullptr;
    const bool present =
        current != nullptr && current->Kind() != VALUE_UNSET && current->Kind() != VALUE_UNDEFINED;
    if (!present && !object->IsExtensible()) return reject;
    // A read-only length takes no element past it.
    if ((store == nullptr || index >= store->m_SlotCount) && LengthReadOnly(object)) return reject;
    const bool locked = present && (current->flags & FLAG_CONFIGURABLE) == 0;
    const uint32_t attributes = locked ? current->flags & JS_ATTR_MASK : JS_ATTR_HIDDEN;
    if (locked && JS_IsAccessorValue(property)) return reject;
    if (locked && (current->flags & FLAG_WRITABLE) == 0)
        return JS_SameValueForDefine(current, property) ? 1 : reject;
    RValue target;
    RValue_SetUndefined(&target);
    JS_SetObject(&target, object);
    RValue key;
    JS_SetReal(&key, double(index));
    RValue element = *property;
    element.flags = JS_ATTR_HIDDEN;
    JS_PutIndexed(&target, &key, &element);
    if (locked && store == JS_ElementStore(object) && index < store->m_SlotCount)
        store->m_pSlots[index].flags = (store->m_pSlots[index].flags & ~JS_ATTR_MASK) | attributes;
    return 1;
}

void JS_Array_PutIndex(ZVObjectBase* object, const RValue* value, const char* name)
{
    int32_t index = 0;
    if (JS_IsIndexName(name, &index))
    {
        RValue target;
        RValue_SetUndefined(&target);
        JS_SetObject(&target, object);
        RValue key;
        JS_SetReal(&key, double(index));
        JS_PutIndexed(&target, &key, value);
        return;
    }
    RValue property = *value;
    JS_DefineOwnProperty(object, name, &property, false);
}

void JS_Array_GetLength(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    JS_SetReal(result, 0.0);
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr || !JS_HasClass(object, "Array")) return;
    if (ZVObjectBase* store = JS_ElementStore(object)) result->val = double(store->m_SlotCount);
}

namespace
{
bool SetElementCount(CInstance* self, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (argumentCount < 1 || object == nullptr || !JS_HasClass(object, "Array")) return true;
    ZVObjectBase* store = JS_ElementStore(object);
    if (store == nullptr) return true;
    // The length asked for as the whole number it is: read in 32 bits, 2^32 or -4294967295 wrapped onto a short
    // length and dropped the elements, and a length that is no number at all emptied the array.
    double wanted = 0.0;
    switch (arguments[0].Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        wanted = std::trunc(arguments[0].val);
        break;
    case VALUE_INT32:
        wanted = arguments[0].v32;
        break;
    case VALUE_INT64:
        wanted = double(arguments[0].v64);
        break;
    case VALUE_STRING:
    case VALUE_OBJECT:
        wanted = std::trunc(ZVGetReal(arguments, 0));
        if (JS_ExceptionUnwinding()) return true;
        break;
    case VALUE_UNDEFINED:
        // Its number is NaN, which no length is: read as 0 it emptied the array after a wrong-type report.
        wanted = std::nan("");
        break;
    default:
        wanted = ZVGetUint32(arguments, 0);
        break;
    }
    // A frozen array's length is read-only as its elements are, and so is one that Object.defineProperty made
    // read-only: the writable bit of the accessor that stands for it, which no accessor call looks at, says so.
    // It is looked at once the length asked for is known: the valueOf that gives it may freeze the array.
    const RValue* own = JS_OwnCell(object, "length");
    if (own != nullptr && JS_IsAccessorValue(own) && (own->flags & FLAG_WRITABLE) == 0) return true;
    // A store of that many elements cannot be made: the length is refused as the constructor refuses it, not
    // left as it was without a word.
    if (!(wanted >= 0.0 && wanted <= double(kMaxElements)))
    {
        JS_ThrowRangeError("Invalid array length");
        return true;
    }
    const int32_t asked = int32_t(wanted);
    int32_t length = asked;
    // Elements that a seal or a freeze made non-configurable cannot be deleted: a shorter length stops above
    // the last of them, where it dropped the elements of a frozen array. (A deleted element reads undefined.)
    for (int32_t i = store->m_SlotCount - 1; i >= length; --i)
        if (store->m_pSlots[i].Kind() != VALUE_UNSET && store->m_pSlots[i].Kind() != VALUE_UNDEFINED &&
            (store->m_pSlots[i].flags & FLAG_CONFIGURABLE) == 0)
        {
            length = i + 1;
            break;
        }
    // The element count follows the new length: a shorter array drops the elements beyond it, a longer one
    // gains holes up to it. Room the store already had past its count (a store taken again from the pool) holds
    // what releasing left there, undefined, which must become holes too.
    const int32_t before = store->m_SlotCount;
    if (length != store->m_SlotCapacity) ResizeStore(store, length);
    for (int32_t i = before; i < length; ++i)
        JS_SetUnset(&store->m_pSlots[i]);
    store->m_SlotCount = length;
    return length == asked;
}
} // namespace

void JS_Array_SetLength(RValue*, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    SetElementCount(self, argumentCount, arguments);
}

void JS_Array_isArray(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    JS_SetBoolean(result, argumentCount > 0 && arguments[0].kind == VALUE_OBJECT && arguments[0].pObj != nullptr &&
                              JS_HasClass(arguments[0].pObj, "Array"));
}

namespace
{
// 1 when element i of the store is the value searched for, 0 when not, -1 when its getter threw. An element
// defined with a getter is what the getter answers, as a read of it gives: the accessor itself is no value.
int32_t ElementMatches(CInstance* self, const ZVObjectBase* store, int32_t i, const RValue* wanted)
{
    const RValue* element = &store->m_pSlots[i];
    if (!JS_IsAccessorValue(element)) return JS_StrictEquals(element, wanted) ? 1 : 0;
    const RValue accessor = *element;
    RValue value;
    RValue_SetUndefined(&value);
    JS_CallGetter(JS_SelfObject(self), &value, &accessor);
    const int32_t match = JS_ExceptionUnwinding() ? -1 : JS_StrictEquals(&value, wanted) ? 1 : 0;
    JS_Release(&value);
    return match;
}
} // namespace

void JS_Array_indexOf(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    JS_SetReal(result, -1.0);
    ZVObjectBase* store = StoreOfSelf(self);
    if (store == nullptr || store->m_SlotCount == 0) return;
    RValue undefined;
    RValue_SetUndefined(&undefined);
    const RValue* wanted = argumentCount > 0 ? &arguments[0] : &undefined;
    const double start = argumentCount > 1 ? JS_ToInteger(&arguments[1]) : 0.0;
    if (!(start >= 0.0) || start >= double(ElementCountOfSelf(self, store))) return;
    for (int32_t i = int32_t(start); i < ElementCountOfSelf(self, store); ++i)
    {
        const int32_t match = ElementMatches(self, store, i, wanted);
        if (match < 0) return;
        if (match > 0)
        {
            result->val = double(i);
            return;
        }
    }
}

void JS_Array_lastIndexOf(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    JS_SetReal(result, -1.0);
    ZVObjectBase* store = StoreOfSelf(self);
    if (store == nullptr || store->m_SlotCount == 0) return;
    RValue undefined;
    RValue_SetUndefined(&undefined);
    const RValue* wanted = argumentCount > 0 ? &arguments[0] : &undefined;
    double start = argumentCount > 1 ? JS_ToInteger(&arguments[1]) : double(ElementCountOfSelf(self, store) - 1);
    if (start > double(ElementCountOfSelf(self, store) - 1)) start = double(ElementCountOfSelf(self, store) - 1);
    if (!(start >= 0.0)) return;
    for (int32_t i = int32_t(start); i >= 0; --i)
    {
        // A getter may have shortened the array: the places past its end hold nothing to find.
        if (i >= ElementCountOfSelf(self, store)) continue;
        const int32_t match = ElementMatches(self, store, i, wanted);
        if (match < 0) return;
        if (match > 0)
        {
            result->val = double(i);
            return;
        }
    }
}

void JS_Array_unshift(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    const uint32_t n = argumentCount > 0 ? uint32_t(argumentCount) : 0;
    ZVObjectBase* store = StoreOfSelf(self);
    const uint32_t count = store != nullptr ? uint32_t(ElementCountOfSelf(self, store)) : 0;
    JS_SetReal(result, double(count + n));
    if (store == nullptr || n == 0 || count + n > uint32_t(kMaxElements)) return;
    // An array that takes no new elements (sealed, frozen or made non-extensible) keeps the ones it has.
    if (!JS_SelfObject(self)->IsExtensible()) return;
    const int32_t total = int32_t(count + n);
    // Only the room beyond the elements is added: the elements and their references move up as they are,
    // over an arguments object's places for parameters not passed.
    if (total > store->m_SlotCapacity) ResizeStore(store, total);
    for (int32_t i = int32_t(count); i < total; ++i)
        if (store->m_pSlots[i].Kind() != VALUE_UNSET) JS_Release(&store->m_pSlots[i]);
    std::memmove(&store->m_pSlots[n], &store->m_pSlots[0], sizeof(RValue) * count);
    RValue_MoveOwners(&store->m_pSlots[0], &store->m_pSlots[n], int32_t(count));
    // The new elements take the attributes of every element written (configurable and writable), not the
    // flags the argument values carry, which left them read-only: a later write or shift passed them over.
    for (uint32_t i = 0; i < n; ++i)
    {
        RValue_SetUndefined(&store->m_pSlots[i]);
        JS_CopyValue(&store->m_pSlots[i], &arguments[i]);
        store->m_pSlots[i].flags = JS_ATTR_HIDDEN;
    }
    store->m_SlotCount = std::max(store->m_SlotCount, total);
    // An arguments object's length is its own property: it counts the new elements as an array's does.
    if (JS_HasClass(JS_SelfObject(self), "Arguments"))
    {
        RValue length;
        RValue_SetUndefined(&length);
        JS_SetReal(&length, double(total));
        JS_Put(JS_SelfObject(self), &length, "length", false);
    }
}

namespace
{
// toString calls join, which may be toString itself (join set to the array's toString): with no code in
// between, nothing else bounds the native stack. The built-in join bounds its own nesting.
int32_t s_ToStringDepth = 0;
constexpr int32_t kToStringDepthLimit = 1000;
} // namespace

void JS_Array_ToString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = JS_SelfObject(self);
    if (object == nullptr) return;
    RValue join;
    JS_GetOwned(object, &join, "join");
    // A getter of join that threw ends the method: no text is answered while its exception travels.
    if (JS_ExceptionUnwinding())
    {
        JS_Release(&join);
        return;
    }
    if (JS_IsCallable(&join))
    {
        const bool builtinJoin = JS_InternalPointer(join.pObj, "[[Call_Cpp]]") == JS_FunctionPointer(JS_Array_join);
        if (!builtinJoin && s_ToStringDepth >= kToStringDepthLimit)
            JS_ThrowRangeError("Stack overflow...");
        else
        {
            if (!builtinJoin) ++s_ToStringDepth;
            JS_Call(object, result, join.pObj, 0, nullptr);
            if (!builtinJoin) --s_ToStringDepth;
        }
        JS_Release(&join);
        return;
    }
    JS_Release(&join);
    JS_Object_ToString(result, object);
}

namespace
{
// The partition pass compares each element with the pivot and moves the smaller ones before it; equal[i] says
// whether the element now at i compared equal to the pivot of the pass it was last met in.
int32_t QuickSortRange(RValue* values, uint8_t* equal, int32_t first, int32_t last, void* context,
                       JS_SortCompare compare)
{
    // The smaller side recurses and the larger loops, so the native stack stays shallow on any input.
    while (first < last)
    {
        RValue_Swap(&values[first], &values[first + (last - first) / 2]);
        int32_t split = first;
        for (int32_t i = first + 1; i <= last; ++i)
        {
            const int32_t order = compare(context, &values[i], &values[first]);
            if (order == -4 || order == -5) return order;
            equal[i] = order == 0 ? 1 : 0;
            if (order < 0)
            {
                ++split;
                RValue_Swap(&values[split], &values[i]);
                std::swap(equal[split], equal[i]);
            }
        }
        RValue_Swap(&values[first], &values[split]);
        // The elements equal to the pivot are already in order: they join it and are left out of what follows,
        // where each pass would take only one of them and many equal elements made the sort quadratic.
        int32_t run = split;
        for (int32_t i = split + 1; i <= last; ++i)
            if (equal[i] != 0)
            {
                ++run;
                RValue_Swap(&values[run], &values[i]);
                std::swap(equal[run], equal[i]);
            }
        if (split - first < last - run)
        {
            const int32_t abort = QuickSortRange(values, equal, first, split - 1, context, compare);
            if (abort != 0) return abort;
            first = run + 1;
        }
        else
        {
            const int32_t abort = QuickSortRange(values, equal, run + 1, last, context, compare);
            if (abort != 0) return abort;
            last = split - 1;
        }
    }
    return 0;
}
} // namespace

int32_t JS_QuickSort(RValue* values, int32_t first, int32_t last, void* context, JS_SortCompare compare)
{
    if (first >= last) return 0;
    std::vector<uint8_t> equal(static_cast<size_t>(last) + 1, 0);
    return QuickSortRange(values, equal.data(), first, last, context, compare);
}

int32_t JS_SortStatusCode(int32_t status)
{
    return status == 1 ? -5 : status == 2 ? -4 : 0;
}

int32_t JS_SortCompareCall(void* function, RValue* a, RValue* b)
{
    const RValue* callee = static_cast<const RValue*>(function);
    if (callee == nullptr || callee->Kind() != VALUE_OBJECT) return -5;
    RValue arguments[2] = {*a, *b};
    RValue answer;
    RValue_SetUndefined(&answer);
    const int32_t status = JS_Call(nullptr, &answer, callee->pObj, 2, arguments);
    if (status != JS_OK)
    {
        JS_Release(&answer);
        return JS_SortStatusCode(status);
    }
    // Code answers whole numbers in the integer kinds too (a literal -1 or 1): they order by their number.
    double order = 0.0;
    if (answer.Kind() == VALUE_REAL || answer.Kind() == VALUE_BOOL)
        order = answer.val;
    else if (answer.Kind() == VALUE_INT32)
        order = answer.v32;
    else if (answer.Kind() == VALUE_INT64)
        order = static_cast<double>(answer.v64);
    JS_Release(&answer);
    const double whole = std::trunc(order);
    return whole < 0 ? -1 : whole > 0 ? 1 : 0;
}
