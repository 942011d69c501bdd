// Breakpoints, the debugging execution loop with its service interval and single steps, the debugger break,
// watch evaluation and the value writers of debugger packets.
#include "Files/VM/VM_Debug.h"

#include "Files/Base/ObjectBase.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/VM/VM_Stack.h"
#include "Files/javascript/JS_Runtime.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Code/VariableList.h"
#include "Files/Base/Code_Targets.h"
#include "Platform/Console.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

VMDebugState g_VMDebug;

namespace
{
struct Breakpoint
{
    int32_t codeIndex = -1; // -1: free
    int32_t offset = 0;
    uint32_t savedWord = 0;
    uint8_t* address = nullptr;
};
Breakpoint s_Breakpoints[VM_BREAKPOINT_MAX];

// The watch string table of the evaluation in progress.
const std::vector<std::string>* s_WatchStrings = nullptr;

inline uint32_t ReadWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A breakpoint request may name places millions of times: the code of each index and the instruction starts of
// each block are found once, where a walk of the code list and of the block from its start for each place held the
// game for minutes. Both are found anew once a code object has come or gone (a block's instructions stay as they
// are while its code is loaded), and forgotten with the table.
struct CodeIndexCache
{
    uint64_t generation = ~uint64_t(0);
    std::unordered_map<int32_t, CCode*> byIndex;
};
CodeIndexCache s_CodeByIndex;
struct InstructionStarts
{
    int32_t length = -1;
    std::vector<bool> starts; // one per word: an instruction starts there
};
std::unordered_map<const uint8_t*, InstructionStarts> s_InstructionStarts;

CCode* FindCode(int32_t codeIndex)
{
    if (s_CodeByIndex.generation != g_CodeListGeneration)
    {
        s_CodeByIndex.generation = g_CodeListGeneration;
        s_CodeByIndex.byIndex.clear();
        s_InstructionStarts.clear();
        for (CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext)
            if (code->m_pVM != nullptr && code->m_pVM->m_pBuffer != nullptr)
                s_CodeByIndex.byIndex.try_emplace(code->m_CodeIndex, code);
    }
    const auto found = s_CodeByIndex.byIndex.find(codeIndex);
    CCode* code = found != s_CodeByIndex.byIndex.end() ? found->second : nullptr;
    return code != nullptr && code->m_pVM != nullptr && code->m_pVM->m_pBuffer != nullptr ? code : nullptr;
}

// The instruction word at p: where a breakpoint's break word stands in the code, the word it covers.
uint32_t InstructionWord(const uint8_t* p)
{
    const uint32_t w = ReadWord(p);
    if (w != VM_BREAK_WORD) return w;
    for (const Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0 && b.address == p) return b.savedWord;
    return w;
}

// Whether an instruction starts at the offset: the walk from the start of the block lands on it. The break
// words may be in the code (the dialog worker services the link with them in place).
bool StartsInstruction(const uint8_t* bytecode, int32_t length, int32_t offset)
{
    InstructionStarts& block = s_InstructionStarts[bytecode];
    if (block.length != length)
    {
        block.length = length;
        block.starts.assign(size_t(length / 4) + 1, false);
        for (int32_t at = 0; at + 4 <= length;)
        {
            block.starts[size_t(at / 4)] = true;
            const uint32_t w = InstructionWord(bytecode + at);
            at += 4 + ((w & 0x40000000u) != 0 ? VM_OperandSize(int32_t((w >> 16) & 0xF)) : 0);
        }
    }
    return offset >= 0 && int64_t(offset) + 4 <= length && (offset & 3) == 0 && block.starts[size_t(offset / 4)];
}

int32_t LineAt(const VMMachine& m)
{
    const uint8_t* pair = DebugInfo_FindLineEntry(m.pLineTable, m.programCounter);
    return DebugInfo_LineAtOffset(pair, m.pSource, nullptr);
}

// The lines of the positions a waiting step has met, by line table. A step asks for the line at every
// instruction, and finding it walks the line table and the source text up to the position: over a long call
// in a long script that walk is the whole cost of the run. A table's lines hold while its code and source
// stay; they are forgotten with each step request and at the end of each step.
struct CodeLines
{
    const uint8_t* table = nullptr;
    int32_t tableSize = 0;
    const char* source = nullptr;
    std::unordered_map<int32_t, int32_t> byPosition;    // program counter -> line
    std::unordered_map<const uint8_t*, int32_t> byPair; // entry of the line table -> line
};
std::unordered_map<const VMBuffer*, CodeLines> s_StepLines;

int32_t StepLineAt(const VMMachine& m)
{
    if (m.pLineTable == nullptr) return LineAt(m);
    CodeLines& code = s_StepLines[m.pLineTable];
    if (code.table != m.pLineTable->m_pBuffer || code.tableSize != m.pLineTable->m_Size || code.source != m.pSource)
    {
        code.table = m.pLineTable->m_pBuffer;
        code.tableSize = m.pLineTable->m_Size;
        code.source = m.pSource;
        code.byPosition.clear();
        code.byPair.clear();
    }
    const auto [at, added] = code.byPosition.try_emplace(m.programCounter, 0);
    if (!added) return at->second;
    const uint8_t* pair = DebugInfo_FindLineEntry(m.pLineTable, m.programCounter);
    const auto [line, first] = code.byPair.try_emplace(pair, 0);
    if (first) line->second = DebugInfo_LineAtOffset(pair, m.pSource, nullptr);
    at->second = line->second;
    return at->second;
}

bool StepBreaks(const VMMachine& m)
{
    if (g_VMDebug.stepKind < 0 || m.pSource == nullptr) return false;
    const int32_t line = StepLineAt(m);
    if (m.pSource == g_VMDebug.stepSource && line == g_VMDebug.stepLine) return false;
    if (g_VMDebug.stepKind == 0) return true;
    if (g_VMDebug.stepKind == 2) return m.callDepth <= g_VMDebug.stepDepth && m.pSource != g_VMDebug.stepSource;
    return m.callDepth <= g_VMDebug.stepDepth;
}

// The debugger break: the profiler pauses, the covered instructions come back, the link's paused loop runs,
// then the breakpoints go back in and the instruction at the break runs: code that it runs in turn (an event of
// an instance it creates, code a built-in calls back) meets its own breakpoints.
// A watch runs inside the debugger's own request: it never pauses, and only the covered instruction runs.
// A break met inside a watch leaves the words as it found them: a watch that the debugger evaluates while the game
// is paused (the words out) leaves them out for the paused break, which then reads the instruction it covers.
void BreakHere(VMMachine& m)
{
    const bool pause = g_VMDebug.linkConnected && g_VMDebug.breakLoop != nullptr && !g_WatchEvaluation;
    if (pause) Profiler::SetPaused(true);
    bool wordsIn = !g_WatchEvaluation;
    for (const Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0 && ReadWord(b.address) == VM_BREAK_WORD) wordsIn = true;
    VMBreakpoint_RestoreAll();
    if (pause) g_VMDebug.breakLoop(&m);
    uint32_t w;
    const uint8_t* operand;
    const bool fetched = !m.stopped && m.programCounter < m.codeLength && VM_Fetch(m, &w, &operand);
    if (wordsIn) VMBreakpoint_InsertAll();
    if (fetched)
    {
        // A break compiled into the code itself has nothing under it to run.
        if (!(w >= 0xFF000000u && (w & 0xFFFF) == 0)) VM_Dispatch(w, operand, m);
        if (JS_ExceptionUnwinding()) VM_HandleException(m);
    }
}

// Whether the instruction word at the address lies in the bytecode of a code entry still loaded.
bool InLoadedCode(const uint8_t* address)
{
    for (const CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext)
    {
        const VMBuffer* vm = code->m_pVM;
        if (vm != nullptr && vm->m_pBuffer != nullptr && address >= vm->m_pBuffer &&
            address - vm->m_pBuffer <= int64_t(vm->m_Size) - 4)
            return true;
    }
    return false;
}

// An entry can be freed while its break word is in the code (the link services packets with the words in place
// between frames, in its paused loop and from the dialog worker): the covered instruction goes back with it, so
// that no break word outlives its entry. Only code still loaded at that address is written, whichever entry
// holds it: the entry the breakpoint was set through may be gone while another one runs the same record.
void Free(Breakpoint& b)
{
    if (InLoadedCode(b.address) && ReadWord(b.address) == VM_BREAK_WORD) std::memcpy(b.address, &b.savedWord, 4);
    b = Breakpoint{};
}

void WriteTyped(IBuffer* buffer, int32_t type, double v)
{
    RValue value;
    value.val = v;
    value.flags = 0;
    value.kind = VALUE_REAL;
    buffer->Write(type, &value);
}

void WriteU64(IBuffer* buffer, uint64_t v)
{
    RValue value;
    value.v64 = int64_t(v);
    value.flags = 0;
    value.kind = VALUE_INT64;
    buffer->Write(BUFFER_U64, &value);
}

// Integers of the packet as the debugger reads them: u32 keeps the bit pattern of negative numbers.
void WriteU32(IBuffer* buffer, int64_t v)
{
    WriteTyped(buffer, BUFFER_U32, double(uint32_t(v)));
}

void WriteS32(IBuffer* buffer, int32_t v)
{
    WriteTyped(buffer, BUFFER_S32, double(v));
}

// A counted list whose length is known only at its end: a placeholder, then the real count.
struct CountedList
{
    IBuffer* buffer;
    int32_t at;
    uint32_t count = 0;
    explicit CountedList(IBuffer* b) : buffer(b), at(b->m_Position) { WriteTyped(b, BUFFER_U32, 0); }
    ~CountedList()
    {
        const int32_t end = buffer->m_Position;
        buffer->Seek(0, at);
        WriteTyped(buffer, BUFFER_U32, double(count));
        buffer->Seek(0, end);
    }
    CountedList(const CountedList&) = delete;
    CountedList& operator=(const CountedList&) = delete;
};
} // namespace

