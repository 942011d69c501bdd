// Variable names and ids, the slot access with its array index, reads and writes by id on objects, on the
// global instance, along the scope chain and on targets, the variable-flag table and the global save form.
#include "Files/Code/Code_Variable.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/ZVError.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VariableList.h"
#include "Files/javascript/JS_Runtime.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

ZVObjectBase* GlobalInstance = nullptr;
ZVObjectBase* g_pScopeHead = nullptr;
int32_t g_VariableGlobalCount = 0;
bool g_VariableNotFound = false;
bool g_VariableNameTables = false;

namespace
{
const char* const kSource = "Files/Code/Code_Variable";
const char* const kUnknownVariable = "<unknown variable>";
const char* const kUnknownObject = "<unknown_object>";
constexpr int32_t kMaxObjectIndex = 99999;
constexpr uint32_t kUnsetSlotFlags = FLAG_ENUMERABLE | FLAG_CONFIGURABLE | FLAG_WRITABLE;

struct NameList
{
    char** m_pItems = nullptr;
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
};

struct LocalNameList
{
    char* m_pCodeName;
    int32_t m_Count;
    char** m_pNames;
};

NameList s_UserNames;
// Each user name with its index, over the copies of s_UserNames: the old form of the variable chunk adds every
// name it holds, and a walk of the list for each would cost a large game minutes.
std::unordered_map<std::string_view, int32_t> s_UserIndex;
// The slot tables are sized by the variable chunk's counts, which may be far above the slots it names: only
// the slots below the "named" mark hold a name, so freeing and searching stop there.
char** s_pGlobalNames = nullptr;
int32_t s_GlobalNameCount = 0;
int32_t s_GlobalNamed = 0;
char** s_pInstanceNames = nullptr;
int32_t s_InstanceNameCount = 0;
int32_t s_InstanceNamed = 0;
LocalNameList* s_pLocalNames = nullptr;
int32_t s_LocalNameListCount = 0;

uint8_t* s_pVariableFlags = nullptr;
int32_t s_VariableFlagsSize = 0;

void FreeNameArray(char**& names, int32_t& count)
{
    for (int32_t i = 0; i < count; ++i)
        MemoryManager::Free(names[i]);
    MemoryManager::Free(names);
    names = nullptr;
    count = 0;
}

// A slot table: the names below the named mark, then the table itself.
void FreeSlotNames(char**& names, int32_t& count, int32_t& named)
{
    FreeNameArray(names, named);
    count = 0;
}

int32_t FindIn(char* const* names, int32_t count, const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return i;
    return -1;
}

// A table entry as a text; a slot outside the table or never named gives the unknown text.
const char* NameAt(char* const* names, int32_t count, int32_t slot)
{
    if (slot < 0 || slot >= count || names[slot] == nullptr) return kUnknownVariable;
    return names[slot];
}

// The global instance, or an instance that holds its variables for a while (room creation code runs on one
// when the object model is on): both name their slots and map entries by the global table.
inline bool HoldsGlobals(const ZVObjectBase* object)
{
    return object != nullptr && GlobalInstance != nullptr &&
           (object == GlobalInstance || (object->m_pSlots != nullptr && object->m_pSlots == GlobalInstance->m_pSlots));
}

inline CInstance* AsInstance(ZVObjectBase* object)
{
    return object != nullptr && object->m_ObjectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object)
                                                                             : nullptr;
}

// The slot cell of a user variable id, null when the object has no slot for it: ids beyond the slots (a name
// added to the user list after the object was made) live in the object's map instead.
inline RValue* SlotCell(ZVObjectBase* object, int32_t id)
{
    uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    if (object->m_pSlots == nullptr || slot >= uint32_t(object->m_SlotCount)) return nullptr;
    return &object->m_pSlots[slot];
}

// The cell of an instance-variable id on an object of the scope chain or of a script-object access. The global
// instance keeps the global variables in its slots, so there the id's name stands for its global slot.
RValue* ScopeCell(ZVObjectBase* object, int32_t id)
{
    id = Variable_InstanceIdOnObject(object, id);
    return id >= 0 ? SlotCell(object, id) : nullptr;
}

inline bool HoldsReference(const RValue* value)
{
    uint32_t kind = value->Kind();
    return kind == VALUE_STRING || kind == VALUE_ARRAY;
}

// A counted copy was made into a temporary: move it into its cell, which then owns an array it was given.
inline void MoveInto(RValue* cell, RValue* temporary)
{
    std::memcpy(cell, temporary, sizeof(RValue));
    if (cell->Kind() == VALUE_ARRAY && cell->pRefArray != nullptr && cell->pRefArray->pOwner == temporary)
        cell->pRefArray->pOwner = cell;
}

// The read's copy into the result: the copy is taken before the result lets go of what it held, since the
// result may hold the only reference to the array that the element lives in.
void CopyIntoResult(RValue* result, const RValue* source)
{
    RValue copy;
    RValue_SetUndefined(&copy);
    copy.kind = VALUE_UNDEFINED;
    RValueAssign(&copy, source);
    if (HoldsReference(result)) RValueRelease(result);
    MoveInto(result, &copy);
}

