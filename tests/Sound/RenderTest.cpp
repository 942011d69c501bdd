// What reaches the output, rendered through a loopback device: gain scales the amplitude, a gentle stop is
// silent from the next tick, pitch 2 doubles the zero crossings.
#include "AudioFixture.h"

#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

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

// A far sound stays far whatever orientation the listener is given: one that names no direction (a zero or
// no-number vector, at along up) is refused and the listener keeps its own, and one of vectors too long or too
// short for single precision is taken by its direction; before, each left the device without axes, and the
// sound 10000 units away was heard as loud as one at the listener.
TEST(AudioRender, AListenerOrientationKeepsDistantSoundsDistant)
{
    CAudioGame game(Square(), false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    ASSERT_TRUE(game.loaded) << game.log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The peak of a sound 10000 units to the side once the frame has handed the orientation to the device.
    auto peakAt = [](float x)
    {
        Ticks(1);
        Audio_PlaySoundAt(0, x, 0, 0, 100, 100000, 1, true, 0);
        Render(4096);
        const int32_t peak = Peak(Render(4410));
        Audio_StopAll(true);
        Ticks(1);
        return peak;
    };
    const int32_t far = peakAt(10000), near = peakAt(100);
    ASSERT_LT(far * 10, near);
    struct Row
    {
        float at[3], up[3];
        bool taken;
    } rows[] = {
        {{0, 0, 0}, {0, 0, 0}, false},   {{0, 0, 0}, {0, 1, 0}, false},       {{0, 0, 1}, {0, 0, 0}, false},
        {{0, 1, 0}, {0, 1, 0}, false},   {{0, 0, 1}, {0, 0, -3}, false},      {{nan, 0, 1}, {0, 1, 0}, false},
        {{0, 0, 1e30f}, {0, 1, 0}, true}, {{0, 0, 1e-8f}, {0, 1e-8f, 0}, true}, {{0, 0, 1}, {0, 1e25f, 0}, true},
    };
    for (const Row& r : rows)
    {
        const std::string row = ::testing::PrintToString(std::vector<float>{r.at[0], r.at[1], r.at[2], r.up[0],
                                                                            r.up[1], r.up[2]});
        Audio_SetListenerOrientation(0, 0, 0, 1, 0, 1, 0);
        Audio_SetListenerOrientation(0, r.at[0], r.at[1], r.at[2], r.up[0], r.up[1], r.up[2]);
        const float* held = g_pAudioListener->m_Orientation;
        EXPECT_EQ(held[2], r.taken ? r.at[2] : 1.0f) << row;
        EXPECT_EQ(held[4], r.taken ? r.up[1] : 1.0f) << row;
        testing::internal::CaptureStdout();
        const int32_t peak = peakAt(10000);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_LE(peak, far + 2) << row;
        EXPECT_EQ(log.find("Error"), std::string::npos) << row << "\n" << log;
    }
}

// The game's pause (every voice paused), a stop of every sound and the resume that ends the pause, in one frame:
// nothing sounds again, a streamed sound neither, whose stream thread takes the stop later; and no resume given
// after the stop brings anything back.
TEST(AudioRender, AStopAllBetweenAPauseAndItsResumeLeavesEverySoundSilent)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    GameSpec spec = Square();
    spec.sounds.push_back(Sound("snd_stream", 102, 1));
    spec.audio.push_back(ReadFile(MonoOgaPath()));
    CAudioGame game(spec, false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    ASSERT_TRUE(game.loaded) << game.log;
    // A frame of the game: the engine's tick, then the time its stream threads have to act on it.
    auto frame = []
    {
        Ticks(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    for (const int32_t sound : {0, 1})
    {
        const int32_t id = Audio_PlaySimpleSound(sound, 0, true);
        int32_t heard = 0;
        for (int32_t i = 0; i < 3000 && heard < 1000; ++i)
        {
            frame();
            heard = Peak(Render(2205));
        }
        ASSERT_GT(heard, 1000) << "sound " << sound;
        Audio_PauseAll();
        Audio_StopAll(false);
        Audio_ResumeAll();
        Render(4096); // the mixer's gain ramp
        EXPECT_LT(Peak(Render(2205)), 50) << "sound " << sound;
        for (int32_t i = 0; i < 30; ++i)
        {
            frame();
            EXPECT_LE(Peak(Render(2205)), 1) << "sound " << sound << ", frame " << i;
        }
        Audio_ResumeAll();
        Audio_ResumeSound(id);
        Audio_ResumeSound(sound);
        for (int32_t i = 0; i < 5; ++i)
        {
            frame();
            EXPECT_LE(Peak(Render(2205)), 1) << "sound " << sound << ", frame " << i << " after the late resumes";
        }
        EXPECT_FALSE(Audio_IsPlaying(id)) << "sound " << sound;
        EXPECT_FALSE(Audio_IsPlaying(sound)) << "sound " << sound;
        EXPECT_FALSE(Audio_IsPaused(sound)) << "sound " << sound;
    }
}
