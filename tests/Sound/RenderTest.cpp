// What reaches the output, rendered through a loopback device: gain scales the amplitude, a gentle stop is
// silent from the next tick, pitch 2 doubles the zero crossings.
#include "AudioFixture.h"

#include "Files/Sound/Audio_Main.h"

#include <gtest/gtest.h>

using namespace AudioFixture;

namespace
{
GameSpec Square()
{
    GameSpec spec;
    // 441 Hz square wave at 44.1 kHz: 100 frames a period.
    spec.sounds = {Sound("snd_square", 101, 0)};
    spec.audio = {Wav(1, 44100, 44100, 16000, 100)};
    return spec;
}
} // namespace

TEST(AudioRender, GainScalesTheAmplitude)
{
    CAudioGame game(Square(), false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    const int32_t full = Peak(Render(4410));
    Audio_SetGain(id, 0.5f, 0);
    Render(4096); // the mixer's gain ramp
    const int32_t half = Peak(Render(4410));
    ASSERT_GT(full, 1000);
    EXPECT_NEAR(double(half) / full, 0.5, 0.05);
}

TEST(AudioRender, GentlyStoppedVoiceIsSilentFromTheNextTick)
{
    CAudioGame game(Square(), false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    ASSERT_GT(Peak(Render(2205)), 1000);
    Audio_StopSound(id);
    Render(4096); // the mixer's gain ramp
    EXPECT_LT(Peak(Render(2205)), 50);
    Ticks(1);
    EXPECT_LE(Peak(Render(2205)), 1);
    EXPECT_FALSE(g_Audio.voices[0]->m_Active);
}

TEST(AudioRender, PitchTwoDoublesTheZeroCrossings)
{
    CAudioGame game(Square(), false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    Render(1024);
    const int32_t normal = ZeroCrossings(Render(8820));
    Audio_SetPitch(id, 2.0f);
    Render(1024);
    const int32_t doubled = ZeroCrossings(Render(8820));
    EXPECT_NEAR(double(doubled) / normal, 2.0, 0.1);
}

// A sound played without a position is heard at its own gain whatever the source it takes played before: the
// falloff a positioned sound left there (a factor below 1 raises a sound at the listener's place) is not applied.
TEST(AudioRender, ASoundWithoutAPositionIsNotRaisedByTheFalloffBeforeIt)
{
    GameSpec spec = Square();
    spec.sounds = {Sound("snd_square", 101, 0, 0, 0.25f)};
    CAudioGame game(spec, false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    ASSERT_TRUE(game.loaded) << game.log;
    Audio_PlaySimpleSound(0, 0, true);
    Render(4096);
    const int32_t alone = Peak(Render(4410));
    ASSERT_GT(alone, 1000);
    for (const float factor : {0.5f, 0.9f})
    {
        Audio_StopAll(true);
        Ticks(1);
        Audio_PlaySoundAt(0, 0, 0, 0, 100, 1000, factor, true, 0);
        Render(1024);
        Audio_StopAll(true);
        Ticks(1);
        ASSERT_GT(Audio_PlaySimpleSound(0, 0, true), AUDIO_VOICE_BASE);
        ASSERT_EQ(g_Audio.voices.size(), 1u) << "the same source plays it";
        Render(4096);
        EXPECT_NEAR(double(Peak(Render(4410))) / alone, 1.0, 0.05) << "after a falloff factor of " << factor;
    }
}
