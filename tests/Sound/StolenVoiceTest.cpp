// A voice taken from a lower-priority sound starts clean: nothing of the emitter it played on stays with it.
#include "AudioFixture.h"

#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

using namespace AudioFixture;

TEST(AudioStolenVoice, AStreamedVoiceTakenFromAnEmitterLeavesItsGainAndPosition)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    GameSpec spec;
    spec.sounds = {Sound("snd_ogg", 102, 0)};
    spec.audio = {ReadFile(MonoOgaPath())};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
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
