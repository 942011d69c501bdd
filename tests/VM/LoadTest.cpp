// Loading bytecode: reference chains patched into the code, the counts of the variable chunk, the old-opcode
// remap, broken chains refused, line lookups, and the listing read back by the assembler.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Platform/MemoryManager.h"
#include "tests/VM/BytecodeFixture.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using VMTest::CBytecodeGame;

uint32_t WordAt(const CCode* code, int32_t offset)
{
    uint32_t w;
    std::memcpy(&w, code->m_pVM->m_pBuffer + offset, 4);
    return w;
}

TEST(BytecodeLoad, ChainsPutTheIdIntoEveryReference)
{
    ErrorCapture errors;
    CBytecodeGame game({{"refs", "push.v global.g\npush.v global.g\npush.v self.x\nadd.v.v\nadd.v.v\n"
                                 "call.i test_sum 2\ncall.i test_sum 0\n"}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const CCode* code = game.Code(0);
    const int32_t g = Variable_FindGlobalName("g");
    ASSERT_GE(g, 0);
    EXPECT_EQ(WordAt(code, 4) & 0x0FFFFFFFu, uint32_t(100000 + g));
    EXPECT_EQ(WordAt(code, 12) & 0x0FFFFFFFu, uint32_t(100000 + g));
    // The flags above the id stay: no array index, scope in the instruction.
    EXPECT_EQ(WordAt(code, 4) & 0xF0000000u, 0xA0000000u);
    int32_t sum;
    ASSERT_TRUE(Code_Function_Find("test_sum", &sum));
    EXPECT_EQ(int32_t(WordAt(code, 36)), sum);
    EXPECT_EQ(int32_t(WordAt(code, 44)), sum);
    EXPECT_NE(game.LoadLog().find("got 1 global variables"), std::string::npos) << game.LoadLog();
    // An instance count of 0 in the chunk sizes the instance name table for 2.
    CBytecodeGame none({{"none", "push.d 1\n"}});
    EXPECT_NE(none.LoadLog().find("got 2 instance variables"), std::string::npos) << none.LoadLog();
}

// An empty chunk is no chunk: one left before the code chunk does not hide the code from the variable and function
// chunks, whose references are patched into the code the header pass reads.
TEST(BytecodeLoad, AnEmptyCodeChunkBeforeTheCodeHidesNothing)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w) { w.AddRaw("CODE", {}); };
    CBytecodeGame game({{"refs", "push.d 2\npop.v.d global.g\npush.v global.g\ncall.i test_sum 1\n"}}, options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    EXPECT_EQ(VMTest::Describe(game.Run(0)), "real 2") << errors.Report();
}

// A container of the old form whose CODE chunk holds one entry with this bytecode.
std::vector<uint8_t> OldFormContainer(const std::vector<uint8_t>& bytecode)
{
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.version = 14;
    w.Add(header);
    w.Add(Pack::Options{});
    Pack::Code code;
    code.name = "old";
    code.bytecode = bytecode;
    w.AddCode({code});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    return w.Finish();
}

TEST(BytecodeLoad, TheOldFormRemapsOpcodes)
{
    // Old opcode 0x13 (set, kind 3) becomes 0x15 with kind 3; old break and push keep their opcodes.
    std::vector<uint8_t> old = {0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x0F, 0xFF, 0x00, 0x00, 0x2F, 0xC0};
    Fixture::CLoadedContainer loaded(OldFormContainer(old));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    CCode entry(0, 0);
    ASSERT_NE(entry.m_pVM, nullptr);
    EXPECT_EQ(WordAt(&entry, 0), 0x15000300u);
    EXPECT_EQ(WordAt(&entry, 4), 0xFF0F0000u);
    EXPECT_EQ(WordAt(&entry, 8), 0xC02F0000u);
}

TEST(BytecodeLoad, AnOldFormEntryOutsideItsChunkFailsTheLoadAndRewritesNothing)
{
    const std::vector<uint8_t> sound = OldFormContainer({0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x0F, 0xFF});
    uint32_t codeAt = 0, codeSize = 0;
    for (uint32_t at = 8; at + 8 <= sound.size();)
    {
        uint32_t size;
        std::memcpy(&size, &sound[at + 4], 4);
        if (std::memcmp(&sound[at], "CODE", 4) == 0) codeAt = at, codeSize = size;
        at += 8 + size;
    }
    ASSERT_NE(codeAt, 0u);
    // The chunk's data: the entry count, the entry's offset, then the entry {name, length, bytecode}.
    const uint32_t listAt = codeAt + 8 + 4;
    uint32_t entryAt;
    std::memcpy(&entryAt, &sound[listAt], 4);
    struct Row
    {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* error;
    };
    const Row rows[] = {
        {"the entry in the header chunk", listAt, 8, "code entry 0 lies outside the CODE chunk"},
        {"the entry's head across the chunk's end", listAt, codeAt + 8 + codeSize - 4,
         "code entry 0 lies outside the CODE chunk"},
        {"the bytecode past the chunk's end", entryAt + 4, codeSize, "the bytecode of code entry 0 runs past"},
    };
    for (const Row& row : rows)
    {
        std::vector<uint8_t> bytes = sound;
        std::memcpy(&bytes[row.at], &row.value, 4);
        const std::vector<uint8_t> given = bytes;
        Fixture::CLoadedContainer loaded(bytes);
        EXPECT_FALSE(loaded.fullPass) << row.what;
        EXPECT_NE(loaded.log.find(row.error), std::string::npos) << row.what << "\n" << loaded.log;
        EXPECT_EQ(loaded.bytes, given) << row.what;
    }
}

// The code list of the old form may name one record for two entries: its bytecode is remapped once, and both
// run it as stored. A record that overlaps another's bytes without being that record is refused, rewriting nothing.
TEST(BytecodeLoad, AnOldFormRecordNamedTwiceIsRemappedOnce)
{
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.version = 14;
    w.Add(header);
    w.Add(Pack::Options{});
    Pack::Code code;
    code.name = "old";
    // set (old 0x13, kind 3), pop (old 0x01), push (old 0x00, a word that reads as the length 4), break.
    code.bytecode = {0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0xFF};
    w.AddCode({code, code});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    const std::vector<uint8_t> sound = w.Finish();
    uint32_t listAt = 0;
    for (uint32_t at = 8; at + 8 <= sound.size();)
    {
        uint32_t size;
        std::memcpy(&size, &sound[at + 4], 4);
        if (std::memcmp(&sound[at], "CODE", 4) == 0) listAt = at + 8 + 4;
        at += 8 + size;
    }
    ASSERT_NE(listAt, 0u);
    uint32_t first;
    std::memcpy(&first, &sound[listAt], 4);
    {
        std::vector<uint8_t> bytes = sound;
        std::memcpy(&bytes[listAt + 4], &first, 4);
        Fixture::CLoadedContainer loaded(bytes);
        ASSERT_TRUE(loaded.fullPass) << loaded.log;
        for (int32_t index : {0, 1})
        {
            CCode entry(index, 0);
            ASSERT_NE(entry.m_pVM, nullptr);
            EXPECT_EQ(WordAt(&entry, 0), 0x15000300u) << "entry " << index;
            EXPECT_EQ(WordAt(&entry, 4), 0x05000000u) << "entry " << index;
            EXPECT_EQ(WordAt(&entry, 8), 0x00000004u) << "entry " << index;
            EXPECT_EQ(WordAt(&entry, 12), 0xFF0F0000u) << "entry " << index;
        }
    }
    // The second entry's record starts inside the first one's bytecode: {pop, length 4, break}.
    std::vector<uint8_t> bytes = sound;
    const uint32_t inside = first + 8 + 4;
    std::memcpy(&bytes[listAt + 4], &inside, 4);
    const std::vector<uint8_t> given = bytes;
    Fixture::CLoadedContainer loaded(bytes);
    EXPECT_FALSE(loaded.fullPass);
    EXPECT_NE(loaded.log.find("code entry 1 overlaps the code list or another entry"), std::string::npos) << loaded.log;
    EXPECT_EQ(loaded.bytes, given);
}

// In the new form a code entry may start inside a block that another entry begins: it runs from its start offset to
// the end of the length its record gives, counted from the block's start, as the entry that begins the block does.
// One whose block ends near the end of the game data keeps its bytecode, where it was refused ("bytecode lies
// outside the game data") when its start offset and length together passed that end, and the code did not run.
TEST(BytecodeLoad, AnEntryInsideASharedBlockRunsFromItsStart)
{
    ErrorCapture errors;
    // Forty pushes, the last of 7; the second entry starts at the last one.
    std::vector<uint8_t> block;
    for (int32_t i = 0; i < 40; ++i)
    {
        const double d = i < 39 ? double(i) : 7.0;
        const uint32_t push = 0xC0000000u;
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(&push), reinterpret_cast<const uint8_t*>(&push) + 4);
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(&d), reinterpret_cast<const uint8_t*>(&d) + 8);
    }
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.version = 15;
    w.Add(header);
    w.Add(Pack::Options{});
    Pack::Code first{"whole", block, 0, 0, 0, 0};
    Pack::Code inside{"inside", block, 0, 0, 0, 39 * 12};
    w.AddCode({first, inside});
    w.AddVariables({});
    w.AddFunctions({});
    Fixture::CLoadedContainer loaded(w.Finish());
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    for (const int32_t index : {0, 1})
    {
        CCode entry(index, 0);
        ASSERT_NE(entry.m_pVM, nullptr) << "entry " << index;
        RValue result;
        RValue_SetUndefined(&result);
        VM_ExecuteCode(&entry, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        EXPECT_EQ(VMTest::Describe(result), "real 7") << "entry " << index << "\n" << errors.Report();
    }
}

