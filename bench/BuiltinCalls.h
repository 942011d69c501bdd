// Built-ins reached by name, as the benchmarks that call them straight need them.
#pragma once

#include "Files/Base/Code_Function.h"

namespace Bench
{

// The built-in's routine, or null when no built-in has the name (scripts and extension functions are not
// built-ins).
inline TRoutine Builtin(const char* name)
{
    int32_t id = -1;
    return Code_Function_Find(name, &id) && id >= 0 && id < g_FunctionCount ? g_pFunctions[id].m_pFunction : nullptr;
}

inline RValue Real(double d)
{
    return ZVReal(d);
}

} // namespace Bench
