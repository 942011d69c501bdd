// Property access and definition: own and inherited lookups through the objects' handlers, [[Get]], [[CanPut]],
// descriptors, [[DefineOwnProperty]], [[Delete]], instanceof, and the property iterator behind for-in.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Code/Code_Variable.h"
#include "Files/Code/VariableList.h"
#include "Files/Support/DS_Json.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Prototype chains are links that code can make circular; every walk is bounded.
constexpr int32_t kChainLimit = 10000;

ZVObjectBase* PrototypeOf(ZVObjectBase* object)
{
    const RValue* entry = JS_OwnMapEntry(object, "[[Prototype]]");
    return entry != nullptr ? JS_ObjectOf(entry) : nullptr;
}

// The cell that holds an own property: its map entry, else its variable slot; null when neither exists.
RValue* OwnCell(ZVObjectBase* object, const char* name, bool* inSlot)
{
    if (RValue* entry = JS_OwnMapEntry(object, name))
    {
        *inSlot = false;
        return entry;
    }
    const int32_t slot = Variable_FindSlotForObject(object, name);
    if (slot >= 0 && slot < object->m_SlotCount && object->m_pSlots != nullptr)
    {
        *inSlot = true;
        return &object->m_pSlots[slot];
    }
    return nullptr;
}

inline bool Present(const RValue& v)
{
    return v.Kind() != VALUE_UNSET && v.Kind() != VALUE_UNDEFINED;
}

void SetUnsetRaw(RValue* value)
{
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

// The nearest handler of that name from the object up its chain; found is false when no object has the entry.
// An entry the runtime did not make answers as a null handler: it is never called.
void* FindHandler(ZVObjectBase* object, const char* name, bool* found)
{
    *found = false;
    for (int32_t depth = 0; object != nullptr && depth < kChainLimit; ++depth)
    {
        if (const RValue* entry = JS_OwnMapEntry(object, name))
        {
            *found = true;
            return JS_NativeEntry(entry);
        }
        object = PrototypeOf(object);
    }
    return nullptr;
}

bool SameText(const RValue* a, const RValue* b)
{
    const char* x = RValueStringPtr(a);
    const char* y = RValueStringPtr(b);
    if (x == nullptr || y == nullptr) return x == y;
    return std::strcmp(x, y) == 0;
}

double NumberOf(const RValue* v)
{
    switch (v->Kind())
    {
    case VALUE_INT32:
        return v->v32;
    case VALUE_INT64:
        return double(v->v64);
    default:
        return v->val;
    }
}

// The element of an arguments object that an index name below its element count names; null otherwise.
RValue* ArgumentsElement(ZVObjectBase* object, const char* name)
{
    int32_t index = 0;
    if (!JS_IsIndexName(name, &index) || !JS_HasClass(object, "Arguments")) return nullptr;
    ZVObjectBase* store = JS_ElementStore(object);
    return store != nullptr && index < store->m_SlotCount ? &store->m_pSlots[index] : nullptr;
}

void StoreProperty(ZVObjectBase* object, const char* name, const RValue* property)
{
    bool inSlot = false;
    // An arguments object's elements are where its own-property handler reads an index: a definition of a value
    // goes there, not into a property of that name that no read of the element reaches. An accessor stays out
    // of the elements, which the code of the call also reads as its parameters, plain values only.
    RValue* cell = JS_IsAccessorValue(property) ? nullptr : ArgumentsElement(object, name);
    if (cell == nullptr) cell = OwnCell(object, name, &inSlot);
    if (cell == nullptr)
    {
        RVariable* node = VariableMap_NewNameNode(name);
        VariableMap_Insert(object->m_pVariables, node);
        cell = &node->m_Value;
        SetUnsetRaw(cell);
    }
    JS_CopyValue(cell, property);
    cell->flags = property->flags;
}
// The getter or setter that slot i of an accessor pair links to; null when the pair has none there.
const ZVObjectBase* AccessorFunction(const RValue& pair, int32_t i)
{
    if (pair.pObj == nullptr || i >= pair.pObj->m_SlotCount) return nullptr;
    const RValue& link = pair.pObj->m_pSlots[i];
    const uint32_t kind = link.Kind();
    return kind == VALUE_ACCESSOR || kind == VALUE_OBJECT ? link.pObj : nullptr;
}

bool SameAccessors(const RValue& a, const RValue& b)
{
    return AccessorFunction(a, 0) == AccessorFunction(b, 0) && AccessorFunction(a, 1) == AccessorFunction(b, 1);
}
} // namespace

