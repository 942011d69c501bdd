// Bytecode loading: the variable and function reference chains patched into the CODE data, the old-opcode
// remap, the debug line lookups and the listing of a code entry.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Code_Targets.h"
#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Set by VARI_Load from a new-form header. With an old-form chunk it keeps the 0 that VM_ResetLoad
// gave it.
int32_t g_VMMaxLocals = 0;

namespace
{
// The most local variables a code entry's record can name (a 16-bit count).
constexpr int32_t kMaxCodeLocals = 65535;

// The -1 means that no counts have been taken yet, and VARI_GlobalCounts tests this one alone. The
// two values are always set together.
int32_t s_VariGlobals = -1;
int32_t s_VariInstances = -1;

// The CODE chunk's data as container offsets, and the words a reference chain has already patched: a word
// patched twice means a broken chain, and the total bounds the work a corrupt chunk can cause.
struct CodeRange
{
    // Offset of the chunk's data, past its 8-byte tag and size, counted from the container's first
    // byte. Chain positions count from the same byte, so the two can be subtracted directly.
    uint32_t start = 0;
    uint32_t size = 0;
    // One flag per 4-byte word of the code, indexed by the byte distance from start divided by 4.
    std::vector<uint8_t> patched;
};

// Walks the chunks from offset 8, each a 4-byte tag, a 4-byte size and its data. Positions are
// 64-bit so that a huge 32-bit size cannot wrap round and pass the bounds tests. The range is left
// at its defaults when the result is false.
bool FindCodeChunk(const uint8_t* container, uint32_t containerSize, CodeRange* range)
{
    if (container == nullptr || containerSize < 8) return false;
    uint64_t end = 8 + uint64_t(Container_ReadU32(container + 4));
    // The size in the container's header may exceed the bytes that were really loaded; the smaller
    // of the two bounds the walk.
    if (end > containerSize) end = containerSize;
    for (uint64_t at = 8; at + 8 <= end;)
    {
        uint32_t size = Container_ReadU32(container + at + 4);
        // A chunk that claims more than remains ends the search, since the position of the next
        // chunk can no longer be known.
        if (at + 8 + size > end) return false;
        // An empty chunk is passed over, as the chunk walk passes over it: the code is the chunk it reads.
        if (size > 0 && std::memcmp(container + at, "CODE", 4) == 0)
        {
            range->start = uint32_t(at + 8);
            range->size = size;
            range->patched.assign(size / 4, 0);
            return true;
        }
        at += 8 + uint64_t(size);
    }
    return false;
}

// Reads the low bits of a word as a signed number: the mask drops the higher bits, then flipping
// the sign bit and subtracting it makes the upper half negative. With 23 bits, 0x7FFFFF becomes
// 0x3FFFFF after the flip, and taking away 0x400000 gives -1.
int32_t SignExtend(uint32_t value, int bits)
{
    const uint32_t sign = 1u << (bits - 1);
    value &= (sign << 1) - 1u;
    return int32_t((value ^ sign) - sign);
}

// Tells PatchChain how an unpatched operand stores the distance to the next reference, and how
// much of the operand the id replaces.
enum class ChainKind
{
    // The low 28 bits are a signed distance and the top 4 bits are flags that survive the patch.
    VariableNew,
    // The distance is a signed field of 29 bits, one wider than in the new form.
    VariableOld,
    Function
};

// Follows one chain of n references from the first referencing instruction, writing the id into each
// operand. False, with the container error set, when a step leaves the CODE data or meets a word twice.
bool PatchChain(uint8_t* container, CodeRange* code, uint32_t first, uint32_t count, int32_t id, ChainKind kind,
                const char* name)
{
    if (count == 0) return true;
    // Every reference needs a code word of its own, so a larger count is refused before the walk
    // starts.
    if (count > code->size / 4)
    {
        Container_Error("the references of %s outnumber the code words", name);
        return false;
    }
    int64_t at = int64_t(first);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The chain links instructions, not operands: a position names the instruction word, and
        // the operand is the word after it. With code starting at 80 and an instruction at 100,
        // the operand lies at 104, which is byte 24 of the code and flag 6.
        const int64_t operand = at + 4;
        const int64_t inCode = operand - int64_t(code->start);
        // The multiple-of-4 test is made relative to the start of the code. Together with the size
        // test it keeps the flag index below inside the patched list.
        if (inCode < 0 || inCode + 4 > int64_t(code->size) || (inCode & 3) != 0)
        {
            Container_Error("a reference to %s lies outside the code", name);
            return false;
        }
        // The flags are shared by all chains patched with the same CodeRange, so this also catches
        // two variables, or two functions, that claim the same operand. A distance of 0 before the
        // last reference ends here too, as it leads back to the same word.
        uint8_t& seen = code->patched[size_t(inCode / 4)];
        if (seen != 0)
        {
            Container_Error("the references to %s loop back on themselves", name);
            return false;
        }
        seen = 1;
        uint8_t* word = container + operand;
        // The operand must be read before it is overwritten, because until then it holds the link
        // to the next reference.
        const uint32_t old = Container_ReadU32(word);
        uint32_t patched;
        int32_t distance;
        switch (kind)
        {
        case ChainKind::VariableNew:
            patched = (old & 0xF0000000u) | (uint32_t(id) & 0x0FFFFFFFu);
            distance = SignExtend(old, 28);
            break;
        case ChainKind::VariableOld:
            patched = (old & 0xF0000000u) | (uint32_t(id) & 0x0FFFFFFFu);
            distance = SignExtend(old, 29);
            break;
        default:
            // A function operand has no flag bits: the whole word is the distance before the patch
            // and the whole word is the id after it.
            patched = uint32_t(id);
            distance = int32_t(old);
            break;
        }
        std::memcpy(word, &patched, 4);
        // The distance counts from the instruction word. An instruction at 100 whose operand holds
        // 12 leads to the instruction at 112. The count ends the chain, so the distance in the
        // last operand is added but never followed.
        at += distance;
    }
    return true;
}

