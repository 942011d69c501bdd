// Time lines read from a TMLN chunk and run on an instance frame by frame: forwards, backwards, standing,
// looping, moments that move the position or remove their own time line, and damaged TMLN chunks.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Main.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using Fixture::CLoadedContainer;

namespace
{
// The event globals as they stood while one moment ran. number is the moment's time and object the
// index of its time line; the defaulted comparison covers all five fields.
struct MomentRun
{
    int32_t object, type, number;
    CInstance* self;
    bool script;
    bool operator==(const MomentRun&) const = default;
};
// Global because the functions in the code table are plain functions and cannot reach a fixture.
// RunFrames clears it before each frame; a test that dispatches by itself a second time must clear
// it first.
std::vector<MomentRun> s_Runs;

// Called first in the moments that use it, so the entry shows the state the moment was started
// with and not what its own edits left.
void Record(CInstance* self, bool script)
{
    s_Runs.push_back({g_EventObject, g_EventType, g_EventNumber, self, script});
}

// What a recorded moment's code does besides, when set.
std::function<void()> s_AlsoOnRecord;

// The only code that runs s_AlsoOnRecord. A test that sets the hook has to reset it, because its
// lambda may hold the fixture's this, which is gone once the test ends.
void tl_record(CInstance* self, CInstance* other)
{
    Record(self, false);
    if (s_AlsoOnRecord) s_AlsoOnRecord();
}
void tl_jump(CInstance* self, CInstance* other)
{
    Record(self, false);
    // Changes the position in the middle of a step; the step has to notice this and must not write
    // its own end position over it.
    self->m_TimelinePosition = 100.0f;
}
void tl_clear_own(CInstance* self, CInstance* other)
{
    Record(self, false);
    // g_EventObject is the index of the time line being run, so the step loses its moments while
    // it is still walking them.
    TimeLine_Data(g_EventObject)->Clear();
}
void tl_delete_own(CInstance* self, CInstance* other)
{
    Record(self, false);
    // Goes further than clearing: after this the step's time line no longer exists, although the
    // step has yet to finish.
    TimeLine_Delete(g_EventObject);
}
RValue* tl_script(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount, RValue** arguments)
{
    Record(self, true);
    return result;
}
// Script moments that edit the time line they belong to, or start another one.
RValue* tl_clear_self(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    Record(self, true);
    // g_EventNumber is the time of the running moment, so the moment removes itself and the later
    // ones move down by one index.
    TimeLine_Data(g_EventObject)->ClearMoment(g_EventNumber);
    return result;
}
RValue* tl_add_earlier(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    Record(self, true);
    // Adds script 0 two steps before the running moment, which moves that moment itself up by one
    // index: at 3 it adds 1, at 4 it adds 2.
    TimeLine_Data(g_EventObject)->AddScriptMoment(g_EventNumber - 2, 0);
    return result;
}
RValue* tl_switch(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    Record(self, true);
    // Only the index changes. Position and speed stay, so the other time line is taken up from
    // wherever this one stood.
    self->m_TimelineIndex = 0;
    return result;
}

// A script moment that notes the relative flag it starts with, then sets it as action_set_relative(true) does.
std::vector<bool> s_RelativeSeen;
RValue* tl_relative(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    s_RelativeSeen.push_back(g_ArgumentRelative);
    g_ArgumentRelative = true;
    return result;
}

// The values are indices into s_CodeTable, so both lists must keep the same order. The container's
// moments and scripts name their code by these numbers.
enum Code : int32_t
{
    CODE_RECORD,
    CODE_JUMP,
    CODE_CLEAR_OWN,
    CODE_DELETE_OWN,
    CODE_SCRIPT,
    CODE_CLEAR_SELF,
    CODE_ADD_EARLIER,
    CODE_SWITCH,
    CODE_RELATIVE,
    // Sizes the table and fills the link's codeCount, so it has to stay last.
    CODE_COUNT
};

// Functions with the event signature go in directly; those with the script signature, which take a
// result and arguments, go through CodeTable_Function.
CodeTableEntry s_CodeTable[CODE_COUNT] = {
    {"tl_record", tl_record},
    {"tl_jump", tl_jump},
    {"tl_clear_own", tl_clear_own},
    {"tl_delete_own", tl_delete_own},
    {"tl_script", CodeTable_Function(tl_script)},
    {"tl_clear_self", CodeTable_Function(tl_clear_self)},
    {"tl_add_earlier", CodeTable_Function(tl_add_earlier)},
    {"tl_switch", CodeTable_Function(tl_switch)},
    {"tl_relative", CodeTable_Function(tl_relative)},
};
// One null entry gives the link a real table to point at, although there are no variables.
VariableSlotRecord* s_NoVariables[] = {nullptr};
BuiltinSlotRecord* s_NoBuiltins[] = {nullptr};

// The unload that ends every loaded container frees the link record, so each test installs a new one.
void InstallLink()
{
    // A record that is still installed is freed before its pointer is overwritten below, or it
    // would leak.
    MemoryManager::Free(g_pCompiledGameLink);
    auto* link =
        static_cast<CompiledGameLink*>(MemoryManager::Alloc(sizeof(CompiledGameLink), __FILE__, __LINE__, true));
    link->codeCount = CODE_COUNT;
    link->ppVariables = s_NoVariables;
    link->ppBuiltins = s_NoBuiltins;
    link->pCodeTable = s_CodeTable;
    // Published last, when its fields are filled in.
    g_pCompiledGameLink = link;
}

// The values are slot numbers and follow the order of AddTimeLines in TimeLineContainer; a line
// inserted there needs its entry at the same place here.
enum Line : int32_t
{
    TL_BASIC,  // 0 and 10
    TL_JUMP,   // 1 moves the position to 100; 50
    TL_CLEAR,  // 2 clears its own time line; 3
    TL_EMPTY,  // an empty slot
    TL_DELETE, // 0 deletes its own time line; 1
    TL_STEPS,  // 3 and 4
};

Pack::TimeLine Line(const char* name, std::vector<Pack::Moment> moments)
{
    return Pack::TimeLine{name, std::move(moments)};
}

// Builds a small container in memory. The order of the scripts fixes the numbers that tests pass
// to AddScriptMoment: 0 records, 1 clears its own moment, 2 adds an earlier one, 3 switches the
// time line and 4 sets the relative flag.
std::vector<uint8_t> TimeLineContainer()
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddScripts({Pack::Script{"scr_moment", CODE_SCRIPT}, Pack::Script{"scr_clear_self", CODE_CLEAR_SELF},
                  Pack::Script{"scr_add_earlier", CODE_ADD_EARLIER}, Pack::Script{"scr_switch", CODE_SWITCH},
                  Pack::Script{"scr_relative", CODE_RELATIVE}});
    // Each moment is a pair of time and Code. The std::nullopt is the empty slot TL_EMPTY, which
    // keeps its index but holds no time line.
    w.AddTimeLines({Line("tl_basic", {{0, CODE_RECORD}, {10, CODE_RECORD}}),
                    Line("tl_jump", {{1, CODE_JUMP}, {50, CODE_RECORD}}),
                    Line("tl_clear", {{2, CODE_CLEAR_OWN}, {3, CODE_RECORD}}), std::nullopt,
                    Line("tl_delete", {{0, CODE_DELETE_OWN}, {1, CODE_RECORD}}),
                    Line("tl_steps", {{3, CODE_RECORD}, {4, CODE_RECORD}})});
    w.AddStrings({});
    return w.Finish();
}

