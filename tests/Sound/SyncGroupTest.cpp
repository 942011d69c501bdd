// Sync groups: who may join, the member limit, playing and stopping the group, and the mix with its gain
// ramp and clamp.
#include "AudioFixture.h"

#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Platform/Mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace AudioFixture;

namespace
{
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
    for (int i = 0; i < 400 && position <= 0.0f; ++i)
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
