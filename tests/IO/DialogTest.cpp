// Dialogs with a script in the player's place: modal answers, asynchronous dialogs shown one at a time
// oldest first, cancels, the login's status, headless answers and the file-name dialogs.
#include "Files/IO/Dialog.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Messages.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/FileDialogs.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Support/DS_Map.h"
#include "Host/Win32/HostDialog.h"
#include "Host/Win32/HostMode.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using Fixture::Arg;
using Fixture::CallBuiltin;
using Fixture::CSaveArea;

namespace
{
// What the scripted player is shown, and what it answers next (held: not answered yet).
struct Player
{
    std::vector<HostDialogRequest> shown;
    std::deque<HostDialogAnswer> answers;
    bool hold = false;
} s_Player;

bool Script(const HostDialogRequest& request, HostDialogAnswer* answer)
{
    // A dialog still open is looked at again every frame; it is shown once.
    const bool again = !s_Player.shown.empty() && s_Player.shown.back().kind == request.kind &&
                       s_Player.shown.back().text == request.text && s_Player.shown.back().value == request.value;
    if (!again) s_Player.shown.push_back(request);
    if (s_Player.hold || s_Player.answers.empty()) return false;
    *answer = s_Player.answers.front();
    s_Player.answers.pop_front();
    return true;
}

HostDialogAnswer Answer(bool confirmed, const std::string& value = "", const std::string& second = "")
{
    HostDialogAnswer answer;
    answer.confirmed = confirmed;
    answer.value = value;
    answer.second = second;
    return answer;
}

struct Event
{
    int32_t number = 0;
    std::map<std::string, std::string> texts;
    std::map<std::string, double> reals;
};

// One frame of the asynchronous stage for the dialog records: each is looked at, and a finished one
// gives its event, in the frame a played-back recording handed it over.
std::vector<Event> Frame()
{
    std::vector<Event> events;
    for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr;)
    {
        if (r->m_pPoll != nullptr) r->m_pPoll(r);
        if (r->m_Status != ASYNC_STATUS_FINISHED || !Replay_AsyncDue(REPLAY_ASYNC, r->m_ID))
        {
            r = r->m_pNext;
            continue;
        }
        Replay_AsyncDelivered(REPLAY_ASYNC, r->m_ID);
        Event event;
        int32_t map = -1;
        event.number = r->m_pResult(r, r->m_pContext, &map);
        if (CDS_Map* m = DsMap_FromIndex(map))
            for (DsMapEntry* e = m->FindFirst(); e != nullptr; e = m->FindNext(&e->m_Key))
            {
                const std::string key = RValueStringPtr(&e->m_Key);
                if (e->m_Value.Kind() == VALUE_STRING)
                    event.texts[key] = RValueStringPtr(&e->m_Value);
                else
                    event.reals[key] = e->m_Value.val;
            }
        if (map >= 0) DsMap_Destroy(map);
        HttpRequest_Remove(r);
        events.push_back(event);
        r = g_pHttpRequests;
    }
    return events;
}

class Dialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = (Function_Interaction_Init(), Function_File_Init(), true);
        (void)registered;
        s_Player = Player();
        HostDialog_SetScript(Script);
        Async_ClearAll(); // only this test's records are looked at by Frame()
    }
    void TearDown() override
    {
        Replay_Close();
        HostDialog_SetScript(nullptr);
        Async_ClearAll();
        EXPECT_EQ(DialogQueue, nullptr);
    }
};
// A display named but out of reach (its server gone) and no dialog program on the path, for the time of one
// test: the environment is given back however the test ends.
class UnreachableDisplay
{
public:
    UnreachableDisplay()
    {
        Set("SDL_VIDEODRIVER", "x11");
        Set("DISPLAY", ":9917");
        Set("PATH", "/nonexistent");
    }
    ~UnreachableDisplay()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
    }
    UnreachableDisplay(const UnreachableDisplay&) = delete;
    UnreachableDisplay& operator=(const UnreachableDisplay&) = delete;

private:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_Saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};
} // namespace

