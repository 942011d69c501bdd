// How deep compiled scripts run inside one another.
#pragma once

#include <cstdint>

// Compiled scripts running inside one another, run by index or called directly by the game's code: each nests
// native frames, so a script that calls itself without end is stopped with the fatal error "Stack overflow..."
// instead of running out of stack, and no compiled script starts until the scripts then open have returned.
// A scope that is not entered runs nothing. Bytecode runs have the interpreter's own limit.
constexpr int32_t SCRIPT_NESTING_LIMIT = 1000;
extern int32_t g_ScriptNesting;
extern bool g_ScriptOverflowed;
// Reports the overflow, once until the scripts open then have returned.
void Code_RefuseNestedScript();

class ScriptNestingScope
{
public:
    ScriptNestingScope() : m_Entered(!g_ScriptOverflowed && g_ScriptNesting < SCRIPT_NESTING_LIMIT)
    {
        if (m_Entered) [[likely]]
            ++g_ScriptNesting;
        else
            Code_RefuseNestedScript();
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
