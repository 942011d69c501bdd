// The script table: loading the SCPT chunk, lookups, binding to code, running a script by index, and
// refusing chunks whose counts or offsets do not fit the game data.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Code/VariableList.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Every test here works on process-wide state: the script table, the compiled game link and the
// error flags. SetUp installs the test link before a test loads anything, and TearDown puts back
// what a test may have changed, so that no test depends on the one before it.
class ScriptTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console_SetQuiet(true);
        TestLink_Install();
    }
    void TearDown() override
    {
        // A prepared script's m_pEntry points into the link's code table, so the scripts go while
        // that table is still installed.
        TestLink_ClearScripts();
        TestLink_Uninstall();
        // Some tests provoke a fatal error on purpose. Left set, the abort flag and the abort room
        // request would carry over into the next test.
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        RoomRequest = ROOM_REQUEST_NONE;
        Console_SetQuiet(false);
    }
};

TEST_F(ScriptTable, EmptyEntryIsMissingForEveryLookup)
{
    // A null name makes an empty slot, not a shorter list: it still counts, so "third" keeps index
    // 2.
    ASSERT_TRUE(TestLink_LoadScripts({{"first", TEST_CODE_ADD}, {nullptr, 0}, {"third", TEST_CODE_ARGUMENTS}}));
    EXPECT_EQ(Script_Count(), 3);
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_TRUE(Script_Exists(2));
    EXPECT_EQ(Script_GetData(1), nullptr);
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    EXPECT_STREQ(Script_GetName(2), "third");
    EXPECT_EQ(Script_Find("third"), 2);
    // One index below the range, the first one past a list of three, and one far outside it.
    for (int32_t index : {-1, 3, 1000})
    {
        EXPECT_FALSE(Script_Exists(index));
        EXPECT_STREQ(Script_GetName(index), "<undefined>");
        EXPECT_EQ(Script_GetData(index), nullptr);
    }
}

TEST_F(ScriptTable, FindGivesTheLowerIndexOfEqualNamesAndMatchesBytes)
{
    // Two names are equal and one differs only in case; the code indexes 0 to 2 follow the list
    // order.
    ASSERT_TRUE(TestLink_LoadScripts({{"walk", 0}, {"Walk", 1}, {"walk", 2}}));
    EXPECT_EQ(Script_Find("walk"), 0);
    EXPECT_EQ(Script_Find("Walk"), 1);
    // Part of a name is no match, and neither an empty nor a null name finds a script.
    EXPECT_EQ(Script_Find("wal"), -1);
    EXPECT_EQ(Script_Find(""), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
}

TEST_F(ScriptTable, FindAnswersFromTheListLoadedLast)
{
    // The empty slot at the front shifts the scripts against their code indexes: the first "walk"
    // has code 0 but script index 1, so an answer that mixed the two up would show.
    ASSERT_TRUE(TestLink_LoadScripts({{nullptr, 0}, {"walk", 0}, {"run", 1}, {"walk", 2}, {"Run", 3}}));
    EXPECT_EQ(Script_Find("walk"), 1);
    EXPECT_EQ(Script_Find("run"), 2);
    EXPECT_EQ(Script_Find("Run"), 4);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("walk", &id));
    EXPECT_EQ(id, FUNCTION_ID_SCRIPT_BASE + 1) << "the function chunk names the first script of a name";
    // A shorter list read over the first, as the next load reads its chunk, and then none.
    Pack::CContainerWriter writer;
    writer.AddScripts({Pack::Script{"run", 0}});
    std::vector<uint8_t> second = writer.Finish();
    // The container has to be set before Script_Load, which refuses a chunk that does not belong
    // to the current one.
    LoadGame_SetContainer(second.data(), uint32_t(second.size()), false);
    const size_t chunk = Fixture::ChunkData(second, "SCPT");
    // ChunkData gives the offset of the chunk's data; the word 4 bytes before it is the chunk's
    // size.
    ASSERT_TRUE(Script_Load(second.data() + chunk, Fixture::GetU32(second, chunk - 4), second.data()));
    EXPECT_EQ(Script_Count(), 1);
    EXPECT_EQ(Script_Find("run"), 0);
    EXPECT_EQ(Script_Find("walk"), -1);
    EXPECT_EQ(Script_Find("Run"), -1);
    Script_Free();
    // The container's bytes belong to the local vector, so the pointer to them is withdrawn before
    // the vector goes.
    LoadGame_SetContainer(nullptr, 0, false);
    EXPECT_EQ(Script_Find("run"), -1);
    // The name may still be found as something other than a script, so only an id in the script
    // range counts as a failure. The id is looked at only when the lookup succeeds, since it still
    // holds the value found for "walk".
    EXPECT_FALSE(Code_Function_Find("run", &id) && id >= FUNCTION_ID_SCRIPT_BASE);
}

