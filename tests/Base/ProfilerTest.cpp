// The profiler's call tree, its report and its debugger buffer, on a clock the test drives.
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_ScreenDraw.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
uint64_t s_Now = 1;
uint64_t s_Step = 0; // what every reading of the clock costs

uint64_t TestClock()
{
    s_Now += s_Step;
    return s_Now;
}

class ProfilerRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 1000;
        s_Step = 0;
        Profiler::SetClock(TestClock);
        path = "/tmp/skarnhold-profile-" + std::to_string(getpid()) + ".txt";
        std::remove(path.c_str());
        Profiler::Create(path.c_str(), 0);
    }
    void TearDown() override
    {
        Profiler::Free();
        Profiler::SetClock(nullptr);
        std::remove(path.c_str());
    }
    std::string Report()
    {
        EXPECT_TRUE(Profiler::Dump());
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The report line that starts with the name.
    std::string Row(const std::string& report, const std::string& name)
    {
        std::istringstream lines(report);
        std::string line;
        while (std::getline(lines, line))
            if (line.compare(0, name.size() + 1, name + " ") == 0) return line;
        return "";
    }
    std::string path;
};

TEST_F(ProfilerRun, MarkersUnderOneParentShareANodeAndTheReportMergesParents)
{
    Profiler::BeginFrame();
    for (int parent : {4, 8})
    {
        Profiler::BeginMarker(PROFILER_KIND_STAGE, parent);
        for (int i = 0; i < 2; ++i)
        {
            Profiler::BeginMarker(PROFILER_KIND_STAGE, 10);
            s_Now += 100;
            Profiler::EndMarker();
        }
        Profiler::EndMarker();
    }
    Profiler::EndFrame();
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    ASSERT_EQ(count, 5); // root, two parents, one child under each
    EXPECT_EQ(nodes[2].calls, 2u);
    EXPECT_EQ(nodes[2].time, 200u);
    const std::string report = Report();
    char expected[256];
    std::snprintf(expected, sizeof expected, "%-50s %-12.3f %-12.3f %.3f", "[HandleOther]", 0.4, 0.1, 4.0);
    EXPECT_EQ(Row(report, "[HandleOther]"), expected) << report;
}

// A frame held for long (a message box left open for half an hour) keeps its time whole in the call tree.
TEST_F(ProfilerRun, MarkersOfAFrameLongerThanThirtyFiveMinutesKeepTheirTime)
{
    Profiler::BeginFrame();
    for (int i = 0; i < 2; ++i)
    {
        Profiler::BeginMarker(PROFILER_KIND_STAGE, 4);
        s_Now += 1500000000u;
        Profiler::EndMarker();
    }
    Profiler::EndFrame();
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(nodes[1].calls, 2u);
    EXPECT_EQ(nodes[1].time, 3000000000u);
    EXPECT_EQ(nodes[1].frameTime, 0) << "the frame's share starts again with the next frame";
    EXPECT_NE(Row(Report(), "[HandleStep]").find("3000000.000  1500000.000  2.000"), std::string::npos);
}

TEST_F(ProfilerRun, RowsGiveTimePerFrameTimePerCallAndCallsPerFrame)
{
    for (int frame = 0; frame < 100; ++frame)
    {
        Profiler::BeginFrame();
        if (frame % 2 == 0)
        {
            Profiler::BeginMarker(PROFILER_KIND_STAGE, 4);
            s_Now += 400;
            Profiler::EndMarker();
        }
        s_Now += 1000;
        Profiler::EndFrame();
    }
    const std::string report = Report();
    char line[128];
    std::snprintf(line, sizeof line, "%-30s %d\n", "Frame Count:", 100);
    EXPECT_NE(report.find(line), std::string::npos) << report;
    std::snprintf(line, sizeof line, "%-30s %d\n", "Frame total ms:", 120);
    EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_NE(Row(report, "[HandleStep]").find("0.200        0.400        0.500"), std::string::npos) << report;
}

