// Rules of the frame that are easy to get subtly wrong: the tick's wait, alarms, animation wrap-around,
// Outside Room, solid collisions, asynchronous results, and the restricted phase inside a stage.
#include "Files/Base/Messages.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Host/Inject/Inject.h"
#include "tests/Frame/FrameWorld.h"

#include <bit>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <vector>

using namespace FrameScene;

TEST(FrameTick, WaitIsTheRestOfTheFramePeriodNeverNegative)
{
    struct Case
    {
        int32_t speed;
        int64_t elapsed;
        int64_t wait;
    };
    const Case cases[] = {
        {30, 0, 33333}, {30, 40000, 0}, {30, 33333, 0}, {60, 10000, 6666}, {1, 0, 1000000}, {1, -5000000, 1000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run_FrameWait(c.speed, c.elapsed), c.wait) << "speed " << c.speed << " elapsed " << c.elapsed;
}

TEST(FrameTick, ARoomSpeedOfZeroOrLessIsRepairedToOneAndNoRoomRunsAtSixty)
{
    CRoom room;
    room.m_Speed = 0;
    Run_SetCurrentRoom(&room);
    EXPECT_EQ(Run_RoomSpeed(), 1);
    EXPECT_EQ(room.m_Speed, 1);
    room.m_Speed = -7;
    EXPECT_EQ(Run_RoomSpeed(), 1);
    Run_SetCurrentRoom(nullptr);
    EXPECT_EQ(Run_RoomSpeed(), 60);
}

// `fps` is the count of the last whole second of the clock: it changes only when the scheduled time enters a
// later second than the one its window started in, not a second after the window's start.
TEST(FrameTick, FpsChangesOnlyWhenTheScheduledTimeCrossesAWholeSecond)
{
    struct Step
    {
        int64_t scheduled;
        int32_t fps;        // after the frame is counted
        int64_t windowStart;
    };
    const Step steps[] = {
        {500000, 7, 500000},   {900000, 7, 500000},    {999999, 7, 500000},   {1000000, 3, 1000000},
        {1400000, 3, 1000000}, {1999999, 3, 1000000},  {2100000, 3, 2100000}, {2900000, 3, 2100000},
        {1500000, 3, 1500000}, {1800000, 3, 1500000},  {2000000, 4, 2000000}, {5000000, 1, 5000000},
    };
    g_RunTiming = {};
    g_RunTiming.windowStart = 500000;
    g_Fps = 7;
    g_RunTiming.windowFrames = 0;
    for (const Step& s : steps)
    {
        Run_CountFrame(s.scheduled);
        EXPECT_EQ(g_RunTiming.scheduled, s.scheduled);
        EXPECT_EQ(g_Fps, s.fps) << "scheduled " << s.scheduled;
        EXPECT_EQ(g_RunTiming.windowStart, s.windowStart) << "scheduled " << s.scheduled;
    }
    g_RunTiming = {};
    g_Fps = 0;
}

TEST_F(FrameWorld, AnAlarmCountsDownAndFiresWhenItReachesZero)
{
    struct Case
    {
        int32_t before, after;
        bool fires;
    };
    const Case cases[] = {{2, 1, false}, {1, 0, true}, {0, -1, false}, {-1, -1, false}};
    Start({Object("obj_alarm", {{EVENT_ALARM, 0, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002), Place(0, 100003), Place(0, 100004)})});
    for (int32_t i = 0; i < 4; ++i)
        Instance(100001 + i)->SetAlarm(0, cases[i].before);
    const std::string lines = Joined(Frames(1));
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Instance(100001 + i)->GetAlarm(0), cases[i].after) << "from " << cases[i].before;
        const bool fired = lines.find("Alarm0 obj_alarm " + std::to_string(100001 + i)) != std::string::npos;
        EXPECT_EQ(fired, cases[i].fires) << "from " << cases[i].before << "\n" << lines;
    }
}

TEST_F(FrameWorld, AnInstanceDestroyedInItsOwnAlarmDoesNotStopTheWalk)
{
    Start({Object("obj_alarm", {{EVENT_ALARM, 0, TEST_CODE_DESTROY_SELF}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002)})});
    Instance(100001)->SetAlarm(0, 1);
    Instance(100002)->SetAlarm(0, 1);
    EXPECT_EQ(Joined(Frames(1)), "event Alarm0 obj_alarm 100001\nevent Alarm0 obj_alarm 100002\n");
    EXPECT_EQ(Instance(100001), nullptr);
    EXPECT_EQ(Instance(100002), nullptr);
}

TEST_F(FrameWorld, AnimationWrapsAroundTheImageCountAndFiresAnimationEnd)
{
    struct Case
    {
        float speed, before, after;
        bool fires;
    };
    // An index beyond every integer (game code may set one) takes the checked conversion's answer: no wrap.
    const Case cases[] = {{1.0f, 3.5f, 0.5f, true},  {-1.0f, 0.5f, 3.5f, true}, {1.0f, 1.0f, 2.0f, false},
                          {0.5f, 3.75f, 0.25f, true}, {1.0f, 1e20f, 1e20f, false}};
    constexpr int32_t kCount = int32_t(std::size(cases));
    Start({Object("obj_anim", {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002), Place(0, 100003), Place(0, 100004), Place(0, 100005)})});
    const int32_t sprite = SolidSprite(8, 4);
    for (int32_t i = 0; i < kCount; ++i)
    {
        CInstance* instance = Instance(100001 + i);
        instance->SetSpriteIndex(sprite);
        instance->m_ImageSpeed = cases[i].speed;
        instance->m_ImageIndex = cases[i].before;
    }
    const std::string lines = Joined(Frames(1));
    for (int32_t i = 0; i < kCount; ++i)
    {
        EXPECT_FLOAT_EQ(Instance(100001 + i)->m_ImageIndex, cases[i].after) << "case " << i;
        const bool fired = lines.find("Other7 obj_anim " + std::to_string(100001 + i)) != std::string::npos;
        EXPECT_EQ(fired, cases[i].fires) << "case " << i << "\n" << lines;
    }
}

