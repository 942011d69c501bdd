// The runtime error report: its exact text for events, time lines, shaders and debug data, the dialog's
// answers, fatal and non-fatal errors, unattended and headless runs, and the word tables.
#include "Files/Base/ErrorDialog.h"
#include "Files/Base/Messages.h"
#include "Files/Base/Options.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Host/Win32/HostMode.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <string>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// FatalErrorWithoutDisplayIsLoggedAndEndsWithCodeOne repeats this width in its pattern as #{92},
// so the two must change together.
const std::string HASHES(92, '#');
const std::string DASHES(92, '-');

// A file that is missing or empty reads as the empty string, so a test that expects an empty log
// passes whether or not the log was ever created.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives the empty text when no report is remembered, as after Reset, so a test can search the
// result without checking for null first.
std::string LastError()
{
    return g_pLastErrorText != nullptr && g_pLastErrorText->m_pText != nullptr ? g_pLastErrorText->m_pText : "";
}

// Steps from lead byte to lead byte and checks that each character has all its continuation bytes.
// For C3 A9 the lead C3 gives a length of 2 and A9 passes the 10xxxxxx check; a text cut after C3
// fails because i + 2 passes its end.
bool ValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        // A byte from 0x80 to 0xBF cannot start a character and gets length 0. The next line must
        // refuse it, since adding 0 to i would loop forever.
        const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// What a scripted dialog saw and pressed.
struct DialogScript
{
    // Must hold at least one entry before a dialog opens, because ScriptedChooser falls back to
    // the entry at size() - 1.
    std::vector<int> presses; // pressed in order; the last one repeats
    size_t next = 0;
    std::vector<std::string> texts;
    std::vector<bool> ignoreVisible;
};
// Borrowed from the running test, whose script is a local variable. The chooser is a plain
// function without a context argument, so it reaches its script through this global.
DialogScript* g_Script;

// Records what the dialog shows before it returns the press, so texts[i] is the state that press i
// met. One dialog that stays open over several presses therefore adds several entries.
int ScriptedChooser(HDLG dialog)
{
    g_Script->texts.push_back(GetDlgItemTextUtf8(dialog, IDC_ERROR_TEXT));
    g_Script->ignoreVisible.push_back(IsDlgItemVisible(dialog, IDC_ERROR_IGNORE) != FALSE);
    // With the single press Abort, the first call takes index 0 and moves next to 1; a second call
    // finds next at the end and takes index 0 again.
    const size_t at = g_Script->next < g_Script->presses.size() ? g_Script->next++ : g_Script->presses.size() - 1;
    return g_Script->presses[at];
}

