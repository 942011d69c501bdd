// A name typed without an extension gets the filter's; when a file of that full name is already there, the
// player is asked before it is replaced, as for a name typed whole.
#include "Files/IO/FileDialogs.h"
#include "Host/Win32/HostDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Drives FileDialog_Save with a scripted player in place of a real one. The fixture installs
// ReplaceScript, which logs each request in shown and takes its reply from the front of answers,
// so a test queues replies in the order the dialogs will appear, then checks the returned path
// against the log. The script is a plain function, so both lists sit in one file-wide object that
// must be reset before each scenario.
struct ReplacePlayer
{
    std::vector<HostDialogRequest> shown;
    std::deque<HostDialogAnswer> answers;
} s_ReplacePlayer;

bool ReplaceScript(const HostDialogRequest& request, HostDialogAnswer* answer)
{
    s_ReplacePlayer.shown.push_back(request);
    // The request is logged before this check, so a dialog that finds no reply left still counts
    // in shown.
    if (s_ReplacePlayer.answers.empty()) return true; // cancelled
    *answer = s_ReplacePlayer.answers.front();
    s_ReplacePlayer.answers.pop_front();
    return true;
}

HostDialogAnswer Reply(bool confirmed, const std::string& value = "")
{
    HostDialogAnswer answer;
    answer.confirmed = confirmed;
    answer.value = value;
    return answer;
}

class SaveDialogReplace : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("skarnhold-save-replace-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        // The temporary stream closes at the end of the statement, so the file is on disk before a
        // dialog looks for it.
        std::ofstream(m_Folder / "notes.txt") << "kept";
        s_ReplacePlayer = ReplacePlayer();
        HostDialog_SetScript(ReplaceScript);
    }
    void TearDown() override
    {
        HostDialog_SetScript(nullptr);
        std::filesystem::remove_all(m_Folder);
    }
    std::string Path(const char* name) const { return (m_Folder / name).string(); }
    std::filesystem::path m_Folder;
};
} // namespace

TEST_F(SaveDialogReplace, TheFullNameIsAskedAboutAndARefusalShowsTheDialogAgain)
{
    // "notes" becomes notes.txt, which exists, so the second reply refuses the question; "fresh"
    // becomes fresh.txt, which does not exist, so three requests are enough.
    s_ReplacePlayer.answers = {Reply(true, Path("notes")), Reply(false), Reply(true, Path("fresh"))};
    EXPECT_STREQ(FileDialog_Save("Text files|*.txt", "", nullptr, nullptr), Path("fresh.txt").c_str());
    ASSERT_EQ(s_ReplacePlayer.shown.size(), 3u);
    EXPECT_EQ(s_ReplacePlayer.shown[1].kind, HOSTDIALOG_QUESTION);
    EXPECT_NE(s_ReplacePlayer.shown[1].text.find("notes.txt already exists."), std::string::npos)
        << s_ReplacePlayer.shown[1].text;
    EXPECT_EQ(s_ReplacePlayer.shown[2].kind, HOSTDIALOG_SAVE_FILE);
    EXPECT_EQ(s_ReplacePlayer.shown[2].value, "notes") << "the dialog comes back with the name as typed";
    EXPECT_EQ(s_ReplacePlayer.shown[2].folder, m_Folder.string() + "/");

    // Dropping the old log as well as the queue lets the sizes below count one call only.
    s_ReplacePlayer = ReplacePlayer();
    s_ReplacePlayer.answers = {Reply(true, Path("notes")), Reply(true)};
    EXPECT_STREQ(FileDialog_Save("Text files|*.txt", "", nullptr, nullptr), Path("notes.txt").c_str())
        << "replacing was agreed to";

    s_ReplacePlayer = ReplacePlayer();
    // Two replies serve the dialog and the question; the dialog shown again finds the queue empty,
    // making the third request.
    s_ReplacePlayer.answers = {Reply(true, Path("notes")), Reply(false)};
    EXPECT_EQ(FileDialog_Save("Text files|*.txt", "", nullptr, nullptr), nullptr) << "refused, then cancelled";
    ASSERT_EQ(s_ReplacePlayer.shown.size(), 3u);

    s_ReplacePlayer = ReplacePlayer();
    s_ReplacePlayer.answers = {Reply(true, Path("other"))};
    EXPECT_STREQ(FileDialog_Save("Text files|*.txt", "", nullptr, nullptr), Path("other.txt").c_str());
    EXPECT_EQ(s_ReplacePlayer.shown.size(), 1u) << "a new name asks nothing";
}