TEST_F(Dialogs, ModalDialogsReturnTheirAnswers)
{
    s_Player.answers = {Answer(true, "Ann"), Answer(false), Answer(true, "42.5x"),
                        Answer(false),       Answer(true),  Answer(false)};
    EXPECT_EQ(CallBuiltin("get_string", {Arg("Name?"), Arg("a#b")}).text, "Ann");
    ASSERT_EQ(s_Player.shown.size(), 1u);
    EXPECT_EQ(s_Player.shown[0].kind, HOSTDIALOG_INPUT);
    EXPECT_EQ(s_Player.shown[0].text, "Name?");
    EXPECT_EQ(s_Player.shown[0].value, "a\rb") << "the default's # is a line break";
    EXPECT_EQ(CallBuiltin("get_string", {Arg("Name?"), Arg("")}).text, "") << "cancelled";
    EXPECT_EQ(CallBuiltin("get_integer", {Arg("How many?"), Arg(3)}).real, 42.5);
    EXPECT_EQ(CallBuiltin("get_integer", {Arg("How many?"), Arg(3)}).kind, uint32_t(VALUE_UNDEFINED))
        << "a cancelled get_integer leaves its result unset";
    EXPECT_EQ(CallBuiltin("show_question", {Arg("Sure?")}).real, 1);
    EXPECT_EQ(CallBuiltin("show_question", {Arg("Sure?")}).real, 0);
    EXPECT_EQ(s_Player.shown.back().kind, HOSTDIALOG_QUESTION);

    s_Player.hold = true;
    EXPECT_EQ(CallBuiltin("get_string", {Arg("Held?"), Arg("d")}).text, "")
        << "a script that never answers a modal dialog cancels it instead of hanging";
}

// The question action asks in the question dialog, with an empty caption and "#" as a line break, and answers
// what the player chose.
TEST_F(Dialogs, TheQuestionActionAsksInTheQuestionDialog)
{
    int32_t id = -1;
    if (!Code_Function_Find("action_if_question", &id)) Function_Action_Init();
    s_Player.answers = {Answer(true), Answer(false)};
    EXPECT_EQ(CallBuiltin("action_if_question", {Arg("Go on?#Sure")}).real, 1);
    ASSERT_EQ(s_Player.shown.size(), 1u);
    EXPECT_EQ(s_Player.shown[0].kind, HOSTDIALOG_QUESTION);
    EXPECT_EQ(s_Player.shown[0].caption, "");
    EXPECT_EQ(s_Player.shown[0].text, "Go on?\rSure");
    EXPECT_EQ(CallBuiltin("action_if_question", {Arg("Go on?")}).real, 0);
}

// A message box has the window's caption; headless, it goes to standard error as "caption: text".
TEST_F(Dialogs, MessageBoxesCarryTheWindowCaption)
{
    Host_SetHeadless(true);
    const std::string kept = Window_GetCaption();
    for (const char* caption : {"Skarnhold", ""})
    {
        Window_SetCaption(caption, false);
        testing::internal::CaptureStderr();
        EXPECT_EQ(CallBuiltin("show_message", {Arg("hello")}).real, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), *caption ? std::string(caption) + ": hello\n" : "hello\n")
            << caption;
    }
    // A "#" breaks the line, as a line break of the box's system: the two lines do not run into one.
    Window_SetCaption("", false);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    CallBuiltin("show_message", {Arg("one#two\r\nthree")});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "one\ntwo\nthree\n");
    EXPECT_NE(console.find("one\ntwo\nthree\n"), std::string::npos) << console;
    Window_SetCaption(kept.c_str(), false);
    Host_SetHeadless(false);
}

