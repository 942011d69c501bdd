// The script object model on the engine's objects: value tests, internal properties kept in the property map,
// element stores, and the value helpers that every operation of the runtime shares.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Code/Code_Variable.h"
#include "Files/Code/VariableList.h"
#include "Platform/MemoryManager.h"

#include <bit>
#include <cstring>

namespace
{
const char* const kSource = "Files/javascript/JS_Object";
} // namespace

bool JS_IsPrimitive(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
        return true;
    default:
        return false;
    }
}

bool JS_IsAccessorValue(const RValue* value)
{
    return value->Kind() == VALUE_OBJECT && value->pObj != nullptr && value->pObj->m_ObjectKind == OBJECT_KIND_ACCESSOR;
}

bool JS_IsDataValue(const RValue* value)
{
    const uint32_t kind = value->Kind();
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return false;
    return !JS_IsAccessorValue(value);
}

bool JS_IsAbsent(const RValue* value)
{
    return value->Kind() == VALUE_UNSET;
}

RValue* JS_OwnMapEntry(ZVObjectBase* object, const char* name)
{
    if (object == nullptr || object->m_pVariables == nullptr) return nullptr;
    RVariable* node = VariableMap_FindByName(object->m_pVariables, name);
    return node != nullptr ? &node->m_Value : nullptr;
}

bool JS_IsFunctionObject(ZVObjectBase* object)
{
    return JS_OwnMapEntry(object, "[[Call_Script]]") != nullptr || JS_OwnMapEntry(object, "[[Call_Cpp]]") != nullptr;
}

bool JS_IsNonFinite(double value)
{
    return (std::bit_cast<uint64_t>(value) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

ZVObjectBase* JS_ObjectOf(const RValue* value)
{
    return value->Kind() == VALUE_OBJECT ? value->pObj : nullptr;
}

const char* JS_ClassOf(ZVObjectBase* object)
{
    const RValue* entry = JS_OwnMapEntry(object, "[[Class]]");
    return entry != nullptr && entry->Kind() == VALUE_STRING ? RValueStringPtr(entry) : nullptr;
}

bool JS_HasClass(ZVObjectBase* object, const char* className)
{
    const char* text = JS_ClassOf(object);
    return text != nullptr && std::strcmp(text, className) == 0;
}

void* JS_InternalPointer(ZVObjectBase* object, const char* name)
{
    return JS_NativeEntry(JS_OwnMapEntry(object, name));
}

ZVObjectBase* JS_ElementStore(ZVObjectBase* object)
{
    if (object == nullptr || object->m_SlotCount < 2 || object->m_pSlots == nullptr) return nullptr;
    return object->m_pSlots[1].kind == VALUE_OBJECT ? object->m_pSlots[1].pObj : nullptr;
}

void JS_EnsureSlots(ZVObjectBase* object, int32_t count)
{
    if (object == nullptr || object->m_SlotCount >= count) return;
    if (object->m_SlotCapacity < count)
    {
        if (object->m_pSlots == nullptr)
            object->m_pSlots =
                static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(count), kSource, __LINE__, true));
        else
        {
            const RValue* before = object->m_pSlots;
            MemoryManager::SetLength(&object->m_pSlots, sizeof(RValue) * size_t(count), kSource, __LINE__);
            RValue_MoveOwners(before, object->m_pSlots, object->m_SlotCount);
        }
        object->m_SlotCapacity = count;
    }
    for (int32_t i = object->m_SlotCount; i < count; ++i)
    {
        object->m_pSlots[i].v64 = 0;
        object->m_pSlots[i].flags = 0;
        object->m_pSlots[i].kind = VALUE_UNSET;
    }
    object->m_SlotCount = count;
}

bool JS_IsIndexName(const char* name, int32_t* index)
{
    // The empty name is a property of its own: taken as index 0, a[""] = x wrote over the first element.
    if (name == nullptr || name[0] == '\0') return false;
    int64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9') return false;
        // Past the 32-bit range the index can name no element; it stays out of range rather than wrapping.
        if (value <= INT32_MAX) value = value * 10 + (*p - '0');
    }
    *index = value > INT32_MAX ? INT32_MAX : int32_t(value);
    return true;
}

void JS_Release(RValue* value)
{
    if (RValue_CanOwn(value)) RValueRelease(value);
}

void JS_SetUnset(RValue* value)
{
    JS_Release(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

void JS_SetBoolean(RValue* value, bool truth)
{
    JS_Release(value);
    value->val = truth ? 1.0 : 0.0;
    value->flags = 0;
    value->kind = VALUE_BOOL;
}

void JS_SetReal(RValue* value, double number)
{
    JS_Release(value);
    value->val = number;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

void JS_SetObject(RValue* value, ZVObjectBase* object)
{
    JS_Release(value);
    value->v64 = 0;
    value->pObj = object;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

void JS_SetNull(RValue* value)
{
    JS_Release(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_NULL;
}

void JS_CopyValue(RValue* destination, const RValue* source)
{
    if (destination == source) return;
    // An owned pointer stays with its owner: the copy only points at it, and is no entry of the runtime's.
    if (source->Kind() == VALUE_PTR)
    {
        JS_Release(destination);
        *destination = *source;
        destination->flags &= ~(FLAG_OWNS_PTR | FLAG_NATIVE_ENTRY);
        return;
    }
    // The assignment counts the source before it lets go of what the destination held: the source may be a
    // borrowed copy of that very value (a property written back with other attributes).
    RValueAssign(destination, source);
    destination->flags = source->flags;
}

ZVObjectBase* JS_NewAccessorPair()
{
    ZVObjectBase* pair = ZVObjectPool_Take(2, VALUE_UNSET);
    pair->m_ObjectKind = OBJECT_KIND_ACCESSOR;
    return pair;
}
