// Bytecode games run by the runner alone: the first room's creation code runs before the headless exit,
// runtime errors name the script, line and call stack, and the profiler writes its report.
#include "Files/Base/RValue_Convert.h"
#include "tests/VM/BytecodeFixture.h"
#include "tests/fixtures/ContainerRun.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A game whose only room runs code entry 0 as its creation code.
std::vector<uint8_t> RoomGame(const std::vector<Pack::AssemblySource>& sources,
                              const std::vector<Pack::Script>& scripts = {}, bool newForm = true)
{
    // Code and script indexes follow the order of sources: entry 0 is the room's code, and a
    // Script names its code by its place in that list.
    Pack::AssemblyOptions options;
    options.builtinVariables = VMTest::BuiltinNames();
    options.newForm = newForm;
    Pack::Assembly assembly;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns the
    // bytes. A failed assembly marks the test failed, and the container is still built.
    EXPECT_TRUE(Pack::Assemble(sources, options, &assembly, &error)) << error;
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    // The header version has to agree with the instruction form the assembler was given: 15 goes
    // with the new form, 14 with the old.
    header.version = newForm ? 15 : 14;
    w.Add(header);
    w.Add(Pack::Options{});
    if (!scripts.empty()) w.AddScripts(std::vector<std::optional<Pack::Script>>(scripts.begin(), scripts.end()));
    Pack::Room room;
    room.name = "room_first";
    room.codeIndex = 0;
    w.AddRooms({room});
    assembly.AddTo(w);
    return w.Finish();
}

TEST(BytecodeRunner, TheFirstRoomsCreationCodeRunsBeforeTheHeadlessExit)
{
    // GTEST_SKIP returns from the test, so nothing after it runs without the runner.
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    Fixture::CRunnerSaveArea save;
    // The creation code saves the game: the file exists only if real bytecode ran.
    const std::vector<uint8_t> game = RoomGame(
        {{"room_first_create", "push.s \"vm_saved.dat\"\nconv.s.v\ncall.i game_save 1\npopz.v\n"}});
    Fixture::RunResult run = Fixture::RunRunnerOn(game);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.debugLog;
    EXPECT_TRUE(save.Has("vm_saved.dat")) << run.debugLog;
}

// A debug-data file with one line table and one source for each of two code entries.
std::vector<uint8_t> DebugFile(const std::vector<std::pair<std::vector<int32_t>, std::string>>& entries)
{
    // The layout is a FORM tag and size, then DBGI and SCPT chunks, each with a size, an entry
    // count, a table of offsets and the entries. Sizes and offsets are not known when their words
    // are reached, so zeros are written first and patched later.
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    // Overwrites four bytes that are already there; it does not grow the vector, so the word must
    // have been reserved with u32 before.
    auto at = [&](size_t position, uint32_t v) { std::memcpy(&out[position], &v, 4); };
    const uint32_t n = uint32_t(entries.size());
    // u32 puts the low byte first, so 0x46, the letter F, comes first and the tag reads forwards
    // in the file.
    u32(0x4D524F46u); // "FORM"
    u32(0);
    u32(0x49474244u); // "DBGI"
    const size_t dbgiSize = out.size();
    u32(0);
    const size_t dbgiStart = out.size();
    u32(n);
    // The table starts here, one word for each entry. It must be reserved whole before the first
    // entry is appended, or the entries would land inside it.
    const size_t offsets = out.size();
    for (uint32_t i = 0; i < n; ++i)
        u32(0);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Offsets count from the start of the file, not of the chunk, so the current size of out
        // is the entry's offset as it stands.
        at(offsets + 4 * i, uint32_t(out.size()));
        // The count is of single integers, not of pairs: {0, 0, 16, 8} is written as 4 and then
        // the four values.
        u32(uint32_t(entries[i].first.size()));
        for (int32_t v : entries[i].first)
            u32(uint32_t(v));
    }
    // A chunk's size leaves out its own tag and size word, hence the start taken just after that
    // word.
    at(dbgiSize, uint32_t(out.size() - dbgiStart));
    u32(0x54504353u); // "SCPT"
    const size_t scptSize = out.size();
    u32(0);
    const size_t scptStart = out.size();
    u32(n);
    const size_t records = out.size();
    for (uint32_t i = 0; i < n; ++i)
        u32(0);
    for (uint32_t i = 0; i < n; ++i)
    {
        at(records + 4 * i, uint32_t(out.size()));
        // The record is one word holding the absolute position of its text, which follows
        // directly. The argument is worked out before the word is appended, so 4 is added to step
        // over it.
        u32(uint32_t(out.size() + 4));
        for (char c : entries[i].second)
            out.push_back(uint8_t(c));
        // The do loop writes at least one zero, which ends the text, and goes on to the next
        // multiple of 4. A text of 19 characters gets one zero; one of 28 gets four, where a plain
        // while loop would leave it without an end.
        do
            out.push_back(0);
        while (out.size() % 4 != 0);
    }
    at(scptSize, uint32_t(out.size() - scptStart));
    // The word at position 4 is the outer size, which leaves out the 8 bytes of the FORM tag and
    // itself. It can only be filled in once both chunks are complete.
    at(4, uint32_t(out.size() - 8));
    return out;
}