// "Error on load": fatal, unless a game change is pending, when the game ends; loading goes on either way.
void LoadError(const char* format, const char* name)
{
    // The format must take exactly one string. A text longer than the buffer is cut by snprintf.
    char text[ZVERROR_MESSAGE_SIZE];
    std::snprintf(text, sizeof text, format, Container_Escaped(name).c_str());
    Error_Show(text, true);
    if (g_ExitChain)
    {
        Game_End();
        return;
    }
    // Loading goes on to its end; the game is not started.
    LoadGame_EndWithoutGame();
}

const char* NameAt(uint32_t offset, const char* what)
{
    const char* name = Container_Text(offset);
    if (name == nullptr) Container_Error("a %s name lies outside the container", what);
    return name;
}

// The name of a record, charged with the record's bytes: each name is copied, looked up or reported as often as
// records name it. Null, with the container error set, when it lies outside or the allowance runs out.
const char* ChargedNameAt(uint32_t offset, const char* what, uint32_t recordBytes, ContainerAllowance* allowance,
                          const char* charged)
{
    const char* name = NameAt(offset, what);
    // The charge covers the record, the name and its terminator: a 12-byte record named "abc"
    // costs 16. The null test comes first because strlen needs a name.
    if (name == nullptr || !allowance->Charge(recordBytes + std::strlen(name) + 1, charged)) return nullptr;
    return name;
}
} // namespace

// VARI_Load calls this before it reads anything, so the counts of an earlier load cannot pass for
// those of the new one.
void VM_ResetLoad()
{
    s_VariGlobals = -1;
    s_VariInstances = -1;
    g_VMMaxLocals = 0;
}

bool VARI_GlobalCounts(int32_t* globals, int32_t* instances)
{
    // Both outputs are left untouched here, so the caller must not use them after a false result.
    if (s_VariGlobals < 0) return false;
    *globals = s_VariGlobals;
    *instances = s_VariInstances;
    return true;
}

