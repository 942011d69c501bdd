// A save started in the Save-Load event of an earlier one finishes in the next frame's asynchronous stage:
// a game that saves again whenever a save completes saves once a frame rather than never ending the frame.
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Main.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/TestLink.h"

#include <string>

using namespace FrameScene;

TEST_F(FrameWorld, ASaveStartedInTheSaveEventFinishesInTheNextFrame)
{
    Fixture::CSaveArea area;
    static const bool registered = (Function_Buffer_Init(), true);
    (void)registered;
    Start({Object("obj_saver", {{EVENT_OTHER, EVENT_OTHER_ASYNC_SAVE_LOAD, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001)})});
    const double buffer = Fixture::CallBuiltin("buffer_create", {Fixture::Arg(4), Fixture::Arg(BUFFER_FIXED), Fixture::Arg(1)}).real;
    ASSERT_GE(buffer, 0);
    int32_t events = 0;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        // Bounded, so that a frame that never ends shows as a count rather than a hang.
        if (++events < 50) Fixture::CallBuiltin("buffer_save_async", {Fixture::Arg(buffer), Fixture::Arg("again.bin"), Fixture::Arg(0), Fixture::Arg(-1)});
    };
    Fixture::CallBuiltin("buffer_save_async", {Fixture::Arg(buffer), Fixture::Arg("first.bin"), Fixture::Arg(0), Fixture::Arg(-1)});
    Run_DoFrame();
    EXPECT_EQ(events, 1) << "the save made in the event waits for the next frame";
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "default/again.bin"), "<missing>");
    Run_DoFrame();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "default/again.bin"), std::string(4, '\0'));
    g_TestLinkHook = nullptr;
    Async_ClearAll();
    Buffer_Delete(int32_t(buffer));
}

// A result posted by an asynchronous event (a platform answer known at once) is handed over in the next frame's
// stage, as work started there is: a game that asks again whenever such an answer comes gets one a frame,
// where the stage handed each new answer over at once and never ended.
TEST_F(FrameWorld, AResultPostedInAnAsynchronousEventIsHandedOverInTheNextFrame)
{
    Start({Object("obj_asker", {{EVENT_OTHER, EVENT_OTHER_ASYNC_SYSTEM, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001)})});
    int32_t events = 0;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        // Bounded, so that a frame that never ends shows as a count rather than a hang.
        if (++events < 50) Async_PostMapEvent(-1, EVENT_OTHER_ASYNC_SYSTEM);
    };
    Async_PostMapEvent(-1, EVENT_OTHER_ASYNC_SYSTEM);
    Run_DoFrame();
    EXPECT_EQ(events, 1) << "the answer posted in the event waits for the next frame";
    Run_DoFrame();
    EXPECT_EQ(events, 2);
    g_TestLinkHook = nullptr;
    Async_ClearAll();
}