RValue* JS_OwnCell(ZVObjectBase* object, const char* name)
{
    bool inSlot = false;
    return object != nullptr ? OwnCell(object, name, &inSlot) : nullptr;
}

void JS_GetOwnProperty(ZVObjectBase* object, RValue* value, const char* name)
{
    bool found = false;
    void* handler = FindHandler(object, "[[GetOwnProperty]]", &found);
    if (found && handler == nullptr)
    {
        SetUnsetRaw(value);
        return;
    }
    // Objects that the engine makes without handlers (instances, activations) have ordinary properties.
    if (!found)
    {
        JS_DefaultGetOwnProperty(object, value, name);
        return;
    }
    reinterpret_cast<JS_GetOwnPropertyHandler>(handler)(object, value, name);
}

void JS_DefaultGetOwnProperty(ZVObjectBase* object, RValue* value, const char* name)
{
    SetUnsetRaw(value);
    bool inSlot = false;
    const RValue* cell = object != nullptr ? OwnCell(object, name, &inSlot) : nullptr;
    if (cell == nullptr) return;
    if (JS_IsAccessorValue(cell))
    {
        // The default handler answers with the getter's value, not the accessor.
        const RValue accessor = *cell;
        RValue_SetUndefined(value);
        JS_CallGetter(object, value, &accessor);
        return;
    }
    *value = *cell;
}

void JS_GetProperty(ZVObjectBase* object, RValue* value, const char* name)
{
    SetUnsetRaw(value);
    for (int32_t depth = 0; object != nullptr && depth < kChainLimit; ++depth)
    {
        JS_GetOwnProperty(object, value, name);
        if (value->Kind() != VALUE_UNSET) return;
        object = PrototypeOf(object);
    }
}

void JS_Get(ZVObjectBase* object, RValue* value, const char* name)
{
    JS_GetProperty(object, value, name);
    if (value->kind == VALUE_UNDEFINED || value->kind == VALUE_UNSET) return;
    if (JS_IsAccessorValue(value))
    {
        const RValue accessor = *value;
        if (accessor.pObj->m_SlotCount > 0 && accessor.pObj->m_pSlots[0].Kind() != VALUE_UNSET)
        {
            RValue_SetUndefined(value);
            JS_CallGetter(object, value, &accessor);
        }
        else
            RValue_SetUndefined(value);
    }
}

bool JS_GetOwned(ZVObjectBase* object, RValue* value, const char* name)
{
    RValue_SetUndefined(value);
    ZVObjectBase* holder = object;
    for (int32_t depth = 0; holder != nullptr && depth < kChainLimit; ++depth, holder = PrototypeOf(holder))
    {
        RValue found;
        SetUnsetRaw(&found);
        JS_GetOwnPropertyRaw(holder, &found, name);
        if (found.Kind() == VALUE_UNSET) continue;
        if (!JS_IsAccessorValue(&found))
        {
            JS_CopyValue(value, &found);
            return true;
        }
        if (found.pObj->m_SlotCount > 0 && found.pObj->m_pSlots[0].Kind() != VALUE_UNSET &&
            found.pObj->m_pSlots[0].Kind() != VALUE_UNDEFINED)
            JS_CallGetter(object, value, &found);
        return true;
    }
    return false;
}

void JS_GetOwnPropertyRaw(ZVObjectBase* object, RValue* value, const char* name)
{
    bool inSlot = false;
    const RValue* cell = object != nullptr ? OwnCell(object, name, &inSlot) : nullptr;
    if (cell != nullptr && JS_IsAccessorValue(cell))
        *value = *cell;
    else
        JS_GetOwnProperty(object, value, name);
}

namespace
{
// The property that the object or its prototype chain holds, as it is stored (borrowed): an accessor is answered
// as its pair, where a read through the handlers would run its getter and answer with the getter's value.
void StoredOnChain(ZVObjectBase* object, RValue* value, const char* name)
{
    SetUnsetRaw(value);
    for (int32_t depth = 0; object != nullptr && depth < kChainLimit; ++depth, object = PrototypeOf(object))
    {
        JS_GetOwnPropertyRaw(object, value, name);
        if (value->Kind() != VALUE_UNSET) return;
    }
}
} // namespace