TEST_F(ScriptTable, NamesAreCopiesAndScriptsPointIntoTheContainer)
{
    ASSERT_TRUE(TestLink_LoadScripts({{"scr_move", TEST_CODE_ADD}}));
    CScript* script = Script_GetData(0);
    ASSERT_NE(script, nullptr);
    EXPECT_NE(Script_GetName(0), script->m_pName);
    EXPECT_TRUE(MemoryManager::IsManaged(Script_GetName(0)));
    // Nine bytes are the eight letters of "scr_move" and the terminator.
    EXPECT_TRUE(Container_Holds(script->m_pName, 9));
    EXPECT_EQ(script->m_CodeIndex, TEST_CODE_ADD);
    // Loading only reads the record; the binding to code happens in Script_Prepare.
    EXPECT_EQ(script->m_pEntry, nullptr);
    const char* text = script->GetText();
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(MemoryManager::IsManaged(text));
    // GetText hands out a managed block even for an empty text, and the caller has to free it.
    MemoryManager::Free(const_cast<char*>(text));
}

TEST_F(ScriptTable, PrepareBindsEveryScriptToItsCodeTableEntry)
{
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    // The fixture lists its scripts in the order of the code table, so script i binds to entry i.
    // The tests below rely on this when they pass a TEST_CODE_ constant as a script index.
    for (int32_t i = 0; i < Script_Count(); ++i)
        EXPECT_EQ(Script_GetData(i)->m_pEntry, &g_pCompiledGameLink->pCodeTable[i]) << i;
}

TEST_F(ScriptTable, ScriptThatCannotBeBoundIsAFatalCompilationError)
{
    // The second code index lies past the end of the code table. The third script could be bound,
    // so its entry staying null shows that preparation did not go on after the failure.
    ASSERT_TRUE(TestLink_LoadScripts({{"good", TEST_CODE_ADD}, {"broken", TEST_CODE_COUNT + 5}, {"never", 0}}));
    EXPECT_FALSE(Script_Prepare());
    ASSERT_NE(g_pLastErrorText, nullptr);
    EXPECT_STREQ(g_pLastErrorText->m_pText, "COMPILATION ERROR in Script: broken\n");
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
    // Preparation stopped at the failure.
    EXPECT_EQ(Script_GetData(2)->m_pEntry, nullptr);
}

TEST_F(ScriptTable, GameWithNeitherCompiledCodeNorBytecodeCannotPrepare)
{
    // SetUp installed the link, so it is taken out again here; with no bytecode set in g_LoadGame
    // either, Script_Prepare has nothing to bind to.
    TestLink_Uninstall();
    ASSERT_TRUE(TestLink_LoadScripts({{"alone", 0}}));
    EXPECT_FALSE(Script_Prepare());
}

