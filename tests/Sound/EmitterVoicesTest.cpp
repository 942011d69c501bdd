// The voices an emitter lists are the ones playing on it: a play queue's voice, which every play of the queue
// takes again, belongs to the emitter of its latest play alone.
#include "AudioFixture.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AudioFixture;

TEST(AudioEmitterVoices, AQueuePlayedOnAnotherEmitterLeavesTheFirst)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t buffer = Buffer_Create(88200, BUFFER_FIXED, 1);
    testing::internal::CaptureStdout();
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 0);
    for (int i = 0; i < 3; ++i)
        Audio_QueueSound(queue, buffer, 0, 0);
    const int32_t first = Audio_CreateEmitter(), second = Audio_CreateEmitter();
    Audio_SetEmitterPosition(first, 100, 0, 0);
    Audio_SetEmitterPosition(second, -100, 0, 0);
    Audio_SetEmitterGain(first, 0.25f);
    ASSERT_GT(Audio_PlaySound(first, queue, false, 0), AUDIO_VOICE_BASE);
    const int32_t id = Audio_PlaySound(second, queue, false, 0);
    testing::internal::GetCapturedStdout();
    CAudioVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    const std::vector<CAudioVoice*>& listed = g_AudioEmitters[size_t(first)]->m_Voices;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), voice), 0) << "the first emitter no longer lists the voice";
    Ticks(1);
    ALfloat position[3] = {};
    alGetSourcefv(Voice_Source(voice), AL_POSITION, position);
    EXPECT_EQ(position[0], -100.0f) << "the voice follows the emitter it plays on";
    EXPECT_FLOAT_EQ(SourceGain(id), 1.0f) << "and takes that emitter's gain";
    Audio_FreeEmitter(first);
    EXPECT_EQ(voice->m_Stopping, 0) << "freeing the first emitter does not stop what plays on the second";
    EXPECT_EQ(Audio_FindVoice(id), voice);

    // A queue played without an emitter after playing on one leaves it too.
    const int32_t third = Audio_CreateEmitter();
    Audio_SetEmitterGain(third, 0.25f);
    Audio_StopAll(true);
    testing::internal::CaptureStdout();
    Audio_QueueSound(queue, buffer, 0, 0);
    Audio_PlaySound(third, queue, false, 0);
    alSourceStop(Voice_Source(voice));
    const int32_t simple = Audio_PlaySimpleSound(queue, 0, false);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(Audio_FindVoice(simple), voice);
    EXPECT_EQ(voice->m_pEmitter, nullptr);
    Ticks(1);
    EXPECT_FLOAT_EQ(SourceGain(simple), 1.0f) << "the emitter's gain is not applied to a sound played without it";
    Audio_FreePlayQueue(queue);
    Buffer_Delete(buffer);
}

// A sound that could not start on an emitter (its data did not load) leaves its voice free; the next sound that
// takes that voice plays without the emitter: not moved to its place, not given its gain.
TEST(AudioEmitterVoices, AVoiceThatDidNotStartOnAnEmitterIsFreeOfIt)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_broken", 101, 0), Sound("snd_a", 101, 1)};
    spec.audio = {std::vector<uint8_t>{'n', 'o', ' ', 'w', 'a', 'v', 'e'}, Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterPosition(emitter, 100, 0, 0);
    Audio_SetEmitterGain(emitter, 0.25f);
    testing::internal::CaptureStdout();
    Audio_PlaySound(emitter, 0, false, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(g_Audio.voices.size(), 1u);
    ASSERT_FALSE(g_Audio.voices[0]->m_Active) << "nothing plays";
    const int32_t id = Audio_PlaySimpleSound(1, 0, true);
    ASSERT_EQ(Audio_FindVoice(id), g_Audio.voices[0]) << "the free voice is taken";
    EXPECT_EQ(g_Audio.voices[0]->m_pEmitter, nullptr);
    Ticks(1);
    ALfloat position[3] = {1, 1, 1};
    alGetSourcefv(Voice_Source(g_Audio.voices[0]), AL_POSITION, position);
    EXPECT_EQ(position[0], 0.0f) << "the sound stays at the listener";
    EXPECT_FLOAT_EQ(SourceGain(id), 1.0f);
    Audio_FreeEmitter(emitter);
    EXPECT_EQ(Audio_FindVoice(id), g_Audio.voices[0]) << "freeing the emitter leaves it playing";
}

// An emitter freed while its sound plays and taken again in the same frame (an instance destroyed, another
// created) is the new owner's: the old sound stops, as the free asked, and the new one plays on at the gain the
// new owner gave, listed once; freeing the emitter again stops the new sound too.
TEST(AudioEmitterVoices, AnEmitterFreedAndTakenAgainInOneFrameStopsOnlyTheOldSound)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t emitter = Audio_CreateEmitter();
    const int32_t old = Audio_PlaySound(emitter, 0, true, 0);
    Ticks(1);
    Audio_FreeEmitter(emitter);
    ASSERT_EQ(Audio_CreateEmitter(), emitter);
    Audio_SetEmitterGain(emitter, 0.5f);
    const int32_t fresh = Audio_PlaySound(emitter, 0, true, 0);
    ASSERT_NE(Audio_FindVoice(fresh), nullptr);
    EXPECT_EQ(Audio_FindVoice(old), nullptr) << "the freed emitter's sound is stopping";
    Ticks(2);
    CAudioVoice* voice = Audio_FindVoice(fresh);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(SourceState(fresh), AL_PLAYING);
    EXPECT_FLOAT_EQ(SourceGain(fresh), 0.5f);
    const std::vector<CAudioVoice*>& listed = g_AudioEmitters[size_t(emitter)]->m_Voices;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), voice), 1);
    for (const CAudioVoice* v : g_Audio.voices)
        EXPECT_TRUE(v == voice || !v->m_Active) << "the old sound's voice is free again";
    Audio_FreeEmitter(emitter);
    Ticks(2);
    EXPECT_FALSE(Audio_IsPlaying(fresh));
    EXPECT_FALSE(voice->m_Active);
}