// Loads the container anew for each test, because many tests edit its time lines. One instance in
// a room is enough; frames are run by calling Event_DispatchTimeLines directly.
class TimeLineRun : public testing::Test
{
protected:
    void SetUp() override
    {
        // The code table has to be in place before the container is loaded and its scripts and
        // time lines are prepared.
        InstallLink();
        m_Container = new CLoadedContainer(TimeLineContainer());
        ASSERT_TRUE(m_Container->fullPass) << m_Container->log;
        ASSERT_TRUE(Script_Prepare());
        ASSERT_TRUE(TimeLine_Prepare());
        Run_SetCurrentRoom(&m_Room);
        m_Instance = Add();
        s_Runs.clear();
        // -1 stands for no pending room change; any moment would otherwise be held back in tests
        // that expect it to run.
        RoomRequest = -1;
    }
    void TearDown() override
    {
        while (m_Room.m_Active.m_pFirst != nullptr)
        {
            CInstance* instance = m_Room.m_Active.m_pFirst;
            // Taken out of the list before it is deleted, so the list does not point at a freed
            // instance. The loop reads m_pFirst anew each time because Remove changes it.
            m_Room.m_Active.Remove(instance);
            delete instance;
        }
        // The room is a member of the fixture and dies with it, so the global pointer has to let
        // go of it first.
        Run_SetCurrentRoom(nullptr);
        delete m_Container;
        Script_Clear();
        RoomRequest = -1;
    }

    CInstance* Add()
    {
        // The count is read before the insertion, so the first instance gets 100001 and the second
        // 100002.
        auto* instance = new CInstance(0, 0, 100001 + m_Room.m_Active.m_Count, 0, false);
        // A stamp equal to the stage counter still counts as older than the stage; one above it
        // does not.
        instance->m_CreationStamp = g_StageCounter;
        m_Room.m_Active.InsertByDepth(instance);
        return instance;
    }