// Gives each test a clean error state, its own log file and an object named obj_a as the object of
// the current event. Tests start headless; those that need a dialog call Answer or clear
// g_HeadlessNoDialogs.
class RuntimeErrorReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console_SetQuiet(true);
        // The name depends only on the test's name, so a death test's child process, which runs
        // SetUp again, writes the same file that its parent reads afterwards.
        m_Log = ::testing::TempDir() + "skarnhold_runtime_error_log_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        // Tests compare the whole log, so text left by an earlier run must go before the console
        // is pointed at the file.
        std::remove(m_Log.c_str());
        Console_SetOutputFile(m_Log.c_str());
        Reset();
        Object_Init();
        // An extra object comes first so that m_Object is not the first one. A report that ignored
        // g_EventObject and took the first object would not print obj_a.
        Object_Add();
        m_Object = Object_Add();
        FindObject(m_Object)->SetName("obj_a");
        // Has to follow Reset, which sets the event object to 0. A test that calls Reset again in
        // its body must set it again too if its report names the object.
        g_EventObject = m_Object;
    }
    void TearDown() override
    {
        // The chooser goes before the script pointer is cleared, because ScriptedChooser reads
        // through that pointer without a check.
        Dialog_SetChooser(nullptr);
        g_Script = nullptr;
        Object_ClearAll();
        Reset();
        Console_SetOutputFile(nullptr);
        std::remove(m_Log.c_str());
        Console_SetQuiet(false);
    }
    // Puts the globals that steer or record an error back to a run without errors. Tests with a
    // table of cases call it for each case: once g_ErrorAborting is set, later errors are dropped,
    // so one fatal case would silence those after it.
    static void Reset()
    {
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        // The remembered report is a counted string, so its reference is released before the
        // pointer is cleared; clearing alone would leak it.
        if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = nullptr;
        RoomRequest = ROOM_REQUEST_NONE;
        g_EventType = 0;
        g_EventNumber = 0;
        g_EventObject = 0;
        g_EventActionIndex = 0;
        g_pShaderErrorName = nullptr;
        g_ShaderErrorFragment = false;
        // A test may point this at a machine on its own stack, which must not stay reachable after
        // the test.
        VM_CurrentMachine = nullptr;
        g_WatchEvaluation = false;
        g_ShowErrors = true;
        g_HeadlessNoDialogs = true;
        g_Options.errorsAreFatal = false;
        // Consume a quit posted by a fatal error, so that it does not reach another test.
        g_Running = 1;
        Run_ProcessMessages();
        g_Running = 0;
    }
    // The script is borrowed and must outlive the dialogs it answers. Call this after Reset, which
    // turns dialogs off again; a test that needs headless mode together with a script sets the
    // flag after this call.
    void Answer(DialogScript& script)
    {
        g_HeadlessNoDialogs = false;
        g_Script = &script;
        Dialog_SetChooser(ScriptedChooser);
    }
    // The quit request of a fatal error ends the frame loop at its next message pump.
    static bool QuitPosted()
    {
        // The pump clears g_Running when it meets a quit, so it is raised first and read
        // afterwards. This also consumes the quit: a second call gives false unless another was
        // posted in between.
        g_Running = 1;
        Run_ProcessMessages();
        const bool posted = g_Running == 0;
        g_Running = 0;
        return posted;
    }
    std::string Log() const { return ReadFile(m_Log); }

    std::string m_Log;
    int32_t m_Object = 0;
};

// Type 7 with number 10 is the first user-defined event, hence User Defined 0, and the action
// index 0 is printed as action number 1. No flag, room request or quit of a fatal error may
// follow.
TEST_F(RuntimeErrorReport, ObjectEventErrorThreeCallsDeepGivesTheExactReport)
{
    g_EventType = 7;
    g_EventNumber = 10;
    {
        StackTraceScope outer("vtl_Script_outer");
        outer.Line(4);
        StackTraceScope middle("vtl_Script_middle");
        middle.Line(9);
        StackTraceScope inner("vtl_Script_inner");
        inner.Line(2);
        // Raised while all three scopes are still open. The trace lists the innermost scope first,
        // with the line last given to each.
        Error_ShowAction("value is not a number", false);
    }
    const std::string expected = HASHES + "\n" +
                                 "ERROR in\naction number 1\nof Other Event: User Defined 0\nfor object obj_a:\n\n\n"
                                 "value is not a number\n" +
                                 HASHES + "\n" + DASHES + "\n" +
                                 "called from - vtl_Script_inner (line 2)\n"
                                 "called from - vtl_Script_middle (line 9)\n"
                                 "called from - vtl_Script_outer (line 4)\n";
    EXPECT_EQ(LastError(), expected);
    // The log holds the same report behind a prefix and with one more line break, and nothing
    // else.
    EXPECT_EQ(Log(), "ERROR!!! :: " + expected + "\n");
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE);
    EXPECT_FALSE(QuitPosted());
}