TEST_F(ScriptTable, ExecuteConsumesItsArgumentsAndRestoresTheArgumentGlobals)
{
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    RValue values[3] = {};
    values[0].kind = VALUE_REAL;
    values[0].val = 1.0;
    ZVSetString(&values[1], "two");
    values[2].kind = VALUE_REAL;
    values[2].val = 3.0;
    RValue keeper = {};
    // The keeper shares the string of values[1]. Once the run has released the argument, a count
    // of 1 shows that exactly one of the two references was dropped.
    RValueAssign(&keeper, &values[1]);
    ScriptArguments block = {3, values};
    RValue sentinel[1] = {};
    // Values the call would not set by itself, 11 against its 3 arguments, so finding them again
    // afterwards proves that they were restored.
    VM_Arguments = sentinel;
    VM_ArgumentCount = 11;

    RValue result = {};
    EXPECT_TRUE(Script_Execute(TEST_CODE_ARGUMENTS, nullptr, nullptr, 3, &result, &block));
    EXPECT_EQ(result.val, 3.0);
    EXPECT_EQ(g_TestLinkRecord.argumentCount, 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The script sees the caller's own values, not copies, and each one is left undefined
        // after the run.
        EXPECT_EQ(g_TestLinkRecord.arguments[i], &values[i]) << i;
        EXPECT_EQ(values[i].kind, VALUE_UNDEFINED) << i;
    }
    EXPECT_EQ(keeper.pRefString->m_refCount, 1);
    EXPECT_EQ(VM_Arguments, sentinel);
    EXPECT_EQ(VM_ArgumentCount, 11);
    RValueRelease(&keeper);
    // The sentinel array is local, so the global must not go on pointing at it after the test.
    VM_Arguments = nullptr;
    VM_ArgumentCount = 0;
}

TEST_F(ScriptTable, ExecuteNeverPointsPastTheArgumentBlock)
{
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    RValue values[1] = {};
    values[0].kind = VALUE_REAL;
    ScriptArguments block = {1, values};
    RValue result = {};
    // Five arguments are asked for but the block holds one, so the count is cut to 1. Without a
    // block, as in the second call, a count of 2 becomes 0.
    EXPECT_TRUE(Script_Execute(TEST_CODE_ARGUMENTS, nullptr, nullptr, 5, &result, &block));
    EXPECT_EQ(g_TestLinkRecord.argumentCount, 1);
    EXPECT_EQ(g_TestLinkRecord.runtimeArgumentCount, 1) << "argument[1] to argument[4] lie past the block";
    EXPECT_TRUE(Script_Execute(TEST_CODE_ARGUMENTS, nullptr, nullptr, 2, &result, nullptr));
    EXPECT_EQ(g_TestLinkRecord.argumentCount, 0);
    EXPECT_EQ(g_TestLinkRecord.runtimeArgumentCount, 0);
}

// A script that runs itself by index without end is stopped with a fatal error before the native stack
// runs out.
TEST_F(ScriptTable, ExecuteWithoutEndStopsAtTheNestingLimit)
{
    ASSERT_TRUE(TestLink_LoadScripts({{"recurse", TEST_CODE_RECURSE}}));
    ASSERT_TRUE(Script_Prepare());
    RValue result = {};
    // The answer is true even though the run ends in a fatal error: it says that the script was
    // there and was started, while the failure is told by the error globals.
    EXPECT_TRUE(Script_Execute(0, nullptr, nullptr, 0, &result, nullptr));
    // The script would end by itself at 5000, so a smaller result means that the limit stopped it;
    // the lower bound keeps the limit from being set uselessly low.
    EXPECT_LT(result.val, 5000.0) << "the runs went on to the script's own end";
    EXPECT_GE(result.val, 100.0) << "a reasonable nesting still runs";
    ASSERT_NE(g_pLastErrorText, nullptr);
    EXPECT_NE(std::strstr(g_pLastErrorText->m_pText, "Stack overflow"), nullptr) << g_pLastErrorText->m_pText;
    EXPECT_TRUE(g_ErrorAborting);
    // Each nested run puts back the argument count it found, so after the unwinding it is 0 again.
    EXPECT_EQ(VM_ArgumentCount, 0);
}