TEST_F(ProfilerRun, TheSlowestEntryComesFirstAndRowsStayWithinTheFrame)
{
    // Every reading of the clock costs a microsecond: the profiler's own time must not show in the rows.
    s_Step = 1;
    for (int frame = 0; frame < 10; ++frame)
    {
        Profiler::BeginFrame();
        for (int id : {0, 8, 9})
        {
            Profiler::BeginMarker(PROFILER_KIND_STAGE, id);
            s_Now += id == 9 ? 5000 : 10;
            Profiler::EndMarker();
        }
        Profiler::EndFrame();
    }
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    uint64_t leaves = 0;
    for (int32_t i = 1; i < count; ++i)
        leaves += nodes[i].time;
    EXPECT_LE(leaves, Profiler::TotalFrameTime());
    // What the profiler spends on its own bookkeeping stays out, but for the one reading that ends a marker.
    EXPECT_EQ(leaves, 10u * (5000 + 10 + 10 + 3));
    const std::string report = Report();
    const size_t table = report.find("CALL ");
    ASSERT_NE(table, std::string::npos);
    const size_t first = report.find('\n', table) + 1;
    EXPECT_EQ(report.compare(first, 12, "[HandleMouse"), 0) << report;
}

TEST_F(ProfilerRun, TheDebuggerBufferIsEmptyInsideAFrame)
{
    IBuffer inside(64, BUFFER_GROW, 1);
    Profiler::BeginFrame();
    Profiler::WriteToDebugBuffer(&inside);
    EXPECT_EQ(inside.m_Position, 4);
    Profiler::EndFrame();
    IBuffer after(64, BUFFER_GROW, 1);
    Profiler::WriteToDebugBuffer(&after);
    // frame count, three totals, node count (the root alone), the closing 0.
    EXPECT_EQ(after.m_Position, 24);
    EXPECT_EQ(Profiler::FrameCount(), 0);
}

// A frame that a debugger break (a pause) or a disconnection (a switch off) stops collecting part-way is not
// counted, and neither is the time from its start to the next frame's: a minute held at a breakpoint is no
// time between frames, as a minute held between frames is not.
TEST_F(ProfilerRun, AFrameStoppedPartWayAddsNoTimeBetweenFrames)
{
    for (const bool pause : {true, false})
    {
        SCOPED_TRACE(pause ? "paused" : "switched off");
        Profiler::Create(path.c_str(), 0);
        const auto frame = []
        {
            Profiler::BeginFrame();
            s_Now += 1000;
            Profiler::EndFrame();
        };
        frame();
        frame();
        Profiler::BeginFrame();
        s_Now += 500;
        if (pause)
            Profiler::SetPaused(true);
        else
            Profiler::SetEnabled(false);
        s_Now += 60000000;
        if (pause)
            Profiler::SetPaused(false);
        else
            Profiler::SetEnabled(true);
        s_Now += 500;
        Profiler::EndFrame();
        frame();
        frame();
        int32_t frames = 0;
        uint64_t total = 0, step = 0, between = 0;
        ASSERT_TRUE(Profiler::DebugTotals(&frames, &total, &step, &between));
        EXPECT_EQ(frames, 4);
        EXPECT_EQ(total, 4000u);
        // The first frame's start to the second's, the second's to the held one's, the fourth's to the fifth's.
        EXPECT_EQ(between, 3000u);
    }
}

// A game started by a game change without a profile file has no profiler: a debugger that asks finds no frames,
// not those that the game before counted.
TEST_F(ProfilerRun, AFreedProfilerKeepsNoFramesOfTheRunBefore)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        Profiler::BeginFrame();
        s_Now += 1000;
        Profiler::EndFrame();
    }
    ASSERT_EQ(Profiler::FrameCount(), 3);
    Profiler::Free();
    EXPECT_EQ(Profiler::FrameCount(), 0);
    IBuffer reply(64, BUFFER_GROW, 1);
    Profiler::WriteToDebugBuffer(&reply);
    EXPECT_EQ(reply.m_Position, 4) << "only the 0 of no frames";
}