    void Start(CInstance* instance, int32_t line, float position, float speed, bool loop)
    {
        instance->m_TimelineIndex = line;
        instance->m_TimelinePosition = position;
        // Both positions start equal, so the line begins with nothing jumped over. A test that
        // wants a standing line with moments behind it changes one of the two afterwards.
        instance->m_TimelinePositionPrevious = position;
        instance->m_TimelineSpeed = speed;
        instance->m_TimelineLoop = loop;
        instance->m_TimelineRunning = 1;
    }

    // The moment times run in each of n frames.
    std::vector<std::vector<int32_t>> RunFrames(int32_t n)
    {
        std::vector<std::vector<int32_t>> frames;
        for (int32_t i = 0; i < n; ++i)
        {
            // Cleared for each frame, so after the call s_Runs holds the runs of the last frame
            // only.
            s_Runs.clear();
            Event_DispatchTimeLines();
            std::vector<int32_t> times;
            for (const MomentRun& r : s_Runs)
                times.push_back(r.number);
            frames.push_back(times);
        }
        return frames;
    }

    CLoadedContainer* m_Container = nullptr;
    CRoom m_Room;
    CInstance* m_Instance = nullptr;
};

using FrameList = std::vector<std::vector<int32_t>>;
} // namespace

TEST_F(TimeLineRun, TheChunkGivesNamedTimeLinesWithTheirMoments)
{
    EXPECT_EQ(TimeLine_Count(), 6);
    EXPECT_FALSE(TimeLine_Exists(TL_EMPTY));
    EXPECT_EQ(TimeLine_Find("tl_steps"), TL_STEPS);
    EXPECT_STREQ(TimeLine_GetName(TL_JUMP), "tl_jump");
    const CTimeLine* jump = TimeLine_Data(TL_JUMP);
    ASSERT_EQ(jump->GetCount(), 2);
    EXPECT_EQ(jump->GetTime(1), 50);
    EXPECT_FALSE(TimeLineCode_IsScript(jump->GetCode(0)));
    // The code read from the container was bound to its function; a moment without actions has a
    // null marker here.
    EXPECT_NE(TimeLineCode_Event(jump->GetCode(0))->m_pMarker, nullptr);
}

TEST_F(TimeLineRun, ForwardsEachMomentRunsInTheFrameThatReachesIt)
{
    // Frame n covers the times from n - 1 up to but not including n. The moment at 0 therefore
    // runs in the first frame and the one at 10 in the eleventh, which is frames[10].
    Start(m_Instance, TL_BASIC, 0, 1, false);
    const FrameList frames = RunFrames(13);
    EXPECT_EQ(frames[0], (std::vector<int32_t>{0}));
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(frames[i].empty()) << "frame " << i + 1;
    EXPECT_EQ(frames[10], (std::vector<int32_t>{10})) << "the eleventh frame";
    EXPECT_TRUE(frames[11].empty());
    EXPECT_EQ(m_Instance->m_TimelinePosition, 13.0f);
}

TEST_F(TimeLineRun, MomentsRunWithTheTimeLineAsTheCurrentEvent)
{
    // Stands for an event that is already being run when the time lines are dispatched; the values
    // only need to differ from those the moment sets.
    g_EventType = 3;
    g_EventNumber = 1;
    g_EventObject = 42;
    Start(m_Instance, TL_STEPS, 3, 1, false);
    Event_DispatchTimeLines();
    ASSERT_EQ(s_Runs.size(), 1u);
    EXPECT_EQ(s_Runs[0], (MomentRun{TL_STEPS, EVENT_TIMELINE, 3, m_Instance, false}));
    EXPECT_EQ(g_EventType, 3) << "the event being run before is restored";
    EXPECT_EQ(g_EventNumber, 1);
    EXPECT_EQ(g_EventObject, 42);
}

TEST_F(TimeLineRun, LoopingGoesBackToZeroOncePastTheLastMoment)
{
    Start(m_Instance, TL_BASIC, 0, 1, true);
    const FrameList frames = RunFrames(12);
    // This frame goes from 10 to 11, runs the moment at 10 and ends past the last moment, so the
    // position returns to 0 for the next frame.
    EXPECT_EQ(frames[10], (std::vector<int32_t>{10}));
    EXPECT_EQ(frames[11], (std::vector<int32_t>{0})) << "the loop starts again at 0";
}

TEST_F(TimeLineRun, AFasterStepRunsWhatLiesFromTheOldPositionUpToTheNew)
{
    Start(m_Instance, TL_STEPS, 2, 2, false);
    const FrameList frames = RunFrames(2);
    EXPECT_EQ(frames[0], (std::vector<int32_t>{3})) << "2 <= 3 < 4, but not 4";
    EXPECT_EQ(frames[1], (std::vector<int32_t>{4})) << "4 <= 4 < 6";
}

