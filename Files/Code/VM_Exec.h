// The bytecode interpreter's entry and the machine globals that other code reads and sets around a run.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

class CCode;
class CInstance;

// The argument block of the running code; the argument built-in variables read it.
extern RValue* VM_Arguments;
extern int32_t VM_ArgumentCount;

// Set from the game header (info bit 0x8000): the script-object features are on.
extern bool g_ObjectModel;

// Runs one code entry to its end; the result receives the value left on top of the stack. Flags bit 0 makes
// self the current global scope for the run.
void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, ZVObjectBase* locals,
                    int32_t argumentCount, RValue* arguments, int32_t flags, ZVObjectBase* initialObject);
