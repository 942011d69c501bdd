// The collector of script objects: with the object model on, every object of the object table that nothing
// reaches from the global object, the instances, the runtime's own objects and the running code is freed.
#include "Files/Base/FrameServices.h"
#include "Files/Code/Code_MachineState.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Machine.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Files/javascript/JS_Runtime.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
void MarkValue(const RValue& value, uint8_t* marks, int32_t length)
{
    ZVObject_MarkValue(value, marks, length);
}

void MarkItems(const RValue* items, int32_t count, uint8_t* marks, int32_t length)
{
    for (int32_t i = 0; items != nullptr && i < count; ++i)
        MarkValue(items[i], marks, length);
}

// The game's data structures hold values as much as variables do: what they hold stays.
void MarkDataStructures(uint8_t* marks, int32_t length)
{
    for (int32_t id = 0; id < g_DsLists.count; ++id)
        if (const CDS_List* list = g_DsLists.Find(id))
            for (int32_t i = 0; i < list->Size(); ++i)
                MarkValue(*list->GetItem(i), marks, length);
    for (int32_t id = 0; id < g_DsMaps.count; ++id)
        if (const CDS_Map* map = g_DsMaps.Find(id))
            for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->EntryAfter(e))
            {
                MarkValue(e->m_Key, marks, length);
                MarkValue(e->m_Value, marks, length);
            }
    for (int32_t id = 0; id < g_DsGrids.count; ++id)
        if (const CDS_Grid* grid = g_DsGrids.Find(id))
            MarkItems(grid->GetCell(0, 0), int32_t(int64_t(grid->m_Width) * grid->m_Height), marks, length);
    for (int32_t id = 0; id < g_DsStacks.count; ++id)
        if (const CDS_Stack* stack = g_DsStacks.Find(id)) MarkItems(stack->m_pItems, stack->Size(), marks, length);
    for (int32_t id = 0; id < g_DsQueues.count; ++id)
        if (const CDS_Queue* queue = g_DsQueues.Find(id))
            MarkItems(queue->m_pItems != nullptr ? queue->m_pItems + queue->m_Head : nullptr, queue->Size(), marks,
                      length);
    for (int32_t id = 0; id < g_DsPriorities.count; ++id)
        if (const CDS_Priority* queue = g_DsPriorities.Find(id))
        {
            MarkItems(queue->m_pValues, queue->Size(), marks, length);
            MarkItems(queue->m_pPriorities, queue->Size(), marks, length);
        }
}

void MarkRoots(uint8_t* marks, int32_t length)
{
    const ZVObjectTable& table = g_ZVObjectTable;
    // Instances are roots for as long as they live, in a room or not.
    for (int32_t i = 0; i < table.m_Capacity; ++i)
    {
        ZVObjectBase* object = table.m_pItems[i];
        if (object != nullptr && object->m_ObjectKind == OBJECT_KIND_INSTANCE) object->Mark(marks, length);
    }
    if (GlobalInstance != nullptr) GlobalInstance->Mark(marks, length);
    if (g_pScopeHead != nullptr) g_pScopeHead->Mark(marks, length);
    for (ZVObjectBase* object : {g_JSPrototypes.object, g_JSPrototypes.function, g_JSPrototypes.array,
                                 g_JSPrototypes.string, g_JSPrototypes.boolean, g_JSPrototypes.number,
                                 g_JSPrototypes.date, g_JSPrototypes.regExp, g_JSPrototypes.error,
                                 g_JSPrototypes.evalError, g_JSPrototypes.rangeError, g_JSPrototypes.referenceError,
                                 g_JSPrototypes.syntaxError, g_JSPrototypes.typeError, g_JSPrototypes.uriError,
                                 g_JSPrototypes.objectConstructor, g_JSPrototypes.names})
        if (object != nullptr) object->Mark(marks, length);
    // The accessors of the built-in variables are made once and given to every instance made later.
    JS_MarkInstanceAccessors(marks, length);
    MarkValue(g_JSException.value, marks, length);
    MarkDataStructures(marks, length);
    // Code that is running (a collection from inside a built-in) keeps its locals, callers and stack.
    for (VMMachine* m = JS_RunningMachine(); m != nullptr; m = m->pParent)
    {
        if (m->pLocals != nullptr) m->pLocals->Mark(marks, length);
        if (m->pSelf != nullptr) JS_SelfObject(m->pSelf)->Mark(marks, length);
        if (m->pOther != nullptr) JS_SelfObject(m->pOther)->Mark(marks, length);
        for (const VMCallFrame& frame : m->frames)
        {
            if (frame.callerLocals != nullptr) frame.callerLocals->Mark(marks, length);
            if (frame.callerSelf != nullptr) JS_SelfObject(frame.callerSelf)->Mark(marks, length);
        }
        for (int64_t i = m->sp; i < m->capacity; ++i)
            if (m->pTypes[i] == VM_VARIABLE) MarkValue(m->pValues[i], marks, length);
    }
}
// Takes every mention of the objects that went out of the values that hold them: an object value becomes
// null, an accessor link leads nowhere, a scope link passes to the outer scope the object had. An object that
// went into another (an instance carried to the next room as a copy of itself) is named by that one instead.
// Engine arrays are walked once each, nested ones included. The objects themselves may be freed: only their
// addresses are compared.
struct Fate
{
    ZVObjectBase* outer; // the scope it linked to
    ZVObjectBase* into;  // what takes its place, or null
};
using Fates = std::unordered_map<const ZVObjectBase*, Fate>;

