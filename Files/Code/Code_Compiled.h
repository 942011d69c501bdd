// How the runner and the compiled game find each other: the link record, the call-stack records of compiled
// functions, scripts called by index and with-statements.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"

#include <cstdint>

class CInstance;

// An object event or piece of code.
typedef void (*PFUNC_EVENT)(CInstance* self, CInstance* other);
// A script: writes its result, reads its arguments through the pointers and never releases them.
typedef RValue* (*PFUNC_SCRIPT)(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount,
                                RValue** arguments);

// Entry k of the code table is the function of code index k; scripts are stored as PFUNC_EVENT and called
// through CodeTableEntry_Script.
struct CodeTableEntry
{
    const char* pName;
    PFUNC_EVENT pFunc;
};

inline PFUNC_SCRIPT CodeTableEntry_Script(const CodeTableEntry* entry)
{
    // Through the generic function type, which converts to and from every function pointer type.
    return reinterpret_cast<PFUNC_SCRIPT>(reinterpret_cast<void (*)()>(entry->pFunc));
}

template <typename F> inline PFUNC_EVENT CodeTable_Function(F* function)
{
    return reinterpret_cast<PFUNC_EVENT>(reinterpret_cast<void (*)()>(function));
}

// A variable name that compiled code uses; id is resolved by name after the chunks are read.
struct VariableSlotRecord
{
    const char* pName;
    int32_t id;
};

// A built-in function that compiled code calls; index is resolved by name (-1 when there is none).
struct BuiltinSlotRecord
{
    const char* pName;
    int32_t index;
};

struct CompiledGameLink
{
    uint8_t* pContainer; // the embedded "FORM" container, null when the executable carries none
    uint32_t containerSize;
    int32_t globalCount;              // global variable slots, also the number saved with a game
    int32_t instanceCount;            // value slots of every instance and script object
    int32_t codeCount;                // entries of the code table
    VariableSlotRecord** ppVariables; // null-terminated
    BuiltinSlotRecord** ppBuiltins;   // null-terminated
    CodeTableEntry* pCodeTable;       // codeCount entries in code-index order
};

// Defined by the executable that carries a link record (the game's generated one, a test program's own).
void CompiledGameLink_Init(CompiledGameLink* link);

// Fills the link record at every pass of the restart loop. Each executable names its own at process entry
// (tests may set it directly); when none is named the loader uses an empty record: no code, no container.
using CompiledGameLinkInit = void (*)(CompiledGameLink* link);
extern CompiledGameLinkInit g_pCompiledGameLinkInit;

// The link record of the current pass of the restart loop, made by the loader; null before that.
extern CompiledGameLink* g_pCompiledGameLink;

// The running game is compiled to native code: its link record carries a code table.
bool Code_IsCompiledGame();

// Gives every variable record its id and every built-in record its index, by name; the loader calls it
// once the chunks are read.
void CompiledGameLink_ResolveNames(CompiledGameLink* link);

// Sets the result to the real 0 without releasing it, so callers pass a result that owns nothing; the
// script index is not checked. A call that would pass the nesting limit of compiled scripts runs nothing
// (ScriptNestingScope).
RValue* ZVCallScript(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount, int32_t scriptIndex,
                     RValue** arguments);

// The state of one with-statement in a compiled function's frame.
struct WithIterator
{
    CInstance* pOriginalSelf;
    CInstance* pOriginalOther;
    CInstance** ppBuffer;  // a null sentinel, then the instances still to visit; kept for the next with-statement
    CInstance** ppCurrent; // steps back towards the sentinel
};

// Compiled as: n = Begin; when n > 0 run the body, then again while Next; finally End, also when n <= 0.
int32_t WithIteratorBegin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target);
bool WithIteratorNext(WithIterator* iterator, CInstance** self);
void WithIteratorEnd(WithIterator* iterator, CInstance** self, CInstance** other);
