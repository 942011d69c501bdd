// A voice that ends on an emitter leaves it at the next tick with its source untouched: the sound's buffer
// must still be given back when the sound is freed or its group unloads, and a play queue that takes the voice
// next plays its own pieces there.
#include "AudioFixture.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace AudioFixture;

namespace
{
// Plays the sound on a new emitter and ends the voice as the mixer would, then lets the tick take it off.
void PlayToTheEndOnAnEmitter(int32_t soundId)
{
    const int32_t id = Audio_PlaySound(Audio_CreateEmitter(), soundId, false, 0);
    CAudioVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    alSourceStop(Voice_Source(voice));
    Ticks(1);
    ASSERT_FALSE(voice->m_Active) << "the emitter let the ended voice go";
    alGetError();
}
} // namespace

TEST(AudioEmitterEnd, AFreedBufferSoundGivesBackItsOpenALBuffer)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 2205)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t buffer = Buffer_Create(4000, BUFFER_FIXED, 1);
    std::memset(Buffer_GetFromIndex(buffer)->m_pData, 0x40, 4000);
    const int32_t sound = Audio_CreateBufferSound(buffer, 1, 8000, 0, 0, 0);
    const uint32_t alBuffer = Audio_GetSound(sound)->m_ALBuffer;
    PlayToTheEndOnAnEmitter(sound);
    Audio_FreeBufferSound(sound);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_FALSE(alIsBuffer(alBuffer)) << "the buffer was deleted, not left on the source";
    Buffer_Delete(buffer);
}

TEST(AudioEmitterEnd, AnUnloadedGroupGivesBackTheBuffersOfItsSounds)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("skarnhold-emitter-end-" +
                                          std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    {
        const std::vector<uint8_t> file = GroupFile({Wav(1, 22050, 2205)});
        std::ofstream("audiogroup1.dat", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                 std::streamsize(file.size()));
        GameSpec spec;
        spec.sounds = {Sound("snd_base", 101, 0, 0), Sound("snd_music", 101, 0, 1)};
        spec.audio = {Wav(1, 22050, 100)};
        spec.groups = std::vector<std::string>{"audiogroup_default", "audiogroup_music"};
        CAudioGame game(spec);
        ASSERT_TRUE(CAudioGroupTable::Load(1));
        CAudioGroupTable::Get(1)->m_pLoader->Wait();
        Ticks(1);
        ASSERT_TRUE(CAudioGroupTable::IsLoaded(1));
        const uint32_t alBuffer = Audio_GetSound(1)->m_ALBuffer;
        PlayToTheEndOnAnEmitter(1);
        ASSERT_TRUE(CAudioGroupTable::Unload(1));
        Ticks(1);
        EXPECT_EQ(CAudioGroupTable::Get(1)->m_State, AUDIOGROUP_UNLOADED);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        EXPECT_FALSE(alIsBuffer(alBuffer)) << "an unload and a load again would otherwise keep both copies";
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

// The voice an emitter let go of still holds the ended sound's buffer on its source: a play queue that takes it
// next queues its pieces there and plays them.
TEST(AudioEmitterEnd, APlayQueueTakesTheVoiceOfASoundThatEndedOnAnEmitter)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 2205)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Audio_SetChannelCount(2);
    PlayToTheEndOnAnEmitter(0);
    const int32_t buffer = Buffer_Create(4000, BUFFER_FIXED, 1);
    std::memset(Buffer_GetFromIndex(buffer)->m_pData, 0, 4000);
    testing::internal::CaptureStdout();
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 0);
    const int32_t voice = Audio_QueueSound(queue, buffer, 0, 4000);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_EQ(Voice_Source(Audio_FindQueueVoice(queue)), Voice_Source(g_Audio.voices[0])) << "the freed voice is taken";
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    ALint queued = 0;
    alGetSourcei(Voice_Source(g_Audio.voices[0]), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 1);
    ALint type = AL_UNDETERMINED;
    alGetSourcei(Voice_Source(g_Audio.voices[0]), AL_SOURCE_TYPE, &type);
    EXPECT_EQ(type, AL_STREAMING) << "the piece is queued, not the ended sound's buffer kept";
    EXPECT_GT(Audio_PlaySimpleSound(queue, 0, false), AUDIO_VOICE_BASE);
    EXPECT_EQ(SourceState(Audio_FindQueueVoice(queue)->m_VoiceId), AL_PLAYING);
    Audio_StopAll(true);
    Audio_FreePlayQueue(queue);
    Buffer_Delete(buffer);
}
