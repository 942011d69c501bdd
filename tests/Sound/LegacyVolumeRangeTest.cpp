// Volumes the older layer cannot give OpenAL: a negative one or one that is not a number is silence, and the
// sound's volume can still be set afterwards.
#include "AudioFixture.h"

#include "Files/Sound/Sound_Legacy.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioFixture;

TEST(AudioLegacyVolumeRange, NegativeAndNotANumberVolumesSilenceAndAreNotKept)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    CSound* sound = Sound_Data(0);
    ASSERT_NE(sound, nullptr);
    const int32_t id = sound->GetSoundId();
    HardwareSound* hw = g_SoundSlots[size_t(id)].hardware;
    ASSERT_NE(hw, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float volume : {-1.0f, nan})
    {
        Sound_SetVolume(id, volume, 1);
        Ticks(2);
        EXPECT_EQ(hw->volume, 0.0f) << volume;
        Sound_SetVolume(id, 0.5f, 1);
        Ticks(2);
        EXPECT_FLOAT_EQ(hw->volume, 0.5f) << volume << ": a later volume still reaches the sound";
    }
    for (const float master : {-1.0f, nan})
    {
        Sound_SetMasterVolume(master);
        alGetError();
        Sound_Play(sound->m_pFileName, id, true);
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << master;
        ALfloat gain = -1.0f;
        alGetSourcef(hw->sources[size_t((hw->nextSource + 3) % 4)], AL_GAIN, &gain);
        EXPECT_EQ(gain, 0.0f) << master << ": the play is silent";
        Sound_Stop(sound->m_pFileName, id);
    }
    Sound_SetMasterVolume(1.0f);
}

// A volume or master volume of infinity is the loudest a float holds: a sound silenced before plays silent, and a
// later volume, of an effect or of the music, still reaches it.
TEST(AudioLegacyVolumeRange, InfiniteVolumesStayWithinAFloat)
{
    GameSpec spec;
    spec.engine = false;
    spec.sounds = {Sound("snd_effect", 0, 0), Sound("snd_music", 1, 1)};
    spec.audio = {Wav(1, 22050, 22050), Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    CSound* sound = Sound_Data(0);
    ASSERT_NE(sound, nullptr);
    const int32_t id = sound->GetSoundId();
    HardwareSound* hw = g_SoundSlots[size_t(id)].hardware;
    ASSERT_NE(hw, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    Sound_SetMasterVolume(inf);
    for (const float volume : {0.0f, 0.5f})
    {
        Sound_SetVolume(id, volume, 1);
        Ticks(2);
        alGetError();
        Sound_Play(sound->m_pFileName, id, true);
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << volume;
        ALfloat gain = -1.0f;
        alGetSourcef(hw->sources[size_t((hw->nextSource + 3) % 4)], AL_GAIN, &gain);
        if (volume == 0.0f)
            EXPECT_EQ(gain, 0.0f) << "a silenced sound stays silent";
        else
            EXPECT_GT(gain, 1.0f) << "a louder master volume reaches the source";
        Sound_Stop(sound->m_pFileName, id);
    }
    Sound_SetMasterVolume(1.0f);

    const int32_t music = Sound_Data(1)->GetSoundId();
    ASSERT_GE(music, 0);
    ASSERT_EQ(g_SoundSlots[size_t(music)].kind, 1);
    Sound_SetVolume(music, inf, 1);
    Ticks(2);
    EXPECT_TRUE(std::isfinite(SoundLegacy_MusicVolume())) << SoundLegacy_MusicVolume();
    // Back down from the largest float in one step, the float sum may lose the small target; the next takes it.
    for (int i = 0; i < 2; ++i)
    {
        Sound_SetVolume(music, 0.5f, 1);
        Ticks(2);
        EXPECT_TRUE(std::isfinite(SoundLegacy_MusicVolume())) << SoundLegacy_MusicVolume();
    }
    EXPECT_FLOAT_EQ(SoundLegacy_MusicVolume(), 0.5f) << "the music takes a volume after an infinite one";
    Sound_SetVolume(music, 1.0f, 1);
    Ticks(2);
}

// A music fade over several steps to the loudest volume adds its steps up to the largest float at most: the
// float sum of ten steps would pass it, and the next fade from that infinity gave a volume that is not a number,
// which every later fade kept, so the music stayed silent for the rest of the run.
TEST(AudioLegacyVolumeRange, AMusicFadeOfManyStepsToTheLoudestVolumeStaysWithinAFloat)
{
    CAudioGame game(OlderGame("snd_music", 1, 100));
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t music = Sound_Data(0)->GetSoundId();
    ASSERT_GE(music, 0);
    for (const float loudest : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()})
    {
        Sound_SetVolume(music, loudest, 333); // ten frames of 33 ms without a room
        Ticks(10);
        EXPECT_TRUE(std::isfinite(SoundLegacy_MusicVolume())) << loudest << ": " << SoundLegacy_MusicVolume();
        for (int i = 0; i < 2; ++i)
        {
            Sound_SetVolume(music, 0.5f, 1);
            Ticks(2);
        }
        EXPECT_FLOAT_EQ(SoundLegacy_MusicVolume(), 0.5f) << loudest << ": a later volume reaches the music";
    }
    Sound_SetVolume(music, 1.0f, 1);
    Ticks(2);
}