TEST_F(TimeLineRun, BackwardsEveryMomentRunsOnceLatestFirst)
{
    // Backwards a step includes its start and leaves out its end: from 10 to 9 the moment at 10
    // runs. The eleventh frame goes from 0 to -1, runs the moment at 0 and then wraps to 10.
    Start(m_Instance, TL_BASIC, 10, -1, true);
    const FrameList frames = RunFrames(11);
    EXPECT_EQ(frames[0], (std::vector<int32_t>{10}));
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(frames[i].empty()) << "frame " << i + 1;
    EXPECT_EQ(frames[10], (std::vector<int32_t>{0}));
    EXPECT_EQ(m_Instance->m_TimelinePosition, 10.0f) << "below 0 the loop goes to the last moment";
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{10}));

    // The step goes from 10 to 2 and has both 3 and 4 in reach, the later one first.
    Start(m_Instance, TL_STEPS, 10, -8, false);
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{4, 3}));
}

TEST_F(TimeLineRun, StandingStillRunsTheMomentsThatCodeJumpedOver)
{
    // At speed 0 the step covers the times from the previous position up to but not including the
    // present one. Both are 0 at first, which is an empty range; with the position set to 11 the
    // range holds 0 and 10. Afterwards the previous position is 11 too, so nothing runs again.
    Start(m_Instance, TL_BASIC, 0, 0, false);
    EXPECT_TRUE(RunFrames(1)[0].empty());
    m_Instance->m_TimelinePosition = 11;
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{0, 10}));
    EXPECT_TRUE(RunFrames(1)[0].empty()) << "once only";
    EXPECT_EQ(m_Instance->m_TimelinePosition, 11.0f);
}

// A time line stopped after it moved (its speed set to 0, from a moment or from other code) runs none of the
// moments it has already passed again: the standing step starts where the moving one ended.
// A line that ran from no number has no place it ran up to: stopped and moved by code, it runs no moment it
// has not passed from a number.
TEST_F(TimeLineRun, AStandingStepFromNoNumberRunsNothing)
{
    Start(m_Instance, TL_BASIC, std::numeric_limits<float>::quiet_NaN(), 1, false);
    EXPECT_TRUE(RunFrames(1)[0].empty());
    m_Instance->m_TimelineSpeed = 0.0f;
    // If the start were taken as 0 for want of a number, the moments at 0 and 10 would run here.
    m_Instance->m_TimelinePosition = 11.0f;
    EXPECT_EQ(RunFrames(2), (FrameList{{}, {}}));
}

TEST_F(TimeLineRun, AStoppedTimeLineRunsNoMomentItHasAlreadyPassed)
{
    struct Case
    {
        const char* what;
        bool fromMoment;
    };
    for (const Case& c : {Case{"stopped by other code", false}, Case{"stopped by the moment itself", true}})
    {
        Start(m_Instance, TL_BASIC, 10, 1, false);
        // The speed is set while the step from 10 to 11 is under way. The move still has to be
        // completed, which the final position of 11 shows.
        if (c.fromMoment) s_AlsoOnRecord = [this] { m_Instance->m_TimelineSpeed = 0.0f; };
        EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{10})) << c.what;
        s_AlsoOnRecord = nullptr;
        // The line now stands at 11. Were its previous position still 10, the standing step would
        // cover 10 up to 11 and run the moment at 10 a second time.
        m_Instance->m_TimelineSpeed = 0.0f;
        EXPECT_EQ(RunFrames(2), (FrameList{{}, {}})) << c.what;
        EXPECT_EQ(m_Instance->m_TimelinePosition, 11.0f) << c.what;
    }
}

// Backwards with the loop on, the step that runs the moment at 0 puts the position back at the last moment:
// stopped there, the line stands at the last moment and runs none of those below it.
TEST_F(TimeLineRun, ABackwardLoopStoppedAsItWrapsRunsNoMomentAgain)
{
    // A moment between the two ends makes a wrong start visible: a standing step taken from 0 up
    // to the wrapped position 10 would run 0 and 5.
    TimeLine_Data(TL_BASIC)->AddScriptMoment(5, 0);
    Start(m_Instance, TL_BASIC, 0, -1, true);
    s_AlsoOnRecord = [this] { m_Instance->m_TimelineSpeed = 0.0f; };
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{0}));
    s_AlsoOnRecord = nullptr;
    EXPECT_EQ(m_Instance->m_TimelinePosition, 10.0f);
    EXPECT_EQ(RunFrames(2), (FrameList{{}, {}}));
    m_Instance->m_TimelinePosition = 11.0f;
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{10})) << "moved on by code, it runs what it jumped over";
}

