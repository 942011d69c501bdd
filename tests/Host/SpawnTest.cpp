// Programs started from the game: waited for or not, and never left behind once they have ended.
#include "Host/Win32/SafeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <time.h>
#include <unistd.h>

TEST(Spawn, ProgramsStartWaitedOrCollectedOnceEnded)
{
    EXPECT_TRUE(Host_SpawnProcess("true", "", nullptr, true, nullptr));
    EXPECT_FALSE(Host_SpawnProcess("no-such-program-anywhere", "", nullptr, true, nullptr));
    EXPECT_FALSE(Host_SpawnProcess("", "", nullptr, false, nullptr));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Host_SpawnProcess("true", "", nullptr, false, nullptr));
    // The three end at once; wait for that (a bounded wait: a few seconds at most).
    int32_t left = Host_UnwaitedChildren();
    for (int tries = 0; tries < 500 && left > 0; ++tries)
    {
        struct timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        left = Host_UnwaitedChildren();
    }
    EXPECT_EQ(left, 0) << "ended programs are collected";
}

// A program started from the game begins with the default handling of every signal, whatever the game's process
// chose for its own: the game ignores the broken-pipe signal once its networking starts, and a program that
// inherited that would write on for ever into a pipe nobody reads.
TEST(Spawn, AProgramStartsWithTheDefaultSignalHandling)
{
    const std::string mark = ::testing::TempDir() + "spawn-survived-" + std::to_string(getpid());
    std::remove(mark.c_str());
    void (*saved)(int) = std::signal(SIGPIPE, SIG_IGN);
    // The shell sends itself the signal: with the default handling it ends there and writes nothing.
    const std::string script = "\"kill -PIPE $$; echo survived > " + mark + "\"";
    Host_SpawnProcess("sh", ("-c " + script).c_str(), nullptr, true, nullptr);
    std::signal(SIGPIPE, saved);
    EXPECT_NE(access(mark.c_str(), F_OK), 0) << "the program ignored the broken-pipe signal as the game does";
    std::remove(mark.c_str());
}

// A name handed to the desktop's opener is opened as a name, whatever it begins with: one that begins with "-" is
// not read as an option of the opener.
TEST(Spawn, TheDesktopOpenerTakesEveryNameAsAName)
{
    const std::string folder = ::testing::TempDir() + "opener-" + std::to_string(getpid());
    const std::string log = folder + "/log";
    std::filesystem::create_directories(folder);
    {
        std::FILE* script = std::fopen((folder + "/xdg-open").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fprintf(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\" >> '%s'; done\n", log.c_str());
        std::fclose(script);
    }
    std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    const char* const names[] = {"--version", "-x.txt", "notes.txt", "a b;c", "https://example.com/?a=1&b=2"};
    for (const char* name : names)
        EXPECT_TRUE(Host_OpenWithDesktop(name, folder.c_str())) << name;
    setenv("PATH", path.c_str(), 1);
    for (int tries = 0; tries < 500 && Host_UnwaitedChildren() > 0; ++tries)
    {
        struct timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    std::multiset<std::string> given;
    if (std::FILE* in = std::fopen(log.c_str(), "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, in) != nullptr)
            given.insert(std::string(line, std::strcspn(line, "\n")));
        std::fclose(in);
    }
    EXPECT_EQ(given, (std::multiset<std::string>{"./--version", "./-x.txt", "notes.txt", "a b;c",
                                                 "https://example.com/?a=1&b=2"}));
    std::filesystem::remove_all(folder);
}