void SetReal(RValue* value, double real)
{
    value->val = real;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

bool IsInstanceId(int32_t target)
{
    return target >= TARGET_INSTANCE_ID_BASE;
}
bool IsObjectIndex(int32_t target)
{
    return target >= 0 && target <= kMaxObjectIndex;
}

CInstance* FirstActiveOnQueue(const InstanceQueue& queue, int32_t objectIndex)
{
    for (int32_t i = 0; i < queue.m_Count; ++i)
    {
        CInstance* instance = queue.m_pItems[i];
        if (instance->IsActive() && instance->m_ObjectIndex == objectIndex) return instance;
    }
    return nullptr;
}

CInstance* ChooseOnObject(int32_t objectIndex)
{
    CObject* object = FindObject(objectIndex);
    if (object != nullptr)
        for (CObjectInstanceNode* node = object->m_InstancesRecursive.m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_pInstance->IsActive()) return node->m_pInstance;
    CInstance* instance = FirstActiveOnQueue(g_ObjectChangeQueue, objectIndex);
    if (instance == nullptr) instance = FirstActiveOnQueue(g_ActivationQueue, objectIndex);
    return instance;
}

// A deactivated instance is read; one marked for deletion is gone.
CInstance* ChooseOnInstanceId(int32_t instanceId)
{
    CInstance* instance = FindInstance(instanceId);
    return instance != nullptr && !instance->m_Marked ? instance : nullptr;
}

CInstance* ChooseForRead(int32_t target)
{
    if (target == TARGET_ALL) return Run_FirstActiveInstance();
    if (IsInstanceId(target)) return ChooseOnInstanceId(target);
    if (IsObjectIndex(target)) return ChooseOnObject(target);
    return nullptr;
}

// Calls visit(instance) for every instance that a write on the target reaches; returns how many.
template <typename Visit> int32_t ForEachWriteTarget(int32_t target, Visit visit)
{
    int32_t count = 0;
    if (target == TARGET_ALL)
    {
        if (Run_Room == nullptr) return 0;
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;)
        {
            CInstance* next = instance->m_pNext;
            if (instance->IsActive())
            {
                visit(instance);
                ++count;
            }
            instance = next;
        }
    }
    else if (IsInstanceId(target))
    {
        CInstance* instance = ChooseOnInstanceId(target);
        if (instance != nullptr)
        {
            visit(instance);
            ++count;
        }
    }
    else if (IsObjectIndex(target))
    {
        CObject* object = FindObject(target);
        if (object != nullptr)
        {
            for (CObjectInstanceNode* node = object->m_InstancesRecursive.m_pFirst; node != nullptr;)
            {
                CObjectInstanceNode* next = node->m_pNext;
                if (node->m_pInstance->IsActive())
                {
                    visit(node->m_pInstance);
                    ++count;
                }
                node = next;
            }
        }
        for (int32_t i = 0; i < g_ObjectChangeQueue.m_Count; ++i)
        {
            CInstance* instance = g_ObjectChangeQueue.m_pItems[i];
            if (instance->IsActive() && instance->m_ObjectIndex == target)
            {
                visit(instance);
                ++count;
            }
        }
    }
    return count;
}

// Reads the slot, or the map entry of an id beyond the slots.
bool ReadSlotOrMap(ZVObjectBase* object, int32_t slot, int32_t arrayIndex, RValue* result)
{
    RValue* cell = SlotCell(object, slot + VARIABLE_USER_BASE);
    if (cell != nullptr) return Variable_ReadSlot(result, cell, arrayIndex);
    return VariableMap_GetById(object->m_pVariables, slot + VARIABLE_USER_BASE, arrayIndex, result);
}

void WriteSlotOrMap(ZVObjectBase* object, int32_t slot, int32_t arrayIndex, const RValue* value)
{
    RValue* cell = SlotCell(object, slot + VARIABLE_USER_BASE);
    if (cell != nullptr)
        Variable_WriteSlot(cell, value, arrayIndex);
    else
        VariableMap_SetById(object->m_pVariables, slot + VARIABLE_USER_BASE, arrayIndex, value);
}

// The function object that a global read gives for the name of a built-in, a script or an extension function.
bool MakeFunctionObject(const char* name, RValue* result)
{
    int32_t functionId = -1;
    if (!Code_Function_Find(name, &functionId)) return false;
    TRoutine function = nullptr;
    if (functionId < FUNCTION_ID_SCRIPT_BASE) Function_GetEntry(functionId, nullptr, &function, nullptr, nullptr);
    ZVCreateObject(result);
    result->pObj->AddPtrProperty("[[Call_Cpp]]", reinterpret_cast<void*>(function), 0);
    return true;
}