bool JS_HasOwnProperty(ZVObjectBase* object, const char* name, RValue* property)
{
    RValue found;
    SetUnsetRaw(&found);
    if (object != nullptr)
    {
        int32_t index = 0;
        const bool indexName = JS_IsIndexName(name, &index);
        if (indexName && JS_HasClass(object, "Array"))
        {
            // An array holds its index names as elements: one is there when the element is, and an index at or
            // beyond the length (which a read answers with undefined) is not.
            const ZVObjectBase* store = JS_ElementStore(object);
            if (store != nullptr && index < store->m_SlotCount) found = store->m_pSlots[index];
        }
        else if (indexName && JS_HasClass(object, "String"))
        {
            // A String object has its characters below its length; beyond it only what was stored under the name.
            // Its length is a variable's slot in a game that names a variable "length", as a game that reads
            // a length does, and a map entry elsewhere.
            const RValue* length = JS_OwnCell(object, "length");
            const RValue* stored = JS_OwnMapEntry(object, name);
            if (length != nullptr && length->Kind() == VALUE_REAL && double(index) < length->val)
                JS_GetOwnPropertyRaw(object, &found, name);
            else if (stored != nullptr && stored->Kind() != VALUE_UNDEFINED)
                found = *stored;
        }
        else
            JS_GetOwnPropertyRaw(object, &found, name);
    }
    if (property != nullptr) *property = found;
    return found.Kind() != VALUE_UNSET;
}

bool JS_HasProperty(ZVObjectBase* object, const char* name)
{
    for (int32_t depth = 0; object != nullptr && depth < kChainLimit; ++depth, object = PrototypeOf(object))
        if (JS_HasOwnProperty(object, name, nullptr)) return true;
    return false;
}

bool JS_CanPut(ZVObjectBase* object, const char* name)
{
    // The accessor itself, not its getter's value: whether it has a setter decides.
    RValue own;
    JS_GetOwnPropertyRaw(object, &own, name);
    if (Present(own))
    {
        if (JS_IsAccessorValue(&own))
        {
            const ZVObjectBase* pair = own.pObj;
            if (pair->m_SlotCount < 2) return false;
            const uint32_t setter = pair->m_pSlots[1].Kind();
            return setter != VALUE_UNDEFINED && setter != VALUE_UNSET;
        }
        return (own.flags & FLAG_WRITABLE) != 0;
    }
    if (PrototypeOf(object) == nullptr) return object->IsExtensible();
    RValue inherited;
    StoredOnChain(object, &inherited, name);
    if (!Present(inherited) || JS_IsAccessorValue(&inherited)) return object->IsExtensible();
    return (inherited.flags & FLAG_WRITABLE) != 0;
}

int32_t JS_ToPropertyDescriptor(RValue* out, const RValue* descriptor)
{
    ZVObjectBase* object = JS_ObjectOf(descriptor);
    if (object == nullptr) return 1;
    JS_Release(out);
    RValue_SetUndefined(out);
    bool data = false;
    uint32_t attributes = 0;
    // Each field is read as a value of this reader's own (a getter's answer is released after use). A getter
    // that throws ends the reading: JS_EXCEPTION, and no later field is read.
    const auto threw = [&](RValue* field) {
        if (!JS_ExceptionUnwinding()) return false;
        JS_Release(field);
        JS_Release(out);
        RValue_SetUndefined(out);
        return true;
    };
    RValue field;
    const bool hasValue = JS_GetOwned(object, &field, "value");
    if (threw(&field)) return JS_EXCEPTION;
    if (hasValue)
    {
        JS_CopyValue(out, &field);
        out->flags = 0;
        data = true;
    }
    JS_Release(&field);
    static const struct
    {
        const char* name;
        uint32_t bit;
    } kFlags[] = {{"enumerable", FLAG_ENUMERABLE}, {"configurable", FLAG_CONFIGURABLE}, {"writable", FLAG_WRITABLE}};
    for (const auto& flag : kFlags)
    {
        const bool has = JS_GetOwned(object, &field, flag.name);
        if (threw(&field)) return JS_EXCEPTION;
        if (!has) continue;
        if (JS_ToBoolean(&field)) attributes |= flag.bit;
        JS_Release(&field);
        if (flag.bit == FLAG_WRITABLE) data = true;
    }

    ZVObjectBase* pair = nullptr;
    static const char* const kAccessors[] = {"get", "set"};
    for (int32_t i = 0; i < 2; ++i)
    {
        const bool has = JS_GetOwned(object, &field, kAccessors[i]);
        if (threw(&field)) return JS_EXCEPTION;
        if (!has) continue;
        const bool undefinedFunction = field.Kind() == VALUE_UNDEFINED;
        if ((!JS_IsCallable(&field) && !undefinedFunction) || data)
        {
            JS_Release(&field);
            JS_Release(out);
            RValue_SetUndefined(out);
            return 1;
        }
        if (pair == nullptr)
        {
            pair = JS_NewAccessorPair();
            JS_SetObject(out, pair);
        }
        if (!undefinedFunction)
        {
            pair->m_pSlots[i].pObj = field.pObj;
            pair->m_pSlots[i].flags = 0;
            pair->m_pSlots[i].kind = VALUE_ACCESSOR;
        }
        JS_Release(&field);
    }
    out->flags = attributes;
    return 0;
}

