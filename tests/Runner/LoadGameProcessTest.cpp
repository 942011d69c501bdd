// The loader in a real runner process: the start-up lines in order, "options.ini" and the debug data
// beside the game, a clear error with exit code 1 for every broken container or game that cannot start, and
// the usual shut-down after such a failed start.
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"

#include "tools/ContainerWriter/Assembler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

using Fixture::ChunkAt;
using Fixture::PutU32;
using Fixture::RunResult;

namespace
{
// Skipping in SetUp keeps the test body from running, so the tests themselves need not check for
// the runner. Where it was not built they are reported as skipped and not as failed.
class LoadGameProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built beside the tests";
    }
};

// Each line must follow the one before it in the log.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    // The search resumes just past the previous match, so other text may stand between two
    // entries, but an entry cannot match text already used. A failed ASSERT leaves this helper
    // alone; the calling test goes on.
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing after offset " << at << " in\n" << log;
        at = found + line.size();
    }
}
} // namespace

TEST_F(LoadGameProcess, FixtureContainerStartsWithTheLoadingLinesInOrder)
{
    // No extra files are passed, so the log must also say that there is no INI file. Standard
    // output stays empty because the lines go to the debug log, which is collected apart from it.
    RunResult run = Fixture::RunRunnerOn(Fixture::OneRoomContainer());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Entries are fragments where the real line holds a path or a size that may change.
    // "RunnerLoadGame() - " and "/game.win\n" enclose the folder, for example, while the empty
    // DAFL chunk has its size of 0 spelled out.
    ExpectInOrder(run.debugLog, {"RunnerLoadGame: ",
                                 "RunnerLoadGame() - ",
                                 "/game.win\n",
                                 "Checking if INIFile ",
                                 "/options.ini Exists\n",
                                 "!!!!No INI File ",
                                 "Reading File ",
                                 "Loaded File ",
                                 "Get Resolution\n",
                                 "Get Header Information\n",
                                 "InitVTLFunctions\n",
                                 "ID_STRG\n",
                                 "Create Window\n",
                                 "Init Graphics\n",
                                 "GR_D3D_Init()\n",
                                 "Background_InitTextures()\n",
                                 "Sprite_InitTextures()\n",
                                 "Font_InitTextures()\n",
                                 "Do The Work\n",
                                 "LoadGameData()\n",
                                 "initialise everything!\n",
                                 "Process Chunk: GEN8   ",
                                 "Process Chunk: OPTN   ",
                                 "Process Chunk: DAFL   0\n",
                                 "Process Chunk: STRG   ",
                                 "PrepareGame()\n",
                                 "Extension_Prepare() \n",
                                 "Code_Constant_Prepare() \n",
                                 "Script_Prepare() \n",
                                 "TimeLine_Prepare() \n",
                                 "Object_Prepare() \n",
                                 "Room_Prepare() \n",
                                 "Sound_Prepare() \n",
                                 "InitGraphics() \n",
                                 "Finished PrepareGame() \n",
                                 "Run_Start\n"});
}

TEST_F(LoadGameProcess, StartUpStepsRegistrationGroupsAndTheShutDownReportInOrder)
{
    RunResult run = Fixture::RunRunnerOn(Fixture::OneRoomContainer());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The built-in groups carry no line break of their own, and only "Zuvo..Fini\n" closes them. A
    // group registered out of turn fails here, since the search never goes back.
    ExpectInOrder(run.debugLog,
                  {"\n***************************************\n*     Zuvo Works Runner v1.0(999)[r32908]    *\n"
                   "***************************************\t \n",
                   "RunnerLoadGame: ", "Get Resolution\n", "InitVTLFunctions\n",
                   // The groups of built-ins, on one line that "Fini" ends.
                   "HighScore..", "Game..", "Math..", "Graphic..", "Action..", "File..", "Resource..", "Interaction..",
                   "3D..", "Particle..", "Misc..", "DS..", "Sound..", "Physics..", "Gamepad..", "Buffers..",
                   "Networking..", "Shaders..", "Zuvo..Fini\n", "Create Window\n", "Init Graphics\n", "IO Init\n",
                   "Process Messages\n", "Splash!\n", "Start Frame\n", "Part Create Textures\n",
                   "Debug Init Remote Interface\n", "VM Init\n", "Create Score Form\n", "Create Load Form\n",
                   "Create Error Form\n", "Do The Work\n", "Run_Start\n"});

    // A game that cannot start still runs the whole shut-down; no frame was timed, so there are no frame-rate
    // figures to report, and none are made up.
    Pack::Header empty = Fixture::MinimalHeader();
    // Only the room order is emptied. The container is otherwise well formed, so loading gets as
    // far as "Do The Work" before the start fails.
    empty.roomOrder = {};
    Pack::CContainerWriter w;
    w.Add(empty);
    w.Add(Pack::Options{});
    w.AddStrings({});
    run = Fixture::RunRunnerOn(w.Finish());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    ExpectInOrder(run.debugLog, {"Do The Work\n"});
    EXPECT_EQ(run.debugLog.find("minFPS"), std::string::npos) << run.debugLog;
    // 2147483647 is the largest int32, the figure a minimum would still show if it began there and
    // no frame had lowered it.
    EXPECT_EQ(run.debugLog.find("2147483647"), std::string::npos) << run.debugLog;
}