TEST_F(RuntimeErrorReport, LocationTextNamesEventTimeLineOrShader)
{
    struct Case
    {
        const char* name;
        // The action index counts from zero while the report counts from one, so index 1 reads as
        // action number 2.
        int32_t type, number, actionIndex;
        bool fatal, fragment;
        std::string location;
    };
    const Case cases[] = {
        {"fatal create", 0, 0, 0, true, false,
         "FATAL ERROR in\naction number 1\nof Create Event\nfor object obj_a:\n\n\nboom\n"},
        {"second action of a key press", 9, 'K', 1, false, false,
         "ERROR in\naction number 2\nof Key Press Event for K-key Key\nfor object obj_a:\n\n\nboom\n"},
        {"time line moment", EVENT_KIND_TIMELINE, 25, 0, false, false,
         "ERROR in\naction number 1\nat time step25\nof time line <undefined>:\n\n\nboom\n"},
        {"fragment shader, passed as non-fatal", EVENT_KIND_SHADER, 0, 0, false, true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
        {"vertex shader, passed as fatal", EVENT_KIND_SHADER, 0, 0, true, false,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
    };
    for (const Case& c : cases)
    {
        // The first case is fatal and leaves the run aborting; without a reset the errors of the
        // later cases would be dropped.
        Reset();
        // For a time line event the same global stands for the time line. The test adds none, so
        // the report is expected to print <undefined> in place of a name.
        g_EventObject = c.type == EVENT_KIND_TIMELINE ? 4 : m_Object;
        g_EventType = c.type;
        g_EventNumber = c.number;
        g_EventActionIndex = c.actionIndex;
        g_pShaderErrorName = "sh_glow";
        g_ShaderErrorFragment = c.fragment;
        Error_ShowAction("boom", c.fatal);
        // No stack scope is open here, so the report ends right after the row of dashes.
        EXPECT_EQ(LastError(), HASHES + "\n" + c.location + HASHES + "\n" + DASHES + "\n") << c.name;
        // The shader header says FATAL, but only the flag passed decides whether the game ends.
        EXPECT_EQ(g_ErrorAborting, c.fatal) << c.name;
    }
}

// The program counter is looked up in the line table to find a place in the source, and the
// nearest #line directive above that place gives the entry's name and line number. The action
// number also comes from the directive: Step_4 gives 4, although the machine's own name ends in 0.
TEST_F(RuntimeErrorReport, DebugDataAddsTheSourceLineAndTheActionFromTheDirectiveName)
{
    const std::string source = "first\n#line vtl_Object_obj_a_Step_4 20\nx = y + 1\r\nz = 2\n";
    const int32_t position = static_cast<int32_t>(source.find("x = y"));
    // Pairs of code offset and source position: 0 to 0, 8 to 39 and 40 to 54. The program counter
    // 12 set below lies between 8 and 40, so the pair with 8 applies and leads to the start of "x
    // = y".
    const int32_t pairs[] = {0, 0, 8, position, 40, static_cast<int32_t>(source.size() - 2)};
    VMBuffer table;
    // Counted in bytes, so the three pairs of 32-bit numbers make 24.
    table.m_Size = sizeof pairs;
    table.m_pBuffer = reinterpret_cast<uint8_t*>(const_cast<int32_t*>(pairs));
    VMMachine machine;
    machine.pName = "vtl_Object_obj_a_Step_0";
    machine.pLineTable = &table;
    machine.pSource = source.c_str();
    machine.programCounter = 12;
    VM_CurrentMachine = &machine;
    g_EventType = 3;
    Error_ShowAction("oops", false);
    EXPECT_EQ(LastError(), HASHES + "\nERROR in\naction number 4\nof  Step Event0\nfor object obj_a:\n\n\noops\n" +
                               " at vtl_Object_obj_a_Step_4 (line 20) - x = y + 1\n" + HASHES + "\n" + DASHES + "\n");

    // Without debug data the report names the running code entry.
    Reset();
    // Reset has cleared both the event object and the current machine, so both are set again for
    // the second report.
    g_EventObject = m_Object;
    machine.pLineTable = nullptr;
    VM_CurrentMachine = &machine;
    Error_ShowAction("oops", false);
    EXPECT_NE(LastError().find("oops\nat vtl_Object_obj_a_Step_0\n" + HASHES + "\n"), std::string::npos) << LastError();
}

TEST_F(RuntimeErrorReport, FatalErrorEndsTheGameAndLaterErrorsAreDropped)
{
    Error_ShowAction("first", true);
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
    // Also consumes the quit, so the check at the end of the test sees only what the later errors
    // might post.
    EXPECT_TRUE(QuitPosted());
    const std::string log = Log();

    // Cleared by hand, without Reset, so that the run is still aborting while a second room
    // request would show.
    RoomRequest = ROOM_REQUEST_NONE;
    Error_ShowAction("second", true);
    Error_Show("third", false);
    EXPECT_NE(LastError().find("first"), std::string::npos);
    EXPECT_EQ(Log(), log) << "nothing is logged while aborting";
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE);
    EXPECT_FALSE(QuitPosted());
}

// Runs each mix of error kind, options and presses, and checks that the abort flag, the room
// request and the posted quit agree. With g_ShowErrors off the chooser is not called, so the
// scripted Abort of those cases has no effect and only the fatal flag passed decides.
TEST_F(RuntimeErrorReport, DialogAnswersDecideWhetherANonFatalErrorEndsTheGame)
{
    struct Case
    {
        const char* name;
        bool fatal;
        bool errorsAreFatal;
        bool showErrors;
        std::vector<int> presses;
        bool aborting;
        // Counts chooser calls rather than windows: Copy, Clear, Copy, Ignore in one dialog makes
        // 4.
        size_t dialogs;
        bool ignoreVisible;
    };
    const Case cases[] = {
        {"ignored", false, false, true, {IDC_ERROR_IGNORE}, false, 1, true},
        {"aborted", false, false, true, {IDC_ERROR_ABORT}, true, 1, true},
        {"copy and clear keep the dialog open",
         false,
         false,
         true,
         {IDC_ERROR_COPY, IDC_ERROR_CLEAR, IDC_ERROR_COPY, IDC_ERROR_IGNORE},
         false,
         4,
         true},
        {"fatal offers no ignore", true, false, true, {IDC_ERROR_ABORT}, true, 1, false},
        {"errors-are-fatal option", false, true, true, {IDC_ERROR_ABORT}, true, 1, false},
        {"errors not shown never become fatal", false, false, false, {IDC_ERROR_ABORT}, false, 0, false},
        {"errors not shown, fatal still ends", true, false, false, {IDC_ERROR_ABORT}, true, 0, false},
    };
    for (const Case& c : cases)
    {
        Reset();
        DialogScript script;
        script.presses = c.presses;
        Answer(script);
        g_ShowErrors = c.showErrors;
        g_Options.errorsAreFatal = c.errorsAreFatal;
        Error_ShowAction("it broke", c.fatal);
        EXPECT_TRUE(g_ErrorOccurred) << c.name;
        EXPECT_EQ(g_ErrorAborting, c.aborting) << c.name;
        EXPECT_EQ(RoomRequest, c.aborting ? ROOM_REQUEST_ABORT : ROOM_REQUEST_NONE) << c.name;
        EXPECT_EQ(QuitPosted(), c.aborting) << c.name;
        // Stops the test on a mismatch, because the checks below read the first entry of both
        // lists.
        ASSERT_EQ(script.texts.size(), c.dialogs) << c.name;
        if (c.dialogs == 0) continue;
        EXPECT_EQ(script.ignoreVisible[0], c.ignoreVisible) << c.name;
        // The dialog shows the converted text, not the remembered report, so the same conversion
        // is applied before comparing. The caller owns the result and frees it through
        // MemoryManager.
        char* shown = Error_DialogText(LastError().c_str());
        EXPECT_EQ(script.texts[0], shown) << c.name;
        MemoryManager::Free(shown);
        EXPECT_EQ(g_pErrorDialog->pText, nullptr) << c.name << ": the text is only lent to the dialog";
    }
}

// The Abort or Ignore of a non-fatal error is kept by a recording, and a played-back run takes it without showing
// the dialog, where it asked the player again and ended or went on as they pressed then. An unattended playback
// takes it too, so that it ends where the recorded run ended.
TEST_F(RuntimeErrorReport, APlayedBackRunTakesTheRecordedAbortOrIgnore)
{
    // The process id keeps test processes that run at the same time from sharing one recording.
    const std::string path = ::testing::TempDir() + "skarnhold_error_choice_" + std::to_string(getpid()) + ".rec";
    const std::pair<int, bool> cases[] = {
        {IDC_ERROR_ABORT, false}, {IDC_ERROR_IGNORE, false}, {IDC_ERROR_ABORT, true}, {IDC_ERROR_IGNORE, true}};
    for (const auto& [recorded, headlessPlayback] : cases)
    {
        Reset();
        DialogScript script;
        script.presses = {recorded};
        Answer(script);
        Replay_Open(path.c_str(), false);
        // The recording and the playback each begin one frame before raising the same error, so
        // the two runs line up.
        Replay_BeginFrame();
        Error_ShowAction("it broke", false);
        Replay_Close();
        // Kept in a local because Reset clears the flag before the played-back run is compared
        // with it.
        const bool aborted = g_ErrorAborting;
        EXPECT_EQ(aborted, recorded == IDC_ERROR_ABORT);
        QuitPosted();

        Reset();
        script = DialogScript();
        // The opposite answer is scripted, so a playback that did ask the dialog would end
        // differently from the recorded run.
        script.presses = {recorded == IDC_ERROR_ABORT ? IDC_ERROR_IGNORE : IDC_ERROR_ABORT};
        Answer(script);
        // Set after Answer, which switches dialogs back on.
        g_HeadlessNoDialogs = headlessPlayback;
        Replay_Open(path.c_str(), true);
        ASSERT_TRUE(Replay_Playing());
        Replay_BeginFrame();
        Error_ShowAction("it broke", false);
        // The answer is the error's own: a dialog after it in the same frame is not handed it.
        int64_t value = 0;
        std::string text;
        EXPECT_FALSE(Replay_TakeText(REPLAY_DIALOG, &value, &text)) << recorded << " headless " << headlessPlayback;
        Replay_Close();
        EXPECT_EQ(g_ErrorAborting, aborted) << recorded << " headless " << headlessPlayback;
        EXPECT_EQ(QuitPosted(), aborted) << recorded << " headless " << headlessPlayback;
        EXPECT_TRUE(script.texts.empty()) << recorded << ": no dialog is shown";
    }
    std::remove((path + ".sync").c_str());
}

// A click on the game's window while the error dialog is up is gone once the dialog has closed, as the input
// the report clears after it, where it waited in the window's queue and reached the game in the next frame.
TEST_F(RuntimeErrorReport, AClickOnTheGameWhileTheDialogIsUpIsDropped)
{
    Display_CreateWindow(160, 120);
    if (g_hMainWindow == nullptr) GTEST_SKIP() << "no window could be made";
    Display_SetMessageHandler(IO_WindowMessage);
    DialogScript script;
    script.presses = {IDC_ERROR_IGNORE};
    Answer(script);
    // Replaces the chooser that Answer installed. The lambda captures nothing, so it converts to a
    // plain function pointer, and it hands over to ScriptedChooser after posting the click.
    Dialog_SetChooser(
        [](HDLG dialog)
        {
            PostMessageW(g_hMainWindow, WM_LBUTTONDOWN, 0, 0);
            return ScriptedChooser(dialog);
        });
    // Messages from making the window are pumped and the input advanced before the error, so the
    // later check concerns only the click posted by the chooser.
    Run_ProcessMessages();
    IO_Update();
    IO_Update();
    Error_ShowAction("it broke", false);
    ASSERT_EQ(script.texts.size(), 1u);
    Run_ProcessMessages();
    IO_Update();
    EXPECT_FALSE(IO_ButtonPressed(1, 0)) << "the click made while the dialog was up reached the game";
    PostMessageW(g_hMainWindow, WM_LBUTTONUP, 0, 0);
    Run_ProcessMessages();
    Display_DestroyWindow(g_hMainWindow);
    IO_Clear();
}

// One dialog with three presses: the first text is read before Clear, the second after Clear and
// the third after Copy. An emptied dialog holds a single space, not an empty text.
TEST_F(RuntimeErrorReport, ClearEmptiesTheTextAndCopyAfterwardsHasNothingToCopy)
{
    DialogScript script;
    script.presses = {IDC_ERROR_CLEAR, IDC_ERROR_COPY, IDC_ERROR_IGNORE};
    Answer(script);
    Error_ShowAction("it broke", false);
    ASSERT_EQ(script.texts.size(), 3u);
    EXPECT_NE(script.texts[0].find("it broke"), std::string::npos);
    EXPECT_EQ(script.texts[1], " ");
    EXPECT_EQ(script.texts[2], " ");
    // The report itself is still remembered in full.
    EXPECT_NE(LastError().find("it broke"), std::string::npos);
}

TEST_F(RuntimeErrorReport, UnattendedDialogLogsTheReportAndTakesTheDefault)
{
    // Not headless, but nobody can see a dialog: no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    g_HeadlessNoDialogs = false;

    testing::internal::CaptureStderr();
    Error_ShowAction("not fatal", false);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Code Error:\n"), std::string::npos) << err;
    // The report has three line breaks after the object's name, but the dialog's conversion turns
    // three into two, so only one blank line is expected here.
    EXPECT_NE(err.find("for object obj_a:\n\nnot fatal\n"), std::string::npos) << err;
    EXPECT_FALSE(g_ErrorAborting) << "the default of a non-fatal error is Ignore";

    testing::internal::CaptureStderr();
    Error_ShowAction("fatal", true);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("FATAL ERROR in\n"), std::string::npos) << err;
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
}

