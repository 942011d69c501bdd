// The ".sync" file beside a recording: what a run read of the clock, the mixer and asynchronous results,
// written while recording and handed back, frame by frame, while playing back.
#include "Files/IO/IO_Replay.h"

#include "Files/Base/ZVError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class Replay : public testing::Test
{
protected:
    void TearDown() override
    {
        Replay_Close();
        std::filesystem::remove(m_Path + ".sync");
    }
    std::string m_Path = testing::TempDir() + "skarnhold_replay_" + std::to_string(getpid()) + ".rec";
};
} // namespace

TEST_F(Replay, PlaybackHandsBackWhatEachFrameReadWhenRecorded)
{
    Replay_Open(m_Path.c_str(), false);
    ASSERT_TRUE(Replay_Recording());
    EXPECT_EQ(Replay_Int(REPLAY_SEED, -1219578034), -1219578034) << "a seed read before the first frame";
    for (int64_t frame = 0; frame < 3; ++frame)
    {
        Replay_BeginFrame();
        EXPECT_EQ(Replay_Int(REPLAY_TIMER, 1000000 + frame * 16667), 1000000 + frame * 16667);
        EXPECT_EQ(Replay_Real(REPLAY_SOUND, 0.1 * double(frame)), 0.1 * double(frame)) << "reals keep every bit";
        EXPECT_EQ(Replay_Int(REPLAY_TIMER, 1000100 + frame * 16667), 1000100 + frame * 16667);
    }
    Replay_AsyncDelivered(REPLAY_ASYNC, 7);
    Replay_Close();

    Replay_Open(m_Path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    EXPECT_EQ(Replay_Int(REPLAY_SEED, 5), -1219578034);
    Replay_BeginFrame();
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 42), 1000000);
    EXPECT_EQ(Replay_Real(REPLAY_SOUND, 9), 0.0);
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 42), 1000100);
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 42), 42) << "a read the recording does not hold gets the live value";
    // Frame 1 is not read at all; frame 2 still gets frame 2's values.
    Replay_BeginFrame();
    EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 7)) << "the result was handed over in frame 2, not 1";
    Replay_BeginFrame();
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 42), 1000000 + 2 * 16667);
    EXPECT_EQ(Replay_Real(REPLAY_SOUND, 9), 0.1 * 2.0);
    int64_t ids[4];
    ASSERT_EQ(Replay_AsyncPending(ids, 4), 1);
    EXPECT_EQ(ids[0], 7);
    EXPECT_TRUE(Replay_AsyncDue(REPLAY_ASYNC, 7));
    EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 8));
    EXPECT_FALSE(Replay_AsyncDue(REPLAY_PROGRESS, 7)) << "no progress report was handed over";
    Replay_AsyncDelivered(REPLAY_ASYNC, 7);
    EXPECT_EQ(Replay_AsyncPending(ids, 4), 0);
    EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 7)) << "a result is handed over once";
}

TEST_F(Replay, ARecordingWithoutAUsableSyncFilePlaysBackWithLiveValues)
{
    const char* const files[] = {
        nullptr, // no file at all
        "",
        "skarnhold-sync 4\n0 timer 5\n",
        // Gamepads: only from version 3 on, pads 0 to 3, each with its connection, 16 buttons from 0 to 1, 4 axes from
        // -1 to 1 and a description of at most 511 bytes.
        "skarnhold-sync 2\n0 gamepad 0 :0%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 4 :0%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad -1 :0%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0.5 :0%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0 :2%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0 :1%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0 :1%202%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0 :1%20-0.5%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0 :1%20nan%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0 :1%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20-1e9%200%200%200%20\n",
        "skarnhold-sync 3\n0 gamepad 0 :1%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%20a%00b\n",
        "skarnhold-sync 3\n0 gamepad 0 :1%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200%200\n",
        // Dialog answers, the display, the keyboard and the audio groups: only from version 2 on, each answer with
        // its text after a ":" and whole escapes.
        "skarnhold-sync 1\n0 dialog 1 :yes\n",
        "skarnhold-sync 1\n0 display 1080\n",
        "skarnhold-sync 1\n0 keyboard 1\n",
        "skarnhold-sync 1\n0 audiogroup 1\n",
        "skarnhold-sync 2\n0 dialog 1\n",
        "skarnhold-sync 2\n0 dialog 1 yes\n",
        "skarnhold-sync 2\n0 dialog 1 :a%4\n",
        "skarnhold-sync 2\n0 dialog 1 :a%zz\n",
        "skarnhold-sync 2\n0 dialogasync 1 :a b\n",
        "skarnhold-sync 2\n0 timer 5 :a\n",
        "skarnhold-sync 1\n0 weather 5\n",
        "skarnhold-sync 1\n0 timer nan\n",
        "skarnhold-sync 1\n0 timer 5 6\n0 timer\n",
        "skarnhold-sync 1\n3 timer 5\n2 timer 6\n",
        "skarnhold-sync 1\n0 timer 1e999\n",
        // Values and frames no 64-bit integer holds.
        "skarnhold-sync 1\n0 timer 1e300\n",
        "skarnhold-sync 1\n0 async -9.3e18\n",
        "skarnhold-sync 1\n0 seed 9223372036854775808\n",
        "skarnhold-sync 1\n99999999999999999999 timer 5\n",
        "skarnhold-sync 1\n-2 timer 5\n",
    };
    for (const char* text : files)
    {
        std::filesystem::remove(m_Path + ".sync");
        if (text != nullptr) std::ofstream(m_Path + ".sync", std::ios::binary) << text;
        Replay_Open(m_Path.c_str(), true);
        EXPECT_FALSE(Replay_Playing()) << (text ? text : "(none)");
        Replay_BeginFrame();
        EXPECT_EQ(Replay_Int(REPLAY_TIMER, 77), 77);
        EXPECT_TRUE(Replay_AsyncDue(REPLAY_ASYNC, 3)) << "results come as they arrive, as without a recording";
        Replay_Close();
    }
}

