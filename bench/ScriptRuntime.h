// The script-object runtime started once for a benchmark, and the measure of a built-in that makes a script
// object of one text: each object is reachable from nothing, and a collection gives it back outside the
// measured time.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Runtime.h"

#include <benchmark/benchmark.h>

#include <string>

inline void ScriptRuntime_Start()
{
    static const bool started = [] {
        g_ObjectModel = true;
        GlobalInstance_Create(4, 4);
        if (g_FunctionCount == 0) JS_RegisterVMHooks();
        JS_InitGlobalObjects();
        return true;
    }();
    (void)started;
}

inline void ScriptRuntime_MeasureMaking(benchmark::State& state, TRoutine make, const std::string& source)
{
    ScriptRuntime_Start();
    RValue text;
    RValue_SetUndefined(&text);
    ZVCreateString(&text, source.c_str());
    for (auto _ : state)
    {
        RValue result;
        RValue_SetUndefined(&result);
        make(&result, nullptr, nullptr, 1, &text);
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        ZVObject_Collect();
        state.ResumeTiming();
    }
    RValueRelease(&text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
