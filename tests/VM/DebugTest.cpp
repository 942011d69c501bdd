// The debugger's hooks: breakpoints by code and offset, pauses and steps, watch code checked before it runs,
// and values written into a packet.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/VM/VM_Debug.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Instance/Instance.h"
#include "Files/Script/Script_Class.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Sequences.h"
#include "Files/Script/Script_Main.h"
#include "tests/Debug/DebugPacketBytes.h"
#include "tests/VM/BytecodeFixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>

namespace
{
using VMTest::CBytecodeGame;
using VMTest::Describe;

std::vector<std::string>& Breaks()
{
    static std::vector<std::string> breaks;
    return breaks;
}

int32_t LineOf(const VMMachine* m)
{
    return DebugInfo_LineAtOffset(DebugInfo_FindLineEntry(m->pLineTable, m->programCounter), m->pSource, nullptr);
}

// Connects a stand-in link whose paused loop records where it stopped and then asks for the next step.
class DebuggerLink
{
public:
    explicit DebuggerLink(void (*loop)(VMMachine*))
    {
        Breaks().clear();
        g_VMDebug = VMDebugState{};
        g_VMDebug.linkConnected = true;
        g_VMDebug.breakLoop = loop;
    }
    ~DebuggerLink()
    {
        VMBreakpoint_RestoreAll();
        VMBreakpoint_ClearAll();
        g_VMDebug = VMDebugState{};
    }
    DebuggerLink(const DebuggerLink&) = delete;
    DebuggerLink& operator=(const DebuggerLink&) = delete;
};

void RecordBreak(VMMachine* m)
{
    Breaks().push_back(std::string(m->pName) + ":" + std::to_string(m->programCounter));
}

std::string Lines(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '|') c = '\n';
    return out;
}

TEST(BytecodeBreakpoints, TheTableKeepsOneEntryPerInstruction)
{
    CBytecodeGame game({{"main", Lines("push.d 3|push.d 4|add.d.d")}});
    DebuggerLink link(RecordBreak);
    EXPECT_TRUE(VMBreakpoint_Add(0, 12));
    EXPECT_TRUE(VMBreakpoint_Add(0, 12));
    EXPECT_EQ(VMBreakpoint_Count(), 1);
    // Only the start of a loaded instruction can hold a breakpoint.
    EXPECT_FALSE(VMBreakpoint_Add(0, 4));
    EXPECT_FALSE(VMBreakpoint_Add(0, 400));
    EXPECT_FALSE(VMBreakpoint_Add(7, 0));
    // An offset at the top of the 32-bit range lies past every code, with no arithmetic that passes that range.
    EXPECT_FALSE(VMBreakpoint_Add(0, INT32_MAX - 3));
    EXPECT_FALSE(VMBreakpoint_Add(0, INT32_MAX));
    VMBreakpoint_Remove(0, 8);
    EXPECT_EQ(VMBreakpoint_Count(), 1);
    VMBreakpoint_Remove(0, 12);
    EXPECT_EQ(VMBreakpoint_Count(), 0);
}

namespace
{
// The code list's second entry names the first entry's record, so that the two share their instructions.
void ShareTheFirstRecord(std::vector<uint8_t>& bytes)
{
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "CODE", 4) == 0)
        {
            std::memcpy(&bytes[at + 8 + 8], &bytes[at + 8 + 4], 4);
            return;
        }
        at += 8 + size;
    }
}
} // namespace

// Two code entries that name one record share its instructions, and so its breakpoints: the one break word at an
// address is taken out through either entry, where a breakpoint set through one entry and cleared through the
// other stayed in the code and the game went on stopping there.
TEST(BytecodeBreakpoints, ABreakpointSharedByTwoEntriesIsClearedThroughEither)
{
    VMTest::GameOptions options;
    options.patch = ShareTheFirstRecord;
    CBytecodeGame game({{"main", Lines("push.d 3|push.d 4|add.d.d")}, {"other", Lines("push.d 1")}}, options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    ASSERT_EQ(game.Code(0)->m_pVM->m_pBuffer, game.Code(1)->m_pVM->m_pBuffer);
    DebuggerLink link(RecordBreak);
    for (const int32_t clearedThrough : {0, 1})
    {
        ASSERT_TRUE(VMBreakpoint_Add(0, 12));
        ASSERT_TRUE(VMBreakpoint_Add(1, 12));
        EXPECT_EQ(VMBreakpoint_Count(), 1);
        VMBreakpoint_InsertAll();
        VMBreakpoint_Remove(clearedThrough, 12);
        EXPECT_EQ(VMBreakpoint_Count(), 0) << "cleared through entry " << clearedThrough;
        uint32_t word;
        std::memcpy(&word, game.Code(0)->m_pVM->m_pBuffer + 12, 4);
        EXPECT_NE(word, VM_BREAK_WORD) << "cleared through entry " << clearedThrough;
        VMBreakpoint_ClearAll();
    }
}

// A breakpoint outlives the code entry it was set through when another entry names the same record: taking it
// out puts the covered instruction back for the entry that still runs there, where the break word stayed in the
// code, that entry's instruction under it was never run again and its operand ran as instructions (3 + 4 gave no
// result).
TEST(BytecodeBreakpoints, ABreakpointWhoseEntryIsGoneLeavesTheSharedCodeWhole)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.patch = ShareTheFirstRecord;
    CBytecodeGame game({{"main", Lines("push.d 3|push.d 4|add.d.d")}, {"other", Lines("push.d 1")}}, options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    DebuggerLink link(RecordBreak);
    ASSERT_TRUE(VMBreakpoint_Add(1, 0));
    ASSERT_TRUE(VMBreakpoint_Add(1, 12));
    VMBreakpoint_InsertAll();
    // The entry the breakpoints were set through loses its code; the other entry keeps the record.
    CCode* gone = game.Code(1);
    delete gone->m_pVM;
    gone->m_pVM = nullptr;
    VMBreakpoint_Remove(1, 12);
    VMBreakpoint_ClearAll();
    EXPECT_EQ(VMBreakpoint_Count(), 0);
    for (const int32_t offset : {0, 12})
    {
        uint32_t word;
        std::memcpy(&word, game.Code(0)->m_pVM->m_pBuffer + offset, 4);
        EXPECT_NE(word, VM_BREAK_WORD) << "offset " << offset;
    }
    EXPECT_EQ(Describe(game.Run(0)), "real 7") << errors.Report();
}

// The room code list goes with its pass: afterwards no code of the unloaded container can take a breakpoint
// (or be read by the debugger), and a new pass starts its list afresh.
TEST(BytecodeBreakpoints, NoCodeOfAnUnloadedPassRemains)
{
    {
        CBytecodeGame game({{"main", Lines("push.d 3|push.d 4|add.d.d")}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        const int32_t position = Code_Add(0, 0);
        ASSERT_NE(Code_GetByIndex(position), nullptr);
        ASSERT_NE(Code_GetByIndex(position)->m_pVM, nullptr);
    }
    Code_Main_Shutdown();
    EXPECT_EQ(Code_GetByIndex(0), nullptr);
    DebuggerLink link(RecordBreak);
    EXPECT_FALSE(VMBreakpoint_Add(0, 0)) << "code of the unloaded container";
    EXPECT_EQ(g_pFirstCode, nullptr);
}

// A breakpoint request may name a place many times over: each place is found from the code's instruction starts,
// made once, where every one walked the code from its start and the code list from its head (20,000 places in a
// code of 40,000 instructions took a second, and a packet of the largest size held the game for an hour; now 3 ms).
// Every place of the request is set and then cleared again, in a short code and a long one.
TEST(BytecodeBreakpoints, ARequestOfManyPlacesInALongCodeSetsAndClearsEach)
{
    for (const int32_t pairs : {10, 20000})
    {
        std::string text;
        for (int32_t i = 0; i < pairs; ++i)
            text += "push.d 1\npopz.d\n";
        CBytecodeGame game({{"main", text}});
        EXPECT_TRUE(game.Loaded()) << game.LoadLog();
        const int32_t last = game.Code(0)->m_pVM->m_Size - 4;
        Bytes fields;
        constexpr uint32_t kPlaces = 20000;
        Put(fields, kPlaces);
        for (uint32_t i = 0; i < kPlaces; ++i)
        {
            Put64(fields, uint64_t(uint32_t(last)));
            Put(fields, i % 2 == 0 ? 1u : 0u);
        }
        Bytes packet;
        for (uint32_t word : {0xBE11C0DEu, 44u, uint32_t(16 + fields.size()), 9u})
            Put(packet, word);
        packet.insert(packet.end(), fields.begin(), fields.end());
        const int32_t reply = Buffer_Create(64, BUFFER_GROW, 1);
        ProcessDebugPacket(nullptr, Buffer_GetFromIndex(reply), packet.data(), int32_t(packet.size()));
        EXPECT_EQ(VMBreakpoint_Count(), 0) << "every place is set and cleared, " << pairs << " pairs";
        Buffer_Delete(reply);
        VMBreakpoint_ClearAll();
    }
}

TEST(BytecodeBreakpoints, TheTableHoldsAtMost255)
{
    std::string program;
    for (int i = 0; i < 300; ++i)
        program += "push.e 1\n";
    CBytecodeGame game({{"main", program}});
    DebuggerLink link(RecordBreak);
    int added = 0;
    for (int i = 0; i < 300; ++i)
        added += VMBreakpoint_Add(0, 4 * i) ? 1 : 0;
    EXPECT_EQ(added, VM_BREAKPOINT_MAX);
}

TEST(BytecodeBreakpoints, TheCoveredInstructionRunsWithItsOperandAndTheBreakpointReturns)
{
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("push.d 3|push.d 4|add.d.d")}});
    DebuggerLink link(RecordBreak);
    ASSERT_TRUE(VMBreakpoint_Add(0, 12));
    VMBreakpoint_InsertAll();
    uint32_t word;
    std::memcpy(&word, game.Code(0)->m_pVM->m_pBuffer + 12, 4);
    EXPECT_EQ(word, VM_BREAK_WORD);
    RValue result = game.Run(0);
    EXPECT_EQ(Describe(result), "real 7") << errors.Report();
    EXPECT_EQ(Breaks(), std::vector<std::string>{"main:12"});
    std::memcpy(&word, game.Code(0)->m_pVM->m_pBuffer + 12, 4);
    EXPECT_EQ(word, VM_BREAK_WORD);
    VMBreakpoint_RestoreAll();
    std::memcpy(&word, game.Code(0)->m_pVM->m_pBuffer + 12, 4);
    EXPECT_NE(word, VM_BREAK_WORD);
}

