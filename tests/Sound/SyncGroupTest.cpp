// Sync groups: who may join, the member limit, playing and stopping the group, and the mix with its gain
// ramp and clamp.
#include "AudioFixture.h"

#include "Files/Run/Run_Main.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Mutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace AudioFixture;

namespace
{
// The state of a sync group's source, and a wait of up to 30 s until it is (or, with reached false, is no
// longer) the wanted one.
ALint SourceState(uint32_t source)
{
    ALint s = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &s);
    return s;
}

void WaitForState(uint32_t source, ALint wanted, bool reached = true)
{
    for (int i = 0; i < 6000 && (SourceState(source) == wanted) != reached; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

GameSpec Members()
{
    GameSpec spec;
    spec.sounds = {Sound("snd_stereo", 102, 0), Sound("snd_mono", 102, 1), Sound("snd_wav", 101, 2)};
    spec.audio = {ReadFile(StereoOgaPath()), ReadFile(MonoOgaPath()), Wav(1, 22050, 100)};
    return spec;
}
} // namespace

TEST(AudioSyncGroups, MembersMustBeOggOfOneLayoutAndAtMostThirtyTwo)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(group, 0);
    Audio_StartSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group)) << "a group without members does not start";
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 2), -1);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 57), -1);
    EXPECT_EQ(Audio_PlayInSyncGroup(group + 1, 0), -1);
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(Audio_PlayInSyncGroup(group, 0), i);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), 32) << "the 33rd member is refused with the member count";
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 1), -1) << "a member of another layout and rate is refused";
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot play uncompressed sounds in a sync group"), std::string::npos);
    EXPECT_NE(out.find("Too many sounds added to sync group"), std::string::npos);
    EXPECT_NE(out.find("must share channels and sample rate"), std::string::npos);
    Audio_DestroySyncGroup(group);
    EXPECT_EQ(Audio_CreateSyncGroup(false), 0) << "a destroyed group's slot is taken again";
}

TEST(AudioSyncGroups, StartedGroupPlaysAndAdvancesUntilStopped)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 1);
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    // The group's thread takes the start at its next pass; a loaded machine may delay it.
    float position = 0.0f;
    for (int i = 0; i < 6000 && position <= 0.0f; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        position = Audio_GetSyncGroupTrackPos(group);
    }
    EXPECT_GT(position, 0.0f);
    Audio_StopSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    EXPECT_EQ(Audio_GetSyncGroupTrackPos(group + 5), -1.0f);
}

TEST(AudioSyncGroups, MixRampsTheGainAndClampsTheSum)
{
    COggThread group(true);
    int16_t ramp[4] = {0, 0, 0, 100};
    const int16_t input[4] = {1000, 1000, 1000, 1000};
    group.MixInto(ramp, input, 8, 0.0f, 1.0f);
    EXPECT_EQ(ramp[0], 0) << "the ramp starts at the old gain";
    EXPECT_EQ(ramp[1], 250);
    EXPECT_EQ(ramp[3], 100 + 750) << "and is added to what the mix holds";
    int16_t mix[2] = {30000, -30000};
    const int16_t loud[2] = {10000, -10000};
    group.MixInto(mix, loud, 4, 1.0f, 1.0f);
    EXPECT_EQ(mix[0], 32767) << "sums clamp high";
    EXPECT_EQ(mix[1], -32767) << "and low, symmetrically";
}