TEST(BytecodeRunner, ARuntimeErrorNamesTheScriptItsLineAndTheCallStack)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    Fixture::CRunnerSaveArea save;
    // Script scr_fail names code entry 1, the second source. Both entries begin with a push and a
    // discard that do nothing but move the instruction of interest away from the start, so that a
    // line other than the first has to be found.
    const std::vector<uint8_t> game =
        RoomGame({{"room_first_create", "push.d 1\npopz.d\ncall.i scr_fail 0\npopz.v\n"},
                  {"scr_fail", "push.d 1\npopz.d\npush.i 1\npush.i 0\ndiv.i.i\n"}},
                 {Pack::Script{"scr_fail", 1}});
    // Creation code: the call is on line 2. scr_fail: the division is on line 3.
    const std::vector<uint8_t> debug =
        DebugFile({{{0, 0, 16, 8}, "x = 1;\nscr_fail();\n"}, {{0, 0, 16, 12}, "var b = 1;\n\nreturn 1 div 0;\n"}});
    Fixture::RunOptions options;
    options.executable = "skarnhold-runner";
    options.files = {{"game.zvdebug", debug}};
    Fixture::RunResult run = Fixture::RunProcessOn(game, options);
    EXPECT_EQ(run.exitCode, 255) << run.err;
    // The streams are joined because the test asks only that the messages come out, not by which
    // way.
    const std::string all = run.out + run.err + run.output + run.debugLog;
    EXPECT_NE(all.find("DoDiv :: Divide by zero"), std::string::npos) << all;
    EXPECT_NE(all.find("at scr_fail (line 3) - return 1 div 0;"), std::string::npos) << all;
    // The caller's frame is expected with its line number but without the source text that the
    // failing frame has.
    EXPECT_NE(all.find("called from - room_first_create (line 2)"), std::string::npos) << all;
}

TEST(BytecodeRunner, ProfileDumpWritesTheReportAtTheEnd)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    Fixture::CRunnerSaveArea save;
    const std::vector<uint8_t> game = RoomGame({{"room_first_create", "push.d 1\npopz.d\n"}});
    Fixture::RunResult run = Fixture::RunRunnerOn(game, "-profiledump profile.txt 0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The report is read back from the save area under the name given on the command line, so save
    // has to live until here.
    const std::string report = save.Read("profile.txt");
    EXPECT_NE(report.find("/game.win (Win32)\n"), std::string::npos) << report << run.debugLog;
    EXPECT_NE(report.find("Frame Count:"), std::string::npos) << report;
    EXPECT_NE(report.find("CALL"), std::string::npos) << report;
    EXPECT_NE(run.debugLog.find("Dumping profile data to "), std::string::npos) << run.debugLog;
}

std::string Lines(const std::string& text)
{
    // Programs are written on one line with a bar between instructions: "a|b" becomes "a", "b",
    // each ended by a newline. A bar inside a string literal would be split as well, so no program
    // may hold one.
    std::string out = text;
    for (char& c : out)
        if (c == '|') c = '\n';
    return out + "\n";
}