// An instance made by an Animation End event waits for the next frame's animation step: a spark whose
// animation end makes another spark makes one a frame, where the walk met each new spark and went on without end.
TEST_F(FrameWorld, AnInstanceMadeAtAnAnimationEndIsAnimatedFromTheNextFrame)
{
    Start({Object("obj_spark", {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002)})});
    const int32_t sprite = SolidSprite(8, 1);
    Instance(100001)->SetSpriteIndex(sprite);
    Instance(100002)->SetSpriteIndex(sprite);
    std::vector<CInstance*> made;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        // Bounded, so that a walk that meets what it makes still ends.
        if (made.size() >= 20) return;
        made.push_back(Command_CreateInstance(0, 0.0f, 0.0f));
        made.back()->SetSpriteIndex(sprite);
    };
    Frames(1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->m_ImageIndex, 0.0f) << "not animated in the frame it was made in";
    Frames(1);
    g_TestLinkHook = nullptr;
    EXPECT_EQ(made.size(), 6u) << "each of the four sparks ends its animation once";
}

// A frame starts by keeping where each instance was: its position, and its path position held to [0, 1].
TEST_F(FrameWorld, AFrameKeepsThePreviousPositionAndTheClampedPathPosition)
{
    const float cases[][2] = {{-0.25f, 0.0f}, {-0.0f, -0.0f}, {0.5f, 0.5f}, {1.5f, 1.0f}, {1e-40f, 1e-40f}};
    std::vector<Pack::RoomInstance> places;
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
        places.push_back(Place(0, 100001 + i, 10 * (i + 1), 20));
    Start({Object("obj_still", {})}, {Room("rm", places)});
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
    {
        CInstance* instance = Instance(100001 + i);
        instance->m_PathPosition = cases[i][0];
        instance->SetHSpeed(2.0f);
    }
    Frames(1);
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
    {
        const CInstance* instance = Instance(100001 + i);
        EXPECT_EQ(instance->m_XPrevious, float(10 * (i + 1))) << "case " << i;
        EXPECT_EQ(instance->m_YPrevious, 20.0f) << "case " << i;
        EXPECT_EQ(instance->m_X, float(10 * (i + 1) + 2)) << "case " << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(instance->m_PathPositionPrevious), std::bit_cast<uint32_t>(cases[i][1]))
            << "case " << i;
    }
}

TEST_F(FrameWorld, OutsideRoomFiresOnceOnLeavingAndAgainOnlyAfterComingBack)
{
    Start({Object("obj_out", {{EVENT_OTHER, EVENT_OTHER_OUTSIDE, TEST_CODE_LOG_X}})},
          {Room("rm", {Place(0, 100001, -1, 10)})});
    CInstance* instance = Instance(100001);
    EXPECT_EQ(Joined(Frames(2)), "event OutsideRoom obj_out 100001 x=-1\n");
    instance->SetPosition(5.0f, 10.0f);
    EXPECT_EQ(Joined(Frames(1)), "");
    instance->SetPosition(641.0f, 10.0f);
    EXPECT_EQ(Joined(Frames(2)), "event OutsideRoom obj_out 100001 x=641\n");
}

// A place that is no number lies outside the room: such an instance without a shape gets Outside Room once
// and Intersect Boundary on every step, as one at x = -1 does.
TEST_F(FrameWorld, AnInstanceAtAPlaceThatIsNoNumberIsOutsideTheRoomAndOnItsBoundary)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x, y;
    };
    for (const Case& c : {Case{-1.0f, 10.0f}, Case{nan, 10.0f}, Case{10.0f, nan}, Case{nan, nan}})
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        Start({Object("obj_out", {{EVENT_OTHER, EVENT_OTHER_OUTSIDE, TEST_CODE_LOG},
                                  {EVENT_OTHER, EVENT_OTHER_BOUNDARY, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001, 5, 5)})});
        Instance(100001)->SetPosition(c.x, c.y);
        EXPECT_EQ(Joined(Frames(2)), "event OutsideRoom obj_out 100001\nevent Other1 obj_out 100001\n"
                                     "event Other1 obj_out 100001\n");
        TearDown();
        SetUp();
    }
}

// obj_a moves right by 6 into obj_b; both are solid, so both are back at their previous positions when their
// collision events run, and moving on would collide again, so they stay there.
TEST_F(FrameWorld, SolidInstancesThatMeetGoBackBeforeTheirCollisionEvents)
{
    Pack::Object a = Object("obj_a", {{EVENT_COLLISION, 1, TEST_CODE_LOG_X}});
    Pack::Object b = Object("obj_b", {{EVENT_COLLISION, 0, TEST_CODE_LOG_X}});
    a.solid = b.solid = true;
    Start({a, b}, {Room("rm", {Place(0, 100001, 0, 0), Place(1, 100002, 10, 0)})});
    const int32_t sprite = SolidSprite(8, 1);
    Instance(100001)->SetSpriteIndex(sprite);
    Instance(100002)->SetSpriteIndex(sprite);
    Instance(100001)->SetHSpeed(6.0f);
    EXPECT_EQ(Joined(Frames(1)), "event Collision1 obj_a 100001 x=0\nevent Collision0 obj_b 100002 x=10\n");
    EXPECT_FLOAT_EQ(Instance(100001)->m_X, 0.0f);
    EXPECT_FLOAT_EQ(Instance(100002)->m_X, 10.0f);
}

// obj_a walks the line (0, 0) to (100, 0) and continues it from its end, which moves the line on by its length;
// obj_b, solid, stands just past the end. The step that crosses the end meets obj_b, so obj_a goes back to its
// previous place on the path, and with it to the line it was walking there: it stays before obj_b, frame after
// frame, and never lands a whole line further on, beyond the instance that stopped it.
TEST_F(FrameWorld, AnInstanceSentBackFromTheStepThatContinuedItsPathGoesBackToThePathItWasOn)
{
    Pack::Object a = Object("obj_a", {{EVENT_COLLISION, 1, TEST_CODE_LOG_X}});
    Pack::Object b = Object("obj_b", {});
    a.solid = b.solid = true;
    Start({a, b}, {Room("rm", {Place(0, 100001, 0, 0), Place(1, 100002, 103, 0)})});
    const int32_t sprite = SolidSprite(8, 1);
    Instance(100001)->SetSpriteIndex(sprite);
    Instance(100002)->SetSpriteIndex(sprite);
    Instance(100001)->StartPath(StraightLine(), 10.0f, 1.0f, 0.0f, false, 2);
    Frames(9);
    ASSERT_FLOAT_EQ(Instance(100001)->m_X, 90.0f);
    ASSERT_FLOAT_EQ(Instance(100001)->m_PathXStart, 0.0f);
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(Joined(Frames(1)), "event Collision1 obj_a 100001 x=90\n") << "frame " << frame;
        EXPECT_FLOAT_EQ(Instance(100001)->m_X, 90.0f) << "frame " << frame;
        EXPECT_FLOAT_EQ(Instance(100001)->m_PathXStart, 0.0f) << "frame " << frame;
        EXPECT_NEAR(Instance(100001)->m_PathPosition, 0.9f, 1e-5) << "frame " << frame;
    }
    Path_Reset();
}

