// The machine: variables in every scope, calls of scripts and built-ins, branches, with-statements, stack
// growth, the old instruction form, and what a runtime error inside bytecode reports.
#include "Files/Base/Code_Function.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/Options.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Extension/Extension.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "tests/VM/BytecodeFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace
{
using VMTest::CBytecodeGame;
using VMTest::Describe;
using VMTest::Recorded;

std::string Lines(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '|') c = '\n';
    return out;
}

// Gives the container's second code entry (the script's) this many locals, and the variable chunk the same
// highest count.
void GiveSecondEntryLocals(std::vector<uint8_t>& bytes, uint16_t locals)
{
    const int32_t maxLocals = locals;
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "CODE", 4) == 0)
        {
            uint32_t record;
            std::memcpy(&record, &bytes[at + 8 + 8], 4); // the second entry's record
            std::memcpy(&bytes[record + 8], &locals, 2);
        }
        if (std::memcmp(&bytes[at], "VARI", 4) == 0) std::memcpy(&bytes[at + 8 + 8], &maxLocals, 4);
        at += 8 + size;
    }
}

// A room with instances of a few objects for the code to find.
class BytecodeWorld : public ::testing::Test
{
protected:
    void StartWorld()
    {
        Object_Init();
        parent = Object_Add();
        child = Object_Add();
        lonely = Object_Add();
        FindObject(child)->m_ParentIndex = parent;
        Object_LinkParents();
        Run_SetCurrentRoom(&room);
        Recorded().clear();
    }
    void TearDown() override
    {
        Run_SetCurrentRoom(nullptr);
        for (CInstance* instance : made)
        {
            g_InstanceIdMap.Remove(instance->m_ID);
            delete instance;
        }
        made.clear();
        room.m_Active = InstanceList{};
        room.m_Deactive = InstanceList{};
        Object_ClearAll();
    }
    CInstance* Make(int32_t id, int32_t object, bool inRoom = true)
    {
        auto* instance = new CInstance(0.0f, 0.0f, id, object, true);
        made.push_back(instance);
        g_InstanceIdMap.Insert(id, instance);
        if (inRoom) room.m_Active.Append(instance);
        return instance;
    }
    std::string Run(CBytecodeGame& game, size_t entry, CInstance* self = nullptr, CInstance* other = nullptr)
    {
        RValue result = game.Run(entry, self, other);
        std::string text = Describe(result);
        if (RValue_CanOwn(&result)) RValueRelease(&result);
        return text;
    }

    CRoom room;
    int32_t parent = -1, child = -1, lonely = -1;
    std::vector<CInstance*> made;
};

