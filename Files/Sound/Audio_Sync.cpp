// Sync groups: one thread per group decodes every member, mixes them with a gain ramp into one 16-bit
// stream and plays it on the group's own source, so members stay aligned to the group's position.
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
std::vector<COggThread*> s_SyncGroups;

int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr float SILENT_GAIN = 0.01f;

void StartChannels(COggThread* group, int32_t n)
{
    int16_t* mix = reinterpret_cast<int16_t*>(group->m_pMix);
    for (int32_t i = 0; i < n; ++i)
    {
        SOggChannel* c = group->m_Channels[size_t(i)].get();
        if (c == nullptr) continue;
        if (c->m_pCurrent == nullptr)
        {
            c->Close();
            continue;
        }
        c->m_LastGain = c->m_pCurrent->m_Gain.load(std::memory_order_relaxed);
        if (!c->Open(c->m_pCurrent)) continue;
        c->m_State = OGG_LOOPING;
        c->m_BuffersPlayed = 0;
        c->m_CurrentHalf = 0;
        if (c->m_LastGain < SILENT_GAIN)
        {
            std::memset(c->m_pMemory, 0, OGG_HALF_BYTES);
            continue;
        }
        // A group that does not loop plays a member once: a member shorter than a buffer is not repeated in it.
        if (c->MixBuffer(mix, group->m_Loop) == 0)
        {
            c->Close();
            c->m_State = OGG_IDLE;
            group->m_pLock->Lock();
            c->m_InUse = false;
            group->m_pLock->Unlock();
        }
    }
}