// A collision event that deletes either object of its pair ends that pair's walk: the deleted object's list of
// instances is gone, and its instances meet nothing more in the stage.
TEST_F(FrameWorld, AnObjectDeletedInACollisionEventEndsTheWalkOverItsInstances)
{
    for (const int32_t deleted : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "deleting object " << deleted);
        Start({Object("obj_a", {{EVENT_COLLISION, 1, TEST_CODE_HOOK}}), Object("obj_b", {})},
              {Room("rm", {Place(0, 100001, 0, 0), Place(0, 100002, 1, 0), Place(1, 100003, 2, 0),
                           Place(1, 100004, 3, 0)})});
        const int32_t sprite = SolidSprite(8, 1);
        for (int32_t id = 100001; id <= 100004; ++id)
            Instance(id)->SetSpriteIndex(sprite);
        int32_t hits = 0;
        g_TestLinkHook = [&](CInstance*, CInstance*) {
            ++hits;
            Object_Delete(deleted);
        };
        Frames(1);
        g_TestLinkHook = nullptr;
        EXPECT_EQ(hits, 1);
        EXPECT_FALSE(Object_Exists(deleted));
        TearDown();
        SetUp();
    }
}

// A collision event that deactivates the other instance leaves it out of the game at once: the other runs no
// collision event of its own for the meeting, where a destroyed one still does.
TEST_F(FrameWorld, AnInstanceDeactivatedByTheCollisionEventItMeetsRunsNoCollisionEvent)
{
    struct Case
    {
        const char* name;
        bool deactivate;
        const char* lines;
    } cases[] = {{"deactivated", true, "event Collision1 obj_a 100001\n"},
                 {"destroyed", false, "event Collision1 obj_a 100001\nevent Collision0 obj_b 100002\n"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_a", {{EVENT_COLLISION, 1, TEST_CODE_HOOK}}),
               Object("obj_b", {{EVENT_COLLISION, 0, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001, 0, 0), Place(1, 100002, 2, 0)})});
        const int32_t sprite = SolidSprite(8, 1);
        Instance(100001)->SetSpriteIndex(sprite);
        Instance(100002)->SetSpriteIndex(sprite);
        g_TestLinkHook = [&](CInstance* self, CInstance* other)
        {
            if (c.deactivate)
                Command_DeactivateObject(self, other, TARGET_OTHER);
            else
                Command_DestroyInstance(other);
        };
        EXPECT_EQ(Joined(Frames(1)), c.lines);
        g_TestLinkHook = nullptr;
        TearDown();
        SetUp();
    }
}

// With views on, every view's Outside View fires before any view's Boundary View.
TEST_F(FrameWorld, OutsideViewEventsOfEveryViewComeBeforeBoundaryViewEvents)
{
    Pack::Object watcher = Object("obj_watch", {{EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0, TEST_CODE_LOG},
                                                {EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0 + 1, TEST_CODE_LOG},
                                                {EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0, TEST_CODE_LOG},
                                                {EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0 + 1, TEST_CODE_LOG}});
    Pack::Room room = Room("rm", {Place(0, 100001, 600, 400)});
    room.flags = 1;
    Pack::RoomView view;
    view.enabled = 1;
    view.viewW = view.portW = 100;
    view.viewH = view.portH = 100;
    Pack::RoomView second = view;
    second.viewX = second.portX = 100;
    room.views = {view, second};
    Start({watcher}, {room});
    EXPECT_EQ(Joined(Frames(1)), "event Other40 obj_watch 100001\nevent Other41 obj_watch 100001\n"
                                 "event Other50 obj_watch 100001\nevent Other51 obj_watch 100001\n");
}

// A view of a negative width and height shows its rectangle mirrored: what lies in it is inside the view.
TEST_F(FrameWorld, AnInstanceInAMirroredViewIsNotOutsideIt)
{
    Pack::Object watcher = Object("obj_watch", {{EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0, TEST_CODE_LOG},
                                                {EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0, TEST_CODE_LOG}});
    Pack::Room room = Room("rm", {Place(0, 100001, 50, 50), Place(0, 100002, 150, 50)});
    room.flags = 1;
    Pack::RoomView view;
    view.enabled = 1;
    view.viewX = view.viewY = 100;
    view.viewW = view.viewH = -100;
    view.portW = view.portH = 100;
    room.views = {view};
    Start({watcher}, {room});
    EXPECT_EQ(Joined(Frames(1)), "event Other40 obj_watch 100002\nevent Other50 obj_watch 100002\n");
}