TEST(BytecodeLoad, BrokenChainsFailTheLoadWithoutWritingOutside)
{
    struct Row
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> patch;
    };
    // The game's VARI record of "g" is found by its name's offset; its first-reference word is rewritten.
    auto patchFirst = [](uint32_t value) {
        return [value](std::vector<uint8_t>& bytes) {
            for (size_t at = 8; at + 8 <= bytes.size();)
            {
                uint32_t size;
                std::memcpy(&size, &bytes[at + 4], 4);
                if (std::memcmp(&bytes[at], "VARI", 4) == 0)
                {
                    // Header 12 bytes, then {name, kind, index, count, first}.
                    std::memcpy(&bytes[at + 8 + 12 + 16], &value, 4);
                    return;
                }
                at += 8 + size;
            }
        };
    };
    auto patchCount = [](uint32_t value) {
        return [value](std::vector<uint8_t>& bytes) {
            for (size_t at = 8; at + 8 <= bytes.size();)
            {
                uint32_t size;
                std::memcpy(&size, &bytes[at + 4], 4);
                if (std::memcmp(&bytes[at], "VARI", 4) == 0)
                {
                    std::memcpy(&bytes[at + 8 + 12 + 12], &value, 4);
                    return;
                }
                at += 8 + size;
            }
        };
    };
    const std::vector<Row> rows = {
        {"first reference outside the container", patchFirst(0x7FFFFFF0u)},
        {"first reference in another chunk", patchFirst(8)},
        {"more references than code words", patchCount(0x40000000u)},
        {"a chain that loops back", patchCount(3)},
    };
    for (const Row& row : rows)
    {
        ErrorCapture errors;
        // Two references whose chain, once lengthened, runs back onto itself or off the code.
        CBytecodeGame game({{"chain", "push.v global.g\npush.v global.g\n"}}, {true, nullptr, row.patch});
        EXPECT_FALSE(game.Loaded()) << row.what;
        EXPECT_NE(game.LoadLog().find("Corrupt game data"), std::string::npos) << row.what << "\n" << game.LoadLog();
    }
}

