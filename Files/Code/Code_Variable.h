// Variables by id: the name tables, reads and writes on objects, on the global instance, along the scope
// chain and on the targets of qualified accesses, the slot access with its array index, and global saves.
#pragma once

#include "Files/Base/Code_Targets.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue.h"

#include <cstdint>

class IBuffer;

// The array index of an access that has none.
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;
// Ids below this are built-in variables; user variable ids start at VARIABLE_USER_BASE (slot = id - base).
constexpr int32_t VARIABLE_BUILTIN_LIMIT = 10000;
constexpr int32_t VARIABLE_USER_BASE = 100000;
constexpr int32_t VARIABLE_FLAG_TABLE_SIZE = 10000;

// The object that holds the global variables and heads the scope chain (linked through m_pAux).
extern ZVObjectBase* GlobalInstance;
// The first object of the scope chain that the interpreter's global accesses walk.
extern ZVObjectBase* g_pScopeHead;
// Global slots saved and loaded.
extern int32_t g_VariableGlobalCount;
// Set by a read on a target that finds no instance; cleared when such a read starts.
extern bool g_VariableNotFound;
// The name form of bytecode version 15 and later: global and instance name tables instead of the user list.
extern bool g_VariableNameTables;

struct VariableLocalNames
{
    const char* m_pCodeName;
    int32_t m_Count;
    const char* const* m_pNames;
};

// Made by the loader from the object pool with the larger of the two counts of the link record, every slot
// unset; it heads the scope chain. Free releases it at the end of a pass.
void GlobalInstance_Create(int32_t globalCount, int32_t instanceCount);
void GlobalInstance_Free();

// Names and ids.
int32_t UserVariable_FindOrAdd(const char* name);
int32_t UserVariable_Find(const char* name);
int32_t UserVariable_Count();
int32_t Variable_FindOrAddBuiltinOrUser(const char* name);
void Variable_AllocNameTables(int32_t globalCount, int32_t instanceCount);
int32_t Variable_SetName(const char* name, int32_t scope, int32_t index);
// The size of the global-name or instance-name table (scope TARGET_GLOBAL or TARGET_SELF), 0 for a game that
// keeps one list of names; entry k of it, null when the slot has no name.
int32_t Variable_NameTableSize(int32_t scope);
const char* Variable_NameTableEntry(int32_t scope, int32_t index);
int32_t Variable_FindInstanceName(const char* name);
int32_t Variable_FindGlobalName(const char* name);
// The local slot of that name in the code entry of that name, -1 when the entry names none.
int32_t Variable_FindLocalName(const char* codeName, const char* name);
int32_t Variable_FindNameForInstance(const ZVObjectBase* object, const char* name);
// The id under which an object holds an instance variable's slot: the id itself, except on the global instance
// (whose slots are the global variables) where it is the global variable of the same name, or -1 when there is
// none.
int32_t Variable_InstanceIdOnObject(const ZVObjectBase* object, int32_t id);
// The slot that holds the variable of that name in the object (a global name in the global instance, an
// instance name elsewhere), -1 when the name is no variable.
int32_t Variable_FindSlotForObject(const ZVObjectBase* object, const char* name);
// The name of the variable that slot i of the object holds, by the same tables (a global name in the global
// instance, an instance name elsewhere).
const char* Variable_SlotNameForObject(const ZVObjectBase* object, int32_t slot);
void Variable_LoadLocalNames(const VariableLocalNames* lists, int32_t count);
const char* Variable_GetName(const char* codeName, int32_t scope, int32_t id);
const char* Variable_GetUserName(const char* codeName, int32_t scope, int32_t id);
void Code_Variable_Shutdown();
// Empties every name table (end of a pass of the restart loop).
void Variable_FreeNames();
// Drops the slot and local name tables of the game loaded before and goes back to the one list of names, as a
// container without a variable chunk asks; the list itself lives on.
void Variable_ResetSlotNames();

// Reads and writes by id on one object; true on success. The compiled game makes these calls at every
// variable access, so the plain case (a number in a slot, no index, nothing to count or release) is inline.
bool Variable_GetValueGeneral(ZVObjectBase* instance, int32_t id, int32_t arrayIndex, RValue* result);
bool Variable_SetValueGeneral(ZVObjectBase* instance, int32_t id, int32_t arrayIndex, const RValue* value);

inline bool Variable_HoldsReference(uint32_t kind)
{
    return (kind & KIND_MASK) - VALUE_STRING <= VALUE_ARRAY - VALUE_STRING;
}