uint32_t SyncThreadMain(Thread* thread)
{
    auto* self = static_cast<COggThread*>(thread->m_pData);
    const size_t count = self->m_Channels.size();
    int16_t* halves[2] = {reinterpret_cast<int16_t*>(self->m_pMix),
                          reinterpret_cast<int16_t*>(self->m_pMix + OGG_HALF_BYTES)};
    const ALenum formats[2] = {AL_FORMAT_MONO16, AL_FORMAT_STEREO16};
    for (;;)
    {
        const int64_t start = NowMicroseconds();
        self->m_pLock->Lock();
        const bool quit = self->m_Quit;
        const bool play = self->m_PlayRequest, stop = self->m_StopRequest;
        const bool pause = self->m_PauseRequest, resume = self->m_ResumeRequest;
        self->m_PlayRequest = self->m_StopRequest = self->m_PauseRequest = self->m_ResumeRequest = false;
        if (play) self->m_Decoding = true;
        if (stop) self->m_Decoding = false;
        std::vector<bool> pending(count, false);
        for (size_t i = 0; i < count; ++i)
        {
            SOggChannel* c = self->m_Channels[i].get();
            self->m_Commands[i] = c->m_Command;
            c->m_Command = 0;
            pending[i] = c->m_pPending != nullptr;
        }
        self->m_pLock->Unlock();
        if (quit)
        {
            alSourceStop(self->m_GroupSource);
            for (const auto& c : self->m_Channels)
            {
                c->Close();
                c->m_State = OGG_IDLE;
                c->m_InUse = false;
            }
            break;
        }
        ALint state = AL_INITIAL;
        alGetSourcei(self->m_GroupSource, AL_SOURCE_STATE, &state);
        const ALenum format = formats[self->m_GroupChannels == 1 ? 0 : 1];
        if (play)
        {
            alSourceStop(self->m_GroupSource);
            alSourcei(self->m_GroupSource, AL_BUFFER, 0);
            std::memset(self->m_pMix, 0, 2 * OGG_HALF_BYTES);
            self->m_FramesWritten = 0;
            int32_t n = 0;
            self->m_pLock->Lock();
            for (size_t i = 0; i < count; ++i)
            {
                if (!pending[i]) continue;
                n = int32_t(i) + 1;
                SOggChannel* c = self->m_Channels[i].get();
                c->m_pCurrent = c->m_Readable ? c->m_pPending : nullptr;
            }
            self->m_pLock->Unlock();
            self->m_MixCount = n;
            StartChannels(self, n);
            // Every member shares the first member's layout and rate, but a member that could not be opened
            // holds none: the group takes them from the first one whose stream is open.
            SOggChannel* first = self->m_Channels[0].get();
            for (int32_t i = 0; i < n; ++i)
                if (self->m_Channels[size_t(i)]->m_FileOpen)
                {
                    first = self->m_Channels[size_t(i)].get();
                    break;
                }
            self->m_GroupChannels = first->m_StreamChannels == 1 ? 1 : 2;
            self->m_GroupRate = first->m_StreamRate > 0 ? first->m_StreamRate : 44100;
            const ALenum playFormat = formats[self->m_GroupChannels == 1 ? 0 : 1];
            alBufferData(self->m_GroupBuffers[0], playFormat, halves[0], OGG_HALF_BYTES, self->m_GroupRate);
            self->m_FramesPerBuffer = OGG_HALF_BYTES / (2 * self->m_GroupChannels);
            self->m_FramesWritten = self->m_FramesPerBuffer;
            self->m_MixHalf = 1;
            self->MixChannels();
            alBufferData(self->m_GroupBuffers[1], playFormat, halves[1], OGG_HALF_BYTES, self->m_GroupRate);
            self->m_FramesWritten = 2 * int64_t(self->m_FramesPerBuffer);
            self->m_pLock->Lock();
            alSourceQueueBuffers(self->m_GroupSource, 2, self->m_GroupBuffers);
            self->m_SyncPosition = 0;
            self->m_pLock->Unlock();
            alSourcef(self->m_GroupSource, AL_GAIN, 1.0f);
            alSourcePlay(self->m_GroupSource);
            self->m_MixHalf = 0;
            state = AL_PLAYING;
        }
        else if (stop)
        {
            // The group stands where it was heard: the frames before the queue's head and the head's own.
            self->m_pLock->Lock();
            ALint offset = 0;
            alGetSourcei(self->m_GroupSource, AL_SAMPLE_OFFSET, &offset);
            self->m_SyncPosition = self->m_SyncPosition.load() + offset;
            alSourceStop(self->m_GroupSource);
            alSourcei(self->m_GroupSource, AL_BUFFER, 0);
            self->m_pLock->Unlock();
            self->m_MixCount = 0;
            state = AL_STOPPED;
        }
        auto refill = [&]()
        {
            ALint processed = 0;
            alGetSourcei(self->m_GroupSource, AL_BUFFERS_PROCESSED, &processed);
            while (processed-- > 0)
            {
                ALuint buffer = 0;
                // The buffer leaves the queue's head and its frames join those before it, at once for a reader.
                self->m_pLock->Lock();
                alSourceUnqueueBuffers(self->m_GroupSource, 1, &buffer);
                self->m_SyncPosition = self->m_SyncPosition.load() + self->m_FramesPerBuffer;
                self->m_pLock->Unlock();
                std::memset(halves[self->m_MixHalf], 0, OGG_HALF_BYTES);
                self->MixChannels();
                alBufferData(buffer, format, halves[self->m_MixHalf], OGG_HALF_BYTES, self->m_GroupRate);
                self->m_MixHalf ^= 1;
                self->m_FramesWritten = self->m_FramesWritten.load() + self->m_FramesPerBuffer;
                alSourceQueueBuffers(self->m_GroupSource, 1, &buffer);
            }
        };
        if (!play && !stop && self->m_MixCount > 0 && state == AL_STOPPED)
        {
            refill();
            alSourcePlay(self->m_GroupSource);
            ++self->m_Fails;
        }
        else if (state == AL_PLAYING && !play)
            refill();
        // The state read at the top of the pass is stale once a dry source was restarted above.
        alGetSourcei(self->m_GroupSource, AL_SOURCE_STATE, &state);
        if (pause && state == AL_PLAYING) alSourcePause(self->m_GroupSource);
        if (resume)
        {
            alGetSourcei(self->m_GroupSource, AL_SOURCE_STATE, &state);
            if (state == AL_PAUSED) alSourcePlay(self->m_GroupSource);
        }
        const int64_t sleep = 16 - (NowMicroseconds() - start) / 1000;
        if (sleep > 0) Thread_Sleep(int32_t(sleep));
    }
    return 0;
}
} // namespace