int32_t JS_DefineOwnProperty(ZVObjectBase* object, const char* name, RValue* property, bool throwFlag)
{
    bool found = false;
    void* handler = FindHandler(object, "[[DefineOwnProperty]]", &found);
    if (found && handler != nullptr)
        return reinterpret_cast<JS_DefineOwnPropertyHandler>(handler)(object, name, property, throwFlag);
    return JS_DefaultDefineOwnProperty(object, name, property, throwFlag);
}

bool JS_SameValueForDefine(const RValue* a, const RValue* b)
{
    const uint32_t ka = a->Kind();
    const uint32_t kb = b->Kind();
    if (ka > VALUE_NULL || kb > VALUE_NULL) return false;
    const auto isNumber = [](uint32_t k) { return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64; };
    if (isNumber(ka) && isNumber(kb)) return NumberOf(a) == NumberOf(b);
    if (ka != kb) return false;
    switch (ka)
    {
    case VALUE_STRING:
        return SameText(a, b);
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_OBJECT:
        return a->pObj == b->pObj;
    default:
        return false;
    }
}

int32_t JS_DefaultDefineOwnProperty(ZVObjectBase* object, const char* name, RValue* property, bool throwFlag)
{
    const int32_t reject = throwFlag ? 2 : 0;
    // The property as it is stored: an accessor is compared as its pair, and defining runs no getter.
    RValue current;
    JS_GetOwnPropertyRaw(object, &current, name);
    // The object's own extensibility, as the property adders read it: a closed prototype closes no object on it.
    const bool extensible = object->IsExtensible();

    if (Present(current))
    {
        if (property->Kind() == VALUE_UNSET) return 1;
        if (JS_SameValueForDefine(&current, property) && current.flags == property->flags) return 1;
        const bool configurable = (current.flags & FLAG_CONFIGURABLE) != 0;
        if (!configurable)
        {
            if ((property->flags & FLAG_CONFIGURABLE) != 0) return reject;
            if ((property->flags & FLAG_ENUMERABLE) != 0 && (current.flags & FLAG_ENUMERABLE) == 0) return reject;
        }
        const bool currentData = JS_IsDataValue(&current);
        const bool newData = JS_IsDataValue(property);
        // Switching between data and accessor, or to other accessor functions, needs a configurable property.
        if (currentData != newData)
        {
            if (!configurable) return reject;
        }
        else if (!currentData)
        {
            if (!configurable && !SameAccessors(current, *property)) return reject;
        }
        else if (!configurable && (current.flags & FLAG_WRITABLE) == 0)
        {
            if ((property->flags & FLAG_WRITABLE) != 0 || !JS_SameValueForDefine(&current, property)) return reject;
        }
    }
    else if (!extensible)
        return reject;
    StoreProperty(object, name, property);
    return 1;
}