// One program of the runner tables: it leaves one item of the given type on top; "expected" is its value as
// the in-process run describes it.
struct TableRow
{
    // Must leave exactly one item: in the runner's pass a marker string lies below it and is
    // joined to whatever is on top.
    std::string program;
    // The type letter of the item left on top, put into the instruction that converts it to text:
    // 'd' gives conv.d.s, while 's' needs no conversion.
    char type;
    std::string expected;
};

const std::vector<TableRow>& RunnerRows()
{
    // Built once, and the order matters: a row's index names its marker and labels and picks its
    // text from the in-process pass.
    static const std::vector<TableRow> rows = [] {
        // This row has 1100 ones on the stack before the first add. 1099 adds leave 1100, and the
        // row's own ending adds 4, giving 1104.
        std::string deep;
        for (int i = 0; i < 1100; ++i)
            deep += "push.d 1|";
        for (int i = 0; i < 1099; ++i)
            deep += "add.d.d|";
        // Several results differ from plain arithmetic and are expected as they are: int32 sums
        // wrap, rem gives the truncated quotient (-7 by 2 is -3) while mod gives the remainder,
        // 0.1 + 0.2 equals 0.3, and "3000000000" converted to int64 stops at 2147483647. Arguments
        // are pushed last first: scr_add gets 3 and then 2, hence 3 * 10 + 2 = 32.
        std::vector<TableRow> r = {
            {"push.i 2147483647|push.i 1|add.i.i", 'i', "int32 -2147483648"},
            {"push.d 7.5|push.d 2|sub.d.d", 'd', "real 5.5"},
            {"push.i 3|push.s \"ab\"|mul.s.i", 's', "string ababab"},
            {"push.s \"ab\"|push.s \"cd\"|add.s.s", 's', "string abcd"},
            {"push.d 7|push.d 2|div.d.d", 'd', "real 3.5"},
            {"push.i -2147483648|push.i -1|div.i.i", 'i', "int32 -2147483648"},
            {"push.i -7|push.i 2|rem.i.i", 'i', "int32 -3"},
            {"push.i -2147483648|push.i -1|mod.i.i", 'i', "int32 0"},
            {"push.d -7|push.d 3|mod.d.d", 'd', "real -1"},
            {"push.i 12|push.i 10|and.i.i", 'i', "int32 8"},
            {"push.i 12|push.i 3|or.i.i", 'i', "int32 15"},
            {"push.i 12|push.i 10|xor.i.i", 'i', "int32 6"},
            {"push.i 1|push.i 4|shl.i.i", 'i', "int32 16"},
            {"push.i -16|push.i 2|shr.i.i", 'i', "int32 -4"},
            {"push.d 2.5|neg.d", 'd', "real -2.5"},
            {"push.i 5|not.i", 'i', "int32 -6"},
            {"push.b 1|not.b", 'b', "bool 0"},
            {"push.d 1|conv.d.v|push.s \"2\"|conv.s.v|add.v.v #0x100", 'v', "string 12"},
            {"push.d 1|conv.d.v|push.s \"2\"|conv.s.v|sub.v.v #0x100", 'v', "real -1"},
            {"push.d 0.1|push.d 0.2|add.d.d|push.d 0.3|set.d.d eq", 'b', "bool 1"},
            {"push.d 1|push.d 2|set.d.d lt", 'b', "bool 1"},
            {"push.d 2|push.d 2|set.d.d le", 'b', "bool 1"},
            {"push.d 2|push.d 1|set.d.d ne", 'b', "bool 1"},
            {"push.d 2|push.d 1|set.d.d ge", 'b', "bool 1"},
            {"push.d 2|push.d 1|set.d.d gt", 'b', "bool 1"},
            {"push.s \"abc\"|push.s \"abd\"|set.s.s lt", 'b', "bool 1"},
            {"push.i 2147483647|push.i -1|set.i.i lt", 'b', "bool 1"},
            {"push.d -2.7|conv.d.i", 'i', "int32 -2"},
            {"push.s \"true\"|conv.s.b", 'b', "bool 1"},
            {"push.s \"3000000000\"|conv.s.l", 'l', "int64 2147483647"},
            {"push.l 4294967297|conv.l.i", 'i', "int32 1"},
            {"push.s \"x\"|dup.s 0|popz.s|popz.s|push.i 1", 'i', "int32 1"},
            {"push.d 5|pop.v.d self.a|push.v self.a", 'v', "real 5"},
            {"push.d 6|pop.v.d global.g|push.v global.g", 'v', "real 6"},
            {"push.d 7|pop.v.d local.i|push.v local.i", 'v', "real 7"},
            {"push.d 8|pop.v.d builtin.a|push.v self.a", 'v', "real 8"},
            {"push.d 9|pop.v.d -8.a|push.v -8.a", 'v', "real 9"},
            {"push.d 10|push.i 3|pop.v.d self.arr[]|push.i 3|push.v self.arr[]", 'v', "real 10"},
            {"push.v -14.a|pop.v.v self.a|push.d 11", 'd', "real 11"},
            {"push.d 2|conv.d.v|push.d 3|conv.d.v|call.i scr_add 2", 'v', "real 32"},
            {"push.d 0|pop.v.d local.s|push.d 1|pop.v.d local.i|top:|push.v local.s|push.v local.i|add.v.v"
             "|pop.v.v local.s|push.v local.i|push.d 1|add.d.v|pop.v.v local.i|push.v local.i|push.d 100"
             "|set.d.v le|bt top|push.v local.s",
             'v', "real 5050"},
            {"push.d 0|pop.v.d global.seen|push.i -1|pushenv done|start:|push.v global.seen|push.d 1|add.d.v"
             "|pop.v.v global.seen|done:|popenv start|push.v global.seen",
             'v', "real 1"},
            {deep + "push.d 4|add.d.d", 'd', "real 1104"},
        };
        return r;
    }();
    return rows;
}