class Forgetter
{
public:
    explicit Forgetter(const Fates& gone) : m_Gone(gone) {}

    void Value(RValue& value)
    {
        const uint32_t kind = value.Kind();
        if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR)
        {
            const auto found = m_Gone.find(value.pObj);
            if (found == m_Gone.end()) return;
            if (found->second.into != nullptr)
                value.pObj = found->second.into;
            else if (kind == VALUE_ACCESSOR)
                value.pObj = nullptr;
            else
            {
                value.v64 = 0;
                value.kind = VALUE_NULL;
            }
        }
        else if (kind == VALUE_ARRAY && value.pRefArray != nullptr)
            Array(value.pRefArray);
    }
    // A map's key is hashed by its payload: it becomes null with the payload kept, so that it stays where it
    // lies in the map and no lookup of a live object matches it.
    void Key(RValue& key)
    {
        if (key.Kind() == VALUE_OBJECT && m_Gone.count(key.pObj) != 0) key.kind = VALUE_NULL;
    }
    void Items(RValue* items, int64_t count)
    {
        for (int64_t i = 0; items != nullptr && i < count; ++i)
            Value(items[i]);
    }
    void Object(ZVObjectBase* object)
    {
        if (object == nullptr) return;
        Items(object->m_pSlots, object->m_SlotCount);
        for (RVariable* node = object->m_pVariables->m_pOrder; node != nullptr; node = node->m_pOrderNext)
            Value(node->m_Value);
        object->m_pAux = Outer(object->m_pAux);
    }
    // The scope itself when it stays, what took its place, else the first outer scope of it that stays.
    ZVObjectBase* Outer(ZVObjectBase* scope) const
    {
        for (size_t steps = 0; scope != nullptr && steps <= m_Gone.size(); ++steps)
        {
            const auto found = m_Gone.find(scope);
            if (found == m_Gone.end()) return scope;
            if (found->second.into != nullptr) return found->second.into;
            scope = found->second.outer;
        }
        return nullptr;
    }

private:
    void Array(RefArray* array)
    {
        std::vector<RefArray*> arrays{array};
        while (!arrays.empty())
        {
            RefArray* a = arrays.back();
            arrays.pop_back();
            if (!m_Arrays.insert(a).second) continue;
            for (int32_t r = 0; r < a->rowCount; ++r)
                for (int32_t c = 0; c < a->pRows[r].length; ++c)
                {
                    RValue& element = a->pRows[r].pData[c];
                    if (element.Kind() == VALUE_ARRAY && element.pRefArray != nullptr)
                        arrays.push_back(element.pRefArray);
                    else
                        Value(element);
                }
        }
    }

    const Fates& m_Gone;
    std::unordered_set<const RefArray*> m_Arrays;
};