// The cell along the scope chain that holds the variable (not unset), with the object it was found in.
RValue* FindOnScopeChain(int32_t id, ZVObjectBase** holder, RVariable** node)
{
    const char* name = Variable_GetName(nullptr, -11, id);
    for (ZVObjectBase* object = g_pScopeHead; object != nullptr; object = object->m_pAux)
    {
        RValue* cell = ScopeCell(object, id);
        if (cell != nullptr && cell->Kind() != VALUE_UNSET)
        {
            *holder = object;
            *node = nullptr;
            return cell;
        }
        RVariable* found = VariableMap_FindByName(object->m_pVariables, name);
        if (found == nullptr && !HoldsGlobals(object)) found = VariableMap_FindById(object->m_pVariables, id);
        if (found != nullptr && found->m_Value.Kind() != VALUE_UNSET)
        {
            *holder = object;
            *node = found;
            return &found->m_Value;
        }
    }
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The global instance

void GlobalInstance_Create(int32_t globalCount, int32_t instanceCount)
{
    if (GlobalInstance != nullptr) return;
    g_VariableGlobalCount = globalCount > 0 ? globalCount : 0;
    if (instanceCount > 0) g_VariableInstanceCount = instanceCount;
    int32_t slots = g_VariableGlobalCount > g_VariableInstanceCount ? g_VariableGlobalCount : g_VariableInstanceCount;
    GlobalInstance = ZVObjectPool_Take(slots, VALUE_UNSET);
    GlobalInstance->m_pAux = nullptr;
    g_pScopeHead = GlobalInstance;
}

void GlobalInstance_Free()
{
    if (g_pScopeHead == GlobalInstance) g_pScopeHead = nullptr;
    if (GlobalInstance != nullptr) ZVObjectPool_Release(GlobalInstance);
    GlobalInstance = nullptr;
    // The runtime's prototypes and pending exception belong to the pass that made them.
    JS_ResetGlobalObjects();
    JS_ResetExceptionState();
}

// ---------------------------------------------------------------------------------------------------------
// Names and ids

int32_t UserVariable_Find(const char* name)
{
    if (name == nullptr) return -1;
    const auto found = s_UserIndex.find(name);
    return found == s_UserIndex.end() ? -1 : VARIABLE_USER_BASE + found->second;
}

int32_t UserVariable_FindOrAdd(const char* name)
{
    if (name == nullptr) return -1;
    int32_t id = UserVariable_Find(name);
    if (id >= 0) return id;
    NameList& list = s_UserNames;
    if (list.m_Count == list.m_Capacity)
    {
        list.m_Capacity = list.m_Capacity == 0 ? 256 : list.m_Capacity * 2;
        MemoryManager::SetLength(&list.m_pItems, sizeof(char*) * size_t(list.m_Capacity), __FILE__, __LINE__);
    }
    list.m_pItems[list.m_Count] = ZVStrDup(name);
    s_UserIndex.emplace(list.m_pItems[list.m_Count], list.m_Count);
    return VARIABLE_USER_BASE + list.m_Count++;
}

int32_t UserVariable_Count()
{
    return s_UserNames.m_Count;
}

int32_t Variable_FindOrAddBuiltinOrUser(const char* name)
{
    int32_t index = BuiltinVariable_Find(name);
    if (index >= 0) return index;
    return UserVariable_FindOrAdd(name);
}

void Variable_AllocNameTables(int32_t globalCount, int32_t instanceCount)
{
    FreeSlotNames(s_pGlobalNames, s_GlobalNameCount, s_GlobalNamed);
    FreeSlotNames(s_pInstanceNames, s_InstanceNameCount, s_InstanceNamed);
    if (globalCount > 0)
    {
        s_pGlobalNames =
            static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * size_t(globalCount), __FILE__, __LINE__, true));
        s_GlobalNameCount = globalCount;
    }
    if (instanceCount > 0)
    {
        s_pInstanceNames =
            static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * size_t(instanceCount), __FILE__, __LINE__, true));
        s_InstanceNameCount = instanceCount;
    }
}

int32_t Variable_NameTableSize(int32_t scope)
{
    return scope == TARGET_GLOBAL ? s_GlobalNameCount : scope == TARGET_SELF ? s_InstanceNameCount : 0;
}

const char* Variable_NameTableEntry(int32_t scope, int32_t index)
{
    if (index < 0 || index >= Variable_NameTableSize(scope)) return nullptr;
    return scope == TARGET_GLOBAL ? s_pGlobalNames[index] : s_pInstanceNames[index];
}

int32_t Variable_SetName(const char* name, int32_t scope, int32_t index)
{
    if (scope == TARGET_BUILTIN) return BuiltinVariable_Find(name);
    if (index > INT32_MAX - VARIABLE_USER_BASE) return -1;
    // An index outside the table sized by the variable chunk's counts is not stored.
    if (scope == TARGET_GLOBAL && index >= 0 && index < s_GlobalNameCount)
    {
        MemoryManager::Free(s_pGlobalNames[index]);
        s_pGlobalNames[index] = ZVStrDup(name);
        if (index >= s_GlobalNamed) s_GlobalNamed = index + 1;
    }
    else if (scope == TARGET_SELF && index >= 0 && index < s_InstanceNameCount)
    {
        MemoryManager::Free(s_pInstanceNames[index]);
        s_pInstanceNames[index] = ZVStrDup(name);
        if (index >= s_InstanceNamed) s_InstanceNamed = index + 1;
    }
    return VARIABLE_USER_BASE + index;
}

int32_t Variable_FindInstanceName(const char* name)
{
    return FindIn(s_pInstanceNames, s_InstanceNamed, name);
}

int32_t Variable_FindGlobalName(const char* name)
{
    return FindIn(s_pGlobalNames, s_GlobalNamed, name);
}

int32_t Variable_FindLocalName(const char* codeName, const char* name)
{
    if (codeName == nullptr) return -1;
    for (int32_t i = 0; i < s_LocalNameListCount; ++i)
        if (s_pLocalNames[i].m_pCodeName != nullptr && std::strcmp(s_pLocalNames[i].m_pCodeName, codeName) == 0)
            return FindIn(s_pLocalNames[i].m_pNames, s_pLocalNames[i].m_Count, name);
    return -1;
}

int32_t Variable_FindNameForInstance(const ZVObjectBase* object, const char* name)
{
    if (HoldsGlobals(object) && !g_ObjectModel) return Variable_FindGlobalName(name);
    return Variable_FindInstanceName(name);
}

int32_t Variable_InstanceIdOnObject(const ZVObjectBase* object, int32_t id)
{
    if (!HoldsGlobals(object) || !g_VariableNameTables || id < VARIABLE_USER_BASE) return id;
    const int32_t index = id - VARIABLE_USER_BASE;
    if (index >= s_InstanceNamed || s_pInstanceNames[index] == nullptr) return -1;
    const int32_t slot = Variable_FindGlobalName(s_pInstanceNames[index]);
    return slot >= 0 ? VARIABLE_USER_BASE + slot : -1;
}

int32_t Variable_FindSlotForObject(const ZVObjectBase* object, const char* name)
{
    if (g_VariableNameTables)
        return HoldsGlobals(object) ? Variable_FindGlobalName(name) : Variable_FindInstanceName(name);
    int32_t id = UserVariable_Find(name);
    return id < 0 ? -1 : id - VARIABLE_USER_BASE;
}

