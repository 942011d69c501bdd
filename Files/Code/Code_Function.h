// The table of built-in functions: registration by name, lookup, the call helper of compiled code, and the
// argument getters through which every built-in reads its arguments.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

class CInstance;

// Arguments are bitwise copies that count no references: a built-in reads them and never releases them.
using TRoutine = void (*)(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

constexpr int32_t FUNCTION_NAME_SIZE = 64;
constexpr int32_t FUNCTION_TABLE_GROWTH = 500;
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;
constexpr int32_t FUNCTION_ID_SCRIPT_EXECUTE = 499999;

struct BuiltinFunctionEntry
{
    char m_Name[FUNCTION_NAME_SIZE];
    TRoutine m_pFunction;
    int32_t m_ArgumentCount; // -1 for any number
    uint8_t m_Flag;
    int32_t m_Unused; // -1
};

extern BuiltinFunctionEntry* g_pFunctions;
extern int32_t g_FunctionCount;
extern int32_t g_FunctionCapacity;
// The entry of the built-in being called; argument errors name it.
extern BuiltinFunctionEntry* g_pCurrentFunction;

// Returns the number of entries after adding. A name of 64 bytes or more is cut to 63.
int32_t Function_Add(const char* name, TRoutine function, int32_t argumentCount, bool flag);
void Function_GetEntry(int32_t index, const char** name, TRoutine* function, int32_t* argumentCount, int32_t* flag);
void Function_Replace(const char* name, TRoutine function);
// Scripts (100000 + index) and extension functions (500000 + index) shadow built-ins of the same name.
bool Code_Function_Find(const char* name, int32_t* id);
void Function_Free();

RValue* ZVCallBuiltin(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount, int32_t index,
                      RValue** arguments);

double ZVGetReal(RValue* arguments, int32_t i);
float ZVGetFloat(RValue* arguments, int32_t i);
int32_t ZVGetInt32(RValue* arguments, int32_t i);
uint32_t ZVGetUint32(RValue* arguments, int32_t i);
int64_t ZVGetInt64(RValue* arguments, int32_t i);
bool ZVGetBool(RValue* arguments, int32_t i);
intptr_t ZVGetPtrOrInt(RValue* arguments, int32_t i);
const char* ZVGetString(RValue* arguments, int32_t i);