// Turns each variable record into an id and writes that id into every instruction that refers to
// the variable. A new-form chunk has a 12-byte header and 20-byte records of name, kind, index,
// reference count and first reference; the old form has bare 12-byte records of name, reference
// count and first reference. False means the container is corrupt; a variable that is merely
// unknown is reported and loading continues.
bool VARI_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    VM_ResetLoad();
    CodeRange code;
    const bool haveCode = FindCodeChunk(container, g_Container.size, &code);
    const bool newForm = g_GameHeader.newBytecode;
    uint32_t at = 0;
    if (newForm)
    {
        if (size < 12)
        {
            Container_Error("the variable chunk has no header");
            return false;
        }
        int32_t globals = Container_ReadI32(data);
        int32_t instances = Container_ReadI32(data + 4);
        int32_t locals = Container_ReadI32(data + 8);
        // The raised count is the one used from here on: for the name tables, the console line and
        // VARI_GlobalCounts.
        if (instances == 0) instances = 2;
        // Every count sizes a table; a count beyond what the chunk could name is corrupt.
        const int32_t limit = 1 << 24;
        if (globals < 0 || instances < 0 || locals < 0 || globals > limit || instances > limit || locals > limit)
        {
            Container_Error("the variable chunk's counts are out of range");
            return false;
        }
        // Every call of bytecode makes a locals object of this many slots: no code entry asks more than its 16-bit
        // count holds, and a larger count would cost every call its megabytes.
        if (locals > kMaxCodeLocals)
        {
            Container_Error("the variable chunk asks %d local variables, more than a code entry holds (%d)", locals,
                            kMaxCodeLocals);
            return false;
        }
        RunnerConsole.Output("got %d global variables\n", globals);
        RunnerConsole.Output("got %d instance variables\n", instances);
        RunnerConsole.Output("got %d local variables\n", locals);
        // The tables must exist before the record loop, which enters names into them through
        // Variable_SetName.
        Variable_AllocNameTables(globals, instances);
        g_VariableNameTables = true;
        g_VMMaxLocals = locals;
        s_VariGlobals = globals;
        s_VariInstances = instances;
        at = 12;
    }
    else
    {
        g_VariableNameTables = false;
    }
    const uint32_t recordSize = newForm ? 20 : 12;
    ContainerAllowance allowance(g_Container.size);
    // Leftover bytes at the end that do not make a whole record are ignored.
    for (; at + recordSize <= size; at += recordSize)
    {
        const uint8_t* record = data + at;
        const char* name = ChargedNameAt(Container_ReadU32(record), "variable", recordSize, &allowance,
                                         "the variable records");
        if (name == nullptr) return false;
        int32_t id;
        uint32_t references, first;
        if (newForm)
        {
            const int32_t kind = Container_ReadI32(record + 4);
            const int32_t index = Container_ReadI32(record + 8);
            references = Container_ReadU32(record + 12);
            first = Container_ReadU32(record + 16);
            if (index == TARGET_BUILTIN)
                id = BuiltinVariable_Find(name);
            else
            {
                // The slot id is the index past the user base, and a reference holds it in its low 28 bits: an
                // index that does not fit there would name another variable (past 2^28 a built-in one), so it is
                // corrupt.
                if (index < 0 || index > int32_t(0x0FFFFFFF) - VARIABLE_USER_BASE)
                {
                    Container_Error("variable %s has the index %d", name, index);
                    return false;
                }
                // Only names of these two kinds are entered here; the names of locals come from
                // the table at the end of the function chunk.
                if (kind == TARGET_GLOBAL || kind == TARGET_SELF) Variable_SetName(name, kind, index);
                id = index + VARIABLE_USER_BASE;
            }
        }
        else
        {
            references = Container_ReadU32(record + 4);
            first = Container_ReadU32(record + 8);
            id = Variable_FindOrAddBuiltinOrUser(name);
        }
        // The id stays negative and the chain is still patched, so the walk goes on and later
        // unknown names are reported in the same load. An id of -1 fills the low 28 bits of the
        // operand with ones.
        if (id < 0) LoadError("Error on load\nUnable to find variable %s\n", name);
        if (references > 0 && !haveCode)
        {
            Container_Error("variable %s is referenced but the container holds no code", name);
            return false;
        }
        if (!PatchChain(container, &code, first, references, id,
                        newForm ? ChainKind::VariableNew : ChainKind::VariableOld, name))
            return false;
    }
    // This has to follow the record loop, because the loop is what adds the old form's user
    // variables that are counted here.
    if (!newForm)
    {
        // The old form names its variables in one list; the global instance holds a slot for each.
        s_VariGlobals = UserVariable_Count();
        s_VariInstances = 0;
    }
    return true;
}

