// The script table read from the SCPT chunk: finding scripts by name and running one by index.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Code/Code_ScriptNesting.h"

#include <cstdint>

class CInstance;
class CScript;

// The arguments handed to Script_Execute, which consumes them (each becomes undefined).
struct ScriptArguments
{
    int32_t count;
    RValue* pValues;
};

// The SCPT chunk reader; a chunk that does not fit the container is reported as corrupt game data.
bool Script_Load(uint8_t* data, uint32_t size, uint8_t* container);
bool Script_Prepare();
bool Script_Execute(int32_t index, CInstance* self, CInstance* other, int32_t argumentCount, RValue* result,
                    ScriptArguments* arguments);

// A run that failed while errors were held back (a debugger's watch evaluation) leaves its error,
// "In script <name>:\n<message>", pending until the built-in that called the script reports it once,
// non-fatally. A run that fails inside another failing run keeps the first error.
void Script_ReportPendingError();

int32_t Script_Count();
bool Script_Exists(int32_t index);
const char* Script_GetName(int32_t index); // "<undefined>" for a missing index
int32_t Script_Find(const char* name);     // the first filled index with that name, -1 when none
CScript* Script_GetData(int32_t index);

// Script_Free deletes the scripts, their name copies and both tables (the SCPT reset); Script_Clear is the same.
void Script_Free();
void Script_Clear();
void Script_Shutdown();
