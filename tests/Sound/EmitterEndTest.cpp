// A voice that ends on an emitter leaves it at the next tick with its source untouched: the sound's buffer
// must still be given back when the sound is freed or its group unloads, and a play queue that takes the voice
// next plays its own pieces there.
#include "AudioFixture.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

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
    const WorkFolder work("skarnhold-emitter-end-");
    {
        const std::vector<uint8_t> file = GroupFile({Wav(1, 22050, 2205)});
        WriteFile("audiogroup1.dat", file);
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

// A stream destroyed while its voice plays on an emitter leaves that voice waiting for its decoder thread to take
// the stop. Its sound is gone, and its source may stand stopped meanwhile (its last buffer played, or it ran dry):
// the emitter keeps the voice all the same, so that its source is not handed to another sound that the thread's
// stop would then cut. Before, the emitter let the voice go, a looping sound took the source and fell silent as
// soon as the thread went on. The test holds the thread's lock so that it takes nothing meanwhile.
TEST(AudioEmitterEnd, AVoiceOfADestroyedStreamKeepsItsSourceUntilItsThreadLetsGo)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const WorkFolder work("skarnhold-emitter-stream-");
    {
        const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
        WriteFile("stream.ogg", ogg);
        GameSpec spec;
        spec.sounds = {Sound("snd_loop", 101, 0)};
        spec.audio = {Wav(1, 22050, 22050)};
        CAudioGame game(spec);
        ASSERT_TRUE(game.loaded) << game.log;
        testing::internal::CaptureStdout();
        const int32_t stream = Audio_CreateStream("stream.ogg");
        const int32_t emitter = Audio_CreateEmitter();
        CAudioVoice* voice = Audio_FindVoice(Audio_PlaySound(emitter, stream, false, 0));
        ASSERT_NE(voice, nullptr);
        const uint32_t source = Voice_Source(voice);
        auto state = [](uint32_t s)
        {
            ALint value = AL_INITIAL;
            alGetSourcei(s, AL_SOURCE_STATE, &value);
            return value;
        };
        for (int i = 0; i < 6000 && state(source) != AL_PLAYING; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(state(source), AL_PLAYING) << "the thread started the stream";
        COggThread* thread = COggAudio::GetStreamThread(voice->m_SourceIndex);
        thread->m_pLock->Lock();
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the thread ends its pass and waits
        alSourceStop(source); // as the mixer does when the last queued buffer has played
        EXPECT_EQ(Audio_DestroyStream(stream), 1);
        Ticks(1);
        const bool kept = voice->m_Active;
        CAudioVoice* looping = Audio_FindVoice(Audio_PlaySimpleSound(0, 0, true));
        thread->m_pLock->Unlock();
        for (int i = 0; i < 6000 && voice->m_Active && voice->m_Ogg; ++i)
        {
            Ticks(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        testing::internal::GetCapturedStdout();
        ASSERT_NE(looping, nullptr);
        EXPECT_TRUE(kept) << "the voice waits for its thread";
        EXPECT_NE(Voice_Source(looping), source) << "the stream's source is not given to another sound";
        EXPECT_FALSE(voice->m_Active && voice->m_Ogg) << "the thread let go and the voice was released";
        EXPECT_EQ(state(Voice_Source(looping)), AL_PLAYING) << "the looping sound plays on";
        Audio_StopAll(true);
        Audio_FreeEmitter(emitter);
    }
}