void JS_DefaultDelete(ZVObjectBase* object, RValue* out, const char* name, bool strict)
{
    int32_t index = 0;
    if (name != nullptr && name[0] != '\0' && JS_IsIndexName(name, &index) &&
        (JS_HasClass(object, "Array") || JS_HasClass(object, "Arguments")))
    {
        ZVObjectBase* store = JS_ElementStore(object);
        if (store == nullptr || index >= store->m_SlotCount)
        {
            JS_SetBoolean(out, false);
            return;
        }
        RValue* element = &store->m_pSlots[index];
        // A sealed or frozen array's elements are not configurable: they stay, as a length cut short keeps
        // them, where a pop, a shift or a delete wiped them to undefined. An arguments object's elements
        // may be written by code without their attributes: they are deleted as before.
        if (element->Kind() != VALUE_UNSET && element->Kind() != VALUE_UNDEFINED &&
            (element->flags & FLAG_CONFIGURABLE) == 0 && JS_HasClass(object, "Array"))
        {
            if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
            JS_SetBoolean(out, false);
            return;
        }
        JS_Release(element);
        RValue_SetUndefined(element);
        JS_SetBoolean(out, true);
        return;
    }
    // A name spelled like the runtime's own entries names no property of script code, which writes none of
    // them either: a script function's scope and Object.prototype's prototype link stay.
    if (name != nullptr && name[0] == '[' && name[1] == '[' && name[2] != '\0')
    {
        JS_SetBoolean(out, true);
        return;
    }
    bool inSlot = false;
    RValue* cell = OwnCell(object, name, &inSlot);
    // A slot never assigned (or emptied by an earlier delete) holds no property, however its flags read.
    if (cell == nullptr || cell->Kind() == VALUE_UNSET)
    {
        JS_SetBoolean(out, true);
        return;
    }
    // An array's length is the accessor that counts its elements: the array methods write where it says, and
    // without it a push wrote over the first element.
    const bool arrayLength =
        std::strcmp(name, "length") == 0 && JS_IsAccessorValue(cell) && JS_HasClass(object, "Array");
    if ((cell->flags & FLAG_CONFIGURABLE) == 0 || arrayLength)
    {
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        JS_SetBoolean(out, false);
        return;
    }
    if (inSlot)
    {
        JS_Release(cell);
        SetUnsetRaw(cell);
    }
    else
    {
        RVariable* node = VariableMap_FindByName(object->m_pVariables, name);
        VariableMap_Remove(object->m_pVariables, node);
    }
    JS_SetBoolean(out, true);
}

bool JS_ConstructorPrototype(ZVObjectBase* function, ZVObjectBase** prototype)
{
    *prototype = nullptr;
    if (function == nullptr || function->m_SlotCount < 1 || function->m_pSlots == nullptr) return true;
    const RValue slot = function->m_pSlots[0];
    if (!JS_IsAccessorValue(&slot))
    {
        *prototype = JS_ObjectOf(&slot);
        return true;
    }
    // A prototype defined as an accessor is what its getter answers, as every read of it gives: the accessor
    // pair itself is no object of the script's.
    RValue answer;
    RValue_SetUndefined(&answer);
    JS_CallGetter(function, &answer, &slot);
    if (!JS_IsAccessorValue(&answer)) *prototype = JS_ObjectOf(&answer);
    JS_Release(&answer);
    if (!JS_ExceptionUnwinding()) return true;
    *prototype = nullptr;
    return false;
}

int32_t JS_HasInstance(ZVObjectBase* function, RValue* value)
{
    ZVObjectBase* object = JS_ObjectOf(value);
    if (object == nullptr) return 0;
    ZVObjectBase* prototype = nullptr;
    // A getter of the prototype that threw: its exception travels, and nothing is an instance.
    if (!JS_ConstructorPrototype(function, &prototype)) return 0;
    if (prototype == nullptr) return 2;
    object = PrototypeOf(object);
    for (int32_t depth = 0; object != nullptr && depth < kChainLimit; ++depth)
    {
        if (object == prototype) return 1;
        object = PrototypeOf(object);
    }
    return 0;
}

void JS_IsPrototypeOf(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    JS_SetReal(result, 0.0);
    if (argumentCount < 1 || arguments[0].kind != VALUE_OBJECT) return;
    ZVObjectBase* target = JS_SelfObject(self);
    ZVObjectBase* object = PrototypeOf(arguments[0].pObj);
    for (int32_t depth = 0; object != nullptr && depth < kChainLimit; ++depth)
    {
        if (object == target)
        {
            JS_SetReal(result, 1.0);
            return;
        }
        object = PrototypeOf(object);
    }
}

