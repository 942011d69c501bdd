// Code objects: one runnable piece of code of an event, a room, an instance or a script, bound either to a
// compiled function or to bytecode in the container; the room code list and running a code object.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/ZVError.h"

#include <cstdint>

class CInstance;
struct CodeTableEntry;

// A view of bytes that live elsewhere (the container or the debug data); it owns nothing.
class VMBuffer
{
public:
    VMBuffer() = default;
    virtual ~VMBuffer() = default;
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t m_Size = 0; // bytes
    int32_t m_LocalCount = 0;
    int32_t m_ArgumentCount = 0;
    uint8_t* m_pBuffer = nullptr;
};

enum CodeKind : int32_t
{
    CODE_KIND_CODE = 1,
    CODE_KIND_CODE_FLAGGED = 2, // made with flag 1
    CODE_KIND_CONSTANT = 3,     // its result is the stored constant value
};

class CCode
{
public:
    CCode(int32_t codeIndex, int32_t flag);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* m_pNext;
    CCode* m_pPrevious;    // the newer neighbour in the list of live code objects, null for the newest
    int32_t m_Kind;        // 0 or less runs nothing
    const char* m_pSource; // empty for compiled code, null when there is none
    RValue m_Value;        // the result of a constant code object
    VMBuffer* m_pVM;
    VMBuffer* m_pVMDebugInfo; // the line table from the debug data
    const char* m_pSourceCopy;
    const char* m_pName;
    int32_t m_CodeIndex;
    CodeTableEntry* m_pEntry; // compiled code only
    int32_t m_StartOffset;    // version-15 bytecode: where the entry starts inside its shared block
    uint16_t m_LocalCount;    // a count of up to 65535
    int16_t m_ArgumentCount;
};

// Every live code object made with a code index of 0 or more, newest first.
// The argument block of the running code: the machine and script calls set it, code entries run with it, and
// the argument built-in variables read it.
extern RValue* VM_Arguments;
extern int32_t VM_ArgumentCount;

extern CCode* g_pFirstCode;
extern int32_t g_CodeObjectCount;
// Counts every code object linked into the list or taken out of it: what was found in the list holds while it
// stays the same.
extern uint64_t g_CodeListGeneration;

// The room code list: returns the position of a new code object (null there for index -1 or a game
// without code).
int32_t Code_Add(int32_t codeIndex, int32_t flag);
CCode* Code_GetByIndex(int32_t position);
// Hands every code entry's index and name to the function: the link record's code table in a compiled game,
// the live code objects otherwise (the profiler's report names its rows so).
void Code_ListNames(void (*name)(int32_t index, const char* text));

// Never fails; what the code reports goes through its own error paths. The argument is handed to the
// interpreter as its flags.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argument);
bool Code_ExecuteChecked(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argument);
bool Script_ExecuteCode(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argument);

void Code_Main_Shutdown();

// The container carries bytecode: the loader met a CODE chunk with records. Code objects of such a game read
// their records through the loader's checked view of the container.
bool Code_HasBytecode();
