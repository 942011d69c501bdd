// Sounds made from buffers, play queues with their playback events, streams from files, and recording
// through a capture device the test feeds.
#include "AudioFixture.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Run/Run_Main.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace AudioFixture;

namespace
{
GameSpec Empty()
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    return spec;
}

int32_t MakeBuffer(int32_t size)
{
    const int32_t id = Buffer_Create(size, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_GetFromIndex(id);
    for (int32_t i = 0; i < size; ++i)
        buffer->m_pData[i] = uint8_t(i * 37);
    return id;
}

// A play queue of 16-bit mono at 44100 Hz, made without its console line.
int32_t QuietQueue()
{
    testing::internal::CaptureStdout();
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 0);
    testing::internal::GetCapturedStdout();
    return queue;
}
} // namespace

TEST(AudioBufferSounds, LengthRateAndRangeChecks)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t buffer = MakeBuffer(44100);
    struct Row
    {
        int32_t format, rate, offset, length, channels;
        float seconds; // -1: refused
    } rows[] = {
        {4, 11025, 0, 44100, 1, 1.0f},          // 16-bit stereo
        {1, 11025, 0, 44100, 0, 4.0f},          // 8-bit mono
        {1, 96000, 0, 48000 - 4100, 0, -2.0f},  // rate clamped to 48000 (checked below)
        {1, 10, 0, 1000, 0, 1.0f},              // rate clamped to 1000
        {1, 44100, 100, 0, 0, 44000.0f / 44100}, // length 0: the rest from the offset
        {1, 44100, -50, 0, 0, 1.0f},            // a negative offset counts as 0
        {1, 44100, 0, -1, 0, -1.0f},            // a negative length is refused
        {1, 44100, 44100, 0, 0, -1.0f},         // an offset at the end names no bytes
        {1, 44100, 2000000000, 2000000000, 0, -1.0f}, // offset + length past 32 bits
        {1, 44100, 40000, 5000, 0, -1.0f},      // past the end
        {2, 44100, 0, 0, 0, -1.0f},             // unsupported format
        {1, 44100, 0, 0, 3, -1.0f},             // unsupported channels
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const Row& r : rows)
    {
        const int32_t id = Audio_CreateBufferSound(buffer, r.format, r.rate, r.offset, r.length, r.channels);
        if (r.seconds == -1.0f)
        {
            EXPECT_EQ(id, -1) << r.offset << " " << r.length;
            continue;
        }
        ASSERT_GE(id, 100000);
        if (r.seconds > 0)
        {
            EXPECT_NEAR(Audio_GetLength(id), r.seconds, 1e-4) << r.rate << " " << r.offset;
        }
        if (r.seconds == -2.0f)
        {
            EXPECT_EQ(Audio_GetSound(id)->m_SampleRate, 48000);
        }
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 6);
    EXPECT_EQ(Audio_FreeBufferSound(100000), 1);
    EXPECT_EQ(Audio_FreeBufferSound(100000), 0);
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 5);
    Buffer_Delete(buffer);
}

// A buffer sound outlives its buffer when the runner deletes that buffer (a recording's, after its event):
// freeing the sound leaves alone the use count of a buffer made later in the same slot.
TEST(AudioBufferSounds, FreeingASoundOfADeletedBufferLeavesTheSlotsNextBufferInUse)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t first = MakeBuffer(1000);
    const int32_t early = Audio_CreateBufferSound(first, 1, 8000, 0, 0, 0);
    ASSERT_GE(early, 100000);
    Buffer_Delete(first);
    const int32_t second = MakeBuffer(1000);
    ASSERT_EQ(second, first);
    const int32_t late = Audio_CreateBufferSound(second, 1, 8000, 0, 0, 0);
    ASSERT_GE(late, 100000);
    EXPECT_EQ(Audio_FreeBufferSound(early), 1);
    EXPECT_EQ(Buffer_GetFromIndex(second)->m_UseCount, 1) << "the later buffer is still in use by its own sound";
    EXPECT_EQ(Audio_FreeBufferSound(late), 1);
    EXPECT_EQ(Buffer_GetFromIndex(second)->m_UseCount, 0);
    Buffer_Delete(second);
}