// A variable's slot id is its index past the user base, and a reference holds the id in its low 28 bits: an index
// whose id does not fit there fails the load, where it was cut to those bits and named another variable, past
// 2^28 a built-in one (a store to an instance variable of index 268,335,456 moved the instance along x).
TEST(BytecodeLoad, AVariableIndexWhoseIdPassesTheReferenceFailsTheLoad)
{
    for (const uint32_t index : {0x0FFFFFFFu - 100000u, 0x10000000u - 100000u, 0x7FFFFFFFu - 100000u})
    {
        auto patchIndex = [index](std::vector<uint8_t>& bytes)
        {
            for (size_t at = 8; at + 8 <= bytes.size();)
            {
                uint32_t size;
                std::memcpy(&size, &bytes[at + 4], 4);
                if (std::memcmp(&bytes[at], "VARI", 4) == 0)
                {
                    // Header 12 bytes, then {name, kind, index, count, first}.
                    std::memcpy(&bytes[at + 8 + 12 + 8], &index, 4);
                    return;
                }
                at += 8 + size;
            }
        };
        ErrorCapture errors;
        CBytecodeGame game({{"main", "push.d 77\npop.v.d self.g\n"}}, {true, nullptr, patchIndex});
        const bool fits = index + 100000u <= 0x0FFFFFFFu;
        EXPECT_EQ(game.Loaded(), fits) << index << "\n" << game.LoadLog();
        if (!fits)
        {
            EXPECT_NE(game.LoadLog().find("variable g has the index"), std::string::npos) << game.LoadLog();
        }
    }
}