bool VMBreakpoint_Add(int32_t codeIndex, int32_t offset)
{
    CCode* code = FindCode(codeIndex);
    if (code == nullptr || offset < 0 || !StartsInstruction(code->m_pVM->m_pBuffer, code->m_pVM->m_Size, offset))
        return false;
    uint8_t* address = code->m_pVM->m_pBuffer + offset;
    Breakpoint* free = nullptr;
    for (Breakpoint& b : s_Breakpoints)
    {
        if (b.codeIndex >= 0 && b.address == address) return true;
        if (b.codeIndex < 0 && free == nullptr) free = &b;
    }
    if (free == nullptr) return false;
    free->codeIndex = codeIndex;
    free->offset = offset;
    free->address = address;
    free->savedWord = ReadWord(address);
    return true;
}

// An address holds one breakpoint, whichever entry named it: two entries over one record (or one block) share it.
void VMBreakpoint_Remove(int32_t codeIndex, int32_t offset)
{
    const CCode* code = FindCode(codeIndex);
    const uint8_t* address =
        code != nullptr && offset >= 0 && offset < code->m_pVM->m_Size ? code->m_pVM->m_pBuffer + offset : nullptr;
    for (Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0 && ((b.codeIndex == codeIndex && b.offset == offset) || b.address == address)) Free(b);
}

void VMBreakpoint_ClearAll()
{
    for (Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0) Free(b);
    s_CodeByIndex = CodeIndexCache{};
    s_InstructionStarts.clear();
}

void VMBreakpoint_InsertAll()
{
    const uint32_t word = VM_BREAK_WORD;
    for (Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0) std::memcpy(b.address, &word, 4);
}

void VMBreakpoint_RestoreAll()
{
    for (Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0) std::memcpy(b.address, &b.savedWord, 4);
}

