// The bytecode interpreter: the machine that runs a code entry's bytecode on a value stack of its own, its
// entry, its error routine and the machine globals that other code reads and sets around a run.
#pragma once

#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_MachineState.h"
#include "Files/Code/Code_Main.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

class CCode;
class CInstance;
class VMBuffer;
struct WithIterator;

// Lists every code entry's bytecode before it runs.
extern bool g_VMListing;
// Instructions that runs may still execute before they stop with an error; -1 for no limit. Watch
// evaluation and fuzzing bound their runs with it.
extern int64_t g_VMStepBudget;
// The plain loop runs the commonest instructions on a quicker path of the same results; off, every
// instruction goes through the general handlers (for comparing the two).
extern bool g_VMQuickPath;
// The largest locals object a code entry needs (VARI header of the new form).
extern int32_t g_VMMaxLocals;

// The innermost running machine, or none.
extern VMMachine* VM_CurrentMachine;
// Where the innermost machine stands, for the error report; false when none runs.
bool VM_ErrorCodeLocation(ErrorCodeLocation* location);

// Runs one code entry to its end; the result receives the value left on top of the stack. Flags bit 0 makes
// self the current global scope for the run.
void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, ZVObjectBase* locals,
                    int32_t argumentCount, RValue* arguments, int32_t flags, ZVObjectBase* initialObject);

// The execution error of bytecode: silent during a watch evaluation, and otherwise reported as a fatal error
// with the call stack; the machine stops either way. A normal run then ends the process with exit code -1.
void VMError(VMMachine* machine, const char* format, ...) __attribute__((format(printf, 2, 3)));

void VM_Init();
void VM_Shutdown();

// Operand bytes of a type code when the opcode carries an operand.
int32_t VM_OperandSize(int32_t type);
// Bytes that an item of the type takes in the instruction set's stack layout.
int32_t VM_StackItemSize(int32_t type);

// The instruction set's handler slots (opcode AND 0x1F) and the words that matter to the loader and debugger.
constexpr uint32_t VM_BREAK_WORD = 0xFFFF0000u;
constexpr uint32_t VM_STEP_BREAK_WORD = 0xFF0F0000u;

// Loading: the CODE, VARI and FUNC chunk readers.
bool Code_FixupBytecode(uint8_t* data, uint32_t size, uint8_t* container);
bool VARI_Load(uint8_t* data, uint32_t size, uint8_t* container);
bool FUNC_Load(uint8_t* data, uint32_t size, uint8_t* container);
// VARI of the new form sized the global instance; the loader makes it from these counts when no link record does.
bool VARI_GlobalCounts(int32_t* globals, int32_t* instances);
void VM_ResetLoad();

// The one-line-per-instruction listing of a loaded bytecode buffer, written to the console.
class tagIConsole;
void VM_ListCode(const char* name, const VMBuffer* code, tagIConsole* console);
// The same listing as text, for tools and tests.
std::string VM_ListCodeText(const char* name, const uint8_t* bytecode, int32_t length);
const char* VM_Mnemonic(uint32_t opcode);
// The watch-expression string table that comes with watch code; null for an index it does not hold.
const char* VM_DebugString(int32_t index);

// Debug line information: a line table is a run of 8-byte pairs {bytecode offset, source position}, and a
// pair is handed around as the address of its first byte (tables need not be aligned).
const uint8_t* DebugInfo_FindLineEntry(const VMBuffer* lineTable, int32_t offset);
// 1-based line, -1 when unknown; a governing "#line " directive's name goes to nameOut in engine memory.
int32_t DebugInfo_LineAtOffset(const uint8_t* pair, const char* source, char** nameOut);
// The source line holding the pair's position, in a static buffer overwritten by the next call.
const char* DebugInfo_SourceLineText(const uint8_t* pair, const char* source);

// Formats into a fixed buffer; a text that does not fit is cut on a whole UTF-8 character.
void VM_FormatBounded(char* out, size_t size, const char* format, va_list args);

// The loop's steps, shared by the plain and the debugging loop.
bool VM_Fetch(VMMachine& m, uint32_t* word, const uint8_t** operand);
bool VM_EndOfCode(VMMachine& m);
// After an instruction: a script exception that is travelling resumes at its handler in this machine, or ends
// this run so that the machine outside can take it.
void VM_HandleException(VMMachine& m);