TEST_F(LoadGameProcess, OptionsIniAndDebugDataBesideTheGameAreRead)
{
    Pack::CContainerWriter debug;
    // The payload is eight bytes long, which is the 8 expected in the "Process Chunk: DBGI" line
    // below.
    debug.AddRaw("DBGI", {1, 0, 0, 0, 0, 0, 0, 0});
    const std::string ini = "[Windows]\nSleepMargin=3\n";
    // The game is the same container that the earlier tests start without extra files, so the
    // differences in the log come from the two files laid beside it.
    RunResult run = Fixture::RunRunnerOn(
        Fixture::OneRoomContainer(), "",
        {{"options.ini", std::vector<uint8_t>(ini.begin(), ini.end())}, {"game.zvdebug", debug.Finish()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.debugLog.find("!!!!No INI File"), std::string::npos) << run.debugLog;
    // Reading it is no save: nothing may report one refused.
    EXPECT_EQ(run.debugLog.find("not allowing save"), std::string::npos) << run.debugLog;
    // The last entry is looked for after the debug chunk, so a file must still be read once the
    // debug data has been processed. An earlier "Reading File " line would not satisfy it.
    ExpectInOrder(run.debugLog, {"Checking if INIFile ", "Process Chunk: DBGI   8\n", "Reading File "});
}

TEST_F(LoadGameProcess, BrokenContainersEndWithAClearErrorAndExitCodeOne)
{
    const std::vector<uint8_t> good = Fixture::MinimalContainer();
    // Three bytes are cut from the end and, in the next case, sixteen are added. The contents that
    // remain are unchanged, so only the container's length is wrong, in one direction and then the
    // other.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<uint8_t> oversized = good;
    oversized.insert(oversized.end(), 16, 0xEE);
    Pack::CContainerWriter w;
    // Both chunks are valid in themselves; the fault is that the options come before the header.
    w.Add(Pack::Options{});
    w.Add(Fixture::MinimalHeader());
    const std::vector<uint8_t> misordered = w.Finish();
    std::vector<uint8_t> garbage(300);
    // A fixed formula gives the same bytes on each run, so a failure can be repeated. They begin
    // 11, 48, 85, and wrap at 256: index 7 gives 270, stored as 14.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    Pack::CContainerWriter u;
    u.Add(Fixture::MinimalHeader());
    u.AddRaw("WHAT", {1, 2, 3, 4});
    const std::vector<uint8_t> unknown = u.Finish();
    Pack::CContainerWriter c;
    c.Add(Fixture::MinimalHeader());
    // The tag mixes a letter, two control bytes and a backslash. The expected reason shows the
    // backslash as \x5C too, so an escaped byte cannot be confused with a backslash that was
    // really in the tag.
    c.AddRaw(std::string("W\x01\x1B\\", 4), {1, 2, 3, 4});
    const std::vector<uint8_t> unprintable = c.Finish();
    // The header pass alone reads the string table: a reference past the end must stop the start-up too.
    Pack::CContainerWriter g;
    g.Add(Fixture::MinimalHeader());
    std::vector<uint8_t> badStrings = g.Finish();
    // The header's texts make the string list; its first reference points far past the end.
    PutU32(badStrings, ChunkAt(badStrings, "STRG") + 12, 0x7FFFFFF0u);
    Pack::CContainerWriter t;
    t.Add(Fixture::MinimalHeader());
    t.Add(Pack::Options{});
    // The second copy is identical to the first, so the repetition is all there is to refuse.
    t.Add(Pack::Options{});
    const std::vector<uint8_t> twice = t.Finish();

    // The table points at the vectors above, which must therefore outlive the loop. Reasons are
    // searched for as parts of the error text, so those that end in "at offset " leave the number
    // itself open.
    const struct
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        const char* reason;
    } cases[] = {
        {"truncated", &truncated, "Corrupt game data: "},
        {"oversized", &oversized, "Corrupt game data: "},
        {"misordered", &misordered, "Corrupt game data: "},
        {"garbage", &garbage, "Corrupt game data: "},
        {"unknown chunk", &unknown, "Corrupt game data: unknown chunk WHAT at offset "},
        {"unprintable tag", &unprintable, "Corrupt game data: unknown chunk W\\x01\\x1B\\x5C at offset "},
        {"string table", &badStrings, "Corrupt game data: string 0 lies outside the container"},
        {"a chunk given twice", &twice, "Corrupt game data: chunk OPTN at offset "},
    };
    for (const auto& k : cases)
    {
        RunResult run = Fixture::RunRunnerOn(*k.bytes);
        EXPECT_EQ(run.exitCode, 1) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find("Failed to load the game"), std::string::npos) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find(k.reason), std::string::npos) << k.name << "\n" << run.err;
        // The failure has to reach both standard error and the debug log. With "PrepareGame()"
        // absent from the log, it is also certain that the refusal came while loading and not from
        // a preparation step.
        EXPECT_NE(run.debugLog.find("Failed to load the game\n"), std::string::npos) << k.name;
        EXPECT_EQ(run.debugLog.find("PrepareGame()"), std::string::npos) << k.name;
        EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << k.name << ": a control byte reached the terminal";
        EXPECT_EQ(run.debugLog.find('\x1B'), std::string::npos) << k.name << ": a control byte reached the log";
    }
    // Found in the header pass, the broken string table stops the start-up before the window exists.
    RunResult run = Fixture::RunRunnerOn(badStrings);
    EXPECT_EQ(run.debugLog.find("Create Window"), std::string::npos) << run.debugLog;
}

