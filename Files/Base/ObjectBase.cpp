// The object base: construction and release of its slots, the global object table, the free pool, the
// named-property setters of the script runtime and the collector's mark step.
#include "Files/Base/ObjectBase.h"

#include "Files/Base/VariableList.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <unordered_set>
#include <vector>

ZVObjectTable g_ZVObjectTable = {};
int32_t g_ZVObjectMarkStamp = 0;
int32_t g_VariableInstanceCount = 0;
bool g_ObjectModel = false;
int32_t (*g_pObjectSlotOfName)(const ZVObjectBase* object, const char* name) = nullptr;
void (*g_pObjectForget)(const ZVObjectFate* fates, size_t count) = nullptr;
void (*g_pInstanceAccessorsAdd)(ZVObjectBase* instance) = nullptr;

namespace
{
const char* const kSource = "Files/Base/ObjectBase";

// The spare slots a pooled object keeps when it is taken for fewer: sizes that differ a little reuse the array.
constexpr int32_t kPoolSlack = 64;

// The objects deleted while a batch is open, with their outer scopes, taken out of the values at its end.
int32_t s_ForgetBatchDepth = 0;
std::vector<ZVObjectFate> s_ForgetBatch;

// A pooled object's link is never null: the last one links to itself. An object in use has a null link, so a
// second release of the same object is told from the first instead of putting it in the pool twice, where two
// later takes would both be handed it.
ZVObjectBase* s_pPool = nullptr;
int32_t s_PoolCount = 0;

inline ZVObjectBase* PoolSuccessor(const ZVObjectBase* object)
{
    return object->m_pPoolNext != object ? object->m_pPoolNext : nullptr;
}

void ReleaseSlots(ZVObjectBase* object)
{
    for (int32_t i = 0; i < object->m_SlotCapacity; ++i)
        RValue_Free(&object->m_pSlots[i]);
}

inline int32_t SlotOfName(const ZVObjectBase* object, const char* name)
{
    return g_pObjectSlotOfName != nullptr ? g_pObjectSlotOfName(object, name) : -1;
}

// An object's own property of that name: a variable slot, else its variable list; null when absent.
RValue* FindOwnProperty(ZVObjectBase* object, const char* name)
{
    int32_t slot = SlotOfName(object, name);
    if (slot >= 0 && slot < object->m_SlotCount && object->m_pSlots != nullptr) return &object->m_pSlots[slot];
    RVariable* node = VariableMap_FindByName(object->m_pVariables, name);
    return node != nullptr ? &node->m_Value : nullptr;
}

// Own property, then along "[[Prototype]]"; unset when nowhere. The walk stops on a cycle.
RValue LookupProperty(ZVObjectBase* object, const char* name)
{
    RValue unset = {};
    unset.kind = VALUE_UNSET;
    for (int32_t depth = 0; object != nullptr && depth < 10000; ++depth)
    {
        const RValue* own = FindOwnProperty(object, name);
        if (own != nullptr && own->Kind() != VALUE_UNSET) return *own;
        const RValue* prototype = FindOwnProperty(object, "[[Prototype]]");
        if (prototype == nullptr || prototype->Kind() != VALUE_OBJECT) break;
        object = prototype->pObj;
    }
    return unset;
}
// Objects held in the elements of an engine array, nested arrays included, with no bound on the depth. Each
// array is walked once however many ways lead to it (seen): a walk of an array held twice at every level of a
// nest would double with each level.
void MarkArray(const RefArray* array, std::vector<ZVObjectBase*>& work, std::unordered_set<const RefArray*>& seen)
{
    std::vector<const RefArray*> arrays;
    if (array != nullptr && seen.insert(array).second) arrays.push_back(array);
    while (!arrays.empty())
    {
        const RefArray* a = arrays.back();
        arrays.pop_back();
        for (int32_t r = 0; r < a->rowCount; ++r)
            for (int32_t c = 0; c < a->pRows[r].length; ++c)
            {
                const RValue& element = a->pRows[r].pData[c];
                const uint32_t kind = element.Kind();
                if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && element.pObj != nullptr)
                    work.push_back(element.pObj);
                else if (kind == VALUE_ARRAY && element.pRefArray != nullptr && seen.insert(element.pRefArray).second)
                    arrays.push_back(element.pRefArray);
            }
    }
}
} // namespace

void ZVObject_MarkValue(const RValue& value, uint8_t* marks, int32_t length)
{
    const uint32_t kind = value.Kind();
    if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value.pObj != nullptr)
        value.pObj->Mark(marks, length);
    else if (kind == VALUE_ARRAY && value.pRefArray != nullptr)
    {
        std::vector<ZVObjectBase*> work;
        std::unordered_set<const RefArray*> seen;
        MarkArray(value.pRefArray, work, seen);
        for (ZVObjectBase* object : work)
            object->Mark(marks, length);
    }
}

