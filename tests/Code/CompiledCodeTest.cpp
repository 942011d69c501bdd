// Code objects over the compiled code table and over bytecode records, the room code list, running code,
// and the link record's name resolution.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// These addresses point at no instance and must not be dereferenced. They serve as two distinct
// values, so a test can tell which pointer arrived as self and which as other.
CInstance* const SELF = reinterpret_cast<CInstance*>(0x1000);
CInstance* const OTHER = reinterpret_cast<CInstance*>(0x2000);

class CompiledCode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestLink_Install();
        // Set here and again in TearDown, because one test switches it off and the tests after it
        // need code to run.
        g_CodeMayRun = true;
        g_WatchError = false;
    }
    void TearDown() override
    {
        TestLink_Uninstall();
        g_CodeMayRun = true;
    }
};

// Follows the links from the newest object and compares addresses without reading through the
// argument, so it can be asked about an object that has just been deleted.
bool InCodeList(const CCode* code)
{
    for (CCode* c = g_pFirstCode; c != nullptr; c = c->m_pNext)
        if (c == code) return true;
    return false;
}

TEST_F(CompiledCode, CodeObjectBindsTheCodeTableEntryOfItsIndex)
{
    // Counts are compared with the value at the start, since code objects made elsewhere in the
    // process may still be alive.
    int32_t before = g_CodeObjectCount;
    CCode plain(TEST_CODE_EVENT, 0);
    CCode flagged(TEST_CODE_ADD, 1);
    EXPECT_EQ(plain.m_Kind, CODE_KIND_CODE);
    EXPECT_EQ(flagged.m_Kind, CODE_KIND_CODE_FLAGGED);
    EXPECT_STREQ(plain.m_pName, "vtl_Object_obj_test_Create_0");
    EXPECT_EQ(plain.m_pEntry, &g_pCompiledGameLink->pCodeTable[TEST_CODE_EVENT]);
    EXPECT_STREQ(plain.m_pSource, "");
    EXPECT_EQ(plain.m_pVM, nullptr);
    EXPECT_EQ(plain.m_Value.kind, VALUE_REAL);
    EXPECT_EQ(plain.m_Value.val, 0.0);
    EXPECT_EQ(g_CodeObjectCount, before + 2);
    EXPECT_EQ(g_pFirstCode, &flagged);
    EXPECT_EQ(flagged.m_pNext, &plain);
}