void JS_JSON_Stringify(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    json_object* json = json_object_new_object();
    JsonTextBound bound;
    ZVObjectBase* object = argumentCount > 0 ? JS_ObjectOf(&arguments[0]) : nullptr;
    if (object != nullptr)
    {
        JS_PropertyIterator it;
        it.Init(object, FLAG_ENUMERABLE);
        RValue name;
        RValue_SetUndefined(&name);
        while (it.Next(&name))
        {
            RValue value;
            JS_GetOwned(object, &value, RValueStringPtr(&name));
            if (JS_ExceptionUnwinding())
            {
                // A getter threw: the text is not made, and no later getter runs.
                JS_Release(&value);
                JS_Release(&name);
                json_object_put(json);
                return;
            }
            const char* text = RValueStringPtr(&name) != nullptr ? RValueStringPtr(&name) : "";
            bound.Text(text, std::strlen(text));
            json_object_object_add(json, text, JSON_ValueToJson(&value, &bound));
            JS_Release(&value);
            JS_Release(&name);
            RValue_SetUndefined(&name);
        }
    }
    std::string text;
    const bool whole = JSON_PrintWhole(json, bound, &text);
    json_object_put(json);
    // A text past the longest string is refused whole, as every other text the runtime makes.
    if (!whole)
    {
        JS_ThrowRangeError("Invalid string length");
        return;
    }
    JS_Release(result);
    ZVCreateString(result, text.c_str());
}

// Property iteration.

namespace
{
void ReleaseKeys(std::vector<RValue>& keys)
{
    for (RValue& key : keys)
        if (RValue_CanOwn(&key)) RValueRelease(&key);
    keys.clear();
}
} // namespace

JS_PropertyIterator::~JS_PropertyIterator()
{
    ReleaseKeys(m_Keys);
}

void JS_PropertyIterator::Init(ZVObjectBase* object, uint32_t mask)
{
    m_pObject = object;
    m_Mask = mask;
    m_Phase = object != nullptr && object->m_SlotCount > 0 ? 0 : 2;
    m_Index = 2;
    m_WalkPrototypes = false;
    m_IncludeInternal = false;
    m_pOrigin = nullptr;
    m_Walked.clear();
    ReleaseKeys(m_Keys);
    m_KeyIndex = 0;
    if (object == nullptr || object->m_pVariables == nullptr) return;
    // Bucket by bucket, each from its head: the order of the walk.
    for (int32_t bucket = 0; bucket < VARIABLE_LIST_BUCKETS; ++bucket)
        for (const RVariable* node = object->m_pVariables->m_pBuckets[bucket]; node != nullptr; node = node->m_pNext)
        {
            RValue key;
            RValue_SetUndefined(&key);
            RValueAssign(&key, &node->m_Key);
            m_Keys.push_back(key);
        }
}

bool JS_PropertyIterator::Step(RValue* name, RValue* property)
{
    for (;;)
    {
        switch (m_Phase)
        {
        case 0:
            if (m_Index < m_pObject->m_SlotCount)
            {
                // The slots of the global object are the global variables: each is named by the table that
                // placed it, as a lookup of the name finds it.
                const char* text = Variable_SlotNameForObject(m_pObject, m_Index);
                ZVCreateString(name, text != nullptr ? text : "<unknown variable>");
                *property = m_pObject->m_pSlots[m_Index];
                ++m_Index;
                return true;
            }
            m_Phase = m_pObject->m_SlotCount >= 2 ? 1 : 2;
            m_Index = 0;
            break;
        case 1:
        {
            // Only an array or arguments object has its elements there: any other object's slot 1 is one of its
            // variables, and an object held in it has no elements of this one.
            ZVObjectBase* store = JS_HasClass(m_pObject, "Array") || JS_HasClass(m_pObject, "Arguments")
                                      ? JS_ElementStore(m_pObject)
                                      : nullptr;
            if (store == nullptr || store->m_SlotCount < 1 || m_Index >= store->m_SlotCount)
            {
                m_Phase = 2;
                break;
            }
            char text[16];
            std::snprintf(text, sizeof text, "%d", m_Index);
            ZVCreateString(name, text);
            *property = store->m_pSlots[m_Index];
            ++m_Index;
            return true;
        }
        case 2:
            if (m_KeyIndex >= m_Keys.size())
            {
                m_Phase = 3;
                break;
            }
            {
                const RValue& key = m_Keys[m_KeyIndex++];
                const CVariableList* map = m_pObject->m_pVariables;
                RVariable* node = map == nullptr                 ? nullptr
                                  : key.Kind() == VALUE_STRING ? VariableMap_FindByName(map, RValueStringPtr(&key))
                                  : key.Kind() == VALUE_INT32  ? VariableMap_FindById(map, key.v32)
                                                                 : VariableMap_FindByValue(map, &key);
                if (node == nullptr) break; // deleted since the walk began
                // An arguments object's element is what its index names, as every read finds it: an entry of
                // that name (an accessor defined there) was reported a second time.
                if (node->m_Key.Kind() == VALUE_STRING && ArgumentsElement(m_pObject, RValueStringPtr(&node->m_Key)))
                    break;
                if (node->m_Key.Kind() == VALUE_STRING)
                {
                    RValue_SetUndefined(name);
                    RValueAssign(name, &node->m_Key);
                    name->flags = 0;
                }
                else
                {
                    // Entries keyed by a value (indexed writes with other keys) are named by their text.
                    RValue_SetUndefined(name);
                    if (F_JS_ToString(name, &node->m_Key) != JS_OK) ZVCreateString(name, "");
                }
                *property = node->m_Value;
                return true;
            }
        default:
            return false;
        }
    }
}