ZVObjectBase::ZVObjectBase(int32_t slotCount, uint32_t initialKind)
    : m_pSlots(nullptr), m_pPoolNext(nullptr), m_pAux(nullptr), m_SlotCount(0), m_SlotCapacity(0),
      m_pVariables(new CVariableList()), m_MarkStamp(0), m_TableIndex(-1), m_ObjectKind(OBJECT_KIND_PLAIN),
      m_TextStamp(0)
{
    if (slotCount > 0)
    {
        m_pSlots =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(slotCount), kSource, __LINE__, true));
        for (int32_t i = 0; i < slotCount; ++i)
            m_pSlots[i].kind = initialKind;
        m_SlotCount = slotCount;
        m_SlotCapacity = slotCount;
    }
}

ZVObjectBase::~ZVObjectBase()
{
    ReleaseSlots(this);
    MemoryManager::Free(m_pSlots);
    m_pSlots = nullptr;
    delete m_pVariables;
    m_pVariables = nullptr;
    m_SlotCount = 0;
    m_SlotCapacity = 0;
}

RValue ZVObject_LookupProperty(ZVObjectBase* object, const char* name)
{
    return LookupProperty(object, name);
}

bool ZVObjectBase::IsExtensible()
{
    // The object's own entry alone: a prototype closed to new properties (Object.freeze of Object.prototype)
    // leaves the objects made on it open, and their makers can still give them their internal entries.
    const RValue* value = FindOwnProperty(this, "[[Extensible]]");
    if (value == nullptr || value->Kind() == VALUE_UNSET) return true;
    return value->val != 0.0;
}

RValue* ZVObjectBase::FindOrAddProperty(const char* name)
{
    int32_t slot = SlotOfName(this, name);
    if (slot >= 0 && slot < m_SlotCount && m_pSlots != nullptr) return &m_pSlots[slot];
    RVariable* node = VariableMap_FindByName(m_pVariables, name);
    if (node == nullptr)
    {
        node = VariableMap_NewNameNode(name);
        VariableMap_Insert(m_pVariables, node);
    }
    return &node->m_Value;
}

void ZVObjectBase::AddObjectProperty(const char* name, ZVObjectBase* object, uint32_t flags)
{
    if (!IsExtensible()) return;
    RValue* cell = FindOrAddProperty(name);
    RValue_Free(cell);
    cell->pObj = object;
    cell->flags = flags;
    cell->kind = VALUE_OBJECT;
}

void ZVObjectBase::AddBoolProperty(const char* name, bool value, uint32_t flags)
{
    AddRealProperty(name, value ? 1.0 : 0.0, flags);
}

void ZVObjectBase::AddIntProperty(const char* name, int32_t value, uint32_t flags)
{
    AddRealProperty(name, double(value), flags);
}

void ZVObjectBase::AddRealProperty(const char* name, double value, uint32_t flags)
{
    if (!IsExtensible()) return;
    RValue* cell = FindOrAddProperty(name);
    RValue_Free(cell);
    cell->val = value;
    cell->flags = flags;
    cell->kind = VALUE_REAL;
}

void ZVObjectBase::AddStringProperty(const char* name, const char* text, uint32_t flags)
{
    if (!IsExtensible()) return;
    RValue* cell = FindOrAddProperty(name);
    // The copy is made first: the text may be the cell's own, which the release frees.
    RValue made;
    ZVCreateString(&made, text);
    RValue_Free(cell);
    cell->pRefString = made.pRefString;
    cell->flags = flags;
    cell->kind = VALUE_STRING;
}

void ZVObjectBase::AddPtrProperty(const char* name, void* pointer, uint32_t flags)
{
    if (!IsExtensible()) return;
    RValue* cell = FindOrAddProperty(name);
    RValue_Free(cell);
    cell->ptr = pointer;
    cell->flags = flags | FLAG_NATIVE_ENTRY;
    cell->kind = VALUE_PTR;
}

void ZVObjectBase::AddNullProperty(const char* name, uint32_t flags)
{
    if (!IsExtensible()) return;
    RValue* cell = FindOrAddProperty(name);
    RValue_Free(cell);
    cell->flags = flags;
    cell->kind = VALUE_NULL;
}