int32_t VMBreakpoint_Count()
{
    int32_t n = 0;
    for (const Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0) ++n;
    return n;
}

std::vector<uint8_t> VMBreakpoint_CoveredBytes(const uint8_t* code, int32_t length)
{
    if (code == nullptr || length <= 0) return {};
    std::vector<uint8_t> bytes(code, code + length);
    for (const Breakpoint& b : s_Breakpoints)
        if (b.codeIndex >= 0 && b.address >= code && b.address - code <= int64_t(length) - 4 &&
            ReadWord(b.address) == VM_BREAK_WORD)
            std::memcpy(bytes.data() + (b.address - code), &b.savedWord, 4);
    return bytes;
}

void VM_ForgetStepLines()
{
    s_StepLines.clear();
}

void VM_RequestStep(int32_t kind)
{
    VM_ForgetStepLines();
    VMMachine* m = VM_CurrentMachine;
    g_VMDebug.stepKind = kind;
    g_VMDebug.stepSource = m != nullptr ? m->pSource : nullptr;
    g_VMDebug.stepLine = m != nullptr ? LineAt(*m) : -1;
    g_VMDebug.stepDepth = m != nullptr ? m->callDepth : 0;
}

bool VM_DebugLoopWanted()
{
    return g_VMDebug.linkConnected;
}

void VM_RunDebugLoop(VMMachine& m)
{
    do
    {
        while (!m.stopped && m.programCounter < m.codeLength)
        {
            VM_CurrentMachine = &m;
            if (g_VMDebug.linkConnected && !g_WatchEvaluation)
            {
                if (++g_VMDebug.serviceCounter > 20000)
                {
                    g_VMDebug.serviceCounter = 0;
                    const uint64_t now = Timing_Time();
                    if (now - g_VMDebug.lastServiceTime > 500000)
                    {
                        g_VMDebug.lastServiceTime = now;
                        if (g_VMDebug.service != nullptr) g_VMDebug.service();
                    }
                }
                if (g_VMDebug.pauseRequest || StepBreaks(m))
                {
                    g_VMDebug.pauseRequest = false;
                    g_VMDebug.stepKind = -1;
                    VM_ForgetStepLines();
                    BreakHere(m);
                    continue;
                }
            }
            uint32_t w;
            const uint8_t* operand;
            if (!VM_Fetch(m, &w, &operand)) break;
            VM_Dispatch(w, operand, m);
            VM_CurrentMachine = &m;
            if (JS_ExceptionUnwinding()) VM_HandleException(m);
        }
    } while (VM_EndOfCode(m));
}

void VM_DoBreak(uint32_t w, VMMachine& m)
{
    const int32_t immediate = int32_t(int16_t(w & 0xFFFF));
    if (immediate == -1)
    {
        RValue* top = nullptr;
        if (!VMStack::Peek(m, VM_INT, 0, &top)) return;
        if (top->v32 < 0)
            VMError(&m, "Array index must be +'ve");
        else if (top->v32 >= 32000)
            VMError(&m, "Array index must be < %d", 32000);
        return;
    }
    if (immediate != 0) return;
    m.programCounter = m.currentInstruction;
    BreakHere(m);
}

const char* VM_DebugString(int32_t index)
{
    if (s_WatchStrings == nullptr || index < 0 || size_t(index) >= s_WatchStrings->size()) return nullptr;
    return (*s_WatchStrings)[size_t(index)].c_str();
}

bool VM_CheckWatchCode(const uint8_t* code, int32_t length, int32_t stringCount, std::string* reason)
{
    if (code == nullptr || length <= 0 || (length & 3) != 0)
    {
        *reason = "watch code is empty or not made of whole words";
        return false;
    }
    std::vector<uint8_t> starts(size_t(length / 4) + 1, 0);
    std::vector<int64_t> targets;
    for (int32_t at = 0; at < length;)
    {
        starts[size_t(at / 4)] = 1;
        const uint32_t w = ReadWord(code + at);
        const uint32_t opcode = w >> 24;
        if (std::strcmp(VM_Mnemonic(opcode), "unknown") == 0)
        {
            *reason = "watch code holds an unknown instruction";
            return false;
        }
        const int32_t size = (opcode & 0x40) != 0 ? VM_OperandSize(int32_t((w >> 16) & 0xF)) : 0;
        if (size > length - at - 4)
        {
            *reason = "watch code ends inside an instruction";
            return false;
        }
        const int32_t type = int32_t((w >> 16) & 0xF);
        if ((opcode == 0xC0 || opcode == 0x80) && (type == VM_STRING || type == VM_DEBUG_STRING) && size == 4)
        {
            const int32_t index = int32_t(ReadWord(code + at + 4));
            if (type == VM_DEBUG_STRING && (index < 0 || index >= stringCount))
            {
                *reason = "watch code names a string it does not carry";
                return false;
            }
        }
        // Watch code only reads: it may not enter with-statements or leave through returns of calls.
        if (opcode == 0xBA || opcode == 0xBB)
        {
            *reason = "watch code may not hold with-statements";
            return false;
        }
        if ((opcode & 0x20) != 0 && (opcode & 0x40) == 0)
        {
            const uint32_t v = w & 0x7FFFFF;
            targets.push_back(int64_t(at) + 4 * int64_t(int32_t((v ^ 0x400000u) - 0x400000u)));
        }
        at += 4 + size;
    }
    starts[size_t(length / 4)] = 1;
    for (int64_t target : targets)
        if (target < 0 || target > length || starts[size_t(target / 4)] == 0 || (target & 3) != 0)
        {
            *reason = "watch code branches outside its instructions";
            return false;
        }
    return true;
}