// The emitters a game made end with it, as its voices do: a game restarted again and again that makes an emitter
// each time takes the first one anew, with its defaults, where the table grew by every run's emitters.
TEST(AudioEmitterVoices, ARestartedGameTakesTheFirstEmitterAnew)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    testing::internal::CaptureStdout();
    for (int32_t run = 0; run < 20; ++run)
    {
        const int32_t emitter = Audio_CreateEmitter();
        EXPECT_EQ(emitter, 0) << "run " << run;
        EXPECT_EQ(Audio_GetEmitterGain(emitter), 1.0f) << "run " << run;
        float x = -1, y = -1, z = -1;
        Audio_GetEmitterPosition(emitter, &x, &y, &z);
        EXPECT_EQ(x, 0.0f) << "run " << run;
        Audio_SetEmitterGain(emitter, 0.25f);
        Audio_SetEmitterPosition(emitter, 50, 0, 0);
        const int32_t id = Audio_PlaySound(emitter, 0, true, 0);
        EXPECT_NE(Audio_FindVoice(id), nullptr) << "run " << run;
        Ticks(1);
        Audio_EndGame();
        EXPECT_FALSE(Audio_EmitterExists(emitter)) << "run " << run;
        EXPECT_EQ(Audio_FindVoice(id), nullptr) << "run " << run;
        Ticks(1);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_AudioEmitters.size(), 8u);
}

// The default listener mask is the game's as well: an emitter a restarted game takes has the mask a new game's
// emitter has, not the default the game before had set.
TEST(AudioEmitterVoices, ARestartedGamesEmitterHasANewGamesListenerMask)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Audio_SetListenerMask(6);
    const int32_t before = Audio_CreateEmitter();
    ASSERT_EQ(Audio_GetEmitterListenerMask(before), 6);
    Audio_EndGame();
    const int32_t emitter = Audio_CreateEmitter();
    EXPECT_EQ(emitter, before);
    EXPECT_EQ(Audio_GetEmitterListenerMask(emitter), 1);
    const int32_t id = Audio_PlaySound(emitter, 0, false, 0);
    EXPECT_EQ(Audio_GetVoiceListenerMask(id), 1);
}

// The listener is the game's too: a restarted game hears from where a new game does, at the full master gain and
// in the falloff model a new game has, where it kept the place, velocity, facing, gain, default mask and falloff
// the game before it had set.
TEST(AudioEmitterVoices, ARestartedGameListensAsANewGameDoes)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    testing::internal::CaptureStdout();
    Audio_SetListenerPosition(0, 300, 40, 5);
    Audio_SetListenerVelocity(0, 1, 2, 3);
    Audio_SetListenerOrientation(0, 1, 0, 0, 0, 0, 1);
    Audio_SetMasterGain(0, 0.25f);
    Audio_SetListenerMask(3);
    Audio_SetFalloffModel(3);
    Ticks(1);
    Audio_EndGame();
    Ticks(1);
    testing::internal::GetCapturedStdout();
    const CAudioListener fresh;
    ASSERT_NE(g_pAudioListener, nullptr);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_pAudioListener->m_Position[i], fresh.m_Position[i]) << i;
        EXPECT_EQ(g_pAudioListener->m_Velocity[i], fresh.m_Velocity[i]) << i;
    }
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(g_pAudioListener->m_Orientation[i], fresh.m_Orientation[i]) << i;
    EXPECT_EQ(Audio_GetMasterGain(0), 1.0f);
    EXPECT_EQ(Audio_GetListenerMask(), 1);
    float gain = 0, position[3] = {-1, -1, -1};
    alGetListenerf(AL_GAIN, &gain);
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(gain, 1.0f) << "the device hears at the full gain";
    EXPECT_EQ(position[0], 0.0f);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE);
}
