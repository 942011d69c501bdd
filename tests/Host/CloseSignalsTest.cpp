// Close requests by signal: the first asks the game to close, and once the frame loop has taken it a second
// one ends the process at once instead of queueing another request.
#include "Host/Win32/CloseSignals.h"
#include "Host/Win32/SafeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Runs the steps in a child process; how it ended.
int InChild(void (*steps)())
{
    const pid_t child = fork();
    if (child == 0)
    {
        steps();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// Whether the folder holds a file written beside "big.dat" ("big.dat.XXXXXX").
bool HasTemporary(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(dir))
        found = found || std::strncmp(entry->d_name, "big.dat.", 8) == 0;
    closedir(dir);
    return found;
}
} // namespace

TEST(CloseSignals, TheFirstSignalIsAQuietRequestTakenOnce)
{
    const int status = InChild([] {
        Host_InstallCloseSignals();
        if (Host_TakeCloseRequest()) _exit(2);
        raise(SIGTERM);
        if (!Host_TakeCloseRequest()) _exit(3);
        if (Host_TakeCloseRequest()) _exit(4);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CloseSignals, ASecondSignalEndsTheProcessAtOnce)
{
    static int s_Signal;
    for (const int signal : {SIGTERM, SIGINT})
    {
        s_Signal = signal;
        // Taken by the frame loop, then asked again while the game's end runs.
        int status = InChild([] {
            Host_InstallCloseSignals();
            raise(s_Signal);
            Host_TakeCloseRequest();
            raise(s_Signal);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal << ": the process went on to end normally";
        EXPECT_EQ(WTERMSIG(status), signal);
        // Two before the frame loop looked end it as well.
        status = InChild([] {
            Host_InstallCloseSignals();
            raise(s_Signal);
            raise(s_Signal);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

// Each pass of the restart loop installs the handling again for its own game: a close that an earlier pass took
// (a game of a chain that closed, after which the exit file runs) is not the new game's, so the new game's first
// signal asks it to close as its window's close does, where it ended the process at once without the game's end.
TEST(CloseSignals, ACloseTakenInAnEarlierPassIsNotTheNextGames)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        static int s_Signal;
        s_Signal = signal;
        const int status = InChild([] {
            Host_InstallCloseSignals();
            raise(s_Signal);
            if (!Host_TakeCloseRequest()) _exit(2);
            // The next pass.
            Host_InstallCloseSignals();
            if (Host_TakeCloseRequest()) _exit(3);
            raise(s_Signal);
            if (!Host_TakeCloseRequest()) _exit(4);
        });
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal << ": the next game's first close ended the process";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal;
    }
}

// A close asked for while one pass ended, and not yet taken, still closes the game of the next pass.
TEST(CloseSignals, ACloseNotYetTakenWaitsForTheNextPass)
{
    const int status = InChild([] {
        Host_InstallCloseSignals();
        raise(SIGTERM);
        Host_InstallCloseSignals();
        if (!Host_TakeCloseRequest()) _exit(2);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An end at once leaves no temporary file of a write that was under way: the files beside their targets are
// removed before the process ends.
TEST(CloseSignals, AnEndAtOnceRemovesTheFileBeingWritten)
{
    static std::string s_Folder;
    char pattern[] = "/tmp/skarnhold-signal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    s_Folder = pattern;
    const int status = InChild([] {
        Host_InstallCloseSignals();
        std::thread([] {
            const std::vector<uint8_t> bytes(size_t(16) << 20, 0x5A);
            for (;;)
                Host_WriteFileAtomic((s_Folder + "/big.dat").c_str(), bytes.data(), bytes.size());
        }).detach();
        // Both signals come while a temporary file is there.
        for (int i = 0; i < 2; ++i)
        {
            while (!HasTemporary(s_Folder))
                usleep(100);
            raise(SIGTERM);
        }
        _exit(5);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the process went on to end normally";
    EXPECT_FALSE(HasTemporary(s_Folder)) << "a temporary file was left in " << s_Folder;
    std::system(("rm -rf '" + s_Folder + "'").c_str());
}