TEST_F(Dialogs, AsynchronousMessagesAreShownOneAtATimeOldestFirst)
{
    s_Player.hold = true;
    const double first = CallBuiltin("show_message_async", {Arg("one")}).real;
    const double second = CallBuiltin("show_message_async", {Arg("two#lines")}).real;
    const double third = CallBuiltin("show_message_async", {Arg("three")}).real;
    EXPECT_TRUE(Frame().empty());
    ASSERT_EQ(s_Player.shown.size(), 1u) << "only the oldest is on screen";
    EXPECT_EQ(s_Player.shown[0].text, "one");

    s_Player.hold = false;
    s_Player.answers = {Answer(true), Answer(true), Answer(true)};
    const std::vector<Event> events = Frame();
    ASSERT_EQ(events.size(), 3u);
    const double ids[] = {first, second, third};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(events[i].number, 63);
        EXPECT_EQ(events[i].reals.at("id"), ids[i]);
        EXPECT_EQ(events[i].reals.at("status"), 1);
    }
    ASSERT_EQ(s_Player.shown.size(), 3u);
    EXPECT_EQ(s_Player.shown[1].text, "two\rlines");
    EXPECT_EQ(s_Player.shown[2].text, "three");
}

TEST_F(Dialogs, AsynchronousInputQuestionAndLoginReportTheirStatus)
{
    struct Case
    {
        const char* what;
        const char* builtin;
        HostDialogAnswer answer;
        std::map<std::string, double> reals;
        std::map<std::string, std::string> texts;
        const char* console; // what the answer writes to the runner console
    };
    const Case cases[] = {
        {"input answered",
         "get_string_async",
         Answer(true, "12abc"),
         {{"status", 1}, {"value", 12}},
         {{"result", "12abc"}},
         ""},
        {"input cancelled",
         "get_integer_async",
         Answer(false, "ignored"),
         {{"status", 0}, {"value", 0}},
         {{"result", ""}},
         ""},
        {"question yes",
         "show_question_async",
         Answer(true),
         {{"status", 1}, {"value", 1}},
         {{"result", "1"}},
         "Finished dialog - IDOK\n"},
        {"question no",
         "show_question_async",
         Answer(false),
         {{"status", 0}, {"value", 0}},
         {{"result", ""}},
         "Finished dialog - IDCANCEL\n"},
        {"login",
         "get_login_async",
         Answer(true, "jo", "secret"),
         {{"status", 3}},
         {{"username", "jo"}, {"password", "secret"}},
         ""},
        {"login without a name",
         "get_login_async",
         Answer(true, "", "pw"),
         {{"status", 0}},
         {{"username", ""}, {"password", "pw"}},
         ""},
        {"login cancelled",
         "get_login_async",
         Answer(false, "jo", "pw"),
         {{"status", 0}},
         {{"username", ""}, {"password", ""}},
         ""},
    };
    for (const Case& c : cases)
    {
        s_Player.answers = {c.answer};
        const double id = CallBuiltin(c.builtin, {Arg("first"), Arg("second")}).real;
        testing::internal::CaptureStdout();
        const std::vector<Event> events = Frame();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.what;
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].reals.at("id"), id) << c.what;
        for (const auto& [key, value] : c.reals)
            EXPECT_EQ(events[0].reals.at(key), value) << c.what << " " << key;
        for (const auto& [key, value] : c.texts)
            EXPECT_EQ(events[0].texts.at(key), value) << c.what << " " << key;
    }
    EXPECT_EQ(s_Player.shown.back().kind, HOSTDIALOG_LOGIN);
    EXPECT_EQ(s_Player.shown.back().value, "first") << "the login dialog shows the user name given";
    EXPECT_EQ(s_Player.shown.back().second, "second");
}