TEST_F(ProfilerRun, WithPeriodZeroNothingIsWrittenUntilTheEnd)
{
    for (int frame = 0; frame < 5; ++frame)
    {
        Profiler::BeginFrame();
        s_Now += 2000000;
        Profiler::EndFrame();
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(Profiler::Dump());
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

TEST_F(ProfilerRun, AReportThatCannotBeWrittenSaysSo)
{
    Profiler::Create("/nonexistent-folder/profile.txt", 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Profiler::Dump());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("...FAILED to open file"), std::string::npos) << out;
}

// A report that the disk takes only a part of (a full disk; here, the largest file the process may write) is a
// failure too, not a report written.
TEST_F(ProfilerRun, AReportCutShortByTheDiskSaysSo)
{
    Profiler::BeginFrame();
    s_Now += 2000000;
    Profiler::EndFrame();
    rlimit kept{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = kept;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = Profiler::Dump();
    setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
}

} // namespace

TEST_F(ProfilerRun, ScreenViewAndSpriteWorkRunInsideTheirOwnMarkers)
{
    CSprite* sprite = Fixture_NewSprite(8, 8, 1);
    const SpritePlacement placed{0, {0, 0, 7, 7}, 0, 0, 1, 1, 0};
    Profiler::BeginFrame();
    Draw_Screen();
    sprite->DrawSimple(0, 0, 0);
    sprite->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    sprite->CollideSprite(placed, sprite, placed);
    Profiler::EndFrame();
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    std::set<uint32_t> stages;
    for (int32_t i = 0; i < count; ++i)
        if (nodes[i].key >> 28 == PROFILER_KIND_STAGE) stages.insert(nodes[i].key & 0x0FFFFFFFu);
    for (uint32_t id : {12u, 15u, 16u, 3u})
        EXPECT_TRUE(stages.count(id)) << "stage " << id;
}

namespace
{
// The ids of the markers of one kind that the frame left.
std::set<uint32_t> MarkedIds(int32_t kind)
{
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    std::set<uint32_t> ids;
    for (int32_t i = 1; i < count; ++i)
        if (int32_t(nodes[i].key >> 28) == kind) ids.insert(nodes[i].key & 0x0FFFFFFFu);
    return ids;
}
} // namespace

// Every way compiled code runs leaves a code marker with its code index: a code object run, an object event,
// a script called by index and a script run by index.
TEST_F(ProfilerRun, CompiledCodeEntriesRunInsideCodeMarkers)
{
    TestLink_Install();
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    const bool mayRun = g_CodeMayRun;
    g_CodeMayRun = true;
    struct Case
    {
        const char* way;
        int32_t codeIndex;
        std::function<void()> run;
    } cases[] = {
        {"Code_Execute", TEST_CODE_EVENT,
         []
         {
             CCode code(TEST_CODE_EVENT, 0);
             Code_Execute(nullptr, nullptr, &code, nullptr, 0);
         }},
        {"an event", TEST_CODE_EVENT,
         []
         {
             CEvent event;
             event.m_pCode = new CCode(TEST_CODE_EVENT, 0);
             event.m_pMarker = "";
             event.Execute(nullptr, nullptr);
         }},
        {"ZVCallScript", TEST_CODE_ADD,
         []
         {
             RValue one{}, two{}, result{};
             one.kind = two.kind = VALUE_REAL;
             RValue* arguments[] = {&one, &two};
             ZVCallScript(nullptr, nullptr, &result, 2, TEST_CODE_ADD, arguments);
         }},
        {"Script_Execute", TEST_CODE_NO_RESULT,
         []
         {
             RValue result{};
             Script_Execute(TEST_CODE_NO_RESULT, nullptr, nullptr, 0, &result, nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        Profiler::Create(path.c_str(), 0);
        Profiler::BeginFrame();
        c.run();
        Profiler::EndFrame();
        EXPECT_EQ(MarkedIds(PROFILER_KIND_CODE), std::set<uint32_t>{uint32_t(c.codeIndex)}) << c.way;
    }
    g_CodeMayRun = mayRun;
    TestLink_ClearScripts();
    TestLink_Uninstall();
}

TEST_F(ProfilerRun, TheAudioTickAndTheInstanceTestsHaveTheirStages)
{
    const bool noAudio = g_NoAudio;
    CInstance first(0.0f, 0.0f, 0, 0, false);
    CInstance second(4.0f, 0.0f, 0, 0, false);
    first.m_BBoxDirty = 1;
    Profiler::BeginFrame();
    g_NoAudio = true;
    Sound_Tick();
    EXPECT_TRUE(MarkedIds(PROFILER_KIND_STAGE).empty()) << "no audio, no audio tick";
    g_NoAudio = false;
    Sound_Tick();
    first.CollidesWithInstance(&second, true);
    Profiler::EndFrame();
    g_NoAudio = noAudio;
    EXPECT_EQ(MarkedIds(PROFILER_KIND_STAGE),
              (std::set<uint32_t>{PROFILER_STAGE_COLLISION_INSTANCE, PROFILER_STAGE_COMPUTE_BOUNDING_BOX,
                                  PROFILER_STAGE_SOUND_TICK}));
}