TEST_F(CompiledCode, DestroyingACodeObjectUnlinksOnlyIt)
{
    int32_t before = g_CodeObjectCount;
    CCode* a = new CCode(0, 0);
    CCode* b = new CCode(1, 0);
    CCode* c = new CCode(2, 0);
    // The list runs c, b, a at this point, so this removes the middle object and c has to be
    // joined to a.
    delete b;
    EXPECT_EQ(g_CodeObjectCount, before + 2);
    EXPECT_TRUE(InCodeList(a));
    EXPECT_FALSE(InCodeList(b));
    EXPECT_TRUE(InCodeList(c));
    EXPECT_EQ(c->m_pNext, a);
    delete a;
    delete c;
    EXPECT_EQ(g_CodeObjectCount, before);

    // In every order, with a code object outside the list among them: the rest stay linked newest first.
    int order[] = {0, 1, 2};
    // The order starts sorted, which next_permutation needs in order to pass through all six
    // orders before it returns false.
    do
    {
        std::vector<CCode*> live = {new CCode(0, 0), new CCode(1, 0), new CCode(2, 0)};
        // A second copy keeps the positions fixed: an order entry indexes this vector, while the
        // other one shrinks with each deletion.
        std::vector<CCode*> made = live;
        // An object with a negative index is neither linked nor counted, so deleting it at the end
        // of the round must leave the count as it was.
        CCode* outside = new CCode(-1, 0);
        for (int k : order)
        {
            delete made[size_t(k)];
            live.erase(std::find(live.begin(), live.end(), made[size_t(k)]));
            std::vector<CCode*> listed;
            // The walk stops after as many objects as the test still has, because older ones may
            // be linked behind them. In the order 1, 0, 2 the first deletion leaves objects 0 and
            // 2 alive, and the walk must give 2, then 0.
            for (CCode* code = g_pFirstCode; code != nullptr && listed.size() < live.size(); code = code->m_pNext)
                listed.push_back(code);
            EXPECT_EQ(listed, std::vector<CCode*>(live.rbegin(), live.rend()))
                << "order " << order[0] << order[1] << order[2] << " after deleting " << k;
            EXPECT_EQ(g_CodeObjectCount, before + int32_t(live.size()));
        }
        delete outside;
        EXPECT_EQ(g_CodeObjectCount, before);
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

// A game's code objects go oldest first when its objects, rooms and time lines are freed (a restart, the end of
// the game): each leaves the list without a walk along the rest of it, where a container of a few hundred
// thousand events once held shut-down for minutes.
TEST_F(CompiledCode, CodeObjectsDestroyedOldestFirstLeaveTheListInTurn)
{
    const int32_t before = g_CodeObjectCount;
    CCode* const newestBefore = g_pFirstCode;
    std::vector<CCode*> codes;
    for (int32_t i = 0; i < 200000; ++i)
        codes.push_back(new CCode(TEST_CODE_EVENT, 0));
    ASSERT_EQ(g_CodeObjectCount, before + 200000);
    // Spares the newest object, so the head must stay the same through all these deletions. Its
    // next link must end up at the object that was the head before the test, or at null if there
    // was none.
    for (size_t i = 0; i + 1 < codes.size(); ++i)
        delete codes[i];
    EXPECT_EQ(g_pFirstCode, codes.back());
    EXPECT_EQ(codes.back()->m_pNext, newestBefore) << "the codes made before are still linked behind it";
    delete codes.back();
    EXPECT_EQ(g_pFirstCode, newestBefore);
    EXPECT_EQ(g_CodeObjectCount, before);
}

TEST_F(CompiledCode, IndexOutsideTheCodeTableGivesCodeThatRunsNothing)
{
    int32_t before = g_CodeObjectCount;
    // This index is one past the last entry. Such an object binds no entry but is still linked and
    // counted, while the negative one below is neither, so the count rises by one and not by two.
    CCode past(TEST_CODE_COUNT, 0);
    CCode negative(-5, 0);
    EXPECT_EQ(past.m_pEntry, nullptr);
    EXPECT_EQ(past.m_pName, nullptr);
    EXPECT_EQ(negative.m_pEntry, nullptr);
    EXPECT_TRUE(InCodeList(&past));
    EXPECT_FALSE(InCodeList(&negative));
    EXPECT_EQ(g_CodeObjectCount, before + 1);
    RValue result = {};
    EXPECT_TRUE(Code_Execute(SELF, OTHER, &past, &result, 0));
    EXPECT_TRUE(Code_Execute(SELF, OTHER, &negative, &result, 0));
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 0);
}

TEST_F(CompiledCode, ExecuteRunsTheEventWithSelfAndOtherAndClearsTheWatchError)
{
    CCode code(TEST_CODE_EVENT, 0);
    RValue result = {};
    // Raised beforehand, so that finding it false at the end proves that running code clears it.
    g_WatchError = true;
    EXPECT_TRUE(Code_Execute(SELF, OTHER, &code, &result, 0));
    // Self and other are swapped for the second run, so the recorded pointers must be those of
    // this call and not left over from the first.
    EXPECT_TRUE(Code_ExecuteChecked(OTHER, SELF, &code, &result, 0));
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 2);
    EXPECT_EQ(g_TestLinkRecord.eventSelf, OTHER);
    EXPECT_EQ(g_TestLinkRecord.eventOther, SELF);
    EXPECT_FALSE(g_WatchError);
    // The event saw its own call-stack record; it is gone again afterwards.
    ASSERT_NE(g_TestLinkRecord.stackAtEvent, nullptr);
    EXPECT_EQ(g_pStackTrace, nullptr);
}

