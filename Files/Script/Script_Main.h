// The script table read from the SCPT chunk: finding scripts by name and running one by index.
#pragma once

#include "Files/Base/RValue.h"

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

// Compiled scripts running inside one another, run by index or called directly by the game's code: each nests
// native frames, so a script that calls itself without end is stopped with the fatal error "Stack overflow..."
// instead of running out of stack, and no compiled script starts until the scripts then open have returned.
// A scope that is not entered runs nothing. Bytecode runs have the interpreter's own limit.
constexpr int32_t SCRIPT_NESTING_LIMIT = 1000;
extern int32_t g_ScriptNesting;
extern bool g_ScriptOverflowed;
// Reports the overflow, once until the scripts open then have returned.
void Script_RefuseNested();

class ScriptNestingScope
{
public:
    ScriptNestingScope() : m_Entered(!g_ScriptOverflowed && g_ScriptNesting < SCRIPT_NESTING_LIMIT)
    {
        if (m_Entered) [[likely]]
            ++g_ScriptNesting;
        else
            Script_RefuseNested();
    }
    ~ScriptNestingScope()
    {
        if (m_Entered && --g_ScriptNesting == 0) g_ScriptOverflowed = false;
    }
    ScriptNestingScope(const ScriptNestingScope&) = delete;
    ScriptNestingScope& operator=(const ScriptNestingScope&) = delete;
    bool Entered() const { return m_Entered; }

private:
    bool m_Entered;
};

int32_t Script_Count();
bool Script_Exists(int32_t index);
const char* Script_GetName(int32_t index); // "<undefined>" for a missing index
int32_t Script_Find(const char* name);     // the first filled index with that name, -1 when none
CScript* Script_GetData(int32_t index);

// Script_Free deletes the scripts, their name copies and both tables (the SCPT reset); Script_Clear is the same.
void Script_Free();
void Script_Clear();
void Script_Shutdown();