// A clock file that is there but cannot be read (a named pipe, a folder, a link, which are not followed) is told
// on the console, naming it, and the run goes on with live values; a recording without one says nothing.
TEST_F(Replay, AClockFileThatCannotBeReadIsToldAndLeftOut)
{
    const std::string sync = m_Path + ".sync";
    const std::string target = m_Path + ".target";
    std::ofstream(target) << "skarnhold-sync 1\n0 timer 5\n";
    for (const std::string kind : {"named pipe", "folder", "link", "missing"})
    {
        std::filesystem::remove_all(sync);
        if (kind == "named pipe")
        {
            ASSERT_EQ(mkfifo(sync.c_str(), 0600), 0);
        }
        if (kind == "folder") std::filesystem::create_directory(sync);
        if (kind == "link") std::filesystem::create_symlink(target, sync);
        testing::internal::CaptureStdout();
        Replay_Open(m_Path.c_str(), true);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(Replay_Playing()) << kind;
        if (kind == "missing")
        {
            EXPECT_EQ(out, "") << kind;
        }
        else
        {
            EXPECT_NE(out.find(sync + " is not used"), std::string::npos) << kind << ": " << out;
        }
        Replay_BeginFrame();
        EXPECT_EQ(Replay_Int(REPLAY_TIMER, 77), 77) << kind;
        Replay_Close();
    }
    std::filesystem::remove_all(sync);
    std::filesystem::remove(target);
}

// The mixer answers reals the game set, however far out (a gain of 1e30 or an infinite one, a track position
// beyond any sound's length, a position of -0 that a product of 0 and a negative number makes): a recording that read
// one plays back with every value, that one included, down to the sign of a zero. A whole-number read of a value no
// 64-bit integer holds gets the live value.
TEST_F(Replay, RealsOfAnySizeTheMixerAnsweredPlayBack)
{
    const double reals[] = {1e30, HUGE_VAL, -HUGE_VAL, 4.9406564584124654e-324, 0.25};
    Replay_Open(m_Path.c_str(), false);
    Replay_BeginFrame();
    for (double v : reals)
        Replay_Real(REPLAY_SOUND, v);
    Replay_Real(REPLAY_FPSREAL, HUGE_VAL);
    Replay_Real(REPLAY_SOUND, std::nan(""));
    Replay_Real(REPLAY_SOUND, 1e30);
    Replay_Int(REPLAY_TIMER, 1000);
    Replay_Real(REPLAY_SOUND, -0.0);
    Replay_Close();

    Replay_Open(m_Path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    Replay_BeginFrame();
    for (double v : reals)
        EXPECT_EQ(Replay_Real(REPLAY_SOUND, 9), v);
    EXPECT_EQ(Replay_Real(REPLAY_FPSREAL, 9), HUGE_VAL);
    EXPECT_TRUE(std::isnan(Replay_Real(REPLAY_SOUND, 9)));
    EXPECT_EQ(Replay_Int(REPLAY_SOUND, 1), 1) << "1e30 is no whole-number answer";
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 5), 1000);
    EXPECT_TRUE(std::signbit(Replay_Real(REPLAY_SOUND, 9))) << "-0 comes back as -0, not as 0";
}

// A clock file cut inside its last line (a full disk, a run killed while writing) keeps the whole lines before it;
// a bad line that is whole still refuses the file.
TEST_F(Replay, AClockFileCutInsideItsLastLineKeepsTheLinesBeforeIt)
{
    struct Case
    {
        const char* text;
        bool playing;
    } cases[] = {
        {"skarnhold-sync 1\n0 timer 5\n0 tim", true},
        {"skarnhold-sync 1\n0 timer 5\n0 timer 6", true},
        {"skarnhold-sync 1\n0 timer 5\n0 tim\n", false},
        {"skarnhold-sync 1\n0 tim\n0 timer 5\n0 ti", false},
        {"skarnhold-sy", false},
    };
    for (const Case& c : cases)
    {
        std::ofstream(m_Path + ".sync", std::ios::binary) << c.text;
        Replay_Open(m_Path.c_str(), true);
        EXPECT_EQ(Replay_Playing(), c.playing) << c.text;
        Replay_BeginFrame();
        EXPECT_EQ(Replay_Int(REPLAY_TIMER, 77), c.playing ? 5 : 77) << c.text;
        Replay_Close();
    }
}