const char* Variable_SlotNameForObject(const ZVObjectBase* object, int32_t slot)
{
    if (slot < 0 || slot > INT32_MAX - VARIABLE_USER_BASE) return kUnknownVariable;
    return Variable_GetUserName(nullptr, HoldsGlobals(object) ? TARGET_GLOBAL : TARGET_SELF, slot + VARIABLE_USER_BASE);
}

void Variable_LoadLocalNames(const VariableLocalNames* lists, int32_t count)
{
    for (int32_t i = 0; i < s_LocalNameListCount; ++i)
    {
        MemoryManager::Free(s_pLocalNames[i].m_pCodeName);
        FreeNameArray(s_pLocalNames[i].m_pNames, s_pLocalNames[i].m_Count);
    }
    MemoryManager::Free(s_pLocalNames);
    s_pLocalNames = nullptr;
    s_LocalNameListCount = 0;
    if (lists == nullptr || count <= 0) return;
    s_pLocalNames = static_cast<LocalNameList*>(
        MemoryManager::Alloc(sizeof(LocalNameList) * size_t(count), kSource, __LINE__, true));
    s_LocalNameListCount = count;
    for (int32_t i = 0; i < count; ++i)
    {
        LocalNameList& list = s_pLocalNames[i];
        list.m_pCodeName = ZVStrDup(lists[i].m_pCodeName);
        int32_t names = lists[i].m_Count > 0 ? lists[i].m_Count : 0;
        list.m_Count = names;
        list.m_pNames =
            names > 0
                ? static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * size_t(names), kSource, __LINE__, true))
                : nullptr;
        for (int32_t k = 0; k < names; ++k)
            list.m_pNames[k] = ZVStrDup(lists[i].m_pNames[k]);
    }
}

const char* Variable_GetName(const char* codeName, int32_t scope, int32_t id)
{
    if (id < VARIABLE_USER_BASE) return BuiltinVariable_GetName(id);
    return Variable_GetUserName(codeName, scope, id);
}

const char* Variable_GetUserName(const char* codeName, int32_t scope, int32_t id)
{
    int32_t slot = id - VARIABLE_USER_BASE;
    if (!g_VariableNameTables) return NameAt(s_UserNames.m_pItems, s_UserNames.m_Count, slot);
    if (slot < 0) return kUnknownVariable;
    if (scope == TARGET_GLOBAL) return NameAt(s_pGlobalNames, s_GlobalNameCount, slot);
    if (scope == TARGET_LOCAL || scope == -12)
    {
        if (codeName == nullptr) return kUnknownVariable;
        for (int32_t i = 0; i < s_LocalNameListCount; ++i)
            if (s_pLocalNames[i].m_pCodeName != nullptr && std::strcmp(s_pLocalNames[i].m_pCodeName, codeName) == 0)
                return NameAt(s_pLocalNames[i].m_pNames, s_pLocalNames[i].m_Count, slot);
        return kUnknownVariable;
    }
    if (scope == TARGET_SELF || scope == -9 || scope == -11 || scope > TARGET_INSTANCE_ID_BASE)
        return NameAt(s_pInstanceNames, s_InstanceNameCount, slot);
    return kUnknownVariable;
}

void Code_Variable_Shutdown() {}

void Variable_ResetSlotNames()
{
    FreeSlotNames(s_pGlobalNames, s_GlobalNameCount, s_GlobalNamed);
    FreeSlotNames(s_pInstanceNames, s_InstanceNameCount, s_InstanceNamed);
    Variable_LoadLocalNames(nullptr, 0);
    g_VariableNameTables = false;
}