bool VM_EvaluateWatch(const std::vector<uint8_t>& code, const std::vector<std::string>& strings, CInstance* self,
                      CInstance* other, RValue* result, std::string* reason, int64_t* stepsLeft)
{
    if (!VM_CheckWatchCode(code.data(), int32_t(code.size()), int32_t(strings.size()), reason)) return false;
    const int64_t steps = stepsLeft != nullptr ? std::min(*stepsLeft, VM_WATCH_STEPS) : VM_WATCH_STEPS;
    if (steps <= 0)
    {
        *reason = "the request's watches have used up their instructions";
        return false;
    }
    std::vector<uint8_t> copy = code;
    VMBuffer buffer;
    buffer.m_pBuffer = copy.data();
    buffer.m_Size = int32_t(copy.size());
    CCode watch(-1, 0);
    watch.m_pVM = &buffer;
    watch.m_pName = "<watch>";
    const std::vector<std::string>* savedStrings = s_WatchStrings;
    const bool savedEvaluation = g_WatchEvaluation;
    // Whether the game's own code met an error, and its last error's text, are its business, not the watch's.
    const bool savedErrorOccurred = g_ErrorOccurred;
    RefString* const savedLastError = g_pLastErrorText;
    if (savedLastError != nullptr) savedLastError->m_refCount += 1;
    // Nor is the watch's failure the game's: code paused in a script that a built-in runs would otherwise find
    // the watch's error noted when it goes on and report it as the script's.
    const bool savedWatchError = g_WatchError;
    char savedWatchErrorText[sizeof g_WatchErrorText];
    std::memcpy(savedWatchErrorText, g_WatchErrorText, sizeof g_WatchErrorText);
    s_WatchStrings = &strings;
    g_WatchEvaluation = true;
    g_WatchError = false;
    // A watch runs inside the debugger's request: a loop in it must not hold the game.
    const int64_t savedBudget = g_VMStepBudget;
    g_VMStepBudget = steps;
    // Nor may an exception it throws reach the paused code's handlers or end that code, or one that the paused
    // code is carrying be lost: the watch runs as outermost code with an exception state of its own.
    VMMachine* const paused = VM_CurrentMachine;
    const JS_ExceptionState savedException = g_JSException;
    g_JSException = JS_ExceptionState{};
    RValue_SetUndefined(&g_JSException.value);
    g_JSException.handlerRecord = -1;
    VM_CurrentMachine = nullptr;
    // The paused code's locals are the watch's (borrowed, so they stay the paused code's); with no code paused
    // the watch has locals of its own.
    VM_ExecuteCode(&watch, self, other, result, paused != nullptr ? paused->pLocals : nullptr, 0, nullptr, 0, nullptr);
    VM_CurrentMachine = paused;
    JS_Release(&g_JSException.value);
    g_JSException = savedException;
    // A run that used them all has left the budget below zero.
    if (stepsLeft != nullptr) *stepsLeft -= steps - std::max<int64_t>(g_VMStepBudget, 0);
    g_VMStepBudget = savedBudget;
    g_WatchEvaluation = savedEvaluation;
    g_ErrorOccurred = savedErrorOccurred;
    if (g_pLastErrorText != savedLastError && g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    if (g_pLastErrorText == savedLastError && savedLastError != nullptr) RefStringRelease(savedLastError);
    g_pLastErrorText = savedLastError;
    s_WatchStrings = savedStrings;
    watch.m_pVM = nullptr;
    const bool failed = g_WatchError;
    g_WatchError = savedWatchError;
    std::memcpy(g_WatchErrorText, savedWatchErrorText, sizeof g_WatchErrorText);
    return !failed;
}

uint64_t Debug_CodeAddress(const CCode* code)
{
    return (uint64_t(uint32_t(code->m_CodeIndex)) << 32) | uint32_t(code->m_StartOffset);
}

void Debug_WriteString(IBuffer* buffer, const char* text)
{
    if (text == nullptr) text = "<null>";
    const uint32_t length = uint32_t(std::strlen(text)) + 1;
    WriteTyped(buffer, BUFFER_U32, double(length));
    for (uint32_t i = 0; i < length; ++i)
        WriteTyped(buffer, BUFFER_U8, double(static_cast<uint8_t>(text[i])));
}

namespace
{
std::unordered_map<uint64_t, RefArray*> s_ArrayHandles;
uint64_t s_NextArrayHandle = 1;
} // namespace

uint64_t Debug_ArrayHandle(RefArray* record)
{
    if (record == nullptr) return 0;
    if (record->debugHandle == 0)
    {
        // The record's field holds 32 bits; past them no new handle is given.
        if (s_NextArrayHandle > 0xFFFFFFFFu) return 0;
        g_pArrayHandleForget = Debug_ForgetArray;
        record->debugHandle = uint32_t(s_NextArrayHandle++);
        s_ArrayHandles[record->debugHandle] = record;
    }
    return record->debugHandle;
}

RefArray* Debug_FindArray(uint64_t handle)
{
    const auto found = s_ArrayHandles.find(handle);
    return found != s_ArrayHandles.end() ? found->second : nullptr;
}

void Debug_ForgetArray(RefArray* record)
{
    s_ArrayHandles.erase(record->debugHandle);
    record->debugHandle = 0;
}

void Debug_ForgetAllArrays()
{
    for (auto& entry : s_ArrayHandles)
        entry.second->debugHandle = 0;
    s_ArrayHandles.clear();
}

void Debug_WriteValue(IBuffer* buffer, const RValue* value)
{
    WriteTyped(buffer, BUFFER_U32, double(value->kind));
    switch (value->kind & 0x0FFFFFFFu)
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        WriteTyped(buffer, BUFFER_F64, value->val);
        break;
    case VALUE_STRING:
        Debug_WriteString(buffer, RValueStringPtr(value));
        break;
    case VALUE_ARRAY:
        WriteU64(buffer, Debug_ArrayHandle(value->pRefArray));
        break;
    case VALUE_PTR:
    case VALUE_OBJECT:
        WriteU64(buffer, uint64_t(reinterpret_cast<uintptr_t>(value->ptr)));
        break;
    case VALUE_INT32:
        WriteTyped(buffer, BUFFER_S32, double(value->v32));
        break;
    case VALUE_INT64:
        WriteU64(buffer, uint64_t(value->v64));
        break;
    default:
        break;
    }
}