// "scr_add": its two arguments as digits.
const char* const kAddScript = "push.v self.argument0|push.d 10|mul.d.v|push.v self.argument1|add.v.v|ret.v";

TEST(BytecodeRunner, TheTablesGiveTheSameValuesThroughTheRunnerAsInProcess)
{
    // In process: each row's value, and its text form, which the runner's run must print.
    std::vector<std::string> texts;
    for (const TableRow& row : RunnerRows())
    {
        // A fresh capture for each row, so that an error is reported against the program that
        // raised it.
        ErrorCapture errors;
        VMTest::GameOptions options;
        // Entries 0 and 1 are the row and its text form here, so the scripts' code starts at 2.
        // The runner's game has one entry before them, and the same scripts are 1 and 2 there.
        options.extra = [](Pack::CContainerWriter& w) {
            w.AddScripts({Pack::Script{"scr_fail", 2}, Pack::Script{"scr_add", 3}});
        };
        const std::string conversion = row.type == 's' ? "" : std::string("|conv.") + row.type + ".s";
        VMTest::CBytecodeGame game({{"row", Lines(row.program)}, {"text", Lines(row.program + conversion)},
                                    {"scr_fail", "exit.i\n"}, {"scr_add", Lines(kAddScript)}},
                                   options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        // The game's load starts the object table afresh: self belongs to an object added after it.
        CInstance instance(0.0f, 0.0f, 100001, Object_Add(), true);
        // Entry 0 leaves the row's value as it is, to be compared together with its kind.
        RValue value = game.Run(0, &instance, &instance);
        EXPECT_EQ(VMTest::Describe(value), row.expected) << row.program << errors.Report();
        if (RValue_CanOwn(&value)) RValueRelease(&value);
        // Entry 1 runs the program again in the same game and on the same instance, then converts.
        // Rows therefore set the variables they count in themselves, as the loops do by storing 0
        // first.
        RValue printed = game.Run(1, &instance, &instance);
        texts.push_back(RValueStringPtr(&printed) != nullptr ? RValueStringPtr(&printed) : "<none>");
        if (RValue_CanOwn(&printed)) RValueRelease(&printed);
        EXPECT_FALSE(errors.Raised()) << row.program << errors.Report();
    }
    // Called after the loop, when each row's instance, which refers to an added object, has
    // already been destroyed.
    Object_ClearAll();
    // The skip stands here and not at the top, so the in-process half is checked even without the
    // runner.
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    // Through the runner: one creation code prints every row between markers, in both instruction forms.
    std::string code;
    for (size_t i = 0; i < RunnerRows().size(); ++i)
    {
        const TableRow& row = RunnerRows()[i];
        std::string program = row.program;
        // Labels are per entry: each row's own.
        for (const char* label : {"top", "done", "start"})
        {
            const std::string from = label, to = std::string(label) + std::to_string(i);
            // The search goes on after the replacement: starting again at the same place would
            // find "top" inside "top5" without end. It matches plain text, so a row may use these
            // three words only as labels.
            for (size_t at = 0; (at = program.find(from, at)) != std::string::npos; at += to.size())
                program.replace(at, from.size(), to);
        }
        // The marker is pushed first, so add.s.s puts it before the value's text: row 2 prints
        // "@row2=ababab". The sum is converted to a full value for the call, and the call's result
        // is discarded to leave the stack as the next row expects it.
        code += "push.s \"@row" + std::to_string(i) + "=\"|" + program +
                (row.type == 's' ? "" : std::string("|conv.") + row.type + ".s") +
                "|add.s.s|conv.s.v|call.i show_debug_message 1|popz.v|";
    }
    for (bool newForm : {true, false})
    {
        Fixture::CRunnerSaveArea save;
        const std::vector<uint8_t> game =
            RoomGame({{"room_first_create", Lines(code + "push.d 0|popz.d")}, {"scr_fail", "exit.i\n"},
                      {"scr_add", Lines(kAddScript)}},
                     {Pack::Script{"scr_fail", 1}, Pack::Script{"scr_add", 2}}, newForm);
        Fixture::RunOptions options;
        options.executable = "skarnhold-runner";
        Fixture::RunResult run = Fixture::RunProcessOn(game, options);
        const std::string all = run.out + run.output;
        // Shows only the last 3000 characters of output. The size is compared first because the
        // subtraction is unsigned and would wrap for a shorter text.
        ASSERT_EQ(run.exitCode, 0) << all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
        for (size_t i = 0; i < texts.size(); ++i)
        {
            // The equals sign keeps row 1 from matching row 10, and the newline keeps a wanted "1"
            // from matching a printed "15".
            const std::string line = "@row" + std::to_string(i) + "=" + texts[i] + "\n";
            EXPECT_NE(all.find(line), std::string::npos)
                << (newForm ? "new form: " : "old form: ") << RunnerRows()[i].program << "\nwanted " << line << all;
        }
    }
}

TEST(BytecodeRunner, ErrorsOfEachGroupReachTheRunnersReport)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    // Each program fails on its last instruction, and the message is the part of the report that
    // must appear.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"push.s \"ab\"|push.d 3|mul.d.s", "DoMul :: Execution Error"},
        {"push.i 1|push.i 0|rem.i.i", "DoRem :: Divide by zero"},
        {"push.d 1|conv.d.ds", "DoConv :: Execution Error"},
        {"push.s \"x\"|popz.i", "a stack item of type 6 read as type 2"},
        {"push.v local.missing", "local variable missing(100000, -2147483648) not set before reading it."},
        {"push.d 1|pop.v.d all.a", "Pop :: Execution Error - Variable references invalid object (-3).a"},
        {"push.i 40000|break -1", "Array index must be < 32000"},
    };
    for (const auto& [program, message] : rows)
    {
        // Each program gets a game and a process of its own, because the error ends the run with
        // exit code 255 and nothing after it could be checked.
        Fixture::CRunnerSaveArea save;
        Fixture::RunOptions options;
        options.executable = "skarnhold-runner";
        Fixture::RunResult run = Fixture::RunProcessOn(RoomGame({{"room_first_create", Lines(program)}}), options);
        EXPECT_EQ(run.exitCode, 255) << program << run.err;
        const std::string all = run.out + run.err + run.output + run.debugLog;
        EXPECT_NE(all.find(message), std::string::npos) << program << "\n" << all;
    }
}

} // namespace