// The variable chunk's count of locals sizes the locals object of every call: a count past the 16-bit one that a
// code entry holds is a load error, where each call then made a locals object of up to 2^24 slots (256 MiB).
TEST(BytecodeLoad, MoreLocalsThanACodeEntryHoldsFailTheLoad)
{
    struct Row
    {
        uint32_t locals;
        bool loads;
    };
    for (const Row& row : {Row{65535, true}, Row{65536, false}, Row{1u << 24, false}})
    {
        auto patchLocals = [&row](std::vector<uint8_t>& bytes)
        {
            for (size_t at = 8; at + 8 <= bytes.size();)
            {
                uint32_t size;
                std::memcpy(&size, &bytes[at + 4], 4);
                if (std::memcmp(&bytes[at], "VARI", 4) == 0)
                {
                    // Header {globals, instances, locals}.
                    std::memcpy(&bytes[at + 8 + 8], &row.locals, 4);
                    return;
                }
                at += 8 + size;
            }
        };
        ErrorCapture errors;
        CBytecodeGame game({{"main", "push.v global.g\npopz.v\n"}}, {true, nullptr, patchLocals});
        EXPECT_EQ(game.Loaded(), row.loads) << row.locals << "\n" << game.LoadLog();
        if (!row.loads)
        {
            EXPECT_NE(game.LoadLog().find("local variables, more than a code entry holds (65535)"), std::string::npos)
                << game.LoadLog();
        }
        else
        {
            EXPECT_EQ(g_VMMaxLocals, 65535);
        }
    }
}

