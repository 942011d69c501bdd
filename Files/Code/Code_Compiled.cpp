// The runner's side of the compiled game: the link record, scripts by index and with-statements.
#include "Files/Code/Code_Compiled.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/List.h"
#include "Platform/MemoryManager.h"

CompiledGameLink* g_pCompiledGameLink = nullptr;
CompiledGameLinkInit g_pCompiledGameLinkInit = nullptr;

bool Code_IsCompiledGame()
{
    return g_pCompiledGameLink != nullptr && g_pCompiledGameLink->pCodeTable != nullptr &&
           g_pCompiledGameLink->codeCount > 0;
}

void CompiledGameLink_ResolveNames(CompiledGameLink* link)
{
    if (link->ppVariables != nullptr)
        for (VariableSlotRecord** record = link->ppVariables; *record != nullptr; ++record)
            (*record)->id = Variable_FindOrAddBuiltinOrUser((*record)->pName);
    if (link->ppBuiltins != nullptr)
    {
        for (BuiltinSlotRecord** record = link->ppBuiltins; *record != nullptr; ++record)
        {
            int32_t index = -1;
            Code_Function_Find((*record)->pName, &index);
            (*record)->index = index;
        }
    }
}

RValue* ZVCallScript(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount, int32_t scriptIndex,
                     RValue** arguments)
{
    result->kind = VALUE_REAL;
    result->val = 0.0;
    // A script that was never bound to a function answers the real 0 instead of jumping through null.
    CScript* script = Script_GetData(scriptIndex);
    if (script != nullptr && script->m_pEntry != nullptr && script->m_pEntry->pFunc != nullptr)
    {
        // A prepared compiled script keeps its code index (it has no text).
        const PFUNC_SCRIPT function = CodeTableEntry_Script(script->m_pEntry);
        if (g_ProfilerCollecting) [[unlikely]]
            Profiler_CallMarked(PROFILER_KIND_CODE, script->m_CodeIndex, function, self, other, result, argumentCount,
                                arguments);
        else
            function(self, other, result, argumentCount, arguments);
    }
    return result;
}

static CInstance** NewInstanceList(int32_t entries)
{
    return static_cast<CInstance**>(
        MemoryManager::Alloc(sizeof(CInstance*) * size_t(entries), __FILE__, __LINE__, true));
}

// The list holds a null sentinel and every instance but the last, which is visited first as self; Next then
// walks back towards the sentinel, so the body visits the instances from the last to the first. One instance
// needs no list: with none, Next ends at once, as it does at the sentinel.
template <typename Source>
static void FillFromSequence(WithIterator* iterator, CInstance** self, int32_t count, Source&& at)
{
    if (count == 1)
    {
        *self = at(0);
        return;
    }
    CInstance** list = NewInstanceList(count);
    list[0] = nullptr;
    for (int32_t i = 0; i < count - 1; ++i)
        list[i + 1] = at(i);
    *self = at(count - 1);
    iterator->ppBuffer = list;
    iterator->ppCurrent = list + count;
}

static void ReserveShared(PointerList<CInstance>* list, int32_t count)
{
    if (count <= list->m_Capacity) return;
    while (list->m_Capacity < count)
        list->m_Capacity *= 2;
    MemoryManager::SetLength(&list->m_pItems, sizeof(CInstance*) * size_t(list->m_Capacity), __FILE__, __LINE__);
}

static int32_t BeginOnObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex)
{
    CObject* object = FindObject(objectIndex);
    if (object == nullptr) return 0;
    PointerList<CInstance>* found = PointerList_EnsureShared();
    found->Clear();
    // The object's list holds each instance once, so only the queued instances need the duplicate test;
    // testing every entry would make a with-statement over a large object quadratic.
    ReserveShared(found, object->m_InstancesRecursive.m_Count);
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.m_pFirst; node != nullptr; node = node->m_pNext)
        if (node->m_pInstance->IsActive()) found->m_pItems[found->m_Count++] = node->m_pInstance;
    for (int32_t i = 0; i < g_ObjectChangeQueue.m_Count; ++i)
    {
        CInstance* instance = g_ObjectChangeQueue.m_pItems[i];
        if (instance->IsActive() && instance->m_ObjectIndex == objectIndex) found->AddUnique(instance);
    }
    for (int32_t i = 0; i < g_ActivationQueue.m_Count; ++i)
    {
        CInstance* instance = g_ActivationQueue.m_pItems[i];
        if (instance->IsActive() && instance->m_ObjectIndex == objectIndex) found->AddUnique(instance);
    }
    int32_t count = found->Count();
    if (count == 0) return 0;
    FillFromSequence(iterator, self, count, [found](int32_t i) { return (*found)[i]; });
    *other = iterator->pOriginalSelf;
    found->Clear();
    return count;
}

static int32_t BeginOnAll(WithIterator* iterator, CInstance** self, CInstance** other)
{
    if (Run_Room == nullptr) return 0;
    int32_t count = 0;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        if (instance->IsActive()) ++count;
    if (count == 0) return 0;
    CInstance** list = NewInstanceList(count);
    list[0] = nullptr;
    int32_t filled = 0;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
    {
        if (!instance->IsActive()) continue;
        if (++filled == count)
            *self = instance;
        else
            list[filled] = instance;
    }
    iterator->ppBuffer = list;
    iterator->ppCurrent = list + count;
    *other = iterator->pOriginalSelf;
    return count;
}

static void BeginOnOne(WithIterator* iterator, CInstance** self, CInstance** other, CInstance* instance)
{
    FillFromSequence(iterator, self, 1, [instance](int32_t) { return instance; });
    *other = iterator->pOriginalSelf;
}

int32_t WithIteratorBegin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target)
{
    iterator->pOriginalSelf = *self;
    iterator->pOriginalOther = *other;
    iterator->ppBuffer = nullptr;
    iterator->ppCurrent = nullptr;

    if (target >= TARGET_INSTANCE_ID_BASE)
    {
        CInstance* instance = FindInstance(target);
        if (instance == nullptr || !instance->IsActive()) return 0;
        BeginOnOne(iterator, self, other, instance);
        return 1;
    }
    if (target >= 0) return BeginOnObject(iterator, self, other, target);
    switch (target)
    {
    case TARGET_SELF:
    case TARGET_BUILTIN:
        BeginOnOne(iterator, self, other, iterator->pOriginalSelf);
        return 1;
    case TARGET_OTHER:
        BeginOnOne(iterator, self, other, iterator->pOriginalOther);
        return 1;
    case TARGET_ALL:
        return BeginOnAll(iterator, self, other);
    case TARGET_LOCAL:
    case TARGET_GLOBAL:
    case TARGET_NOONE:
        return -1;
    default:
        return 0;
    }
}

bool WithIteratorNext(WithIterator* iterator, CInstance** self)
{
    if (iterator->ppBuffer == nullptr || iterator->ppCurrent == iterator->ppBuffer) return false;
    --iterator->ppCurrent;
    if (*iterator->ppCurrent == nullptr) return false;
    *self = *iterator->ppCurrent;
    return true;
}

void WithIteratorEnd(WithIterator* iterator, CInstance** self, CInstance** other)
{
    if (iterator->ppBuffer != nullptr)
    {
        MemoryManager::Free(iterator->ppBuffer);
        iterator->ppBuffer = nullptr;
        iterator->ppCurrent = nullptr;
    }
    *self = iterator->pOriginalSelf;
    *other = iterator->pOriginalOther;
}