// The script would press Abort, so a dialog opened by mistake would show both in the recorded
// texts and in the abort flag.
TEST_F(RuntimeErrorReport, HeadlessShowsNoDialogButLogsAndRemembers)
{
    DialogScript script;
    script.presses = {IDC_ERROR_ABORT};
    Answer(script);
    g_HeadlessNoDialogs = true;
    testing::internal::CaptureStderr();
    Error_ShowAction("quiet", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(script.texts.empty());
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_NE(Log().find("ERROR!!! :: " + HASHES), std::string::npos);
    EXPECT_NE(LastError().find("quiet"), std::string::npos);
}

// During a watch evaluation the bare message is remembered, without the rows of hashes and the
// location of a full report.
TEST_F(RuntimeErrorReport, WatchEvaluationRemembersWithoutLogging)
{
    g_WatchEvaluation = true;
    Error_Show("watch", false);
    EXPECT_EQ(LastError(), "watch");
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_EQ(Log(), "");
}

TEST_F(RuntimeErrorReport, LongMessageIsCutWholeCharactersAndTheReportStaysWellFormed)
{
    const std::string head = "ERROR in\naction number 1\nof Create Event\nfor object obj_a:\n\n\n";
    // Place a two-byte character across the last byte that fits.
    std::string message(ERROR_REPORT_SIZE - 1 - head.size() - 1, 'a');
    // Header and filler take ERROR_REPORT_SIZE - 2 bytes, so of the usable ERROR_REPORT_SIZE - 1
    // just one is left. Only the byte C3 would fit, so the whole character has to go.
    message += "\xC3\xA9";
    message += std::string(10000, 'b');
    Error_ShowAction(message.c_str(), false);
    const std::string report = LastError();
    // The limit covers the header and the message only; the hashes and dashes around them are
    // added beyond it and must be complete.
    const std::string cut = HASHES + "\n" + head + std::string(ERROR_REPORT_SIZE - 1 - head.size() - 1, 'a') + "\n" +
                            HASHES + "\n" + DASHES + "\n";
    EXPECT_EQ(report.size(), cut.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both very long texts on a
    // failure.
    EXPECT_TRUE(report == cut) << "the cut report differs";
    EXPECT_TRUE(ValidUtf8(report));

    // A null message counts as empty.
    Reset();
    g_EventObject = m_Object;
    Error_ShowAction(nullptr, false);
    EXPECT_NE(LastError().find("for object obj_a:\n\n\n\n" + HASHES), std::string::npos) << LastError();
}

// Each text starts with a rule of 43 underscores, even for empty input. LF, CR LF and LF CR each
// count as one break and become CR LF, so LF CR LF makes two; three LF in a row also shrink to
// two, and a tab becomes seven spaces.
TEST(RuntimeErrorDialogText, BreaksRulesAndTabs)
{
    const std::string rule = "\r\n" + std::string(43, '_') + "\r\n";
    const struct
    {
        const char* in;
        std::string out;
    } cases[] = {
        {"a\n\n\nb", "a\r\n\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\nb"},
        {"a\n\r\nb", "a\r\n\r\nb"},
        {"x\ty", "x       y"},
        {"end\n", "end\r\n"},
        {"", ""},
        {"\n", "\r\n"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        char* text = Error_DialogText(c.in);
        EXPECT_EQ(std::string(text), rule + c.out) << c.in;
        MemoryManager::Free(text);
    }
    // Tabs widen sevenfold, past any buffer sized from the length alone.
    std::string tabs(5000, '\t');
    char* text = Error_DialogText(tabs.c_str());
    EXPECT_EQ(std::string(text), rule + std::string(35000, ' '));
    MemoryManager::Free(text);
}

// Checks values on both sides of the gaps in the tables. Key codes are Windows virtual keys, not
// characters: 97 is Keypad-1 although it is the letter a in ASCII. Some numbers are offsets, so
// event 25 of type 7 is User Defined 15, counted from 10.
TEST(RuntimeErrorNames, KeysEventsAndMouseEvents)
{
    // Each text is copied at once: the functions share static buffers.
    const struct
    {
        std::string got;
        const char* expected;
    } cases[] = {
        {KeyName(65), "A-key"},
        {KeyName(48), "0-key"},
        {KeyName(97), "Keypad-1"},
        {KeyName(113), "F2"},
        {KeyName(123), "F12"},
        {KeyName(200), "<unknown>"},
        {KeyName(13), "<Enter>"},
        {KeyName(111), "Keypad /"},
        {KeyName(-5), "<unknown>"},
        {EventDescription(7, 62), "Async Event: HTTP"},
        {EventDescription(7, 64), "Async Event: <unknown>"},
        {EventDescription(7, 25), "Other Event: User Defined 15"},
        {EventDescription(7, 47), "Other Event: Outside View 7"},
        {EventDescription(7, 59), "Other Event: <unknown>"},
        {EventDescription(12, 0), "<Unknown Event>"},
        {EventDescription(-3, 0), "<Unknown Event>"},
        {EventDescription(2, 11), "Alarm Event for alarm 11"},
        {EventDescription(3, 2), " Step Event2"},
        {EventDescription(5, 37), "Keyboard Event for <Left> Key"},
        {EventDescription(10, 1), "Key Release Event for <any key> Key"},
        {EventDescription(8, 0), "Draw Event"},
        {EventDescription(1, 0), "Destroy Event"},
        {MouseEventName(11), "Mouse Leave"},
        {MouseEventName(17), "Joystick 1 Right"},
        {MouseEventName(20), "<unknown>"},
        {MouseEventName(21), "Joystick 1 Button 1"},
        {MouseEventName(28), "Joystick 1 Button 8"},
        {MouseEventName(34), "Joystick 2 Down"},
        {MouseEventName(35), "<unknown>"},
        {MouseEventName(43), "Joystick 2 Button 8"},
        {MouseEventName(58), "Glob Middle Released"},
        {MouseEventName(61), "Mouse Wheel Down"},
        {MouseEventName(62), "<unknown>"},
        {OtherEventName(30), "Close Button"},
        {OtherEventName(57), "Boundary View 7"},
        {OtherEventName(58), "Animation Update"},
        {AsyncEventName(75), "System Event"},
        {AsyncEventName(65), "<unknown>"},
        {AsyncEventName(76), "<unknown>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

using RuntimeErrorReportDeathTest = RuntimeErrorReport;

// Not headless and no display: the dialog is written to standard error, the fatal error takes Abort, and the
// fatal error of compiled code ends the process with exit code 1 after logging the report.
TEST_F(RuntimeErrorReportDeathTest, FatalErrorWithoutDisplayIsLoggedAndEndsWithCodeOne)
{
    // This style starts the test program anew for the child, which runs SetUp again before it
    // reaches the statement. The environment set below is inherited by it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string log = m_Log;
    // The block runs only in the child, so the globals it sets do not change in the parent. The
    // pattern is matched against the child's standard error.
    EXPECT_EXIT(
        {
            g_HeadlessNoDialogs = false;
            g_EventType = 0;
            g_EventObject = m_Object;
            StackTraceScope trace("vtl_Object_obj_a_Create_0");
            trace.Line(3);
            ZVError("broken %s", "thing");
        },
        ::testing::ExitedWithCode(1), "Code Error:\n\n_{43}\n#{92}\nFATAL ERROR in\naction number 1\nof Create Event");
    // Read after the child has ended. The log keeps the three line breaks after the object's name,
    // where the dialog text in the pattern above went through the conversion.
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("ERROR!!! :: " + HASHES +
                        "\nFATAL ERROR in\naction number 1\nof Create Event\nfor object "
                        "obj_a:\n\n\nbroken thing\n"),
              std::string::npos)
        << text;
}

// A report written to a standard error whose reader has gone (the run's output piped into a program that has
// ended) fails quietly: a non-fatal error shown unattended goes on, and a fatal one ends with its exit code, where
// the write raised SIGPIPE and the process was killed by it.
TEST_F(RuntimeErrorReportDeathTest, AReportToAStandardErrorWithoutReaderDoesNotKillTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Makes a pipe, closes its reading end and puts the writing end in place of standard error, so
    // a later write there has no reader. Exit code 3 marks a failed set-up, apart from the codes
    // the test expects.
    const auto closedStandardError = []
    {
        int ends[2];
        if (pipe(ends) != 0) std::_Exit(3);
        close(ends[0]);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
    };
    // Exit code 0 needs the call to return and the run not to be aborting; 4 would mean the
    // default answer was Abort. Death by a signal is no exit code and fails as well.
    EXPECT_EXIT(
        {
            closedStandardError();
            g_HeadlessNoDialogs = false;
            Error_ShowAction("not fatal", false);
            std::_Exit(g_ErrorAborting ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "an unattended non-fatal error";
    EXPECT_EXIT(
        {
            closedStandardError();
            Host_SetHeadless(true);
            g_HeadlessNoDialogs = true;
            ZVError("broken");
        },
        ::testing::ExitedWithCode(1), "")
        << "a headless fatal error";
}

// The bare runner on a container whose script has no code: preparing it is a fatal error reported through
// the error routine. Headless, no dialog opens; the report goes to the debug console's "-output" file once.
TEST(RuntimeErrorRunner, HeadlessFatalErrorIsLoggedWithoutDialog)
{
    // This test starts the built runner as a program of its own, so it is skipped where that
    // program does not exist.
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddScripts({Pack::Script{"scr_broken", 0}});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    char pattern[] = "/tmp/runtimeerrorXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_TRUE(Fixture::WriteFile(folder + "/game.win", w.Finish()));
    // The command changes into the folder first, so the game and the log can be named by relative
    // paths. Standard output and error go to files there, and standard input is empty so that
    // nothing can wait for a key.
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" +
                                Fixture::BuildFolder() +
                                "/skarnhold-runner' -headless -game game.win -output errors.txt >out.txt 2>err.txt "
                                "</dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string errors = ReadFile(folder + "/errors.txt");
    const std::string err = ReadFile(folder + "/err.txt");
    // The outputs are already in memory, so the folder is removed before the checks, whatever
    // their outcome.
    std::filesystem::remove_all(folder);
    // A game whose scripts cannot be prepared cannot run: the start-up stops with the reason and exit code 1.
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("Failed to compile the scripts."), std::string::npos) << err;
    const std::string line = "ERROR!!! :: COMPILATION ERROR in Script: scr_broken\n\n";
    const size_t at = errors.find(line);
    EXPECT_NE(at, std::string::npos) << errors;
    // Searches on from one character past the first match; a second prefix would mean that the
    // error was logged twice.
    EXPECT_EQ(errors.find("ERROR!!!", at + 1), std::string::npos) << "one report: " << errors;
    EXPECT_EQ(err.find("Code Error"), std::string::npos) << err;
}

} // namespace