TEST(AudioSyncGroups, EverySampleOfAnOddLengthMixesAlike)
{
    // Samples are mixed four at a time with the rest one by one: the ramp and the clamp must not change
    // at the seam, and nothing past the length may be touched.
    struct Case
    {
        float g0, g1;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.25f, 0.75f}, Case{1.0f, 0.0f}, Case{3.0f, 2.0f}})
    {
        constexpr int32_t n = 11;
        int16_t mix[n + 1], input[n];
        for (int32_t i = 0; i < n; ++i)
        {
            input[i] = int16_t(i % 2 == 0 ? 31000 - 900 * i : -31000 + 700 * i);
            mix[i] = int16_t(i % 3 == 0 ? 20000 : -20000);
        }
        mix[n] = 1234;
        int16_t expected[n];
        for (int32_t i = 0; i < n; ++i)
        {
            const float g = c.g0 + float(i) * ((c.g1 - c.g0) / float(n));
            const float sum = g * float(input[i]) + float(mix[i]);
            expected[i] = int16_t(std::clamp(int32_t(sum), -32767, 32767));
        }
        COggThread group(true);
        group.MixInto(mix, input, 2 * n, c.g0, c.g1);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(mix[i], expected[i]) << "sample " << i << " of a mix from " << c.g0 << " to " << c.g1;
        EXPECT_EQ(mix[n], 1234) << "the sample after the length";
    }
}

// A stop that follows a start before the group's thread has taken either is the one that counts: the group
// stays silent. The test holds the thread's lock so that both reach it in one pass.
TEST(AudioSyncGroups, AStopAfterAStartInOnePassLeavesTheGroupSilent)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    COggThread* thread = COggAudio::GetSyncGroup(group);
    thread->m_pLock->Lock();
    Audio_StartSyncGroup(group);
    Audio_StopSyncGroup(group);
    thread->m_pLock->Unlock();
    // Two passes of the thread: the first takes the requests, the second begins after it has acted on them.
    bool taken = false;
    for (int i = 0; i < 6000 && !taken; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        thread->m_pLock->Lock();
        taken = !thread->m_PlayRequest && !thread->m_StopRequest;
        thread->m_pLock->Unlock();
    }
    ASSERT_TRUE(taken);
    thread->m_pLock->Lock();
    thread->m_ResumeRequest = true; // a request with no effect on a group that is not paused marks the next pass
    thread->m_pLock->Unlock();
    taken = false;
    for (int i = 0; i < 6000 && !taken; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        thread->m_pLock->Lock();
        taken = !thread->m_ResumeRequest;
        thread->m_pLock->Unlock();
    }
    ASSERT_TRUE(taken);
    ALint state = AL_INITIAL;
    alGetSourcei(thread->m_GroupSource, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    Audio_DestroySyncGroup(group);
}

// A pause asked for while the group's source has run dry (its thread held up past both buffers) is kept: the
// thread refills and restarts the source and then pauses it. The test holds the thread's lock until the
// source has stopped.
TEST(AudioSyncGroups, APauseWhileTheSourceRanDryPausesTheRestartedSource)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    COggThread* thread = COggAudio::GetSyncGroup(group);
    auto state = [thread] { return SourceState(thread->m_GroupSource); };
    Audio_StartSyncGroup(group);
    WaitForState(thread->m_GroupSource, AL_PLAYING);
    ASSERT_EQ(state(), AL_PLAYING);
    thread->m_pLock->Lock();
    WaitForState(thread->m_GroupSource, AL_STOPPED);
    const int32_t fails = thread->m_Fails;
    // Read while the thread is still held: once let go it restarts the source at once.
    const ALint dry = state();
    Audio_PauseSyncGroup(group);
    thread->m_pLock->Unlock();
    ASSERT_EQ(dry, AL_STOPPED) << "the source ran dry";
    WaitForState(thread->m_GroupSource, AL_PAUSED);
    EXPECT_EQ(state(), AL_PAUSED);
    EXPECT_EQ(thread->m_Fails, fails + 1) << "the dry source was restarted";
    Audio_DestroySyncGroup(group);
}