// The same for a compiled script that calls itself directly, as the game's code calls scripts.
TEST_F(ScriptTable, DirectCallsWithoutEndStopAtTheNestingLimit)
{
    ASSERT_TRUE(TestLink_LoadScripts({{"recurse", TEST_CODE_RECURSE}}));
    ASSERT_TRUE(Script_Prepare());
    RValue direct = {};
    direct.kind = VALUE_REAL;
    // The argument chooses how the script recurses: without one it runs itself by index, with 1 it
    // calls itself directly once at each depth, and with 2 it does so twice.
    direct.val = 1.0;
    RValue* arguments[] = {&direct};
    RValue result = {};
    ZVCallScript(nullptr, nullptr, &result, 1, 0, arguments);
    EXPECT_LT(result.val, 5000.0) << "the calls went on towards the script's own end";
    EXPECT_GE(result.val, 100.0) << "a reasonable nesting still runs";
    ASSERT_NE(g_pLastErrorText, nullptr);
    EXPECT_NE(std::strstr(g_pLastErrorText->m_pText, "Stack overflow"), nullptr) << g_pLastErrorText->m_pText;
    EXPECT_TRUE(g_ErrorAborting);

    // Once the calls have returned, the whole depth is there again.
    g_ErrorAborting = false;
    const double first = result.val;
    ZVCallScript(nullptr, nullptr, &result, 1, 0, arguments);
    // Reaching the same depth again shows that every level was given back; a level lost on the way
    // out would make the second run shallower.
    EXPECT_EQ(result.val, first);

    // A script that calls itself twice at each depth starts nothing more once the stack has overflowed, so
    // that the calls open then return, instead of each of them starting its second call anew.
    g_ErrorAborting = false;
    direct.val = 2.0;
    ZVCallScript(nullptr, nullptr, &result, 1, 0, arguments);
    EXPECT_EQ(result.val, first);
    // Two calls at each depth without a stop would double the runs with every level. The bound
    // allows less than two runs a level: for a depth of 200, at most 399.
    EXPECT_LT(g_TestLinkRecord.recursionRuns, 2 * int32_t(first)) << "calls went on after the overflow";
}

TEST_F(ScriptTable, ExecuteOfAMissingScriptAnswersFalseAndLeavesEverythingAlone)
{
    ASSERT_TRUE(TestLink_LoadScripts({{nullptr, 0}, {"only", TEST_CODE_ADD}}));
    ASSERT_TRUE(Script_Prepare());
    RValue values[1] = {};
    ZVSetString(&values[0], "kept");
    ScriptArguments block = {1, values};
    RValue result = {};
    result.kind = VALUE_UNDEFINED;
    // An index below the range, the empty slot, and the first index past the end.
    for (int32_t index : {-1, 0, 2})
    {
        EXPECT_FALSE(Script_Execute(index, nullptr, nullptr, 1, &result, &block)) << index;
        // Arguments are consumed only when a script runs. Here the string still belongs to the
        // caller, who releases it after the loop.
        EXPECT_EQ(values[0].kind, VALUE_STRING);
        EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    }
    RValueRelease(&values[0]);
}

// A bytecode game: the script binds a code object; one without bytecode runs nothing.
TEST_F(ScriptTable, BytecodeScriptWithoutBytecodeRunsNothingButConsumesArguments)
{
    TestLink_Uninstall();
    // The code list has one entry, whose offset 0 stands for no record. The script therefore gets
    // a code object whose m_pVM is null.
    const uint32_t noRecord = 0;
    g_LoadGame.codePresent = true;
    g_LoadGame.codeCount = 1;
    g_LoadGame.pCodeList = reinterpret_cast<const uint8_t*>(&noRecord);
    ASSERT_TRUE(TestLink_LoadScripts({{"bytecode_script", 0}}));
    ASSERT_TRUE(Script_Prepare());
    CScript* script = Script_GetData(0);
    ASSERT_NE(script->GetCode(), nullptr);
    EXPECT_EQ(script->GetCode()->m_CodeIndex, 0);
    EXPECT_EQ(script->GetCode()->m_pVM, nullptr);
    RValue values[1] = {};
    ZVSetString(&values[0], "consumed");
    ScriptArguments block = {1, values};
    RValue result = {};
    result.kind = VALUE_UNDEFINED;
    EXPECT_TRUE(Script_Execute(0, nullptr, nullptr, 1, &result, &block));
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    EXPECT_EQ(values[0].kind, VALUE_UNDEFINED);
    TestLink_ClearScripts();
    // The code list points at a local variable, so g_LoadGame is emptied before the test returns.
    g_LoadGame = {};
}

