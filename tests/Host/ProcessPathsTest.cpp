/*
 * Runs the UTF-8 path functions and the command line join on absolute, relative and
 * environment-given paths. The path calls fill a caller's buffer and return false when the result
 * does not fit. The join returns a length instead, so a cut shows only by comparing that with the
 * buffer size.
 */
#include "Host/Win32/Folders.h"
#include "Host/Win32/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
std::string Full(const char* path)
{
    char out[4096];
    return GetFullPathNameUtf8(path, out, sizeof out) ? out : "<none>";
}

TEST(ProcessPaths, FullPathFoldsDotsAndKeepsAbsolutePaths)
{
    EXPECT_EQ(Full("/a/b/../c/./d"), "/a/c/d");
    EXPECT_EQ(Full("/a//b/"), "/a/b/");
    EXPECT_EQ(Full("/../.."), "/");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A working directory of "/" counts as empty here, or the expected path would start with two
    // slashes.
    EXPECT_EQ(Full("x.win"), std::string(cwd == std::string("/") ? "" : cwd) + "/x.win");
}

TEST(ProcessPaths, FullPathThatDoesNotFitIsRefused)
{
    char out[8];
    EXPECT_FALSE(GetFullPathNameUtf8("/a/long/path", out, sizeof out));
    EXPECT_STREQ(out, "");
}

TEST(ProcessPaths, ModuleFileNameIsThisExecutable)
{
    char path[4096];
    ASSERT_TRUE(GetModuleFileNameUtf8(path, sizeof path));
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(std::string(path).find("test_Host"), std::string::npos);
    char small[4];
    EXPECT_FALSE(GetModuleFileNameUtf8(small, sizeof small));
}

TEST(ProcessPaths, TempPathEndsWithASeparator)
{
    setenv("TMPDIR", "/var/tmp", 1);
    char out[256];
    ASSERT_TRUE(GetTempPathUtf8(out, sizeof out));
    EXPECT_STREQ(out, "/var/tmp/");
    unsetenv("TMPDIR");
    ASSERT_TRUE(GetTempPathUtf8(out, sizeof out));
    EXPECT_STREQ(out, "/tmp/");
}

TEST(ProcessPaths, JoinReportsTheFullLengthAndTruncatesSafely)
{
    const char* argv[] = {"prog", "a b"};
    char out[6];
    size_t needed = Host_JoinCommandLine(2, argv, out, sizeof out);
    // Four characters, a space and five for the quoted argument make 10, without the terminator;
    // the 6 bytes hold five and the terminator.
    EXPECT_EQ(needed, std::string("prog \"a b\"").size());
    EXPECT_STREQ(out, "prog ");
}
} // namespace
