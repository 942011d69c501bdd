#include "Host/Win32/FileDialog.h"
#include "Host/Win32/HostDialog.h"
#include "Host/Win32/HostMode.h"
#include "Host/Win32/MessageBox.h"
#include "tests/fixtures/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
TEST(DialogHeadless, MessageBoxWritesToStandardErrorAndAnswersItsDefaultButton)
{
    Host_SetHeadless(true);
    const std::pair<uint32_t, int> cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, IDOK},
    };
    for (const auto& [type, answer] : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxUtf8("Unable to find game!!: x", "Caption", type), answer) << type;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Caption: Unable to find game!!: x\n");
    }
    ::testing::internal::CaptureStderr();
    MessageBoxUtf8(nullptr, nullptr, MB_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\n");
    Host_SetHeadless(false);
}

TEST(DialogHeadless, OpenFileDialogIsCancelled)
{
    Host_SetHeadless(true);
    char path[64] = "previous";
    EXPECT_FALSE(GetOpenFileNameUtf8("Open", path, sizeof path));
    EXPECT_STREQ(path, "");
    Host_SetHeadless(false);
}

TEST(DialogNoDisplay, WithoutADisplayBoxesGoToStandardError)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(Host_HasDisplay());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxUtf8("text", "", MB_YESNO), IDYES);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "text\n");
    char path[64];
    EXPECT_FALSE(GetOpenFileNameUtf8("Open", path, sizeof path));
}

// An environment variable set for the length of a test and given back after it.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (m_Had) m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_Had)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name, m_Old;
    bool m_Had = false;
};

// An answer longer than the pipe it comes back through (a long text pasted into the input) is read while the
// dialog program is still writing it: the modal dialog returns with the whole answer instead of waiting for
// a program that waits for it.
TEST(DialogProgram, AnAnswerLongerThanItsPipeComesBackWhole)
{
    std::string folder = (std::filesystem::temp_directory_path() / "skarnhold-dialog-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string program = folder + "/zenity";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nhead -c 300000 /dev/zero | tr '\\0' a\necho\n";
    }
    chmod(program.c_str(), 0700);
    const std::string path = folder + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
    {
        ScopedEnv searched("PATH", path.c_str());
        ScopedEnv display("DISPLAY", ":0");
        ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        Host_SetHeadless(false);
        HostDialogRequest request;
        request.kind = HOSTDIALOG_INPUT;
        request.caption = "Caption";
        request.text = "Prompt";
        const HostDialogAnswer answer = HostDialog_Run(request);
        EXPECT_TRUE(answer.confirmed);
        EXPECT_EQ(answer.value, std::string(300000, 'a'));
    }
    std::filesystem::remove_all(folder);
}