void Variable_FreeNames()
{
    s_UserIndex.clear();
    int32_t count = s_UserNames.m_Count;
    FreeNameArray(s_UserNames.m_pItems, count);
    s_UserNames = NameList{};
    FreeSlotNames(s_pGlobalNames, s_GlobalNameCount, s_GlobalNamed);
    FreeSlotNames(s_pInstanceNames, s_InstanceNameCount, s_InstanceNamed);
    Variable_LoadLocalNames(nullptr, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Slots

bool Variable_ReadSlot(RValue* result, RValue* slot, int32_t arrayIndex)
{
    if (slot->Kind() == VALUE_ARRAY)
    {
        RefArray* record = slot->pRefArray;
        if (record != nullptr && record->pOwner == nullptr) record->pOwner = slot;
        if (arrayIndex == ARRAY_INDEX_NONE)
        {
            CopyIntoResult(result, slot);
            return true;
        }
        int32_t row = arrayIndex / ARRAY_ROW_STRIDE;
        int32_t column = arrayIndex % ARRAY_ROW_STRIDE;
        if (record != nullptr && row >= 0 && row < record->rowCount && column >= 0 &&
            column < record->pRows[row].length)
        {
            CopyIntoResult(result, &record->pRows[row].pData[column]);
            return true;
        }
        g_ArrayIndexError.set = true;
        g_ArrayIndexError.row = row;
        g_ArrayIndexError.column = column;
        g_ArrayIndexError.rowCount = record != nullptr ? record->rowCount : 0;
        g_ArrayIndexError.elementCount =
            record != nullptr && row >= 0 && row < record->rowCount ? record->pRows[row].length : -1;
        SetReal(result, 0.0);
        return false;
    }
    if (arrayIndex != ARRAY_INDEX_NONE) ZVError("trying to index a variable which is not an array");
    if (result != slot) CopyIntoResult(result, slot);
    return true;
}

void Variable_WriteSlot(RValue* slot, const RValue* value, int32_t arrayIndex)
{
    if (arrayIndex == ARRAY_INDEX_NONE)
    {
        if (slot == value) return;
        if (slot->Kind() == VALUE_ARRAY && value->Kind() == VALUE_ARRAY && value->pRefArray != nullptr &&
            value->pRefArray->pOwner == nullptr)
            value->pRefArray->pOwner = const_cast<RValue*>(value);
        // The copy is taken first: the value may live inside the array that the slot is about to let go of.
        RValue copy;
        RValue_SetUndefined(&copy);
        RValueAssign(&copy, value);
        RValue_Free(slot);
        MoveInto(slot, &copy);
        return;
    }
    if (slot->Kind() != VALUE_ARRAY)
    {
        // A negative row or column stores nothing, so the variable keeps what it held instead of becoming an
        // empty array; the failed store is recorded as the array's own store records it.
        const int32_t row = arrayIndex / ARRAY_ROW_STRIDE;
        const int32_t column = arrayIndex % ARRAY_ROW_STRIDE;
        if (row < 0 || column < 0)
        {
            g_ArrayIndexError = {true, row, column, 0, -1};
            return;
        }
        // The value may be the slot itself or an uncounted copy of it (a built-in's argument): its counted
        // copy is taken before the slot lets go of what it held, and is what the element receives.
        RValue copy;
        RValue_SetUndefined(&copy);
        RValueAssign(&copy, value);
        if (RValue_CanOwn(slot)) RValueRelease(slot);
        slot->v64 = 0;
        slot->kind = VALUE_ARRAY;
        slot->pRefArray = RefArray_Create(slot);
        RefArray_SetElement(slot, &copy, arrayIndex);
        RValue_Free(&copy);
        return;
    }
    RefArray* record = slot->pRefArray;
    if (record == nullptr)
    {
        slot->pRefArray = RefArray_Create(slot);
    }
    else if (record->pOwner != slot && record->refCount != 1)
    {
        record->refCount -= 1;
        slot->pRefArray = RefArray_Copy(record, slot);
    }
    // The slot writes into the record, so a record left without an owner takes the slot: an owner pointer
    // to the written value, often a temporary, would outlive it.
    if (slot->pRefArray->pOwner == nullptr) slot->pRefArray->pOwner = slot;
    RefArray_SetElement(slot, value, arrayIndex);
}

// ---------------------------------------------------------------------------------------------------------
// By id on one object, on the global instance and along the scope chain

bool Variable_GetValueGeneral(ZVObjectBase* instance, int32_t id, int32_t arrayIndex, RValue* result)
{
    if (id < VARIABLE_BUILTIN_LIMIT) return BuiltinVariable_Get(AsInstance(instance), id, arrayIndex, result);
    if (instance == nullptr) return false;
    RValue* cell = SlotCell(instance, id);
    if (cell != nullptr) return Variable_ReadSlot(result, cell, arrayIndex);
    return VariableMap_GetById(instance->m_pVariables, id, arrayIndex, result);
}

bool Variable_SetValueGeneral(ZVObjectBase* instance, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (id < VARIABLE_BUILTIN_LIMIT) return BuiltinVariable_Set(AsInstance(instance), id, arrayIndex, value);
    if (instance == nullptr) return false;
    RValue* cell = SlotCell(instance, id);
    if (cell != nullptr)
        Variable_WriteSlot(cell, value, arrayIndex);
    else
        VariableMap_SetById(instance->m_pVariables, id, arrayIndex, value);
    return true;
}

bool Global_SetValue(int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (GlobalInstance == nullptr) return false;
    RValue* cell = SlotCell(GlobalInstance, id);
    if (cell == nullptr)
    {
        VariableMap_SetById(GlobalInstance->m_pVariables, id, arrayIndex, value);
        return true;
    }
    uint32_t flags = cell->flags;
    bool wasUnset = cell->Kind() == VALUE_UNSET;
    Variable_WriteSlot(cell, value, arrayIndex);
    cell->flags = wasUnset ? kUnsetSlotFlags : flags;
    return true;
}

bool Global_GetValue(int32_t id, int32_t arrayIndex, RValue* result)
{
    if (GlobalInstance == nullptr) return false;
    RValue* cell = SlotCell(GlobalInstance, id);
    if (cell == nullptr) return VariableMap_GetById(GlobalInstance->m_pVariables, id, arrayIndex, result);
    bool answer = Variable_ReadSlot(result, cell, arrayIndex);
    if (result->Kind() != VALUE_UNSET) return answer;
    const char* name = Variable_GetName(nullptr, TARGET_GLOBAL, id);
    RVariable* node = VariableMap_FindByName(GlobalInstance->m_pVariables, name);
    if (node != nullptr)
    {
        CopyIntoResult(result, &node->m_Value);
        return true;
    }
    if (MakeFunctionObject(name, result)) return true;
    return answer;
}

bool ScopeChain_GetVariable(int32_t id, int32_t arrayIndex, RValue* result)
{
    if (HoldsReference(result)) RValueRelease(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNSET;
    const char* name = Variable_GetName(nullptr, -11, id);
    ZVObjectBase* holder = nullptr;
    for (ZVObjectBase* object = g_pScopeHead; object != nullptr; object = object->m_pAux)
    {
        holder = object;
        RValue* cell = ScopeCell(object, id);
        if (cell != nullptr)
        {
            Variable_ReadSlot(result, cell, arrayIndex);
            if (result->Kind() != VALUE_UNSET) break;
        }
        RVariable* node = VariableMap_FindByName(object->m_pVariables, name);
        if (node == nullptr && !HoldsGlobals(object)) node = VariableMap_FindById(object->m_pVariables, id);
        if (node != nullptr)
        {
            CopyIntoResult(result, &node->m_Value);
            if (result->Kind() != VALUE_UNSET) break;
        }
    }
    // An accessor (a built-in variable published on the namespace object) reads through its getter.
    if (JS_IsAccessorValue(result))
    {
        const RValue accessor = *result;
        RValue_SetUndefined(result);
        JS_CallGetter(holder, result, &accessor);
        return true;
    }
    if (result->Kind() == VALUE_UNSET && MakeFunctionObject(name, result)) return true;
    return result->Kind() != VALUE_UNSET;
}

bool ScopeChain_SetVariable(int32_t id, int32_t arrayIndex, const RValue* value)
{
    // A variable spelled like the runtime's own entries would replace the global object's handlers or
    // prototype, or plant a code pointer that "new" or instanceof of the global object calls: it stores nothing.
    if (JS_IsInternalName(Variable_GetName(nullptr, -11, id))) return true;
    ZVObjectBase* holder = nullptr;
    RVariable* node = nullptr;
    RValue* cell = FindOnScopeChain(id, &holder, &node);
    // A property made here is the variable's first write, as an unset slot's is: the new property's real 0
    // must not hand its empty attributes on, or the variable could never be deleted.
    bool made = false;
    if (cell == nullptr)
    {
        if (g_pScopeHead == nullptr) return false;
        cell = ScopeCell(g_pScopeHead, id);
        if (cell == nullptr)
        {
            // The global instance's map keys its own ids by the global table: a name it lacks goes in by name.
            if (g_pScopeHead == GlobalInstance)
            {
                if (!g_pScopeHead->IsExtensible()) return true;
                cell = g_pScopeHead->FindOrAddProperty(Variable_GetName(nullptr, -11, id));
                made = true;
            }
            else
            {
                VariableMap_SetById(g_pScopeHead->m_pVariables, id, arrayIndex, value);
                return !g_ArrayIndexError.set;
            }
        }
    }
    if (JS_IsAccessorValue(cell))
    {
        RValue accessor = *cell;
        JS_CallSetter(holder, value, &accessor);
        return true;
    }
    uint32_t flags = cell->flags;
    bool wasUnset = made || cell->Kind() == VALUE_UNSET;
    // An element store below the array stores nothing: the store fails, with the index error recorded.
    g_ArrayIndexError.set = false;
    Variable_WriteSlot(cell, value, arrayIndex);
    cell->flags = wasUnset ? kUnsetSlotFlags : flags;
    return !g_ArrayIndexError.set;
}

bool ScopeChain_DeleteVariable(int32_t id, int32_t arrayIndex)
{
    (void)arrayIndex;
    ZVObjectBase* holder = nullptr;
    RVariable* node = nullptr;
    RValue* cell = FindOnScopeChain(id, &holder, &node);
    if (cell == nullptr) return true;
    if ((cell->flags & FLAG_CONFIGURABLE) == 0) return false;
    if (node != nullptr)
    {
        VariableMap_Remove(holder->m_pVariables, node);
        return true;
    }
    RValue_Free(cell);
    cell->kind = VALUE_UNSET;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Targets

bool Variable_GetValueOnInstanceId(int32_t instanceId, int32_t id, int32_t arrayIndex, RValue* result)
{
    g_VariableNotFound = false;
    CInstance* instance = ChooseOnInstanceId(instanceId);
    if (instance == nullptr)
    {
        g_VariableNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, result);
}

bool Variable_GetValueOnObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result)
{
    g_VariableNotFound = false;
    CInstance* instance = ChooseOnObject(objectIndex);
    if (instance == nullptr)
    {
        g_VariableNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, result);
}

bool Variable_GetValueOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result)
{
    g_VariableNotFound = false;
    CInstance* instance = ChooseForRead(target);
    if (instance == nullptr)
    {
        g_VariableNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, result);
}

bool Variable_GetSlotOnInstanceId(int32_t instanceId, int32_t slot, int32_t arrayIndex, RValue* result)
{
    CInstance* instance = ChooseOnInstanceId(instanceId);
    if (instance == nullptr) return false;
    ReadSlotOrMap(instance, slot, arrayIndex, result);
    return true;
}

bool Variable_GetSlotOnObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* result)
{
    CInstance* instance = ChooseOnObject(objectIndex);
    if (instance == nullptr) return false;
    ReadSlotOrMap(instance, slot, arrayIndex, result);
    return true;
}

bool Variable_GetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* result)
{
    CInstance* instance = ChooseForRead(target);
    if (instance == nullptr) return false;
    ReadSlotOrMap(instance, slot, arrayIndex, result);
    return true;
}

