// Calls the drawing built-ins through the table by name, as compiled code does, with hand-built values.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Function_Graphics.h"
#include "tests/fixtures/ErrorReport.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace GraphicsCall
{

// The first id of the drawing built-ins in this executable's table.
inline int32_t FirstId()
{
    static const int32_t first = [] {
        const int32_t before = g_FunctionCount;
        Graphics_InitFunctions();
        return before;
    }();
    return first;
}

inline int32_t Find(const char* name)
{
    for (int32_t i = FirstId(); i < g_FunctionCount; ++i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) return i;
    return -1;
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
    bool Undefined() const { return v.Kind() == VALUE_UNDEFINED; }
    // The reals of a one-row array result.
    std::vector<double> Reals() const
    {
        std::vector<double> out;
        if (v.Kind() != VALUE_ARRAY || v.pRefArray == nullptr || v.pRefArray->rowCount < 1) return out;
        const RefArrayRow& row = v.pRefArray->pRows[0];
        for (int32_t i = 0; i < row.length; ++i)
            out.push_back(row.pData[i].val);
        return out;
    }
};

// Arguments are borrowed. The array holds exactly the arguments passed, so that a read past them shows
// under the address sanitizer.
inline Result Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
{
    Result result;
    const int32_t id = Find(name);
    if (id < 0)
    {
        ADD_FAILURE() << "no built-in " << name;
        return result;
    }
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result.v, self, self, int32_t(args.size()), args.empty() ? nullptr : args.data());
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

// Runtime errors are recorded, never shown in a dialog.
class ErrorLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_HeadlessNoDialogs = true;
        Clear();
    }
    static void Clear() { Fixture::ForgetLastError(); }
    static std::string LastError() { return Fixture::LastError(); }
    static ::testing::AssertionResult Reported(const std::string& message) { return Fixture::Reported(message); }
};

} // namespace GraphicsCall