// The frame's run flags. Freezing while another window is active runs no stage, counts no frame and leaves the
// other flags for a later frame; a pending Draw 65 fires once, before the stages; ending after the frame asks
// for the end of the game once every stage has run.
TEST_F(FrameWorld, FreezeWhenInactiveDrawSixtyFiveAndEndAfterFrame)
{
    struct Case
    {
        const char* name;
        bool freeze, active, draw65, endAfter;
        bool draws65, runsStages;
        int32_t request; // after the frame
    };
    const Case cases[] = {
        {"frozen while inactive", true, false, false, false, false, false, ROOM_REQUEST_NONE},
        {"frozen keeps draw 65 and the end for later", true, false, true, true, false, false, ROOM_REQUEST_NONE},
        {"option on, window active", true, true, false, false, false, true, ROOM_REQUEST_NONE},
        {"inactive, option off", false, false, false, false, false, true, ROOM_REQUEST_NONE},
        {"draw 65 pending", false, true, true, false, true, true, ROOM_REQUEST_NONE},
        {"end after frame", false, true, false, true, false, true, ROOM_REQUEST_END_GAME},
    };
    Start({Object("obj_f", {{EVENT_STEP, EVENT_STEP_BEGIN, TEST_CODE_LOG},
                            {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG},
                            {EVENT_DRAW, EVENT_DRAW_PENDING, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001)})});
    const bool hadFocus = g_HasFocus;
    for (const Case& c : cases)
    {
        g_FreezeWhenInactive = c.freeze;
        g_HasFocus = c.active;
        g_PendingDraw65 = c.draw65;
        g_EndAfterFrame = c.endAfter;
        RoomRequest = ROOM_REQUEST_NONE;
        const int32_t framesBefore = g_FrameCount;
        std::string expected = c.draws65 ? "event Draw65 obj_f 100001\n" : "";
        if (c.runsStages) expected += "event BeginStep obj_f 100001\nevent Step obj_f 100001\n";
        EXPECT_EQ(Joined(Frames(1)), expected) << c.name;
        EXPECT_EQ(g_FrameCount - framesBefore, c.runsStages ? 1 : 0) << c.name;
        EXPECT_EQ(g_PendingDraw65, c.draw65 && !c.runsStages) << c.name;
        EXPECT_EQ(int32_t(RoomRequest), c.request) << c.name;
    }
    g_FreezeWhenInactive = false;
    g_HasFocus = hadFocus;
    g_PendingDraw65 = false;
    g_EndAfterFrame = false;
    RoomRequest = ROOM_REQUEST_NONE;
}

// A recorded run froze in the frames where its window was inactive; played back, the same frames freeze whatever
// window the playback has, so the game takes the recorded input in the frames it took it.
TEST_F(FrameWorld, FreezeWhenInactiveFollowsTheRecordedFocusInPlayback)
{
    Start({Object("obj_f", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001)})});
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("skarnhold_freeze_" + std::to_string(testing::UnitTest::GetInstance()->random_seed())))
                                 .string();
    const bool hadFocus = g_HasFocus;
    g_FreezeWhenInactive = true;
    const std::string step = "event Step obj_f 100001\n";
    Replay_Open(path.c_str(), false);
    g_HasFocus = false;
    EXPECT_EQ(Joined(Frames(1)), "") << "recorded while inactive";
    g_HasFocus = true;
    EXPECT_EQ(Joined(Frames(1)), step) << "recorded while active";
    Replay_Close();

    Replay_Open(path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    g_HasFocus = true;
    EXPECT_EQ(Joined(Frames(1)), "") << "played back in an active window";
    g_HasFocus = false;
    EXPECT_EQ(Joined(Frames(1)), step) << "played back in an inactive window";
    Replay_Close();
    g_FreezeWhenInactive = false;
    g_HasFocus = hadFocus;
    std::filesystem::remove(path + ".sync");
}

// The end of a game: Room End, then Game End, on every instance; every runtime room goes with its instances;
// the drawing colour and alpha are back at opaque black.
TEST_F(FrameWorld, EndingTheGameRunsRoomEndThenGameEndAndForgetsEveryRoom)
{
    Start({Object("obj_e", {{EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_LOG},
                            {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002)}), Room("rm_other", {})});
    Draw_SetColour(0x00FF00u);
    Draw_SetAlpha(0.5);
    testing::internal::CaptureStdout();
    Run_EndGame();
    EXPECT_EQ(Joined(TestLines(testing::internal::GetCapturedStdout())),
              "event RoomEnd obj_e 100001\nevent RoomEnd obj_e 100002\n"
              "event GameEnd obj_e 100001\nevent GameEnd obj_e 100002\n");
    EXPECT_EQ(Run_Room, nullptr);
    EXPECT_EQ(Run_RuntimeRoomCount, 0);
    EXPECT_EQ(Instance(100001), nullptr);
    EXPECT_EQ(Instance(100002), nullptr);
    EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0u);
    EXPECT_EQ(Draw_GetAlpha(), 1.0);
}

namespace
{
// The key of a profile node's parent, or ~0 for the root's children and the root.
uint32_t ParentKey(const ProfileNode* nodes, int32_t count, int32_t child)
{
    for (int32_t i = 0; i < count; ++i)
        for (int32_t c = nodes[i].firstChild; c >= 0; c = nodes[c].nextSibling)
            if (c == child) return i == 0 ? ~0u : nodes[i].key;
    return ~0u;
}

uint32_t Key(int32_t kind, int32_t id)
{
    return (uint32_t(kind) << 28) | uint32_t(id);
}
} // namespace

// A profiled frame lists the event code it ran under the stage that ran it, and the collision work under its
// own stages.
TEST_F(FrameWorld, AProfiledFrameShowsEventCodeAndCollisionStages)
{
    Pack::Object a = Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG},
                                      {EVENT_COLLISION, 1, TEST_CODE_LOG_X}});
    Pack::Object b = Object("obj_b", {});
    Start({a, b}, {Room("rm", {Place(0, 100001, 0, 0), Place(1, 100002, 4, 0)})});
    const int32_t sprite = SolidSprite(8, 1);
    Instance(100001)->SetSpriteIndex(sprite);
    Instance(100002)->SetSpriteIndex(sprite);
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Frames(1);
    Profiler::EndFrame();
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    std::map<uint32_t, std::set<uint32_t>> parents;
    for (int32_t i = 1; i < count; ++i)
        parents[nodes[i].key].insert(ParentKey(nodes, count, i));
    Profiler::Free();
    EXPECT_TRUE(parents[Key(PROFILER_KIND_CODE, TEST_CODE_LOG)].count(Key(PROFILER_KIND_STAGE, 4)))
        << "the Step event's code under HandleStep";
    EXPECT_TRUE(parents[Key(PROFILER_KIND_CODE, TEST_CODE_LOG_X)].count(Key(PROFILER_KIND_STAGE, 0)))
        << "the Collision event's code under HandleCollision";
    EXPECT_TRUE(parents[Key(PROFILER_KIND_STAGE, PROFILER_STAGE_COLLISION_INSTANCE)].count(Key(PROFILER_KIND_STAGE, 0)));
    EXPECT_FALSE(parents[Key(PROFILER_KIND_STAGE, PROFILER_STAGE_COMPUTE_BOUNDING_BOX)].empty());
}