inline bool Variable_GetValue(ZVObjectBase* instance, int32_t id, int32_t arrayIndex, RValue* result)
{
    uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    // A positive slot count always comes with a slot array; ids below the user base give huge slots.
    if (arrayIndex == ARRAY_INDEX_NONE && instance != nullptr && slot < uint32_t(instance->m_SlotCount))
    {
        const RValue* cell = &instance->m_pSlots[slot];
        // Two unmarked reals pass one test of the whole kind words. Otherwise a value that holds nothing to
        // count or own is copied as it stands; an owned pointer must not be copied with its ownership.
        if (__builtin_expect((cell->kind | result->kind) == VALUE_REAL, 1))
        {
            // Member by member, so a caller that reads the number straight back gets it from a register.
            result->val = cell->val;
            result->flags = cell->flags;
            result->kind = VALUE_REAL;
            return true;
        }
        if (!RValue_IsCounted(cell->kind) && !RValue_IsCounted(result->kind))
        {
            *result = *cell;
            return true;
        }
    }
    return Variable_GetValueGeneral(instance, id, arrayIndex, result);
}

inline bool Variable_SetValue(ZVObjectBase* instance, int32_t id, int32_t arrayIndex, const RValue* value)
{
    uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    if (arrayIndex == ARRAY_INDEX_NONE && instance != nullptr && slot < uint32_t(instance->m_SlotCount))
    {
        RValue* cell = &instance->m_pSlots[slot];
        if (__builtin_expect((cell->kind | value->kind) == VALUE_REAL, 1))
        {
            *cell = *value;
            return true;
        }
        uint32_t kind = value->kind & KIND_MASK;
        bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
        bool cellOwns = Variable_HoldsReference(cell->kind) ||
                        ((cell->kind & KIND_MASK) == VALUE_PTR && (cell->flags & FLAG_OWNS_PTR) != 0);
        if (number && !cellOwns)
        {
            *cell = *value;
            return true;
        }
    }
    return Variable_SetValueGeneral(instance, id, arrayIndex, value);
}
bool Global_GetValue(int32_t id, int32_t arrayIndex, RValue* result);
bool Global_SetValue(int32_t id, int32_t arrayIndex, const RValue* value);
bool ScopeChain_GetVariable(int32_t id, int32_t arrayIndex, RValue* result);
bool ScopeChain_SetVariable(int32_t id, int32_t arrayIndex, const RValue* value);
bool ScopeChain_DeleteVariable(int32_t id, int32_t arrayIndex);

// One value cell with the array index of the access.
bool Variable_ReadSlot(RValue* result, RValue* slot, int32_t arrayIndex);
void Variable_WriteSlot(RValue* slot, const RValue* value, int32_t arrayIndex);

// Targets: -3 all, 0 to 99999 an object, 100000 and up an instance id.
bool Variable_GetValueOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result);
bool Variable_GetValueOnInstanceId(int32_t instanceId, int32_t id, int32_t arrayIndex, RValue* result);
bool Variable_GetValueOnObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result);
bool Variable_GetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* result);
bool Variable_GetSlotOnInstanceId(int32_t instanceId, int32_t slot, int32_t arrayIndex, RValue* result);
bool Variable_GetSlotOnObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* result);
bool Variable_SetValueOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);
bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value);
const char* Target_GetObjectName(int32_t target);

// The variable-flag table: 1 makes the interpreter treat an unscoped user variable as global.
void VariableFlags_Init();
uint8_t VariableFlags_Get(int32_t id);
void VariableFlags_Free();
int32_t VariableFlags_Size();

void Globals_Save(IBuffer* buffer);
// False when the stream is short or corrupt; "Save game format has changed" goes through ZVError.
bool Globals_Load(IBuffer* buffer);

// The saved globals read but not yet applied, so that a later block of a saved game can still refuse
// the whole load.
struct GlobalsStaging
{
    RValue* values = nullptr;
    int32_t count = 0;
    uint8_t* flags = nullptr;
    int32_t flagCount = 0;
    bool ready = false;
    bool formatChanged = false; // the stream was saved with another global count
    // The globals of the global instance's map, by name, when the stream holds them.
    char** namedNames = nullptr;
    RValue* namedValues = nullptr;
    int32_t namedCount = 0;
    bool namedRead = false;
};
// False, reporting nothing for a changed format, when the block cannot be applied.
bool Globals_Read(IBuffer* buffer, GlobalsStaging* staged);
// Moves a complete staging into the global slots and the variable-flag table, emptying it.
void Globals_Apply(GlobalsStaging* staged);
void Globals_Discard(GlobalsStaging* staged);
// The globals that live in the global instance's map rather than its slots: those of a name that no compiled
// code uses, given an id past the slots when the game sets it by name. They are written by name (the id is only
// where the name fell in this run's list of names), as the count and then each name and value.
void Globals_SaveNamed(IBuffer* buffer);
int32_t Globals_NamedCount();
// Stages them, to be applied with the rest by Globals_Apply, which then puts them in place of those the map
// holds; false, with a line on the runner console, when the block is short or corrupt.
bool Globals_ReadNamed(IBuffer* buffer, GlobalsStaging* staged);