TEST(AudioBufferSounds, SeventeenthSoundGrowsTheTable)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t buffer = MakeBuffer(1000);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Audio_CreateBufferSound(buffer, 1, 8000, 0, 0, 0), 100000 + i);
    EXPECT_EQ(g_Audio.bufferSounds.size(), 16u);
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 1, 8000, 0, 0, 0), 100016);
    EXPECT_EQ(g_Audio.bufferSounds.size(), 32u);
    EXPECT_FALSE(Audio_Exists(100016)) << "buffer sounds are never reported as existing";
    Audio_FreeRuntimeSounds();
    Buffer_Delete(buffer);
}

TEST(AudioBufferSounds, QueuePiecesPostOneEventEachAndShutDownWhenFreedEarly)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    const int32_t queue = QuietQueue();
    ASSERT_EQ(queue, 200000);
    int32_t voice = -1;
    for (int i = 0; i < 3; ++i)
        voice = Audio_QueueSound(queue, buffer, 0, 0);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    const int32_t playing = Audio_PlaySimpleSound(queue, 0, false);
    EXPECT_GT(playing, voice);
    EXPECT_EQ(g_Audio.voices.size(), 1u) << "playing a queue plays its own voice";
    for (int i = 0; i < 6000 && SourceState(playing) == AL_PLAYING; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Ticks(1);
    std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 3u);
    for (const PostedEvent& e : events)
    {
        EXPECT_EQ(e.event, 74);
        EXPECT_EQ(e.values.at("queue_id"), "200000");
        EXPECT_EQ(e.values.at("buffer_id"), std::to_string(buffer));
        EXPECT_EQ(e.values.at("queue_shutdown"), "0");
    }
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 0) << "each played piece frees its buffer sound";
    for (int i = 0; i < 2; ++i)
        Audio_QueueSound(queue, buffer, 0, 0);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].values.at("queue_shutdown"), "1");
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
    Buffer_Delete(buffer);
}

// Once a queue has played out, its voice may be taken by another sound. Pieces queued after that go on a
// voice of the queue's own, and freeing the queue leaves the other sound alone.
TEST(AudioBufferSounds, AQueueWhoseVoiceWasTakenQueuesOnAVoiceOfItsOwn)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    testing::internal::CaptureStdout();
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 0);
    const int32_t first = Audio_QueueSound(queue, buffer, 0, 0);
    const int32_t played = Audio_PlaySimpleSound(queue, 0, false);
    for (int i = 0; i < 6000 && SourceState(played) == AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Ticks(1);
    ASSERT_EQ(Events().size(), 1u);
    const int32_t other = Audio_PlaySimpleSound(0, 0, true);
    ASSERT_EQ(g_Audio.voices.size(), 1u) << "the drained queue voice is taken by the next sound";
    const int32_t again = Audio_QueueSound(queue, buffer, 0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GT(first, AUDIO_VOICE_BASE);
    EXPECT_NE(again, other) << "the queue answers with a voice of its own";
    EXPECT_GT(again, other);
    EXPECT_EQ(out.find("OpenAL Error"), std::string::npos) << out;
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_EQ(SourceState(other), AL_PLAYING) << "freeing the queue does not stop the other sound";
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].values.at("queue_shutdown"), "1");
    Buffer_Delete(buffer);
}

// A piece too short to hold one sample frame is refused: queued as an empty buffer, it would fix the queue to
// no format, so that every later piece was refused by the device, never played, never reported, and kept its
// buffer in use.
TEST(AudioBufferSounds, APieceShorterThanOneFrameIsRefusedAndTheQueuePlaysOn)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 4, 44100, 0, 3, 1), -1) << "3 bytes of 16-bit stereo";
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 1, 44100, 881, 0, 1), -1) << "the last byte of 8-bit stereo";
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 1);
    EXPECT_EQ(Audio_QueueSound(queue, buffer, 0, 3), -1);
    Audio_QueueSound(queue, buffer, 0, 0);
    Audio_QueueSound(queue, buffer, 0, 0);
    const int32_t played = Audio_PlaySimpleSound(queue, 0, false);
    for (int i = 0; i < 6000 && SourceState(played) == AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Ticks(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("OpenAL Error"), std::string::npos) << out;
    EXPECT_NE(out.find("not enough data in buffer to create sound with offset 0 length 3"), std::string::npos) << out;
    EXPECT_EQ(Events().size(), 2u) << "each queued piece is played and reported";
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 0);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    Buffer_Delete(buffer);
}