void ZVObjectBase::AddRValueProperty(const char* name, const RValue* value, uint32_t flags)
{
    if (!IsExtensible()) return;
    RValue* cell = FindOrAddProperty(name);
    if (cell == value)
    {
        cell->flags = flags;
        return;
    }
    // The new value is counted before the old one goes: it may lie inside what the cell holds (an element of the
    // cell's array) or be a borrowed copy of the cell's own value, and the release would free it.
    RValue copy;
    copy.v64 = 0;
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT64:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        copy.v64 = value->v64;
        break;
    case VALUE_INT32:
    case VALUE_KIND14:
        copy.v32 = value->v32;
        break;
    case VALUE_STRING:
    case VALUE_ARRAY:
        copy.v64 = value->v64;
        RValue_AddReference(value, cell);
        break;
    default:
        break;
    }
    copy.kind = value->kind;
    copy.flags = flags;
    // Only references are dropped: an owned pointer that the cell held belongs to whoever copied it there.
    uint32_t oldKind = cell->Kind();
    if (oldKind == VALUE_STRING || oldKind == VALUE_ARRAY) RValueRelease(cell);
    *cell = copy;
    // The release took the ownership from the cell when the array it dropped was this one.
    if (copy.Kind() == VALUE_ARRAY && copy.pRefArray != nullptr && copy.pRefArray->pOwner == nullptr)
        copy.pRefArray->pOwner = cell;
}

void ZVObjectBase::Mark(uint8_t* marks, int32_t length)
{
    // An explicit work list instead of recursion: a long chain of objects must not exhaust the stack.
    std::vector<ZVObjectBase*> work;
    std::unordered_set<const RefArray*> seen;
    work.push_back(this);
    while (!work.empty())
    {
        ZVObjectBase* object = work.back();
        work.pop_back();
        if (object->m_MarkStamp >= g_ZVObjectMarkStamp) continue;
        object->m_MarkStamp = g_ZVObjectMarkStamp;
        if (object->m_TableIndex >= 0 && object->m_TableIndex < length) marks[object->m_TableIndex] = 1;
        for (int32_t i = 0; i < object->m_SlotCount; ++i)
        {
            const RValue& slot = object->m_pSlots[i];
            uint32_t kind = slot.Kind();
            if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && slot.pObj != nullptr) work.push_back(slot.pObj);
            else if (kind == VALUE_ARRAY)
                MarkArray(slot.pRefArray, work, seen);
        }
        for (RVariable* node = object->m_pVariables->m_pOrder; node != nullptr; node = node->m_pOrderNext)
        {
            const uint32_t kind = node->m_Value.Kind();
            if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && node->m_Value.pObj != nullptr)
                work.push_back(node->m_Value.pObj);
            else if (kind == VALUE_ARRAY)
                MarkArray(node->m_Value.pRefArray, work, seen);
        }
        // An activation's outer scope lives as long as the scopes inside it.
        if (object->m_pAux != nullptr) work.push_back(object->m_pAux);
    }
}

int32_t ZVObjectTable_Add(ZVObjectBase* object)
{
    ZVObjectTable& table = g_ZVObjectTable;
    if (table.m_pItems == nullptr)
    {
        table.m_pItems = static_cast<ZVObjectBase**>(
            MemoryManager::Alloc(sizeof(ZVObjectBase*) * ZVOBJECT_TABLE_INITIAL, kSource, __LINE__, true));
        table.m_Capacity = ZVOBJECT_TABLE_INITIAL;
        table.m_Count = 0;
        table.m_NextSearch = 0;
    }
    if (table.m_Count >= table.m_Capacity)
    {
        table.m_Capacity = table.m_Capacity * 3 / 2;
        MemoryManager::SetLength(&table.m_pItems, sizeof(ZVObjectBase*) * size_t(table.m_Capacity), kSource, __LINE__);
    }
    int32_t slot = table.m_NextSearch;
    for (int32_t step = 0; step < table.m_Capacity; ++step)
    {
        slot = (table.m_NextSearch + step) % table.m_Capacity;
        if (table.m_pItems[slot] == nullptr) break;
    }
    table.m_pItems[slot] = object;
    table.m_Count += 1;
    table.m_NextSearch = slot;
    object->m_TableIndex = slot;
    return slot;
}

void ZVObjectTable_Remove(ZVObjectBase* object)
{
    ZVObjectTable& table = g_ZVObjectTable;
    int32_t slot = object->m_TableIndex;
    if (slot < 0 || slot >= table.m_Capacity || table.m_pItems[slot] != object) return;
    table.m_pItems[slot] = nullptr;
    table.m_Count -= 1;
    table.m_NextSearch = slot;
    object->m_TableIndex = -1;
}

