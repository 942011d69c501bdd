// Code objects bound to compiled functions or to bytecode records, the room code list, and running code.
#include "Files/Code/Code_Main.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/VM/VM_Exec.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

// Binds each code index either to a compiled event function or to a bytecode record inside the
// loaded game data, and runs whichever was bound. Code_Add creates the objects and keeps them by
// position in a growing array, which Code_GetByIndex reads and Code_Main_Shutdown deletes. Each
// object with a non-negative index also links itself into a global doubly linked list, which
// Code_ListNames walks for bytecode games. Code_Execute is the one place that dispatches on what
// an object holds. The game data must be loaded before objects are made and must outlive them,
// because bytecode, names and debug text are pointed to, not copied.
RValue* VM_Arguments = nullptr;
int32_t VM_ArgumentCount = 0;
CCode* g_pFirstCode = nullptr;
int32_t g_CodeObjectCount = 0;
// Goes up on every link and every unlink, so it tells changes apart that leave g_CodeObjectCount
// the same, such as one removal followed by one addition.
uint64_t g_CodeListGeneration = 0;
static CCode** s_ppCodeList = nullptr;
static int32_t s_CodeListCount = 0;
static int32_t s_CodeListCapacity = 0;

// AttachBytecode reads pCodeList without a null check of its own, so this must hold before it is
// called.
bool Code_HasBytecode()
{
    return g_LoadGame.codePresent && g_LoadGame.pCodeList != nullptr;
}

// Bounds-checks a range of the debug file. The offset is tested first so that the subtraction
// cannot wrap: with a file of 100 bytes, offset 98 and length 4, 4 exceeds the remaining 2 and the
// answer is null.
static const uint8_t* DebugBytes(uint32_t offset, uint32_t length)
{
    if (g_DebugData.pFile == nullptr || offset > g_DebugData.fileSize || length > g_DebugData.fileSize - offset)
        return nullptr;
    return g_DebugData.pFile + offset;
}

// The line table and source text of a bytecode entry, when the debug data carries them.
static void AttachDebugData(CCode* code, uint32_t index)
{
    if (g_DebugData.pDBGI != nullptr && index < g_DebugData.dbgiCount)
    {
        uint32_t offset = Container_ReadU32(g_DebugData.pDBGI + 4 * size_t(index));
        const uint8_t* table = DebugBytes(offset, 4);
        uint32_t words = table != nullptr ? Container_ReadU32(table) : 0;
        // Dividing the remaining bytes keeps a huge word count from wrapping, as words * 4 could.
        // In a file of 100 bytes with the table at 40, at most (100 - 40 - 4) / 4 = 14 words are
        // accepted.
        if (table != nullptr && words <= (g_DebugData.fileSize - offset - 4) / 4)
        {
            code->m_pVMDebugInfo = new VMBuffer();
            code->m_pVMDebugInfo->m_Size = int32_t(words * 4);
            code->m_pVMDebugInfo->m_pBuffer = const_cast<uint8_t*>(table + 4);
        }
    }
    if (g_DebugData.pSCPT != nullptr && index < g_DebugData.scptCount)
    {
        // Two steps lead to the text: the index table gives a record's offset, and the record's
        // first word gives the text's offset, where 0 means no text.
        const uint8_t* record = DebugBytes(Container_ReadU32(g_DebugData.pSCPT + 4 * size_t(index)), 4);
        uint32_t textOffset = record != nullptr ? Container_ReadU32(record) : 0;
        const uint8_t* text = textOffset != 0 ? DebugBytes(textOffset, 1) : nullptr;
        if (text != nullptr && textOffset < g_DebugData.textEnd)
        {
            code->m_pSource = reinterpret_cast<const char*>(text);
            code->m_pSourceCopy = code->m_pSource;
        }
    }
}