// An answer to get_integer, and the value its asynchronous form reports, is read as a number as real() reads a
// text: in decimal, the number that starts a longer text, and 0 for an answer that starts with none.
TEST_F(Dialogs, AnIntegerAnswerIsReadInDecimalOnly)
{
    const struct
    {
        const char* answer;
        double value; // NaN: a NaN is read
    } cases[] = {
        {"0x1A", 0.0},   {"infantry", 0.0}, {"nancy", 0.0},      {"1e400", HUGE_VAL},
        {"  12abc", 12}, {"", 0.0},         {"-inf", -HUGE_VAL}, {"nan", NAN},
    };
    const auto same = [](double read, double expected)
    { return std::isnan(expected) ? std::isnan(read) : read == expected; };
    for (const auto& c : cases)
    {
        s_Player.answers = {Answer(true, c.answer), Answer(true, c.answer)};
        const double modal = CallBuiltin("get_integer", {Arg("How many?"), Arg(3)}).real;
        EXPECT_TRUE(same(modal, c.value)) << "get_integer of " << c.answer << " gave " << modal;
        CallBuiltin("get_integer_async", {Arg("How many?"), Arg(3)});
        const std::vector<Event> events = Frame();
        ASSERT_EQ(events.size(), 1u) << c.answer;
        const double value = events[0].reals.at("value");
        EXPECT_TRUE(same(value, c.value)) << "get_integer_async of " << c.answer << " gave " << value;
        EXPECT_EQ(events[0].texts.at("result"), c.answer);
    }
}

// An answer edit holds at most 4097 wide characters (a character beyond the basic plane takes two), and
// the answer area 8193 bytes and its end.
TEST_F(Dialogs, LongAnswersAreCutToTheEditThenToTheAnswerArea)
{
    auto repeat = [](const std::string& piece, size_t times)
    {
        std::string text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const struct
    {
        const char* what;
        std::string typed;
        std::string kept;
    } cases[] = {
        {"one byte each", repeat("a", 5000), repeat("a", 4097)},
        {"two bytes each", repeat("\xC3\xA9", 4100), repeat("\xC3\xA9", 4096)},
        {"three bytes each", repeat("\xE2\x82\xAC", 4000), repeat("\xE2\x82\xAC", 2731)},
        {"two wide characters each", repeat("a", 4096) + "\xF0\x9F\x98\x80", repeat("a", 4096)},
        {"short", "Ann", "Ann"},
    };
    for (const auto& c : cases)
    {
        s_Player.answers = {Answer(true, c.typed), Answer(true, c.typed), Answer(true, c.typed, c.typed)};
        EXPECT_EQ(CallBuiltin("get_string", {Arg("Name?"), Arg("")}).text, c.kept) << c.what;
        CallBuiltin("get_string_async", {Arg("Name?"), Arg("")});
        CallBuiltin("get_login_async", {Arg(""), Arg("")});
        const std::vector<Event> events = Frame();
        ASSERT_EQ(events.size(), 2u) << c.what;
        EXPECT_EQ(events[0].texts.at("result"), c.kept) << c.what;
        EXPECT_EQ(events[1].texts.at("username"), c.kept) << c.what;
        EXPECT_EQ(events[1].texts.at("password"), c.kept) << c.what;
    }
}

TEST_F(Dialogs, HeadlessDialogsAnswerAtOnceAsCancelled)
{
    HostDialog_SetScript(nullptr);
    Host_SetHeadless(true);
    EXPECT_EQ(CallBuiltin("get_string", {Arg("Name?"), Arg("x")}).text, "");
    EXPECT_EQ(CallBuiltin("show_question", {Arg("Sure?")}).real, 0);
    EXPECT_EQ(CallBuiltin("get_open_filename", {Arg("All|*.*"), Arg("")}).text, "");
    const double input = CallBuiltin("get_string_async", {Arg("Name?"), Arg("x")}).real;
    const double message = CallBuiltin("show_message_async", {Arg("hello")}).real;
    std::vector<Event> events = Frame();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].reals.at("id"), input);
    EXPECT_EQ(events[0].reals.at("status"), 0);
    EXPECT_EQ(events[1].reals.at("id"), message);
    EXPECT_EQ(events[1].reals.at("status"), 1);
    Host_SetHeadless(false);
}