// Patches the id of each function into its call instructions, then, in the new form, reads the
// names of every code entry's locals. Old-form records fill the whole chunk; the new form puts a
// count in front and may have the local-names table behind them.
bool FUNC_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    CodeRange code;
    const bool haveCode = FindCodeChunk(container, g_Container.size, &code);
    const bool newForm = g_GameHeader.newBytecode;
    uint32_t at = 0;
    uint32_t end = size;
    if (newForm)
    {
        // A new-form chunk too short to hold its count is taken as an empty list, not as an error.
        if (size < 4) return true;
        uint32_t count = Container_ReadU32(data);
        // Dividing the space instead of multiplying the count keeps a huge count from wrapping. A
        // chunk of 40 bytes has room for (40 - 4) / 12 = 3 records, and the end below is then 4 +
        // 36 = 40.
        if (count > (size - 4) / 12)
        {
            Container_Error("the function chunk lists more functions than it holds");
            return false;
        }
        at = 4;
        end = 4 + count * 12;
    }
    ContainerAllowance allowance(g_Container.size);
    for (; at + 12 <= end; at += 12)
    {
        const uint8_t* record = data + at;
        const char* name = ChargedNameAt(Container_ReadU32(record), "function", 12, &allowance, "the function records");
        if (name == nullptr) return false;
        uint32_t references = Container_ReadU32(record + 4);
        uint32_t first = Container_ReadU32(record + 8);
        int32_t id = -1;
        // A failed search is forced to -1, whatever it left in the id, so that the test below sees
        // it.
        if (!Code_Function_Find(name, &id)) id = -1;
        if (id < 0) LoadError("Error on load\nUnable to find function %s\n", name);
        if (references > 0 && !haveCode)
        {
            Container_Error("function %s is called but the container holds no code", name);
            return false;
        }
        if (!PatchChain(container, &code, first, references, id, ChainKind::Function, name)) return false;
    }
    // The old form has no local-names table, and a new-form chunk may stop right after its
    // records; both are complete without one.
    if (!newForm || end + 4 > size) return true;

    // The local-names table: per code entry its locals, slot k named by the k-th pair.
    uint32_t entries = Container_ReadU32(data + end);
    at = end + 4;
    std::vector<VariableLocalNames> lists;
    std::vector<std::vector<const char*>> names;
    // The entry count needs no check of its own: every entry takes at least 8 bytes, so the test
    // below stops a count that is too large.
    for (uint32_t e = 0; e < entries; ++e)
    {
        if (at + 8 > size)
        {
            Container_Error("the local-names table runs past its chunk");
            return false;
        }
        uint32_t count = Container_ReadU32(data + at);
        const char* codeName = ChargedNameAt(Container_ReadU32(data + at + 4), "code", 8, &allowance,
                                             "the local-names table");
        if (codeName == nullptr) return false;
        at += 8;
        // The remaining space is divided by the size of a pair, so the inner loop can read all its
        // pairs without testing each one.
        if (count > (size - at) / 8)
        {
            Container_Error("the locals of %s run past their chunk", codeName);
            return false;
        }
        std::vector<const char*> locals;
        for (uint32_t k = 0; k < count; ++k, at += 8)
        {
            // Only the second word of a pair is used. The slot is the pair's position in the list,
            // so the order of the pairs matters.
            const char* local = ChargedNameAt(Container_ReadU32(data + at + 4), "local", 8, &allowance,
                                              "the local-names table");
            if (local == nullptr) return false;
            locals.push_back(local);
        }
        names.push_back(std::move(locals));
        // The count and the name array are filled in after the loop, once no more lists are added.
        lists.push_back({codeName, 0, nullptr});
    }
    for (size_t i = 0; i < lists.size(); ++i)
    {
        lists[i].m_Count = int32_t(names[i].size());
        lists[i].m_pNames = names[i].data();
    }
    // The name arrays belong to this function and are freed when it returns.
    Variable_LoadLocalNames(lists.data(), int32_t(lists.size()));
    return true;
}

// Only the low 4 bits of the type count, so a type field taken from an instruction can be passed
// as it is. A type without operand bytes gives 0, which lets the code walks step over the
// instruction word alone.
int32_t VM_OperandSize(int32_t type)
{
    switch (type & 0xF)
    {
    case VM_DOUBLE:
    case VM_LONG:
        return 8;
    case VM_FLOAT:
    case VM_INT:
    case VM_BOOL:
    case VM_VARIABLE:
    case VM_STRING:
    case VM_DEBUG_STRING:
        return 4;
    default:
        return 0;
    }
}

// Differs from the operand size for a variable: the instruction carries a 4-byte reference, while
// the value on the stack takes 16 bytes. The type is not masked here, so it must be a plain type
// code.
int32_t VM_StackItemSize(int32_t type)
{
    switch (type)
    {
    case VM_DOUBLE:
    case VM_LONG:
        return 8;
    case VM_VARIABLE:
        return 16;
    case VM_FLOAT:
    case VM_INT:
    case VM_BOOL:
    case VM_STRING:
    case VM_DEBUG_STRING:
        return 4;
    default:
        return 0;
    }
}