// A record that does not lie inside the container leaves the code object without bytecode.
static void AttachBytecode(CCode* code, uint32_t index)
{
    uint32_t offset = Container_ReadU32(g_LoadGame.pCodeList + 4 * size_t(index));
    // The newer record has 20 bytes: name, length, local and argument counts, block offset and
    // start. The older one has only name and length, with the bytecode right behind them.
    const uint8_t* record = Container_At(offset, g_GameHeader.newBytecode ? 20 : 8);
    const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
    if (record == nullptr || name == nullptr)
    {
        RunnerConsole.Output("Code entry %u lies outside the game data\n", index);
        return;
    }
    uint32_t length = Container_ReadU32(record + 4);
    const uint8_t* data = nullptr;
    if (g_GameHeader.newBytecode)
    {
        // The block offset is signed and counts from its own field, 12 bytes into the record. A
        // record at 1000 holding -200 gives the block 1000 + 12 - 200 = 812; 64-bit arithmetic
        // keeps the sum from overflowing before the range test.
        int64_t block = int64_t(offset) + 12 + Container_ReadI32(record + 12);
        uint32_t start = Container_ReadU32(record + 16);
        // The entry runs from its start offset up to its length counted from the block's start, so one that starts
        // inside a block another entry begins reads no further than that one: the block's bytes and the start must
        // lie in the game data, not the start plus the length.
        if (block > 0 && block <= INT32_MAX && start <= uint32_t(INT32_MAX) &&
            Container_At(uint32_t(block), start) != nullptr)
            data = Container_At(uint32_t(block), length);
        code->m_StartOffset = int32_t(start);
        code->m_LocalCount = uint16_t(Container_ReadI16(record + 8));
        code->m_ArgumentCount = Container_ReadI16(record + 10);
    }
    else
    {
        data = Container_At(offset + 8, length);
    }
    if (data == nullptr || length > INT32_MAX)
    {
        RunnerConsole.Output("Code entry %u: bytecode lies outside the game data\n", index);
        // The newer format has already filled these in by now. Clearing them leaves the object as
        // the constructor began it, and with m_pVM still null Code_Execute runs nothing for it.
        code->m_StartOffset = 0;
        code->m_LocalCount = 0;
        code->m_ArgumentCount = 0;
        return;
    }
    code->m_pName = name;
    code->m_pVM = new VMBuffer();
    code->m_pVM->m_Size = int32_t(length);
    code->m_pVM->m_LocalCount = code->m_LocalCount;
    code->m_pVM->m_ArgumentCount = code->m_ArgumentCount;
    code->m_pVM->m_pBuffer = const_cast<uint8_t*>(data);
    AttachDebugData(code, index);
}

CCode::CCode(int32_t codeIndex, int32_t flag)
    : m_pNext(nullptr), m_pPrevious(nullptr), m_Kind(flag == 1 ? CODE_KIND_CODE_FLAGGED : CODE_KIND_CODE),
      m_pSource(nullptr), m_pVM(nullptr), m_pVMDebugInfo(nullptr), m_pSourceCopy(nullptr), m_pName(nullptr),
      m_CodeIndex(codeIndex), m_pEntry(nullptr), m_StartOffset(0), m_LocalCount(0), m_ArgumentCount(0)
{
    m_Value.val = 0.0;
    m_Value.flags = 0;
    m_Value.kind = VALUE_REAL;

    if (Code_IsCompiledGame())
    {
        if (codeIndex >= 0 && codeIndex < g_pCompiledGameLink->codeCount)
        {
            m_pEntry = &g_pCompiledGameLink->pCodeTable[codeIndex];
            m_pName = m_pEntry->pName;
            m_pSource = "";
        }
    }
    else if (Code_HasBytecode() && codeIndex >= 0 && uint32_t(codeIndex) < g_LoadGame.codeCount)
    {
        AttachBytecode(this, uint32_t(codeIndex));
    }

    // New objects go in at the head, so the list runs from newest to oldest. One with a negative
    // index is never linked, and the destructor recognises it by having no predecessor and not
    // being the head.
    if (codeIndex >= 0)
    {
        m_pNext = g_pFirstCode;
        if (g_pFirstCode != nullptr) g_pFirstCode->m_pPrevious = this;
        g_pFirstCode = this;
        ++g_CodeObjectCount;
        ++g_CodeListGeneration;
    }
}

CCode::~CCode()
{
    // Unlinked through its neighbours: a game's code objects go one by one, oldest first, and a walk of the list
    // for each would cost a large game minutes.
    if (m_pPrevious != nullptr || g_pFirstCode == this)
    {
        if (m_pPrevious != nullptr)
            m_pPrevious->m_pNext = m_pNext;
        else
            g_pFirstCode = m_pNext;
        if (m_pNext != nullptr) m_pNext->m_pPrevious = m_pPrevious;
        --g_CodeObjectCount;
        ++g_CodeListGeneration;
    }
    delete m_pVM;
    delete m_pVMDebugInfo;
    if (RValue_CanOwn(&m_Value)) RValueRelease(&m_Value);
}