// Forwards with the loop on, the step past the last moment puts the position back at 0: stopped there, the line
// stands at 0, and code that moves it on runs the moments it jumps over from 0, as after any other step.
TEST_F(TimeLineRun, AForwardLoopStoppedAsItWrapsRunsWhatCodeThenJumpsOverFromZero)
{
    // 10 + 1 is past the last moment, so this one frame both runs the moment at 10 and wraps to 0.
    Start(m_Instance, TL_BASIC, 10, 1, true);
    s_AlsoOnRecord = [this] { m_Instance->m_TimelineSpeed = 0.0f; };
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{10}));
    s_AlsoOnRecord = nullptr;
    EXPECT_EQ(m_Instance->m_TimelinePosition, 0.0f);
    // Moved in the same frame (a Step event that scrubs the stopped line), before it has stood a step.
    m_Instance->m_TimelinePosition = 1.0f;
    EXPECT_EQ(RunFrames(2), (FrameList{{0}, {}})) << "moved on by code, it runs what it jumped over, once";
}

TEST_F(TimeLineRun, AMomentThatMovesThePositionStopsTheStepForThatFrame)
{
    // The step would end at 2, but the moment sets 100 and that value must survive. The next step
    // starts at 100, so a moving line skips what was jumped over, unlike a standing one.
    Start(m_Instance, TL_JUMP, 1, 1, false);
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{1}));
    EXPECT_EQ(m_Instance->m_TimelinePosition, 100.0f);
    EXPECT_TRUE(RunFrames(1)[0].empty()) << "the moment at 50 was jumped over";
}

TEST_F(TimeLineRun, NoMomentRunsWhileARoomChangeIsPending)
{
    Start(m_Instance, TL_BASIC, 0, 1, false);
    // Without this request the moment at 0 would run in the first frame.
    RoomRequest = 2;
    EXPECT_TRUE(RunFrames(1)[0].empty());
}

TEST_F(TimeLineRun, OnlyLiveRunningInstancesOlderThanTheStageStep)
{
    struct Case
    {
        const char* what;
        std::function<void(CInstance*)> set;
    };
    const std::vector<Case> cases = {
        {"not running", [](CInstance* i) { i->m_TimelineRunning = 0; }},
        {"marked for deletion", [](CInstance* i) { i->m_Marked = 1; }},
        {"deactivated", [](CInstance* i) { i->m_Deactivated = 1; }},
        {"created during the stage", [](CInstance* i) { i->m_CreationStamp = g_StageCounter + 1; }},
        {"no time line", [](CInstance* i) { i->m_TimelineIndex = -1; }},
        {"an empty slot", [](CInstance* i) { i->m_TimelineIndex = TL_EMPTY; }},
        {"beyond the table", [](CInstance* i) { i->m_TimelineIndex = 99; }},
    };
    // A second instance that may run in each case. One run, by this instance, shows that only the
    // other was passed over and that the walk over the room went on.
    CInstance* other = Add();
    for (const Case& c : cases)
    {
        Start(m_Instance, TL_BASIC, 0, 1, false);
        Start(other, TL_BASIC, 0, 1, false);
        // Each case changes one field, so the marks and the stamp of the case before are undone
        // here; Start has already reset the index and the running flag.
        m_Instance->m_Marked = m_Instance->m_Deactivated = 0;
        m_Instance->m_CreationStamp = 0;
        c.set(m_Instance);
        s_Runs.clear();
        Event_DispatchTimeLines();
        ASSERT_EQ(s_Runs.size(), 1u) << c.what;
        EXPECT_EQ(s_Runs[0].self, other) << c.what;
    }
}

TEST_F(TimeLineRun, ScriptMomentsRunTheScript)
{
    // Script 0 only records. The step from 4 to 6 then takes in the event moment at 4 and this
    // script moment, which must see the same kind of event values.
    TimeLine_Data(TL_STEPS)->AddScriptMoment(5, 0);
    Start(m_Instance, TL_STEPS, 4, 2, false);
    Event_DispatchTimeLines();
    ASSERT_EQ(s_Runs.size(), 2u);
    EXPECT_EQ(s_Runs[0], (MomentRun{TL_STEPS, EVENT_TIMELINE, 4, m_Instance, false}));
    EXPECT_EQ(s_Runs[1], (MomentRun{TL_STEPS, EVENT_TIMELINE, 5, m_Instance, true}));
}

// As an event's code, a script moment starts with the relative flag clear and leaves it as it found it.
TEST_F(TimeLineRun, AScriptMomentsRelativeSettingLastsUntilTheEndOfThatMoment)
{
    // Place of scr_relative in the container's script list, counted from 0.
    constexpr int32_t kRelativeScript = 4;
    TimeLine_Data(TL_STEPS)->AddScriptMoment(5, kRelativeScript);
    TimeLine_Data(TL_STEPS)->AddScriptMoment(6, kRelativeScript);
    for (const bool before : {false, true})
    {
        SCOPED_TRACE(before ? "set outside" : "clear outside");
        s_RelativeSeen.clear();
        g_ArgumentRelative = before;
        Start(m_Instance, TL_STEPS, 5, 2, false);
        Event_DispatchTimeLines();
        // The second false is the telling one: the first moment has set the flag in the same step,
        // and that must not reach the moment after it.
        EXPECT_EQ(s_RelativeSeen, (std::vector<bool>{false, false}));
        EXPECT_EQ(g_ArgumentRelative, before);
    }
    g_ArgumentRelative = false;
}

