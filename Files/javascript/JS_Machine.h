// The bytecode machine as the script-object runtime reaches it. The machine sits in a tier above the runtime
// and runs the runtime's objects, so the runtime calls it through one hook, set once at start-up
// (Run_InstallBaseHooks) as the base tier's hooks are. The running machines' frames, try blocks and stacks are
// read in the machine's own layout (Files/Code/Code_MachineState.h).
#pragma once

#include <cstdint>

class CCode;
class CInstance;
class ZVObjectBase;
struct RValue;
struct VMMachine;

struct JSMachineHooks
{
    // Runs a code entry to its end (VM_ExecuteCode); unset: nothing runs and the result is left as it is.
    void (*ExecuteCode)(CCode* code, CInstance* self, CInstance* other, RValue* result, ZVObjectBase* locals,
                        int32_t argumentCount, RValue* arguments, int32_t flags, ZVObjectBase* initialObject);
    // The innermost running machine (VM_CurrentMachine); unset: none runs.
    VMMachine* (*CurrentMachine)();
    // The largest locals object a code entry needs (g_VMMaxLocals); unset: 0, as before any code is loaded.
    int32_t (*MaxLocals)();
};
extern JSMachineHooks g_JSMachineHooks;

inline VMMachine* JS_RunningMachine()
{
    return g_JSMachineHooks.CurrentMachine != nullptr ? g_JSMachineHooks.CurrentMachine() : nullptr;
}

inline int32_t JS_MachineMaxLocals()
{
    return g_JSMachineHooks.MaxLocals != nullptr ? g_JSMachineHooks.MaxLocals() : 0;
}