void Debug_WriteSlots(IBuffer* buffer, const RValue* slots, bool include, int32_t base, int32_t count)
{
    CountedList list(buffer);
    if (!include || slots == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (slots[i].Kind() == VALUE_UNSET) continue;
        WriteTyped(buffer, BUFFER_S32, double(base + i));
        Debug_WriteValue(buffer, &slots[i]);
        ++list.count;
    }
}

void Debug_WriteGlobals(IBuffer* buffer, bool include)
{
    CountedList list(buffer);
    if (!include || GlobalInstance == nullptr) return;
    const int32_t count = g_VariableGlobalCount < GlobalInstance->m_SlotCount ? g_VariableGlobalCount : GlobalInstance->m_SlotCount;
    for (int32_t i = 0; i < count; ++i)
    {
        const RValue& v = GlobalInstance->m_pSlots[i];
        if (v.kind == VALUE_UNSET) continue;
        WriteTyped(buffer, BUFFER_S32, double(i));
        Debug_WriteValue(buffer, &v);
        ++list.count;
    }
}

// Data-structure windows and editors.

namespace
{
constexpr int32_t kWindowItems = 50;
constexpr int32_t kWholeGridCells = 400;

// The number of items a window sends for a structure of n items from start s.
int32_t WindowCount(int32_t n, int32_t s)
{
    if (s < 0) return n <= kWindowItems ? n : 0;
    if (s >= n) return 0;
    return n - s < kWindowItems ? n - s : kWindowItems;
}

void WriteWindowHead(IBuffer* buffer, int32_t n, int32_t count)
{
    WriteTyped(buffer, BUFFER_U32, double(uint32_t(n)));
    WriteTyped(buffer, BUFFER_U32, double(uint32_t(count)));
}

void WriteMissing(IBuffer* buffer)
{
    WriteTyped(buffer, BUFFER_U32, double(0xFFFFFFFFu));
}

// Replaces an item's content with a counted copy of the value.
void Replace(RValue* item, const RValue* value)
{
    RValue copy;
    RValue_SetUndefined(&copy);
    RValueAssign(&copy, value);
    if (RValue_CanOwn(item)) RValueRelease(item);
    *item = copy;
}
} // namespace

void Debug_WriteListItems(IBuffer* buffer, int32_t id, int32_t start)
{
    CDS_List* list = g_DsLists.Find(id);
    if (list == nullptr) return WriteMissing(buffer);
    const int32_t n = list->Size(), count = WindowCount(n, start), first = start < 0 ? 0 : start;
    WriteWindowHead(buffer, n, count);
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(buffer, list->GetItem(first + i));
}

void Debug_WriteStackItems(IBuffer* buffer, int32_t id, int32_t start)
{
    CDS_Stack* stack = g_DsStacks.Find(id);
    if (stack == nullptr) return WriteMissing(buffer);
    const int32_t n = stack->Size(), count = WindowCount(n, start), first = start < 0 ? 0 : start;
    WriteWindowHead(buffer, n, count);
    // Item 0 is the top.
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(buffer, &stack->m_pItems[n - 1 - (first + i)]);
}

void Debug_WriteQueueItems(IBuffer* buffer, int32_t id, int32_t start)
{
    CDS_Queue* queue = g_DsQueues.Find(id);
    if (queue == nullptr) return WriteMissing(buffer);
    const int32_t n = queue->Size(), count = WindowCount(n, start), first = start < 0 ? 0 : start;
    WriteWindowHead(buffer, n, count);
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(buffer, &queue->m_pItems[queue->m_Head + first + i]);
}

void Debug_WriteGridItems(IBuffer* buffer, int32_t id, int32_t start)
{
    CDS_Grid* grid = g_DsGrids.Find(id);
    if (grid == nullptr) return WriteMissing(buffer);
    const int32_t width = grid->m_Width, height = grid->m_Height;
    int32_t first = start, columns;
    if (start < 0)
    {
        first = 0;
        columns = int64_t(width) * int64_t(height) <= kWholeGridCells ? width : 0;
    }
    else
        columns = start < width ? 1 : 0;
    WriteTyped(buffer, BUFFER_U32, double(uint32_t(width)));
    WriteTyped(buffer, BUFFER_U32, double(uint32_t(height)));
    WriteTyped(buffer, BUFFER_U32, double(uint32_t(columns)));
    // A grid without rows has no cells to send, however many columns it names.
    for (int32_t x = first; height > 0 && x < first + columns; ++x)
        for (int32_t y = 0; y < height; ++y)
            Debug_WriteValue(buffer, grid->GetCell(x, y));
}

bool Debug_SetListItem(int32_t id, int32_t index, const RValue* value)
{
    CDS_List* list = g_DsLists.Find(id);
    RValue* item = list != nullptr ? list->ItemToChange(index) : nullptr;
    if (item == nullptr) return false;
    Replace(item, value);
    return true;
}

bool Debug_SetStackItem(int32_t id, int32_t index, const RValue* value)
{
    CDS_Stack* stack = g_DsStacks.Find(id);
    if (stack == nullptr || index < 0 || index >= stack->Size()) return false;
    Replace(&stack->m_pItems[stack->Size() - 1 - index], value);
    if (value->Kind() == VALUE_ARRAY) stack->m_MayHoldArrays = true;
    return true;
}

bool Debug_SetQueueItem(int32_t id, int32_t index, const RValue* value)
{
    CDS_Queue* queue = g_DsQueues.Find(id);
    if (queue == nullptr || index < 0 || index >= queue->Size()) return false;
    Replace(&queue->m_pItems[queue->m_Head + index], value);
    if (value->Kind() == VALUE_ARRAY) queue->m_MayHoldArrays = true;
    return true;
}

