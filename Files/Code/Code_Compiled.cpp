// The runner's side of the compiled game: the link record, scripts by index and with-statements.
#include "Files/Code/Code_Compiled.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_ScriptNesting.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Run_Walk.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/List.h"
#include "Platform/MemoryManager.h"

#include <bit>
#include <cstddef>

CompiledGameLink* g_pCompiledGameLink = nullptr;
CompiledGameLinkInit g_pCompiledGameLinkInit = nullptr;

int32_t g_ScriptNesting = 0;
// Set when a script would have passed the limit: no compiled script starts until the scripts open then have
// returned, so that code which calls itself more than once at each depth unwinds instead of starting anew.
bool g_ScriptOverflowed = false;

void Code_RefuseNestedScript()
{
    if (g_ScriptOverflowed) return;
    g_ScriptOverflowed = true;
    Error_ShowAction("Stack overflow...", true);
}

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
        const ScriptNestingScope nesting;
        if (!nesting.Entered()) return result;
        const GameCodeScope gameCode;
        if (g_ProfilerCollecting) [[unlikely]]
            Profiler_CallMarked(PROFILER_KIND_CODE, script->m_CodeIndex, function, self, other, result, argumentCount,
                                arguments);
        else
            function(self, other, result, argumentCount, arguments);
    }
    return result;
}

// The lists of with-statements are kept for the next one instead of going back to the heap: a frame runs many
// with-statements, nested ones too, and each would otherwise make and free a list. A list's capacity is kept in
// the entry before it. With-statements run on the main thread only.
namespace
{
constexpr size_t kSpareListsKept = 16;
CInstance** s_SpareLists[kSpareListsKept];
size_t s_SpareListCount = 0;
} // namespace

static size_t ListCapacity(CInstance** list)
{
    return reinterpret_cast<size_t>(list[-1]);
}

static CInstance** NewInstanceList(int32_t entries)
{
    const size_t wanted = size_t(entries);
    if (s_SpareListCount > 0)
    {
        CInstance** list = s_SpareLists[--s_SpareListCount];
        if (ListCapacity(list) >= wanted) return list;
        MemoryManager::Free(list - 1);
    }
    // Rounded up, so that a list that grows a little from frame to frame is not made again each time.
    const size_t capacity = wanted < 16 ? 16 : std::bit_ceil(wanted);
    auto** block =
        static_cast<CInstance**>(MemoryManager::Alloc(sizeof(CInstance*) * (capacity + 1), __FILE__, __LINE__, true));
    block[0] = reinterpret_cast<CInstance*>(capacity);
    return block + 1;
}

static void FreeInstanceList(CInstance** list)
{
    if (s_SpareListCount < kSpareListsKept)
        s_SpareLists[s_SpareListCount++] = list;
    else
        MemoryManager::Free(list - 1);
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

// Whether the instance is among list[1] to list[last].
static bool Listed(CInstance* const* list, int32_t last, const CInstance* instance)
{
    for (int32_t i = 1; i <= last; ++i)
        if (list[i] == instance) return true;
    return false;
}

// The instances are gathered straight into the list, as FillFromSequence lays it out: entry i + 1 holds the
// i-th, and the last one found, left at the end of the list, becomes self.
static int32_t BeginOnObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex)
{
    CObject* object = FindObject(objectIndex);
    if (object == nullptr) return 0;
    const int32_t queued = g_ObjectChangeQueue.m_Count + g_ActivationQueue.m_Count;
    // The object's instances from the standing array of its list, which asks ahead for the instances it will
    // test instead of chasing a link for each.
    CInstance* const* instances = nullptr;
    int32_t listed = 0;
    Walk_TakeObjectRecursive(object, &instances, &listed);
    CInstance** list = NewInstanceList(listed + queued + 1);
    list[0] = nullptr;
    int32_t count = 0;
    // The object's list holds each instance once, so only the queued instances need the duplicate test;
    // testing every entry would make a with-statement over a large object quadratic.
    for (int32_t i = 0; i < listed; ++i)
    {
        Walk_Prefetch<1>(instances[i + WALK_PREFETCH_DISTANCE]);
        if (instances[i]->IsActive()) list[++count] = instances[i];
    }
    for (int32_t i = 0; i < g_ObjectChangeQueue.m_Count; ++i)
    {
        CInstance* instance = g_ObjectChangeQueue.m_pItems[i];
        if (instance->IsActive() && instance->m_ObjectIndex == objectIndex && !Listed(list, count, instance))
            list[++count] = instance;
    }
    for (int32_t i = 0; i < g_ActivationQueue.m_Count; ++i)
    {
        CInstance* instance = g_ActivationQueue.m_pItems[i];
        if (instance->IsActive() && instance->m_ObjectIndex == objectIndex && !Listed(list, count, instance))
            list[++count] = instance;
    }
    if (count == 0)
    {
        FreeInstanceList(list);
        return 0;
    }
    *self = list[count];
    if (count == 1)
        FreeInstanceList(list);
    else
    {
        iterator->ppBuffer = list;
        iterator->ppCurrent = list + count;
    }
    *other = iterator->pOriginalSelf;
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
        FreeInstanceList(iterator->ppBuffer);
        iterator->ppBuffer = nullptr;
        iterator->ppCurrent = nullptr;
    }
    *self = iterator->pOriginalSelf;
    *other = iterator->pOriginalOther;
}
