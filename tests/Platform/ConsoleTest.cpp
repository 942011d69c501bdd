// Console output: standard output, the "-output" and "-debugoutput" log files, headless quiet, and the
// collecting console of error reports.
#include "Platform/Console.h"

#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConsoleFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_Dir = std::filesystem::temp_directory_path() / ("skarnhold-console-" + std::to_string(stamp));
        std::filesystem::create_directories(m_Dir);
        m_Output = m_Dir / "output.txt";
        m_DebugOutput = m_Dir / "debugoutput.txt";
        Console_SetOutputFile(m_Output.c_str());
        Console_SetDebugOutputFile(m_DebugOutput.c_str());
    }

    void TearDown() override
    {
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        Console_SetQuiet(false);
        std::filesystem::remove_all(m_Dir);
    }

    std::filesystem::path m_Dir;
    std::filesystem::path m_Output;
    std::filesystem::path m_DebugOutput;
};
} // namespace

TEST_F(ConsoleFiles, EachConsoleAppendsToItsOwnFileAndToStandardOutput)
{
    testing::internal::CaptureStdout();
    RunnerConsole.Output("Total memory used = %d(0x%08lx) bytes\n", 128, 128ul);
    DebugConsole.Output("ERROR!!! :: %s\n", "something");
    RunnerConsole.Output("no newline");
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "Total memory used = 128(0x00000080) bytes\nERROR!!! :: something\nno newline");
    EXPECT_EQ(ReadFile(m_DebugOutput), "Total memory used = 128(0x00000080) bytes\nno newline");
    EXPECT_EQ(ReadFile(m_Output), "ERROR!!! :: something\n");
}

TEST_F(ConsoleFiles, LinesAppendToAnExistingFile)
{
    std::ofstream(m_Output) << "earlier run\n";
    Console_SetQuiet(true);
    DebugConsole.Output("%s", "next\n");
    EXPECT_EQ(ReadFile(m_Output), "earlier run\nnext\n");
}

TEST_F(ConsoleFiles, HeadlessWritesNothingToStandardOutputButStillLogs)
{
    Console_SetQuiet(true);
    testing::internal::CaptureStdout();
    RunnerConsole.Output("step %d\n", 1);
    DebugConsole.Output("debug\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(m_DebugOutput), "step 1\n");
    EXPECT_EQ(ReadFile(m_Output), "debug\n");
}

TEST_F(ConsoleFiles, LongMessageReachesStandardOutputWholeAndTheFileTruncated)
{
    const std::string message(5000, 'x');
    testing::internal::CaptureStdout();
    RunnerConsole.Output("%s", message.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
    EXPECT_EQ(ReadFile(m_DebugOutput), message.substr(0, CONSOLE_BUFFER_SIZE - 1));
}

TEST_F(ConsoleFiles, NullFormatWritesNothingAndAnUnopenableFileIsIgnored)
{
    testing::internal::CaptureStdout();
    RunnerConsole.Output(nullptr);
    Console_SetDebugOutputFile((m_Dir / "missing" / "log.txt").c_str());
    RunnerConsole.Output("still printed\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still printed\n");
    EXPECT_FALSE(std::filesystem::exists(m_DebugOutput));
    EXPECT_TRUE(RunnerConsole.Query(0, 0));
}

// A message cut to the log's line size ends between two characters, in the file and in what a debugger is
// handed: the text is UTF-8 and a reader of either takes it as such. A cut line keeps its line end.
TEST_F(ConsoleFiles, ALineCutToTheLogSizeEndsBetweenCharacters)
{
    static std::string s_Captured;
    const auto capture = [](const char* text) { s_Captured = text; };
    struct Case
    {
        const char* format;
        size_t filler;
        std::string character;
        std::string kept;
    };
    const size_t room = CONSOLE_BUFFER_SIZE - 1;
    const Case cases[] = {
        {"%s\n", room - 2, "\xC3\xA9", "\n"},             // the line end takes the second byte's place
        {"%s", room - 1, "\xC3\xA9", ""},                 // only the first byte would fit
        {"%s", room - 2, "\xE2\x82\xAC", ""},             // two of three bytes
        {"%s", room - 3, "\xE2\x82\xAC", "\xE2\x82\xAC"}, // the whole character fits
        {"%s", room - 3, "\xF0\x9F\x98\x80", ""},         // three of four bytes
        {"%s\n", room - 4, "\xF0\x9F\x98\x80", "\n"},     // three of four bytes before the line end
        {"%s", room - 1, "\x80\x80", "\x80"},             // a stray continuation byte stays as it was
    };
    Console_SetQuiet(true);
    void (*saved)(const char*) = g_DebugConsoleCapture;
    g_DebugConsoleCapture = capture;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " after " + std::to_string(c.filler));
        std::filesystem::remove(m_Output);
        s_Captured.clear();
        const std::string text = std::string(c.filler, 'x') + c.character + "tail";
        DebugConsole.Output(c.format, text.c_str());
        // What follows the filler, so that a failure shows the bytes that matter.
        const auto after = [&c](const std::string& line)
        { return line.compare(0, c.filler, std::string(c.filler, 'x')) == 0 ? line.substr(c.filler) : "<cut early>"; };
        EXPECT_EQ(after(ReadFile(m_Output)), c.kept);
        EXPECT_EQ(after(s_Captured), c.kept);
    }
    g_DebugConsoleCapture = saved;
}