// The track position is where the group is heard: from about 0 as it starts, no further on than the time it has
// played, held where it stopped, and from about 0 again at a new start. Before, it counted the two buffers queued
// ahead of what plays: a group of a 48 kHz mono member read 1.37 s the moment it started.
TEST(AudioSyncGroups, TheTrackPositionIsWhereTheGroupIsHeard)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    COggThread* thread = COggAudio::GetSyncGroup(group);
    auto state = [thread] { return SourceState(thread->m_GroupSource); };
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
    for (int round = 0; round < 2; ++round)
    {
        const Clock::time_point start = Clock::now();
        Audio_StartSyncGroup(group);
        WaitForState(thread->m_GroupSource, AL_PLAYING);
        ASSERT_EQ(state(), AL_PLAYING) << round;
        const float begun = Audio_GetSyncGroupTrackPos(group);
        EXPECT_GE(begun, 0.0f) << round;
        EXPECT_LE(begun, seconds(start) + 0.1) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const float playing = Audio_GetSyncGroupTrackPos(group);
        EXPECT_GE(playing, begun) << round;
        EXPECT_LE(playing, seconds(start) + 0.1) << round;
        const Clock::time_point stop = Clock::now();
        Audio_StopSyncGroup(group);
        WaitForState(thread->m_GroupSource, AL_PLAYING, false);
        const double stopped = seconds(start) - seconds(stop);
        const float held = Audio_GetSyncGroupTrackPos(group);
        EXPECT_GE(held, playing) << round;
        EXPECT_LE(held, stopped + 0.1) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Audio_GetSyncGroupTrackPos(group), held) << round << ": a stopped group stays where it stopped";
    }
    Audio_DestroySyncGroup(group);
}

// The end of a game (a restart) ends its sync groups, as it stops its voices: the group's source falls silent and
// the game after it makes its groups from the first id again; before, a playing group went on into the restarted
// game with its thread, and every restart added another.
TEST(AudioSyncGroups, TheEndOfAGameEndsItsSyncGroups)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    const uint32_t source = COggAudio::GetSyncGroup(group)->m_GroupSource;
    auto state = [source] { return SourceState(source); };
    Audio_StartSyncGroup(group);
    WaitForState(source, AL_PLAYING);
    ASSERT_EQ(state(), AL_PLAYING);
    testing::internal::CaptureStdout();
    Run_EndGame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(COggAudio::GetSyncGroup(group), nullptr);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    EXPECT_FALSE(alIsSource(source)) << "the group's source is gone with it";
    EXPECT_EQ(Audio_CreateSyncGroup(false), 0);
    Audio_DestroySyncGroup(0);
}

// Requests asked within one pass of the group's thread are taken in the order the game asked them: a pause before
// a start leaves the group playing, and a resume before a pause leaves it paused; before, the thread took every
// start before the pause and every pause before the resume, whatever came last. The test holds the thread's lock
// while it asks.
TEST(AudioSyncGroups, RequestsWithinOnePassAreTakenInTheOrderAsked)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    COggThread* thread = COggAudio::GetSyncGroup(group);
    auto state = [thread] { return SourceState(thread->m_GroupSource); };
    auto ask = [thread](const std::function<void()>& requests)
    {
        thread->m_pLock->Lock();
        requests();
        thread->m_pLock->Unlock();
        bool taken = false;
        for (int i = 0; i < 6000 && !taken; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            thread->m_pLock->Lock();
            taken = !thread->m_PlayRequest && !thread->m_PauseRequest && !thread->m_ResumeRequest;
            thread->m_pLock->Unlock();
        }
        ASSERT_TRUE(taken);
        // The pass that took them acts on them at once, long before this.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    ask([group] {
        Audio_PauseSyncGroup(group);
        Audio_StartSyncGroup(group);
    });
    EXPECT_EQ(state(), AL_PLAYING) << "paused, then started";
    Audio_PauseSyncGroup(group);
    WaitForState(thread->m_GroupSource, AL_PAUSED);
    ASSERT_EQ(state(), AL_PAUSED);
    ask([group] {
        Audio_ResumeSyncGroup(group);
        Audio_PauseSyncGroup(group);
    });
    EXPECT_EQ(state(), AL_PAUSED) << "resumed, then paused";
    Audio_DestroySyncGroup(group);
}