// Chunks built by hand: each must be refused with a message, never read outside the container.
struct CorruptChunk
{
    const char* what;
    std::vector<uint32_t> words; // the container: word 0 "FORM", word 1 size, then these words
    // Counted from the start of the container with its two head words, so 3 is the second of the
    // words above and lies at byte 12.
    uint32_t chunkAt;            // word index of the chunk
    uint32_t chunkSize;          // bytes
};

class ScriptTableCorrupt : public ScriptTable, public ::testing::WithParamInterface<CorruptChunk>
{
};

// In the last case the words 24, 0, 1, 8, 0x62626262 fill bytes 8 to 27. The chunk at byte 16
// lists one record at byte 8, whose name is at byte 24: four letters up to the container's end at
// byte 28, and no terminator.
TEST_P(ScriptTableCorrupt, IsRefusedWithoutReadingOutside)
{
    const CorruptChunk& c = GetParam();
    std::vector<uint32_t> words = {0x4D524F46u, 0};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
    // An error left from before would satisfy the check below without this load having reported
    // anything.
    Container_ClearError();
    uint8_t* chunk = bytes.data() + 4 * c.chunkAt;
    uint32_t available = uint32_t(bytes.size()) - 4 * c.chunkAt;
    // The size is capped at the bytes that follow in the vector, so the call itself never names
    // memory outside the buffer and what is tested is the chunk's content.
    EXPECT_FALSE(Script_Load(chunk, c.chunkSize <= available ? c.chunkSize : available, bytes.data())) << c.what;
    EXPECT_TRUE(Container_HasError()) << c.what;
    Container_ClearError();
    // Scripts can point into the container, so they are cleared before its bytes go out of scope.
    Script_Clear();
    LoadGame_SetContainer(nullptr, 0, false);
}

// Words from byte 8 on; "ab" is a valid name text where a case needs one.
INSTANTIATE_TEST_SUITE_P(Chunks, ScriptTableCorrupt,
                         ::testing::Values(CorruptChunk{"count larger than the chunk", {0x00006261u, 1000, 16}, 3, 8},
                                           CorruptChunk{"chunk shorter than its count word", {0x00006261u, 0}, 3, 2},
                                           CorruptChunk{
                                               "record outside the container", {0x00006261u, 1, 0x7FFFFFF0u}, 3, 8},
                                           CorruptChunk{"record running past the end", {0x00006261u, 1, 16}, 3, 8},
                                           CorruptChunk{"name outside the container", {0xFFFFFF00u, 0, 1, 8}, 4, 8},
                                           CorruptChunk{"name without terminator", {24, 0, 1, 8, 0x62626262u}, 4, 8}));

TEST_F(ScriptTable, ChunkOfAnotherContainerIsRefused)
{
    ASSERT_TRUE(TestLink_LoadScripts({{"a", 0}}));
    // The count is 0, so no record or offset can be the reason for the refusal: only where the
    // chunk lies can be.
    uint32_t chunk[] = {0};
    uint8_t other[16] = {};
    EXPECT_FALSE(Script_Load(reinterpret_cast<uint8_t*>(chunk), 4, other));
    EXPECT_TRUE(Container_HasError());
    Container_ClearError();
}

// The loader's full pass hands the SCPT chunk to the script table and resolves the link record's names.
TEST_F(ScriptTable, LoaderReadsTheScriptsOfTheContainer)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddScripts({Pack::Script{"scr_one", TEST_CODE_ADD}, std::nullopt, Pack::Script{"scr_two", TEST_CODE_FAIL}});
    w.AddStrings({});
    // Reset, so that an id left by an earlier test cannot pass for the one this load resolves.
    g_TestVariable.id = 0;
    {
        // The inner block ends the loaded game's life before the link record is checked; the
        // scripts are cleared inside it, while the container they point into still exists.
        Fixture::CLoadedContainer loaded(w.Finish());
        ASSERT_TRUE(loaded.fullPass) << loaded.log;
        EXPECT_EQ(Script_Count(), 3);
        EXPECT_EQ(Script_Find("scr_two"), 2);
        EXPECT_FALSE(Script_Exists(1));
        ASSERT_TRUE(Script_Prepare());
        EXPECT_EQ(Script_GetData(2)->m_pEntry, &g_pCompiledGameLink->pCodeTable[TEST_CODE_FAIL]);
        EXPECT_EQ(g_TestVariable.id, UserVariable_Find("test_var"));
        Script_Clear();
    }
    // Unloading the game freed the link record.
    EXPECT_EQ(g_pCompiledGameLink, nullptr);
}