TEST_F(LoadGameProcess, GamesThatCannotStartEndWithTheReasonAndExitCodeOne)
{
    Pack::Header empty = Fixture::MinimalHeader();
    empty.roomOrder = {};
    Pack::Header missing = Fixture::MinimalHeader();
    // Entry 0 is good, because room 0 exists, and entry 1 names room 7. The check must therefore
    // go through the whole order: a loader that looked only at the first room would start this
    // game.
    missing.roomOrder = {0, 7};
    Pack::Room room;
    room.name = "rm_only";
    Pack::Script script;
    script.name = "scr_unbound";
    // Code entry 0 does not exist, as the CODE chunk built below is empty, so the script refers to
    // nothing that could be bound.
    script.codeIndex = 0;
    auto build = [&](const Pack::Header& header, bool withRoom, bool withScript)
    {
        Pack::CContainerWriter w;
        w.Add(header);
        w.Add(Pack::Options{});
        w.AddRaw("CODE", {});
        if (withScript) w.AddScripts({script});
        if (withRoom) w.AddRooms({room});
        w.AddStrings({});
        return w.Finish();
    };
    // The first two rows differ only in whether a room exists, yet give the same reason: the order
    // decides, not the number of rooms. The script row has a room and the ordinary header, so the
    // room order cannot be what stops it.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"no room at all", build(empty, false, false), "Failed to start the game: the room order is empty"},
        {"empty room order", build(empty, true, false), "Failed to start the game: the room order is empty"},
        {"order names a missing room", build(missing, true, false),
         "Failed to start the game: entry 1 of the room order names room 7, which does not exist"},
        // Without compiled code or bytecode the script cannot be bound.
        {"script that cannot be prepared", build(Fixture::MinimalHeader(), true, true),
         "Failed to compile the scripts."},
    };
    for (const auto& k : cases)
    {
        RunResult run = Fixture::RunRunnerOn(k.bytes);
        EXPECT_EQ(run.exitCode, 1) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find(k.reason), std::string::npos) << k.name << "\n" << run.err;
        // The exit code alone would not show when the runner gave up. Without this line in the
        // log, it never got as far as the main loop.
        EXPECT_EQ(run.debugLog.find("Entering main loop."), std::string::npos) << k.name;
    }
}