// One name of a megabyte named by each of 100,000 records of the variable chunk, of the function chunk or of its
// local-names table: a container of about two megabytes asking for 100 GB of name copies or of error texts.
TEST(BytecodeLoad, TablesNamingOneNameFarMoreOftenThanTheContainerHoldsFailTheLoad)
{
    using Fixture::GetU32;
    using Fixture::PutU32;
    const std::string big(1 << 20, 'n');
    constexpr int32_t kRecords = 100000;
    std::vector<Pack::Variable> variables(kRecords, Pack::Variable{"v", -5, 0, 0, {}});
    for (int32_t i = 0; i < kRecords; ++i)
        variables[size_t(i)].index = i;
    variables[0].name = big;
    std::vector<Pack::Function> functions(kRecords, Pack::Function{"f", 0, {}});
    functions[0].name = big;
    Pack::LocalNames locals{"main", std::vector<std::string>(kRecords, "l")};
    locals.locals[0] = big;
    struct Case
    {
        const char* what;
        const char* tag;
        size_t first;  // the first record's name word, from the chunk's data
        size_t stride; // bytes from one record to the next
        std::vector<Pack::Variable> variables;
        std::vector<Pack::Function> functions;
        std::vector<Pack::LocalNames> locals;
    };
    const Case cases[] = {
        {"variables", "VARI", 12, 20, variables, {}, {}},
        {"functions", "FUNC", 4, 12, {}, functions, {}},
        // No functions, one list of locals: {count, code name}, then {slot, name} for each.
        {"local names", "FUNC", 4 + 4 + 8 + 4, 8, {}, {}, {locals}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddVariables(c.variables, kRecords, 1);
        w.AddFunctions(c.functions, c.locals);
        w.AddStrings({});
        std::vector<uint8_t> bytes = w.Finish();
        const size_t data = Fixture::ChunkData(bytes, c.tag);
        ASSERT_NE(data, 0u);
        for (size_t i = 1; i < size_t(kRecords); ++i)
            PutU32(bytes, data + c.first + c.stride * i, GetU32(bytes, data + c.first));
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

TEST(BytecodeLoad, UnknownNamesAreLoadErrors)
{
    ErrorCapture errors;
    CBytecodeGame game({{"missing", "call.i no_such_function 0\n"}});
    EXPECT_TRUE(errors.Reported("Unable to find function no_such_function")) << errors.Report();
}

// The chunks may come in any order: a function chunk ahead of the scripts and extensions it names resolves them
// all the same, where the names were looked up as the function chunk was met and a script the code calls was
// "Unable to find function", a fatal load error.
TEST(BytecodeLoad, FunctionsAreFoundWhereverTheirChunkLies)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.after = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_five", 1}}); };
    CBytecodeGame game({{"main", "call.i scr_five 0\n"}, {"scr_five", "push.d 5\nconv.d.v\nret.v\n"}}, options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    EXPECT_EQ(VMTest::Describe(game.Run(0)), "real 5") << errors.Report();
}

TEST(BytecodeLoad, LineLookupsFollowLineDirectives)
{
    auto line = [](const char* source, int32_t position, std::string* name = nullptr) {
        uint8_t pair[8] = {};
        std::memcpy(pair + 4, &position, 4);
        char* directive = nullptr;
        int32_t n = DebugInfo_LineAtOffset(pair, source, name != nullptr ? &directive : nullptr);
        if (directive != nullptr)
        {
            *name = directive;
            MemoryManager::Free(directive);
        }
        return n;
    };
    const char* text = "a\nb\nc\nd\n#line scr_x 100\nf\ng\n";
    EXPECT_EQ(line(text, 0), 1);
    EXPECT_EQ(line(text, 2), 2);
    std::string name;
    EXPECT_EQ(line(text, 24, &name), 100); // "f", right after the directive
    EXPECT_EQ(name, "scr_x");
    EXPECT_EQ(line(text, 26), 101);
    EXPECT_EQ(line("#line first 50\nx\n", 15), 2); // a directive on the first line is not seen
    EXPECT_EQ(line(text, 5000), line(text, int32_t(std::strlen(text)) - 1)); // clamped to the last byte
    uint8_t pair[8] = {};
    int32_t position = 4;
    std::memcpy(pair + 4, &position, 4);
    EXPECT_STREQ(DebugInfo_SourceLineText(pair, "one\r\ntwo\r\n"), "one");
    position = 6;
    std::memcpy(pair + 4, &position, 4);
    EXPECT_STREQ(DebugInfo_SourceLineText(pair, "one\r\ntwo\r\n"), "two");
    EXPECT_STREQ(DebugInfo_SourceLineText(pair, "one\ntwo\nthree\n"), "two") << "a text of line feeds alone";
    EXPECT_STREQ(DebugInfo_SourceLineText(nullptr, "x"), "<unknown source line>");
    // A long line is cut on a whole character.
    std::string longLine(254, 'a');
    longLine += "\xC3\xA9\xC3\xA9";
    const char* cut = DebugInfo_SourceLineText(pair, longLine.c_str());
    EXPECT_EQ(std::strlen(cut), 254u);
}

TEST(BytecodeListing, ShowsOperandsAsTheyAreStored)
{
    ErrorCapture errors;
    CBytecodeGame game({{"listed", "push.i.e 5\nbreak 0\npush.v stack.x\npush.b true\npush.s \"hi\"\ncall.i test_sum 2\n"
                                   "b 0x00000000\nset.d.d eq\n"}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const CCode* code = game.Code(0);
    const std::string listing = VM_ListCodeText("listed", code->m_pVM->m_pBuffer, code->m_pVM->m_Size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(listing.substr(start, end - start));
    ASSERT_EQ(lines.size(), 8u) << listing;
    EXPECT_EQ(lines[0], "00000000 : 05000f84" + std::string(17, ' ') + "push.i.e  ");
    EXPECT_EQ(lines[1], "00000004 : 0000ffff" + std::string(17, ' ') + "break     0");
    EXPECT_NE(lines[2].find("push.v    $unknown$"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("push.b    true"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("push.s    \"hi\""), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find("call.i    test_sum"), std::string::npos) << lines[5];
    EXPECT_NE(lines[6].find("b"), std::string::npos);
    EXPECT_NE(lines[6].find("0x00000000"), std::string::npos) << lines[6];
    EXPECT_NE(lines[7].find("set.d.d"), std::string::npos) << lines[7];
}

TEST(BytecodeListing, AssemblingTheListingGivesTheSameListing)
{
    ErrorCapture errors;
    const std::string program = "push.d 2.5\npop.v.d global.score\npush.v global.score\npush.i 3\npush.v self.x\n"
                                "add.v.i\npush.s \"text\"\nconv.s.v\ncall.i test_sum 2\nset.v.v gt\nbf skip\n"
                                "push.l 12\ndup.l 0 #0x8001\nskip:\npush.i.e -2\npopz.i\nret.v\n";
    CBytecodeGame first({{"roundtrip", program}});
    ASSERT_TRUE(first.Loaded()) << first.LoadLog();
    const CCode* a = first.Code(0);
    const std::string listing = VM_ListCodeText("roundtrip", a->m_pVM->m_pBuffer, a->m_pVM->m_Size);
    CBytecodeGame second({{"roundtrip", listing}});
    ASSERT_TRUE(second.Loaded()) << second.LoadLog();
    const CCode* b = second.Code(0);
    EXPECT_EQ(VM_ListCodeText("roundtrip", b->m_pVM->m_pBuffer, b->m_pVM->m_Size), listing);
    ASSERT_EQ(a->m_pVM->m_Size, b->m_pVM->m_Size);
    EXPECT_EQ(std::memcmp(a->m_pVM->m_pBuffer, b->m_pVM->m_pBuffer, size_t(a->m_pVM->m_Size)), 0) << listing;
}

} // namespace