namespace
{
int32_t s_AsyncAnswer = 0;
int32_t Answer(HTTP_REQ_CONTEXT*, void*, int32_t* asyncLoad)
{
    *asyncLoad = -1;
    return s_AsyncAnswer;
}
} // namespace

TEST_F(FrameWorld, AsynchronousResultsFireOnlyTheNumbersOfThisStage)
{
    struct Case
    {
        int32_t status;
        int32_t answer;
        const char* fired;
        bool stays;
    };
    const Case cases[] = {
        {7, 62, "event Other62 obj_async 100001\n", false},
        {7, 59, "", false},
        {7, 68, "", false},
        {7, 75, "event Other75 obj_async 100001\n", false},
        {3, 0, "event Other62 obj_async 100001\n", true},
        {5, 62, "", true},
    };
    Start({Object("obj_async", {{EVENT_OTHER, 62, TEST_CODE_LOG},
                                {EVENT_OTHER, 59, TEST_CODE_LOG},
                                {EVENT_OTHER, 68, TEST_CODE_LOG},
                                {EVENT_OTHER, 75, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001)})});
    for (const Case& c : cases)
    {
        HTTP_REQ_CONTEXT* request = new HTTP_REQ_CONTEXT(nullptr, 0, Answer, nullptr, nullptr, false);
        request->m_Status = c.status;
        s_AsyncAnswer = c.answer;
        EXPECT_EQ(Joined(Frames(1)), c.fired) << "status " << c.status << " answer " << c.answer;
        EXPECT_EQ(g_pHttpRequests == request, c.stays) << "status " << c.status;
        EXPECT_EQ(g_AsyncLoad, -1);
        if (g_pHttpRequests == request) delete request;
        g_pHttpRequests = nullptr;
    }
}

namespace
{
int32_t s_Polls = 0;
void CountPoll(HTTP_REQ_CONTEXT*)
{
    ++s_Polls;
}
} // namespace

// The walk goes back to the head after each finished request, to meet the requests its event started: a
// transfer in progress ahead of finished ones is still polled and reported once in the frame.
TEST_F(FrameWorld, ATransferInProgressIsReportedOnceAFrameWhateverFinishesBehindIt)
{
    Start({Object("obj_async", {{EVENT_OTHER, 62, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001)})});
    s_AsyncAnswer = 62;
    for (int32_t i = 0; i < 2; ++i)
        (new HTTP_REQ_CONTEXT(nullptr, 0, Answer, nullptr, nullptr, false))->m_Status = 7;
    // Linked at the head: ahead of both.
    auto* receiving = new HTTP_REQ_CONTEXT(nullptr, 0, Answer, nullptr, nullptr, false);
    receiving->m_Status = 3;
    receiving->m_pPoll = CountPoll;
    s_Polls = 0;
    const std::string line = "event Other62 obj_async 100001\n";
    EXPECT_EQ(Joined(Frames(1)), line + line + line) << "one progress report and two results";
    EXPECT_EQ(s_Polls, 1);
    EXPECT_EQ(Joined(Frames(1)), line) << "the next frame reports the transfer again";
    EXPECT_EQ(s_Polls, 2);
    EXPECT_EQ(g_pHttpRequests, receiving);
    delete receiving;
    g_pHttpRequests = nullptr;
}

namespace
{
int32_t MapAnswer(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    *asyncLoad = CreateDsMapFromPairs(1, "id", double(request->m_ID), nullptr);
    return EVENT_OTHER_ASYNC_HTTP;
}
} // namespace

// The game may destroy async_load in the event and make a map of its own that takes the freed id: the runner
// then destroys only its own map, never the game's.
TEST_F(FrameWorld, AMapTheGameMakesInAnAsynchronousEventOutlivesTheEvent)
{
    Start({Object("obj_async", {{EVENT_OTHER, EVENT_OTHER_ASYNC_HTTP, TEST_CODE_REMAKE_ASYNC_MAP}})},
          {Room("rm", {Place(0, 100001)})});
    for (const int32_t status : {3, 7}) // a progress report, a finished request
    {
        auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, MapAnswer, nullptr, nullptr, false);
        request->m_Status = status;
        testing::internal::CaptureStdout();
        Run_DoFrame();
        const std::string console = testing::internal::GetCapturedStdout();
        const size_t at = console.find("remade ");
        int32_t old = -1, made = -1;
        ASSERT_NE(at, std::string::npos) << console;
        ASSERT_EQ(std::sscanf(console.c_str() + at, "remade %d %d", &old, &made), 2) << console;
        EXPECT_EQ(old, made) << "the game's map takes the freed id";
        EXPECT_NE(DsMap_FromIndex(made), nullptr) << "status " << status;
        EXPECT_EQ(g_AsyncLoad, -1);
        DsMap_Destroy(made);
        if (g_pHttpRequests == request) delete request;
        g_pHttpRequests = nullptr;
    }
}

namespace
{
// What the game's code in a Steam event did with the workshop query's list of items that async_load holds.
int32_t s_QueryList = -1;
int32_t s_QueryItem = -1;
int32_t s_OwnList = -1;
int32_t s_OwnMap = -1;
} // namespace