// A queue stopped before it was ever played hands back each queued piece as shut down, with its buffer no
// longer in use, whether the stop is gentle, for the queue's id, or the end of the game's immediate one; the
// queue then plays what is queued next.
TEST(AudioBufferSounds, AQueueStoppedBeforeItPlaysHandsBackItsPieces)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    const int32_t queue = QuietQueue();
    struct Row
    {
        const char* what;
        void (*stop)(int32_t queue);
    } rows[] = {{"audio_stop_all", [](int32_t) { Audio_StopAll(false); }},
                {"audio_stop_sound of the queue", [](int32_t q) { Audio_StopSound(q); }},
                {"the game's end", [](int32_t) { Audio_StopAll(true); }}};
    for (const Row& r : rows)
    {
        Audio_QueueSound(queue, buffer, 0, 0);
        Audio_QueueSound(queue, buffer, 0, 0);
        r.stop(queue);
        Ticks(3);
        std::vector<PostedEvent> events = Events();
        ASSERT_EQ(events.size(), 2u) << r.what;
        EXPECT_EQ(events[0].values.at("buffer_id"), std::to_string(buffer)) << r.what;
        EXPECT_EQ(events[1].values.at("queue_shutdown"), "1") << r.what;
        EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 0) << r.what;
        Audio_QueueSound(queue, buffer, 0, 0);
        const int32_t played = Audio_PlaySimpleSound(queue, 0, false);
        for (int i = 0; i < 6000 && SourceState(played) == AL_PLAYING; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Ticks(1);
        events = Events();
        ASSERT_EQ(events.size(), 1u) << r.what << ": the piece queued after the stop plays";
        EXPECT_EQ(events[0].values.at("queue_shutdown"), "0") << r.what;
    }
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 0);
    Buffer_Delete(buffer);
}

// The voice a stopped queue let go keeps the queue's id until it is taken again; audio_stop_all in between
// leaves the next sound that takes it playing.
TEST(AudioBufferSounds, ASoundOnTheVoiceOfAStoppedQueuePlaysOnAfterStopAll)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    const int32_t queue = QuietQueue();
    Audio_QueueSound(queue, buffer, 0, 0);
    Audio_StopSound(Audio_PlaySimpleSound(queue, 0, false));
    Ticks(2);
    Audio_StopAll(false);
    Ticks(2);
    const int32_t voice = Audio_PlaySimpleSound(0, 0, true);
    Ticks(3);
    ASSERT_EQ(g_Audio.voices.size(), 1u) << "the sound took the queue's voice";
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_EQ(SourceState(voice), AL_PLAYING);
    EXPECT_EQ(Events().size(), 1u);
    Audio_FreePlayQueue(queue);
    Buffer_Delete(buffer);
}

// A piece queued on a stopped source, a queue that ran dry or a voice that a finished sound left stopped,
// waits until the queue is played, and is reported once it has played; it is not reported as played at the
// next tick without a sound.
TEST(AudioBufferSounds, APieceQueuedOnAStoppedSourceWaitsForThePlay)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    auto playOut = [](int32_t voice)
    {
        for (int i = 0; i < 6000 && SourceState(voice) == AL_PLAYING; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Ticks(1);
    };
    for (const bool ranDry : {true, false})
    {
        const int32_t queue = QuietQueue();
        if (ranDry)
        {
            Audio_QueueSound(queue, buffer, 0, 0);
            playOut(Audio_PlaySimpleSound(queue, 0, false));
        }
        else
            playOut(Audio_PlaySimpleSound(0, 0, false));
        EXPECT_EQ(Events().size(), ranDry ? 1u : 0u);
        const int32_t voice = Audio_QueueSound(queue, buffer, 0, 0);
        EXPECT_EQ(g_Audio.voices.size(), 1u) << ranDry;
        Ticks(2);
        EXPECT_TRUE(Events().empty()) << ranDry << ": nothing has played yet";
        EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 1) << ranDry;
        const int32_t played = Audio_PlaySimpleSound(queue, 0, false);
        EXPECT_GT(played, voice);
        playOut(played);
        const std::vector<PostedEvent> events = Events();
        ASSERT_EQ(events.size(), 1u) << ranDry;
        EXPECT_EQ(events[0].values.at("queue_shutdown"), "0");
        EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    }
    Buffer_Delete(buffer);
}

