// A stream destroyed while a sync group lists it: the group may be started again, report its position or be
// drawn by the overlay, so the stream's record lives until the group is destroyed.
#include "AudioFixture.h"

#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace AudioFixture;

namespace
{
bool Retired(const CAudioSound* record)
{
    return std::find(g_Audio.retired.begin(), g_Audio.retired.end(), record) != g_Audio.retired.end();
}
} // namespace

TEST(AudioSyncGroupStream, ADestroyedStreamLivesWhileAStoppedGroupListsIt)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const WorkFolder work("skarnhold-sync-stream-");
    {
        const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
        WriteFile("stream.ogg", ogg);
        GameSpec spec;
        spec.sounds = {Sound("snd_a", 101, 0)};
        spec.audio = {Wav(1, 22050, 100)};
        CAudioGame game(spec);
        testing::internal::CaptureStdout();
        const int32_t stream = Audio_CreateStream("stream.ogg");
        testing::internal::GetCapturedStdout();
        ASSERT_GE(stream, 0);
        const CAudioSound* record = Audio_GetSound(stream);
        const int32_t sync = Audio_CreateSyncGroup(false);
        ASSERT_EQ(Audio_PlayInSyncGroup(sync, stream), 0);
        ASSERT_EQ(Audio_DestroyStream(stream), 1);
        Ticks(3);
        EXPECT_TRUE(Retired(record)) << "the group still lists the stream";
        EXPECT_GE(Audio_GetSyncGroupTrackPos(sync), 0.0f);
        Audio_StartSyncGroup(sync);
        Ticks(1);
        Audio_StopSyncGroup(sync);
        Ticks(1);
        EXPECT_TRUE(Retired(record)) << "a stopped group may start again";
        Audio_DestroySyncGroup(sync);
        Ticks(1);
        EXPECT_FALSE(Retired(record)) << "freed once the group is gone";
    }
}