bool Debug_SetGridItem(int32_t id, int32_t x, int32_t y, const RValue* value)
{
    CDS_Grid* grid = g_DsGrids.Find(id);
    if (grid == nullptr || grid->GetCell(x, y) == nullptr) return false;
    grid->SetCell(x, y, value);
    return true;
}

namespace
{
// A priority may be a value of any kind: one with no number (undefined, an array, an object) is sent as NaN
// instead of raising the conversion's type error in the middle of a reply.
double PriorityNumber(const RValue* priority)
{
    switch (priority->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL: return priority->val;
    case VALUE_STRING:
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64: return RValue_ToReal(priority);
    default: return std::nan("");
    }
}
} // namespace

void Debug_WritePriorityItems(IBuffer* buffer, int32_t id, int32_t start)
{
    CDS_Priority* queue = g_DsPriorities.Find(id);
    if (queue == nullptr) return WriteMissing(buffer);
    const int32_t n = queue->Size(), count = WindowCount(n, start), first = start < 0 ? 0 : start;
    WriteWindowHead(buffer, n, count);
    for (int32_t i = 0; i < count; ++i)
    {
        Debug_WriteValue(buffer, &queue->m_pValues[first + i]);
        WriteTyped(buffer, BUFFER_F64, PriorityNumber(&queue->m_pPriorities[first + i]));
    }
}

namespace
{
// The pairs of each map walked while a DebugMapWalks lives, in iteration order, by the map's serial.
int32_t s_MapWalkScopes = 0;
std::unordered_map<uint64_t, std::vector<DsMapEntry*>> s_MapWalks;

// Pair i of a map in its iteration order, or null.
DsMapEntry* MapPair(const CDS_Map* map, int32_t index)
{
    if (index < 0) return nullptr;
    if (s_MapWalkScopes > 0)
    {
        const auto [walk, first] = s_MapWalks.try_emplace(map->m_Serial);
        if (first)
        {
            walk->second.reserve(size_t(map->Size()));
            for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->EntryAfter(entry))
                walk->second.push_back(entry);
        }
        return size_t(index) < walk->second.size() ? walk->second[size_t(index)] : nullptr;
    }
    DsMapEntry* entry = map->FindFirst();
    for (int32_t i = 0; i < index && entry != nullptr; ++i)
        entry = map->EntryAfter(entry);
    return entry;
}
} // namespace

DebugMapWalks::DebugMapWalks()
{
    ++s_MapWalkScopes;
}

DebugMapWalks::~DebugMapWalks()
{
    if (--s_MapWalkScopes == 0) s_MapWalks.clear();
}

void Debug_ForgetMapWalks()
{
    s_MapWalks.clear();
}

void Debug_WriteMapItems(IBuffer* buffer, int32_t id, int32_t start)
{
    CDS_Map* map = g_DsMaps.Find(id);
    if (map == nullptr) return WriteMissing(buffer);
    const int32_t n = map->Size(), count = WindowCount(n, start), first = start < 0 ? 0 : start;
    WriteWindowHead(buffer, n, count);
    DsMapEntry* entry = count > 0 ? MapPair(map, first) : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        if (entry == nullptr)
        {
            RunnerConsole.Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", n, start, count);
            continue;
        }
        Debug_WriteValue(buffer, &entry->m_Key);
        Debug_WriteValue(buffer, &entry->m_Value);
        entry = map->EntryAfter(entry);
    }
}

bool Debug_SetPriorityItem(int32_t id, int32_t index, const RValue* value)
{
    CDS_Priority* queue = g_DsPriorities.Find(id);
    if (queue == nullptr || index < 0 || index >= queue->Size()) return false;
    Replace(&queue->m_pValues[index], value);
    if (value->Kind() == VALUE_ARRAY) queue->m_MayHoldArrays = true;
    return true;
}

bool Debug_SetMapItem(int32_t id, int32_t index, const RValue* value)
{
    CDS_Map* map = g_DsMaps.Find(id);
    DsMapEntry* entry = map != nullptr && index < map->Size() ? MapPair(map, index) : nullptr;
    if (entry == nullptr) return false;
    Replace(&entry->m_Value, value);
    return true;
}

// Instances and the machine.

void Debug_WriteInstanceVariables(IBuffer* buffer, CInstance* instance, bool include)
{
    CountedList list(buffer);
    if (!include || instance == nullptr || instance->m_pVariables == nullptr) return;
    VariableListIterator it;
    for (it.Begin(instance->m_pVariables); it.m_pNode != nullptr; it.Next())
    {
        const RVariable* node = it.m_pNode;
        // Named as the property iteration names them: by the text, by the variable of the id, or, for an entry
        // that the object runtime keyed by a number, by the number's text.
        const uint32_t kind = node->m_Key.Kind();
        char number[64] = "";
        if (kind == VALUE_REAL || kind == VALUE_INT64)
            JS_NumberToText(kind == VALUE_REAL ? node->m_Key.val : double(node->m_Key.v64), number);
        const char* name = kind == VALUE_STRING  ? RValueStringPtr(&node->m_Key)
                           : kind == VALUE_INT32 ? Variable_GetName(nullptr, TARGET_SELF, node->m_Key.v32)
                           : kind == VALUE_BOOL  ? (node->m_Key.val != 0.0 ? "true" : "false")
                           : number[0] != '\0'   ? number
                                                 : nullptr;
        Debug_WriteString(buffer, name);
        Debug_WriteValue(buffer, &node->m_Value);
        ++list.count;
    }
}