// Old-form bytecode is rewritten in place, so each entry must lie inside this chunk: an entry that points
// elsewhere would rewrite another chunk's bytes. A record that two entries name is rewritten once, and one that
// overlaps the code list or another record's bytes is refused: words remapped twice change what the code means.
// Nothing is rewritten until every entry has been checked.
bool Code_FixupBytecode(uint8_t* data, uint32_t size, uint8_t* container)
{
    // New-form code already uses the current opcodes, and remapping it would change its meaning.
    if (g_GameHeader.newBytecode || size < 4) return true;
    const uint64_t chunkStart = uint64_t(data - container);
    const uint64_t chunkEnd = chunkStart + size;
    // Indexed by the low 5 bits of an old opcode and giving the new slot. The six old slots 0x11
    // to 0x16 all become slot 21; which of them it was is kept in the instruction word when it is
    // rewritten below.
    static const uint8_t kRemap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
    uint32_t count = Container_ReadU32(data);
    if (count > (size - 4) / 4) return true; // the header pass already refused this list
    // Per byte of the chunk: 0 free, 1 inside the code list or a record, 2 the first byte of a record.
    std::vector<uint8_t> taken(size, 0);
    // The code list itself is marked as taken, so a record cannot lie over the offsets that are
    // still being read.
    std::memset(taken.data(), 1, 4 + 4 * size_t(count));
    std::vector<std::pair<uint8_t*, uint32_t>> records;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = Container_ReadU32(data + 4 + 4 * i);
        // The 8 bytes of the record's header must lie in the chunk before its length, the second
        // word, may be read.
        if (offset < chunkStart || uint64_t(offset) + 8 > chunkEnd)
        {
            Container_Error("code entry %u lies outside the CODE chunk", i);
            return false;
        }
        const uint32_t length = Container_ReadU32(container + offset + 4);
        if (uint64_t(offset) + 8 + length > chunkEnd)
        {
            Container_Error("the bytecode of code entry %u runs past the CODE chunk", i);
            return false;
        }
        const size_t begin = size_t(offset - chunkStart);
        const size_t end = begin + 8 + length;
        // This test must come before the overlap scan, which would otherwise refuse a record that
        // two entries share.
        if (taken[begin] == 2) continue;
        for (size_t at = begin; at < end; ++at)
            if (taken[at] != 0)
            {
                Container_Error("code entry %u overlaps the code list or another entry of the CODE chunk", i);
                return false;
            }
        // The order matters: the fill covers the first byte as well, so its mark of 2 has to be
        // set afterwards. A record at 20 with 16 bytes of code marks bytes 20 to 43.
        std::memset(taken.data() + begin, 1, end - begin);
        taken[begin] = 2;
        records.emplace_back(container + offset + 8, length);
    }
    for (const auto& [bytecode, length] : records)
    {
        for (uint32_t at = 0; at + 4 <= length;)
        {
            uint32_t w = Container_ReadU32(bytecode + at);
            const uint32_t opcode = w >> 24;
            const uint32_t slot = kRemap[opcode & 0x1F];
            // The top 3 bits of the opcode and the low 24 bits of the word are kept; only the
            // 5-bit slot changes.
            uint32_t n = (w & 0xE0FFFFFFu) | (slot << 24);
            // The old opcode minus 0x10 goes into bits 8 to 15 and tells the merged instructions
            // apart. For example 0x13550000 has old slot 0x13, which maps to 21, and the 3 that is
            // left gives 0x15550300.
            if (slot == 21) n = (n & 0xFFFF00FFu) | (((opcode - 0x10) & 0xFF) << 8);
            std::memcpy(bytecode + at, &n, 4);
            // Operands must be stepped over, or their data would be remapped as if it were
            // instructions. The size comes from the word as read, and the rewrite leaves the
            // operand flag and the type bits alone.
            at += 4 + ((opcode & 0x40) != 0 ? uint32_t(VM_OperandSize(int32_t((w >> 16) & 0xF))) : 0u);
        }
    }
    return true;
}

// Debug line information.

namespace
{
// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Skipping them makes
// the walks below move by whole characters.
bool IsContinuation(char c)
{
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}
} // namespace