int32_t Code_Add(int32_t codeIndex, int32_t flag)
{
    if (s_CodeListCount >= s_CodeListCapacity)
    {
        int32_t codeCount = Code_IsCompiledGame() ? g_pCompiledGameLink->codeCount : int32_t(g_LoadGame.codeCount);
        // The first allocation takes room for every code entry; later ones grow by half, rounded
        // up, so 10 becomes 15 and 15 becomes 23.
        int32_t capacity = s_CodeListCapacity == 0 ? codeCount : (s_CodeListCapacity * 3 + 1) / 2;
        // A game without code entries would otherwise never grow the list.
        if (capacity <= s_CodeListCount) capacity = s_CodeListCount + 1;
        MemoryManager::SetLength(&s_ppCodeList, sizeof(CCode*) * size_t(capacity), __FILE__, __LINE__);
        s_CodeListCapacity = capacity;
    }
    int32_t position = s_CodeListCount++;
    bool hasCode = Code_IsCompiledGame() || Code_HasBytecode();
    // An index of -1, or a game without code, still takes up a position holding null, so the
    // returned position is valid either way and Code_GetByIndex answers null for it.
    s_ppCodeList[position] = hasCode && codeIndex != -1 ? new CCode(codeIndex, flag) : nullptr;
    return position;
}

CCode* Code_GetByIndex(int32_t position)
{
    if (position < 0 || position >= s_CodeListCount) return nullptr;
    return s_ppCodeList[position];
}

// Answers true on every path, even when nothing ran, so the return value does not tell whether
// code was executed. A compiled function is not handed the result, which stays untouched on that
// path.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argument)
{
    if (!g_CodeMayRun) return true;
    g_WatchError = false;
    if (code == nullptr) return true;
    switch (code->m_Kind)
    {
    case CODE_KIND_CODE:
    case CODE_KIND_CODE_FLAGGED:
        if (code->m_pEntry != nullptr)
        {
            const GameCodeScope gameCode;
            const PFUNC_EVENT function = code->m_pEntry->pFunc;
            if (function != nullptr && g_ProfilerCollecting) [[unlikely]]
                Profiler_CallMarked(PROFILER_KIND_CODE, code->m_CodeIndex, function, self, other);
            else if (function != nullptr)
                function(self, other);
        }
        else if (code->m_pVM != nullptr && code->m_pVM->m_Size > 0)
        {
            const GameCodeScope gameCode;
            const ProfilerScope marker(PROFILER_KIND_CODE, code->m_CodeIndex);
            // The arguments come from the globals VM_ArgumentCount and VM_Arguments, so a caller
            // that passes any must set them beforehand.
            VM_ExecuteCode(code, self, other, result, nullptr, VM_ArgumentCount, VM_Arguments, argument, nullptr);
        }
        break;
    case CODE_KIND_CONSTANT:
        if (result != nullptr)
        {
            // The old value is let go first, since the assignment is then made over a result that
            // holds nothing.
            RValue_Free(result);
            RValueAssign(result, &code->m_Value);
        }
        break;
    default:
        break;
    }
    return true;
}

bool Code_ExecuteChecked(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argument)
{
    return Code_Execute(self, other, code, result, argument);
}

bool Script_ExecuteCode(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argument)
{
    return Code_Execute(self, other, code, result, argument);
}

void Code_ListNames(void (*name)(int32_t index, const char* text))
{
    if (Code_IsCompiledGame())
    {
        for (int32_t i = 0; i < g_pCompiledGameLink->codeCount; ++i)
            name(i, g_pCompiledGameLink->pCodeTable[i].pName);
        return;
    }
    for (CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext)
    {
        // The shift binds tighter than the comparison, so indices up to and including 16777216 are
        // reported. The name passed on is null for an entry whose bytecode could not be attached.
        if (code->m_CodeIndex < 0 || code->m_CodeIndex > 1 << 24) continue;
        name(code->m_CodeIndex, code->m_pName);
    }
}

// The room code list owns its codes: they go with the pass whose container their bytecode points into.
void Code_Main_Shutdown()
{
    // Each delete also unlinks the object from the global list; null positions are harmless to
    // delete.
    for (int32_t i = 0; i < s_CodeListCount; ++i)
        delete s_ppCodeList[i];
    MemoryManager::Free(s_ppCodeList);
    s_ppCodeList = nullptr;
    s_CodeListCount = 0;
    // With the capacity back at 0, the next Code_Add sizes the array from the code count of the
    // game loaded then.
    s_CodeListCapacity = 0;
}
