// Where the stages of one frame meet: the alarm stage against a room change asked for in it, alarms set by the
// alarm events themselves, and the outside-room test against a box made from a place that is no number.
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Main.h"
#include "tests/Frame/FrameWorld.h"

#include <limits>
#include <string>

using namespace FrameScene;

// A room change asked for in an alarm event leaves the rest of the stage to count down as usual: the alarms of
// a persistent instance, which goes on in the next room, still fire, where those of an instance that stays
// behind in a room about to go do not. The frame ends after the stage.
TEST_F(FrameWorld, AlarmsOfAPersistentInstanceStillFireInTheStageThatAsksForARoomChange)
{
    Start({Object("obj_goer", {{EVENT_ALARM, 0, TEST_CODE_ROOM_GOTO_1}}),
           Object("obj_plain", {{EVENT_ALARM, 0, TEST_CODE_LOG}, {EVENT_ALARM, 1, TEST_CODE_LOG}}),
           Object("obj_keeper", {{EVENT_ALARM, 0, TEST_CODE_LOG}, {EVENT_ALARM, 1, TEST_CODE_LOG},
                                 {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}},
                  true)},
          {Room("rm", {Place(0, 100001), Place(1, 100002), Place(2, 100003)}), Room("rm_next", {})});
    for (int32_t id = 100001; id <= 100003; ++id)
    {
        Instance(id)->SetAlarm(0, 1);
        Instance(id)->SetAlarm(1, 2);
    }
    Instance(100003)->SetAlarm(1, 1);
    EXPECT_EQ(Joined(Frames(1)), "event Alarm0 obj_goer 100001\nevent Alarm0 obj_keeper 100003\n"
                                 "event Alarm1 obj_keeper 100003\n");
    EXPECT_EQ(RoomRequest, 1);
    // Every instance's alarms were counted down, whether its event ran or not.
    EXPECT_EQ(Instance(100002)->GetAlarm(0), 0);
    EXPECT_EQ(Instance(100002)->GetAlarm(1), 1);
    EXPECT_EQ(Instance(100003)->GetAlarm(1), 0);
}

// An alarm event that sets an alarm to 1 sets it for the next frame's stage when the instance has already
// been counted, and for this stage when the walk has still to reach it.
TEST_F(FrameWorld, AnAlarmSetToOneInTheAlarmStageFiresWhereTheWalkStillMeetsIt)
{
    Start({Object("obj_a", {{EVENT_ALARM, 0, TEST_CODE_HOOK}})}, {Room("rm", {Place(0, 100001), Place(0, 100002)})});
    Instance(100001)->SetAlarm(0, 1);
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        self->SetAlarm(0, 1);
        if (self->m_ID == 100001) Instance(100002)->SetAlarm(0, 1);
    };
    const std::string lines = Joined(Frames(2));
    g_TestLinkHook = nullptr;
    EXPECT_EQ(lines, "event Alarm0 obj_a 100001\nevent Alarm0 obj_a 100002\n"
                     "event Alarm0 obj_a 100001\nevent Alarm0 obj_a 100002\n");
    EXPECT_EQ(Instance(100001)->GetAlarm(0), 1);
    EXPECT_EQ(Instance(100002)->GetAlarm(0), 1);
}

// An instance with a sprite whose place is no number or infinite has its box held at the edges of the integer
// range, never across the room: it is outside the room and on its boundary, turned or not, as one without a
// shape is.
TEST_F(FrameWorld, AnInstanceWithASpriteAtAPlaceThatIsNoNumberOrInfiniteIsOutsideTheRoom)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string outside = "event OutsideRoom obj_out 100001\nevent Other1 obj_out 100001\n"
                                "event Other1 obj_out 100001\n";
    struct Case
    {
        float x, y;
        bool inside;
    };
    for (const Case& c : {Case{10.0f, 10.0f, true}, Case{-20.0f, 10.0f, false}, Case{nan, 10.0f, false},
                          Case{10.0f, nan, false}, Case{inf, 10.0f, false}, Case{-inf, 10.0f, false},
                          Case{10.0f, inf, false}, Case{10.0f, -inf, false}})
        for (const float angle : {0.0f, 30.0f})
        {
            SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " angle " << angle);
            Start({Object("obj_out", {{EVENT_OTHER, EVENT_OTHER_OUTSIDE, TEST_CODE_LOG},
                                      {EVENT_OTHER, EVENT_OTHER_BOUNDARY, TEST_CODE_LOG}})},
                  {Room("rm", {Place(0, 100001, 5, 5)})});
            CInstance* instance = Instance(100001);
            instance->SetSpriteIndex(SolidSprite(8, 1));
            instance->SetImageAngle(angle);
            instance->SetPosition(c.x, c.y);
            EXPECT_EQ(Joined(Frames(2)), c.inside ? "" : outside);
            TearDown();
            SetUp();
        }
}