// A queue stopped and played again in one frame gets a second voice, taken while its own was stopping and
// maybe placed before it in the pool: what is queued next still plays on the queue's own voice and is
// reported, and the playing the game asks for plays it.
TEST(AudioBufferSounds, AQueueStoppedAndPlayedInOneFramePlaysWhatIsQueuedNext)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    const int32_t sound = Audio_PlaySimpleSound(0, 0, true);
    const int32_t queue = QuietQueue();
    Audio_QueueSound(queue, buffer, 0, 0);
    const int32_t first = Audio_PlaySimpleSound(queue, 0, false);
    Audio_StopSound(sound);
    Ticks(2);
    Audio_StopSound(first);
    Audio_PlaySimpleSound(queue, 0, false);
    Ticks(2);
    EXPECT_EQ(Events().size(), 1u) << "the stopped piece is handed back";
    ASSERT_EQ(g_Audio.voices.size(), 2u);
    EXPECT_EQ(g_Audio.voices[0]->m_SoundId, queue) << "the second voice took the first place";
    Audio_QueueSound(queue, buffer, 0, 0);
    const int32_t again = Audio_PlaySimpleSound(queue, 0, false);
    ASSERT_NE(Audio_FindQueueVoice(queue), nullptr);
    EXPECT_EQ(Audio_FindQueueVoice(queue)->m_VoiceId, again) << "the queue's position is its own voice's";
    for (int i = 0; i < 6000 && SourceState(again) == AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Ticks(1);
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 1u) << "the piece queued after the stop plays";
    EXPECT_EQ(events[0].values.at("queue_shutdown"), "0");
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 0);
    Audio_FreePlayQueue(queue);
    Buffer_Delete(buffer);
}

// A queue whose voice last played a stream is stopped through its own source: at the game's end its pieces
// come back as for any queue.
TEST(AudioBufferSounds, AQueueOnAVoiceAStreamLetGoHandsBackItsPiecesAtTheEnd)
{
    if (StereoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    GameSpec spec;
    spec.sounds = {Sound("snd_ogg", 102, 0)};
    spec.audio = {ReadFile(StereoOgaPath())};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    Audio_PlaySimpleSound(0, 0, false);
    ASSERT_EQ(g_Audio.voices.size(), 1u);
    for (int i = 0; i < 3000 && g_Audio.voices[0]->m_Active; ++i)
    {
        Ticks(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(g_Audio.voices[0]->m_Active) << "the stream ended and let its voice go";
    const int32_t buffer = MakeBuffer(882);
    testing::internal::CaptureStdout();
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 0);
    Audio_QueueSound(queue, buffer, 0, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(g_Audio.voices.size(), 1u) << "the queue took the stream's voice";
    Audio_StopAll(true);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 0);
    Audio_FreePlayQueue(queue);
    Buffer_Delete(buffer);
}

// A buffer sound id kept after its free may name a piece that a play queue has taken its slot for: the piece
// belongs to the queue until it has played or the queue is freed, so freeing it by that id does nothing, and the
// piece still plays and is reported with its buffer.
TEST(AudioBufferSounds, AStaleIdFreesNoPieceOfAQueue)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(882);
    const int32_t own = Audio_CreateBufferSound(buffer, 4, 44100, 0, 0, 0);
    ASSERT_EQ(own, 100000);
    EXPECT_EQ(Audio_FreeBufferSound(own), 1);
    const int32_t queue = QuietQueue();
    Audio_QueueSound(queue, buffer, 0, 0);
    ASSERT_NE(Audio_GetSound(own), nullptr) << "the piece took the freed slot";
    EXPECT_EQ(Audio_FreeBufferSound(own), 0);
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 1) << "the piece still holds its buffer";
    testing::internal::CaptureStdout();
    const int32_t played = Audio_PlaySimpleSound(queue, 0, false);
    for (int i = 0; i < 6000 && SourceState(played) == AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Ticks(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].values.at("buffer_id"), std::to_string(buffer));
    EXPECT_EQ(events[0].values.at("queue_shutdown"), "0");
    EXPECT_EQ(Audio_GetSound(own), nullptr) << "the played piece is freed by the queue";
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 0);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    Buffer_Delete(buffer);
}

// A piece outlives its buffer when the runner deletes that buffer (a recording's, after its event): once a new
// buffer has taken that id, the playback event names no buffer, so that a game deleting the played piece's buffer
// there does not delete the new one.
TEST(AudioBufferSounds, APieceWhoseBufferIsGoneIsReportedWithNoBuffer)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t first = MakeBuffer(882);
    const int32_t queue = QuietQueue();
    Audio_QueueSound(queue, first, 0, 0);
    Buffer_Delete(first);
    const int32_t second = MakeBuffer(882);
    ASSERT_EQ(second, first);
    Audio_QueueSound(queue, second, 0, 0);
    const int32_t played = Audio_PlaySimpleSound(queue, 0, false);
    for (int i = 0; i < 6000 && SourceState(played) == AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Ticks(1);
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].values.at("buffer_id"), "-1") << "the first piece's buffer is gone";
    EXPECT_EQ(events[1].values.at("buffer_id"), std::to_string(second));
    EXPECT_EQ(Buffer_GetFromIndex(second)->m_UseCount, 0);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    Buffer_Delete(second);
}