namespace
{
// Four samples at a time in the compiler's generic vectors: the mix runs on the group's thread for every
// member every 16 ms, and a scalar float conversion per sample cost twice a plain add while gains ramp.
using I16x4 = int16_t __attribute__((vector_size(8)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));

constexpr int32_t kMixLimit = 32767;

I32x4 Clamp(I32x4 v)
{
    const I32x4 hi = I32x4{} + kMixLimit, lo = I32x4{} - kMixLimit;
    const I32x4 over = v > hi, under = v < lo;
    v = (v & ~over) | (hi & over);
    return (v & ~under) | (lo & under);
}

I16x4 Load4(const int16_t* p)
{
    I16x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store4(int16_t* p, I32x4 v)
{
    const I16x4 narrow = __builtin_convertvector(v, I16x4);
    std::memcpy(p, &narrow, sizeof narrow);
}
} // namespace

void COggThread::MixInto(int16_t* mix, const int16_t* input, int32_t bytes, float g0, float g1)
{
    const int32_t n = bytes / 2;
    if (n <= 0) return;
    const int32_t whole = n & ~3;
    // A game may set any gain at once: bound it so that every product converts to an integer safely.
    auto bound = [](float g) { return g >= 0.0f ? std::min(g, 1024.0f) : 0.0f; };
    g0 = bound(g0);
    g1 = bound(g1);
    if (g0 == 1.0f && g1 == 1.0f)
    {
        // A member at full gain that has not changed adds its samples as they are: the common case.
        for (int32_t i = 0; i < whole; i += 4)
            Store4(mix + i, Clamp(__builtin_convertvector(Load4(input + i), I32x4) +
                                  __builtin_convertvector(Load4(mix + i), I32x4)));
        for (int32_t i = whole; i < n; ++i)
            mix[i] = int16_t(std::clamp(int32_t(input[i]) + int32_t(mix[i]), -kMixLimit, kMixLimit));
        return;
    }
    // The gain is computed from the index rather than accumulated, so no rounding drifts along the ramp.
    const float step = (g1 - g0) / float(n);
    const F32x4 lanes = {0.0f, 1.0f, 2.0f, 3.0f};
    for (int32_t i = 0; i < whole; i += 4)
    {
        const F32x4 g = g0 + (float(i) + lanes) * step;
        const F32x4 value = g * __builtin_convertvector(Load4(input + i), F32x4) +
                            __builtin_convertvector(Load4(mix + i), F32x4);
        Store4(mix + i, Clamp(__builtin_convertvector(value, I32x4)));
    }
    for (int32_t i = whole; i < n; ++i)
    {
        const float g = g0 + float(i) * step;
        const int32_t value = int32_t(g * float(input[i]) + float(mix[i]));
        mix[i] = int16_t(std::clamp(value, -kMixLimit, kMixLimit));
    }
}

void COggThread::MixChannels()
{
    int16_t* half = reinterpret_cast<int16_t*>(m_pMix + m_MixHalf * OGG_HALF_BYTES);
    for (int32_t i = 0; i < m_MixCount; ++i)
    {
        SOggChannel* c = m_Channels[size_t(i)].get();
        if (c == nullptr || c->m_pCurrent == nullptr || !c->m_FileOpen) continue;
        if (c->m_pCurrent->m_Gain.load(std::memory_order_relaxed) < SILENT_GAIN || !c->m_InUse) continue;
        ++c->m_BuffersPlayed;
        const int64_t written = m_FramesWritten.load();
        if (!m_Loop && c->m_TotalSamples > 0 && written >= c->m_TotalSamples)
            // In a group that does not loop the member ended with the group's pass over its length: the
            // position within its own length would start it again, mid-way, in every later buffer.
            c->m_State = OGG_END;
        else
        {
            // A looping group places each member at its position within the member's own length, so short
            // members repeat.
            if (c->m_TotalSamples > 0)
            {
                const int64_t target = m_Loop ? written % c->m_TotalSamples : written;
                if (ov_pcm_tell(&c->m_File) != target) ov_pcm_seek(&c->m_File, target);
            }
            if (c->MixBuffer(half, m_Loop) == 0) c->m_State = OGG_END;
        }
        if (c->m_State == OGG_END)
        {
            c->Close();
            c->m_State = OGG_IDLE;
            c->m_BuffersPlayed = 0;
            m_pLock->Lock();
            c->m_InUse = false;
            m_pLock->Unlock();
        }
    }
}

bool COggThread::CreateSyncKind(int32_t channels)
{
    m_pLock = std::make_unique<Mutex>("OggMutex");
    for (int32_t j = 0; j < channels; ++j)
        m_Channels.push_back(std::make_unique<SOggChannel>(this, 0, -1));
    m_pMix = static_cast<uint8_t*>(std::calloc(2, OGG_HALF_BYTES));
    alGenSources(1, &m_GroupSource);
    alSourcef(m_GroupSource, AL_GAIN, 0.0f);
    alSourcei(m_GroupSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alGenBuffers(2, m_GroupBuffers);
    m_MixHalf = 0;
    m_Commands.assign(m_Channels.size(), 0);
    m_pThread = std::make_unique<Thread>();
    if (!m_pThread->Start(SyncThreadMain, this))
    {
        RunnerConsole.Output("Error %d creating ogg thread\n", m_pThread->m_LastError);
        m_pThread.reset();
        FreeChannels();
        return false;
    }
    m_Started = true;
    return true;
}

int32_t COggThread::AddToSyncGroup(CAudioSound* sound)
{
    ZV_ASSERT(m_pLock != nullptr, "a sync group makes its lock when it is created and keeps it until it is destroyed");
    m_pLock->Lock();
    const int32_t members = m_SoundsInGroup;
    if (members >= int32_t(m_Channels.size()))
    {
        m_pLock->Unlock();
        RunnerConsole.Output("Too many sounds added to sync group, not adding this one.\n");
        return members;
    }
    SOggChannel* c = m_Channels[size_t(members)].get();
    c->m_Command = OGG_CMD_PLAY;
    c->m_pPending = sound;
    c->m_InUse = true;
    c->m_BuffersPlayed = 0;
    ++m_SoundsInGroup;
    m_pLock->Unlock();
    return members;
}

int32_t COggAudio::CreateSyncGroup(bool loop)
{
    auto* group = new COggThread(true);
    group->m_Loop = loop;
    size_t slot = 0;
    while (slot < s_SyncGroups.size() && s_SyncGroups[slot] != nullptr)
        ++slot;
    if (slot == s_SyncGroups.size()) s_SyncGroups.resize(s_SyncGroups.size() + 8, nullptr);
    s_SyncGroups[slot] = group;
    group->m_ListIndex = int32_t(slot);
    group->CreateSyncKind(COggAudio::ChannelsPerThread() > 0 ? COggAudio::ChannelsPerThread() : 32);
    return int32_t(slot);
}

void COggAudio::DestroySyncGroup(int32_t id)
{
    COggThread* group = GetSyncGroup(id);
    if (group == nullptr) return;
    if (group->m_pThread != nullptr)
    {
        group->m_pLock->Lock();
        group->m_Quit = true;
        group->m_pLock->Unlock();
        group->m_pThread->Wait();
    }
    group->FlushLog(id);
    delete group;
    s_SyncGroups[size_t(id)] = nullptr;
    if (g_AudioDebugSyncGroup == id) g_AudioDebugSyncGroup = -1;
}

void SyncGroups_DestroyAll()
{
    for (size_t i = 0; i < s_SyncGroups.size(); ++i)
        COggAudio::DestroySyncGroup(int32_t(i));
    s_SyncGroups.clear();
}

bool SyncGroups_Hold(const std::function<bool(const CAudioSound*)>& match)
{
    for (COggThread* group : s_SyncGroups)
    {
        if (group == nullptr || group->m_pLock == nullptr) continue;
        group->m_pLock->Lock();
        bool held = false;
        if (group->m_Decoding || group->m_PlayRequest)
            for (const auto& c : group->m_Channels)
                if (c != nullptr && (match(c->m_pCurrent) || match(c->m_pPending))) held = true;
        group->m_pLock->Unlock();
        if (held) return true;
    }
    return false;
}

bool SyncGroups_List(const CAudioSound* sound)
{
    for (COggThread* group : s_SyncGroups)
    {
        if (group == nullptr || group->m_pLock == nullptr) continue;
        group->m_pLock->Lock();
        bool listed = false;
        for (const auto& c : group->m_Channels)
            if (c != nullptr && (c->m_pCurrent == sound || c->m_pPending == sound)) listed = true;
        group->m_pLock->Unlock();
        if (listed) return true;
    }
    return false;
}

COggThread* COggAudio::GetSyncGroup(int32_t id)
{
    if (id < 0 || id >= int32_t(s_SyncGroups.size())) return nullptr;
    return s_SyncGroups[size_t(id)];
}

int32_t Audio_CreateSyncGroup(bool loop)
{
    if (!Audio_Running()) return -1;
    const int32_t id = COggAudio::CreateSyncGroup(loop);
    Audio_CheckError("Audio_CreateSyncGroup");
    return id;
}

void Audio_DestroySyncGroup(int32_t id)
{
    if (!Audio_Running()) return;
    COggAudio::DestroySyncGroup(id);
}

int32_t Audio_PlayInSyncGroup(int32_t id, int32_t soundId)
{
    if (!Audio_Running()) return -1;
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr)
    {
        RunnerConsole.Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->IsStreamedOrCompressed())
    {
        RunnerConsole.Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!CAudioGroupTable::IsLoaded(sound->m_Group))
    {
        RunnerConsole.Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->m_Group);
        return -1;
    }
    if (sound->m_Streamed && sound->m_pResolvedPath == nullptr) Audio_ResolvePath(sound, nullptr, 0);
    COggThread* group = COggAudio::GetSyncGroup(id);
    if (group == nullptr) return -1;
    // The group mixes every member as 16-bit samples of member 0's layout and rate, without resampling:
    // a member that differs would play at the wrong speed or garble the mix, so it is refused.
    if (sound->m_SampleRate == 0) COggAudio::ReadSoundInfo(sound);
    group->m_pLock->Lock();
    CAudioSound* first = group->m_SoundsInGroup > 0 ? group->m_Channels[0]->m_pPending : nullptr;
    group->m_pLock->Unlock();
    if (first != nullptr && (first->m_Channels != sound->m_Channels || first->m_SampleRate != sound->m_SampleRate))
    {
        RunnerConsole.Output("Error: sync group members must share channels and sample rate (%d/%d Hz against %d/%d Hz)\n",
                             sound->m_Channels, sound->m_SampleRate, first->m_Channels, first->m_SampleRate);
        return -1;
    }
    return COggAudio::PlaySound(-1, sound, false, 0.0f, g_AudioDefaultListenerMask, id);
}