TEST_F(ScriptTable, LoaderRefusesAContainerWithACorruptScriptList)
{
    // The loader's message is read from the captured log, so the console has to speak in this
    // test.
    Console_SetQuiet(false);
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    // The first four bytes are a count of 65535, low byte first, but the chunk's eight bytes have
    // room for just one entry after it.
    w.AddRaw("SCPT", {0xFF, 0xFF, 0, 0, 8, 0, 0, 0});
    w.AddStrings({});
    Fixture::CLoadedContainer loaded(w.Finish());
    EXPECT_FALSE(loaded.fullPass);
    EXPECT_NE(loaded.log.find("Corrupt game data: the script list does not fit in its chunk"), std::string::npos)
        << loaded.log;
    Script_Clear();
}

// Every entry of a list of 100,000 pointed at one record whose name, or whose source text in a game without
// code, is a megabyte long: a chunk of under half a megabyte asking for 100 GB of copies.
TEST(ScriptChunk, ARecordSharedFarMoreOftenThanTheContainerHoldsFailsTheLoad)
{
    const std::string big(1 << 20, 't');
    for (bool source : {false, true})
    {
        SCOPED_TRACE(source ? "a shared source text" : "a shared name");
        std::vector<std::optional<Pack::Script>> scripts(100000);
        // Only entry 0 gets a record; ShareFirstEntry then points the other entries at it.
        scripts[0] = Pack::Script{source ? "scr_text" : big, 0};
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddScripts(scripts);
        w.AddStrings({big});
        std::vector<uint8_t> bytes = w.Finish();
        const size_t list = Fixture::ChunkData(bytes, "SCPT");
        ASSERT_NE(list, 0u);
        // The word at list + 4 is the first entry, the offset of its record. The record's second
        // word, normally the code index, is read as the offset of the source text in a game
        // without code, so it is pointed at the big string.
        if (source) Fixture::PutU32(bytes, Fixture::GetU32(bytes, list + 4) + 4, w.TextOffset(big));
        ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "SCPT"));
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

// The object model makes every script without "@" a function of the global instance.
void MakeScriptRef(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* function = ZVObject_NewEmpty(0);
    function->AddIntProperty("script_id", arguments[0].v32, 0);
    result->kind = VALUE_OBJECT;
    result->pObj = function;
}

TEST_F(ScriptTable, ObjectModelMakesGlobalFunctionsForScriptsWithoutAt)
{
    int32_t id = -1;
    // Added only when it is not there yet, because two tests need it and the function table may
    // still hold it from the other.
    if (!Code_Function_Find("@@script_ref@@", &id)) Function_Add("@@script_ref@@", MakeScriptRef, 1, false);
    ZVObjectBase* savedGlobal = GlobalInstance;
    // An empty global instance, so that a property found later can only come from this load.
    GlobalInstance = ZVObject_NewEmpty(0);
    g_ObjectModel = true;
    bool loaded = TestLink_LoadScripts({{"scr_jump", 0}, {"scr@hidden", 1}, {nullptr, 0}, {"scr_run", 2}});
    // The flag is lowered before the assertion, which would leave the test and keep it raised for
    // the ones after.
    g_ObjectModel = false;
    ASSERT_TRUE(loaded);

    RVariable* jump = VariableMap_FindByName(GlobalInstance->m_pVariables, "scr_jump");
    RVariable* run = VariableMap_FindByName(GlobalInstance->m_pVariables, "scr_run");
    ASSERT_NE(jump, nullptr);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(jump->m_Value.Kind(), VALUE_OBJECT);
    RVariable* scriptId = VariableMap_FindByName(run->m_Value.pObj->m_pVariables, "script_id");
    ASSERT_NE(scriptId, nullptr);
    // Ids of scripts count from 100000, and "scr_run" has index 3, as the hidden script and the
    // empty slot take up indexes too.
    EXPECT_EQ(scriptId->m_Value.val, 100003.0);
    EXPECT_EQ(VariableMap_FindByName(GlobalInstance->m_pVariables, "scr@hidden"), nullptr);
    GlobalInstance = savedGlobal;
}

} // namespace