// audio_play_sound of a queue that already plays is refused and leaves the queue as it plays: on an emitter it
// stays on that emitter, taking its gain and stopped when the emitter is freed.
TEST(AudioBufferSounds, ARefusedPlayOfAPlayingQueueLeavesItOnItsEmitter)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    const int32_t buffer = MakeBuffer(88200);
    const int32_t queue = QuietQueue();
    Audio_QueueSound(queue, buffer, 0, 0);
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterGain(emitter, 0.0f);
    const int32_t voice = Audio_PlaySound(emitter, queue, false, 0);
    ASSERT_EQ(SourceState(voice), AL_PLAYING);
    EXPECT_EQ(Audio_PlaySimpleSound(queue, 0, false), -1);
    Ticks(1);
    EXPECT_EQ(SourceGain(voice), 0.0f) << "the muted emitter's gain still counts";
    Audio_FreeEmitter(emitter);
    Ticks(1);
    EXPECT_NE(SourceState(voice), AL_PLAYING) << "freeing the emitter stops the queue";
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].values.at("queue_shutdown"), "1");
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    Buffer_Delete(buffer);
}

TEST(AudioBufferSounds, StreamsNeedAFileAndHaveTheirOwnIds)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_CreateStream("no-such-file.ogg"), -1);
    EXPECT_EQ(Audio_DestroyStream(5), -1);
    EXPECT_EQ(Audio_DestroyStream(300000), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("could not file file 'no-such-file.ogg'"), std::string::npos);
}

// A stream's length is its file's, asked before anything played it, and a start position inside that length
// is taken; a file that holds no Ogg stream gives length 0.
TEST(AudioBufferSounds, AStreamsLengthAndStartPositionComeFromItsFile)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const WorkFolder work("skarnhold-stream-length-");
    {
        const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
        WriteFile("stream.ogg", ogg);
        std::ofstream("text.ogg") << "no Ogg stream";
        // A file whose full path is longer than a thousand characters is a stream of that file too.
        std::string deep;
        for (int32_t i = 0; i < 6; ++i)
            deep += std::string(200, char('a' + i)) + "/";
        std::filesystem::create_directories(deep);
        std::filesystem::copy_file("stream.ogg", deep + "stream.ogg");
        deep += "stream.ogg";
        CAudioGame game(Empty());
        EXPECT_TRUE(game.loaded) << game.log;
        testing::internal::CaptureStdout();
        const int32_t stream = Audio_CreateStream("stream.ogg");
        const int32_t text = Audio_CreateStream("text.ogg");
        EXPECT_NEAR(Audio_GetLength(stream), 1.48, 0.01);
        Audio_SetTrackPos(stream, 0.5f);
        EXPECT_FLOAT_EQ(Audio_GetTrackPos(stream), 0.5f);
        EXPECT_EQ(Audio_GetLength(text), 0.0f);
        const int32_t far = Audio_CreateStream(deep.c_str());
        ASSERT_NE(far, -1);
        EXPECT_EQ(std::string(Audio_GetSound(far)->m_pResolvedPath), (work.Path() / deep).string());
        EXPECT_NEAR(Audio_GetLength(far), 1.48, 0.01);
        Audio_FreeRuntimeSounds();
        testing::internal::GetCapturedStdout();
    }
}