TEST_F(Dialogs, FileDialogsFilterAddTheExtensionAndAllowTheChosenFile)
{
    CSaveArea area;
    const std::string picked = area.outside + "picked.txt";
    CSaveArea::Write(picked, "outside text");
    const std::string before = std::filesystem::current_path().string();

    s_Player.answers = {Answer(true, picked)};
    EXPECT_EQ(CallBuiltin("get_open_filename", {Arg("Text files|*.txt|All files|*.*"), Arg("start.txt")}).text, picked);
    ASSERT_EQ(s_Player.shown.size(), 1u);
    EXPECT_EQ(s_Player.shown[0].kind, HOSTDIALOG_OPEN_FILE);
    ASSERT_EQ(s_Player.shown[0].filters.size(), 2u);
    EXPECT_EQ(s_Player.shown[0].filters[0].first, "Text files");
    EXPECT_EQ(s_Player.shown[0].filters[0].second, "*.txt");
    EXPECT_EQ(s_Player.shown[0].value, "start.txt");
    const double file = CallBuiltin("file_text_open_read", {Arg(picked.c_str())}).real;
    ASSERT_GE(file, 1) << "the chosen file opens where it lies";
    EXPECT_EQ(CallBuiltin("file_text_read_string", {Arg(file)}).text, "outside text");
    CallBuiltin("file_text_close", {Arg(file)});
    EXPECT_EQ(CallBuiltin("file_text_open_read", {Arg((area.outside + "other.txt").c_str())}).real, -1)
        << "only that file";

    s_Player.answers = {Answer(true, area.outside + "notes")};
    const std::string saved =
        CallBuiltin("get_save_filename_ext", {Arg("Text files|*.txt|All files|*.*"), Arg(std::string(300, 'n').c_str()),
                                              Arg(area.outside.c_str()), Arg("Keep")})
            .text;
    EXPECT_EQ(saved, area.outside + "notes.txt") << "a name without an extension gets the filter's";
    EXPECT_EQ(s_Player.shown.back().value.size(), 259u) << "the default name is cut";
    EXPECT_EQ(s_Player.shown.back().folder, area.outside);
    EXPECT_EQ(s_Player.shown.back().caption, "Keep");
    EXPECT_TRUE(AllowList_Contains(SaveAllowList, saved.c_str()));

    s_Player.answers = {Answer(true, area.outside + "data.v2")};
    EXPECT_STREQ(FileDialog_Save("Text files|*.txt", "", nullptr, nullptr), (area.outside + "data.v2").c_str());
    s_Player.answers = {Answer(true, area.outside + "any")};
    EXPECT_STREQ(FileDialog_Save("All|*.*", "", nullptr, nullptr), (area.outside + "any").c_str())
        << "no extension for a wildcard";
    s_Player.answers = {Answer(false)};
    EXPECT_EQ(FileDialog_Open("All|*.*", "", nullptr, nullptr), nullptr);
    EXPECT_EQ(std::filesystem::current_path().string(), before) << "the current folder is as it was";
}

// A filter's list ends at its first empty part, as the list the dialog is given does: what follows is no
// choice, and a description left without patterns is none either.
TEST_F(Dialogs, AFilterEndsAtItsFirstEmptyPart)
{
    using Filters = std::vector<std::pair<std::string, std::string>>;
    const struct
    {
        const char* filter;
        Filters expected;
    } cases[] = {
        {"", {}},
        {"|", {}},
        {"|*.txt", {}},
        {"Text|", {}},
        {"Text||All|*.*", {}},
        {"Text|*.txt||All|*.*", {{"Text", "*.txt"}}},
        {"Text|*.txt|", {{"Text", "*.txt"}}},
        {"Text|*.txt|All", {{"Text", "*.txt"}}},
        {"Text|*.txt|All|*.*", {{"Text", "*.txt"}, {"All", "*.*"}}},
    };
    for (const auto& c : cases)
    {
        s_Player = Player();
        s_Player.answers = {Answer(false)};
        EXPECT_EQ(FileDialog_Open(c.filter, "", nullptr, nullptr), nullptr);
        ASSERT_EQ(s_Player.shown.size(), 1u);
        EXPECT_EQ(s_Player.shown[0].filters, c.expected) << '"' << c.filter << '"';
    }
}