TEST_F(CompiledCode, NonPositiveKindRunsNothing)
{
    CCode code(TEST_CODE_EVENT, 0);
    RValue result = {};
    for (int32_t kind : {0, -1})
    {
        // The object stays bound to an entry that could run, so it is the kind alone that stops
        // it. Execution still returns true.
        code.m_Kind = kind;
        EXPECT_TRUE(Code_Execute(SELF, OTHER, &code, &result, 0));
    }
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 0);
}

TEST_F(CompiledCode, ConstantCodeCopiesItsValueIntoTheResultOnEveryRun)
{
    CCode code(TEST_CODE_EVENT, 0);
    code.m_Kind = CODE_KIND_CONSTANT;
    ZVSetString(&code.m_Value, "constant");
    RValue result = {};
    ZVSetString(&result, "old");
    RefString* old = result.pRefString;
    old->m_refCount++; // keep the old record observable after the result drops it
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_TRUE(Script_ExecuteCode(SELF, OTHER, &code, &result, 0));
        ASSERT_EQ(result.kind, VALUE_STRING);
        EXPECT_STREQ(RValueStringPtr(&result), "constant");
        EXPECT_EQ(result.pRefString, code.m_Value.pRefString);
    }
    // The old string had two references, one from the result and one added above, and the first
    // run dropped the result's. The constant is held by the code object and by the result. Its
    // count stays at two after the second run because the result gives up its earlier share when
    // it takes the new one.
    EXPECT_EQ(old->m_refCount, 1);
    EXPECT_EQ(code.m_Value.pRefString->m_refCount, 2);
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 0);
    RefStringRelease(old);
    RValueRelease(&result);
}

TEST_F(CompiledCode, OldExecLeavesTheResultUntouchedAndRunsNothing)
{
    g_CodeMayRun = false;
    CCode event(TEST_CODE_EVENT, 0);
    CCode constant(TEST_CODE_EVENT, 0);
    constant.m_Kind = CODE_KIND_CONSTANT;
    constant.m_Value.val = 9.0;
    RValue result = {};
    result.kind = VALUE_UNDEFINED;
    // Raised to show that the call returns before the point where a normal run clears it: the flag
    // must still be set at the end.
    g_WatchError = true;
    EXPECT_TRUE(Code_Execute(SELF, OTHER, &event, &result, 0));
    EXPECT_TRUE(Code_Execute(SELF, OTHER, &constant, &result, 0));
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    EXPECT_EQ(g_TestLinkRecord.eventRuns, 0);
    EXPECT_TRUE(g_WatchError);
}

TEST_F(CompiledCode, CodeListHandsOutPositionsAndGrows)
{
    std::vector<int32_t> positions;
    // Even steps add a real code index and odd ones add -1. An index of -1 yields no object but
    // still takes up a position, so positions stay consecutive. They are compared with one another
    // and not with fixed numbers, as the list may already hold entries.
    for (int32_t i = 0; i < 3 * TEST_CODE_COUNT; ++i)
        positions.push_back(Code_Add(i % 2 == 0 ? TEST_CODE_EVENT : -1, 0));
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], positions[i - 1] + 1);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        CCode* code = Code_GetByIndex(positions[i]);
        if (i % 2 == 0)
        {
            ASSERT_NE(code, nullptr) << i;
            EXPECT_EQ(code->m_CodeIndex, TEST_CODE_EVENT);
        }
        else
        {
            EXPECT_EQ(code, nullptr) << i;
        }
    }
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);
    EXPECT_EQ(Code_GetByIndex(positions.back() + 1), nullptr);
}

TEST_F(CompiledCode, CodeListOfAGameWithoutCodeHoldsNoCodeObjects)
{
    // With neither a link record nor bytecode there is nothing to bind, so even valid-looking
    // indexes give null. Positions are still handed out in turn.
    TestLink_Uninstall();
    int32_t a = Code_Add(0, 0);
    int32_t b = Code_Add(3, 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Code_GetByIndex(a), nullptr);
    EXPECT_EQ(Code_GetByIndex(b), nullptr);
}