// A result that did not come in its recorded frame (the wait for it ran out) is handed over when it comes, where it
// was held for the frame that had passed and never reached the game.
TEST_F(Replay, AResultLaterThanItsFrameIsHandedOverWhenItComes)
{
    std::ofstream(m_Path + ".sync") << "skarnhold-sync 2\n1 async 7\n1 async 8\n";
    Replay_Open(m_Path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    Replay_BeginFrame();
    EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 7)) << "not yet";
    Replay_BeginFrame();
    Replay_AsyncDelivered(REPLAY_ASYNC, 8);
    testing::internal::CaptureStdout();
    Replay_AsyncMissing(1, true);
    testing::internal::GetCapturedStdout();
    for (int32_t frame = 2; frame < 4; ++frame)
    {
        Replay_BeginFrame();
        EXPECT_TRUE(Replay_AsyncDue(REPLAY_ASYNC, 7)) << "frame " << frame;
        EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 8)) << "frame " << frame << ": handed over once";
        EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 9)) << "frame " << frame << ": never handed over when recorded";
    }
    Replay_AsyncDelivered(REPLAY_ASYNC, 7);
    Replay_BeginFrame();
    EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 7)) << "handed over once";
}

// A debugger's watch that reads the clock or the frame rate (current_time, fps_real) is the debugger's read, not the
// game's: it is neither written to the recording nor handed a recorded value, so that the game's own reads of the
// frame keep their values whether a watch ran among them or not.
TEST_F(Replay, AWatchReadsLiveValuesAndLeavesTheRecordingToTheGame)
{
    const bool saved = g_WatchEvaluation;
    Replay_Open(m_Path.c_str(), false);
    Replay_BeginFrame();
    Replay_Int(REPLAY_TIMER, 100);
    g_WatchEvaluation = true;
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 200), 200);
    EXPECT_EQ(Replay_Text(REPLAY_LANGUAGE, "fr"), "fr");
    Replay_RecordText(REPLAY_DIALOG, 1, "asked by the watch");
    g_WatchEvaluation = false;
    Replay_RecordText(REPLAY_DIALOG, 1, "asked by the game");
    Replay_Int(REPLAY_TIMER, 300);
    Replay_Close();

    Replay_Open(m_Path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    Replay_BeginFrame();
    g_WatchEvaluation = true;
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 7), 7) << "a watch before the game's reads";
    EXPECT_EQ(Replay_Real(REPLAY_FPSREAL, 58.5), 58.5);
    int64_t confirmed = 0;
    std::string answer;
    EXPECT_FALSE(Replay_TakeText(REPLAY_DIALOG, &confirmed, &answer)) << "a watch's dialog is shown";
    g_WatchEvaluation = false;
    EXPECT_TRUE(Replay_TakeText(REPLAY_DIALOG, &confirmed, &answer));
    EXPECT_EQ(answer, "asked by the game");
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 7), 100);
    EXPECT_EQ(Replay_Text(REPLAY_LANGUAGE, "de"), "de") << "the recorded run read no language";
    EXPECT_EQ(Replay_Int(REPLAY_TIMER, 7), 300) << "the watch's read was not recorded";
    g_WatchEvaluation = saved;
}

// A pad's line keeps every value as the pad held it and a description of any bytes up to the pad's 511; a longer
// one is no pad's, and a file holding it is not used.
TEST_F(Replay, APadReadsBackAsItWasWritten)
{
    ReplayPad pad;
    pad.connected = true;
    pad.buttons[10] = 255.0f / 256.0f;
    pad.buttons[12] = 1.0f;
    pad.axes[0] = -1.0f;
    pad.axes[1] = 0.3f;
    pad.axes[3] = 32767.0f / 32768.0f;
    pad.description = std::string(506, 'x') + " %\xC3\xA9:";
    for (const size_t extra : {size_t(0), size_t(1)})
    {
        ReplayPad written = pad;
        written.description += std::string(extra, 'y');
        Replay_Open(m_Path.c_str(), false);
        Replay_RecordPad(2, written);
        Replay_BeginFrame();
        Replay_RecordPad(0, ReplayPad());
        Replay_Close();

        Replay_Open(m_Path.c_str(), true);
        ASSERT_EQ(Replay_Playing(), extra == 0) << written.description.size();
        if (extra != 0) continue;
        int32_t index = -1;
        ReplayPad read;
        ASSERT_TRUE(Replay_TakePad(&index, &read));
        EXPECT_EQ(index, 2);
        EXPECT_TRUE(read == written);
        EXPECT_FALSE(Replay_TakePad(&index, &read)) << "one pad changed before the first frame";
        Replay_BeginFrame();
        ASSERT_TRUE(Replay_TakePad(&index, &read));
        EXPECT_EQ(index, 0);
        EXPECT_TRUE(read == ReplayPad());
        Replay_Close();
    }
}
