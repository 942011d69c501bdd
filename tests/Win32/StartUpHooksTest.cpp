#include "Files/VM/VM_Exec.h"
#include "Files/javascript/JS_Machine.h"
#include "Win32/StartUp.h"

#include <gtest/gtest.h>

namespace
{
// The script-object runtime reaches the bytecode machine above it through the hook that start-up sets.
TEST(StartUpHooks, TheScriptObjectRuntimeReachesTheRunningMachine)
{
    Run_InstallBaseHooks();
    EXPECT_EQ(g_JSMachineHooks.ExecuteCode, &VM_ExecuteCode);
    VMMachine* const savedMachine = VM_CurrentMachine;
    const int32_t savedLocals = g_VMMaxLocals;
    VMMachine machine;
    VM_CurrentMachine = &machine;
    g_VMMaxLocals = 7;
    EXPECT_EQ(JS_RunningMachine(), &machine);
    EXPECT_EQ(JS_MachineMaxLocals(), 7);
    VM_CurrentMachine = savedMachine;
    g_VMMaxLocals = savedLocals;
    EXPECT_EQ(JS_RunningMachine(), savedMachine);
}
} // namespace