TEST_F(TimeLineRun, AMomentMayClearOrDeleteItsOwnTimeLine)
{
    // The step from 0 to 5 has 2 and 3 in reach. After the clear it has to look at the line again,
    // and with the loop on it must also cope with a line that has no last moment.
    Start(m_Instance, TL_CLEAR, 0, 5, true);
    EXPECT_EQ(RunFrames(1)[0], (std::vector<int32_t>{2})) << "the moment at 3 went with the clear";
    EXPECT_EQ(TimeLine_Data(TL_CLEAR)->GetCount(), 0);

    Start(m_Instance, TL_DELETE, 0, 5, true);
    // The second frame meets an instance whose index names the slot just deleted; only the first
    // frame's runs are compared.
    EXPECT_EQ(RunFrames(2)[0], (std::vector<int32_t>{0}));
    EXPECT_FALSE(TimeLine_Exists(TL_DELETE));
    EXPECT_TRUE(TimeLine_Exists(TL_STEPS));
}

// timeline_moment_add_script at a time that has a moment gives it the script, also from the code of that moment
// while it runs: the code it replaces goes once the moment has run.
TEST_F(TimeLineRun, AMomentGivenAScriptInPlaceOfItsCodeRunsTheScriptNextTime)
{
    // Replaces the code of the moment that is running at that time, with script 0 at its own step.
    s_AlsoOnRecord = [] { TimeLine_Data(g_EventObject)->AddScriptMoment(g_EventNumber, 0); };
    Start(m_Instance, TL_BASIC, 0, 5, false);
    Event_DispatchTimeLines();
    s_AlsoOnRecord = nullptr;
    ASSERT_EQ(s_Runs.size(), 1u);
    // The run in progress was still the event code, although the moment already holds the script.
    EXPECT_FALSE(s_Runs[0].script);
    EXPECT_TRUE(TimeLineCode_IsScript(TimeLine_Data(TL_BASIC)->GetCode(0)));
    Start(m_Instance, TL_BASIC, 0, 5, false);
    s_Runs.clear();
    Event_DispatchTimeLines();
    ASSERT_EQ(s_Runs.size(), 1u);
    EXPECT_TRUE(s_Runs[0].script) << "the moment at 0 runs the script it was given";
    EXPECT_EQ(s_Runs[0].number, 0);
}

TEST_F(TimeLineRun, MomentsThatEditTheirOwnTimeLineLeaveTheOthersInReachToRunOnce)
{
    // Numbers of the scripts as TimeLineContainer lists them.
    enum Script : int32_t
    {
        RECORD,
        CLEAR_SELF,
        ADD_TWO_EARLIER,
    };
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> moments; // time, script
        float position, speed;
        std::vector<int32_t> runs;
    };
    // Walking by plain index would fail here. When 2 clears itself, 3 moves to index 0, and going
    // on to index 1 would skip it. When 3 adds 1, it moves to index 1 itself and would run twice.
    // Backwards, the moment at 4 adds 2, which still lies ahead in the step from 5 to 0 and so
    // runs as well.
    const std::vector<Case> cases = {
        {"forwards, a moment clears itself", {{2, CLEAR_SELF}, {3, RECORD}}, 0, 5, {2, 3}},
        {"forwards, a moment adds one behind the position", {{3, ADD_TWO_EARLIER}, {4, RECORD}}, 3, 5, {3, 4}},
        {"backwards, a moment clears itself", {{2, RECORD}, {3, CLEAR_SELF}}, 5, -5, {3, 2}},
        {"backwards, a moment adds one ahead in reach", {{3, RECORD}, {4, ADD_TWO_EARLIER}}, 5, -5, {4, 3, 2}},
        {"standing, a moment clears itself", {{2, CLEAR_SELF}, {3, RECORD}}, 5, 0, {2, 3}},
    };
    for (const Case& c : cases)
    {
        const int32_t line = TimeLine_Add();
        for (const auto& [time, script] : c.moments)
            TimeLine_Data(line)->AddScriptMoment(time, script);
        Start(m_Instance, line, c.position, c.speed, false);
        // Start made both positions 5, an empty range for a standing step; from 0 it covers the
        // moments at 2 and 3.
        if (c.speed == 0) m_Instance->m_TimelinePositionPrevious = 0;
        EXPECT_EQ(RunFrames(1)[0], c.runs) << c.what;
    }
}

