// Streamed voices stopped or taken for another sound: a voice taken starts clean, with nothing of the emitter it
// played on or of the stop it was in, and a stopped one stays stopped and silent until its thread lets go.
#include "AudioFixture.h"

#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace AudioFixture;

namespace
{
// A game of one streamed sound, the desktop theme's mono Ogg file.
class AudioStolenVoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
        GameSpec spec;
        spec.sounds = {Sound("snd_ogg", 102, 0)};
        spec.audio = {ReadFile(MonoOgaPath())};
        game = std::make_unique<CAudioGame>(spec);
        ASSERT_TRUE(game->loaded) << game->log;
    }
    std::unique_ptr<CAudioGame> game;
};
} // namespace

TEST_F(AudioStolenVoice, AStreamedVoiceTakenFromAnEmitterLeavesItsGainAndPosition)
{
    Audio_SetChannelCount(2);
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterGain(e, 0.25f);
    Audio_SetEmitterPosition(e, 500, 0, 0);
    ASSERT_GT(Audio_PlaySound(e, 0, true, 0), AUDIO_VOICE_BASE);
    ASSERT_GT(Audio_PlaySound(e, 0, true, 0), AUDIO_VOICE_BASE);
    const int32_t plain = Audio_PlaySimpleSound(0, 5.0f, true);
    CAudioVoice* voice = Audio_FindVoice(plain);
    ASSERT_NE(voice, nullptr) << "the higher priority takes a voice of the full pool";
    EXPECT_EQ(voice->m_pEmitter, nullptr);
    for (const CAudioVoice* held : g_AudioEmitters[size_t(e)]->m_Voices)
        EXPECT_NE(held, voice) << "the emitter no longer lists the voice";
    Ticks(1);
    ALfloat position[3] = {-1, -1, -1};
    alGetSourcefv(Voice_Source(voice), AL_POSITION, position);
    EXPECT_EQ(position[0], 0.0f) << "a plain sound stays at the listener";
    EXPECT_FLOAT_EQ(SourceGain(plain), 1.0f) << "the emitter's gain is not applied";
}

TEST_F(AudioStolenVoice, AStreamedSoundOnAGentlyStoppingVoicePlaysOn)
{
    Audio_SetChannelCount(2);
    int32_t victim = Audio_PlaySimpleSound(0, 0, true);
    ASSERT_GT(Audio_PlaySimpleSound(0, 0, true), AUDIO_VOICE_BASE);
    // Taken at once, and a tick after the stop was asked (when the tick has just stopped the old sound).
    for (const int32_t ticksBefore : {0, 1})
    {
        const CAudioVoice* record = Audio_FindVoice(victim);
        Audio_StopSound(victim);
        Ticks(ticksBefore);
        const int32_t next = Audio_PlaySimpleSound(0, 0, true);
        ASSERT_GT(next, AUDIO_VOICE_BASE) << ticksBefore;
        const CAudioVoice* voice = Audio_FindVoice(next);
        EXPECT_EQ(voice, record) << "the stopping voice is taken: " << ticksBefore;
        Audio_SetGain(next, 0.5f, 0);
        // Frames long enough for the stream thread to take the old sound's stop.
        for (int i = 0; i < 8; ++i)
        {
            Ticks(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(Audio_IsPlaying(next)) << "the new sound is not cut by the old one's stop: " << ticksBefore;
        EXPECT_FLOAT_EQ(Audio_GetGain(next), 0.5f) << ticksBefore;
        EXPECT_FLOAT_EQ(SourceGain(next), 0.5f) << ticksBefore;
        victim = next;
    }
}

TEST_F(AudioStolenVoice, AStoppedStreamedVoiceIsGoneByItsIdUntilItsThreadLetsGo)
{
    // Stopped as it plays, and stopped once paused.
    for (const bool paused : {false, true})
    {
        const int32_t id = Audio_PlaySimpleSound(0, 0, true);
        ASSERT_TRUE(Audio_IsPlaying(id));
        if (paused)
        {
            for (int i = 0; i < 6000 && SourceState(id) != AL_PLAYING; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Audio_PauseSound(id);
            ASSERT_TRUE(Audio_IsPaused(0));
        }
        Audio_StopSound(id);
        for (int tick = 0; tick < 6; ++tick)
        {
            Ticks(1);
            EXPECT_FALSE(Audio_IsPlaying(id)) << paused << " tick " << tick;
            EXPECT_FALSE(Audio_Exists(id)) << paused << " tick " << tick;
            EXPECT_FALSE(Audio_IsPlaying(0)) << paused << " tick " << tick;
            EXPECT_FALSE(Audio_IsPaused(0)) << paused << " tick " << tick;
        }
    }
}

TEST_F(AudioStolenVoice, AGentleStopEndsTheVoicesFade)
{
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    Audio_SetGain(id, 0.0f, 0);
    Audio_SetGain(id, 1.0f, 1000);
    Ticks(2);
    ASSERT_GT(SourceGain(id), 0.0f);
    Audio_StopSound(id);
    for (int tick = 0; tick < 6; ++tick)
    {
        Ticks(1);
        EXPECT_EQ(SourceGain(id), 0.0f) << "tick " << tick;
    }
}
