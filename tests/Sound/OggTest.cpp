// Ogg Vorbis: stream information, whole decodes, the stream channels' decoding (loops without a gap) and
// the stream threads' commands as voices see them.
#include "AudioFixture.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/ZVError.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Mutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace AudioFixture;

namespace
{
struct Decoded
{
    int32_t channels = 0, rate = 0;
    int64_t total = 0;
    std::vector<uint8_t> pcm;
};

size_t Read(void* ptr, size_t size, size_t count, void* source)
{
    auto* cursor = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(source);
    const size_t n = std::min(size * count, cursor->first->size() - cursor->second);
    std::memcpy(ptr, cursor->first->data() + cursor->second, n);
    cursor->second += n;
    return n / size;
}

// The reference: the decoder run over the whole file by the test itself.
Decoded DecodeAll(const std::vector<uint8_t>& bytes)
{
    Decoded d;
    std::pair<const std::vector<uint8_t>*, size_t> cursor{&bytes, 0};
    OggVorbis_File file;
    ov_callbacks callbacks = {Read, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) < 0) return d;
    d.channels = ov_info(&file, -1)->channels;
    d.rate = int32_t(ov_info(&file, -1)->rate);
    char chunk[4096];
    int bitstream = 0;
    long n;
    while ((n = ov_read(&file, chunk, sizeof chunk, &bitstream)) > 0)
        d.pcm.insert(d.pcm.end(), chunk, chunk + n);
    ov_clear(&file);
    // Read without seeking, the decoder cannot tell the total: count what it gave.
    d.total = int64_t(d.pcm.size()) / (2 * d.channels);
    return d;
}

GameSpec OggGame(bool wholeToo = true)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_mono", 102, 0), Sound("snd_stereo", 102, 1), Sound("snd_corrupt", 102, 2),
                   Sound("snd_whole", 103, 1)};
    std::vector<uint8_t> corrupt = ReadFile(StereoOgaPath());
    for (size_t i = 0; i < corrupt.size(); i += 7)
        corrupt[i] ^= 0x5A;
    spec.audio = {ReadFile(MonoOgaPath()), ReadFile(StereoOgaPath()), corrupt};
    return spec;
}

