// The scripted player's file: lines it cannot take are named on the console, and only a regular file is read.
#include "Files/IO/IO_InputScript.h"
#include "Host/Window/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string ScriptPath()
{
    return testing::TempDir() + "skarnhold_inputscript_" + std::to_string(getpid()) + ".txt";
}

std::string OpenScript(const std::string& path)
{
    testing::internal::CaptureStdout();
    IO_InputScriptOpen(path.c_str());
    IO_InputScriptClose();
    return testing::internal::GetCapturedStdout();
}
} // namespace

TEST(InputScript, FramesNoRunReachesAreRefusedWithTheirLine)
{
    const std::string path = ScriptPath();
    std::ofstream(path) << "9223372036854775807 press A\n"
                           "2147483648 down B\n"
                           "2147483647 up B\n"
                           "99999999999999999999 quit\n";
    const std::string console = OpenScript(path);
    std::filesystem::remove(path);
    EXPECT_NE(console.find("Input script: line 1 names a frame beyond 2147483647: 9223372036854775807 press A\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("Input script: line 2 names a frame beyond 2147483647: 2147483648 down B\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("line 3"), std::string::npos) << "the last frame is taken\n" << console;
    EXPECT_NE(console.find("Input script: line 4 is not an action: 99999999999999999999 quit\n"), std::string::npos)
        << console;
}

TEST(InputScript, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    const std::string path = ScriptPath();
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const std::string console = OpenScript(path);
    std::filesystem::remove(path);
    EXPECT_EQ(console, "Input script: cannot read " + path + " (not a regular file)\n");
}

// A key is named whole: a name that only begins as one does ("F1x", a function key with letters after it) names
// no key, where it was taken for that key.
TEST(InputScript, AKeyNameIsReadWhole)
{
    const struct
    {
        const char* name;
        int32_t key;
    } cases[] = {
        {"F1", VK_F1}, {"F12", VK_F1 + 11}, {"F24", VK_F1 + 23}, {"F1x", -1}, {"F2-", -1},
        {"F25", -1},   {"F0", -1},      {"65", 'A'},         {"65x", -1}, {"a", 'A'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IO_InputScriptKey(c.name), c.key) << c.name;
}