// The extension a typed name gets is the filter's first one as a file name can end: the spaces that may stand
// before the next pattern's ";" are no part of it, where "notes" became "notes.txt " with a trailing space.
TEST_F(Dialogs, TheExtensionATypedNameGetsEndsBeforeSpaces)
{
    CSaveArea area;
    const struct
    {
        const char* filter;
        const char* saved;
    } cases[] = {
        {"Text|*.txt ; *.log", "notes.txt"},
        {"Text|*.txt  |All|*.*", "notes.txt"},
        {"Text|*.txt;*.log", "notes.txt"},
        {"Text|*. |All|*.*", "notes"},
    };
    for (const auto& c : cases)
    {
        s_Player = Player();
        s_Player.answers = {Answer(true, area.outside + "notes")};
        const char* saved = FileDialog_Save(c.filter, "", nullptr, nullptr);
        ASSERT_NE(saved, nullptr) << c.filter;
        EXPECT_EQ(std::string(saved), area.outside + c.saved) << '"' << c.filter << '"';
    }
}

// A default name past the limit is cut before the character that would cross it, never inside one.
TEST_F(Dialogs, ALongDefaultNameIsCutBetweenCharacters)
{
    std::string name;
    for (int i = 0; i < 150; ++i)
        name += "\xC3\xA4"; // two bytes a character: byte 259 is the first of one
    s_Player.answers = {Answer(false)};
    EXPECT_EQ(FileDialog_Save("Text|*.txt", name.c_str(), nullptr, nullptr), nullptr);
    ASSERT_EQ(s_Player.shown.size(), 1u);
    EXPECT_EQ(s_Player.shown[0].value, name.substr(0, 258));
}

// A file-name dialog is modal, as the message boxes are: the game leaves full screen first, where the dialog
// opened behind the full-screen window and the game waited on a dialog the player could not see.
TEST_F(Dialogs, FileDialogsLeaveFullScreenFirst)
{
    for (const char* builtin : {"get_open_filename", "get_save_filename_ext"})
    {
        g_FullScreen = true;
        s_Player.answers = {Answer(false)};
        CallBuiltin(builtin, {Arg("All|*.*"), Arg(""), Arg(""), Arg("Title")});
        EXPECT_FALSE(g_FullScreen) << builtin;
    }
    g_FullScreen = false;
}

