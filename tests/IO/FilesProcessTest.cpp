// Two runs of the runner on one save area: the first run's room writes a text file, an INI file and a
// buffer file through the built-ins; the second run's room reads them back and logs what it found.
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"
#include "tools/ContainerWriter/Assembler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<uint8_t> RoomGame(const std::string& creationCode)
{
    Pack::Assembly assembly;
    std::string error;
    EXPECT_TRUE(Pack::Assemble({{"room_first_create", creationCode}}, Pack::AssemblyOptions{}, &assembly, &error))
        << error;
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    Pack::Room room;
    room.name = "room_first";
    room.codeIndex = 0;
    w.AddRooms({room});
    assembly.AddTo(w);
    return w.Finish();
}

// A call of a built-in with string and real arguments (given first to last), its result dropped or kept in
// a local.
std::string Call(const std::string& name, const std::vector<std::string>& arguments, const std::string& keep = "")
{
    std::string code;
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
    {
        if (it->rfind("local.", 0) == 0)
            code += "push.v " + *it + "\n";
        else if (!it->empty() && it->front() == '"')
            code += "push.s " + *it + "\nconv.s.v\n";
        else
            code += "push.d " + *it + "\nconv.d.v\n";
    }
    code += "call.i " + name + " " + std::to_string(arguments.size()) + "\n";
    code += keep.empty() ? "popz.v\n" : "pop.v.v " + keep + "\n";
    return code;
}

// show_debug_message(label + string(value)) for a value kept in a local.
std::string Log(const std::string& label, const std::string& global)
{
    return "push.s \"" + label + "\"\nconv.s.v\npush.v " + global + "\ncall.i string 1\nadd.v.v\n" +
           "call.i show_debug_message 1\npopz.v\n";
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(FilesProcess, ASecondRunReadsBackTheTextIniAndBufferFilesOfTheFirst)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    const fs::path home = fs::temp_directory_path() / ("skarnhold-files-run-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    const std::string write =
        Call("file_text_open_write", {"\"notes/today.txt\""}, "local.f") +
        Call("file_text_write_string", {"local.f", "\"hello files\""}) + Call("file_text_writeln", {"local.f"}) +
        Call("file_text_write_real", {"local.f", "2.5"}) + Call("file_text_close", {"local.f"}) +
        Call("ini_open", {"\"settings.ini\""}) + Call("ini_write_real", {"\"game\"", "\"level\"", "7"}) +
        Call("ini_write_string", {"\"game\"", "\"name\"", "\"ann\""}) + Call("ini_close", {}) +
        Call("buffer_create", {"1", "1", "1"}, "local.b") + Call("buffer_write", {"local.b", "5", "1234567"}) +
        Call("buffer_write", {"local.b", "11", "\"buffered\""}) + Call("buffer_save", {"local.b", "\"data.bin\""}) +
        Call("buffer_delete", {"local.b"});
    Fixture::RunOptions options;
    options.executable = "skarnhold-runner";
    Fixture::RunResult first = Fixture::RunProcessOn(RoomGame(write), options);
    EXPECT_EQ(first.exitCode, 0) << first.err << first.output << first.out;
    const fs::path area = home / "fixture";
    EXPECT_EQ(Read(area / "notes" / "today.txt"), "hello files\r\n2.5 ");
    EXPECT_EQ(Read(area / "settings.ini"), "[game]\r\nname=\"ann\"\r\nlevel=\"7.000000\"\r\n");
    // The whole grow buffer is saved: it doubled to 16 bytes.
    EXPECT_EQ(Read(area / "data.bin"), std::string("\x87\xD6\x12\x00" "buffered\0\0\0\0", 16));

    const std::string read =
        Call("file_text_open_read", {"\"notes/today.txt\""}, "local.f") +
        Call("file_text_read_string", {"local.f"}, "local.s") + Log("text=", "local.s") +
        Call("file_text_readln", {"local.f"}) + Call("file_text_read_real", {"local.f"}, "local.r") +
        Log("real=", "local.r") + Call("file_text_close", {"local.f"}) + Call("ini_open", {"\"settings.ini\""}) +
        Call("ini_read_real", {"\"game\"", "\"level\"", "0"}, "local.l") + Log("level=", "local.l") +
        Call("ini_read_string", {"\"game\"", "\"name\"", "\"none\""}, "local.n") + Log("name=", "local.n") +
        Call("ini_close", {}) + Call("buffer_load", {"\"data.bin\""}, "local.b") +
        Call("buffer_read", {"local.b", "5"}, "local.u") + Log("u32=", "local.u") +
        Call("buffer_read", {"local.b", "11"}, "local.t") + Log("string=", "local.t");
    Fixture::RunResult second = Fixture::RunProcessOn(RoomGame(read), options);
    EXPECT_EQ(second.exitCode, 0) << second.err << second.debugLog;
    for (const char* line : {"text=hello files\n", "real=2.50\n", "level=7\n", "name=ann\n", "u32=1234567\n",
                             "string=buffered\n"})
        EXPECT_NE(second.output.find(line), std::string::npos) << line << "\n" << second.output << second.debugLog;

    if (previous != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
}

// A binary file of the game's folder left open for writing when the game ends is saved into the save area
// under its own name, as a close during the game saves it, also when the game was started from another folder.
TEST(FilesProcess, ABinaryFileOfTheGameFolderLeftOpenAtTheEndIsSavedWhereACloseSavesIt)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    Fixture::CRunnerSaveArea area;
    const fs::path game = area.folder / "game";
    fs::create_directories(game);
    const std::string code = Call("file_bin_open", {"\"keep.bin\"", "2"}, "local.f") +
                             Call("file_bin_seek", {"local.f", "3"}) + Call("file_bin_write_byte", {"local.f", "33"}) +
                             "call.i game_end 0\npopz.v\n";
    ASSERT_TRUE(Fixture::WriteFile((game / "game.win").string(), RoomGame(code)));
    ASSERT_TRUE(Fixture::WriteFile((game / "keep.bin").string(), {'o', 'l', 'd'}));
    Fixture::RunOptions options;
    options.executable = "skarnhold-runner";
    // Not headless, which ends the run at the room's start before any shut-down: game_end ends this one.
    options.headless = false;
    // The last -game names the game: the runner starts in a folder of its own, away from the game's.
    options.arguments = "-game '" + (game / "game.win").string() + "'";
    const Fixture::RunResult run = Fixture::RunProcessOn(RoomGame(code), options);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.debugLog;
    EXPECT_EQ(area.Read("keep.bin"), "old!") << run.debugLog;
    EXPECT_EQ(Read(game / "keep.bin"), "old") << "the game's folder is left as it was";
}