TEST(ConsoleNoFiles, WithoutLogFilesOnlyStandardOutputIsWritten)
{
    testing::internal::CaptureStdout();
    DebugConsole.Output("%d-%s\n", 7, "seven");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "7-seven\n");
}

TEST(ErrStreamConsole, CollectsMessagesInEngineMemoryAndGrows)
{
    const int32_t before = MemoryManager::LiveBlocks();
    {
        TErrStreamConsole report;
        EXPECT_EQ(report.m_Capacity, ERRSTREAM_INITIAL_CAPACITY);
        EXPECT_STREQ(report.Text(), "");
        EXPECT_TRUE(MemoryManager::IsManaged(report.Text()));
        EXPECT_EQ(MemoryManager::LiveBlocks(), before + 1);

        std::string expected;
        const std::string line(10000, 'L');
        for (int i = 0; i < 15; ++i)
        {
            report.Output("%d:%s\n", i, line.c_str());
            expected += std::to_string(i) + ":" + line + "\n";
        }
        EXPECT_EQ(report.Text(), expected);
        EXPECT_GT(report.m_Capacity, int32_t(expected.size()) + 1);
        EXPECT_EQ(MemoryManager::LiveBlocks(), before + 1);
    }
    EXPECT_EQ(MemoryManager::LiveBlocks(), before);
}

TEST(ErrStreamConsole, GrowsByTheMessagePlus1024WhenTheTextWouldFill)
{
    TErrStreamConsole report;
    const std::string first(ERRSTREAM_INITIAL_CAPACITY - 3, 'a');
    // A single message is at most 16383 characters, so fill the text in pieces.
    for (size_t done = 0; done < first.size(); done += 10000)
        report.Output("%s", first.substr(done, 10000).c_str());
    EXPECT_EQ(report.m_Capacity, ERRSTREAM_INITIAL_CAPACITY);
    report.Output("b");
    EXPECT_EQ(report.m_Capacity, ERRSTREAM_INITIAL_CAPACITY + 1 + 1024);
    EXPECT_EQ(std::string(report.Text()), first + "b");
}

TEST(ErrStreamConsole, AMessageLongerThanTheSharedBufferIsCutTo16383)
{
    TErrStreamConsole report;
    const std::string message(20000, 'm');
    report.Output("%s", message.c_str());
    EXPECT_EQ(std::string(report.Text()), message.substr(0, ERRSTREAM_BUFFER_SIZE - 1));

    // The cut ends between two characters: the report goes to the dialog and the debugger as UTF-8.
    TErrStreamConsole wide;
    const std::string filler(ERRSTREAM_BUFFER_SIZE - 2, 'm');
    wide.Output("%s\xC3\xA9 and more", filler.c_str());
    const std::string text = wide.Text();
    EXPECT_EQ(text.compare(0, filler.size(), filler) == 0 ? text.substr(filler.size()) : "<cut early>", "");
}

// A reader of standard output that goes away (a launcher that closed, a pipe into a program that ended) takes
// nothing from the game: its lines still reach the log file, and the game goes on.
TEST_F(ConsoleFiles, StandardOutputWithoutAReaderEndsNothingAndTheLogKeepsEveryLine)
{
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::signal(SIGPIPE, SIG_DFL);
        int ends[2];
        if (pipe(ends) != 0) _exit(2);
        close(ends[0]);
        if (dup2(ends[1], STDOUT_FILENO) < 0) _exit(3);
        DebugConsole.Output("first %d\n", 1);
        // A caller that reports a failure reads its errno after the line as well.
        errno = ENOSPC;
        DebugConsole.Output("second %d\n", 2);
        if (errno != ENOSPC) _exit(5);
        // The signal of the failed writes is not left waiting for the thread either.
        std::signal(SIGPIPE, SIG_DFL);
        sigset_t pending;
        sigpending(&pending);
        _exit(sigismember(&pending, SIGPIPE) ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(ReadFile(m_Output), "first 1\nsecond 2\n");
}