TEST_F(BytecodeWorld, VariablesInEveryScopeKeepWhatWasStored)
{
    struct Row
    {
        std::string program;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"push.d 5|pop.v.d self.a|push.v self.a", "real 5"},
        {"push.d 6|pop.v.d other.a|push.v other.a", "real 6"},
        {"push.d 7|pop.v.d global.g|push.v global.g", "real 7"},
        {"push.d 8|pop.v.d builtin.a|push.v self.a", "real 8"},
        {"push.d 9|pop.v.d local.i|push.v local.i", "real 9"},
        {"push.d 10|pop.v.d -8.a|push.v -8.a", "real 10"},
        {"push.d 11|pop.v.d 100001.a|push.v 100001.a", "real 11"},
        {"push.d 12|pop.v.d 0.a|push.v 100002.a", "real 12"},
        {"push.d 13|pop.v.d global.g|push.g.v global.g", "real 13"},
        {"push.d 14|pop.v.d local.i|push.l.v local.i", "real 14"},
        {"push.d 15|push.i 100001|pop.v.d stack.a|push.i 100001|push.v stack.a", "real 15"},
        {"push.d 16|push.i 3|pop.v.d self.arr[]|push.i 3|push.v self.arr[]", "real 16"},
        {"push.i 3|push.d 19|pop.i.d self.arr[]|push.i 3|push.v self.arr[]", "real 19"},
        {"push.v -14.a|pop.v.v self.b|push.d 17", "real 17"},
        // A boolean item is stored as true, whatever non-zero word it holds.
        {"push.b 2|pop.v.b self.a|push.v self.a", "bool 1"},
        {"push.d 18|pop.i.d self.a|push.v self.a", "real 18"},
        {"push.d 20|pop.v.d -11.g|push.v -11.g", "real 20"},
    };
    for (const Row& row : rows)
    {
        ErrorCapture errors;
        CBytecodeGame game({{"scopes", Lines(row.program)}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        StartWorld();
        CInstance* self = Make(100001, parent);
        CInstance* other = Make(100002, parent);
        EXPECT_EQ(Run(game, 0, self, other), row.expected) << row.program << "\n" << errors.Report();
        TearDown();
    }
}

TEST_F(BytecodeWorld, BadScopesAndUnsetVariablesReportTheirNames)
{
    struct Row
    {
        std::string program;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"push.d 1|pop.v.d all.a", "Pop :: Execution Error - Variable references invalid object (-3).a"},
        {"push.d 1|pop.v.d noone.a", "Pop :: Execution Error - Variable references invalid object (-4).a"},
        {"push.v local.missing", "local variable missing(100000, -2147483648) not set before reading it."},
        {"push.g.v global.nothing", "global variable nothing(100000, -2147483648) not set before reading it."},
        {"push.v self.b", "Variable "},
        {"push.v 99.a", "Unable to find any instance for object index '99'"},
        {"push.v noone.a", "Unable to find any instance for object index '-4'"},
        {"push.d 1|push.i 40000|pop.v.d self.arr[]|push.i 40000|break -1", "Array index must be < 32000"},
        {"push.d 1|push.i 0|pop.v.d self.arr[]|push.i 5|push.v self.arr[]", "Push :: Execution Error - Variable Index [0,5] out of range [1,1]"},
        {"push.i -1|break -1", "Array index must be +'ve"},
        // A scope code from the stack that the instance base carries past the integer range wraps round.
        {"push.i 2147483647|00000000 : ffff05c0a08601c0 push.v $unknown$",
         "Push :: Execution Error - Variable Get -2147383649."},
        // The script index of script_execute is its argument 1, whatever built-in ran before.
        {"push.s \"undefined\"|conv.s.v|call.i test_make 1|call.i script_execute 1",
         "script_execute argument 1 incorrect type (5) expecting a Number (ZVGI32)"},
    };
    for (const Row& row : rows)
    {
        ErrorCapture errors;
        CBytecodeGame game({{"errors", Lines(row.program)}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        StartWorld();
        CInstance* self = Make(100001, parent);
        Run(game, 0, self, self);
        EXPECT_TRUE(errors.Reported(row.message)) << row.program << "\nreported: " << errors.Report();
        TearDown();
    }
}

// Inside a with over a script object self is no instance: a failed read names it by the scope code, as when
// there is no self, where the message took an instance id from past the object.
TEST_F(BytecodeWorld, AFailedReadOfAnObjectsVariableNamesItsScope)
{
    StartWorld();
    ErrorCapture errors;
    CBytecodeGame game({{"with", Lines("push.d 5|conv.d.v|push.s \"object\"|conv.s.v|call.i test_make 2"
                                       "|pushenv object done|start:|push.v self.zz|popz.v|done:|popenv start")}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    // The object keeps its variables in a map, where a missing one fails the read with this option.
    const bool savedOption = g_Options.missingVariablesFail;
    g_Options.missingVariablesFail = true;
    Run(game, 0, Make(100001, parent));
    g_Options.missingVariablesFail = savedOption;
    VMTest::ReleaseMadeObjects();
    EXPECT_TRUE(errors.Reported("Push :: Execution Error - Variable Get -1.zz(")) << errors.Report();
}

// A store at an index below the array (a negative column or row) stores nothing, in every scope, and reports
// the index as the local store does, where a store to self, other, a global, an instance or an object's instances
// was dropped without a word and the code went on as if it had been made.
TEST_F(BytecodeWorld, AStoreBelowAnArrayReportsTheIndexInEveryScope)
{
    const char* scopes[] = {"self", "other", "global", "-8", "100001", "0", "local"};
    const struct
    {
        const char* before;
        const char* index;
        const char* message;
    } stores[] = {
        {"", "-1", "Variable Index [0,-1] out of range [0,-1]"},
        {"push.d 4|push.i 0|pop.v.d S.arr[]|", "-1", "Variable Index [0,-1] out of range [1,1]"},
        {"push.d 4|push.i 0|pop.v.d S.arr[]|", "-32000", "Variable Index [-1,0] out of range [1,-1]"},
    };
    for (const char* scope : scopes)
        for (const auto& store : stores)
        {
            std::string program = std::string(store.before) + "push.d 1|push.i " + store.index +
                                  "|pop.v.d S.arr[]|push.d 9|pop.v.d global.after";
            for (size_t at = program.find("S."); at != std::string::npos; at = program.find("S.", at))
                program.replace(at, 1, scope);
            ErrorCapture errors;
            CBytecodeGame game({{"store", Lines(program)}});
            ASSERT_TRUE(game.Loaded()) << game.LoadLog();
            StartWorld();
            CInstance* self = Make(100001, parent);
            Run(game, 0, self, self);
            EXPECT_TRUE(errors.Reported(std::string("Pop :: Execution Error - ") + store.message))
                << program << "\nreported: " << errors.Report();
            TearDown();
        }
}

TEST_F(BytecodeWorld, BreakAcceptsTheLastIndexOfARow)
{
    StartWorld();
    ErrorCapture errors;
    CBytecodeGame game({{"index", "push.i 31999\nbreak -1\n"}});
    EXPECT_EQ(Run(game, 0), "int32 31999");
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// A built-in that answers a new one-element array [1], made in its result as array_create does.
void NewArrayOfOne(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue* element = RValueArrayElementForWrite(result, 0);
    element->val = 1;
    element->flags = 0;
    element->kind = VALUE_REAL;
}

// An array that a built-in answers is owned by the variable it is stored into, whatever the stack did with it
// on the way (grown under it, swapped with another item): after b = a, a write through a is seen through b.
TEST_F(BytecodeWorld, AnArrayFromTheStackIsOwnedByTheVariableItIsStoredIn)
{
    StartWorld();
    int32_t id = 0;
    if (!Code_Function_Find("test_new_array", &id)) Function_Add("test_new_array", NewArrayOfOne, 0, false);
    std::string grow, shrink;
    for (int32_t i = 0; i < 1100; ++i)
    {
        grow += "|push.d 1";
        shrink += "|popz.d";
    }
    const struct
    {
        const char* label;
        std::string between;
        const char* after;
    } cases[] = {
        {"stored at once", "", ""},
        {"the stack grown under it", grow + shrink, ""},
        {"swapped with the item under it", "|push.d 7|conv.d.v|dup.v 273", "popz.v|"},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        CBytecodeGame game({{"main", Lines("call.i test_new_array 0" + c.between + "|pop.v.v global.a|" + c.after +
                                           "push.v global.a|pop.v.v global.b"
                                           "|push.d 5|push.i 0|pop.v.d global.a[]|push.i 0|push.v global.b[]")}});
        EXPECT_EQ(Run(game, 0), "real 5") << c.label;
        EXPECT_FALSE(errors.Raised()) << c.label << ": " << errors.Report();
    }
    // An item whose array lost its owner (the variable it was read from set to 0) is duplicated and the two
    // stored in b and c: c, which takes the array while it has no owner, owns it, and its write is seen by b.
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("call.i test_new_array 0|pop.v.v global.a|push.v global.a"
                                       "|push.d 0|pop.v.d global.a|dup.v 0|pop.v.v global.b|pop.v.v global.c"
                                       "|push.d 5|push.i 0|pop.v.d global.c[]|push.i 0|push.v global.b[]")}});
    EXPECT_EQ(Run(game, 0), "real 5") << "duplicated";
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// Scripts: scr_pair(a, b) answers a * 10 + b; scr_nothing has no code; main calls both and two built-ins.
std::vector<Pack::AssemblySource> CallingGame()
{
    return {
        {"main", Lines("push.d 2|conv.d.v|push.d 1|conv.d.v|call.i scr_pair 2"   // scr_pair(1, 2) = 12
                       "|push.d 4|conv.d.v|push.d 3|conv.d.v|call.i test_sum 2"  // test_sum(3, 4) = 34
                       "|add.v.v"                                                 // 46
                       "|call.i scr_nothing 0|add.v.v"                            // + 0
                       "|push.d 6|conv.d.v|push.d 5|conv.d.v|push.d 1|conv.d.v|call.i script_execute 3" // scr_pair(5, 6)
                       "|add.v.v")},                                              // 46 + 56 = 102
        {"scr_pair", Lines("push.v self.argument0|push.d 10|mul.d.v|push.v self.argument1|add.v.v|ret.v")},
        {"scr_nothing", ""},
        {"main_exit", Lines("push.d 1|conv.d.v|call.i scr_exits 0|ret.v")},
        {"scr_exits", Lines("push.d 9|exit.i|push.d 3")},
    };
}

void AddCallingScripts(Pack::CContainerWriter& w)
{
    w.AddScripts({Pack::Script{"scr_nothing", 2}, Pack::Script{"scr_pair", 1}, Pack::Script{"scr_exits", 4}});
}

TEST_F(BytecodeWorld, ScriptsAndBuiltinsTakeArgumentsAndReturnValues)
{
    StartWorld();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = AddCallingScripts;
    CBytecodeGame game(CallingGame(), options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    EXPECT_EQ(Run(game, 0), "real 102") << errors.Report();
    // "exit" inside a script returns real 0 to its caller.
    EXPECT_EQ(Run(game, 3), "real 0") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// A script takes nothing from its arguments down: they belong to the call and stay for the argument variables,
// and below them lies the caller's stack. Code that asks for more is refused, where a discarded argument left
// the variables reading a freed string and a caller's values went to the callee's return or its built-ins.
TEST_F(BytecodeWorld, AScriptCannotTakeItsArgumentsOrItsCallersStack)
{
    struct Row
    {
        std::string script;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"popz.v|push.b.v argument0|ret.v", "Execution Error - stack underflow"},
        {"ret.v", "Execution Error - stack underflow"},
        {"call.i test_record 2|ret.v", "DoCall :: Execution Engine type error"},
        {"popenv exit|push.d 1|conv.d.v|ret.v",
         "popenv :: Execution Error - no with-statement is open here"},
    };
    for (const Row& row : rows)
    {
        StartWorld();
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.extra = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_greedy", 1}}); };
        CBytecodeGame game({{"main", Lines("push.s \"ab\"|conv.s.v|push.i -1|pushenv done|start:"
                                           "|push.s \"abc\"|conv.s.v|call.i scr_greedy 1|pop.v.v global.r"
                                           "|done:|popenv start|popz.v|push.v global.r")},
                            {"scr_greedy", Lines(row.script)}},
                           options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        Run(game, 0, Make(100001, parent));
        EXPECT_TRUE(errors.Reported(row.message)) << row.script << "\nreported: " << errors.Report();
        EXPECT_TRUE(Recorded().empty()) << row.script;
        TearDown();
    }
}

// An extension function's name resolves to its global id; the call runs the library's function with the
// arguments in their order (the fixture weighs argument k by k + 1) and its answer replaces them.
TEST_F(BytecodeWorld, ExtensionFunctionsRunFromBytecode)
{
    StartWorld();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w)
    {
        Pack::ExtensionFunction five;
        five.name = "ext_five";
        five.id = 1;
        five.externalName = "fixture_five";
        five.argumentTypes = {2, 2, 2, 2, 2};
        Pack::ExtensionFile file;
        file.fileName = "libexternal_fixture.so";
        file.kind = 1;
        file.functions = {five};
        Pack::ExtensionPackage package;
        package.name = "pkg";
        package.files = {file};
        w.AddExtensions({package});
    };
    CBytecodeGame game({{"main", Lines("push.d 5|conv.d.v|push.d 4|conv.d.v|push.d 3|conv.d.v|push.d 2|conv.d.v"
                                       "|push.d 1|conv.d.v|call.i ext_five 5|push.d 100|conv.d.v|add.v.v")}},
                       options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Run(game, 0), "real 155") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    Extension_Free();
    External_FreeAll();
}

// The tool's own package is passed over by every lookup, also by the names the function chunk resolves before
// the packages are prepared: its function named as a built-in leaves the name to the built-in, where the call
// went to the dropped package and answered 0.
TEST_F(BytecodeWorld, TheToolsOwnPackageLeavesItsNamesToTheBuiltins)
{
    StartWorld();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w)
    {
        Pack::ExtensionFunction shadow;
        shadow.name = "test_sum";
        shadow.id = 7;
        shadow.externalName = "fixture_calls";
        Pack::ExtensionFile file;
        file.fileName = "libexternal_fixture.so";
        file.kind = 1;
        file.functions = {shadow};
        Pack::ExtensionPackage tool;
        tool.internalName = "ZuvoWorks";
        tool.name = "tool";
        tool.files = {file};
        w.AddExtensions({tool});
    };
    CBytecodeGame game({{"main", Lines("push.d 2|conv.d.v|push.d 3|conv.d.v|call.i test_sum 2")}}, options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Run(game, 0), "real 32") << errors.Report();
    Extension_Free();
    External_FreeAll();
}

// A profiled run of an entry marks the entry itself, the scripts it calls (twice into one node) and its
// built-in calls, nested under the entry.
TEST_F(BytecodeWorld, AProfiledRunMarksTheEntryAndWhatItCalls)
{
    StartWorld();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = AddCallingScripts;
    CBytecodeGame game(CallingGame(), options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    RValue result;
    RValue_SetUndefined(&result);
    Code_Execute(nullptr, nullptr, game.Code(0), &result, 0);
    Profiler::EndFrame();
    EXPECT_EQ(Describe(result), "real 102") << errors.Report();
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    std::map<uint32_t, uint64_t> under;
    const int32_t entry = nodes[0].firstChild;
    ASSERT_GE(entry, 0);
    EXPECT_EQ(nodes[entry].key, uint32_t(PROFILER_KIND_CODE) << 28) << "the entry, code index 0";
    EXPECT_EQ(nodes[entry].nextSibling, -1);
    for (int32_t c = nodes[entry].firstChild; c >= 0; c = nodes[c].nextSibling)
        under[nodes[c].key >> 28 == PROFILER_KIND_CODE ? nodes[c].key : nodes[c].key & 0xF0000000u] += nodes[c].calls;
    Profiler::Free();
    EXPECT_EQ(under[(uint32_t(PROFILER_KIND_CODE) << 28) | 1u], 2u) << "scr_pair, code index 1, called twice";
    EXPECT_EQ(under[uint32_t(PROFILER_KIND_BUILTIN) << 28], 1u) << "test_sum";
}

TEST_F(BytecodeWorld, TheOldInstructionFormGivesTheSameResults)
{
    for (bool newForm : {true, false})
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.newForm = newForm;
        options.extra = AddCallingScripts;
        {
            CBytecodeGame game(CallingGame(), options);
            ASSERT_TRUE(game.Loaded()) << game.LoadLog();
            EXPECT_EQ(Run(game, 0), "real 102") << (newForm ? "new form" : "old form") << errors.Report();
        }
        options.extra = nullptr;
        CBytecodeGame loops({{"loop", Lines("push.d 0|pop.v.d self.n|top:|push.v self.n|push.d 1|add.d.v|pop.v.v self.n"
                                            "|push.v self.n|push.d 5|set.d.v lt|bt top|push.v self.n")}},
                            options);
        ASSERT_TRUE(loops.Loaded()) << loops.LoadLog();
        StartWorld();
        CInstance* self = Make(100001, parent);
        EXPECT_EQ(Run(loops, 0, self), "real 5") << (newForm ? "new form" : "old form") << errors.Report();
        TearDown();
    }
}

TEST_F(BytecodeWorld, BranchesLoopAndSkip)
{
    StartWorld();
    ErrorCapture errors;
    // Sums 1 to 100 with a counter in a local: the branch back runs the body a hundred times.
    CBytecodeGame game({{"sum", Lines("push.d 0|pop.v.d local.s|push.d 1|pop.v.d local.i"
                                      "|top:|push.v local.s|push.v local.i|add.v.v|pop.v.v local.s"
                                      "|push.v local.i|push.d 1|add.d.v|pop.v.v local.i"
                                      "|push.v local.i|push.d 100|set.d.v le|bt top"
                                      "|push.b 0|bf skip|push.d 1000|pop.v.d local.s|skip:|push.v local.s")}});
    EXPECT_EQ(Run(game, 0), "real 5050") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// The plain loop runs common instructions on a quicker path; both must give the results and the errors of the
// general handlers, also when a step budget bounds the run.
TEST_F(BytecodeWorld, TheQuickPathGivesWhatTheGeneralHandlersGive)
{
    std::string deep;
    for (int i = 0; i < 1100; ++i)
        deep += "push.d 1|";
    for (int i = 0; i < 1099; ++i)
        deep += "add.d.d|";
    deep += "push.d 4|pop.v.d self.a|push.v self.a|add.v.d";
    const std::vector<std::string> programs = {
        "push.d 0|pop.v.d self.a|push.d 1|pop.v.d local.i|top:|push.v self.a|push.v local.i|push.d 2|mul.d.v"
        "|add.v.v|pop.v.v self.a|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|push.v local.i|push.d 50"
        "|set.d.v le|bt top|push.v self.a",
        "push.d 7|pop.v.d self.a|push.v self.a|push.d 2|div.d.v|push.d 0.5|sub.d.v|push.v self.a|mul.v.v",
        "push.d 1|push.d 0|div.d.d|push.d -1|push.d 0|div.d.d|add.d.d",
        "push.d 0|push.d 0|div.d.d|push.d 1|set.d.d lt",
        "push.d 0|push.d 0|div.d.d|push.d 1|set.d.d ne",
        "push.d 3|push.d 3.00000000001|set.d.d eq",
        "push.i 7|pop.v.i self.a|push.v self.a|push.d 1|add.d.v",
        "push.s \"x\"|pop.v.s self.a|push.d 3|pop.v.d self.a|push.v self.a",
        "push.s \"x\"|pop.v.s local.i|push.d 3|pop.v.d local.i|push.v local.i",
        "push.d 2|pop.v.d self.a|push.s \"x\"|pop.v.s self.a|push.v self.a",
        "push.i 3|conv.i.v|pop.v.v self.a|push.v self.a|push.d 3|set.d.v eq",
        "push.l 5|conv.l.v|pop.v.v local.i|push.v local.i|push.d 1|add.d.v",
        "push.i 3|push.i 4|add.i.i|push.i 4|set.i.i gt",
        "push.b true|bt yes|push.d 0|b done|yes:|push.d 1|done:",
        "push.i 0|bf no|push.d 1|b done|no:|push.d 2|done:",
        "push.i 5|push.i.e 6|add.i.i",
        "push.v self.zz",
        "push.v local.zz",
        "push.d 1|push.s \"a\"|add.s.d",
        "push.b.v argument0",
        deep,
    };
    for (const std::string& program : programs)
    {
        std::string outcome[3];
        for (int way = 0; way < 3; ++way)
        {
            ErrorCapture errors;
            CBytecodeGame game({{"quick", Lines(program)}});
            ASSERT_TRUE(game.Loaded()) << game.LoadLog();
            StartWorld();
            CInstance* self = Make(100001, parent);
            g_VMQuickPath = way != 1;
            g_VMStepBudget = way == 2 ? int64_t(1) << 40 : -1;
            outcome[way] = Run(game, 0, self, self) + " | " + errors.Report();
            g_VMStepBudget = -1;
            g_VMQuickPath = true;
            TearDown();
        }
        EXPECT_EQ(outcome[0], outcome[1]) << program;
        EXPECT_EQ(outcome[2], outcome[1]) << program;
    }
    // A budget stops the run at the same instruction either way: ten loop turns of five instructions each.
    const std::string loop = "push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|b top";
    for (bool quick : {true, false})
    {
        ErrorCapture errors;
        CBytecodeGame game({{"budget", Lines(loop)}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        g_VMQuickPath = quick;
        g_VMStepBudget = 2 + 5 * 10;
        Run(game, 0);
        const int64_t left = g_VMStepBudget;
        g_VMStepBudget = -1;
        g_VMQuickPath = true;
        EXPECT_TRUE(errors.Reported("Execution stopped: the run took more instructions than it may")) << errors.Report();
        EXPECT_EQ(left, -1) << (quick ? "quick" : "general");
    }
}

// Script-object scopes: -9 a property of an object on the stack (its own, then its prototype's), -10 the
// property a key names, -12 the first scope outwards from the locals that holds the variable, -13 a slot
// reached through an enclosing scope; and the delete form.
TEST_F(BytecodeWorld, ScriptObjectScopesReachPropertiesScopeChainsAndArgumentScopes)
{
    const std::string object = "push.d 5|conv.d.v|push.s \"object\"|conv.s.v|call.i test_make 2";
    const std::string keep = object + "|pop.v.v global.o";
    // pop.v with the delete form (second type 8) of -9 "a": a listing line, since the form has no type letter.
    const std::string deleteA = "00000000 : f7ff8545000000a0 pop.v.d $a$";
    struct Row
    {
        std::string program;
        std::string expected; // the result, or the error it reports
    };
    const std::vector<Row> rows = {
        {object + "|push.v -9.a", "real 5"},
        {object + "|dup.v 0|push.d 9|pop.i.d -9.a|push.v -9.a", "real 9"},
        {object + "|push.v -9.b", "real 6"},
        {object + "|push.v -9.c", "undefined"},
        {object + "|dup.v 0|push.d 9|pop.i.d -9.c|push.v -9.c", "real 9"},
        {object + "|dup.v 0|push.d 9|pop.i.d -9.fixed|push.v -9.fixed", "real 5"},
        {"push.s \"a\"|conv.s.v|" + object + "|push.v -10.x", "real 5"},
        {keep + "|push.s \"k\"|conv.s.v|push.v global.o|push.d 4|pop.i.d -10.x"
                "|push.s \"k\"|conv.s.v|push.v global.o|push.v -10.x",
         "real 4"},
        {keep + "|push.v global.o|" + deleteA + "|popz.b|push.v global.o|push.v -9.a", "undefined"},
        {keep + "|push.v global.o|" + deleteA, "bool 1"},
        {"push.d 1|conv.d.v|push.v -9.a", "unable to convert to object"},
        {"push.s \"undefined\"|conv.s.v|call.i test_make 1|push.v -9.a", "Variable undefined.a(100000, -2147483648) cannot be resolved."},
        {"push.s \"undefined\"|conv.s.v|call.i test_make 1|" + deleteA, "Cannot find variable to delete"},
    };
    for (const Row& row : rows)
    {
        ErrorCapture errors;
        CBytecodeGame game({{"objects", Lines(row.program)}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        StartWorld();
        const std::string result = Run(game, 0);
        if (errors.Raised())
            EXPECT_TRUE(errors.Reported(row.expected)) << row.program << "\nreported: " << errors.Report();
        else
            EXPECT_EQ(result, row.expected) << row.program;
        VMTest::ReleaseMadeObjects();
        TearDown();
    }

    // -12 and -13 on a chain of locals: the locals, their parent scope, and objects reached from its slot 0.
    ErrorCapture errors;
    CBytecodeGame game({{"chain", Lines("push.v -12.w|push.d 3|pop.v.d -12.w|push.v -12.w|add.v.v")},
                        {"argument", "00000000 : f3ff05c0020100a0 push.v $unknown$\n"},
                        {"too_far", "push.d 1\n00000000 : f3ff0545020200a0 pop.v.d $unknown$\n"}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const int32_t x = Variable_FindInstanceName("w");
    ASSERT_GE(x, 0);
    ZVObjectBase* locals = ZVObject_NewEmpty(x + 1);
    ZVObjectBase* parentScope = ZVObject_NewEmpty(x + 1);
    ZVObjectBase* innerScope = ZVObject_NewEmpty(1);
    ZVObjectBase* enclosing = ZVObject_NewEmpty(1);
    ZVObjectBase* outer = ZVObject_NewEmpty(2);
    ZVObjectBase* arguments = ZVObject_NewEmpty(3);
    locals->m_pAux = parentScope;
    parentScope->m_pSlots[x].val = 7, parentScope->m_pSlots[x].flags = 0, parentScope->m_pSlots[x].kind = VALUE_REAL;
    innerScope->m_pAux = enclosing;
    enclosing->m_pSlots[0].pObj = outer, enclosing->m_pSlots[0].kind = VALUE_OBJECT;
    outer->m_pSlots[1].pObj = arguments, outer->m_pSlots[1].kind = VALUE_OBJECT;
    arguments->m_pSlots[2].val = 11, arguments->m_pSlots[2].flags = 0, arguments->m_pSlots[2].kind = VALUE_REAL;
    auto run = [&](size_t entry) {
        RValue result;
        RValue_SetUndefined(&result);
        VM_ExecuteCode(game.Code(entry), nullptr, nullptr, &result, entry == 0 ? locals : innerScope, 0, nullptr, 0,
                       nullptr);
        return Describe(result);
    };
    // The parent scope holds w: the read finds 7 there and the store replaces it with 3.
    EXPECT_EQ(run(0), "real 10") << errors.Report();
    EXPECT_EQ(parentScope->m_pSlots[x].val, 3.0);
    EXPECT_EQ(locals->m_pSlots[x].Kind(), uint32_t(VALUE_UNSET));
    // Id 0x0102: one scope out, then slot 2 of the arguments object.
    EXPECT_EQ(run(1), "real 11") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    // Two scopes out there is none.
    run(2);
    EXPECT_TRUE(errors.Reported("Unable to find any instance for argument scope '2 / 2'")) << errors.Report();
    enclosing->m_pSlots[0].kind = VALUE_UNSET;
    outer->m_pSlots[1].kind = VALUE_UNSET;
    for (ZVObjectBase* made : {locals, parentScope, innerScope, enclosing, outer, arguments})
        ZVObjectPool_Release(made);
}

// A script that calls itself without end leaves nothing on the value stack, so only the depth of its calls can
// tell the runaway: it ends with the stack overflow error (here well inside the step budget) and unwinds every
// call, where it took frames until memory ran out.
TEST_F(BytecodeWorld, ARecursionWithoutEndIsAStackOverflow)
{
    StartWorld();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_again", 1}}); };
    CBytecodeGame game(
        {{"main", Lines("call.i scr_again 0|popz.v|push.d 1")}, {"scr_again", Lines("call.i scr_again 0|ret.v")}},
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    StackTraceRecord* const trace = g_pStackTrace;
    g_VMStepBudget = 200000;
    const std::string result = Run(game, 0);
    g_VMStepBudget = -1;
    EXPECT_TRUE(errors.Reported("Stack overflow...")) << errors.Report().substr(0, 400);
    EXPECT_EQ(result, "undefined");
    EXPECT_EQ(VM_CurrentMachine, nullptr);
    EXPECT_EQ(g_pStackTrace, trace);
}

// A script that calls itself without end is a stack overflow however many locals it declares: each call's locals
// count against the run's frames, where a script of 65535 locals took a megabyte a call until memory ran out.
TEST_F(BytecodeWorld, ARecursionWithManyLocalsIsAStackOverflow)
{
    StartWorld();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_again", 1}}); };
    options.patch = [](std::vector<uint8_t>& bytes) { GiveSecondEntryLocals(bytes, 65535); };
    CBytecodeGame game(
        {{"main", Lines("call.i scr_again 0|popz.v|push.d 1")}, {"scr_again", Lines("call.i scr_again 0|ret.v")}},
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    g_VMStepBudget = 200000;
    const std::string result = Run(game, 0);
    g_VMStepBudget = -1;
    EXPECT_TRUE(errors.Reported("Stack overflow...")) << errors.Report().substr(0, 400);
    EXPECT_EQ(result, "undefined");
}

TEST_F(BytecodeWorld, DeepExpressionsGrowTheStackAndArgumentsSurvive)
{
    StartWorld();
    ErrorCapture errors;
    std::ostringstream deep;
    // 3000 values on the stack (far past the first block), summed back down, plus the script's argument.
    for (int i = 0; i < 3000; ++i)
        deep << "push.d 1\n";
    for (int i = 0; i < 2999; ++i)
        deep << "add.d.d\n";
    deep << "push.b.v argument0\nadd.v.d\nret.v\n";
    CBytecodeGame game({{"main", "push.d 7\nconv.d.v\ncall.i scr_deep 1\n"}, {"scr_deep", deep.str()}},
                       {true, [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_deep", 1}}); }, nullptr});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    EXPECT_EQ(Run(game, 0), "real 3007") << errors.Report();
}

TEST_F(BytecodeWorld, WithStatementsVisitTheirTargetsAndRestoreSelfAndOther)
{
    // Records the id of every self the body runs with, then self's and other's ids after the statement.
    const std::string body = "pushenv done|start:|push.v self.id|call.i test_record 1|popz.v|done:|popenv start"
                             "|push.v other.id|push.v self.id|call.i test_record 2|popz.v";
    struct Row
    {
        std::string target;
        std::vector<std::string> visits;
    };
    StartWorld();
    const std::vector<Row> rows = {
        {"push.i -1", {"real 100900", "real 100900,real 100901"}},
        {"push.i -2", {"real 100901", "real 100900,real 100901"}},
        {"push.i " + std::to_string(parent), {"real 100003", "real 100002", "real 100001", "real 100900,real 100901"}},
        {"push.i " + std::to_string(child), {"real 100002", "real 100900,real 100901"}},
        {"push.i 100003", {"real 100003", "real 100900,real 100901"}},
        {"push.i 100777", {"real 100900,real 100901"}},
        {"push.i -4", {"real 100900,real 100901"}},
        {"push.i 88", {"real 100900,real 100901"}},
        {"push.i -3", {"real 100003", "real 100002", "real 100001", "real 100900,real 100901"}},
    };
    for (const Row& row : rows)
    {
        ErrorCapture errors;
        CBytecodeGame game({{"with", Lines(row.target + "|" + body)}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        StartWorld();
        CInstance* caller = Make(100900, lonely, false);
        CInstance* callerOther = Make(100901, lonely, false);
        Make(100001, parent);
        Make(100002, child);
        Make(100003, parent);
        Run(game, 0, caller, callerOther);
        EXPECT_EQ(Recorded(), row.visits) << row.target << "\n" << errors.Report();
        EXPECT_FALSE(errors.Raised()) << errors.Report();
        TearDown();
    }
}

TEST_F(BytecodeWorld, WithOverTwoInstancesRunsInGatheringOrder)
{
    ErrorCapture errors;
    const int32_t target = 1; // the second object that StartWorld adds
    CBytecodeGame game({{"with", Lines("push.i " + std::to_string(target) +
                                       "|pushenv done|start:|push.v self.id|call.i test_record 1|popz.v|done:|popenv start")}});
    StartWorld();
    Make(100001, child);
    Make(100002, child);
    Run(game, 0);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"real 100001", "real 100002"}));
}

TEST_F(BytecodeWorld, WithOverLocalOrGlobalIsRefused)
{
    for (const char* target : {"push.i -7", "push.i -5"})
    {
        StartWorld();
        ErrorCapture errors;
        CBytecodeGame game({{"with", Lines(std::string(target) + "|pushenv done|start:|done:|popenv start")}});
        Run(game, 0);
        EXPECT_TRUE(errors.Reported(std::string(target) == "push.i -7" ? "Cannot use local in with statement"
                                                                       : "Cannot use global in with statement"))
            << errors.Report();
        TearDown();
    }
}

TEST_F(BytecodeWorld, LeavingAWithEarlyRestoresSelf)
{
    ErrorCapture errors;
    CBytecodeGame game({{"with", Lines("push.i -3|pushenv done|start:|push.v self.id|call.i test_record 1|popz.v"
                                       "|popenv exit|b after|done:|popenv start|after:|push.v self.id")}});
    StartWorld();
    CInstance* caller = Make(100900, lonely, false);
    Make(100001, parent);
    Make(100002, parent);
    Make(100003, parent);
    EXPECT_EQ(Run(game, 0, caller), "real 100900") << errors.Report();
    EXPECT_EQ(Recorded().size(), 1u);
}

TEST_F(BytecodeWorld, RuntimeErrorsReportScriptLineAndCallStack)
{
    StartWorld();
    ErrorCapture errors;
    // Line tables: main's call sits on source line 2, the failing division on scr_fail's line 3.
    std::vector<uint8_t> debugFile;
    CBytecodeGame game({{"main", Lines("push.d 1|push.d 2|add.d.d|popz.d|call.i scr_fail 0|popz.v")},
                        {"scr_fail", Lines("push.d 1|popz.d|push.i 1|push.i 0|div.i.i")}},
                       {true, [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_fail", 1}}); }, nullptr});
    ASSERT_TRUE(game.Loaded());
    // Attach line tables and sources by hand: pairs {bytecode offset, source position}.
    static uint8_t mainTable[16], failTable[16];
    auto pair = [](uint8_t* at, int32_t offset, int32_t position) {
        std::memcpy(at, &offset, 4);
        std::memcpy(at + 4, &position, 4);
    };
    static const char mainSource[] = "var a = 1 + 2;\nscr_fail();\n";
    static const char failSource[] = "var b = 1;\n\nreturn 1 div 0;\n";
    pair(mainTable, 0, 0);
    pair(mainTable + 8, 36, 15);
    pair(failTable, 0, 0);
    pair(failTable + 8, 20, 12);
    VMBuffer mainLines, failLines;
    mainLines.m_pBuffer = mainTable;
    mainLines.m_Size = 16;
    failLines.m_pBuffer = failTable;
    failLines.m_Size = 16;
    CScript* script = Script_GetData(0);
    ASSERT_NE(script, nullptr);
    game.Code(0)->m_pVMDebugInfo = &mainLines;
    game.Code(0)->m_pSource = mainSource;
    script->GetCode()->m_pVMDebugInfo = &failLines;
    script->GetCode()->m_pSource = failSource;
    Run(game, 0);
    const std::string report = errors.Report();
    EXPECT_NE(report.find("DoDiv :: Divide by zero"), std::string::npos) << report;
    EXPECT_NE(report.find("scr_fail"), std::string::npos) << report;
    EXPECT_NE(report.find("line 3"), std::string::npos) << report;
    EXPECT_NE(report.find("called from - main (line 2)"), std::string::npos) << report;
    game.Code(0)->m_pVMDebugInfo = nullptr;
    script->GetCode()->m_pVMDebugInfo = nullptr;
}

// A return from inside two with-statements of a script gives the caller back the self and other of its own with,
// which goes on over the instances it has left.
TEST_F(BytecodeWorld, AReturnFromWithsInsideAScriptLeavesTheCallersWithGoingOn)
{
    ErrorCapture errors;
    const int32_t target = 0; // the first object that StartWorld adds
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_inner", 1}}); };
    CBytecodeGame game({{"main", Lines("push.i " + std::to_string(target) + "|pushenv d1|s1:|call.i scr_inner 0|popz.v"
                                       "|push.v other.id|push.v self.id|call.i test_record 2|popz.v|d1:|popenv s1"
                                       "|push.v other.id|push.v self.id|call.i test_record 2|popz.v")},
                        {"scr_inner", Lines("push.i -3|pushenv d2|s2:|push.i -3|pushenv d3|s3:|push.d 1|conv.d.v|ret.v"
                                            "|d3:|popenv s3|d2:|popenv s2|push.d 0|conv.d.v|ret.v")}},
                       options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    StartWorld();
    CInstance* caller = Make(100900, lonely, false);
    CInstance* callerOther = Make(100901, lonely, false);
    Make(100001, parent);
    Make(100002, parent);
    Make(100003, parent);
    Run(game, 0, caller, callerOther);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"real 100003,real 100900", "real 100002,real 100900",
                                                    "real 100001,real 100900", "real 100900,real 100901"}));
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// A code entry's count of locals is a 16-bit count: one of 32,768 or more gives its calls a locals object of that
// many slots, where the count was read as a negative number and the script ran without locals, every store to
// them dropped.
TEST_F(BytecodeWorld, AScriptWithMoreThan32767LocalsKeepsThem)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_locals", 1}}); };
    options.patch = [](std::vector<uint8_t>& bytes) { GiveSecondEntryLocals(bytes, 40000); };
    CBytecodeGame game({{"main", Lines("call.i scr_locals 0")},
                        {"scr_locals", Lines("push.d 5|pop.v.d local.i|push.v local.i|ret.v")}},
                       options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    StartWorld();
    EXPECT_EQ(Run(game, 0, Make(100001, parent)), "real 5") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// The script index of script_execute names a script only as a whole number of 32 bits: NaN, an infinity and a
// 64-bit integer past 32 bits name none and report the missing script, where NaN and the infinities were read as 0
// and a 64-bit integer by its low bits, and the game's first script ran.
TEST_F(BytecodeWorld, AScriptExecuteIndexThatIsNoWholeNumberNamesNoScript)
{
    const char* const indices[] = {
        "push.d 0|push.d 0|div.d.d|conv.d.v",                                               // NaN
        "push.d 1|push.d 0|div.d.d|conv.d.v",                                               // infinity
        "push.d 4294967296|conv.d.v|push.s \"int64\"|conv.s.v|call.i test_make 2",         // 2^32
    };
    for (const char* index : indices)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.extra = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_first", 1}}); };
        CBytecodeGame game({{"main", Lines(std::string(index) + "|call.i script_execute 1")},
                            {"scr_first", Lines("push.s \"ran\"|conv.s.v|call.i test_record 1|ret.v")}},
                           options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        StartWorld();
        Run(game, 0, Make(100001, parent));
        EXPECT_TRUE(Recorded().empty()) << index;
        EXPECT_TRUE(errors.Reported("call to non-existent script")) << index << "\n" << errors.Report();
        TearDown();
    }
}

} // namespace

// An index that code takes from the stack always names an element. A number that is no index (NaN, an infinity,
// a real or a 64-bit integer past 32 bits) converts to the integer 0x80000000, which was read as "no index": the
// store replaced the whole array with the value and the read gave the whole array, where it is an index out of
// range, as in the compiled game.
TEST_F(BytecodeWorld, AnIndexThatIsNoNumberOfElementsNamesNone)
{
    const char* const indices[] = {
        "push.d 0|push.d 0|div.d.d|conv.d.i",                                                // NaN
        "push.d -1|push.d 0|div.d.d|conv.d.i",                                               // -infinity
        "push.d 1099511627776|conv.d.i",                                                     // 2^40
        "push.d 2147483648|conv.d.v|push.s \"int64\"|conv.s.v|call.i test_make 2|conv.v.i", // 2^31 held in 64 bits
        "push.i -2147483648",
    };
    for (const char* index : indices)
    {
        ErrorCapture errors;
        CBytecodeGame game({{"make", Lines("push.d 7|conv.d.v|push.s \"array\"|conv.s.v|call.i test_make 2|pop.v.v global.g")},
                            {"store", Lines(std::string("push.d 1|conv.d.v|push.i -5|") + index + "|pop.v.v stack.g[]")},
                            {"read", Lines(std::string("push.i -5|") + index + "|push.v stack.g[]")},
                            {"whole", Lines("push.v global.g")}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        StartWorld();
        Run(game, 0);
        ASSERT_FALSE(errors.Raised()) << errors.Report();
        Run(game, 1);
        EXPECT_TRUE(errors.Reported("Pop :: Execution Error - Variable Index")) << index << "\n" << errors.Report();
        EXPECT_EQ(Run(game, 3), "array") << index;
        errors.Reset();
        EXPECT_NE(Run(game, 2), "array") << index;
        EXPECT_TRUE(errors.Reported("Push :: Execution Error - Variable Index")) << index << "\n" << errors.Report();
        TearDown();
    }
}

// Withs inside withs: other inside a with over an object is the code's own self, all visits every instance with
// the outer instance as other, noone runs nothing, and each with gives back the self and other it found.
TEST_F(BytecodeWorld, WithsInsideWithsSeeTheOuterInstanceAsOther)
{
    const std::string record = "push.v other.id|push.v self.id|call.i test_record 2|popz.v";
    struct Row
    {
        std::string inner;
        std::vector<std::string> visits;
    };
    StartWorld();
    // Two instances run in the order they were gathered.
    const std::vector<Row> rows = {
        {"push.i -2", {"real 100900,real 100001", "real 100001,real 100900", "real 100900,real 100002",
                       "real 100002,real 100900"}},
        {"push.i -3", {"real 100001,real 100001", "real 100002,real 100001", "real 100001,real 100900",
                       "real 100001,real 100002", "real 100002,real 100002", "real 100002,real 100900"}},
        {"push.i -4", {"real 100001,real 100900", "real 100002,real 100900"}},
        {"push.i -1", {"real 100001,real 100001", "real 100001,real 100900", "real 100002,real 100002",
                       "real 100002,real 100900"}},
    };
    for (const Row& row : rows)
    {
        ErrorCapture errors;
        CBytecodeGame game({{"with", Lines("push.i " + std::to_string(parent) + "|pushenv d1|s1:|" + row.inner +
                                           "|pushenv d2|s2:|" + record + "|d2:|popenv s2|" + record +
                                           "|d1:|popenv s1|" + record)}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        StartWorld();
        CInstance* caller = Make(100900, lonely, false);
        CInstance* callerOther = Make(100901, lonely, false);
        Make(100001, parent);
        Make(100002, parent);
        Run(game, 0, caller, callerOther);
        std::vector<std::string> expected = row.visits;
        expected.push_back("real 100900,real 100901");
        EXPECT_EQ(Recorded(), expected) << row.inner << "\n" << errors.Report();
        EXPECT_FALSE(errors.Raised()) << errors.Report();
        TearDown();
    }
}