// Returns the last pair whose bytecode offset is not past the one asked for. With pairs at 0, 12
// and 40, offset 20 gives the pair at 12. The pairs must be in ascending order, since the search
// stops at the first larger one. An offset before the first pair gives null. The result points
// into the table and lives no longer than the table does.
const uint8_t* DebugInfo_FindLineEntry(const VMBuffer* lineTable, int32_t offset)
{
    if (lineTable == nullptr || lineTable->m_pBuffer == nullptr || lineTable->m_Size < 8) return nullptr;
    const uint8_t* found = nullptr;
    for (int32_t at = 0; at + 8 <= lineTable->m_Size; at += 8)
    {
        const uint8_t* pair = lineTable->m_pBuffer + at;
        if (Container_ReadI32(pair) > offset) break;
        found = pair;
    }
    return found;
}

// Counts line feeds backwards from the pair's position until it meets a "#line " directive or the
// start of the source. The name output is written only when a directive is found, so the caller
// should set it beforehand. The copy is then the caller's.
int32_t DebugInfo_LineAtOffset(const uint8_t* pair, const char* source, char** nameOut)
{
    if (pair == nullptr || source == nullptr) return -1;
    const int64_t length = static_cast<int64_t>(std::strlen(source));
    int64_t p = Container_ReadI32(pair + 4);
    // A position past the end is moved to the last byte. For an empty source that gives -1, which
    // the next test reports as an unknown line.
    if (p > length) p = length - 1;
    if (p < 0) return -1;

    int32_t lineFeeds = 0;
    for (int64_t at = p; at > 0;)
    {
        if (source[at] == '\n')
        {
            // Going backwards, the first directive met is the nearest one above the position, and
            // so the one that governs it. The name starts 7 bytes after the line feed, past the 6
            // characters of "#line ".
            if (std::strncmp(source + at + 1, "#line ", 6) == 0)
            {
                const char* token = source + at + 7;
                const char* end = token;
                while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n')
                    ++end;
                const char* digits = end;
                while (*digits == ' ' || *digits == '\t')
                    ++digits;
                int32_t number = 0;
                // The limit stops the number after nine digits, so it cannot overflow 32 bits.
                while (*digits >= '0' && *digits <= '9' && number < 100000000)
                    number = number * 10 + (*digits++ - '0');
                if (nameOut != nullptr)
                {
                    const size_t size = static_cast<size_t>(end - token);
                    char* name = static_cast<char*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, true));
                    std::memcpy(name, token, size);
                    *nameOut = name;
                }
                // The directive's number belongs to the line right after it, and one line feed has
                // been counted by then, hence the -1. After "#line foo 10" the next line has one
                // feed and gives 10, and the one below it has two and gives 11.
                return number + lineFeeds - 1;
            }
            ++lineFeeds;
        }
        do
            --at;
        while (at > 0 && IsContinuation(source[at]));
    }
    return lineFeeds + 1;
}

const char* DebugInfo_SourceLineText(const uint8_t* pair, const char* source)
{
    static char s_Line[256];
    if (pair == nullptr || source == nullptr) return "<unknown source line>";
    int64_t characters = 0;
    // Counting the bytes that are not continuation bytes counts the characters.
    for (const char* c = source; *c != '\0'; ++c)
        if (!IsContinuation(*c)) ++characters;
    int64_t walk = Container_ReadI32(pair + 4);
    // For an empty source this makes the walk -1, so the loop below does not run and the result is
    // an empty text.
    if (walk > characters - 1) walk = characters - 1;

    const char* at = source;
    const char* lineStart = source;
    for (int64_t i = 0; i < walk && *at != '\0'; ++i)
    {
        // Only characters before the position are looked at, so a position on a line feed still
        // belongs to the line which that feed ends. In "ab\ncd", position 2 gives "ab" and
        // position 3 gives "cd".
        if (*at == '\n') lineStart = at + 1;
        do
            ++at;
        while (IsContinuation(*at));
    }
    // The copy ends on a whole character, so a long line never leaves half a character behind. A line ends at
    // its carriage return, or at its line feed in a text without carriage returns.
    size_t n = 0;
    while (lineStart[n] != '\0' && lineStart[n] != '\r' && lineStart[n] != '\n')
    {
        size_t next = n + 1;
        while (IsContinuation(lineStart[next]))
            ++next;
        // One byte is kept for the terminator, so at most 255 bytes of a line are returned.
        if (next > sizeof s_Line - 1) break;
        n = next;
    }
    std::memcpy(s_Line, lineStart, n);
    s_Line[n] = '\0';
    return s_Line;
}