// A recording keeps what each dialog answered, modal or not, and a played-back run is handed those answers in the
// frames they came, without showing a dialog; a login's password is not kept. A recording of the first version,
// which kept no answers, plays back with its dialogs shown.
TEST_F(Dialogs, ARecordingKeepsTheDialogsAnswersAndItsPlaybackShowsNone)
{
    const std::string path = testing::TempDir() + "skarnhold_dialog_replay_" + std::to_string(getpid()) + ".rec";
    const std::string typed = "Ann 100% \xC3\xA9\r\nx:y";
    const std::string chosen = testing::TempDir() + "a saved game.sav";
    std::filesystem::remove(path + ".sync");
    struct Seen
    {
        std::string text, file;
        double yes = -1, no = -1;
        std::vector<Event> frames[3];
    };
    // Frame 0: three modal dialogs and a login; the question started then is answered in frame 2.
    auto run = [&]
    {
        Seen seen;
        Replay_BeginFrame();
        seen.text = CallBuiltin("get_string", {Arg("Name?"), Arg("")}).text;
        seen.yes = CallBuiltin("show_question", {Arg("Sure?")}).real;
        seen.file = CallBuiltin("get_open_filename", {Arg("Saves|*.sav"), Arg("")}).text;
        CallBuiltin("get_login_async", {Arg("jo"), Arg("")});
        seen.frames[0] = Frame();
        CallBuiltin("show_question_async", {Arg("Again?")});
        seen.no = CallBuiltin("show_question", {Arg("Really?")}).real;
        s_Player.hold = true;
        for (int32_t frame = 1; frame < 3; ++frame)
        {
            Replay_BeginFrame();
            s_Player.hold = frame < 2;
            seen.frames[frame] = Frame();
        }
        return seen;
    };

    s_Player.answers = {Answer(true, typed),          Answer(true),  Answer(true, chosen),
                        Answer(true, "jo", "s3cr3t"), Answer(false), Answer(true)};
    // Both runs number their requests alike, as two runs of a process do.
    const int32_t firstId = AsyncRequestNextId;
    Replay_Open(path.c_str(), false);
    ASSERT_TRUE(Replay_Recording());
    const Seen recorded = run();
    Replay_Close();
    ASSERT_EQ(s_Player.shown.size(), 6u);
    ASSERT_TRUE(s_Player.answers.empty());
    ASSERT_EQ(recorded.frames[0].size(), 1u);
    EXPECT_EQ(recorded.frames[0][0].texts.at("password"), "s3cr3t");
    ASSERT_EQ(recorded.frames[2].size(), 1u);
    EXPECT_TRUE(AllowList_Contains(BundleAllowList, chosen.c_str())) << "the player's choice opens to the game";
    AllowList_Clear();
    std::stringstream sync;
    sync << std::ifstream(path + ".sync").rdbuf();
    EXPECT_EQ(sync.str().find("s3cr3t"), std::string::npos) << "the password is not written:\n" << sync.str();

    s_Player = Player();
    AsyncRequestNextId = firstId;
    Replay_Open(path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    testing::internal::CaptureStdout();
    const Seen played = run();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(s_Player.shown.empty()) << s_Player.shown.size() << " dialog(s) shown, the first "
                                        << (s_Player.shown.empty() ? "" : s_Player.shown[0].text);
    EXPECT_EQ(played.text, typed);
    EXPECT_EQ(played.yes, 1);
    EXPECT_EQ(played.file, chosen);
    EXPECT_FALSE(AllowList_Contains(BundleAllowList, chosen.c_str())) << "a recording's choice opens nothing";
    EXPECT_EQ(played.no, 0);
    EXPECT_EQ(console.find("does not hold"), std::string::npos) << console;
    ASSERT_EQ(played.frames[0].size(), 1u);
    EXPECT_EQ(played.frames[0][0].texts.at("username"), "jo");
    EXPECT_EQ(played.frames[0][0].texts.at("password"), "");
    EXPECT_EQ(played.frames[0][0].reals.at("status"), 3);
    EXPECT_TRUE(played.frames[1].empty()) << "the question is answered in the frame it was answered when recorded";
    ASSERT_EQ(played.frames[2].size(), 1u);
    EXPECT_EQ(played.frames[2][0].reals, recorded.frames[2][0].reals);
    EXPECT_EQ(played.frames[2][0].texts, recorded.frames[2][0].texts);
    EXPECT_NE(console.find("Finished dialog - IDOK"), std::string::npos) << console;
    // A message box holds no played-back run either: its text goes to the console alone.
    Host_SetHeadless(true);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    CallBuiltin("show_message", {Arg("Saved.")});
    const std::string shownMessage = testing::internal::GetCapturedStderr();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Saved.\n"), std::string::npos);
    EXPECT_EQ(shownMessage, "");
    Host_SetHeadless(false);
    Replay_Close();

    std::ofstream(path + ".sync", std::ios::trunc) << "skarnhold-sync 1\n0 timer 5\n";
    s_Player = Player();
    s_Player.answers = {Answer(true)};
    Replay_Open(path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    Replay_BeginFrame();
    EXPECT_EQ(CallBuiltin("show_question", {Arg("Sure?")}).real, 1);
    EXPECT_EQ(s_Player.shown.size(), 1u) << "a recording without answers shows its dialogs";
    Replay_Close();
    std::filesystem::remove(path + ".sync");
}

// A dialog started while a recording played, and left unanswered as the recording ended, is shown to the player
// then, where it was never shown and its answer never came.
TEST_F(Dialogs, ADialogLeftOpenAtTheEndOfAPlaybackIsShown)
{
    const std::string path = testing::TempDir() + "skarnhold_dialog_end_" + std::to_string(getpid()) + ".rec";
    std::ofstream(path + ".sync", std::ios::trunc) << "skarnhold-sync 2\n";
    Replay_Open(path.c_str(), true);
    ASSERT_TRUE(Replay_PlaysDialogs());
    Replay_BeginFrame();
    const double id = CallBuiltin("show_question_async", {Arg("Quit?")}).real;
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(s_Player.shown.empty());
    Replay_EndOfInput();
    s_Player.answers = {Answer(true)};
    const std::vector<Event> events = Frame();
    Replay_Close();
    std::filesystem::remove(path + ".sync");
    ASSERT_EQ(s_Player.shown.size(), 1u);
    EXPECT_EQ(s_Player.shown[0].text, "Quit?");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("id"), id);
    EXPECT_EQ(events[0].reals.at("status"), 1);
}

// A display named but out of reach (its server gone, no dialog program to fall back on): the question box cannot
// show, and the question counts as cancelled, as in a run without a display, rather than as answered Yes.
TEST_F(Dialogs, AQuestionTheDisplayCannotShowIsNotAnsweredYes)
{
    HostDialog_SetScript(nullptr);
    const UnreachableDisplay unreachable;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CallBuiltin("show_question", {Arg("Delete the save?")}).real, 0);
    EXPECT_EQ(CallBuiltin("get_string", {Arg("Name?"), Arg("x")}).text, "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Delete the save?"), std::string::npos)
        << "the question still reaches standard error";
}