namespace
{
enum class Field : uint8_t
{
    U32,
    S32,
    F32,
};

struct BuiltinField
{
    const char* name;
    Field type;
    int32_t index;
};

// The order of the instance dump, each read through its built-in variable as the game reads it.
const BuiltinField kInstanceFields[] = {
    {"id", Field::U32, -1}, {"object_index", Field::U32, -1},
    {"x", Field::F32, -1}, {"y", Field::F32, -1}, {"direction", Field::F32, -1}, {"friction", Field::F32, -1},
    {"gravity", Field::F32, -1}, {"gravity_direction", Field::F32, -1}, {"hspeed", Field::F32, -1},
    {"vspeed", Field::F32, -1}, {"speed", Field::F32, -1}, {"xprevious", Field::F32, -1},
    {"yprevious", Field::F32, -1},
    {"sprite_index", Field::U32, -1}, {"image_alpha", Field::F32, -1}, {"image_angle", Field::F32, -1},
    {"image_blend", Field::U32, -1}, {"image_index", Field::F32, -1}, {"image_number", Field::U32, -1},
    {"image_speed", Field::F32, -1}, {"image_xscale", Field::F32, -1}, {"image_yscale", Field::F32, -1},
    {"alarm", Field::U32, 0}, {"alarm", Field::U32, 1}, {"alarm", Field::U32, 2}, {"alarm", Field::U32, 3},
    {"alarm", Field::U32, 4}, {"alarm", Field::U32, 5}, {"alarm", Field::U32, 6}, {"alarm", Field::U32, 7},
    {"alarm", Field::U32, 8}, {"alarm", Field::U32, 9}, {"alarm", Field::U32, 10}, {"alarm", Field::U32, 11},
    {"path_index", Field::U32, -1}, {"path_position", Field::F32, -1}, {"path_positionprevious", Field::F32, -1},
    {"path_endaction", Field::U32, -1}, {"path_scale", Field::F32, -1}, {"path_speed", Field::F32, -1},
    {"path_orientation", Field::F32, -1},
    {"xstart", Field::F32, -1}, {"ystart", Field::F32, -1}, {"persistent", Field::U32, -1},
    {"depth", Field::F32, -1}, {"visible", Field::U32, -1}, {"mask_index", Field::S32, -1},
    {"solid", Field::U32, -1},
    {"bbox_top", Field::S32, -1}, {"bbox_bottom", Field::S32, -1}, {"bbox_left", Field::S32, -1},
    {"bbox_right", Field::S32, -1},
    {"sprite_width", Field::F32, -1}, {"sprite_height", Field::F32, -1}, {"sprite_xoffset", Field::F32, -1},
    {"sprite_yoffset", Field::F32, -1},
};

const BuiltinField kPhysicsFields[] = {
    {"phy_active", Field::U32, -1}, {"phy_fixed_rotation", Field::U32, -1},
    {"phy_angular_velocity", Field::F32, -1}, {"phy_linear_velocity_x", Field::F32, -1},
    {"phy_linear_velocity_y", Field::F32, -1}, {"phy_speed_x", Field::F32, -1}, {"phy_speed_y", Field::F32, -1},
    {"phy_position_x", Field::F32, -1}, {"phy_position_y", Field::F32, -1}, {"phy_rotation", Field::F32, -1},
    {"phy_bullet", Field::U32, -1}, {"phy_com_x", Field::F32, -1}, {"phy_com_y", Field::F32, -1},
    {"phy_dynamic", Field::U32, -1}, {"phy_kinematic", Field::U32, -1}, {"phy_inertia", Field::F32, -1},
    {"phy_mass", Field::F32, -1}, {"phy_sleeping", Field::U32, -1},
};

const BuiltinField kTimelineFields[] = {
    {"timeline_index", Field::U32, -1}, {"timeline_running", Field::U32, -1}, {"timeline_speed", Field::F32, -1},
    {"timeline_position", Field::F32, -1}, {"timeline_loop", Field::U32, -1},
};

void WriteField(IBuffer* buffer, Field type, double v)
{
    switch (type)
    {
    case Field::U32: WriteU32(buffer, v > -9223372036854775808.0 && v < 9223372036854775808.0 ? int64_t(v) : 0); break;
    case Field::S32: WriteS32(buffer, std::isfinite(v) && v > -2147483649.0 && v < 2147483648.0 ? int32_t(v) : 0); break;
    case Field::F32: WriteTyped(buffer, BUFFER_F32, v); break;
    }
}

// Each field read through its built-in variable; a field the table cannot serve is 0. With no body to read
// (physics fields of an instance without one) every field is 0.
template <size_t N> void WriteFields(IBuffer* buffer, CInstance* instance, const BuiltinField (&fields)[N], bool read)
{
    for (const BuiltinField& field : fields)
    {
        double v = 0.0;
        const int32_t id = read ? BuiltinVariable_Find(field.name) : -1;
        if (id >= 0)
        {
            RValue value;
            value.val = 0.0;
            value.flags = 0;
            value.kind = VALUE_REAL;
            if (BuiltinVariable_Get(instance, id, field.index < 0 ? ARRAY_INDEX_NONE : field.index, &value))
                v = RValue_ToReal(&value);
            if (RValue_CanOwn(&value)) RValueRelease(&value);
        }
        WriteField(buffer, field.type, v);
    }
}

// Self and other may be script objects (inside a with over one, or a call with one as this): only a real
// instance has an id and built-in state.
CInstance* RealInstance(CInstance* self)
{
    const ZVObjectBase* object = JS_SelfObject(self);
    return object != nullptr && object->m_ObjectKind == OBJECT_KIND_INSTANCE ? self : nullptr;
}

uint32_t IdOf(CInstance* instance)
{
    instance = RealInstance(instance);
    return instance != nullptr ? uint32_t(instance->m_ID) : 0u;
}

void WriteLocals(IBuffer* buffer, const ZVObjectBase* locals, bool include)
{
    const int32_t count = locals != nullptr ? (locals->m_SlotCount < g_VMMaxLocals ? locals->m_SlotCount : g_VMMaxLocals) : 0;
    Debug_WriteSlots(buffer, locals != nullptr ? locals->m_pSlots : nullptr, include, 200000, count);
}

void WriteArguments(IBuffer* buffer, const RValue* arguments, int32_t count)
{
    if (arguments == nullptr) count = 0;
    WriteU32(buffer, count);
    for (int32_t i = 0; i < count; ++i)
        Debug_WriteValue(buffer, &arguments[i]);
}

void WriteMachine(IBuffer* buffer, VMMachine& m, uint32_t flags)
{
    WriteU64(buffer, m.pCode != nullptr ? Debug_CodeAddress(m.pCode) : 0xFFFFFFFFull);
    WriteU32(buffer, m.programCounter);
    WriteU32(buffer, IdOf(m.pSelf));
    WriteU32(buffer, IdOf(m.pOther));
    WriteLocals(buffer, m.pLocals, (flags & DEBUG_STATE_LOCALS) != 0);
    if ((flags & DEBUG_STATE_SELF) != 0 && RealInstance(m.pSelf) != nullptr)
    {
        WriteU32(buffer, 1);
        Debug_WriteInstanceBuiltins(buffer, m.pSelf);
    }
    else
        WriteU32(buffer, 0);
    if ((flags & DEBUG_STATE_CALLS) == 0)
    {
        WriteU32(buffer, 0xFFFFFFFFu);
        return;
    }
    WriteArguments(buffer, VM_Arguments, VM_ArgumentCount);
    CountedList frames(buffer);
    for (auto it = m.frames.rbegin(); it != m.frames.rend() && int32_t(frames.count) < m.callDepth; ++it)
    {
        const VMCallFrame& frame = *it;
        if (frame.callerCode == nullptr) break;
        WriteU64(buffer, Debug_CodeAddress(frame.callerCode));
        WriteU32(buffer, frame.callerPC);
        WriteU32(buffer, IdOf(frame.callerSelf));
        WriteU32(buffer, IdOf(frame.callerOther));
        const RValue* arguments =
            frame.callerArgumentsFromEnd >= 0 && frame.callerArgumentsFromEnd <= m.capacity
                ? &m.pValues[m.capacity - frame.callerArgumentsFromEnd]
                : nullptr;
        WriteArguments(buffer, arguments, frame.callerArgumentCount);
        WriteLocals(buffer, frame.callerLocals, true);
        ++frames.count;
    }
}

void WriteStructureCounts(IBuffer* buffer)
{
    WriteU32(buffer, g_DsLists.count);
    WriteU32(buffer, g_DsStacks.count);
    WriteU32(buffer, g_DsMaps.count);
    WriteU32(buffer, g_DsQueues.count);
    WriteU32(buffer, g_DsPriorities.count);
    WriteU32(buffer, g_DsGrids.count);
}

void WriteInstanceList(IBuffer* buffer, bool include)
{
    CountedList list(buffer);
    if (!include || Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
    {
        if (!instance->IsActive()) continue;
        WriteU32(buffer, instance->m_ID);
        WriteU32(buffer, instance->m_ObjectIndex);
        ++list.count;
    }
}

void WriteDrawingState(IBuffer* buffer, bool include)
{
    if (!include)
    {
        WriteU32(buffer, 0);
        return;
    }
    WriteU32(buffer, 35);
    uint32_t states[32];
    RenderStateCache::WriteToBuffer(states);
    for (uint32_t word : states)
        WriteU32(buffer, word);
    // The text-drawing words: the draw colour with its alpha, and the alpha alone (0 to 255).
    double alpha = Draw_GetAlpha();
    alpha = alpha < 0.0 ? 0.0 : alpha > 1.0 ? 1.0 : alpha;
    const uint32_t alpha255 = uint32_t(alpha * 255.0 + 0.5);
    WriteU32(buffer, (alpha255 << 24) | (Draw_GetColour() & 0xFFFFFFu));
    WriteU32(buffer, alpha255);
    // The graphics layer keeps no flag byte of its own for the debugger.
    WriteU32(buffer, 0);
}

void WriteLinkPart(IBuffer* buffer, void (*writer)(IBuffer*), bool text)
{
    if (writer != nullptr)
        writer(buffer);
    else if (text)
        Debug_WriteString(buffer, "");
    else
        WriteU32(buffer, 0);
}
} // namespace

void Debug_WriteInstanceBuiltins(IBuffer* buffer, CInstance* instance)
{
    if (instance == nullptr) return;
    if (instance->m_BBoxDirty != 0) instance->ComputeBoundingBox();
    WriteFields(buffer, instance, kInstanceFields, true);
    WriteFields(buffer, instance, kPhysicsFields, instance->m_pPhysicsObject != nullptr);
    WriteFields(buffer, instance, kTimelineFields, true);
    Debug_WriteSlots(buffer, instance->m_pSlots, true, 100000,
                     instance->m_SlotCount < g_VariableInstanceCount ? instance->m_SlotCount : g_VariableInstanceCount);
}

void Debug_WriteVMState(IBuffer* buffer, uint32_t flags)
{
    if (VM_CurrentMachine != nullptr)
        WriteMachine(buffer, *VM_CurrentMachine, flags);
    else
        WriteU64(buffer, ~uint64_t(0));
    Debug_WriteGlobals(buffer, (flags & DEBUG_STATE_GLOBALS) != 0);
    WriteLinkPart(buffer, g_VMDebug.writeOutput, true);
    WriteStructureCounts(buffer);
    WriteInstanceList(buffer, (flags & DEBUG_STATE_INSTANCES) != 0);
    WriteDrawingState(buffer, (flags & DEBUG_STATE_DRAWING) != 0);
    // Left out, the texture summary is still there, as a 0.
    if ((flags & DEBUG_STATE_TEXTURES) != 0)
        WriteLinkPart(buffer, g_VMDebug.writeTextureList, false);
    else
        WriteU32(buffer, 0);
    WriteLinkPart(buffer, g_VMDebug.writePendingText, true);
}

void Debug_WriteGlobalState(IBuffer* buffer, uint32_t flags)
{
    Debug_WriteGlobals(buffer, (flags & DEBUG_STATE_GLOBALS) != 0);
    WriteStructureCounts(buffer);
    WriteInstanceList(buffer, (flags & DEBUG_STATE_INSTANCES) != 0);
}
