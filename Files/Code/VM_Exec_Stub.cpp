// Stand-in until the bytecode interpreter lands: the machine globals, and a run that says it cannot run.
#include "Files/Code/VM_Exec.h"

#include "Platform/Console.h"

RValue* VM_Arguments = nullptr;
int32_t VM_ArgumentCount = 0;
bool g_ObjectModel = false;

void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, ZVObjectBase* locals,
                    int32_t argumentCount, RValue* arguments, int32_t flags, ZVObjectBase* initialObject)
{
    static bool s_Reported = false;
    if (!s_Reported)
    {
        s_Reported = true;
        RunnerConsole.Output("Bytecode cannot run: this runner has no bytecode interpreter yet\n");
    }
}
