// The table of built-in variables: a fixed array of at most 500 entries whose index is the variable's id,
// each with a getter and, for a writable variable, a setter.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

class CInstance;

// The instance may be null (the interpreter's direct reads); globals ignore it. The array index is the
// index written in the code or ARRAY_INDEX_NONE.
using BuiltinVariableGetter = bool (*)(CInstance* instance, int32_t arrayIndex, RValue* result);
using BuiltinVariableSetter = bool (*)(CInstance* instance, int32_t arrayIndex, const RValue* value);

struct BuiltinVariableEntry
{
    char* m_pName;
    BuiltinVariableGetter m_pGetter;
    BuiltinVariableSetter m_pSetter;
    uint8_t m_Settable; // 1 exactly when a setter was registered
};

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;

extern BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
extern int32_t g_BuiltinVariableCount;

void BuiltinVariable_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
int32_t BuiltinVariable_Find(const char* name);
// "<unknown built-in variable>" outside 0 to count - 1.
const char* BuiltinVariable_GetName(int32_t index);
void BuiltinVariables_Init();
void BuiltinVariables_Clear();
void BuiltinVariables_AddInstance();
void BuiltinVariables_AddGlobal();

// Calls of the entry of an id below the count: the getter's answer; the setter's, or false when read-only.
bool BuiltinVariable_Get(CInstance* instance, int32_t id, int32_t arrayIndex, RValue* result);
bool BuiltinVariable_Set(CInstance* instance, int32_t id, int32_t arrayIndex, const RValue* value);