// A group whose first member cannot be opened when it starts (its stream's file went after it joined) plays the
// rest in their own layout and rate, which every member shares: before, it took the layout of that first member's
// channel, which had never opened, and played a stereo 44.1 kHz member as mono, at half its speed.
TEST(AudioSyncGroups, AGroupWhoseFirstMemberCannotOpenPlaysTheRestInTheirLayout)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const WorkFolder work("skarnhold-sync-first-");
    WriteFile("first.ogg", ReadFile(StereoOgaPath()));
    CAudioGame game(Members());
    ASSERT_TRUE(game.loaded) << game.log;
    testing::internal::CaptureStdout();
    const int32_t stream = Audio_CreateStream("first.ogg");
    testing::internal::GetCapturedStdout();
    ASSERT_GE(stream, 0);
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, stream), 0);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 0), 1);
    std::filesystem::remove("first.ogg");
    COggThread* thread = COggAudio::GetSyncGroup(group);
    Audio_StartSyncGroup(group);
    WaitForState(thread->m_GroupSource, AL_PLAYING);
    ASSERT_EQ(SourceState(thread->m_GroupSource), AL_PLAYING);
    ALint rate = 0, channels = 0;
    alGetBufferi(thread->m_GroupBuffers[0], AL_FREQUENCY, &rate);
    alGetBufferi(thread->m_GroupBuffers[0], AL_CHANNELS, &channels);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    testing::internal::CaptureStdout();
    Audio_DestroySyncGroup(group);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Could not open Ogg file"), std::string::npos) << log;
    Audio_DestroyStream(stream);
}

// A group made not to loop plays each member once from its start and lets it end: a member shorter than a buffer
// sounds once in the first buffer and then is closed, where it sounded about three times over in the first buffer
// and then a fragment of itself in every buffer after, for as long as the group played. A looping group repeats
// it. Rendered through a loopback device, which plays only what the test asks of it.
TEST(AudioSyncGroups, AMemberOfAGroupThatDoesNotLoopPlaysOnceAndEnds)
{
    if (StereoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Members(), false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    ASSERT_TRUE(game.loaded) << game.log;
    // The stereo clip: 0.14 s at 44.1 kHz, far shorter than a buffer of the group (16384 frames).
    const int64_t clip = int64_t(Audio_GetLength(0) * 44100.0f);
    ASSERT_GT(clip, 1000);
    ASSERT_LT(clip + 2000, 16384);
    for (const bool loop : {false, true})
    {
        const int32_t group = Audio_CreateSyncGroup(loop);
        ASSERT_EQ(Audio_PlayInSyncGroup(group, 0), 0);
        COggThread* thread = COggAudio::GetSyncGroup(group);
        Audio_StartSyncGroup(group);
        WaitForState(thread->m_GroupSource, AL_PLAYING);
        ASSERT_EQ(SourceState(thread->m_GroupSource), AL_PLAYING) << "loop " << loop;
        Render(int32_t(clip) + 1000);
        const int32_t after = Peak(Render(16384 - int32_t(clip) - 2000));
        if (loop)
            EXPECT_GT(after, 1000) << "a looping group repeats its short member";
        else
            EXPECT_LE(after, 1) << "the member has played once: the rest of the buffer is silent";
        // The group's later buffers: the member of a group that does not loop has ended and is let go.
        for (int32_t i = 0; i < 6000 && thread->m_FramesWritten.load() < 5 * 16384; ++i)
        {
            Render(2048);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(thread->m_FramesWritten.load(), 5 * 16384) << "loop " << loop;
        thread->m_pLock->Lock();
        const bool inUse = thread->m_Channels[0]->m_InUse;
        thread->m_pLock->Unlock();
        EXPECT_EQ(inUse, loop) << "loop " << loop;
        Audio_DestroySyncGroup(group);
    }
}