// The game may destroy a structure that async_load holds (the list of a workshop query's items, with the item maps
// in it) and make its own, which takes the freed id: the runner then destroys only what it made, never the game's.
TEST_F(FrameWorld, AStructureTheGameMakesInPlaceOfOneNestedInAsyncLoadOutlivesTheEvent)
{
    Start({Object("obj_async", {{EVENT_OTHER, EVENT_OTHER_ASYNC_STEAM, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001)})});
    const int32_t posted = CreateDsMapFromPairs(1, "event_type", 0.0, "ugc_query");
    s_QueryList = DsList_Create();
    s_QueryItem = DsMap_Create();
    DsList_AddMap(s_QueryList, s_QueryItem);
    DsMap_AddList(posted, "results_list", s_QueryList);
    Async_PostMapEvent(posted, EVENT_OTHER_ASYNC_STEAM);
    s_OwnList = s_OwnMap = -1;
    g_TestLinkHook = [](CInstance*, CInstance*)
    {
        const RValue* items = DsMap_FromIndex(g_AsyncLoad)->FindCString("results_list");
        ASSERT_NE(items, nullptr);
        ASSERT_EQ(int32_t(items->val), s_QueryList);
        DsList_DestroyChild(s_QueryList);
        s_OwnList = DsList_Create();
        s_OwnMap = DsMap_Create();
    };
    testing::internal::CaptureStdout();
    Run_DoFrame();
    testing::internal::GetCapturedStdout();
    g_TestLinkHook = nullptr;
    ASSERT_EQ(s_OwnList, s_QueryList) << "the game's list takes the freed id";
    ASSERT_EQ(s_OwnMap, s_QueryItem) << "the game's map takes the freed id";
    EXPECT_EQ(DsMap_FromIndex(posted), nullptr) << "async_load goes after its event";
    EXPECT_NE(DsList_FromIndex(s_OwnList), nullptr) << "the game's list outlives the event";
    EXPECT_NE(DsMap_FromIndex(s_OwnMap), nullptr) << "the game's map outlives the event";
    DsList_DestroyChild(s_OwnList);
    DsMap_Destroy(s_OwnMap);
}

// A room request made in Step: the rest of the Step stage skips non-persistent instances and no later stage
// of the frame runs.
TEST_F(FrameWorld, ARoomRequestInAStageRestrictsItsRestAndEndsTheFrame)
{
    Start({Object("obj_goer", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_ROOM_GOTO_1}}),
           Object("obj_plain", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG},
                                {EVENT_STEP, EVENT_STEP_END, TEST_CODE_LOG},
                                {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG}}),
           Object("obj_keeper", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}, true)},
          {Room("rm", {Place(0, 100001), Place(1, 100002), Place(2, 100003)}), Room("rm_next", {})});
    EXPECT_EQ(Joined(Frames(1)), "event Step obj_goer 100001\n");
    EXPECT_EQ(RoomRequest, 1);
    EXPECT_EQ(g_FrameCount, 0);
}

// A fatal error of the game's code in a game that a game change started with an exit file ends that game: the
// error asks for the game's end and the code goes on after it, and a room change or restart that the code then
// asks for does not replace the end, where it did and the game played on after the error.
TEST_F(FrameWorld, AGameRunByAGameChangeEndsAfterAFatalErrorWhateverItsCodeAsksForNext)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001)}), Room("rm_next", {})});
    static void (*s_Next)() = nullptr;
    const std::pair<const char*, void (*)()> requests[] = {
        {"room_goto", [] { Command_RoomGoto(1); }},
        {"room_restart", [] { Command_RoomRestart(); }},
        {"game_restart", [] { Command_GameRestart(); }},
    };
    g_TestLinkHook = [](CInstance*, CInstance*)
    {
        ZVError("step failure");
        s_Next();
    };
    for (const auto& [name, request] : requests)
    {
        SCOPED_TRACE(name);
        s_Next = request;
        g_ExitChain = true;
        Frames(1);
        g_ExitChain = false;
        EXPECT_EQ(int32_t(RoomRequest), ROOM_REQUEST_END_GAME);
        Run_ProcessMessages();
        g_Running = 1;
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        RoomRequest = ROOM_REQUEST_NONE;
    }
    g_TestLinkHook = nullptr;
}

// The stand-in input puts the mouse at (0, 0): an instance over it gets Mouse 3 (no button) every frame and
// Mouse Enter at the first check; moved away, it gets Mouse Leave once and no more Mouse 3.
TEST_F(FrameWorld, MouseEventsFollowThePointerOverTheInstance)
{
    Start(
        {Object("obj_mouse",
                {{EVENT_MOUSE, 3, TEST_CODE_LOG}, {EVENT_MOUSE, 10, TEST_CODE_LOG}, {EVENT_MOUSE, 11, TEST_CODE_LOG}})},
        {Room("rm", {Place(0, 100001, 0, 0)})});
    CInstance* instance = Instance(100001);
    instance->SetSpriteIndex(SolidSprite(8, 1));
    EXPECT_EQ(Joined(Frames(1)), "event Mouse3 obj_mouse 100001\nevent Mouse10 obj_mouse 100001\n");
    EXPECT_EQ(Joined(Frames(1)), "event Mouse3 obj_mouse 100001\n");
    instance->SetPosition(100.0f, 100.0f);
    EXPECT_EQ(Joined(Frames(2)), "event Mouse11 obj_mouse 100001\n");
}

// A joystick that arrives is found at the device change the window reports, and from the next frame on its stick
// and buttons fire the joystick events; once it has gone they fire no more.
TEST_F(FrameWorld, AJoystickFoundAtADeviceChangeFiresItsEvents)
{
    Start({Object("obj_stick", {{EVENT_MOUSE, 16, TEST_CODE_LOG}, {EVENT_MOUSE, 21, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001, 0, 0)})});
    const int stick = Inject_AttachJoystick(2, 4, 0);
    if (stick < 0) GTEST_SKIP() << "no virtual joystick could be attached";
    Inject_SetAxis(stick, 0, -32768); // left
    Inject_SetButton(stick, 0, true);
    Inject_Update();
    LRESULT answer = 0;
    IO_WindowMessage(nullptr, WM_DEVICECHANGE, 7, 0, &answer);
    EXPECT_EQ(Joined(Frames(1)), "event Mouse16 obj_stick 100001\nevent Mouse21 obj_stick 100001\n");
    Inject_Detach(stick);
    Inject_Update();
    IO_WindowMessage(nullptr, WM_DEVICECHANGE, 7, 0, &answer);
    EXPECT_EQ(Joined(Frames(1)), "");
    EXPECT_EQ(IO_JoystickWord, 0u);
}