bool Variable_SetValueOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (target < 0 && target != TARGET_ALL) return false;
    bool answer = false;
    int32_t written = ForEachWriteTarget(target, [&](CInstance* instance)
                                         { answer = Variable_SetValue(instance, id, arrayIndex, value); });
    if (written == 0)
    {
        ZVError("Unable to find any instance for object index '%d'", target);
        return false;
    }
    return answer;
}

bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value)
{
    if (target < 0 && target != TARGET_ALL) return false;
    ForEachWriteTarget(target, [&](CInstance* instance) { WriteSlotOrMap(instance, slot, arrayIndex, value); });
    return true;
}

const char* Target_GetObjectName(int32_t target)
{
    if (target == TARGET_ALL)
    {
        CInstance* instance = Run_FirstActiveInstance();
        if (instance == nullptr)
        {
            g_VariableNotFound = true;
            return kUnknownObject;
        }
        return Object_GetName(instance->m_ObjectIndex);
    }
    if (IsObjectIndex(target)) return Object_GetName(target);
    if (IsInstanceId(target))
    {
        CInstance* instance = ChooseOnInstanceId(target);
        if (instance != nullptr) return Object_GetName(instance->m_ObjectIndex);
    }
    return kUnknownObject;
}

// ---------------------------------------------------------------------------------------------------------
// The variable-flag table

void VariableFlags_Init()
{
    MemoryManager::Free(s_pVariableFlags);
    s_pVariableFlags = static_cast<uint8_t*>(MemoryManager::Alloc(VARIABLE_FLAG_TABLE_SIZE, kSource, __LINE__, true));
    s_VariableFlagsSize = VARIABLE_FLAG_TABLE_SIZE;
}