TEST_F(TimeLineRun, AMomentThatStartsAnotherTimeLineEndsTheStepOfItsOwn)
{
    const int32_t line = TimeLine_Add();
    TimeLine_Data(line)->AddScriptMoment(2, 3);
    TimeLine_Data(line)->AddScriptMoment(3, 0);
    Start(m_Instance, line, 0, 5, true);
    Event_DispatchTimeLines();
    ASSERT_EQ(s_Runs.size(), 1u) << "the moment at 3 belongs to the time line left";
    EXPECT_EQ(s_Runs[0].object, line);
    EXPECT_EQ(m_Instance->m_TimelineIndex, TL_BASIC);
    EXPECT_EQ(m_Instance->m_TimelinePosition, 5.0f) << "within the new time line's moments, so no loop back to 0";
    // At speed 5 the first frame covers 5 up to 10 and finds nothing; the second covers 10 up to
    // 15 and runs the moment at 10.
    EXPECT_EQ(RunFrames(2), (FrameList{{}, {10}})) << "the new time line goes on from 5";
}

TEST_F(TimeLineRun, PositionsAndSpeedsThatAreNoNumberOrInfiniteRunEachMomentAtMostOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float position, speed;
        std::vector<int32_t> runs;
    };
    // The loop is on in all of these, so an endless step must not go round again. -1e30 + 2e30 is
    // about 1e30 and spans both moments, while -inf + inf is no number, so that step has no end
    // and runs nothing.
    const std::vector<Case> cases = {
        {"no number as the position", nan, 1, {}},
        {"no number as the speed", 0, nan, {}},
        {"an infinite speed forwards", 0, inf, {0, 10}},
        {"an infinite speed backwards", 10, -inf, {10, 0}},
        {"an infinite position", inf, 1, {}},
        {"a huge step from far below", -1e30f, 2e30f, {0, 10}},
        {"an infinite step from an infinite position", -inf, inf, {}},
    };
    for (const Case& c : cases)
    {
        Start(m_Instance, TL_BASIC, c.position, c.speed, true);
        EXPECT_EQ(RunFrames(1)[0], c.runs) << c.what;
    }
}

// A speed that is no number moves the line neither way: the step stands, and the loop takes it as standing.
TEST_F(TimeLineRun, ALineStandingForASpeedThatIsNoNumberLoopsAsAStandingOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float speed, position, after;
    };
    // The last moment is at 10, so a standing line at 15 goes back to 0. One at -3 stays, because
    // only a line moving backwards wraps from below 0 to its last moment. A NaN speed must give
    // the same and not turn the position into NaN.
    for (const Case& c : {Case{0, 15, 0}, Case{nan, 15, 0}, Case{0, -3, -3}, Case{nan, -3, -3}})
    {
        Start(m_Instance, TL_BASIC, c.position, c.speed, true);
        RunFrames(1);
        EXPECT_EQ(m_Instance->m_TimelinePosition, c.after) << "speed " << c.speed << " from " << c.position;
    }
}

TEST_F(TimeLineRun, RunningMomentByIndexChecksEverything)
{
    // tl_basic has two moments, so 2 is just past the last index and -1 just before the first. The
    // slot TL_EMPTY has no time line, and 77 lies beyond the table.
    TimeLine_PerformMoment(m_Instance, m_Instance, TL_BASIC, 2);
    TimeLine_PerformMoment(m_Instance, m_Instance, TL_BASIC, -1);
    TimeLine_PerformMoment(m_Instance, m_Instance, TL_EMPTY, 0);
    TimeLine_PerformMoment(m_Instance, m_Instance, 77, 0);
    EXPECT_TRUE(s_Runs.empty());
    TimeLine_PerformMoment(m_Instance, m_Instance, TL_BASIC, 1);
    EXPECT_EQ(s_Runs.size(), 1u);
}

namespace
{
using Fixture::ChunkData;
using Fixture::GetU32;
using Fixture::PutU32;
} // namespace