// Ticks until the voice is released, for at most the given time.
bool WaitReleased(int32_t voiceId, int32_t milliseconds)
{
    for (int32_t waited = 0; waited < milliseconds; waited += 10)
    {
        Ticks(1);
        if (Audio_FindVoice(voiceId) == nullptr) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits until the stream thread of this source has ended the pass it is in: a stop queued for an idle channel of
// the same thread is taken only at the start of its next pass.
void WaitForThePassToEnd(COggThread* thread, int32_t source)
{
    SOggChannel* idle = COggAudio::FindChannel(source + OGG_STREAM_THREADS);
    if (idle == nullptr) return;
    thread->QueueStop((source + OGG_STREAM_THREADS) / OGG_STREAM_THREADS);
    for (int i = 0; i < 6000; ++i)
    {
        thread->m_pLock->Lock();
        const bool taken = idle->m_Command == 0;
        thread->m_pLock->Unlock();
        if (taken) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
} // namespace

TEST(AudioOgg, InformationAndWholeDecodesMatchTheFiles)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    for (int32_t id : {0, 1})
    {
        const Decoded d = DecodeAll(ReadFile(id == 0 ? MonoOgaPath() : StereoOgaPath()));
        CAudioSound* s = Audio_GetSound(id);
        EXPECT_NEAR(Audio_GetLength(id), double(d.total) / d.rate, 1e-4) << id;
        EXPECT_EQ(s->m_Channels, d.channels) << id;
        EXPECT_EQ(s->m_SampleRate, d.rate) << id;
        EXPECT_EQ(s->m_TotalSamples, d.total) << id;
    }
    EXPECT_EQ(Audio_GetSound(0)->m_Channels, 1);
    EXPECT_EQ(Audio_GetSound(0)->m_SampleRate, 48000);
    EXPECT_EQ(Audio_GetSound(1)->m_SampleRate, 44100);
    const Decoded stereo = DecodeAll(ReadFile(StereoOgaPath()));
    ALint size = 0;
    alGetBufferi(Audio_GetSound(3)->m_ALBuffer, AL_SIZE, &size);
    EXPECT_EQ(size, int32_t(stereo.pcm.size())) << "the whole decode is one buffer of every sample";
    EXPECT_NEAR(Audio_GetLength(3), double(stereo.total) / stereo.rate, 1e-4);
}

TEST(AudioOgg, ChannelDecodesTheStreamAndLoopsWithoutAGap)
{
    if (StereoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const Decoded d = DecodeAll(ReadFile(StereoOgaPath()));
    ASSERT_LT(d.pcm.size(), size_t(OGG_HALF_BYTES)) << "the clip must be shorter than one half";
    COggThread owner(false);
    owner.m_pLock = std::make_unique<Mutex>("OggMutex");
    SOggChannel channel(&owner, 0, -1);
    ASSERT_TRUE(channel.Open(Audio_GetSound(1)));
    const int32_t once = channel.Decode(false);
    EXPECT_EQ(once, int32_t(d.pcm.size()));
    EXPECT_EQ(0, std::memcmp(channel.m_pMemory, d.pcm.data(), d.pcm.size()));
    ASSERT_TRUE(channel.Open(Audio_GetSound(1)));
    const int32_t looped = channel.Decode(true);
    ASSERT_EQ(looped, OGG_HALF_BYTES) << "a looping channel fills the whole half";
    for (size_t at = 0; at < size_t(looped); at += d.pcm.size())
    {
        const size_t n = std::min(d.pcm.size(), size_t(looped) - at);
        ASSERT_EQ(0, std::memcmp(channel.m_pMemory + at, d.pcm.data(), n)) << "at byte " << at;
    }
}

TEST(AudioOgg, FinishedAndBrokenStreamsFreeTheirVoices)
{
    if (StereoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t played = Audio_PlaySimpleSound(1, 0, false);
    EXPECT_TRUE(Audio_IsPlaying(played));
    EXPECT_TRUE(WaitReleased(played, 30000)) << "a 0.14 s stream ends and its voice is released";
    testing::internal::CaptureStdout();
    const int32_t broken = Audio_PlaySimpleSound(2, 0, false);
    const bool released = WaitReleased(broken, 30000);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(released);
    EXPECT_NE(log.find("error"), std::string::npos) << log;
    const int32_t looping = Audio_PlaySimpleSound(1, 0, true);
    EXPECT_FALSE(WaitReleased(looping, 400)) << "a looping stream plays on past its end";
    Audio_StopSound(looping);
    EXPECT_TRUE(WaitReleased(looping, 30000));
}

TEST(AudioOgg, PlayAndStopInOnePassNeverStart)
{
    if (StereoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    COggThread* thread = COggAudio::GetStreamThread(0);
    ASSERT_NE(thread, nullptr);
    thread->m_pLock->Lock();
    const int32_t id = Audio_PlaySimpleSound(1, 0, true);
    CAudioVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    Voice_Stop(voice, true);
    thread->m_pLock->Unlock();
    for (int i = 0; i < 6000 && voice->m_Active; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Ticks(1);
    }
    EXPECT_FALSE(voice->m_Active);
    ALint queued = -1;
    alGetSourcei(Voice_Source(voice), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(COggAudio::FindChannel(voice->m_SourceIndex)->m_State, OGG_IDLE);
}

// A pause asked for before the stream thread has started the stream, or while it starts it, is kept: the
// stream starts paused and a resume plays it. The test holds the thread's lock so that the pause reaches
// the play command before the thread takes it.
TEST(AudioOgg, APauseBeforeTheStreamStartsKeepsItPaused)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    COggThread* thread = COggAudio::GetStreamThread(0);
    ASSERT_NE(thread, nullptr);
    thread->m_pLock->Lock();
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    Audio_PauseSound(id);
    thread->m_pLock->Unlock();
    SOggChannel* channel = COggAudio::FindChannel(Audio_FindVoice(id)->m_SourceIndex);
    ASSERT_NE(channel, nullptr);
    // The stream has started once its buffers are queued; the pause follows in the same pass.
    for (int i = 0; i < 6000; ++i)
    {
        ALint queued = 0;
        alGetSourcei(Voice_Source(Audio_FindVoice(id)), AL_BUFFERS_QUEUED, &queued);
        if (queued > 0 && SourceState(id) != AL_INITIAL && SourceState(id) != AL_PLAYING) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(SourceState(id), AL_PAUSED);
    EXPECT_TRUE(Audio_IsPaused(id));
    Audio_ResumeSound(id);
    EXPECT_EQ(SourceState(id), AL_PLAYING);
    Audio_StopSound(id);
    EXPECT_TRUE(WaitReleased(id, 30000));
}

TEST(AudioOgg, SeekingAPausedStreamKeepsItPaused)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    for (int i = 0; i < 6000 && SourceState(id) != AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(SourceState(id), AL_PLAYING);
    Audio_PauseSound(id);
    Audio_SetTrackPos(id, 0.75f);
    // The seek stops, refills and pauses the source again in the stream thread's pass that takes it. A stop
    // for an idle channel of the same thread, queued once the seek was taken, is taken at the start of the
    // next pass: by then the seek is done, and the source is not caught halfway through it.
    const int32_t source = Audio_FindVoice(id)->m_SourceIndex;
    COggThread* thread = COggAudio::GetStreamThread(source);
    SOggChannel* channel = COggAudio::FindChannel(source);
    SOggChannel* idle = COggAudio::FindChannel(source + OGG_STREAM_THREADS);
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->m_State, OGG_IDLE);
    auto waitTaken = [thread](SOggChannel* c)
    {
        for (int i = 0; i < 6000; ++i)
        {
            thread->m_pLock->Lock();
            const bool taken = c->m_Command == 0;
            thread->m_pLock->Unlock();
            if (taken) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    ASSERT_TRUE(waitTaken(channel));
    thread->QueueStop((source + OGG_STREAM_THREADS) / OGG_STREAM_THREADS);
    ASSERT_TRUE(waitTaken(idle));
    EXPECT_EQ(SourceState(id), AL_PAUSED);
    EXPECT_TRUE(Audio_IsPaused(id));
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.75, 0.02);
}

TEST(AudioOgg, SourceFiveIsThreadOneChannelOne)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    SOggChannel* channel = COggAudio::FindChannel(5);
    EXPECT_EQ(channel, nullptr) << "no thread has started yet";
    COggThread* thread = COggAudio::GetStreamThread(5);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->m_Index, 1);
    EXPECT_EQ(COggAudio::FindChannel(5), thread->m_Channels[1].get());
    EXPECT_EQ(thread->m_Channels[1]->m_VoiceIndex, 5);
}

TEST(AudioOggDeathTest, AFatalErrorStopsTheStreamThreadsBeforeTheProcessEnds)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_HeadlessNoDialogs = true;
            CAudioGame game(OggGame());
            if (!game.loaded) _exit(3);
            const int32_t id = Audio_PlaySimpleSound(0, 0, true);
            if (id < 0 || COggAudio::GetStreamThread(0) == nullptr) _exit(4);
            // Runs after the fatal path's own work, at the exit itself: no stream channel may be left.
            std::atexit([] { _exit(COggAudio::FindChannel(0) == nullptr ? 1 : 5); });
            ZVError("broken");
        },
        ::testing::ExitedWithCode(1), "");
}

// A position far past the end of a stream, beyond what the decoder's milliseconds hold, is handed to the
// decoder at their end; the stream goes on answering and stops as any other. (The thread takes the seek and,
// the decoder refusing it, goes back to where it played: what it took is read from the conversion itself.)
TEST(AudioOgg, SeekingFarPastTheEnd)
{
    const std::pair<float, int32_t> conversions[] = {{1.5f, 1500},        {0.0f, 0},          {-1.0f, 0},
                                                     {NAN, 0},            {1e9f, INT32_MAX},  {3e38f, INT32_MAX},
                                                     {INFINITY, INT32_MAX}};
    for (const auto& [seconds, ms] : conversions)
        EXPECT_EQ(COggAudio::SeekMilliseconds(seconds), ms) << seconds;
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    for (const float seconds : {1e9f, 3e38f})
    {
        SCOPED_TRACE(seconds);
        const int32_t id = Audio_PlaySimpleSound(0, 0, true);
        for (int i = 0; i < 6000 && SourceState(id) != AL_PLAYING; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(SourceState(id), AL_PLAYING);
        Audio_SetTrackPos(id, seconds);
        SOggChannel* channel = COggAudio::FindChannel(Audio_FindVoice(id)->m_SourceIndex);
        COggThread* thread = COggAudio::GetStreamThread(Audio_FindVoice(id)->m_SourceIndex);
        bool taken = false;
        for (int i = 0; i < 6000 && !taken; ++i)
        {
            thread->m_pLock->Lock();
            taken = channel->m_Command == 0;
            thread->m_pLock->Unlock();
            if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(taken) << "the stream's thread takes the seek";
        Audio_StopSound(id);
        EXPECT_TRUE(WaitReleased(id, 30000));
    }
}

// A chained stream whose second link has another channel count: its samples reach the buffers in the layout
// the stream opened with (mono is doubled into stereo, stereo is averaged into mono), never the link's own.
TEST(AudioOgg, ALinkOfAnotherChannelCountIsDecodedInTheOpeningLayout)
{
    if (MonoOgaPath().empty() || StereoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const std::vector<uint8_t> mono = ReadFile(MonoOgaPath()), stereo = ReadFile(StereoOgaPath());
    const Decoded m = DecodeAll(mono), s = DecodeAll(stereo);
    ASSERT_EQ(m.channels, 1);
    ASSERT_EQ(s.channels, 2);
    auto samples = [](const Decoded& d)
    {
        std::vector<int16_t> out(d.pcm.size() / 2);
        std::memcpy(out.data(), d.pcm.data(), out.size() * 2);
        return out;
    };
    const std::vector<int16_t> ms = samples(m), ss = samples(s);
    for (const bool monoFirst : {false, true})
    {
        std::vector<uint8_t> chain = monoFirst ? mono : stereo;
        const std::vector<uint8_t>& second = monoFirst ? stereo : mono;
        chain.insert(chain.end(), second.begin(), second.end());
        // What the half must hold: the first link as it is, then the second in the first link's layout.
        std::vector<int16_t> expected = monoFirst ? ms : ss;
        if (monoFirst)
            for (size_t i = 0; i + 1 < ss.size(); i += 2)
                expected.push_back(int16_t((int32_t(ss[i]) + ss[i + 1]) / 2));
        else
            for (int16_t v : ms)
                expected.insert(expected.end(), {v, v});
        CAudioSound sound;
        sound.m_Compressed = true;
        sound.m_pCompressed = chain.data();
        sound.m_CompressedLength = uint32_t(chain.size());
        COggThread owner(false);
        owner.m_pLock = std::make_unique<Mutex>("OggMutex");
        SOggChannel channel(&owner, 0, -1);
        ASSERT_TRUE(channel.Open(&sound)) << monoFirst;
        ASSERT_EQ(ov_streams(&channel.m_File), 2) << "the two files make one chained stream";
        std::vector<int16_t> got;
        for (int32_t n; (n = channel.Decode(false)) > 0;)
        {
            ASSERT_EQ(n % (2 * channel.m_StreamChannels), 0) << "whole frames only, first link mono " << monoFirst;
            got.insert(got.end(), reinterpret_cast<const int16_t*>(channel.m_pMemory + channel.m_CurrentHalf * OGG_HALF_BYTES),
                       reinterpret_cast<const int16_t*>(channel.m_pMemory + channel.m_CurrentHalf * OGG_HALF_BYTES) + n / 2);
            channel.m_CurrentHalf ^= 1;
        }
        ASSERT_EQ(got.size(), expected.size()) << "first link mono " << monoFirst;
        EXPECT_TRUE(got == expected) << "first link mono " << monoFirst;
        // A whole decode fills its buffer with the same samples.
        testing::internal::CaptureStdout();
        const uint32_t buffer = DecompressOgg(&sound);
        const std::string log = testing::internal::GetCapturedStdout();
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(size, int32_t(expected.size() * 2)) << "first link mono " << monoFirst;
        EXPECT_EQ(log.find("unexpected"), std::string::npos) << log;
        alDeleteBuffers(1, &buffer);
    }
}

// A seek the decoder refuses, to a time at or past the end of the stream, moves nothing: the stream plays on
// where it was and its position goes on from there, a number inside its length, whatever the time asked for.
TEST(AudioOgg, ASeekPastTheEndLeavesTheStreamWhereItPlays)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const float length = Audio_GetLength(0);
    // Sought so far before its thread has started it, the stream starts from its beginning and counts from there.
    COggThread* first = COggAudio::GetStreamThread(0);
    ASSERT_NE(first, nullptr);
    first->m_pLock->Lock();
    const int32_t early = Audio_PlaySimpleSound(0, 0, true);
    Audio_SetTrackPos(early, 100.0f);
    first->m_pLock->Unlock();
    ASSERT_EQ(Audio_FindVoice(early)->m_SourceIndex % OGG_STREAM_THREADS, 0);
    for (int i = 0; i < 6000 && SourceState(early) != AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(SourceState(early), AL_PLAYING);
    EXPECT_LT(Audio_GetTrackPos(early), 0.3f);
    Audio_StopSound(early);
    EXPECT_TRUE(WaitReleased(early, 30000));
    for (const float seconds : {100.0f, 3e38f, INFINITY})
    {
        SCOPED_TRACE(seconds);
        const int32_t id = Audio_PlaySimpleSound(0, 0, true);
        for (int i = 0; i < 6000 && SourceState(id) != AL_PLAYING; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(SourceState(id), AL_PLAYING);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int32_t source = Audio_FindVoice(id)->m_SourceIndex;
        SOggChannel* channel = COggAudio::FindChannel(source);
        COggThread* thread = COggAudio::GetStreamThread(source);
        const auto before = std::chrono::steady_clock::now();
        const float at = Audio_GetTrackPos(id);
        Audio_SetTrackPos(id, seconds);
        bool taken = false;
        for (int i = 0; i < 6000 && !taken; ++i)
        {
            thread->m_pLock->Lock();
            taken = channel->m_Command == 0;
            thread->m_pLock->Unlock();
            if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more pass of the thread, so that whatever the seek did is done.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const float now = Audio_GetTrackPos(id);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        EXPECT_EQ(SourceState(id), AL_PLAYING);
        ASSERT_TRUE(now >= 0.0f && now <= length) << now;
        // How far the position is from where playing on would have brought it, round the loop.
        const double off = std::fmod(now - at - elapsed + 2 * length, length);
        EXPECT_LT(std::min(off, length - off), 0.2) << "from " << at << " to " << now;
        Audio_StopSound(id);
        EXPECT_TRUE(WaitReleased(id, 30000));
    }
}

// A paused stream is sought, and resumed while its thread has stopped the source to refill it from the new
// place: the resume is kept, and the stream plays on from there, where the thread paused it again as it was
// before the seek.
TEST(AudioOgg, AResumeWhileASeekRefillsTheStreamIsKept)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    for (int i = 0; i < 6000 && SourceState(id) != AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(SourceState(id), AL_PLAYING);
    const int32_t source = Audio_FindVoice(id)->m_SourceIndex;
    COggThread* thread = COggAudio::GetStreamThread(source);
    SOggChannel* idle = COggAudio::FindChannel(source + OGG_STREAM_THREADS);
    ASSERT_NE(idle, nullptr);
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt)
    {
        Audio_PauseSound(id);
        ASSERT_EQ(SourceState(id), AL_PAUSED);
        Audio_SetTrackPos(id, 0.25f + 0.05f * float(attempt % 10));
        // The source stands stopped only while the thread refills it for the seek.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (!caught && std::chrono::steady_clock::now() < until)
            if (SourceState(id) == AL_STOPPED)
            {
                Audio_ResumeSound(id);
                caught = true;
            }
        // A stop for an idle channel of the same thread is taken once the pass that did the seek is over.
        WaitForThePassToEnd(thread, source);
        if (!caught) Audio_ResumeSound(id);
    }
    // The moment is a race the test cannot force: a machine that never showed it has nothing to check.
    if (!caught) GTEST_SKIP() << "the thread's refill was never seen with the source stopped";
    EXPECT_EQ(SourceState(id), AL_PLAYING);
    EXPECT_FALSE(Audio_IsPaused(id));
    Audio_StopSound(id);
    EXPECT_TRUE(WaitReleased(id, 30000));
}

// A stream paused before its thread started it, and resumed while the thread starts it: the resume is kept.
TEST(AudioOgg, AResumeWhileAPausedStreamStartsIsKept)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    // Whichever source the voice takes, its thread waits until the pause has reached the play command.
    std::vector<COggThread*> threads;
    for (int32_t k = 0; k < OGG_STREAM_THREADS; ++k)
    {
        threads.push_back(COggAudio::GetStreamThread(k));
        ASSERT_NE(threads.back(), nullptr);
    }
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt)
    {
        for (COggThread* t : threads)
            t->m_pLock->Lock();
        const int32_t id = Audio_PlaySimpleSound(0, 0, true);
        Audio_PauseSound(id);
        for (COggThread* t : threads)
            t->m_pLock->Unlock();
        const int32_t source = Audio_FindVoice(id)->m_SourceIndex;
        COggThread* thread = COggAudio::GetStreamThread(source);
        SOggChannel* channel = COggAudio::FindChannel(source);
        // Resumed as soon as the thread has taken the play, before its pass is over.
        for (int i = 0; i < 600000; ++i)
        {
            thread->m_pLock->Lock();
            const bool taken = channel->m_Command == 0;
            thread->m_pLock->Unlock();
            if (!taken) continue;
            caught = SourceState(id) != AL_PAUSED;
            Audio_ResumeSound(id);
            break;
        }
        WaitForThePassToEnd(thread, source);
        if (caught)
        {
            EXPECT_EQ(SourceState(id), AL_PLAYING);
            EXPECT_FALSE(Audio_IsPaused(id));
        }
        Audio_StopSound(id);
        EXPECT_TRUE(WaitReleased(id, 30000));
    }
    if (!caught) GTEST_SKIP() << "the thread's start was never seen before its pass ended";
}

// A streamed voice sought, or started from a sound's start position on a source whose last stream still plays,
// stands at the place asked for until its thread is there: the buffers it counts and its source's offset are
// still those of the place before, and were added to the new place. The test holds the stream thread's lock so
// that it cannot take the seek or the play.
TEST(AudioOgg, APlaceAskedForIsThePositionUntilTheThreadIsThere)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(OggGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    ASSERT_GT(id, AUDIO_VOICE_BASE);
    for (int i = 0; i < 6000 && Audio_GetTrackPos(id) < 0.8f; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(Audio_GetTrackPos(id), 0.8f);
    const int32_t source = Audio_FindVoice(id)->m_SourceIndex;
    COggThread* thread = COggAudio::GetStreamThread(source);
    thread->m_pLock->Lock();
    Audio_SetTrackPos(id, 0.2f);
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.2f, 1e-4) << "sought";
    Audio_StopSound(id);
    Ticks(3); // the gentle stop is done: the stop waits for the thread, the source plays on silent
    Audio_SetTrackPos(0, 0.5f);
    const int32_t next = Audio_PlaySimpleSound(0, 0, true);
    ASSERT_GT(next, AUDIO_VOICE_BASE);
    ASSERT_EQ(Audio_FindVoice(next)->m_SourceIndex, source) << "the new voice takes the stopped stream's source";
    EXPECT_NEAR(Audio_GetTrackPos(next), 0.5f, 1e-4) << "started";
    thread->m_pLock->Unlock();
    for (int i = 0; i < 6000 && SourceState(next) != AL_PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const float later = Audio_GetTrackPos(next);
    EXPECT_GT(later, 0.55f);
    EXPECT_LT(later, 1.2f);
    Audio_StopSound(next);
    EXPECT_TRUE(WaitReleased(next, 30000));
}