// Buffer sounds, play queues and streams each have the 100,000 ids up to the next kind's base: with all of them
// taken a new one is refused, where it took an id of the next kind's range and so named another sound (the
// buffer sound after 199999 was the first play queue); one freed slot is taken again.
TEST(AudioBufferSounds, AKindWithEveryIdTakenMakesNoMore)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t buffer = MakeBuffer(1000);
    // The stream's file lies in the game's folder, the current one.
    const WorkFolder work("skarnhold-every-id-");
    std::filesystem::copy_file(MonoOgaPath(), "every-id-taken.ogg");
    auto fill = [](std::vector<CAudioSound*>& table)
    {
        while (table.size() < 100000)
            table.push_back(new CAudioSound());
    };
    auto free = [](std::vector<CAudioSound*>& table)
    {
        delete table.back();
        table.back() = nullptr;
    };
    for (auto* table : {&g_Audio.bufferSounds, &g_Audio.queues, &g_Audio.streams})
        fill(*table);
    testing::internal::CaptureStdout();
    const int32_t made[] = {Audio_CreateBufferSound(buffer, 1, 8000, 0, 0, 0), Audio_CreatePlayQueue(1, 8000, 0),
                            Audio_CreateStream("every-id-taken.ogg")};
    const size_t sizes[] = {g_Audio.bufferSounds.size(), g_Audio.queues.size(), g_Audio.streams.size()};
    for (auto* table : {&g_Audio.bufferSounds, &g_Audio.queues, &g_Audio.streams})
        free(*table);
    const int32_t again[] = {Audio_CreateBufferSound(buffer, 1, 8000, 0, 0, 0), Audio_CreatePlayQueue(1, 8000, 0),
                             Audio_CreateStream("every-id-taken.ogg")};
    const std::string log = testing::internal::GetCapturedStdout();
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        EXPECT_EQ(made[kind], -1) << kind;
        EXPECT_EQ(sizes[kind], 100000u) << kind;
        EXPECT_EQ(again[kind], 199999 + 100000 * kind) << kind;
    }
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_UseCount, 1) << "only the sound made in the freed slot holds the buffer";
    ExpectInOrder(log,
                  {"audio_create_buffer_sound: no buffer sound id is free",
                   "audio_create_play_queue: no play queue id is free", "audio_create_stream : no stream id is free"});
    Audio_FreeRuntimeSounds();
    Buffer_Delete(buffer);
}

TEST(AudioRecording, NothingUntilATenthOfASecondThenAnEventWithItsBuffer)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    HostCapture_SetTestDevice(true);
    const int32_t count = Audio_GetRecorderCount();
    ASSERT_GE(count, 1);
    const int32_t device = count - 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_GetRecorderInfo(count), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no longer attached"), std::string::npos);
    const std::map<std::string, std::string> info = MapValues(Audio_GetRecorderInfo(device));
    EXPECT_EQ(info.at("name"), "Test Capture");
    EXPECT_EQ(info.at("sample_rate"), "16000");
    const int32_t recorder = Audio_StartRecording(device);
    ASSERT_GE(recorder, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_StartRecording(device), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("already recording"), std::string::npos);
    std::vector<int16_t> samples(1600, 1234);
    HostCapture_TestFeed(samples.data(), 1600);
    Ticks(1);
    EXPECT_TRUE(Events().empty()) << "exactly 0.1 s is not yet delivered";
    HostCapture_TestFeed(samples.data(), 10);
    Ticks(1);
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, 73);
    EXPECT_EQ(events[0].values.at("data_len"), "3220");
    EXPECT_EQ(events[0].values.at("channel_index"), std::to_string(recorder));
    EXPECT_EQ(Buffer_GetFromIndex(events[0].buffer), nullptr) << "the event's buffer is deleted after it";
    EXPECT_EQ(Audio_StopRecording(recorder), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_StopRecording(recorder), -1);
    testing::internal::GetCapturedStdout();
    HostCapture_SetTestDevice(false);
}

// The end of a game (a restart) stops its recordings, as it stops its voices: the restarted game is handed no
// audio it did not ask for and can record from the device again, where the recording went on into it with its
// events and the restarted game's audio_start_recording of that device was refused as already recording.
TEST(AudioRecording, TheEndOfAGameStopsItsRecordings)
{
    CAudioGame game(Empty());
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    HostCapture_SetTestDevice(true);
    const int32_t device = Audio_GetRecorderCount() - 1;
    ASSERT_GE(device, 0);
    ASSERT_EQ(Audio_StartRecording(device), 0);
    testing::internal::CaptureStdout();
    Run_EndGame();
    testing::internal::GetCapturedStdout();
    std::vector<int16_t> samples(2000, 99);
    HostCapture_TestFeed(samples.data(), int32_t(samples.size()));
    Ticks(1);
    EXPECT_TRUE(Events().empty()) << "no recording goes on into the next game";
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_StopRecording(0), -1);
    const int32_t again = Audio_StartRecording(device);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(again, 0) << out;
    EXPECT_EQ(Audio_StopRecording(again), 0);
    HostCapture_SetTestDevice(false);
}