// Where no dialog program is there to show an asynchronous message or question beside the game, the box that
// shows it holds the game until it is answered, as a modal dialog does: it comes up once the window has left full
// screen, which the game may have entered since it asked, where the box came up behind the full-screen window of a
// game that waited on it.
TEST_F(Dialogs, AnAsynchronousDialogShownAsABoxLeavesFullScreenFirst)
{
    HostDialog_SetScript(nullptr);
    const UnreachableDisplay unreachable;
    for (const char* builtin : {"show_message_async", "show_question_async"})
    {
        const double id = CallBuiltin(builtin, {Arg("Saved")}).real;
        g_FullScreen = true;
        testing::internal::CaptureStderr();
        const std::vector<Event> events = Frame();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(g_FullScreen) << builtin;
        EXPECT_EQ(events.size(), 1u) << builtin;
        if (!events.empty())
        {
            EXPECT_EQ(events[0].reals.at("id"), id) << builtin;
        }
    }
    g_FullScreen = false;
}

// A click on the game's window while a modal dialog is up is gone once the dialog has closed, as the input the
// dialog's end clears, where it waited in the window's queue and reached the game in the next frame.
TEST_F(Dialogs, AClickOnTheGameWhileAModalDialogIsUpIsDropped)
{
    Display_CreateWindow(160, 120);
    if (g_hMainWindow == nullptr) GTEST_SKIP() << "no window could be made";
    Display_SetMessageHandler(IO_WindowMessage);
    // The player clicks the game's window, then answers.
    HostDialog_SetScript(
        [](const HostDialogRequest&, HostDialogAnswer* answer)
        {
            PostMessageW(g_hMainWindow, WM_LBUTTONDOWN, 0, 0);
            *answer = Answer(true, "x");
            return true;
        });
    const auto clickedAfter = [](const char* builtin)
    {
        Run_ProcessMessages();
        IO_Update();
        IO_Update();
        testing::internal::CaptureStdout();
        if (builtin != nullptr)
            CallBuiltin(builtin, {Arg("Text|*.txt"), Arg("")});
        else
            PostMessageW(g_hMainWindow, WM_LBUTTONDOWN, 0, 0);
        testing::internal::GetCapturedStdout();
        Run_ProcessMessages();
        IO_Update();
        const bool pressed = IO_ButtonPressed(1, 0);
        PostMessageW(g_hMainWindow, WM_LBUTTONUP, 0, 0);
        return pressed;
    };
    EXPECT_TRUE(clickedAfter(nullptr)) << "without a dialog the click reaches the game";
    for (const char* builtin : {"show_question", "get_string", "get_integer", "get_open_filename", "get_save_filename"})
        EXPECT_FALSE(clickedAfter(builtin)) << builtin;
    Display_DestroyWindow(g_hMainWindow);
    IO_Clear();
}
