#include "Host/Win32/FileDialog.h"
#include "Host/Win32/HostMode.h"
#include "Host/Win32/MessageBox.h"

#include <gtest/gtest.h>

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
} // namespace