namespace
{

TEST_F(ScriptTable, HeaderObjectModelFlagMakesTheLoaderBuildGlobalFunctions)
{
    int32_t id = -1;
    if (!Code_Function_Find("@@script_ref@@", &id)) Function_Add("@@script_ref@@", MakeScriptRef, 1, false);
    ZVObjectBase* savedGlobal = GlobalInstance;
    GlobalInstance = ZVObject_NewEmpty(0);
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    // This header bit is what makes the loader switch the object model on; the test does not set
    // g_ObjectModel itself.
    header.infoFlags = 0x8000;
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddScripts({Pack::Script{"scr_fly", TEST_CODE_ADD}});
    w.AddStrings({});
    {
        Fixture::CLoadedContainer loaded(w.Finish());
        ASSERT_TRUE(loaded.fullPass) << loaded.log;
        EXPECT_TRUE(g_ObjectModel);
        EXPECT_NE(VariableMap_FindByName(GlobalInstance->m_pVariables, "scr_fly"), nullptr);
        Script_Clear();
    }
    // The load left the flag on and TearDown does not reset it, so it is lowered here.
    g_ObjectModel = false;
    GlobalInstance = savedGlobal;
}

} // namespace

// A game read again (a restart or a game change) reads its scripts over the table it had: nothing of the
// earlier load may stay behind once the table is freed, including the names and the scripts a shorter
// list drops.
TEST_F(ScriptTable, ReadingAgainAndFreeingLeavesNoEngineMemoryBehind)
{
    auto scriptChunk = [](std::initializer_list<const char*> names)
    {
        std::vector<std::optional<Pack::Script>> entries;
        for (const char* name : names)
            entries.push_back(Pack::Script{name, 0});
        Pack::CContainerWriter w;
        w.AddScripts(entries);
        return w.Finish(); // FORM head, then SCPT's head; its data starts at byte 16
    };
    std::vector<uint8_t> longer = scriptChunk({"scr_one", "scr_two", "scr_three"});
    std::vector<uint8_t> shorter = scriptChunk({"scr_four"});
    // The vector is taken by reference because the loaded scripts point into its bytes, which must
    // outlive the call.
    auto load = [](std::vector<uint8_t>& bytes)
    {
        LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
        uint32_t size;
        // The FORM head takes bytes 0 to 7 and the chunk's tag bytes 8 to 11, so its size is at
        // byte 12.
        std::memcpy(&size, bytes.data() + 12, 4);
        return Script_Load(bytes.data() + 16, size, bytes.data());
    };
    TestLink_ClearScripts();
    // Measured with the table empty, so that the figures at the end can be compared exactly.
    const int32_t bytes = MemoryManager::BytesInUse(), blocks = MemoryManager::LiveBlocks();
    ASSERT_TRUE(load(longer));
    // Nothing is freed between the loads on purpose: the second one has to release the three names
    // and the dropped scripts itself.
    ASSERT_TRUE(load(shorter));
    EXPECT_EQ(Script_Count(), 1);
    EXPECT_EQ(Script_Find("scr_four"), 0);
    EXPECT_EQ(Script_Find("scr_two"), -1);
    ASSERT_TRUE(load(longer));
    EXPECT_STREQ(Script_GetName(2), "scr_three") << "entries beyond the shorter list start empty again";
    Script_Free(); // what the loader's reset runs before every full pass
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes);
    // The number of blocks is compared as well as the bytes, so a lost block shows even if the
    // byte totals were to even out.
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    LoadGame_SetContainer(nullptr, 0, false);
}
