#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProcessMessages, APostedQuitEndsTheFrameLoopAtTheNextPump)
{
    g_Running = 1;
    Run_ProcessMessages();
    EXPECT_EQ(g_Running, 1);
    Run_PostQuit();
    EXPECT_EQ(g_Running, 1);
    Run_ProcessMessages();
    EXPECT_EQ(g_Running, 0);

    // The quit is used up: a new frame loop is not ended by it again.
    g_Running = 1;
    Run_ProcessMessages();
    EXPECT_EQ(g_Running, 1);
    g_Running = 0;
}
} // namespace