namespace
{
template <typename Action> void WithGroup(int32_t id, Action action)
{
    if (!Audio_Running()) return;
    COggThread* group = COggAudio::GetSyncGroup(id);
    if (group == nullptr) return;
    ZV_ASSERT(group->m_pLock != nullptr,
              "a sync group makes its lock when it is created and keeps it until it is destroyed");
    group->m_pLock->Lock();
    action(group);
    group->m_pLock->Unlock();
}
} // namespace

void Audio_StartSyncGroup(int32_t id)
{
    WithGroup(id,
              [](COggThread* g)
              {
                  if (g->m_SoundsInGroup < 1) return;
                  g->m_PlayRequest = true;
                  g->m_StopRequest = false;
                  // A pause or resume asked before the start is overtaken by it: the group starts playing.
                  g->m_PauseRequest = g->m_ResumeRequest = false;
                  g->m_Playing = true;
                  // A new start reopens every member from its beginning, but none whose audio group is not loaded
                  // now: its loader may be writing the member's record, and that member stays out of this play.
                  for (int32_t i = 0; i < g->m_SoundsInGroup; ++i)
                  {
                      SOggChannel* c = g->m_Channels[size_t(i)].get();
                      c->m_InUse = true;
                      c->m_Readable = c->m_pPending != nullptr && CAudioGroupTable::IsLoaded(c->m_pPending->m_Group);
                  }
              });
}