ZVObjectBase* ZVObjectPool_Take(int32_t slotCount, uint32_t initialKind)
{
    ZVObjectBase* object = s_pPool;
    if (object == nullptr)
    {
        object = new ZVObjectBase(slotCount, initialKind);
    }
    else
    {
        s_pPool = PoolSuccessor(object);
        object->m_pPoolNext = nullptr;
        --s_PoolCount;
        int32_t count = slotCount > 0 ? slotCount : 0;
        // A large slot array taken for a small object gives its room back: the pool hands out its head first, so
        // the array of a long script array once collected would otherwise be cleared and released again, whole,
        // by every small object that passes through the pool after it (a script call's locals). Its slots hold
        // nothing after the release, so there are no references to move.
        if (int64_t(object->m_SlotCapacity) > 2 * int64_t(count) + kPoolSlack)
        {
            if (count == 0)
            {
                MemoryManager::Free(object->m_pSlots);
                object->m_pSlots = nullptr;
            }
            else
                MemoryManager::SetLength(&object->m_pSlots, sizeof(RValue) * size_t(count), kSource, __LINE__);
            object->m_SlotCapacity = count;
        }
        if (object->m_SlotCapacity < count)
        {
            if (object->m_pSlots == nullptr)
                object->m_pSlots =
                    static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(count), kSource, __LINE__, true));
            else
                MemoryManager::SetLength(&object->m_pSlots, sizeof(RValue) * size_t(count), kSource, __LINE__);
            for (int32_t i = object->m_SlotCapacity; i < count; ++i)
                RValue_SetUndefined(&object->m_pSlots[i]);
            object->m_SlotCapacity = count;
        }
        object->m_SlotCount = count;
        // The object starts as a new one does: its slots of the last use, released to undefined, would read
        // as elements where a new object has holes, and keep the flags they had instead of a new element's.
        for (int32_t i = 0; i < object->m_SlotCapacity; ++i)
        {
            object->m_pSlots[i].v64 = 0;
            object->m_pSlots[i].flags = 0;
            object->m_pSlots[i].kind = i < count ? initialKind : VALUE_UNSET;
        }
    }
    ZVObjectTable_Add(object);
    return object;
}

void ZVObjectPool_Release(ZVObjectBase* object)
{
    if (object == nullptr) return;
    if (object->m_pPoolNext != nullptr)
    {
        Assert_Fail("object->m_pPoolNext == nullptr", __FILE__, __LINE__, "a pooled script object was released twice");
        return;
    }
    ZVObjectTable_Remove(object);
    if (object->m_ObjectKind != OBJECT_KIND_PLAIN)
    {
        delete object;
        return;
    }
    ReleaseSlots(object);
    if (object->m_pVariables->m_Count != 0) VariableMap_Clear(object->m_pVariables);
    object->m_pAux = nullptr;
    object->m_pPoolNext = s_pPool != nullptr ? s_pPool : object;
    s_pPool = object;
    ++s_PoolCount;
}

void ZVObjectPool_Free()
{
    while (s_pPool != nullptr)
    {
        ZVObjectBase* object = s_pPool;
        s_pPool = PoolSuccessor(object);
        delete object;
    }
    s_PoolCount = 0;
}

int32_t ZVObjectPool_Count()
{
    return s_PoolCount;
}

ZVObjectBase* ZVObject_NewEmpty(int32_t slotCount)
{
    ZVObjectBase* object = ZVObjectPool_Take(slotCount, VALUE_UNSET);
    object->m_pAux = nullptr;
    return object;
}

void ZVCreateObject(RValue* value)
{
    value->pObj = ZVObjectPool_Take(g_VariableInstanceCount, VALUE_UNSET);
    value->kind = VALUE_OBJECT;
}

void ZVObject_Forget(ZVObjectBase* gone)
{
    if (!g_ObjectModel || gone == nullptr || g_pObjectForget == nullptr) return;
    const ZVObjectFate fate{gone, gone->m_pAux, nullptr};
    if (s_ForgetBatchDepth > 0)
        s_ForgetBatch.push_back(fate);
    else
        g_pObjectForget(&fate, 1);
}

void ZVObject_Retarget(ZVObjectBase* from, ZVObjectBase* to)
{
    if (!g_ObjectModel || from == nullptr || to == nullptr || from == to || g_pObjectForget == nullptr) return;
    const ZVObjectFate fate{from, from->m_pAux, to};
    g_pObjectForget(&fate, 1);
}

ZVObjectForgetBatch::ZVObjectForgetBatch()
{
    ++s_ForgetBatchDepth;
}

ZVObjectForgetBatch::~ZVObjectForgetBatch()
{
    if (--s_ForgetBatchDepth > 0 || s_ForgetBatch.empty()) return;
    std::vector<ZVObjectFate> gone;
    gone.swap(s_ForgetBatch);
    if (g_pObjectForget != nullptr) g_pObjectForget(gone.data(), gone.size());
}