uint8_t VariableFlags_Get(int32_t id)
{
    uint32_t index = uint32_t(id - VARIABLE_USER_BASE);
    if (s_pVariableFlags == nullptr || index >= uint32_t(s_VariableFlagsSize)) return 0;
    return s_pVariableFlags[index];
}

void VariableFlags_Free()
{
    MemoryManager::Free(s_pVariableFlags);
    s_pVariableFlags = nullptr;
    s_VariableFlagsSize = 0;
}

int32_t VariableFlags_Size()
{
    return s_VariableFlagsSize;
}

// ---------------------------------------------------------------------------------------------------------
// Saved globals

namespace
{
int32_t BytesLeft(const IBuffer* buffer)
{
    int32_t left = buffer->m_Size - buffer->m_Position;
    return left > 0 ? left : 0;
}

void WriteInt(IBuffer* buffer, int32_t number)
{
    RValue value;
    SetReal(&value, number);
    buffer->Write(BUFFER_S32, &value);
}

bool ReadInt(IBuffer* buffer, double* number)
{
    RValue value;
    SetReal(&value, 0.0);
    if (buffer->Read(BUFFER_S32, &value) != 0) return false;
    *number = value.val;
    return true;
}
} // namespace

void Globals_Save(IBuffer* buffer)
{
    WriteInt(buffer, g_VariableGlobalCount);
    RValue missing;
    RValue_SetUndefined(&missing);
    for (int32_t i = 0; i < g_VariableGlobalCount; ++i)
    {
        const RValue* cell = GlobalInstance != nullptr && i < GlobalInstance->m_SlotCount && GlobalInstance->m_pSlots
                                 ? &GlobalInstance->m_pSlots[i]
                                 : &missing;
        RValue_Serialise(cell, buffer);
    }
    WriteInt(buffer, s_VariableFlagsSize);
    for (int32_t i = 0; i < s_VariableFlagsSize; ++i)
        WriteInt(buffer, s_pVariableFlags[i]);
}

bool Globals_Read(IBuffer* buffer, GlobalsStaging* staged)
{
    Globals_Discard(staged);
    double count = 0.0;
    if (!ReadInt(buffer, &count))
    {
        RunnerConsole.Output("Load game failed: the global variables are truncated\n");
        return false;
    }
    if (count != double(g_VariableGlobalCount))
    {
        staged->formatChanged = true;
        return false;
    }
    int32_t globals = g_VariableGlobalCount;
    staged->values =
        globals > 0
            ? static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(globals), kSource, __LINE__, true))
            : nullptr;
    for (int32_t i = 0; i < globals; ++i)
    {
        RValue_SetUndefined(&staged->values[i]);
        ++staged->count;
        if (!RValue_Deserialise(&staged->values[i], buffer))
        {
            RunnerConsole.Output("Load game failed: global variable %d is truncated or corrupt\n", i);
            Globals_Discard(staged);
            return false;
        }
    }
    double size = 0.0;
    if (!ReadInt(buffer, &size) || !(size >= 0.0) || size * 4.0 > double(BytesLeft(buffer)))
    {
        RunnerConsole.Output("Load game failed: the variable-flag table is truncated or corrupt\n");
        Globals_Discard(staged);
        return false;
    }
    int32_t entries = int32_t(size);
    staged->flags =
        entries > 0
            ? static_cast<uint8_t*>(MemoryManager::Alloc(size_t(entries), __FILE__, __LINE__, true))
            : nullptr;
    staged->flagCount = entries;
    for (int32_t i = 0; i < entries; ++i)
    {
        double entry = 0.0;
        if (!ReadInt(buffer, &entry))
        {
            RunnerConsole.Output("Load game failed: the variable-flag table is truncated or corrupt\n");
            Globals_Discard(staged);
            return false;
        }
        staged->flags[i] = entry != 0.0 ? 1 : 0;
    }
    staged->ready = true;
    return true;
}

namespace
{
// The least bytes one saved named global takes: an empty name's terminator and the value's kind word.
constexpr int32_t kMinNamedGlobalBytes = 1 + 4;

// The name a node of the global instance's map is saved under, null for a node that is no global of its own: a
// node keyed by anything but a user variable's id (a property of the script runtime) or holding an accessor,
// which that runtime makes again where it is needed.
const char* NamedGlobalName(const RVariable* node)
{
    if (node->m_Key.Kind() != VALUE_INT32 || node->m_Key.v32 < VARIABLE_USER_BASE) return nullptr;
    if (node->m_Value.Kind() == VALUE_OBJECT && node->m_Value.pObj != nullptr &&
        node->m_Value.pObj->m_ObjectKind == OBJECT_KIND_ACCESSOR)
        return nullptr;
    const char* name = Variable_GetName(nullptr, TARGET_GLOBAL, node->m_Key.v32);
    return name != kUnknownVariable ? name : nullptr;
}

// The staged named globals take the place of those the map holds. Each name takes the id it has in this run,
// which a run that has not met the name yet gives it now, as setting it by name would; a name that has become a
// slot's goes into the slot. They go in from the last read, so that the map walks them in the saved order; a name
// that a stream holds twice is one variable, which the later entry holds.
void ApplyNamedGlobals(GlobalsStaging* staged)
{
    std::unordered_set<int32_t> placed;
    CVariableList* map = GlobalInstance != nullptr ? GlobalInstance->m_pVariables : nullptr;
    for (RVariable* node = map != nullptr ? map->m_pOrder : nullptr; node != nullptr;)
    {
        RVariable* next = node->m_pOrderNext;
        if (NamedGlobalName(node) != nullptr) VariableMap_Remove(map, node);
        node = next;
    }
    for (int32_t i = staged->namedCount - 1; i >= 0; --i)
    {
        RValue* value = &staged->namedValues[i];
        const int32_t id = g_VariableNameTables ? -1 : UserVariable_FindOrAdd(staged->namedNames[i]);
        RValue* cell = id >= 0 && map != nullptr ? SlotCell(GlobalInstance, id) : nullptr;
        if (id >= 0 && !placed.insert(id).second)
        {
            RValue_Free(value);
            MemoryManager::Free(staged->namedNames[i]);
            continue;
        }
        if (cell != nullptr)
        {
            const uint32_t flags =
                cell->Kind() == VALUE_UNSET && value->Kind() != VALUE_UNSET ? kUnsetSlotFlags : cell->flags;
            RValue_Free(cell);
            MoveInto(cell, value);
            cell->flags = flags;
        }
        else if (id >= 0 && map != nullptr)
        {
            RVariable* node = VariableMap_NewIdNode(id);
            node->m_Hash = uint32_t(id);
            MoveInto(&node->m_Value, value);
            VariableMap_Insert(map, node);
        }
        else
        {
            RunnerConsole.Output("WARNING: Load game failed to find variable \"%s\"\n", staged->namedNames[i]);
            RValue_Free(value);
        }
        MemoryManager::Free(staged->namedNames[i]);
    }
    MemoryManager::Free(staged->namedNames);
    MemoryManager::Free(staged->namedValues);
    staged->namedNames = nullptr;
    staged->namedValues = nullptr;
    staged->namedCount = 0;
}
} // namespace

