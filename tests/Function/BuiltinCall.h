// Calls the general built-ins by name, as compiled code does through the table, with hand-built values.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Function/FunctionServices.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace BuiltinCall
{

// Registers the groups once per test executable.
inline void Register()
{
    static const bool done = [] {
        Function_Math_Init();
        Function_Misc_Init();
        Function_Data_Structures_Init();
        return true;
    }();
    (void)done;
}

// A result that releases itself.
struct Result
{
    RValue v;
    Result() { RValue_SetUndefined(&v); }
    ~Result() { RValueRelease(&v); }
    Result(Result&& other) noexcept : v(other.v) { RValue_SetUndefined(&other.v); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    double Real() const { return v.val; }
    std::string Text() const
    {
        const char* t = RValueStringPtr(&v);
        return t != nullptr ? t : "";
    }
    bool Undefined() const { return v.kind == VALUE_UNDEFINED; }
};

// Arguments are borrowed: the caller keeps them alive and releases them.
inline Result Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
{
    Register();
    // The table itself, not the name lookup of compiled code, which may answer a script or the runner's
    // own form of script_execute.
    int32_t id = -1;
    for (int32_t i = 0; i < g_FunctionCount && id < 0; ++i)
        if (std::string(g_pFunctions[i].m_Name) == name) id = i;
    Result result;
    if (id < 0)
    {
        ADD_FAILURE() << "no built-in " << name;
        return result;
    }
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result.v, self, self, int32_t(args.size()), args.data());
    return result;
}

inline RValue R(double d)
{
    return Fixture::Real(d);
}

// A string argument that frees itself.
struct Str
{
    RValue v;
    explicit Str(const char* text) : v(Fixture::String(text)) {}
    ~Str() { RValueRelease(&v); }
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;
    operator RValue() const { return v; }
};

} // namespace BuiltinCall