TEST(TimeLineChunk, DamagedTimeLineChunkIsReportedAndLeavesNoStrayTimeLine)
{
    // Slot 5 (tl_steps) is damaged; slot 0 still loads unless the list itself is bad.
    const auto record = [](std::vector<uint8_t>& b, size_t d) { return GetU32(b, d + 4 + 4 * TL_STEPS); };
    // Follows two offsets, from the list to the record and from there to the first moment's event
    // entry. In a record the name is at 0, the moment count at 4, and pairs of time and entry
    // offset start at 8, so 12 is the first entry and 16 the second time.
    const auto entry = [&](std::vector<uint8_t>& b, size_t d) { return GetU32(b, record(b, d) + 12); };
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, size_t)> damage;
        // Time lines counted after the failed load: 0 when the list itself is refused, 6 when only
        // the record of slot 5 is bad, since the slot stays in the table without a time line.
        int32_t count;
    };
    // The wrapping count works by its product: 0x20000001 pairs of 8 bytes are 0x100000008, which
    // is just 8 in 32 bits and would pass a size check made after the multiplication.
    const std::vector<Case> cases = {
        {"list count beyond the chunk", [](std::vector<uint8_t>& b, size_t d) { PutU32(b, d, 1000); }, 0},
        {"record beyond the container",
         [](std::vector<uint8_t>& b, size_t d) { PutU32(b, d + 4 + 4 * TL_STEPS, uint32_t(b.size()) - 6); }, 6},
        {"moment count that wraps when multiplied",
         [&](std::vector<uint8_t>& b, size_t d) { PutU32(b, record(b, d) + 4, 0x20000001); }, 6},
        {"name beyond the container", [&](std::vector<uint8_t>& b, size_t d) { PutU32(b, record(b, d), 0xFFFFFF00); },
         6},
        {"event entry beyond the container",
         [&](std::vector<uint8_t>& b, size_t d) { PutU32(b, record(b, d) + 12, uint32_t(b.size()) + 64); }, 6},
        {"action list longer than the container",
         [&](std::vector<uint8_t>& b, size_t d) { PutU32(b, entry(b, d), 0x3FFFFFFF); }, 6},
        {"action beyond the container",
         [&](std::vector<uint8_t>& b, size_t d) { PutU32(b, entry(b, d) + 4, uint32_t(b.size()) - 8); }, 6},
        // Moments at 3 and 4: a later moment at an earlier or the same time would hide from the lookups.
        {"moment times out of order", [&](std::vector<uint8_t>& b, size_t d) { PutU32(b, record(b, d) + 16, 2); }, 6},
        {"two moments at one time", [&](std::vector<uint8_t>& b, size_t d) { PutU32(b, record(b, d) + 16, 3); }, 6},
    };
    for (const Case& k : cases)
    {
        InstallLink();
        // Built anew for each case, so that the damage of one does not add to the next.
        std::vector<uint8_t> bytes = TimeLineContainer();
        const size_t data = ChunkData(bytes, "TMLN");
        ASSERT_NE(data, 0u);
        k.damage(bytes, data);
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.fullPass) << k.what;
        EXPECT_NE(c.log.find("Corrupt game data"), std::string::npos) << k.what << "\n" << c.log;
        // Checked while c is still alive, because its end unloads the container.
        EXPECT_EQ(TimeLine_Count(), k.count) << k.what;
        EXPECT_EQ(TimeLine_Exists(TL_BASIC), k.count > 0) << k.what;
        EXPECT_FALSE(TimeLine_Exists(TL_STEPS)) << k.what;
        Script_Clear();
    }
}

// Every entry of a list of 100,000 pointed at one record: a chunk of a few megabytes asking for 100 GB of names
// or ten billion moments.
TEST(TimeLineChunk, ARecordSharedFarMoreOftenThanTheContainerHoldsFailsTheLoad)
{
    std::vector<Pack::Moment> moments(100000);
    // The times rise strictly, so the load can't be refused for their order before their number
    // matters.
    for (size_t m = 0; m < moments.size(); ++m)
        moments[m] = {int32_t(m), CODE_RECORD};
    struct Case
    {
        const char* what;
        Pack::TimeLine line;
    };
    const Case cases[] = {
        {"a name of a megabyte", Pack::TimeLine{std::string(1 << 20, 'n'), {{0, CODE_RECORD}}}},
        {"100,000 moments", Line("tl_long", moments)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All slots are empty except the first, which keeps the file small until the list entries
        // are made to share that one record.
        std::vector<std::optional<Pack::TimeLine>> lines(100000);
        lines[0] = c.line;
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddTimeLines(lines);
        w.AddStrings({});
        std::vector<uint8_t> bytes = w.Finish();
        ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "TMLN"));
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

TEST(TimeLineChunk, AMomentWithoutActionsHasNoCode)
{
    InstallLink();
    std::vector<uint8_t> bytes = TimeLineContainer();
    const size_t data = ChunkData(bytes, "TMLN");
    const uint32_t record = GetU32(bytes, data + 4 + 4 * TL_STEPS);
    // Sets the action count of the moment at 3 to 0. Unlike the damage in the cases above, this
    // leaves a valid container that must load in full.
    PutU32(bytes, GetU32(bytes, record + 12), 0);
    CLoadedContainer c(bytes);
    EXPECT_TRUE(c.fullPass) << c.log;
    const CTimeLine* steps = TimeLine_Data(TL_STEPS);
    ASSERT_NE(steps, nullptr);
    // The moment keeps its place at index 0 and still has an event; only the marker is null, which
    // tells it from a moment with code.
    EXPECT_EQ(TimeLineCode_Event(steps->GetCode(0))->m_pMarker, nullptr);
    Script_Clear();
}
