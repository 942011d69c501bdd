// Bytecode games run by the runner alone: the first room's creation code runs before the headless exit,
// runtime errors name the script, line and call stack, and the profiler writes its report.
#include "tests/VM/BytecodeFixture.h"
#include "tests/fixtures/ContainerRun.h"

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
std::vector<uint8_t> RoomGame(const std::vector<Pack::AssemblySource>& sources, bool withScripts = false)
{
    Pack::AssemblyOptions options;
    options.builtinVariables = VMTest::BuiltinNames();
    Pack::Assembly assembly;
    std::string error;
    EXPECT_TRUE(Pack::Assemble(sources, options, &assembly, &error)) << error;
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    if (withScripts) w.AddScripts({Pack::Script{"scr_fail", 1}});
    Pack::Room room;
    room.name = "room_first";
    room.codeIndex = 0;
    w.AddRooms({room});
    assembly.AddTo(w);
    return w.Finish();
}

TEST(BytecodeRunner, TheFirstRoomsCreationCodeRunsBeforeTheHeadlessExit)
{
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
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto at = [&](size_t position, uint32_t v) { std::memcpy(&out[position], &v, 4); };
    const uint32_t n = uint32_t(entries.size());
    u32(0x4D524F46u); // "FORM"
    u32(0);
    u32(0x49474244u); // "DBGI"
    const size_t dbgiSize = out.size();
    u32(0);
    const size_t dbgiStart = out.size();
    u32(n);
    const size_t offsets = out.size();
    for (uint32_t i = 0; i < n; ++i)
        u32(0);
    for (uint32_t i = 0; i < n; ++i)
    {
        at(offsets + 4 * i, uint32_t(out.size()));
        u32(uint32_t(entries[i].first.size()));
        for (int32_t v : entries[i].first)
            u32(uint32_t(v));
    }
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
        u32(uint32_t(out.size() + 4));
        for (char c : entries[i].second)
            out.push_back(uint8_t(c));
        do
            out.push_back(0);
        while (out.size() % 4 != 0);
    }
    at(scptSize, uint32_t(out.size() - scptStart));
    at(4, uint32_t(out.size() - 8));
    return out;
}

TEST(BytecodeRunner, ARuntimeErrorNamesTheScriptItsLineAndTheCallStack)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    Fixture::CRunnerSaveArea save;
    const std::vector<uint8_t> game =
        RoomGame({{"room_first_create", "push.d 1\npopz.d\ncall.i scr_fail 0\npopz.v\n"},
                  {"scr_fail", "push.d 1\npopz.d\npush.i 1\npush.i 0\ndiv.i.i\n"}},
                 true);
    // Creation code: the call is on line 2. scr_fail: the division is on line 3.
    const std::vector<uint8_t> debug =
        DebugFile({{{0, 0, 16, 8}, "x = 1;\nscr_fail();\n"}, {{0, 0, 16, 12}, "var b = 1;\n\nreturn 1 div 0;\n"}});
    Fixture::RunOptions options;
    options.executable = "skarnhold-runner";
    options.files = {{"game.zvdebug", debug}};
    Fixture::RunResult run = Fixture::RunProcessOn(game, options);
    EXPECT_EQ(run.exitCode, 255) << run.err;
    const std::string all = run.out + run.err + run.output + run.debugLog;
    EXPECT_NE(all.find("DoDiv :: Divide by zero"), std::string::npos) << all;
    EXPECT_NE(all.find("at scr_fail (line 3) - return 1 div 0;"), std::string::npos) << all;
    EXPECT_NE(all.find("called from - room_first_create (line 2)"), std::string::npos) << all;
}

TEST(BytecodeRunner, ProfileDumpWritesTheReportAtTheEnd)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    Fixture::CRunnerSaveArea save;
    const std::vector<uint8_t> game = RoomGame({{"room_first_create", "push.d 1\npopz.d\n"}});
    Fixture::RunResult run = Fixture::RunRunnerOn(game, "-profiledump profile.txt 0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string report = save.Read("profile.txt");
    EXPECT_NE(report.find("/game.win (Win32)\n"), std::string::npos) << report << run.debugLog;
    EXPECT_NE(report.find("Frame Count:"), std::string::npos) << report;
    EXPECT_NE(report.find("CALL"), std::string::npos) << report;
    EXPECT_NE(run.debugLog.find("Dumping profile data to "), std::string::npos) << run.debugLog;
}

} // namespace
