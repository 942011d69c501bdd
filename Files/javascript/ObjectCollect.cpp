// The collector of script objects: with the object model on, every object of the object table that nothing
// reaches from the global object, the instances, the runtime's own objects and the running code is freed.
#include "Files/Base/FrameServices.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/javascript/JS_Machine.h"
#include "Files/VM/VM_Stack.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Files/javascript/JS_Runtime.h"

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