// A stand-in for the dialog program, found first on the search path while it lives: it writes its arguments
// down, then runs the given shell lines (its answer).
class StandIn
{
public:
    explicit StandIn(const std::string& answer)
        : m_Folder((std::filesystem::temp_directory_path() / "skarnhold-dialog-XXXXXX").string())
    {
        if (mkdtemp(m_Folder.data()) == nullptr) return;
        const std::string program = m_Folder + "/zenity";
        {
            std::ofstream script(program);
            script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << Seen() << ".part'\nmv '"
                   << Seen() << ".part' '" << Seen() << "'\n"
                   << answer << "\n";
        }
        chmod(program.c_str(), 0700);
        const char* old = std::getenv("PATH");
        m_Path =
            std::make_unique<ScopedEnv>("PATH", (m_Folder + ":" + (old != nullptr ? old : "/usr/bin:/bin")).c_str());
        Host_SetHeadless(false);
    }
    ~StandIn()
    {
        m_Path.reset();
        std::filesystem::remove_all(m_Folder);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::vector<std::string> Arguments() const
    {
        std::ifstream in(Seen(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        for (size_t start = 0; start < all.size();)
        {
            const size_t end = all.find('\0', start);
            arguments.push_back(all.substr(start, end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
        return arguments;
    }

private:
    std::string Seen() const { return m_Folder + "/arguments"; }
    std::string m_Folder;
    std::unique_ptr<ScopedEnv> m_Path;
    ScopedEnv m_Display{"DISPLAY", ":0"};
    ScopedEnv m_Driver{"SDL_VIDEODRIVER", nullptr};
};

// The arguments the dialog program is started with for a modal dialog of the request.
std::vector<std::string> ArgumentsOf(const HostDialogRequest& request)
{
    StandIn program("echo ok");
    HostDialog_Run(request);
    return program.Arguments();
}

bool Has(const std::vector<std::string>& arguments, const std::string& argument)
{
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

// The dialog program reads its prompt with escapes (\t, \n) and an underscore marking the next letter as the
// access key: a prompt reaches it so that it shows as the game wrote it, where C:\temp showed a tab and
// Save_game lost its underscore.
TEST(DialogProgram, APromptIsShownAsWritten)
{
    HostDialogRequest request;
    request.kind = HOSTDIALOG_INPUT;
    request.caption = "Save_game";
    request.text = "Save_game in C:\\temp\\new\rnext __ line";
    request.value = "a_b\\n";
    const std::vector<std::string> arguments = ArgumentsOf(request);
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(Has(arguments, "--text=Save__game in C:\\\\temp\\\\new\nnext ____ line"));
    EXPECT_TRUE(Has(arguments, "--title=Save_game")) << "the title is taken as it is";
    EXPECT_TRUE(Has(arguments, "--entry-text=a_b\\n")) << "and so is the answer's default";
}

// The dialog program ends at once on a text that is not well-formed UTF-8, so that dialog was never shown and
// read as cancelled: such bytes reach it as U+FFFD, the engine's pair of surrogates as the one character it
// stands for, and a file name as the bytes it is.
TEST(DialogProgram, TextsThatAreNoUtf8AreShownWithReplacementCharacters)
{
    const std::string bad = "a\xFF"
                            "b\xC3"
                            "c\xED\xA0\x80"
                            "d\xE2\x82";
    const std::string shown = "a\xEF\xBF\xBD"
                              "b\xEF\xBF\xBD"
                              "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                              "d\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::string pair = "\xED\xA0\xBD\xED\xB8\x80 \xC3\xA9"; // U+1F600 as two surrogates, and an e-acute

    HostDialogRequest input;
    input.kind = HOSTDIALOG_INPUT;
    input.caption = bad;
    input.text = pair;
    input.value = bad;
    std::vector<std::string> arguments = ArgumentsOf(input);
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(Has(arguments, "--title=" + shown));
    EXPECT_TRUE(Has(arguments, "--text=\xF0\x9F\x98\x80 \xC3\xA9"));
    EXPECT_TRUE(Has(arguments, "--entry-text=" + shown));

    HostDialogRequest file;
    file.kind = HOSTDIALOG_OPEN_FILE;
    file.caption = "Open";
    file.value = "name\xFF.txt";
    file.filters = {{"Text\xFF", "*.txt"}};
    arguments = ArgumentsOf(file);
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(Has(arguments, "--file-filter=Text\xEF\xBF\xBD | *.[tT][xX][tT]"));
    EXPECT_TRUE(Has(arguments, "--filename=name\xFF.txt"));
}
// A single argument of a started program holds at most 128 KiB: a prompt or caption longer than that reaches
// the dialog program cut before a character, where the program could not be started and the dialog read as
// cancelled without being shown.
TEST(DialogProgram, AHugePromptIsCutSoThatTheDialogStillShows)
{
    HostDialogRequest request;
    request.kind = HOSTDIALOG_INPUT;
    request.caption = std::string(200000, 'c');
    std::string prompt, shown;
    while (prompt.size() < 300000)
    {
        prompt += "\\\xC3\xA9_";
        shown += "\\\\\xC3\xA9__";
    }
    request.text = prompt;
    const std::vector<std::string> arguments = ArgumentsOf(request);
    ASSERT_FALSE(arguments.empty()) << "the dialog program was started";
    for (const std::string& argument : arguments)
    {
        EXPECT_LT(argument.size(), 131072u);
        if (argument.rfind("--text=", 0) != 0) continue;
        const std::string text = argument.substr(7);
        EXPECT_GT(text.size(), 30000u) << "a long prompt is kept as far as it fits";
        EXPECT_EQ(shown.compare(0, text.size(), text), 0) << "cut before a character, its escapes whole";
        EXPECT_NE(text.back(), '\xC3');
        const size_t backslashes = text.size() - text.find_last_not_of('\\') - 1;
        EXPECT_EQ(backslashes % 2, 0u) << "no escape is split";
    }
}

// An asynchronous question or message is a window of its own that the frames go on beside: the first look finds
// it still open, where the question was asked in a box that held the game until it was answered. Its text is
// shown as written, markup and escapes included.
TEST(DialogProgram, AnAsynchronousQuestionOrMessageLeavesTheGameRunning)
{
    for (const HostDialogKind kind : {HOSTDIALOG_QUESTION, HOSTDIALOG_MESSAGE})
    {
        StandIn program("sleep 0.3\nexit 1");
        HostDialogRequest request;
        request.kind = kind;
        request.caption = "Caption";
        request.text = "one\rtwo <b>C:\\temp</b>";
        HostDialogSession* session = HostDialog_Start(request);
        HostDialogAnswer answer;
        EXPECT_FALSE(HostDialog_Poll(session, &answer)) << kind << ": open while the player has not answered";
        bool done = false;
        for (int i = 0; i < 500 && !done; ++i)
        {
            usleep(10000);
            done = HostDialog_Poll(session, &answer);
        }
        EXPECT_TRUE(done) << kind;
        if (kind == HOSTDIALOG_QUESTION)
        {
            EXPECT_FALSE(answer.confirmed) << "answered No";
        }
        HostDialog_Close(session);
        const std::vector<std::string> arguments = program.Arguments();
        EXPECT_TRUE(Has(arguments, kind == HOSTDIALOG_QUESTION ? "--question" : "--info")) << kind;
        EXPECT_TRUE(Has(arguments, "--no-markup")) << kind;
        EXPECT_TRUE(Has(arguments, "--text=one\ntwo <b>C:\\temp</b>")) << kind;
    }
}

// A dialog program that ignores the request to end does not hold the game's close: it is ended after a while.
TEST(DialogProgram, ClosingADialogWhoseProgramIgnoresTheEndRequestReturns)
{
    StandIn program("trap '' TERM\nwhile :; do sleep 1; done");
    HostDialogRequest request;
    request.kind = HOSTDIALOG_MESSAGE;
    request.caption = "Caption";
    request.text = "Text";
    HostDialogSession* session = HostDialog_Start(request);
    HostDialogAnswer answer;
    for (int i = 0; i < 50 && program.Arguments().empty(); ++i)
        usleep(10000);
    EXPECT_FALSE(HostDialog_Poll(session, &answer)) << "still open";
    const auto start = std::chrono::steady_clock::now();
    HostDialog_Close(session);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A filter's patterns match as they do where the game's filters are written: without regard to case, and "*.*"
// any file, one without an extension too, and a space as one of the name, where the dialog program's patterns hid
// B.TXT from "*.txt", README from "*.*", and "my 1.sav" from "my 1.sav", which they took for two patterns.
TEST(DialogProgram, FilterPatternsMatchWithoutRegardToCase)
{
    HostDialogRequest request;
    request.kind = HOSTDIALOG_OPEN_FILE;
    request.filters = {{"All", "*.*"}, {"Text", "*.txt; *.Doc"}, {"Odd", "a[1]?.z9"}, {"Saves", "my 1.sav"}};
    const std::vector<std::string> arguments = ArgumentsOf(request);
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(Has(arguments, "--file-filter=All | *"));
    EXPECT_TRUE(Has(arguments, "--file-filter=Text | *.[tT][xX][tT] *.[dD][oO][cC]"));
    EXPECT_TRUE(Has(arguments, "--file-filter=Odd | [aA][[]1]?.[zZ]9")) << "a bracket is no class there";
    EXPECT_TRUE(Has(arguments, "--file-filter=Saves | [mM][yY][ ]1.[sS][aA][vV]"))
        << "a space, which parts the program's patterns, is one of the name";
}

// A file dialog whose folder, filter texts or list of choices are longer than a started program's arguments hold
// still shows: a folder no path can be long is none, a choice's texts are cut to fit one argument, and the choices
// that find no room are left out, where the program could not be started and the dialog read as cancelled.
TEST(DialogProgram, AFileDialogWithHugeTextsStillShows)
{
    const auto arguments =
        [](const std::string& folder, const std::vector<std::pair<std::string, std::string>>& filters)
    {
        HostDialogRequest request;
        request.kind = HOSTDIALOG_OPEN_FILE;
        request.folder = folder;
        request.value = "name.txt";
        request.filters = filters;
        return ArgumentsOf(request);
    };
    std::vector<std::string> seen = arguments("/tmp/" + std::string(200000, 'f'), {{"Text", "*.txt"}});
    ASSERT_FALSE(seen.empty()) << "a folder too long to be one";
    EXPECT_TRUE(Has(seen, "--filename=name.txt")) << "the dialog starts where it would without a folder";

    seen = arguments("", {{std::string(50000, '\xFF'), std::string(50000, '\xFF')}, {"All", "*.*"}});
    ASSERT_FALSE(seen.empty()) << "a choice whose texts are no UTF-8";
    size_t choices = 0;
    for (const std::string& argument : seen)
    {
        EXPECT_LT(argument.size(), 131072u);
        choices += argument.rfind("--file-filter=", 0) == 0;
    }
    EXPECT_EQ(choices, 2u);
    EXPECT_TRUE(Has(seen, "--file-filter=All | *"));

    seen = arguments("", {{std::string(30000, 'T'), std::string(30000, 't')}});
    ASSERT_EQ(seen.size(), 4u);
    const std::string patterns = seen.back().substr(seen.back().find(" | ") + 3);
    EXPECT_EQ(patterns.size() % 4, 0u) << "a letter's class is not cut open";
    EXPECT_EQ(patterns.substr(patterns.size() - 4), "[tT]");

    std::vector<std::pair<std::string, std::string>> many(300000, {"Text", "*.txt"});
    many.front() = {"First", "*.a"};
    seen = arguments("", many);
    ASSERT_FALSE(seen.empty()) << "a list of choices too long for the program's arguments";
    EXPECT_TRUE(Has(seen, "--file-filter=First | *.[aA]")) << "the choices that fit are offered in order";
}

// The dialog program ends its answer with one line break: a file whose name itself ends in a line break or a
// carriage return is the file named, where every one of them was taken off and another file, or none, was named:
// the file the game is given, and the game file chosen to run.
TEST(DialogProgram, AChosenNameEndingInALineBreakKeepsIt)
{
    const struct
    {
        const char* printed; // what the program writes, in printf's form
        const char* chosen;
    } cases[] = {
        {"/tmp/notes\\n", "/tmp/notes"},
        {"/tmp/notes\\r\\n", "/tmp/notes\r"},
        {"/tmp/notes\\n\\n", "/tmp/notes\n"},
        {"/tmp/a\\nb\\n", "/tmp/a\nb"},
    };
    for (const auto& c : cases)
    {
        StandIn program(std::string("printf '") + c.printed + "'");
        HostDialogRequest request;
        request.kind = HOSTDIALOG_OPEN_FILE;
        const HostDialogAnswer answer = HostDialog_Run(request);
        EXPECT_TRUE(answer.confirmed) << c.printed;
        EXPECT_EQ(answer.value, c.chosen) << c.printed;
        char game[64];
        EXPECT_TRUE(GetOpenFileNameUtf8("Open", game, sizeof game)) << c.printed;
        EXPECT_STREQ(game, c.chosen) << "the game to run: " << c.printed;
    }
}


// The first line that a command writes, without its line break.
std::string FirstLine(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::string();
    char line[256] = "";
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::string text = read ? line : "";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A message box whose text has a line too long for the screen, or more lines than it holds, comes up as one that
// fits the screen, its lines broken as a message box breaks them, and is answered, where the window system
// refused a box wider or taller than it can make: the box never showed, the player never saw the message, and a
// question read as cancelled.
TEST(DialogWindow, AMessageTooLongForTheScreenIsShownInABoxThatFitsIt)
{
    // The box is shown by a fresh copy of this program, which runs this test alone and takes this branch: a box of
    // this process would meet the window system as the tests before it left it.
    if (const char* shown = std::getenv("SKARNHOLD_TEST_BOX_TEXT"))
    {
        Host_SetHeadless(false);
        bool answered = false;
        const int button = MessageBoxUtf8(shown, "skarnhold-long-box", MB_OK, &answered);
        _exit(answered && button == IDOK ? 0 : 3);
    }
    if (!std::filesystem::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool to answer the box";
    Fixture::VirtualDisplay display("1024x768x24");
    if (!display.Running()) GTEST_SKIP() << "no virtual X server (Xvfb)";
    std::string line, lines;
    for (int i = 0; i < 800; ++i)
        line += "word ";
    for (int i = 0; i < 2500; ++i)
        lines += "line " + std::to_string(i) + "\r";
    const std::string under = "DISPLAY=" + display.Name() +
                              " xdotool mousemove 512 384 getmouselocation --shell 2>/dev/null | grep WINDOW= | cut -d= -f2";
    const std::string root = FirstLine(under);
    ASSERT_FALSE(root.empty());
    for (const std::string& text : {line, lines, std::string(5000, 'w')})
    {
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("DISPLAY", display.Name().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SKARNHOLD_TEST_BOX_TEXT", text.c_str(), 1);
            const std::string filter =
                "--gtest_filter=DialogWindow.AMessageTooLongForTheScreenIsShownInABoxThatFitsIt";
            execl("/proc/self/exe", "test_Host", filter.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        std::string window;
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 400 && window.empty() && !ended; ++i)
        {
            usleep(50000);
            ended = waitpid(child, &status, WNOHANG) == child;
            if (ended) break;
            // The box comes up in the middle of the screen, where the root window was.
            window = FirstLine(under);
            if (window == root) window.clear();
        }
        EXPECT_FALSE(window.empty()) << "the box comes up: " << text.substr(0, 20);
        if (!window.empty())
        {
            const std::string geometry =
                "DISPLAY=" + display.Name() + " xdotool getwindowgeometry --shell " + window + " | grep ";
            EXPECT_LE(std::stoi("0" + FirstLine(geometry + "WIDTH | cut -d= -f2")), 1024) << text.substr(0, 20);
            EXPECT_LE(std::stoi("0" + FirstLine(geometry + "HEIGHT | cut -d= -f2")), 768) << text.substr(0, 20);
            FirstLine("DISPLAY=" + display.Name() + " xdotool key --window " + window + " Return");
        }
        for (int i = 0; i < 200 && !ended; ++i)
        {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) usleep(50000);
        }
        if (!ended)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "answered OK: " << text.substr(0, 20);
    }
}

} // namespace