void Audio_StopSyncGroup(int32_t id)
{
    WithGroup(id,
              [](COggThread* g)
              {
                  g->m_StopRequest = true;
                  g->m_PlayRequest = false;
                  g->m_Playing = false;
              });
}

void Audio_PauseSyncGroup(int32_t id)
{
    // The later of a pause and a resume asked in one pass of the thread is the one taken.
    WithGroup(id,
              [](COggThread* g)
              {
                  g->m_PauseRequest = true;
                  g->m_ResumeRequest = false;
              });
}

void Audio_ResumeSyncGroup(int32_t id)
{
    WithGroup(id,
              [](COggThread* g)
              {
                  g->m_ResumeRequest = true;
                  g->m_PauseRequest = false;
              });
}

float Audio_GetSyncGroupTrackPos(int32_t id)
{
    COggThread* group = COggAudio::GetSyncGroup(id);
    if (group == nullptr) return -1.0f;
    group->m_pLock->Lock();
    CAudioSound* first = group->m_SoundsInGroup > 0 ? group->m_Channels[0]->m_pPending : nullptr;
    group->m_pLock->Unlock();
    int32_t rate = 44100;
    if (first != nullptr)
    {
        if (first->m_SampleRate == 0) COggAudio::ReadSoundInfo(first);
        if (first->m_SampleRate > 0) rate = first->m_SampleRate;
    }
    // The sample offset counts from the head of the source's queue, and the sync position holds the frames
    // played before it: read together, as the thread moves a buffer off the head.
    group->m_pLock->Lock();
    ALint offset = 0;
    alGetSourcei(group->m_GroupSource, AL_SAMPLE_OFFSET, &offset);
    const int64_t before = group->m_SyncPosition.load();
    group->m_pLock->Unlock();
    return float(double(before + offset) / rate);
}

bool Audio_SyncGroupIsPlaying(int32_t id)
{
    if (!Audio_Running()) return false;
    COggThread* group = COggAudio::GetSyncGroup(id);
    return group != nullptr && group->m_Playing;
}