void ForgetAll(const Fates& gone)
{
    Forgetter forget(gone);
    const ZVObjectTable& table = g_ZVObjectTable;
    for (int32_t i = 0; i < table.m_Capacity; ++i)
        forget.Object(table.m_pItems[i]);
    g_pScopeHead = forget.Outer(g_pScopeHead);
    forget.Value(g_JSException.value);
    for (int32_t id = 0; id < g_DsLists.count; ++id)
        if (CDS_List* list = g_DsLists.Find(id))
            for (int32_t i = 0; i < list->Size(); ++i)
                // Only an object or an array changes, neither of which the list counts as holding nothing.
                forget.Value(*const_cast<RValue*>(list->GetItem(i)));
    for (int32_t id = 0; id < g_DsMaps.count; ++id)
        if (CDS_Map* map = g_DsMaps.Find(id))
            for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->EntryAfter(e))
            {
                forget.Key(e->m_Key);
                forget.Value(e->m_Value);
            }
    for (int32_t id = 0; id < g_DsGrids.count; ++id)
        if (CDS_Grid* grid = g_DsGrids.Find(id))
            forget.Items(grid->GetCell(0, 0), int64_t(grid->m_Width) * grid->m_Height);
    for (int32_t id = 0; id < g_DsStacks.count; ++id)
        if (CDS_Stack* stack = g_DsStacks.Find(id)) forget.Items(stack->m_pItems, stack->Size());
    for (int32_t id = 0; id < g_DsQueues.count; ++id)
        if (CDS_Queue* queue = g_DsQueues.Find(id))
            forget.Items(queue->m_pItems != nullptr ? queue->m_pItems + queue->m_Head : nullptr, queue->Size());
    for (int32_t id = 0; id < g_DsPriorities.count; ++id)
        if (CDS_Priority* queue = g_DsPriorities.Find(id))
        {
            forget.Items(queue->m_pValues, queue->Size());
            forget.Items(queue->m_pPriorities, queue->Size());
        }
    for (VMMachine* m = JS_RunningMachine(); m != nullptr; m = m->pParent)
        for (int64_t i = m->sp; i < m->capacity; ++i)
            if (m->pTypes[i] == VM_VARIABLE) forget.Value(m->pValues[i]);
}
} // namespace

bool ZVObject_CollectCheck(ZVObjectBase* candidate)
{
    if (!g_ObjectModel) return false;
    ZVObjectTable& table = g_ZVObjectTable;
    if (table.m_pItems == nullptr || table.m_Capacity <= 0) return false;
    ++g_ZVObjectMarkStamp;
    std::vector<uint8_t> marks(size_t(table.m_Capacity), 0);
    MarkRoots(marks.data(), table.m_Capacity);
    if (candidate != nullptr)
        return candidate->m_TableIndex >= 0 && candidate->m_TableIndex < table.m_Capacity &&
               marks[size_t(candidate->m_TableIndex)] == 0;
    for (int32_t i = 0; i < table.m_Capacity; ++i)
    {
        ZVObjectBase* object = table.m_pItems[i];
        if (object == nullptr || marks[size_t(i)] != 0 || object->m_ObjectKind == OBJECT_KIND_INSTANCE) continue;
        ZVObjectPool_Release(object);
    }
    return false;
}

void ZVObject_Collect()
{
    ZVObject_CollectCheck(nullptr);
}

void ZVObject_RegisterFrameService()
{
    FrameService_Register(FRAME_SERVICE_COLLECT, ZVObject_Collect);
}

void ZVObject_ForgetFates(const ZVObjectFate* fates, size_t count)
{
    // The first fate of an object named twice holds, as it came first.
    Fates gone;
    for (size_t i = 0; i < count; ++i)
        gone.emplace(fates[i].object, Fate{fates[i].outer, fates[i].into});
    ForgetAll(gone);
}