TEST_F(CompiledCode, EmptyLinkRecordMeansNoCompiledGame)
{
    EXPECT_TRUE(Code_IsCompiledGame());
    TestLink_Uninstall();
    CompiledGameLink empty = {};
    g_pCompiledGameLink = &empty;
    EXPECT_FALSE(Code_IsCompiledGame());
    // Also takes the global off the local record before that record goes out of scope.
    g_pCompiledGameLink = nullptr;
    EXPECT_FALSE(Code_IsCompiledGame());
}

void TestBuiltin(RValue* result, CInstance*, CInstance*, int32_t, RValue*) {}

TEST_F(CompiledCode, ResolvingNamesGivesVariableIdsAndBuiltinIndexes)
{
    int32_t builtinIndex = -1;
    // The function table outlives a single test, so the name is looked up first and added only
    // when it is missing. Function_Add returns one more than the index of the new entry, hence the
    // subtraction.
    if (!Code_Function_Find("test_builtin", &builtinIndex))
        builtinIndex = Function_Add("test_builtin", TestBuiltin, 0, false) - 1;
    // Zero could be a real index, so the -1 expected below must have been written by the resolving
    // step.
    g_TestMissingBuiltin.index = 0;
    CompiledGameLink_ResolveNames(g_pCompiledGameLink);
    EXPECT_EQ(g_TestBuiltin.index, builtinIndex);
    EXPECT_EQ(g_TestMissingBuiltin.index, -1);
    EXPECT_GE(g_TestVariable.id, VARIABLE_USER_BASE);
    EXPECT_EQ(g_TestVariable.id, UserVariable_Find("test_var"));
    EXPECT_EQ(g_TestVariableX.id, Variable_FindOrAddBuiltinOrUser("x"));
}

// Containers with CODE chunks, loaded through the loader's two passes; no compiled game is installed.
class BytecodeRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console_SetQuiet(true);
        TestLink_Uninstall();
    }
    void TearDown() override
    {
        loaded.reset();
        Console_SetQuiet(false);
    }

    // The version selects the form of the code records: the tests pass 14 for the old form and 15
    // for the new one. Everything is written through the container writer, so the records are well
    // formed until a test patches them.
    void Load(uint8_t version, const std::vector<Pack::Code>& code)
    {
        Pack::CContainerWriter w;
        Pack::Header header = Fixture::MinimalHeader();
        header.version = version;
        w.Add(header);
        w.Add(Pack::Options{});
        w.AddCode(code);
        w.AddStrings({});
        loaded = std::make_unique<Fixture::CLoadedContainer>(w.Finish());
        ASSERT_TRUE(loaded->fullPass) << loaded->log;
        ASSERT_TRUE(Code_HasBytecode());
    }
    // The record of code index i inside the loaded container.
    uint8_t* Record(int32_t i) { return loaded->Base() + Container_ReadU32(g_LoadGame.pCodeList + 4 * i); }
    // Overwrites four bytes of a buffer in place, with no need for alignment. Code objects read
    // their record when they are constructed, so a patch affects those made after it.
    void Patch(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

    // Owns the bytes that the bytecode pointers of code objects lead into, so it has to outlive
    // the objects a test makes.
    std::unique_ptr<Fixture::CLoadedContainer> loaded;
};

const std::vector<uint8_t> TWO_WORDS = {0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x9D};

TEST_F(BytecodeRecords, OldFormRecordGivesNameAndTheBytesThatFollowIt)
{
    Load(14, {{"vtl_Script_walk", TWO_WORDS}, {"vtl_Script_run", {0, 0, 0, 0x9D}}});
    CCode code(1, 0);
    EXPECT_STREQ(code.m_pName, "vtl_Script_run");
    ASSERT_NE(code.m_pVM, nullptr);
    EXPECT_EQ(code.m_pVM->m_Size, 4);
    // In the old form the name offset and the byte length take the first eight bytes of the
    // record, and the bytecode follows directly.
    EXPECT_EQ(code.m_pVM->m_pBuffer, Record(1) + 8);
    EXPECT_EQ(code.m_pVM->m_pBuffer[3], 0x9C); // the old form's "exit" (0x9D) is renumbered when loaded
    EXPECT_EQ(code.m_pEntry, nullptr);
    EXPECT_EQ(code.m_pSource, nullptr);
    EXPECT_EQ(code.m_StartOffset, 0);
    CCode past(2, 0);
    EXPECT_EQ(past.m_pVM, nullptr);
    EXPECT_EQ(past.m_pName, nullptr);
}

