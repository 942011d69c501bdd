// Gains that OpenAL cannot take: a negative gain or one that is not a number silences the sound or voice,
// at once or at the end of a fade, and gives no OpenAL error on the ticks after.
#include "AudioFixture.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace AudioFixture;

TEST(AudioGainRange, NegativeAndNotANumberGainsSilence)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* what;
        bool byVoice;
        float gain;
    } rows[] = {{"sound, -1", false, -1.0f}, {"sound, NaN", false, nan}, {"voice, -0.5", true, -0.5f},
                {"voice, NaN", true, nan}};
    for (const Row& r : rows)
    {
        const int32_t voice = Audio_PlaySimpleSound(0, 0, true);
        const int32_t id = r.byVoice ? voice : 0;
        testing::internal::CaptureStdout();
        Audio_SetGain(id, r.gain, 0);
        Ticks(2);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Audio_GetGain(id), 0.0f) << r.what;
        EXPECT_EQ(SourceGain(voice), 0.0f) << r.what;
        EXPECT_EQ(log.find("OpenAL error"), std::string::npos) << r.what << "\n" << log;
        Audio_SetGain(id, 0.5f, 100);
        Ticks(10);
        EXPECT_FLOAT_EQ(Audio_GetGain(id), 0.5f) << r.what << ": a fade leaves it";
        Audio_SetGain(0, 1.0f, 0);
        Audio_StopSound(voice);
        Ticks(2);
    }
}

// The same rule for the volume a container gives an asset: such a sound loads silent.
TEST(AudioGainRange, AnAssetVolumeBelowZeroOrNotANumberLoadsSilent)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_negative", 101, 0, 0, -0.5f),
                   Sound("snd_nan", 101, 0, 0, std::numeric_limits<float>::quiet_NaN()),
                   Sound("snd_loud", 101, 0, 0, 2.0f)};
    spec.audio = {Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const float expected[3] = {0.0f, 0.0f, 2.0f};
    for (int32_t id = 0; id < 3; ++id)
    {
        const int32_t voice = Audio_PlaySimpleSound(id, 0, true);
        testing::internal::CaptureStdout();
        Ticks(1);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Audio_GetGain(id), expected[id]) << id;
        EXPECT_EQ(SourceGain(voice), expected[id]) << id;
        EXPECT_EQ(log.find("OpenAL error"), std::string::npos) << id << "\n" << log;
        Audio_StopSound(voice);
        Ticks(2);
    }
}

// A fade that starts from a gain set above 1 at once, or from an infinite one, ends at its target: it does
// not overshoot to silence from the 1 its first step is clamped to, nor step to no number.
TEST(AudioGainRange, AFadeFromAGainAboveOneEndsAtItsTarget)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    struct Row
    {
        bool byVoice;
        float start;
    } rows[] = {{false, 2.0f}, {false, std::numeric_limits<float>::infinity()}, {true, 2.0f},
                {true, std::numeric_limits<float>::infinity()}};
    for (const Row& r : rows)
    {
        const int32_t voice = Audio_PlaySimpleSound(0, 0, true);
        const int32_t id = r.byVoice ? voice : 0;
        testing::internal::CaptureStdout();
        Audio_SetGain(id, r.start, 0);
        Ticks(1);
        Audio_SetGain(id, 0.5f, 100);
        Ticks(10);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NEAR(Audio_GetGain(id), 0.5f, 1e-5) << r.byVoice << " " << r.start;
        EXPECT_NEAR(SourceGain(voice), 0.5f, 1e-5) << r.byVoice << " " << r.start;
        EXPECT_EQ(log.find("OpenAL error"), std::string::npos) << r.byVoice << " " << r.start << "\n" << log;
        Audio_SetGain(0, 1.0f, 0);
        Audio_StopSound(voice);
        Ticks(2);
    }
}

// A timed gain change steps every kind of sound the game can name: assets, buffer sounds, play queues and
// streams made from files.
TEST(AudioGainRange, AFadeStepsEveryKindOfSound)
{
    const WorkFolder work("skarnhold-gain-fade-");
    std::ofstream("stream.ogg") << "a stream's gain is stepped whether or not its file plays";
    {
        GameSpec spec;
        spec.sounds = {Sound("snd_a", 101, 0)};
        spec.audio = {Wav(1, 22050, 100)};
        CAudioGame game(spec);
        ASSERT_TRUE(game.loaded) << game.log;
        const int32_t buffer = Buffer_Create(882, BUFFER_FIXED, 1);
        testing::internal::CaptureStdout();
        const int32_t ids[] = {0, Audio_CreateBufferSound(buffer, 4, 44100, 0, 0, 0),
                               Audio_CreatePlayQueue(4, 44100, 0), Audio_CreateStream("stream.ogg")};
        testing::internal::GetCapturedStdout();
        for (const int32_t id : ids)
        {
            EXPECT_GE(id, 0);
            Audio_SetGain(id, 0.25f, 100);
        }
        Ticks(10);
        for (const int32_t id : ids)
            EXPECT_NEAR(Audio_GetGain(id), 0.25f, 1e-5) << id;
        Audio_FreeRuntimeSounds();
        Buffer_Delete(buffer);
    }
}