// The listing.

const char* VM_Mnemonic(uint32_t opcode)
{
    // The whole opcode byte is matched, flag bits included, not just the 5-bit slot: 0x05 and 0x45
    // share a slot but are listed as popv and pop. A byte without a case is listed as unknown.
    switch (opcode)
    {
    case 0x07: return "conv";
    case 0x08: return "mul";
    case 0x09: return "div";
    case 0x0A: return "rem";
    case 0x0B: return "mod";
    case 0x0C: return "add";
    case 0x0D: return "sub";
    case 0x0E: return "and";
    case 0x0F: return "or";
    case 0x10: return "xor";
    case 0x11: return "neg";
    case 0x12: return "not";
    case 0x13: return "shl";
    case 0x14: return "shr";
    case 0x15: return "set";
    case 0x05: return "popv";
    case 0x45: return "pop";
    case 0x80: return "pushv";
    case 0x84: return "push.i";
    case 0x86: return "dup";
    case 0xD9:
    case 0x99: return "call";
    case 0x9C: return "ret";
    case 0x9D: return "exit";
    case 0x9E: return "popz";
    case 0xB6: return "b";
    case 0xB7: return "bt";
    case 0xB8: return "bf";
    case 0xBA: return "pushenv";
    case 0xBB: return "popenv";
    case 0xC0: return "push";
    case 0xC1: return "push.l";
    case 0xC2: return "push.g";
    case 0xC3: return "push.b";
    case 0xFF: return "break";
    default: return "unknown";
    }
}

namespace
{
// Indexed by the 4-bit type field of an instruction; a type without a suffix adds nothing to the
// line.
const char* const kSuffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", "", "", "", "", "", "", "", ".e"};

// A null text gives an empty pair of quotes, so a string index that finds nothing still makes a
// complete line.
std::string Quoted(const char* text)
{
    std::string out = "\"";
    out += text != nullptr ? text : "";
    out += '"';
    return out;
}
} // namespace

