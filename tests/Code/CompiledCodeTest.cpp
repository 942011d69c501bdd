// Code objects over the compiled code table and over bytecode records, the room code list, running code,
// and the link record's name resolution.
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

CInstance* const SELF = reinterpret_cast<CInstance*>(0x1000);
CInstance* const OTHER = reinterpret_cast<CInstance*>(0x2000);

class CompiledCode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestLink_Install();
        g_CodeMayRun = true;
        g_WatchError = false;
    }
    void TearDown() override
    {
        TestLink_Uninstall();
        g_CodeMayRun = true;
    }
};

bool InCodeList(const CCode* code)
{
    for (CCode* c = g_pFirstCode; c != nullptr; c = c->m_pNext)
        if (c == code) return true;
    return false;
}

TEST_F(CompiledCode, CodeObjectBindsTheCodeTableEntryOfItsIndex)
{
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
    delete b;
    EXPECT_EQ(g_CodeObjectCount, before + 2);
    EXPECT_TRUE(InCodeList(a));
    EXPECT_FALSE(InCodeList(b));
    EXPECT_TRUE(InCodeList(c));
    EXPECT_EQ(c->m_pNext, a);
    delete a;
    delete c;
    EXPECT_EQ(g_CodeObjectCount, before);
}

TEST_F(CompiledCode, IndexOutsideTheCodeTableGivesCodeThatRunsNothing)
{
    int32_t before = g_CodeObjectCount;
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
    g_WatchError = true;
    EXPECT_TRUE(Code_Execute(SELF, OTHER, &code, &result, 0));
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
    g_pCompiledGameLink = nullptr;
    EXPECT_FALSE(Code_IsCompiledGame());
}

void TestBuiltin(RValue* result, CInstance*, CInstance*, int32_t, RValue*) {}

TEST_F(CompiledCode, ResolvingNamesGivesVariableIdsAndBuiltinIndexes)
{
    int32_t builtinIndex = -1;
    if (!Code_Function_Find("test_builtin", &builtinIndex))
        builtinIndex = Function_Add("test_builtin", TestBuiltin, 0, false) - 1;
    g_TestMissingBuiltin.index = 0;
    CompiledGameLink_ResolveNames(g_pCompiledGameLink);
    EXPECT_EQ(g_TestBuiltin.index, builtinIndex);
    EXPECT_EQ(g_TestMissingBuiltin.index, -1);
    EXPECT_GE(g_TestVariable.id, VARIABLE_USER_BASE);
    EXPECT_EQ(g_TestVariable.id, UserVariable_Find("test_var"));
    EXPECT_EQ(g_TestVariableX.id, Variable_FindOrAddBuiltinOrUser("x"));
}

// A container with CODE records in memory; the tests register it as the loaded game data.
class BytecodeRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console_SetQuiet(true);
        bytes.assign(8, 0);
        std::memcpy(bytes.data(), "FORM", 4);
    }
    void TearDown() override
    {
        g_GameCode = {};
        Console_SetQuiet(false);
    }

    uint32_t Put32(uint32_t v)
    {
        uint32_t at = uint32_t(bytes.size());
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &v, 4);
        return at;
    }
    uint32_t PutText(const char* text)
    {
        uint32_t at = uint32_t(bytes.size());
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return at;
    }
    void Register(bool newForm, std::vector<uint32_t> records)
    {
        offsets = std::move(records);
        g_GameCode = {};
        g_GameCode.pContainer = bytes.data();
        g_GameCode.containerSize = uint32_t(bytes.size());
        g_GameCode.codeCount = int32_t(offsets.size());
        g_GameCode.pCodeOffsets = offsets.data();
        g_GameCode.newBytecode = newForm;
    }

    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
};

TEST_F(BytecodeRecords, OldFormRecordGivesNameAndTheBytesThatFollowIt)
{
    uint32_t name = PutText("gml_Script_walk");
    uint32_t record = Put32(name);
    Put32(8);
    Put32(0xC0000000);
    Put32(0x9D000000);
    Register(false, {record});
    ASSERT_TRUE(Code_HasBytecode());
    CCode code(0, 0);
    EXPECT_STREQ(code.m_pName, "gml_Script_walk");
    ASSERT_NE(code.m_pVM, nullptr);
    EXPECT_EQ(code.m_pVM->m_Size, 8);
    EXPECT_EQ(code.m_pVM->m_pBuffer, bytes.data() + record + 8);
    EXPECT_EQ(code.m_pEntry, nullptr);
    EXPECT_EQ(code.m_pSource, nullptr);
    EXPECT_EQ(code.m_StartOffset, 0);
}