// Each of a joystick's first eight buttons fires its own event, the buttons past the fourth as well.
TEST_F(FrameWorld, EveryOneOfEightJoystickButtonsFiresItsEvent)
{
    Start({Object("obj_stick", {{EVENT_MOUSE, 21, TEST_CODE_LOG},
                                {EVENT_MOUSE, 25, TEST_CODE_LOG},
                                {EVENT_MOUSE, 28, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001, 0, 0)})});
    const int stick = Inject_AttachJoystick(2, 10, 0);
    if (stick < 0) GTEST_SKIP() << "no virtual joystick could be attached";
    Inject_SetButton(stick, 4, true); // button 5
    Inject_SetButton(stick, 7, true); // button 8
    Inject_SetButton(stick, 8, true); // button 9: no event of its own
    Inject_Update();
    LRESULT answer = 0;
    IO_WindowMessage(nullptr, WM_DEVICECHANGE, 7, 0, &answer);
    EXPECT_EQ(Joined(Frames(1)), "event Mouse25 obj_stick 100001\nevent Mouse28 obj_stick 100001\n");
    Inject_SetButton(stick, 4, false);
    Inject_SetButton(stick, 7, false);
    Inject_SetButton(stick, 0, true); // button 1
    Inject_Update();
    EXPECT_EQ(Joined(Frames(1)), "event Mouse21 obj_stick 100001\n");
    Inject_Detach(stick);
    Inject_Update();
    IO_WindowMessage(nullptr, WM_DEVICECHANGE, 7, 0, &answer);
}

// An instance made in a stage before the mouse stage is tested for Mouse Enter in the frame it was made in,
// whether or not any object has keyboard or mouse-button events whose lists stand between.
TEST_F(FrameWorld, AnInstanceMadeUnderThePointerBeforeTheMouseStageEntersInItsFirstFrame)
{
    struct Case
    {
        const char* name;
        Ev maker;
    } cases[] = {{"alarm", {EVENT_ALARM, 0, TEST_CODE_HOOK}},
                 {"begin step", {EVENT_STEP, EVENT_STEP_BEGIN, TEST_CODE_HOOK}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_maker", {c.maker}), Object("obj_hover", {{EVENT_MOUSE, 10, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001, 200, 200)})});
        const int32_t sprite = SolidSprite(8, 1);
        Instance(100001)->SetAlarm(0, 1);
        bool made = false;
        g_TestLinkHook = [&](CInstance*, CInstance*)
        {
            if (made) return;
            made = true;
            Command_CreateInstance(1, 0.0f, 0.0f)->SetSpriteIndex(sprite);
        };
        const std::vector<std::string> lines = Only(Frames(1), {"event Mouse10"});
        g_TestLinkHook = nullptr;
        ASSERT_EQ(lines.size(), 1u) << Joined(lines);
        EXPECT_EQ(lines[0].rfind("event Mouse10 obj_hover ", 0), 0u) << lines[0];
        TearDown();
        SetUp();
    }
}

// Deletion comes after End Step and before drawing: an instance destroyed in End Step is not drawn and is
// gone after the frame.
TEST_F(FrameWorld, InstancesDestroyedInEndStepAreDeletedBeforeTheDraw)
{
    Start({Object("obj_short", {{EVENT_STEP, EVENT_STEP_END, TEST_CODE_DESTROY_SELF},
                                {EVENT_DESTROY, 0, TEST_CODE_LOG},
                                {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG}}),
           Object("obj_stays", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(1, 100002)})});
    EXPECT_EQ(Joined(Frames(1)), "event EndStep obj_short 100001\n"
                                 "event Destroy obj_short 100001\n"
                                 "event Draw0 obj_stays 100002\n");
    EXPECT_EQ(Instance(100001), nullptr);
    EXPECT_NE(Instance(100002), nullptr);
}

// Frames in which no instance moves skip the motion walk; each way of setting motion must bring it back.
TEST_F(FrameWorld, AStillInstanceMovesOnceAnyWayOfSettingMotionIsUsed)
{
    struct Case
    {
        const char* name;
        void (*set)(CInstance*);
        float dx, dy; // over the next frame
    };
    const Case cases[] = {
        {"hspeed", [](CInstance* i) { i->SetHSpeed(3.0f); }, 3, 0},
        {"vspeed", [](CInstance* i) { i->SetVSpeed(-2.0f); }, 0, -2},
        {"speed", [](CInstance* i) { i->SetSpeed(4.0f); }, 4, 0},
        {"motion_add", [](CInstance* i) { i->AddMotion(0.0f, 1.0f); }, 1, 0},
        {"gravity", [](CInstance* i) { i->SetGravity(0.5f); }, 0, 0.5f},
    };
    const int32_t count = int32_t(std::size(cases));
    std::vector<Pack::RoomInstance> places;
    for (int32_t i = 0; i < count; ++i)
        places.push_back(Place(0, 100001 + i, 100 * (i + 1), 100));
    Start({Object("obj_still", {})}, {Room("rm", places)});
    for (int32_t i = 0; i < count; ++i)
    {
        const Case& c = cases[i];
        CInstance* instance = Instance(100001 + i);
        // Long enough for a frame to find nothing moving.
        Frames(2);
        const float x = instance->m_X, y = instance->m_Y;
        c.set(instance);
        Frames(1);
        EXPECT_FLOAT_EQ(instance->m_X, x + c.dx) << c.name;
        EXPECT_FLOAT_EQ(instance->m_Y, y + c.dy) << c.name;
        instance->SetGravity(0.0f);
        instance->SetSpeed(0.0f);
    }
}

TEST_F(FrameWorld, AnInstanceLeftDeactivatedInAKeptRoomIsOutOfReachOfTheNextRoom)
{
    // A kept room's deactivated instance keeps its id, but it belongs to that room: activating its id from
    // another room must neither wake it there nor leave it half-activated in its own room's lists.
    Start({Object("obj_sleeper", {{EVENT_STEP, 0, TEST_CODE_LOG}})},
          {Room("rm_kept", {Place(0, 100001), Place(0, 100002)}, true), Room("rm_next", {})});
    Command_DeactivateObject(nullptr, nullptr, 100002);
    Frames(1);
    CRoom* kept = Run_Room;
    ASSERT_EQ(kept->m_Deactive.m_Count, 1);
    testing::internal::CaptureStdout();
    Run_GotoRoom(1);
    testing::internal::GetCapturedStdout();
    Command_ActivateObject(nullptr, nullptr, 100002);
    EXPECT_EQ(Joined(Frames(1)), "") << "an instance of the kept room ran in this one";
    EXPECT_EQ(FindInstance(100002)->m_Deactivated, 1);

    testing::internal::CaptureStdout();
    Run_GotoRoom(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Run_Room, kept);
    EXPECT_EQ(Joined(Frames(1)), "event Step obj_sleeper 100001\n");
    Command_ActivateObject(nullptr, nullptr, 100002);
    Frames(1);
    EXPECT_EQ(Joined(Frames(1)), "event Step obj_sleeper 100001\nevent Step obj_sleeper 100002\n");
    EXPECT_EQ(kept->m_Deactive.m_Count, 0);
}