// Builds one line per instruction: its offset, its raw bytes, the mnemonic with type suffixes, and
// the operand in readable form. It only reads the bytecode. The name is that of the code entry and
// serves to look up variable names.
std::string VM_ListCodeText(const char* name, const uint8_t* bytecode, int32_t length)
{
    std::string text;
    for (int32_t at = 0; at + 4 <= length;)
    {
        const uint32_t w = Container_ReadU32(bytecode + at);
        const uint32_t opcode = w >> 24;
        const int32_t t1 = int32_t((w >> 16) & 0xF);
        const int32_t t2 = int32_t((w >> 20) & 0xF);
        const bool hasOperand = (opcode & 0x40) != 0;
        int32_t operandSize = hasOperand ? VM_OperandSize(t1) : 0;
        // An operand cut off by the end of the code is shortened to the bytes that are there, so
        // the hex dump stays inside the buffer.
        if (at + 4 + operandSize > length) operandSize = length - at - 4;

        char head[32];
        std::snprintf(head, sizeof head, "%08x : ", uint32_t(at));
        std::string line = head;
        for (int32_t b = 0; b < 4 + operandSize; ++b)
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", bytecode[at + b]);
            line += hex;
        }
        // Columns count as the original layout does: 11 before the bytes, 2 per byte.
        size_t column = 11 + size_t(2 * (4 + operandSize));
        // The mnemonic starts at column 36. A bare instruction reaches column 19 and gets 17
        // spaces; one with an 8-byte operand reaches 35 and gets a single space.
        size_t pad = column < 36 ? 36 - column : 0;
        line.append(pad, ' ');
        column += pad;
        const char* mnemonic = VM_Mnemonic(opcode);
        line += mnemonic;
        column += std::strlen(mnemonic);
        const bool branch = (opcode & 0x20) != 0;
        if (!branch)
        {
            if ((opcode & 0x80) != 0)
            {
                // A suffix is counted as two columns whatever its real length, so a line with a
                // longer or an empty suffix is shifted a little.
                line += kSuffix[t1];
                column += 2;
            }
            else
            {
                line += kSuffix[t1];
                line += kSuffix[t2];
                column += 4;
            }
        }
        if (column < 46) line.append(46 - column, ' ');

        const uint8_t* operand = bytecode + at + 4;
        char buffer[1100];
        buffer[0] = '\0';
        // The operand is decoded only when all its bytes are present; a shortened one would be
        // read past the end of the code.
        if (hasOperand && operandSize == VM_OperandSize(t1))
        {
            switch (t1)
            {
            case VM_DOUBLE:
            {
                double d;
                std::memcpy(&d, operand, 8);
                std::snprintf(buffer, sizeof buffer, "%f", d);
                break;
            }
            case VM_FLOAT:
                std::snprintf(buffer, sizeof buffer, "%f", double(Container_ReadF32(operand)));
                break;
            case VM_INT:
            {
                int32_t v = Container_ReadI32(operand);
                // Only ids below the script base index the function table, and one past the
                // table's count is shown as <?>. Other values are printed as plain numbers.
                if (opcode == 0xD9 && v >= 0 && v < FUNCTION_ID_SCRIPT_BASE)
                    std::snprintf(buffer, sizeof buffer, "%s", v < g_FunctionCount ? g_pFunctions[v].m_Name : "<?>");
                else
                    std::snprintf(buffer, sizeof buffer, "%d", v);
                break;
            }
            case VM_LONG:
                std::snprintf(buffer, sizeof buffer, "%" PRId64, int64_t(Container_ReadU64(operand)));
                break;
            case VM_BOOL:
                std::snprintf(buffer, sizeof buffer, "%s", Container_ReadU32(operand) == 1 ? "true" : "false");
                break;
            case VM_VARIABLE:
            {
                uint32_t ref = Container_ReadU32(operand);
                if ((ref & 0x20000000u) != 0)
                {
                    // The scope is the signed low half of the instruction word, not part of the
                    // operand; the operand supplies the flags and the 28-bit variable id.
                    int32_t scope = int32_t(int16_t(w & 0xFFFF));
                    if ((ref & 0x40000000u) != 0) scope += 100000;
                    std::snprintf(buffer, sizeof buffer, "$%s$",
                                  Variable_GetName(name, scope, int32_t(ref & 0x0FFFFFFFu)));
                }
                else
                    std::snprintf(buffer, sizeof buffer, "$unknown$");
                break;
            }
            case VM_STRING:
                // Strings go straight onto the line instead of through the buffer, so a long one
                // is not cut.
                line += Quoted(LoadGame_String(Container_ReadI32(operand), nullptr));
                break;
            case VM_DEBUG_STRING:
                line += Quoted(VM_DebugString(Container_ReadI32(operand)));
                break;
            case VM_ERROR:
                // This type has no operand bytes: its value is the signed low half of the
                // instruction word itself.
                std::snprintf(buffer, sizeof buffer, "%d", int32_t(int16_t(w & 0xFFFF)));
                break;
            default:
                break;
            }
        }
        else if (hasOperand && t1 == VM_ERROR)
            std::snprintf(buffer, sizeof buffer, "%d", int32_t(int16_t(w & 0xFFFF)));
        else if (branch && !hasOperand)
        {
            // The low 23 bits are a signed distance in 4-byte words from the branch itself. At
            // 0x20, the bits 0x7FFFFE mean -2 words, so the target is 0x20 - 8 = 0x18.
            int32_t target = at + 4 * SignExtend(w & 0x7FFFFF, 23);
            std::snprintf(buffer, sizeof buffer, "0x%08x", uint32_t(target));
        }
        line += buffer;
        line += '\n';
        text += line;
        at += 4 + operandSize;
        // A shortened operand means that the code ended inside this instruction, so it is the last
        // line.
        if (operandSize < (hasOperand ? VM_OperandSize(t1) : 0)) break;
    }
    return text;
}

void VM_ListCode(const char* name, const VMBuffer* code, tagIConsole* console)
{
    ZV_ASSERT(code != nullptr && code->m_pBuffer != nullptr && console != nullptr,
              "the interpreter lists only code it is about to run, to its own console");
    std::string text = VM_ListCodeText(name, code->m_pBuffer, code->m_Size);
    // One console line per instruction, each well inside the console's buffer.
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size() - 1;
        // The line is passed as an argument with its length, so a percent sign in a listed string
        // is printed and not taken as a format.
        console->Output("%.*s\n", int(end - start), text.c_str() + start);
        start = end + 1;
    }
}