TEST_F(BytecodeRecords, NewFormRecordSharesABlockWithStartOffsetLocalsAndArguments)
{
    uint32_t block = Put32(0xC0000000);
    Put32(0x9D000000);
    Put32(0x9D000000);
    uint32_t name = PutText("gml_Object_o_Step_0");
    uint32_t record = Put32(name);
    Put32(12);
    uint32_t counts = Put32(0);
    bytes[counts] = 3;     // locals
    bytes[counts + 2] = 2; // arguments
    uint32_t relativeField = Put32(0);
    int32_t relative = int32_t(block) - int32_t(relativeField);
    std::memcpy(bytes.data() + relativeField, &relative, 4);
    Put32(8);
    Register(true, {record});
    CCode code(0, 0);
    EXPECT_STREQ(code.m_pName, "gml_Object_o_Step_0");
    ASSERT_NE(code.m_pVM, nullptr);
    EXPECT_EQ(code.m_pVM->m_pBuffer, bytes.data() + block);
    EXPECT_EQ(code.m_pVM->m_Size, 12);
    EXPECT_EQ(code.m_StartOffset, 8);
    EXPECT_EQ(code.m_LocalCount, 3);
    EXPECT_EQ(code.m_ArgumentCount, 2);
}

TEST_F(BytecodeRecords, DebugDataGivesLineTableAndSource)
{
    uint32_t name = PutText("gml_Script_a");
    uint32_t record = Put32(name);
    Put32(0);
    Register(false, {record});
    std::vector<uint32_t> debug = {0, 0, 0};
    std::string source = "x = 1;\ny = 2;\n";
    // Debug container: [0] unused, [1] line table {2 words: 0, 5}, [4] source record -> text at 20.
    std::vector<uint8_t> debugBytes(20 + source.size() + 1, 0);
    uint32_t words[] = {0, 2, 0, 5, 20};
    std::memcpy(debugBytes.data(), words, sizeof(words));
    std::memcpy(debugBytes.data() + 20, source.c_str(), source.size() + 1);
    uint32_t lineTables[] = {4};
    uint32_t sources[] = {16};
    g_GameCode.pDebugContainer = debugBytes.data();
    g_GameCode.debugContainerSize = uint32_t(debugBytes.size());
    g_GameCode.pDebugInfo = lineTables;
    g_GameCode.debugInfoCount = 1;
    g_GameCode.pDebugSource = sources;
    g_GameCode.debugSourceCount = 1;
    CCode code(0, 0);
    ASSERT_NE(code.m_pVMDebugInfo, nullptr);
    EXPECT_EQ(code.m_pVMDebugInfo->m_Size, 8);
    EXPECT_EQ(code.m_pVMDebugInfo->m_pBuffer, debugBytes.data() + 8);
    EXPECT_STREQ(code.m_pSource, source.c_str());
    EXPECT_EQ(code.m_pSourceCopy, code.m_pSource);
    // A length-0 entry has nothing to run.
    RValue result = {};
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, 0));
}

TEST_F(BytecodeRecords, RecordsOutsideTheContainerGiveCodeWithoutBytecode)
{
    uint32_t name = PutText("gml_Script_bad");
    uint32_t longRecord = Put32(name);
    Put32(0x7FFFFFF0); // bytecode longer than the container
    uint32_t badName = Put32(0xFFFFFF00);
    Put32(0);
    uint32_t unterminatedName = Put32(0);
    Put32(0);
    uint32_t tail = Put32(0x78787878); // the container ends in text without a terminator
    std::memcpy(bytes.data() + unterminatedName, &tail, 4);
    // The last record would run past the container's end.
    Register(false, {longRecord, badName, unterminatedName, tail, 0xFFFFFFF0u});
    for (int32_t i = 0; i < g_GameCode.codeCount; ++i)
    {
        CCode code(i, 0);
        EXPECT_EQ(code.m_pVM, nullptr) << i;
        RValue result = {};
        EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, 0)) << i;
    }
}

TEST_F(BytecodeRecords, NewFormBlockOutsideTheContainerGivesCodeWithoutBytecode)
{
    uint32_t name = PutText("gml_Script_far");
    uint32_t record = Put32(name);
    Put32(4);
    Put32(0);
    Put32(0x40000000); // relative offset far past the end
    Put32(0);
    uint32_t record2 = Put32(name);
    Put32(4);
    Put32(0);
    Put32(uint32_t(-100000)); // before the container
    Put32(0);
    uint32_t record3 = Put32(name);
    Put32(4);
    Put32(0);
    Put32(uint32_t(-12));
    Put32(9); // start beyond the length
    Register(true, {record, record2, record3});
    for (int32_t i = 0; i < 3; ++i)
    {
        CCode code(i, 0);
        EXPECT_EQ(code.m_pVM, nullptr) << i;
    }
}

} // namespace