namespace
{
// A built-in that runs another code entry inside its call, as instance_create runs a Create event.
CCode* s_CalledBack = nullptr;
void RunCalledBack(RValue* result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    RValue inner;
    RValue_SetUndefined(&inner);
    VM_ExecuteCode(s_CalledBack, self, other, &inner, nullptr, 0, nullptr, 0, nullptr);
    if (RValue_CanOwn(&inner)) RValueRelease(&inner);
    ZVSetReal(result, 0);
}
} // namespace

// Code that the instruction under a breakpoint runs in turn (an event of an instance it creates, code a built-in
// calls back) stops at its own breakpoints: the break words are back in before that instruction runs. Before,
// they went back only after it, and the called code ran past every breakpoint it held.
TEST(BytecodeBreakpoints, CodeRunByTheCoveredInstructionStopsAtItsOwnBreakpoints)
{
    ErrorCapture errors;
    int32_t id;
    if (!Code_Function_Find("test_run_called_back", &id)) Function_Add("test_run_called_back", RunCalledBack, 0, false);
    CBytecodeGame game({{"main", Lines("call.i test_run_called_back 0|popz.v|push.d 5")},
                        {"inner", Lines("push.d 1|push.d 2|add.d.d|popz.d")}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    s_CalledBack = game.Code(1);
    DebuggerLink link(RecordBreak);
    ASSERT_TRUE(VMBreakpoint_Add(0, 0));
    ASSERT_TRUE(VMBreakpoint_Add(1, 12));
    VMBreakpoint_InsertAll();
    EXPECT_EQ(Describe(game.Run(0)), "real 5") << errors.Report();
    EXPECT_EQ(Breaks(), (std::vector<std::string>{"main:0", "inner:12"}));
    for (const auto& [entry, offset] : {std::pair{0, 0}, std::pair{1, 12}})
    {
        uint32_t word;
        std::memcpy(&word, game.Code(size_t(entry))->m_pVM->m_pBuffer + offset, 4);
        EXPECT_EQ(word, VM_BREAK_WORD) << "entry " << entry;
    }
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    s_CalledBack = nullptr;
}

// The paused loop of the stepping test: each break records code and line and asks for the next step.
void StepLoop(VMMachine* m)
{
    Breaks().push_back(std::string(m->pName) + ":" + std::to_string(LineOf(m)));
    static const int32_t plan[] = {1, 0, 2, -1};
    const size_t n = Breaks().size() - 1;
    if (n < 4 && plan[n] >= 0) VM_RequestStep(plan[n]);
}

TEST(BytecodeStepping, OverIntoAndOutFollowLinesAndDepth)
{
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("push.d 1|popz.d|call.i scr_a 0|popz.v|push.d 2|popz.d")},
                        {"scr_a", Lines("push.d 5|popz.d|push.d 6|popz.d")}},
                       {true, [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_a", 1}}); }, nullptr});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    static uint8_t mainTable[24], scriptTable[16];
    auto pair = [](uint8_t* at, int32_t offset, int32_t position) {
        std::memcpy(at, &offset, 4);
        std::memcpy(at + 4, &position, 4);
    };
    pair(mainTable, 0, 0);
    pair(mainTable + 8, 16, 2);
    pair(mainTable + 16, 28, 4);
    pair(scriptTable, 0, 0);
    pair(scriptTable + 8, 16, 2);
    VMBuffer mainLines, scriptLines;
    mainLines.m_pBuffer = mainTable;
    mainLines.m_Size = 24;
    scriptLines.m_pBuffer = scriptTable;
    scriptLines.m_Size = 16;
    CCode* scriptCode = Script_GetData(0)->GetCode();
    game.Code(0)->m_pVMDebugInfo = &mainLines;
    game.Code(0)->m_pSource = "a\nb\nc\n";
    scriptCode->m_pVMDebugInfo = &scriptLines;
    scriptCode->m_pSource = "x\ny\n";
    {
        DebuggerLink link(StepLoop);
        g_VMDebug.pauseRequest = true;
        RValue result = game.Run(0);
        (void)result;
    }
    EXPECT_EQ(Breaks(), (std::vector<std::string>{"main:1", "main:2", "scr_a:1", "main:2"})) << errors.Report();
    game.Code(0)->m_pVMDebugInfo = nullptr;
    scriptCode->m_pVMDebugInfo = nullptr;
}

std::vector<uint8_t> Assembled(const std::string& text, std::vector<std::string>* debugStrings = nullptr)
{
    Pack::Assembly assembly;
    std::string error;
    EXPECT_TRUE(Pack::Assemble({{"watch", Lines(text)}}, {}, &assembly, &error)) << error;
    if (debugStrings != nullptr) *debugStrings = assembly.debugStrings;
    return assembly.code.empty() ? std::vector<uint8_t>{} : assembly.code[0].bytecode;
}

TEST(BytecodeWatch, CheckedCodeRunsSilently)
{
    ErrorCapture errors;
    RValue result;
    RValue_SetUndefined(&result);
    std::string reason;
    std::vector<std::string> strings;
    std::vector<uint8_t> code = Assembled("push.d 2|push.d 3|mul.d.d", &strings);
    EXPECT_TRUE(VM_EvaluateWatch(code, strings, nullptr, nullptr, &result, &reason)) << reason;
    EXPECT_EQ(Describe(result), "real 6");
    code = Assembled("push.ds \"ab\"|push.ds \"cd\"|add.s.s", &strings);
    EXPECT_TRUE(VM_EvaluateWatch(code, strings, nullptr, nullptr, &result, &reason)) << reason;
    EXPECT_EQ(Describe(result), "string abcd");
    RValueRelease(&result);
    RValue_SetUndefined(&result);
    // An error during a watch fails it and reports nothing, and the flag stays the game's; a loop stops at the
    // budget.
    g_WatchError = false;
    EXPECT_FALSE(VM_EvaluateWatch(Assembled("push.i 1|push.i 0|div.i.i"), {}, nullptr, nullptr, &result, &reason));
    EXPECT_FALSE(g_WatchError);
    EXPECT_FALSE(VM_EvaluateWatch(Assembled("top:|b top"), {}, nullptr, nullptr, &result, &reason));
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// A watch that fails while the game is paused in a script is the debugger's failure: the script that goes on
// afterwards has met no error, and the built-in that ran it reports none.
int32_t s_FailingWatches = 0;
void FailingWatchAtBreak(VMMachine* m)
{
    ++s_FailingWatches;
    std::string reason;
    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_FALSE(VM_EvaluateWatch(Assembled("push.i 1|push.i 0|div.i.i"), {}, m->pSelf, m->pOther, &result, &reason));
    if (RValue_CanOwn(&result)) RValueRelease(&result);
}

TEST(BytecodeWatch, AFailingWatchLeavesNoErrorToThePausedScript)
{
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("push.d 0")}, {"scr_a", Lines("push.d 5|popz.d|push.d 6|conv.d.v|ret.v")}},
                       {true, [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_a", 1}}); }, nullptr});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    s_FailingWatches = 0;
    RValue result;
    RValue_SetUndefined(&result);
    {
        DebuggerLink link(FailingWatchAtBreak);
        g_VMDebug.pauseRequest = true;
        Script_Execute(0, nullptr, nullptr, 0, &result, nullptr);
    }
    Script_ReportPendingError();
    EXPECT_EQ(s_FailingWatches, 1);
    EXPECT_EQ(Describe(result), "real 6");
    EXPECT_FALSE(g_WatchError);
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    if (RValue_CanOwn(&result)) RValueRelease(&result);
}

// A watch evaluated where the game is paused sees the paused code's locals, as the code itself does, and may
// change them.
std::vector<uint8_t> s_ReadLocal, s_WriteLocal;
std::string s_WatchSeen;
void WatchLocalsAtBreak(VMMachine* m)
{
    std::string reason;
    RValue result;
    RValue_SetUndefined(&result);
    const bool read = VM_EvaluateWatch(s_ReadLocal, {}, m->pSelf, m->pOther, &result, &reason);
    s_WatchSeen = read ? Describe(result) : "unable to evaluate " + reason;
    RValueRelease(&result);
    RValue_SetUndefined(&result);
    (void)VM_EvaluateWatch(s_WriteLocal, {}, m->pSelf, m->pOther, &result, &reason);
}

TEST(BytecodeWatch, AWatchReadsAndWritesThePausedCodesLocals)
{
    ErrorCapture errors;
    // push.d takes 12 bytes and pop.v.d 8: the break is at the push of 6, after the local is set. The watches'
    // code is loaded with the game, so that its local is the same first local.
    CBytecodeGame game({{"main", Lines("push.d 5|pop.v.d local.i|push.d 6|popz.d|push.v local.i")},
                        {"read", Lines("push.v local.i")},
                        {"write", Lines("push.d 8|pop.v.d local.i|push.d 0")}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const auto bytes = [&](size_t entry) {
        const VMBuffer* vm = game.Code(entry)->m_pVM;
        return std::vector<uint8_t>(vm->m_pBuffer, vm->m_pBuffer + vm->m_Size);
    };
    s_ReadLocal = bytes(1);
    s_WriteLocal = bytes(2);
    s_WatchSeen.clear();
    {
        DebuggerLink link(WatchLocalsAtBreak);
        ASSERT_TRUE(VMBreakpoint_Add(0, 20));
        VMBreakpoint_InsertAll();
        EXPECT_EQ(Describe(game.Run(0)), "real 8") << "the watch's write reaches the paused code";
    }
    EXPECT_EQ(s_WatchSeen, "real 5");
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// The debugger names a watch's variables by name and the runner gives each reference its id. In a game whose
// variable chunk numbers the globals, the instance variables and each code entry's locals apart, a name takes the
// slot of its reference's scope (the locals of the code the game is paused in), where every name took an id of the
// one list of looked-up names and a watch read whatever slot that id numbered: a global kept in slot 1 was read
// from slot 0.
std::vector<std::string> s_NamedWatches;
void NamedWatchesAtBreak(VMMachine*)
{
    const char* const watches[][2] = {
        {"push.v global.dbg_gold", "dbg_gold"}, {"push.g.v global.dbg_gold", "dbg_gold"},
        {"push.v self.dbg_hp", "dbg_hp"},       {"push.v other.dbg_hp", "dbg_hp"},
        {"push.v local.dbg_j", "dbg_j"},        {"push.l.v local.dbg_j", "dbg_j"},
    };
    const int32_t replyBuffer = Buffer_Create(1024, BUFFER_GROW, 1);
    IBuffer* reply = Buffer_GetFromIndex(replyBuffer);
    for (const auto& [text, name] : watches)
    {
        Pack::Assembly assembly;
        std::string error;
        EXPECT_TRUE(Pack::Assemble({{"watch", text}}, {}, &assembly, &error)) << error;
        const std::vector<uint8_t>& code = assembly.code.at(0).bytecode;
        Bytes fields;
        Put(fields, 1);
        Put(fields, 9); // watch id
        Put(fields, 1);
        fields.push_back(0);
        Put(fields, uint32_t(code.size()));
        fields.insert(fields.end(), code.begin(), code.end());
        Put(fields, 1); // one variable, used by the first instruction
        Put(fields, uint32_t(std::strlen(name) + 1));
        fields.insert(fields.end(), name, name + std::strlen(name) + 1);
        Put(fields, 1);
        Put(fields, 0);
        for (int table = 0; table < 3; ++table)
            Put(fields, 0);
        Bytes packet;
        for (uint32_t word : {0xBE11C0DEu, 44u, uint32_t(16 + fields.size()), 10u})
            Put(packet, word);
        packet.insert(packet.end(), fields.begin(), fields.end());
        reply->Seek(0, 0);
        ProcessDebugPacket(nullptr, reply, packet.data(), int32_t(packet.size()));
        uint32_t kind = 0;
        double value = 0;
        std::memcpy(&kind, reply->m_pData + 20, 4);
        std::memcpy(&value, reply->m_pData + 24, 8);
        s_NamedWatches.push_back(std::string(text) + " = " +
                                 (kind == VALUE_REAL ? std::to_string(int(value)) : "kind " + std::to_string(kind)));
    }
    Buffer_Delete(replyBuffer);
}

TEST(BytecodeWatch, AWatchNamesEachVariableInTheTableOfItsScope)
{
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("push.d 7|pop.v.d global.dbg_a|push.d 42|pop.v.d global.dbg_gold"
                                       "|push.d 3|pop.v.d self.dbg_b|push.d 4|pop.v.d self.dbg_hp"
                                       "|push.d 5|pop.v.d local.dbg_i|push.d 6|pop.v.d local.dbg_j|break 0")}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    Object_Init();
    auto* self = new CInstance(0.0f, 0.0f, 100001, Object_Add(), true);
    g_InstanceIdMap.Insert(100001, self);
    s_NamedWatches.clear();
    {
        DebuggerLink link(NamedWatchesAtBreak);
        RValue result = game.Run(0, self, self);
        (void)result;
    }
    EXPECT_EQ(s_NamedWatches,
              (std::vector<std::string>{"push.v global.dbg_gold = 42", "push.g.v global.dbg_gold = 42",
                                        "push.v self.dbg_hp = 4", "push.v other.dbg_hp = 4",
                                        "push.v local.dbg_j = 6", "push.l.v local.dbg_j = 6"}));
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    g_InstanceIdMap.Remove(100001);
    delete self;
    Object_ClearAll();
}

// A watch runs inside the debugger's request: a breakpoint or a pending step met in code it calls neither
// pauses nor loses the covered instruction, and the break words stay where they were.
TEST(BytecodeWatch, AWatchNeverStopsAtBreakpointsOrSteps)
{
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("call.i scr_a 0")},
                        {"scr_a", Lines("push.d 3|push.d 4|add.d.d|conv.d.v|ret.v")}},
                       {true, [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_a", 1}}); }, nullptr});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const std::vector<uint8_t> watch(game.Code(0)->m_pVM->m_pBuffer,
                                     game.Code(0)->m_pVM->m_pBuffer + game.Code(0)->m_pVM->m_Size);
    CCode* script = Script_GetData(0)->GetCode();
    DebuggerLink link(RecordBreak);
    ASSERT_TRUE(VMBreakpoint_Add(script->m_CodeIndex, 12));
    VMBreakpoint_InsertAll();
    for (int32_t step : {-1, 0})
    {
        g_VMDebug.stepKind = step;
        RValue result;
        RValue_SetUndefined(&result);
        std::string reason;
        EXPECT_TRUE(VM_EvaluateWatch(watch, {}, nullptr, nullptr, &result, &reason)) << reason << errors.Report();
        EXPECT_EQ(Describe(result), "real 7") << step;
        EXPECT_TRUE(Breaks().empty()) << "paused inside a watch, step " << step;
        uint32_t word;
        std::memcpy(&word, script->m_pVM->m_pBuffer + 12, 4);
        EXPECT_EQ(word, VM_BREAK_WORD);
        Breaks().clear();
    }
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// A watch evaluated while the game is paused at a breakpoint runs with the break words out of the code; a break
// compiled into code the watch calls leaves them out, so that the paused instruction runs when the game goes on,
// where the words went back in and the paused break read its own word: the covered instruction was skipped and its
// operand run as an instruction.
std::vector<uint8_t> s_BreakingWatch;
void BreakingWatchAtBreak(VMMachine* m)
{
    RecordBreak(m);
    std::string reason;
    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_TRUE(VM_EvaluateWatch(s_BreakingWatch, {}, m->pSelf, m->pOther, &result, &reason)) << reason;
    EXPECT_EQ(Describe(result), "real 1");
    if (RValue_CanOwn(&result)) RValueRelease(&result);
}

TEST(BytecodeWatch, AWatchThatMeetsACompiledBreakLeavesThePausedInstructionToRun)
{
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("push.d 3|push.d 4|add.d.d")},
                        {"watch", Lines("call.i scr_b 0")},
                        {"scr_b", Lines("break 0|push.d 1|conv.d.v|ret.v")}},
                       {true, [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_b", 2}}); }, nullptr});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const VMBuffer* watch = game.Code(1)->m_pVM;
    s_BreakingWatch.assign(watch->m_pBuffer, watch->m_pBuffer + watch->m_Size);
    DebuggerLink link(BreakingWatchAtBreak);
    ASSERT_TRUE(VMBreakpoint_Add(0, 12));
    VMBreakpoint_InsertAll();
    EXPECT_EQ(Describe(game.Run(0)), "real 7") << errors.Report();
    EXPECT_EQ(Breaks(), std::vector<std::string>{"main:12"});
    uint32_t word;
    std::memcpy(&word, game.Code(0)->m_pVM->m_pBuffer + 12, 4);
    EXPECT_EQ(word, VM_BREAK_WORD) << "the breakpoint is back once the game goes on";
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

void FailNonFatal(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Error_ShowAction("a built-in failed", false);
}

void FailFatal(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Error_ShowAction("a built-in failed for good", true);
}

int32_t s_ReportsTaken = 0;
bool TakeReport(const char*)
{
    ++s_ReportsTaken;
    return true;
}

// A built-in that fails inside a watch makes the watch unable to evaluate: no report reaches the debugger
// (whose request is running), and a fatal one ends nothing.
TEST(BytecodeWatch, ABuiltinsErrorInsideAWatchIsTheWatchsAlone)
{
    int32_t id;
    if (!Code_Function_Find("test_fail", &id)) Function_Add("test_fail", FailNonFatal, 0, false);
    if (!Code_Function_Find("test_fail_fatal", &id)) Function_Add("test_fail_fatal", FailFatal, 0, false);
    CBytecodeGame game({{"fail", Lines("call.i test_fail 0")}, {"fatal", Lines("call.i test_fail_fatal 0")}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const auto saved = g_ErrorReportHooks.Debugger_TakeReport;
    g_ErrorReportHooks.Debugger_TakeReport = TakeReport;
    for (size_t entry : {size_t(0), size_t(1)})
    {
        ErrorCapture errors;
        g_ErrorOccurred = false;
        g_pLastErrorText = new RefString("the game's own error");
        s_ReportsTaken = 0;
        const VMBuffer* code = game.Code(entry)->m_pVM;
        const std::vector<uint8_t> watch(code->m_pBuffer, code->m_pBuffer + code->m_Size);
        RValue result;
        RValue_SetUndefined(&result);
        std::string reason;
        EXPECT_FALSE(VM_EvaluateWatch(watch, {}, nullptr, nullptr, &result, &reason)) << entry;
        if (RValue_CanOwn(&result)) RValueRelease(&result);
        EXPECT_EQ(s_ReportsTaken, 0) << entry;
        EXPECT_FALSE(g_ErrorAborting) << entry;
        EXPECT_FALSE(g_ErrorOccurred) << "the game's error flag is the game's";
        EXPECT_EQ(errors.Report(), "the game's own error") << "and so is its last error's text";
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE) << entry;
    }
    g_ErrorReportHooks.Debugger_TakeReport = saved;
}

// A watch that asks for a room that does not exist (room = 999) fails as the watch's alone: the game neither stops
// nor goes anywhere, where the stop that the fatal error asks for stood and the game ended after the watch, with no
// error reported and exit code 0.
TEST(BytecodeWatch, AWatchAskingForAMissingRoomLeavesTheGameRunning)
{
    int32_t id;
    if (!Code_Function_Find("room_goto", &id)) Run_Command_Init();
    CBytecodeGame game({{"goto", Lines("push.d 999|conv.d.v|call.i room_goto 1")},
                        {"next", Lines("call.i room_goto_next 0")},
                        {"previous", Lines("call.i room_goto_previous 0")}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    for (size_t entry = 0; entry < 3; ++entry)
    {
        ErrorCapture errors;
        RoomRequest = ROOM_REQUEST_NONE;
        const VMBuffer* code = game.Code(entry)->m_pVM;
        const std::vector<uint8_t> watch(code->m_pBuffer, code->m_pBuffer + code->m_Size);
        RValue result;
        RValue_SetUndefined(&result);
        std::string reason;
        EXPECT_FALSE(VM_EvaluateWatch(watch, {}, nullptr, nullptr, &result, &reason)) << entry;
        if (RValue_CanOwn(&result)) RValueRelease(&result);
        EXPECT_FALSE(g_ErrorAborting) << entry;
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE) << entry;
    }
    RoomRequest = ROOM_REQUEST_NONE;
}

TEST(BytecodeWatch, MalformedCodeIsRefusedBeforeItRuns)
{
    struct Row
    {
        std::vector<uint8_t> code;
        int32_t strings;
        const char* reason;
    };
    std::vector<uint8_t> truncated = Assembled("push.d 1");
    truncated.resize(8);
    std::vector<uint8_t> branchOut = Assembled("b 0x00000100");
    std::vector<uint8_t> branchInside = Assembled("push.d 1|b 0x00000004");
    std::vector<uint8_t> unknown = {0, 0, 0, 0x3F};
    std::vector<uint8_t> debugString = Assembled("push.ds \"x\"");
    std::vector<uint8_t> with = Assembled("push.i -1|pushenv done|start:|done:|popenv start");
    const std::vector<Row> rows = {
        {{}, 0, "empty"},
        {{1, 2, 3}, 0, "whole words"},
        {truncated, 0, "ends inside an instruction"},
        {branchOut, 0, "branches outside"},
        {branchInside, 0, "branches outside"},
        {unknown, 0, "unknown instruction"},
        {debugString, 0, "does not carry"},
        {with, 0, "with-statements"},
    };
    for (const Row& row : rows)
    {
        std::string reason;
        EXPECT_FALSE(VM_CheckWatchCode(row.code.data(), int32_t(row.code.size()), row.strings, &reason)) << row.reason;
        EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
    }
}

TEST(BytecodePackets, ValuesAndSlotListsAsTheDebuggerReadsThem)
{
    IBuffer buffer(64, BUFFER_GROW, 1);
    RValue values[3];
    values[0].val = 2.5, values[0].flags = 0, values[0].kind = VALUE_REAL;
    values[1].v64 = 0, values[1].flags = 0, values[1].kind = VALUE_UNSET;
    values[2].v64 = 0, values[2].v32 = -7, values[2].flags = 0, values[2].kind = VALUE_INT32;
    Debug_WriteSlots(&buffer, values, true, 100000, 3);
    const uint8_t* b = buffer.m_pData;
    auto u32 = [&](int at) {
        uint32_t v;
        std::memcpy(&v, b + at, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 2u);      // two set slots
    EXPECT_EQ(u32(4), 100000u); // slot 0
    EXPECT_EQ(u32(8), 0u);      // kind real
    double d;
    std::memcpy(&d, b + 12, 8);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(u32(20), 100002u);
    EXPECT_EQ(u32(24), uint32_t(VALUE_INT32));
    EXPECT_EQ(int32_t(u32(28)), -7);
    EXPECT_EQ(buffer.m_Position, 32);
}

} // namespace

namespace
{
RValue Real(double d)
{
    RValue v;
    v.val = d, v.flags = 0, v.kind = VALUE_REAL;
    return v;
}

uint32_t U32At(const IBuffer& b, int32_t at)
{
    uint32_t v;
    std::memcpy(&v, b.m_pData + at, 4);
    return v;
}

double RealAt(const IBuffer& b, int32_t at)
{
    double d;
    std::memcpy(&d, b.m_pData + at, 8);
    return d;
}

// A list of n reals 0, 1, 2 ... in the data-structure table; removed with the scope.
struct ListOf
{
    explicit ListOf(int32_t n)
    {
        id = g_DsLists.Allocate();
        auto* list = new CDS_List();
        for (int32_t i = 0; i < n; ++i)
        {
            RValue v = Real(i);
            list->Add(&v);
        }
        g_DsLists.Store(id, list);
    }
    ~ListOf() { delete g_DsLists.Take(id); }
    ListOf(const ListOf&) = delete;
    ListOf& operator=(const ListOf&) = delete;
    int32_t id;
};

TEST(BytecodePackets, StructureWindowsSendAtMostFiftyItems)
{
    struct Row
    {
        int32_t size, start;
        uint32_t count;
        double first;
    };
    for (const Row& row : std::vector<Row>{{50, -1, 50, 0}, {51, -1, 0, 0}, {100, 10, 50, 10}, {100, 80, 20, 80},
                                           {5, 5, 0, 0}, {5, 9, 0, 0}})
    {
        ListOf list(row.size);
        IBuffer buffer(64, BUFFER_GROW, 1);
        Debug_WriteListItems(&buffer, list.id, row.start);
        EXPECT_EQ(U32At(buffer, 0), uint32_t(row.size));
        EXPECT_EQ(U32At(buffer, 4), row.count) << row.size << " from " << row.start;
        EXPECT_EQ(buffer.m_Position, 8 + int32_t(row.count) * 12);
        if (row.count > 0)
        {
            EXPECT_EQ(RealAt(buffer, 12), row.first);
        }
    }
    IBuffer missing(64, BUFFER_GROW, 1);
    Debug_WriteListItems(&missing, 999, 0);
    EXPECT_EQ(U32At(missing, 0), 0xFFFFFFFFu);
    EXPECT_EQ(missing.m_Position, 4);
}

TEST(BytecodePackets, StacksStartAtTheTopAndGridsSendWholeSmallGrids)
{
    const int32_t stackId = g_DsStacks.Allocate();
    auto* stack = new CDS_Stack();
    for (double d : {1.0, 2.0, 3.0})
    {
        RValue v = Real(d);
        stack->Push(&v);
    }
    g_DsStacks.Store(stackId, stack);
    IBuffer buffer(64, BUFFER_GROW, 1);
    Debug_WriteStackItems(&buffer, stackId, 0);
    EXPECT_EQ(U32At(buffer, 4), 3u);
    EXPECT_EQ(RealAt(buffer, 12), 3.0);
    RValue nine = Real(9);
    EXPECT_TRUE(Debug_SetStackItem(stackId, 0, &nine));
    EXPECT_EQ(stack->Top()->val, 9.0);
    EXPECT_FALSE(Debug_SetStackItem(stackId, 3, &nine));
    EXPECT_FALSE(Debug_SetStackItem(stackId, -1, &nine));
    delete g_DsStacks.Take(stackId);

    for (auto [width, columns] : std::vector<std::pair<int32_t, uint32_t>>{{20, 20}, {21, 0}})
    {
        const int32_t gridId = g_DsGrids.Allocate();
        g_DsGrids.Store(gridId, new CDS_Grid(width, 20));
        IBuffer grid(64, BUFFER_GROW, 1);
        Debug_WriteGridItems(&grid, gridId, -1);
        EXPECT_EQ(U32At(grid, 8), columns) << width << " x 20";
        EXPECT_EQ(grid.m_Position, 12 + int32_t(columns) * 20 * 12);
        EXPECT_TRUE(Debug_SetGridItem(gridId, width - 1, 19, &nine));
        EXPECT_FALSE(Debug_SetGridItem(gridId, width, 0, &nine));
        delete g_DsGrids.Take(gridId);
    }
}

TEST(BytecodePackets, EditsOutsideAListChangeNothing)
{
    ListOf list(3);
    RValue seven = Real(7);
    EXPECT_FALSE(Debug_SetListItem(list.id, -1, &seven));
    EXPECT_FALSE(Debug_SetListItem(list.id, 3, &seven));
    EXPECT_FALSE(Debug_SetListItem(list.id + 1, 0, &seven));
    EXPECT_TRUE(Debug_SetListItem(list.id, 2, &seven));
    EXPECT_EQ(g_DsLists.Find(list.id)->GetItem(2)->val, 7.0);
}
} // namespace

namespace
{
// Reads a packet back in the order it was written.
struct PacketReader
{
    const IBuffer& b;
    int32_t at = 0;
    uint32_t U32()
    {
        const uint32_t v = U32At(b, at);
        at += 4;
        return v;
    }
    uint64_t U64()
    {
        uint64_t v;
        std::memcpy(&v, b.m_pData + at, 8);
        at += 8;
        return v;
    }
    float F32()
    {
        float v;
        std::memcpy(&v, b.m_pData + at, 4);
        at += 4;
        return v;
    }
    double F64()
    {
        const double v = RealAt(b, at);
        at += 8;
        return v;
    }
    std::string Text()
    {
        const uint32_t length = U32();
        std::string text(reinterpret_cast<const char*>(b.m_pData + at), length > 0 ? length - 1 : 0);
        at += int32_t(length);
        return text;
    }
    // A value as "kind:payload" for reals, "kind" for the rest; enough for these tests.
    std::string Value()
    {
        const uint32_t kind = U32();
        if ((kind & 0x0FFFFFFF) == VALUE_REAL)
        {
            const double real = F64();
            return std::isfinite(real) ? "real:" + std::to_string(int64_t(real)) : "real:" + std::to_string(real);
        }
        if ((kind & 0x0FFFFFFF) == VALUE_STRING) return "string:" + Text();
        return "kind " + std::to_string(kind);
    }
    // Skips a slot list, giving its entry count.
    uint32_t Slots()
    {
        const uint32_t n = U32();
        for (uint32_t i = 0; i < n; ++i)
        {
            U32();
            Value();
        }
        return n;
    }
};

TEST(BytecodePackets, MapAndPriorityWindowsAndTheirEditors)
{
    const int32_t mapId = g_DsMaps.Allocate();
    auto* map = new CDS_Map();
    for (double d : {1.0, 2.0, 3.0})
    {
        RValue key = Real(d), value = Real(d * 10);
        map->Add(&key, &value);
    }
    g_DsMaps.Store(mapId, map);
    IBuffer buffer(64, BUFFER_GROW, 1);
    Debug_WriteMapItems(&buffer, mapId, 1);
    PacketReader read{buffer};
    EXPECT_EQ(read.U32(), 3u);
    ASSERT_EQ(read.U32(), 2u);
    // Pairs 1 and 2 of the iteration order, each key then value.
    DsMapEntry* second = map->FindNext(&map->FindFirst()->m_Key);
    EXPECT_EQ(read.Value(), "real:" + std::to_string(int64_t(second->m_Key.val)));
    EXPECT_EQ(read.Value(), "real:" + std::to_string(int64_t(second->m_Value.val)));
    read.Value();
    read.Value();
    EXPECT_EQ(read.at, buffer.m_Position);
    IBuffer beyond(64, BUFFER_GROW, 1);
    Debug_WriteMapItems(&beyond, mapId, 3);
    EXPECT_EQ(U32At(beyond, 4), 0u);
    RValue seven = Real(7);
    EXPECT_TRUE(Debug_SetMapItem(mapId, 1, &seven));
    EXPECT_EQ(second->m_Value.val, 7.0);
    EXPECT_FALSE(Debug_SetMapItem(mapId, 3, &seven));
    EXPECT_FALSE(Debug_SetMapItem(mapId, -1, &seven));
    delete g_DsMaps.Take(mapId);
    IBuffer missing(64, BUFFER_GROW, 1);
    Debug_WriteMapItems(&missing, mapId, 0);
    EXPECT_EQ(U32At(missing, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(Debug_SetMapItem(mapId, 0, &seven));

    const int32_t queueId = g_DsPriorities.Allocate();
    auto* queue = new CDS_Priority();
    for (double d : {5.0, 6.0})
    {
        RValue value = Real(d), priority = Real(d + 0.5);
        queue->Add(&value, &priority);
    }
    g_DsPriorities.Store(queueId, queue);
    IBuffer pairs(64, BUFFER_GROW, 1);
    Debug_WritePriorityItems(&pairs, queueId, -1);
    PacketReader priorities{pairs};
    EXPECT_EQ(priorities.U32(), 2u);
    EXPECT_EQ(priorities.U32(), 2u);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(priorities.Value(), "real:" + std::to_string(int64_t(queue->m_pValues[i].val)));
        EXPECT_EQ(priorities.F64(), queue->m_pPriorities[i].val);
    }
    EXPECT_TRUE(Debug_SetPriorityItem(queueId, 1, &seven));
    EXPECT_EQ(queue->m_pValues[1].val, 7.0);
    EXPECT_EQ(queue->m_pPriorities[1].val, 6.5);
    EXPECT_FALSE(Debug_SetPriorityItem(queueId, 2, &seven));
    delete g_DsPriorities.Take(queueId);
}

// The map window shows every pair and edits any of them, also pairs after a key that ds_map_find_next cannot
// name (NaN) and in a map that holds both zeros.
TEST(BytecodePackets, MapWindowsWalkEveryPairWhateverTheKeys)
{
    const int32_t mapId = g_DsMaps.Allocate();
    auto* map = new CDS_Map(1);
    for (double d : {std::nan(""), 2.0, 3.0})
    {
        RValue key = Real(d), value = Real(10);
        map->Add(&key, &value);
    }
    g_DsMaps.Store(mapId, map);
    testing::internal::CaptureStdout();
    IBuffer buffer(64, BUFFER_GROW, 1);
    Debug_WriteMapItems(&buffer, mapId, 0);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    PacketReader read{buffer};
    EXPECT_EQ(read.U32(), 3u);
    ASSERT_EQ(read.U32(), 3u);
    read.Value();
    read.Value();
    EXPECT_EQ(read.Value(), "real:2");
    read.Value();
    EXPECT_EQ(read.Value(), "real:3");
    read.Value();
    EXPECT_EQ(read.at, buffer.m_Position);
    RValue seven = Real(7);
    EXPECT_TRUE(Debug_SetMapItem(mapId, 2, &seven));

    ASSERT_TRUE(map->FromText("0::3FF0,0:80:4000,1:62:4008"));
    IBuffer zeros(64, BUFFER_GROW, 1);
    Debug_WriteMapItems(&zeros, mapId, 0);
    PacketReader again{zeros};
    EXPECT_EQ(again.U32(), 3u);
    ASSERT_EQ(again.U32(), 3u);
    for (const char* value : {"real:1", "real:2", "real:3"})
    {
        again.Value();
        EXPECT_EQ(again.Value(), value);
    }
    delete g_DsMaps.Take(mapId);
}

// A request that names one large map many times walks it once: a window near its end costs about what one of a
// small map does, where each window walked the map from its first pair (300 windows of a map of 100,000 pairs
// took five seconds; a request of 24 KB held the game for 25; now 25 ms). The windows are the ones a walk finds.
TEST(BytecodePackets, ManyWindowsOfALargeMapWalkItOnce)
{
    constexpr uint32_t kWindows = 300;
    const auto request = [](int32_t pairs, std::vector<uint8_t>* first, std::vector<uint8_t>* walked) {
        const int32_t mapId = g_DsMaps.Allocate();
        auto* map = new CDS_Map();
        for (int32_t i = 0; i < pairs; ++i)
        {
            RValue key = Real(i), value = Real(i * 2);
            map->Add(&key, &value);
        }
        g_DsMaps.Store(mapId, map);
        Bytes fields;
        Put(fields, kWindows);
        for (uint32_t i = 0; i < kWindows; ++i)
        {
            Put(fields, 1); // a map
            Put(fields, uint32_t(mapId));
            Put(fields, uint32_t(pairs - 50));
        }
        Bytes packet;
        for (uint32_t word : {0xBE11C0DEu, 44u, uint32_t(16 + fields.size()), 13u})
            Put(packet, word);
        packet.insert(packet.end(), fields.begin(), fields.end());
        const int32_t replyBuffer = Buffer_Create(64, BUFFER_GROW, 1);
        const IBuffer* reply = Buffer_GetFromIndex(replyBuffer);
        ProcessDebugPacket(nullptr, Buffer_GetFromIndex(replyBuffer), packet.data(), int32_t(packet.size()));
        // Each entry: kind, id and start, then the window; the first and the last window.
        const size_t window = (size_t(reply->m_Position) - 16) / kWindows - 12;
        first->assign(reply->m_pData + 16 + 12, reply->m_pData + 16 + 12 + window);
        IBuffer direct(64, BUFFER_GROW, 1);
        Debug_WriteMapItems(&direct, mapId, pairs - 50);
        walked->assign(direct.m_pData, direct.m_pData + direct.m_Position);
        const std::vector<uint8_t> last(reply->m_pData + reply->m_Position - window, reply->m_pData + reply->m_Position);
        EXPECT_EQ(last, *walked) << pairs;
        Buffer_Delete(replyBuffer);
        delete g_DsMaps.Take(mapId);
    };
    std::vector<uint8_t> first, walked;
    request(100, &first, &walked);
    EXPECT_EQ(first, walked) << "a window of the small map";
    request(100000, &first, &walked);
    EXPECT_EQ(first, walked) << "a window of the large map";
}

// A priority of any kind shows in the priority window without an error: a priority with no number of its own
// (undefined, an array) is sent as NaN.
TEST(BytecodePackets, PriorityWindowsTakePrioritiesOfAnyKind)
{
    ErrorCapture errors;
    const int32_t queueId = g_DsPriorities.Allocate();
    auto* queue = new CDS_Priority();
    RValue undefined, truth;
    RValue_SetUndefined(&undefined);
    truth = Real(1);
    truth.kind = VALUE_BOOL;
    const RValue value = Real(4);
    queue->Add(&value, &undefined);
    queue->Add(&value, &truth);
    g_DsPriorities.Store(queueId, queue);
    IBuffer pairs(64, BUFFER_GROW, 1);
    Debug_WritePriorityItems(&pairs, queueId, -1);
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    PacketReader read{pairs};
    EXPECT_EQ(read.U32(), 2u);
    ASSERT_EQ(read.U32(), 2u);
    EXPECT_EQ(read.Value(), "real:4");
    EXPECT_TRUE(std::isnan(read.F64()));
    EXPECT_EQ(read.Value(), "real:4");
    EXPECT_EQ(read.F64(), 1.0);
    EXPECT_EQ(read.at, pairs.m_Position);
    delete g_DsPriorities.Take(queueId);
}

// The rest of a state packet after the machine part: globals, output, counts, instances, drawing, textures,
// pending text.
void ReadStateTail(PacketReader& read, uint32_t flags)
{
    read.Slots();
    EXPECT_EQ(read.Text(), "");
    for (int i = 0; i < 6; ++i)
        read.U32();
    const uint32_t instances = read.U32();
    for (uint32_t i = 0; i < instances; ++i)
        read.U32(), read.U32();
    if ((flags & DEBUG_STATE_DRAWING) != 0)
    {
        ASSERT_EQ(read.U32(), 35u);
        for (int i = 0; i < 35; ++i)
            read.U32();
    }
    else
        EXPECT_EQ(read.U32(), 0u);
    // The texture summary is there with its flag bit or without: no textures, or left out, is a u32 0.
    EXPECT_EQ(read.U32(), 0u) << "texture summary, flags " << flags;
    EXPECT_EQ(read.Text(), "");
}

// The game structure sends a script's bytecode address only after a code index that is not negative, as the
// debugger reads it: a script whose record names a negative index has none. Before, its code object's address
// went out after the -1, and the debugger read it as the script's name and every later field from the wrong place.
TEST(BytecodePackets, TheGameStructureSendsNoAddressForAScriptOfNegativeIndex)
{
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w) {
        w.AddScripts({Pack::Script{"scr_none", -1}, Pack::Script{"scr_main", 0}});
    };
    CBytecodeGame game({{"main", Lines("push.d 1|popz.d")}}, options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const int32_t replyBuffer = Buffer_Create(1024, BUFFER_GROW, 1);
    const IBuffer* reply = Buffer_GetFromIndex(replyBuffer);
    Bytes packet;
    for (uint32_t word : {0xBE11C0DEu, 44u, 16u, 2u})
        Put(packet, word);
    testing::internal::CaptureStdout();
    ProcessDebugPacket(nullptr, Buffer_GetFromIndex(replyBuffer), packet.data(), int32_t(packet.size()));
    testing::internal::GetCapturedStdout();
    size_t at = 12;
    const auto u32 = [&] {
        uint32_t v = 0;
        if (at + 4 <= size_t(reply->m_Position)) std::memcpy(&v, reply->m_pData + at, 4);
        at += 4;
        return v;
    };
    const auto text = [&] {
        const uint32_t n = u32();
        std::string t;
        if (n > 0 && at + n <= size_t(reply->m_Position)) t.assign(reinterpret_cast<const char*>(reply->m_pData + at), n - 1);
        at += n;
        return t;
    };
    at += 12; // the version section
    ASSERT_EQ(u32(), 0x434F4445u);
    for (uint32_t i = 0, codes = u32(); i < codes; ++i)
    {
        u32();
        text();
        at += (u32() + 3) & ~3u;
    }
    ASSERT_EQ(u32(), 0x4F424A5Fu);
    ASSERT_EQ(u32(), 0u) << "no objects";
    ASSERT_EQ(u32(), 0x53435254u);
    std::vector<std::string> scripts;
    for (uint32_t i = 0, count = u32(); i < count; ++i)
    {
        const int32_t index = int32_t(u32());
        std::string address = "none";
        if (index >= 0)
        {
            const uint32_t low = u32();
            address = std::to_string(u32()) + ":" + std::to_string(low);
        }
        scripts.push_back(std::to_string(index) + " " + address + " " + text());
    }
    EXPECT_EQ(scripts, (std::vector<std::string>{"-1 none scr_none", "0 0:0 scr_main"}));
    EXPECT_EQ(u32(), 0x46554E43u) << "the names follow";
    Buffer_Delete(replyBuffer);
}

TEST(BytecodePackets, WithoutAMachineTheStateStartsWithEightBytesOfOnes)
{
    ASSERT_EQ(VM_CurrentMachine, nullptr);
    for (uint32_t flags : {0u, 0x7Fu})
    {
        IBuffer buffer(64, BUFFER_GROW, 1);
        Debug_WriteVMState(&buffer, flags);
        PacketReader read{buffer};
        EXPECT_EQ(read.U64(), ~uint64_t(0));
        ReadStateTail(read, flags);
        EXPECT_EQ(read.at, buffer.m_Position);
    }
}

IBuffer* s_StatePacket = nullptr;

void WriteStateAtBreak(VMMachine*)
{
    Debug_WriteVMState(s_StatePacket, 0x7F);
}

TEST(BytecodePackets, TheStateInsideAScriptCallNamesSelfItsFieldsAndTheCaller)
{
    ErrorCapture errors;
    CBytecodeGame game({{"main", Lines("push.d 9|conv.d.v|call.i scr_a 1|popz.v")},
                        {"scr_a", Lines("push.d 5|popz.d|push.d 6|popz.d")}},
                       {true, [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_a", 1}}); }, nullptr});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    Object_Init();
    const int32_t object = Object_Add();
    auto* self = new CInstance(3.0f, 4.0f, 100001, object, true);
    CCode* script = Script_GetData(0)->GetCode();
    IBuffer buffer(256, BUFFER_GROW, 1);
    s_StatePacket = &buffer;
    {
        DebuggerLink link(WriteStateAtBreak);
        ASSERT_TRUE(VMBreakpoint_Add(script->m_CodeIndex, 12));
        VMBreakpoint_InsertAll();
        RValue result = game.Run(0, self, self);
        (void)result;
    }
    s_StatePacket = nullptr;
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    ASSERT_GT(buffer.m_Position, 0);
    PacketReader read{buffer};
    // Code is named as the game structure names it: code index in the high word, first instruction in the low.
    EXPECT_EQ(read.U64(), uint64_t(uint32_t(script->m_CodeIndex)) << 32 | uint32_t(script->m_StartOffset));
    EXPECT_EQ(read.U32(), 12u);
    EXPECT_EQ(read.U32(), 100001u);
    EXPECT_EQ(read.U32(), 100001u);
    read.Slots();
    ASSERT_EQ(read.U32(), 1u);
    EXPECT_EQ(read.U32(), 100001u);
    EXPECT_EQ(read.U32(), uint32_t(object));
    EXPECT_EQ(read.F32(), 3.0f);
    EXPECT_EQ(read.F32(), 4.0f);
    // The remaining built-in fields: 52 of the instance, 18 of physics, 5 of the time line, then its slots.
    for (int i = 0; i < 52 + 18 + 5; ++i)
        read.U32();
    read.Slots();
    // The script's argument, then the one frame below: main at the instruction after the call.
    EXPECT_EQ(read.U32(), 1u);
    EXPECT_EQ(read.Value(), "real:9");
    ASSERT_EQ(read.U32(), 1u);
    EXPECT_EQ(read.U64(), uint64_t(uint32_t(game.Code(0)->m_CodeIndex)) << 32 | uint32_t(game.Code(0)->m_StartOffset));
    EXPECT_EQ(read.U32(), 24u);
    EXPECT_EQ(read.U32(), 100001u);
    EXPECT_EQ(read.U32(), 100001u);
    EXPECT_EQ(read.U32(), 0u);
    read.Slots();
    ReadStateTail(read, 0x7F);
    EXPECT_EQ(read.at, buffer.m_Position);
    delete self;
    Object_ClearAll();
}

// The state written while a script object is self (inside a with over it): the object is no instance, so the
// packet names no self and sends no built-in state for it.
IBuffer* s_ObjectSelfState = nullptr;
void WriteStateWhenSelfIsAnObject(VMMachine* m)
{
    const auto* self = reinterpret_cast<const ZVObjectBase*>(m->pSelf);
    if (s_ObjectSelfState == nullptr || self == nullptr || self->m_ObjectKind == OBJECT_KIND_INSTANCE) return;
    Debug_WriteVMState(s_ObjectSelfState, 0x7F);
    s_ObjectSelfState = nullptr;
}

TEST(BytecodePackets, AScriptObjectAsSelfIsNoInstanceInTheState)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    CBytecodeGame game({{"reserved", Lines("push.d 0|pop.v.d self.prototype|push.d 0|pop.v.d self.elements")},
                        {"main", Lines("push.s \"w\"|conv.s.v|push.s \"tag\"|conv.s.v|call.i @@NewObject@@ 2|"
                                       "pushenv object done|start:|push.v self.tag|pop.v.v global.seen|done:|"
                                       "popenv start|push.v global.seen")}},
                       options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    IBuffer buffer(256, BUFFER_GROW, 1);
    s_ObjectSelfState = &buffer;
    {
        DebuggerLink link(WriteStateWhenSelfIsAnObject);
        for (int32_t at = 0; at < game.Code(1)->m_pVM->m_Size; at += 4)
            VMBreakpoint_Add(1, at);
        VMBreakpoint_InsertAll();
        RValue result = game.Run(1);
        EXPECT_EQ(Describe(result), "string w") << errors.Report();
        if (RValue_CanOwn(&result)) RValueRelease(&result);
    }
    ASSERT_EQ(s_ObjectSelfState, nullptr) << "no break inside the with";
    PacketReader read{buffer};
    EXPECT_EQ(read.U64(), uint64_t(1) << 32) << "code 1";
    read.U32(); // position
    EXPECT_EQ(read.U32(), 0u) << "self is no instance";
    EXPECT_EQ(read.U32(), 0u) << "other";
    read.Slots();
    EXPECT_EQ(read.U32(), 0u) << "no built-in state of a script object";
}
} // namespace