// An instance deactivated as its room starts (in its Create event) stands in the room's active list until the
// first stage of the first frame is settled; the animation step before it passes it over, as every stage does.
TEST_F(FrameWorld, AnInstanceDeactivatedAsItsRoomStartsIsNotAnimatedInTheFirstFrame)
{
    Start({Object("obj_anim",
                  {{EVENT_CREATE, 0, TEST_CODE_HOOK}, {EVENT_OTHER, EVENT_OTHER_ANIMATION_END, TEST_CODE_LOG}})},
          {Room("rm_first", {}), Room("rm_next", {Place(0, 100001, 40, 0)})});
    FindObject(0)->m_SpriteIndex = SolidSprite(8, 1);
    g_TestLinkHook = [](CInstance* self, CInstance*)
    {
        self->m_ImageSpeed = 1.5f;
        Command_DeactivateObject(self, self, TARGET_SELF);
    };
    testing::internal::CaptureStdout();
    Run_GotoRoom(1);
    testing::internal::GetCapturedStdout();
    g_TestLinkHook = nullptr;
    CInstance* sleeper = Instance(100001);
    ASSERT_NE(sleeper, nullptr);
    sleeper->SetPosition(50.0f, 0.0f);
    EXPECT_EQ(Joined(Frames(1)), "");
    EXPECT_FLOAT_EQ(sleeper->m_ImageIndex, 0.0f);
    EXPECT_FLOAT_EQ(sleeper->m_XPrevious, 40.0f);
    Command_ActivateObject(nullptr, nullptr, 100001);
    EXPECT_EQ(Joined(Frames(2)), "event Other7 obj_anim 100001\n")
        << "once back in the active list, from the frame after its activation, it is animated";
}

// The motion pass passes over an instance that an earlier instance's End of Path event deactivated: it stays
// where it stood, as it would had it been deactivated in any stage before.
TEST_F(FrameWorld, AnInstanceDeactivatedInTheMotionPassDoesNotMove)
{
    Start({Object("obj_walker", {{EVENT_OTHER, EVENT_OTHER_END_OF_PATH, TEST_CODE_HOOK}}),
           Object("obj_mover", {{EVENT_OTHER, EVENT_OTHER_END_OF_PATH, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001, 0, 0), Place(1, 100002, 10, 0)})});
    const int32_t line = StraightLine();
    Instance(100001)->StartPath(line, 200.0f, 1.0f, 0.0f, false, 0);
    CInstance* mover = Instance(100002);
    mover->StartPath(line, 200.0f, 1.0f, 0.0f, true, 0);
    mover->SetHSpeed(3.0f);
    g_TestLinkHook = [](CInstance*, CInstance*) { Command_DeactivateObject(nullptr, nullptr, 100002); };
    const std::string lines = Joined(Frames(1));
    g_TestLinkHook = nullptr;
    Path_Reset();
    EXPECT_EQ(lines, "event Other8 obj_walker 100001\n");
    EXPECT_FLOAT_EQ(mover->m_X, 10.0f);
    EXPECT_FLOAT_EQ(mover->m_PathPosition, 0.0f);
}

// An instance of a kept room that is deactivated but still in the active list when the room is left (a room's
// copy of an instance deactivated in the stage it was copied in) keeps its id and its object's list while the
// room is left, as every deactivated instance does: entering the room again must file neither a second time, or
// the map and the list would keep a node naming the instance after it is deleted.
TEST_F(FrameWorld, AKeptRoomEnteredAgainFilesEachOfItsIdsOnce)
{
    Start({Object("obj_sleeper", {})}, {Room("rm_kept", {Place(0, 100001), Place(0, 100002)}, true), Room("rm_next", {})});
    CInstance* sleeper = Instance(100002);
    sleeper->m_Deactivated = 1;
    testing::internal::CaptureStdout();
    Run_GotoRoom(1);
    Run_GotoRoom(0);
    testing::internal::GetCapturedStdout();
    for (const int32_t id : {100001, 100002})
    {
        CInstance* instance = Run_Room->m_Active.m_pFirst->m_ID == id ? Run_Room->m_Active.m_pFirst
                                                                        : Run_Room->m_Active.m_pLast;
        ASSERT_TRUE(g_InstanceIdMap.RemoveInstance(id, instance)) << id;
        EXPECT_FALSE(g_InstanceIdMap.Holds(id, instance)) << id << " is filed twice";
        g_InstanceIdMap.Insert(id, instance);
    }
    EXPECT_EQ(FindObject(0)->m_Instances.m_Count, 2) << "each instance stands once in its object's list";
}

// A room entered anew places an instance with the id of a persistent instance that comes with the room change:
// it takes the carried state, its depth included, and stands in the room's list where that depth puts it, so
// that it is drawn in its depth's turn.
TEST_F(FrameWorld, APlacedInstanceThatTakesACarriedDepthStandsWhereThatDepthPutsIt)
{
    Start({Object("obj_keep", {}, true), Object("obj_plain", {})},
          {Room("rm", {Place(0, 100001), Place(1, 100002)}), Room("rm2", {})});
    Instance(100001)->m_Depth = 10.0f;
    testing::internal::CaptureStdout();
    Run_GotoRoom(1);
    Run_GotoRoom(0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(Run_Room->m_Active.m_Count, 2);
    EXPECT_EQ(Run_Room->m_Active.m_pFirst->m_ID, 100002);
    EXPECT_EQ(Run_Room->m_Active.m_pLast->m_ID, 100001) << "the deeper instance stands last, to be drawn first";
    EXPECT_EQ(Run_Room->m_Active.m_pLast->m_Depth, 10.0f);
}
