// The built-in variable table: registration in a fixed array, lookup by name and the calls by id.
#include "Files/Variable/BuiltinVariable.h"

#include "Files/Code/Code_Variable.h"
#include "Files/IO/MessageBox.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Keeps the built-in variables in one fixed array and sends reads and writes to the function
// pointers stored there. Registration appends an entry, so the order of the Add calls decides the
// id of each variable. A caller turns a name into an id with the lookup and then uses that id for
// reading and writing. The count separates used entries from free ones and bounds lookups and
// calls alike.
BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX] = {};
int32_t g_BuiltinVariableCount = 0;

void BuiltinVariable_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter)
{
    if (g_BuiltinVariableCount >= BUILTIN_VARIABLE_MAX)
    {
        ShowMessageBox("INTERNAL ERROR: Adding too many variables");
        return;
    }
    BuiltinVariableEntry& entry = g_BuiltinVariables[g_BuiltinVariableCount];
    MemoryManager::Free(entry.m_pName);
    entry.m_pName = ZVStrDup(name);
    entry.m_pGetter = getter;
    entry.m_pSetter = setter;
    // Follows the setter, so the one test of m_Settable in BuiltinVariable_Set also keeps a null
    // setter from being called.
    entry.m_Settable = setter != nullptr ? 1 : 0;
    g_BuiltinVariableCount += 1;
}

int32_t BuiltinVariable_Find(const char* name)
{
    if (name == nullptr) return -1;
    // The scan runs upward, so a name registered twice resolves to its lower id.
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        if (g_BuiltinVariables[i].m_pName != nullptr && std::strcmp(g_BuiltinVariables[i].m_pName, name) == 0) return i;
    return -1;
}

const char* BuiltinVariable_GetName(int32_t index)
{
    if (index < 0 || index >= g_BuiltinVariableCount || g_BuiltinVariables[index].m_pName == nullptr)
        return "<unknown built-in variable>";
    return g_BuiltinVariables[index].m_pName;
}

// Neither frees names nor resets the count, so a table that was filled before has to go through
// BuiltinVariables_Clear first.
void BuiltinVariables_Init()
{
    std::memset(g_BuiltinVariables, 0, sizeof(g_BuiltinVariables));
    BuiltinVariables_AddInstance();
    BuiltinVariables_AddGlobal();
}

void BuiltinVariables_Clear()
{
    for (BuiltinVariableEntry& entry : g_BuiltinVariables)
    {
        MemoryManager::Free(entry.m_pName);
        entry.m_pName = nullptr;
    }
    std::memset(g_BuiltinVariables, 0, sizeof(g_BuiltinVariables));
    g_BuiltinVariableCount = 0;
    VariableFlags_Free();
}

bool BuiltinVariable_Get(CInstance* instance, int32_t id, int32_t arrayIndex, RValue* result)
{
    // An id outside the table (a stale or corrupt id) must not call through an empty entry.
    if (id < 0 || id >= g_BuiltinVariableCount || g_BuiltinVariables[id].m_pGetter == nullptr) return false;
    return g_BuiltinVariables[id].m_pGetter(instance, arrayIndex, result);
}

bool BuiltinVariable_Set(CInstance* instance, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (id < 0 || id >= g_BuiltinVariableCount || g_BuiltinVariables[id].m_Settable == 0) return false;
    return g_BuiltinVariables[id].m_pSetter(instance, arrayIndex, value);
}