TEST_F(BytecodeRecords, NewFormRecordsShareABlockWithStartOffsetLocalsAndArguments)
{
    Pack::Code first{"vtl_Object_o_Step_0", {0, 0, 0, 0xC0, 0, 0, 0, 0x9D, 0, 0, 0, 0x9D}, 3, 2, 0, 0};
    // The final 8 is the start offset: this code begins at the third word of the first one's
    // twelve-byte block. Both objects therefore report the same buffer, and the offset is what
    // tells them apart.
    Pack::Code second{"vtl_Script_inner", {0, 0, 0, 0x9D}, 1, 1, 0, 8};
    Load(15, {first, second});
    CCode a(0, 0);
    CCode b(1, 1);
    ASSERT_NE(a.m_pVM, nullptr);
    ASSERT_NE(b.m_pVM, nullptr);
    EXPECT_STREQ(a.m_pName, "vtl_Object_o_Step_0");
    EXPECT_EQ(a.m_LocalCount, 3);
    EXPECT_EQ(a.m_ArgumentCount, 2);
    EXPECT_EQ(a.m_StartOffset, 0);
    EXPECT_EQ(b.m_StartOffset, 8);
    EXPECT_EQ(b.m_Kind, CODE_KIND_CODE_FLAGGED);
    EXPECT_EQ(a.m_pVM->m_pBuffer, b.m_pVM->m_pBuffer);
    EXPECT_EQ(a.m_pVM->m_LocalCount, 3);
}

TEST_F(BytecodeRecords, CodeListOfABytecodeGameHoldsCodeObjects)
{
    Load(14, {{"vtl_Script_walk", TWO_WORDS}});
    int32_t position = Code_Add(0, 0);
    ASSERT_NE(Code_GetByIndex(position), nullptr);
    EXPECT_STREQ(Code_GetByIndex(position)->m_pName, "vtl_Script_walk");
    EXPECT_EQ(Code_GetByIndex(Code_Add(-1, 0)), nullptr);
    delete Code_GetByIndex(position);
}

TEST_F(BytecodeRecords, DebugDataGivesLineTableAndSource)
{
    Load(14, {{"vtl_Script_a", TWO_WORDS}});
    // A debug container: DBGI {1, 28} with the line table {2 words: 0, 5} at 28; SCPT {1, 56} with the
    // source record {60} at 56 and the text at 60.
    const std::string source = "x = 1;\ny = 2;\n";
    std::vector<uint32_t> words = {0x4D524F46u, 0, 0x49474244u, 24, 1, 28, 0, 2, 0, 5, 0x54504353u, 0, 1, 56, 60};
    std::vector<uint8_t> debug(words.size() * 4);
    std::memcpy(debug.data(), words.data(), debug.size());
    debug.insert(debug.end(), source.begin(), source.end());
    // Adds one to four zero bytes, so the text is terminated even when the length is already a
    // multiple of four. Here 60 bytes of words and 14 of text make 74, and two more give 76.
    debug.resize(debug.size() + 4 - debug.size() % 4, 0);
    // Both sizes can be filled in only after padding. The SCPT contents start at byte 48, which
    // leaves 28 of the 76 bytes, and the outer size leaves out its own eight-byte header, which
    // gives 68.
    Patch(debug.data() + 44, uint32_t(debug.size() - 48));
    Patch(debug.data() + 4, uint32_t(debug.size() - 8));
    ASSERT_TRUE(DebugFile_Load(debug.data(), uint32_t(debug.size())));

    CCode code(0, 0);
    ASSERT_NE(code.m_pVMDebugInfo, nullptr);
    // Two words of four bytes. The table's own count stands at byte 28, so the data begins at 32.
    EXPECT_EQ(code.m_pVMDebugInfo->m_Size, 8);
    EXPECT_EQ(code.m_pVMDebugInfo->m_pBuffer, debug.data() + 32);
    EXPECT_STREQ(code.m_pSource, source.c_str());
    EXPECT_EQ(code.m_pSourceCopy, code.m_pSource);
    // The debug data points into the local vector, so it is cleared before that vector is
    // destroyed.
    g_DebugData = {};
}