TEST_F(LoadGameProcess, EmptyGameFileIsNoGame)
{
    // The empty braces give the runner a game file of zero bytes. It must be reported as a game
    // that was not found, not as corrupt data like the three-byte file of the next test's "broken
    // container" case.
    RunResult run = Fixture::RunRunnerOn({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Unable to find game!!: "), std::string::npos) << run.err;
    EXPECT_NE(run.debugLog.find("FAILED to load File "), std::string::npos) << run.debugLog;
}

TEST_F(LoadGameProcess, AFailedStartShutsDownAsANormalEndDoes)
{
    // The runner's temporary folder lives in TMPDIR; a start that fails at any step removes it again.
    char pattern[] = "/tmp/skarnhold-tmpdirXXXXXX";
    // mkdtemp replaces the X characters in the array itself, so the pattern has to be writable and
    // must not be a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string tmp = pattern;
    const char* old = std::getenv("TMPDIR");
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned. After that, the old pointer is only compared with null and never read through.
    const std::string saved = old != nullptr ? old : "";
    // The variable is set in the test's own process, and the runner inherits it from there.
    setenv("TMPDIR", tmp.c_str(), 1);
    Pack::Header empty = Fixture::MinimalHeader();
    empty.roomOrder = {};
    Pack::CContainerWriter w;
    w.Add(empty);
    w.Add(Pack::Options{});
    w.AddStrings({});
    // The three cases stop at different depths: no data at all, three bytes that cannot be a
    // container, and a container that loads but has no room to start in.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"no game", {}}, {"broken container", {1, 2, 3}}, {"game that cannot start", w.Finish()}};
    for (const auto& k : cases)
    {
        RunResult run = Fixture::RunRunnerOn(k.bytes);
        EXPECT_EQ(run.exitCode, 1) << k.name << "\n" << run.err;
        // Checked after each run, so a folder left behind is blamed on the case that left it. The
        // later cases share the same parent and would then fail as well.
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << k.name << ": the temporary folder was left behind";
        EXPECT_EQ(run.debugLog.find("Entering main loop."), std::string::npos) << k.name;
    }
    // An unset variable and an empty one are different things to the programs that read TMPDIR, so
    // it is removed again if it was not set before.
    if (old != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::filesystem::remove_all(tmp);
}

TEST_F(LoadGameProcess, AHeadlessLoadErrorNamesItsReasonOnStandardError)
{
    Pack::AssemblyOptions options;
    Pack::Assembly assembly;
    std::string error;
    // The function name contains the escape byte followed by [2J, the usual terminal sequence for
    // clearing the screen. Assembling must succeed, because the unknown name is meant to be found
    // by the runner and not by the assembler.
    ASSERT_TRUE(Pack::Assemble({{"caller", "call.i no_such_function\x1B[2J 0\n"}}, options, &assembly, &error))
        << error;
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.version = 15;
    w.Add(header);
    w.Add(Pack::Options{});
    assembly.AddTo(w);
    RunResult run = Fixture::RunRunnerOn(w.Finish());
    EXPECT_EQ(run.exitCode, 1);
    // Only the escape byte is rewritten, as the four characters \x1B. The "[2J" after it is
    // printable, does nothing without that byte and stays readable in the message.
    EXPECT_NE(run.err.find("Unable to find function no_such_function\\x1B[2J"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << "a control byte reached the terminal";
    EXPECT_EQ(run.debugLog.find("Entering main loop."), std::string::npos);
}

TEST_F(LoadGameProcess, AGameFileThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    char pattern[] = "/tmp/skarnhold-fifoXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // After mkdtemp the pattern holds the real folder name, which is why both this path and the
    // removal at the end are built from it.
    const std::string fifo = std::string(pattern) + "/game.win";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Nothing ever writes to the pipe: a runner that opened it would wait there until the run's limit kills it,
    // and would not exit with 1.
    RunResult run = Fixture::RunRunnerOn({}, "-game " + fifo);
    EXPECT_EQ(run.exitCode, 1) << "the runner waited on the named pipe";
    EXPECT_NE(run.err.find("Unable to find game!!: " + fifo + " is not a regular file"), std::string::npos) << run.err;
    std::filesystem::remove_all(pattern);
}

TEST_F(LoadGameProcess, WindowRoomAndViewSizesOutOfRangeAreRefusedAtLoad)
{
    auto build = [](const Pack::Header& header, const Pack::Room& room)
    {
        Pack::CContainerWriter w;
        w.Add(header);
        w.Add(Pack::Options{});
        w.AddRaw("CODE", {});
        w.AddRooms({room});
        w.AddStrings({});
        return w.Finish();
    };
    // A room left at its defaults measures 640 x 480, as the expected messages show. Each case
    // below copies a usable header or room and spoils it, so the message can be traced to that
    // change.
    Pack::Room plain;
    plain.name = "rm_only";
    Pack::Header tall = Fixture::MinimalHeader();
    tall.windowHeight = -1; // 0xFFFFFFFF
    Pack::Header flat = Fixture::MinimalHeader();
    flat.windowWidth = 0;
    Pack::Room huge = plain;
    // Each side fits an int32, but their product does not, so the size has to be refused before
    // anything multiplies the two.
    huge.width = huge.height = 2147483647;
    Pack::Room negative = plain;
    negative.height = -480;
    Pack::Room hugeView = plain;
    hugeView.flags = 1;
    hugeView.views = {Pack::RoomView{}};
    hugeView.views[0].enabled = 1;
    hugeView.views[0].viewW = hugeView.views[0].viewH = 2147483647;
    Pack::Room farView = hugeView;
    // A fresh view replaces the huge one, which brings the size back to 640 x 480 and leaves only
    // the position at fault. Its right edge is 2147483000 + 640 = 2147483640, still 7 below the
    // int32 maximum, so the refusal must come from a limit on the range and not from an overflow.
    farView.views[0] = Pack::RoomView{};
    farView.views[0].viewX = 2147483000;
    Pack::Room hugePort = hugeView;
    hugePort.views[0] = Pack::RoomView{};
    // The view is an ordinary one here and only its port is too tall. The expected message says
    // "port", so the two rectangles must be checked separately.
    hugePort.views[0].portH = 2147483647;
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"window height 0xFFFFFFFF", build(tall, plain), "the window size 640 x -1 is not usable"},
        {"window width 0", build(flat, plain), "the window size 0 x 480 is not usable"},
        {"huge room", build(Fixture::MinimalHeader(), huge), "room size 2147483647 x 2147483647 is not usable"},
        {"negative room", build(Fixture::MinimalHeader(), negative), "room size 640 x -480 is not usable"},
        {"huge view", build(Fixture::MinimalHeader(), hugeView),
         "room view 0 (0, 0, 2147483647 x 2147483647) is not usable"},
        {"far view", build(Fixture::MinimalHeader(), farView), "room view 0 (2147483000, 0, 640 x 480) is not usable"},
        {"huge port", build(Fixture::MinimalHeader(), hugePort),
         "room view 0 port (0, 0, 640 x 2147483647) is not usable"},
    };
    for (const auto& k : cases)
    {
        RunResult run = Fixture::RunRunnerOn(k.bytes);
        EXPECT_EQ(run.exitCode, 1) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find("Failed to load the game"), std::string::npos) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find(k.reason), std::string::npos) << k.name << "\n" << run.err;
        // A refusal at load must come before any graphics error. If a bad size got through and
        // failed later, when a window or surface was made, the exit code could still be 1.
        EXPECT_EQ(run.err.find("graphics"), std::string::npos) << k.name << "\n" << run.err;
        EXPECT_EQ(run.debugLog.find("Entering main loop."), std::string::npos) << k.name;
    }
    // The largest sizes still accepted load and run.
    Pack::Room big = plain;
    // 1 << 24 is 16777216 for each side. This guards the other side of the limit: a check made too
    // strict would pass all the cases above and fail here.
    big.width = big.height = 1 << 24;
    // Index 0 names the single code entry added below, which has an empty body. Unlike the rooms
    // above, this one has to start, so its code must be found.
    big.codeIndex = 0;
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddCode({Pack::Code{"vtl_RoomCC_rm_only_Create", {}}});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddRooms({big});
    w.AddStrings({});
    RunResult run = Fixture::RunRunnerOn(w.Finish());
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(LoadGameProcess, StartUpMakesTheSaveAreaAndRemovesOnlyStaleTemporariesOfItsWriter)
{
    namespace fs = std::filesystem;
    {
        // A fresh data folder: the game's folder exists once the game has started.
        Fixture::CRunnerSaveArea area;
        // The whole data folder is removed, not just the game's part of it, so the runner has to
        // create the missing parent as well.
        fs::remove_all(area.folder);
        RunResult run = Fixture::RunRunnerOn(Fixture::OneRoomContainer());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::is_directory(area.folder / "fixture")) << run.debugLog;
    }
    // A second area for the clean-up half of the test; the first one went out of scope with its
    // block.
    Fixture::CRunnerSaveArea area;
    const fs::path save = area.folder / "fixture";
    fs::create_directories(save / "slots");
    fs::create_directories(area.folder / "outside");
    auto write = [](const fs::path& path, mode_t mode, bool old)
    {
        // The order matters. The content goes in first, as a file without permission bits could
        // not normally be opened for writing afterwards, and the time is set last, because writing
        // would make the file look new again.
        ASSERT_TRUE(Fixture::WriteFile(path.string(), {'x'}));
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        if (old)
        {
            // Both times are one billion seconds after the epoch, far enough back to count as
            // stale. The first entry is the access time and the second the modification time.
            const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
    };
    // The writer's temporaries have no permission bits until they are renamed into place.
    const char* removed[] = {"scores.ini.Ab3dE9", "slots/slot1.sav.9ZqwX0"};
    for (const char* name : removed)
        write(save / name, 0, true);
    write(save / "being.written.Qr5tY7", 0, false); // perhaps another copy of the game writing it now
    // "backup" has six characters, just like the random suffixes, and the file is old and has no
    // permission bits. Length, age and mode together are therefore not enough to mark a file for
    // removal.
    write(save / "notes.backup", 0, true);          // a word, not the writer's random suffix
    write(save / "level.Ab3dE9", 0644, true);       // a finished file: the writer gives it its own mode
    write(save / "private.Ab3dE9", 0600, true);     // however restrictive (a umask of 077)
    write(save / ".Ab3dE9", 0, true);               // no name before the suffix
    // Five characters after the dot, one short of a suffix, though age and mode would both fit.
    write(save / "too.Ab3dE", 0, true);
    write(area.folder / "outside" / "target.Ab3dE9", 0, true);
    // The target meets every condition for removal but lies outside the game's folder. Going by
    // what the link points to would therefore delete a file that is not the game's, or the link
    // itself.
    fs::create_symlink(area.folder / "outside" / "target.Ab3dE9", save / "link.Ab3dE9");
    fs::create_directory(save / "folder.Ab3dE9");
    RunResult run = Fixture::RunRunnerOn(Fixture::OneRoomContainer());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : removed)
        EXPECT_FALSE(fs::exists(save / name)) << name;
    // symlink_status looks at the entry itself. A plain exists would follow the link and report on
    // its target instead.
    for (const char* name :
         {"being.written.Qr5tY7", "notes.backup", "level.Ab3dE9", "private.Ab3dE9", ".Ab3dE9", "too.Ab3dE", "link.Ab3dE9",
          "folder.Ab3dE9"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(save / name))) << name;
    EXPECT_TRUE(fs::exists(area.folder / "outside" / "target.Ab3dE9")) << "a link was followed";
}

TEST_F(LoadGameProcess, AStartThatFailsBeforeTheGameBeganFinalisesNoExtension)
{
    Pack::ExtensionFile file;
    file.fileName = "widget.so";
    file.finalName = "widget_final";
    Pack::ExtensionPackage package;
    package.name = "widget";
    package.files = {file};
    Pack::Room room;
    room.name = "rm_only";
    Pack::Script script;
    script.name = "scr_unbound";
    script.codeIndex = 0;
    Pack::Room broken = room;
    // Only the width is spoiled. Extensions are added to the container before the rooms, so the
    // package is already there when this room is refused.
    broken.width = -1;
    auto build = [&](const Pack::Room& r, bool withScript)
    {
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddExtensions({package});
        w.AddRaw("CODE", {});
        if (withScript) w.AddScripts({script});
        w.AddRooms({r});
        w.AddStrings({});
        return w.Finish();
    };
    // The two cases fail on either side of the end of loading: a room that is refused while being
    // read, and a script that cannot be bound when the game is prepared.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"load error after the extensions", build(broken, false), "room size -1 x 480 is not usable"},
        {"game that cannot be prepared", build(room, true), "Failed to compile the scripts."},
    };
    for (const auto& k : cases)
    {
        RunResult run = Fixture::RunRunnerOn(k.bytes);
        EXPECT_EQ(run.exitCode, 1) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find(k.reason), std::string::npos) << k.name << "\n" << run.err;
        // The package names a final function, so a shut-down that tried to finalise it would have
        // something to report. Neither output may mention it, as the game never began.
        EXPECT_EQ(run.err.find("finalization"), std::string::npos) << k.name << "\n" << run.err;
        EXPECT_EQ(run.debugLog.find("finalization"), std::string::npos) << k.name;
    }
}