int32_t Globals_NamedCount()
{
    const CVariableList* map = GlobalInstance != nullptr ? GlobalInstance->m_pVariables : nullptr;
    int32_t count = 0;
    for (const RVariable* node = map != nullptr ? map->m_pOrder : nullptr; node != nullptr; node = node->m_pOrderNext)
        count += NamedGlobalName(node) != nullptr ? 1 : 0;
    return count;
}

void Globals_SaveNamed(IBuffer* buffer)
{
    WriteInt(buffer, Globals_NamedCount());
    const CVariableList* map = GlobalInstance != nullptr ? GlobalInstance->m_pVariables : nullptr;
    for (const RVariable* node = map != nullptr ? map->m_pOrder : nullptr; node != nullptr; node = node->m_pOrderNext)
    {
        const char* name = NamedGlobalName(node);
        if (name == nullptr) continue;
        buffer->WriteString(name);
        RValue_Serialise(&node->m_Value, buffer);
    }
}

bool Globals_ReadNamed(IBuffer* buffer, GlobalsStaging* staged)
{
    double count = 0.0;
    if (!ReadInt(buffer, &count) || !(count >= 0.0) || count * kMinNamedGlobalBytes > double(BytesLeft(buffer)))
    {
        RunnerConsole.Output("Load game failed: the named global variables are truncated or corrupt\n");
        return false;
    }
    const int32_t entries = int32_t(count);
    if (entries > 0)
    {
        staged->namedNames =
            static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * size_t(entries), kSource, __LINE__, true));
        staged->namedValues =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(entries), kSource, __LINE__, true));
    }
    staged->namedRead = true;
    for (int32_t i = 0; i < entries; ++i)
    {
        char* name = buffer->ReadString();
        if (name == nullptr)
        {
            RunnerConsole.Output("Load game failed: named global variable %d has no name\n", i);
            return false;
        }
        staged->namedNames[i] = name;
        RValue_SetUndefined(&staged->namedValues[i]);
        ++staged->namedCount;
        if (!RValue_Deserialise(&staged->namedValues[i], buffer))
        {
            RunnerConsole.Output("Load game failed: global variable \"%s\" is truncated or corrupt\n", name);
            return false;
        }
    }
    return true;
}

void Globals_Apply(GlobalsStaging* staged)
{
    if (!staged->ready) return;
    for (int32_t i = 0; i < staged->count; ++i)
    {
        if (GlobalInstance == nullptr || GlobalInstance->m_pSlots == nullptr || i >= GlobalInstance->m_SlotCount)
        {
            RValue_Free(&staged->values[i]);
            continue;
        }
        RValue* cell = &GlobalInstance->m_pSlots[i];
        // A value loaded into a global that this run never set is its first write, as Global_SetValue makes
        // it: the unset slot's flags would leave it read-only and undeletable.
        const bool firstWrite = cell->Kind() == VALUE_UNSET && staged->values[i].Kind() != VALUE_UNSET;
        uint32_t keptFlags = firstWrite ? kUnsetSlotFlags : cell->flags;
        RValue_Free(cell);
        MoveInto(cell, &staged->values[i]);
        cell->flags = keptFlags;
    }
    MemoryManager::Free(staged->values);
    MemoryManager::Free(s_pVariableFlags);
    s_pVariableFlags = staged->flags;
    s_VariableFlagsSize = staged->flagCount;
    // A stream written before the named globals were saved holds none: the map keeps what it holds.
    if (staged->namedRead) ApplyNamedGlobals(staged);
    *staged = GlobalsStaging{};
}

void Globals_Discard(GlobalsStaging* staged)
{
    for (int32_t i = 0; i < staged->count; ++i)
        RValue_Free(&staged->values[i]);
    MemoryManager::Free(staged->values);
    MemoryManager::Free(staged->flags);
    for (int32_t i = 0; i < staged->namedCount; ++i)
    {
        MemoryManager::Free(staged->namedNames[i]);
        RValue_Free(&staged->namedValues[i]);
    }
    MemoryManager::Free(staged->namedNames);
    MemoryManager::Free(staged->namedValues);
    *staged = GlobalsStaging{};
}

bool Globals_Load(IBuffer* buffer)
{
    GlobalsStaging staged;
    if (!Globals_Read(buffer, &staged))
    {
        if (staged.formatChanged) ZVError("Save game format has changed");
        return false;
    }
    Globals_Apply(&staged);
    return true;
}
