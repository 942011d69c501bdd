// The state of a running bytecode machine: its stack item types, its script call frames and try blocks, and
// the machine itself. The interpreter (Files/VM) runs it; the script-object runtime reads the same layout to
// carry exceptions to their try blocks and to mark what the running stacks hold, so it lies below both.
#pragma once

#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CCode;
class CInstance;
class VMBuffer;

// Stack item types (the type codes of the instruction word).
enum VMType : uint8_t
{
    VM_DOUBLE = 0,
    VM_FLOAT = 1,
    VM_INT = 2,
    VM_LONG = 3,
    VM_BOOL = 4,
    VM_VARIABLE = 5,
    VM_STRING = 6,
    VM_DEBUG_STRING = 7,
    VM_ERROR = 15,
    // Not a type code: the marker that a with-statement leaves on the stack.
    VM_WITH_MARKER = 0xF0,
    VM_EMPTY = 0xFF,
};

// A script call in progress: what the caller gets back when the callee returns.
struct VMCallFrame
{
    // Every field is set when a call is entered; clearing them first would only cost time on each call.
    VMCallFrame() {}

    int32_t callerPC;
    int32_t callerArgumentCount;
    int64_t callerArgumentsFromEnd; // the caller's argument block, in items from the stack's end
    int64_t argumentsFromEnd;       // the callee's argument block (its deepest argument is the last item)
    int64_t callerBaseFromEnd;      // the caller's base, in items from the stack's end
    int32_t argumentCount;
    CInstance* callerSelf;
    CInstance* callerOther;
    CCode* callerCode;
    ZVObjectBase* callerLocals;
    bool callerLocalsBorrowed;
    size_t withDepth;             // with-statements open when the call was made
    StackTraceRecord traceRecord; // the caller, at the line of the call, for error reports
    int32_t callerTraceLine;
    int64_t localSlots; // the slots of the callee's locals, counted against the run's frames
};

// A try block of script-object code: where a thrown exception resumes, and the machine state to cut back to.
struct VMTryRecord
{
    int32_t depth;         // the call depth of the frame that entered the try block
    int32_t catchTarget;   // code offset, -1 for none
    int32_t finallyTarget; // code offset, -1 for none
    int64_t stackFromEnd;  // the stack as the try block began, in items from the stack's end
    size_t withDepth;      // with-statements open when the try block began
    uint32_t ownerBlock;   // the catch or finally block (of a pending exception) it began in, 0 for none
};

// One running VM_ExecuteCode; nested runs form a chain through parent and child.
struct VMMachine
{
    // Read by the error report.
    const char* pName = nullptr;    // the current code entry's name
    VMBuffer* pLineTable = nullptr; // its debug line table, or none
    const char* pSource = nullptr;  // its debug source text, or none
    int32_t programCounter = 0;     // byte offset of the next instruction

    VMMachine* pChild = nullptr;
    VMMachine* pParent = nullptr;
    CCode* pCode = nullptr;
    const uint8_t* pBytecode = nullptr;
    int32_t codeLength = 0;
    int32_t currentInstruction = 0;
    int32_t callDepth = 0;
    bool stopped = false; // an error ended the run

    CInstance* pSelf = nullptr;
    CInstance* pOther = nullptr;
    ZVObjectBase* pLocals = nullptr;
    bool localsBorrowed = false;

    // The value stack grows towards index 0; sp is the top item. Items are full values; the type array
    // says what each holds, so that nothing is ever read as what it is not.
    RValue* pValues = nullptr;
    uint8_t* pTypes = nullptr;
    int64_t capacity = 0;
    int64_t sp = 0;
    // The first item that the running code may not take: the current script call's first argument, or below the
    // run's own arguments. What lies from there on belongs to the caller and is reached through the arguments.
    int64_t runBase = 0;

    std::deque<VMCallFrame> frames;
    // The locals slots that the open script calls hold between them.
    int64_t frameLocalSlots = 0;
    std::vector<std::unique_ptr<WithIterator>> withFrames;
    // Open try blocks of every frame, innermost last.
    std::vector<VMTryRecord> tries;
    // A script exception went to a handler in an outer machine: this run ended without a result.
    bool unwound = false;
};