// A source text is kept only when it ends inside the debug file, for every code object of its index.
TEST_F(BytecodeRecords, ADebugSourceThatRunsToTheEndOfTheFileIsNone)
{
    Load(14, {{"vtl_Script_a", TWO_WORDS}, {"vtl_Script_b", TWO_WORDS}});
    // SCPT {2, 28, 32}; the record at 28 names the text at 36, the one at 32 the last four bytes, which never end.
    std::vector<uint32_t> words = {0x4D524F46u, 36, 0x54504353u, 28, 2, 28, 32, 36, 40, 0x000A3B61u, 0x79797979u};
    // The eleven words make 44 bytes. The second text starts at byte 40 and fills the last four
    // without a zero, so looking for its end would run out of the file.
    std::vector<uint8_t> debug(words.size() * 4);
    std::memcpy(debug.data(), words.data(), debug.size());
    ASSERT_TRUE(DebugFile_Load(debug.data(), uint32_t(debug.size())));
    // The second round builds new objects for the same indexes after the first ones are gone, and
    // must reach the same result.
    for (int round = 0; round < 2; ++round)
    {
        CCode a(0, 0);
        CCode b(1, 0);
        EXPECT_STREQ(a.m_pSource, "a;\n");
        EXPECT_EQ(b.m_pSource, nullptr);
    }
    g_DebugData = {};
}

TEST_F(BytecodeRecords, OldFormRecordsOutsideTheContainerGiveCodeWithoutBytecode)
{
    Load(14, {{"a", TWO_WORDS}, {"b", TWO_WORDS}, {"c", TWO_WORDS}});
    Patch(Record(0) + 4, 0x7FFFFFF0u); // bytecode longer than the container
    Patch(Record(1), 0xFFFFFF00u);     // name outside
    // Unlike the offset above, this one lies inside the container. The next patch fills the four
    // bytes it names with non-zero values, so no terminator comes before the end.
    Patch(Record(2), uint32_t(loaded->bytes.size() - 4));
    Patch(loaded->Base() + loaded->bytes.size() - 4, 0x78787878u); // a name that never ends
    for (int32_t i = 0; i < 3; ++i)
    {
        CCode code(i, 0);
        EXPECT_EQ(code.m_pVM, nullptr) << i;
        RValue result = {};
        // Null instances will do here, because without bytecode nothing runs that could use them.
        // The call still reports success.
        EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, 0)) << i;
    }
}

TEST_F(BytecodeRecords, NewFormBlocksOutsideTheContainerGiveCodeWithoutBytecode)
{
    Load(15, {{"a", TWO_WORDS}, {"b", TWO_WORDS}, {"c", TWO_WORDS}, {"d", TWO_WORDS}});
    Patch(Record(0) + 12, 0x40000000u);           // block far past the end
    // The displacement to the block is signed: this value is 0xF0000000 as stored and leads
    // backwards from the record. Each of the four records has a different defect, so one missing
    // check shows up as the failure of one index.
    Patch(Record(1) + 12, uint32_t(-0x10000000)); // block before the container
    Patch(Record(2) + 16, 0x7FFFFFF0u);           // start far past the end
    Patch(Record(3) + 4, 0x7FFFFFF0u);            // block longer than the container
    for (int32_t i = 0; i < 4; ++i)
    {
        CCode code(i, 0);
        EXPECT_EQ(code.m_pVM, nullptr) << i;
    }
}

} // namespace