bool JS_PropertyIterator::Next(RValue* name)
{
    for (;;)
    {
        if (m_pObject != nullptr)
        {
            RValue text;
            RValue property;
            RValue_SetUndefined(&text);
            while (Step(&text, &property))
            {
                const char* s = RValueStringPtr(&text);
                bool report = true;
                if (!m_IncludeInternal && s != nullptr && s[0] == '[' && s[1] == '[' && s[2] != '\0') report = false;
                if (report && property.Kind() == VALUE_UNSET) report = false;
                if (report && m_Mask != 0 && (property.flags & m_Mask) == 0) report = false;
                if (report && m_pOrigin != nullptr)
                {
                    RValue a, b;
                    StoredOnChain(m_pOrigin, &a, s);
                    StoredOnChain(m_pObject, &b, s);
                    // The whole payload: two numbers can share their low 32 bits.
                    report = a.kind == b.kind && a.flags == b.flags && a.v64 == b.v64;
                }
                if (report)
                {
                    JS_Release(name);
                    *name = text;
                    return true;
                }
                JS_Release(&text);
                RValue_SetUndefined(&text);
            }
        }
        if (!m_WalkPrototypes || m_pObject == nullptr) return false;
        // On to the prototype, in this iterator: a walk takes no native stack per prototype. A chain that leads
        // back to an object already walked, or runs as deep as no chain walk goes, ends the walk.
        m_Walked.insert(m_pObject);
        ZVObjectBase* prototype = PrototypeOf(m_pObject);
        if (prototype == nullptr || m_Walked.count(prototype) != 0 || m_Walked.size() >= size_t(kChainLimit))
        {
            m_WalkPrototypes = false;
            return false;
        }
        ZVObjectBase* const origin = m_pOrigin != nullptr ? m_pOrigin : m_pObject;
        const bool includeInternal = m_IncludeInternal;
        std::unordered_set<const ZVObjectBase*> walked = std::move(m_Walked);
        Init(prototype, m_Mask);
        m_WalkPrototypes = true;
        m_IncludeInternal = includeInternal;
        m_pOrigin = origin;
        m_Walked = std::move(walked);
    }
}

// Pairs.

void JS_ValuePairList::Append(const RValue* first, const RValue* second)
{
    auto* node = new JS_ValuePair();
    RValue_SetUndefined(&node->first);
    RValue_SetUndefined(&node->second);
    JS_CopyValue(&node->first, first);
    JS_CopyValue(&node->second, second);
    node->next = nullptr;
    if (tail != nullptr)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
}

void JS_ValuePairList::Clear()
{
    JS_ValuePair* node = head;
    while (node != nullptr)
    {
        JS_ValuePair* next = node->next;
        if (mode == 1 || mode == 3)
        {
            JS_Release(&node->first);
            JS_Release(&node->second);
        }
        if (mode >= 1 && mode <= 3) delete node;
        node = next;
    }
    head = tail = nullptr;
    count = 0;
}
