// Ogg Vorbis decoding: whole decodes into one buffer, and the four stream threads that feed the pool's
// sources two 64 KiB buffers at a time. The main thread only posts commands and reads in-use marks.
#include "Files/Sound/Audio_Ogg.h"

#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
std::vector<COggThread*> s_StreamThreads;
int32_t s_ChannelsPerThread = 0;
int32_t s_SourceCount = 0;

int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The memory callbacks read the compressed bytes the channel took when it opened its stream.
size_t MemoryRead(void* ptr, size_t size, size_t count, void* datasource)
{
    auto* channel = static_cast<SOggChannel*>(datasource);
    if (size == 0) return 0;
    const uint64_t left = channel->m_ByteCount - channel->m_ReadPosition;
    uint64_t want = uint64_t(size) * count;
    if (want > left) want = left;
    // A sound whose group is not loaded has no bytes at all.
    if (want == 0) return 0;
    std::memcpy(ptr, channel->m_pBytes + channel->m_ReadPosition, want);
    channel->m_ReadPosition += uint32_t(want);
    return size_t(want / size);
}

int MemorySeek(void* datasource, ogg_int64_t offset, int whence)
{
    auto* channel = static_cast<SOggChannel*>(datasource);
    int64_t position;
    switch (whence)
    {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = int64_t(channel->m_ReadPosition) + offset; break;
    case SEEK_END: position = int64_t(channel->m_ByteCount) - offset; break;
    default: return -1;
    }
    if (position < 0) return -1;
    if (position > int64_t(channel->m_ByteCount))
    {
        channel->m_ReadPosition = channel->m_ByteCount;
        return -1;
    }
    channel->m_ReadPosition = uint32_t(position);
    return 0;
}

int MemoryClose(void*)
{
    return 0;
}

long MemoryTell(void* datasource)
{
    return long(static_cast<SOggChannel*>(datasource)->m_ReadPosition);
}

const ov_callbacks MEMORY_CALLBACKS = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};

ALenum Format16(int32_t channels)
{
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

void UnqueueAll(uint32_t source)
{
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

uint32_t StreamThreadMain(Thread* thread);
} // namespace

int32_t g_AudioDebugSyncGroup = -1;

// --- Channels ---------------------------------------------------------------------------------------------

SOggChannel::SOggChannel(COggThread* owner, uint32_t source, int32_t voiceIndex)
    : m_Source(source), m_VoiceIndex(voiceIndex), m_pOwner(owner)
{
    std::memset(&m_File, 0, sizeof m_File);
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, m_Buffers);
    Audio_CheckError("SOggChannel alGenBuffers");
    m_BuffersMade = true;
    m_pMemory = static_cast<uint8_t*>(std::calloc(2, OGG_HALF_BYTES));
}

SOggChannel::~SOggChannel()
{
    Close();
    if (m_BuffersMade) alDeleteBuffers(2, m_Buffers);
    std::free(m_pMemory);
}

bool SOggChannel::Open(CAudioSound* sound)
{
    Close();
    if (sound == nullptr) return false;
    if (sound->m_Streamed)
    {
        const char* path = sound->m_pResolvedPath != nullptr ? sound->m_pResolvedPath : "";
        // Only a plain file: a pipe put in the stream's place would hold the decoder thread for ever; and in the
        // save area not through a link, as when the stream was made.
        FILE* file = Host_OpenRegularFile(path, nullptr, sound->m_PathInSaveArea);
        if (file == nullptr)
        {
            m_pOwner->Log("Could not open Ogg file %s\n", path);
            return false;
        }
        const int result = ov_open(file, &m_File, nullptr, 0);
        if (result < 0)
        {
            std::fclose(file);
            m_pOwner->Log("ov_open error %d\n", result);
            return false;
        }
    }
    else
    {
        m_pBytes = sound->m_pCompressed;
        m_ByteCount = m_pBytes != nullptr ? sound->m_CompressedLength : 0;
        m_ReadPosition = 0;
        const int result = ov_open_callbacks(this, &m_File, nullptr, 0, MEMORY_CALLBACKS);
        if (result < 0)
        {
            m_pOwner->Log("ov_open_callbacks error %d\n", result);
            return false;
        }
    }
    m_FileOpen = true;
    vorbis_info* info = ov_info(&m_File, -1);
    m_StreamChannels = info != nullptr && info->channels > 0 ? info->channels : 1;
    m_StreamRate = info != nullptr ? int32_t(info->rate) : 0;
    m_TotalSamples = ov_pcm_total(&m_File, -1);
    if (m_TotalSamples < 0) m_TotalSamples = 0;
    // Only mono and stereo reach OpenAL as 16-bit formats; a stream of more channels is refused.
    if (m_StreamChannels > 2 || m_StreamRate <= 0)
    {
        m_pOwner->Log("unsupported Ogg stream: %d channels at %d Hz\n", m_StreamChannels, m_StreamRate);
        Close();
        return false;
    }
    return true;
}

void SOggChannel::Close()
{
    if (m_FileOpen) ov_clear(&m_File);
    m_FileOpen = false;
}

namespace
{
// The channel count of the link the next read decodes from: the link the position lies in, or the next one
// when it stands at the end of a link. A stream of one link, or one that cannot tell, answers its current link.
int32_t NextLinkChannels(OggVorbis_File* file, int64_t* framesLeft)
{
    *framesLeft = -1;
    const long links = ov_streams(file);
    int32_t link = -1;
    if (links > 1)
    {
        const int64_t at = ov_pcm_tell(file);
        int64_t end = 0;
        for (long i = 0; i < links && at >= 0; ++i)
        {
            const int64_t length = ov_pcm_total(file, int(i));
            if (length < 0) break;
            end += length;
            if (at < end)
            {
                link = int32_t(i);
                *framesLeft = end - at;
                break;
            }
        }
    }
    const vorbis_info* info = ov_info(file, link);
    return info != nullptr && info->channels > 0 ? info->channels : 0;
}

// Where a link of a chained stream has another channel count than the stream opened with, its frames are
// brought to the opening layout: mono is doubled, and of more channels the front left and right are taken
// (averaged for mono) by the order the format gives them.
void ToLayout(const int16_t* in, int32_t inChannels, int16_t* out, int32_t outChannels, int64_t frames)
{
    const int32_t right = inChannels == 1 ? 0 : (inChannels == 2 || inChannels == 4 ? 1 : 2);
    for (int64_t f = 0; f < frames; ++f)
    {
        const int16_t* frame = in + f * inChannels;
        if (outChannels == 1)
            out[f] = int16_t((int32_t(frame[0]) + frame[right]) / 2);
        else
        {
            const int16_t left = frame[0], r = frame[right];
            out[2 * f] = left;
            out[2 * f + 1] = r;
        }
    }
}
// One decoder read of at most room bytes, in the layout of outChannels; the byte count, or the decoder's error.
long ReadInLayout(OggVorbis_File* file, char* out, int32_t room, int32_t outChannels, std::vector<int16_t>& scratch)
{
    int bitstream = 0;
    int64_t framesLeft = -1;
    const int32_t linkChannels = NextLinkChannels(file, &framesLeft);
    if (linkChannels == 0 || linkChannels == outChannels) return ov_read(file, out, room, &bitstream);
    // Read no further than this link and no more frames than the room holds in the wanted layout.
    int64_t frames = std::min<int64_t>(room / (2 * outChannels), 4096);
    if (framesLeft > 0 && framesLeft < frames) frames = framesLeft;
    if (frames <= 0) return 0;
    scratch.resize(size_t(frames * linkChannels));
    const long n = ov_read(file, reinterpret_cast<char*>(scratch.data()), int(frames * linkChannels * 2), &bitstream);
    if (n <= 0) return n;
    const vorbis_info* read = ov_info(file, bitstream);
    const int32_t readChannels = read != nullptr && read->channels > 0 ? read->channels : linkChannels;
    const int64_t readFrames = std::min<int64_t>(n / (2 * readChannels), frames);
    ToLayout(scratch.data(), readChannels, reinterpret_cast<int16_t*>(out), outChannels, readFrames);
    return long(readFrames * 2 * outChannels);
}
} // namespace

int32_t SOggChannel::Decode(bool loop)
{
    if (!m_FileOpen || m_pMemory == nullptr) return 0;
    char* half = reinterpret_cast<char*>(m_pMemory + m_CurrentHalf * OGG_HALF_BYTES);
    int32_t got = 0;
    // A rewind that yields nothing at once means the stream holds no samples; stop instead of spinning.
    bool emptySinceRewind = false;
    while (got < OGG_HALF_BYTES)
    {
        const long n = ReadInLayout(&m_File, half + got, OGG_HALF_BYTES - got, m_StreamChannels, m_Convert);
        if (n < 0)
        {
            m_pOwner->Log("ov_read error: %d\n", int(n));
            return 0;
        }
        if (n == 0)
        {
            if (!loop || emptySinceRewind) break;
            const int result = ov_raw_seek(&m_File, 0);
            if (result != 0)
            {
                m_pOwner->Log("ov_raw_seek error %d\n", result);
                break;
            }
            emptySinceRewind = true;
            continue;
        }
        emptySinceRewind = false;
        got += int32_t(n);
    }
    return got;
}

int32_t SOggChannel::FillBuffer(uint32_t buffer, bool loop)
{
    const int32_t n = Decode(loop);
    if (n > 0)
        alBufferData(buffer, Format16(m_StreamChannels), m_pMemory + m_CurrentHalf * OGG_HALF_BYTES, n, m_StreamRate);
    m_CurrentHalf ^= 1;
    return n;
}

void SOggChannel::Start(bool loop, int32_t seekMs)
{
    if (!Open(m_pCurrent))
    {
        // Only a play still to come keeps the channel in use: a seek or a pause given meanwhile has nothing
        // left to act on, and would keep the voice from ever being released.
        m_pOwner->m_pLock->Lock();
        if ((m_Command & OGG_CMD_PLAY) == 0) m_InUse = false;
        m_pOwner->m_pLock->Unlock();
        return;
    }
    m_State = loop ? OGG_LOOPING : OGG_PLAYING;
    m_BuffersPlayed = 0;
    alGetError();
    alSourcei(m_Source, AL_BUFFER, 0);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) m_pOwner->Log("AL Error %x detaching buffer", unsigned(error));
    alSourcei(m_Source, AL_LOOPING, AL_FALSE);
    error = alGetError();
    if (error != AL_NO_ERROR) m_pOwner->Log("AL Error %x set looping to false", unsigned(error));
    m_PlayingStart = m_TakenStart;
    if (seekMs > 0 && ov_time_seek(&m_File, seekMs) != 0)
    {
        // Refused (past the end): the stream plays from its start.
        m_PlayingStart = 0.0f;
        KeepStart();
    }
    m_CurrentHalf = 0;
    if (FillBuffer(m_Buffers[0], loop) > 0)
    {
        const int32_t count = FillBuffer(m_Buffers[1], loop) > 0 ? 2 : 1;
        alSourceQueueBuffers(m_Source, count, m_Buffers);
        alSourcePlay(m_Source);
        return;
    }
    Stop();
    m_pOwner->m_pLock->Lock();
    if ((m_Command & OGG_CMD_PLAY) == 0) m_InUse = false;
    m_pOwner->m_pLock->Unlock();
}

void SOggChannel::Service(bool loop)
{
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        ++m_BuffersPlayed;
        if (m_State == OGG_END || FillBuffer(buffer, loop) == 0)
            m_State = OGG_END;
        else
            alSourceQueueBuffers(m_Source, 1, &buffer);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return;
    if (m_State == OGG_END)
    {
        Stop();
        m_pOwner->m_pLock->Lock();
        if ((m_Command & OGG_CMD_PLAY) == 0) m_InUse = false;
        m_pOwner->m_pLock->Unlock();
        return;
    }
    alSourcePlay(m_Source);
}

void SOggChannel::KeepStart()
{
    // Only when no later play or seek has set a start position of its own meanwhile.
    m_pOwner->m_pLock->Lock();
    if ((m_Command & (OGG_CMD_PLAY | OGG_CMD_SEEK)) == 0) m_StartPosition = m_PlayingStart;
    m_pOwner->m_pLock->Unlock();
}

void SOggChannel::Seek(int32_t ms)
{
    if (m_State == OGG_IDLE) return;
    // A time the decoder refuses (at or past the end of the stream) moves nothing: the stream plays on where it
    // was, and its position is again counted from where it started.
    if (ov_time_seek(&m_File, ms) != 0)
    {
        KeepStart();
        return;
    }
    m_PlayingStart = m_TakenStart;
    ALint state = AL_STOPPED;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    const bool paused = state == AL_PAUSED;
    alSourceStop(m_Source);
    UnqueueAll(m_Source);
    m_BuffersPlayed = 0;
    m_CurrentHalf = 0;
    const bool loop = m_State == OGG_LOOPING;
    if (m_State == OGG_END) m_State = OGG_PLAYING;
    if (FillBuffer(m_Buffers[0], loop) == 0)
    {
        Stop();
        m_pOwner->m_pLock->Lock();
        if ((m_Command & OGG_CMD_PLAY) == 0) m_InUse = false;
        m_pOwner->m_pLock->Unlock();
        return;
    }
    const int32_t count = FillBuffer(m_Buffers[1], loop) > 0 ? 2 : 1;
    alSourceQueueBuffers(m_Source, count, m_Buffers);
    alSourcePlay(m_Source);
    if (paused)
    {
        // A resume given while the source stood stopped for the refill found nothing paused to play.
        if (!ResumedSinceTaken()) alSourcePause(m_Source);
    }
    // After the pause: a source that went on playing between the two calls is put back at the new place.
    alSourcei(m_Source, AL_SAMPLE_OFFSET, 0);
}

bool SOggChannel::ResumedSinceTaken()
{
    m_pOwner->m_pLock->Lock();
    const bool resumed = (m_Command & OGG_CMD_RESUME) != 0;
    m_pOwner->m_pLock->Unlock();
    return resumed;
}

void SOggChannel::Stop()
{
    if (m_State == OGG_IDLE) return;
    if (m_Source != 0)
    {
        alSourceStop(m_Source);
        UnqueueAll(m_Source);
    }
    Close();
    m_State = OGG_IDLE;
    m_BuffersPlayed = 0;
}

int32_t SOggChannel::MixBuffer(int16_t* mix, bool loop)
{
    const int32_t n = Decode(loop);
    if (n > 0)
    {
        const float target = m_pCurrent != nullptr ? m_pCurrent->m_Gain.load(std::memory_order_relaxed) : 1.0f;
        m_pOwner->MixInto(mix, reinterpret_cast<const int16_t*>(m_pMemory + m_CurrentHalf * OGG_HALF_BYTES), n,
                          m_LastGain, target);
        m_LastGain = target;
    }
    m_CurrentHalf ^= 1;
    return n;
}

// --- Threads ----------------------------------------------------------------------------------------------

COggThread::COggThread(bool sync) : m_IsSync(sync) {}

COggThread::~COggThread()
{
    Terminate();
}

void COggThread::Log(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    ZV_ASSERT(m_pLock != nullptr, "a stream thread makes its lock before its channels and keeps it while they live");
    m_pLock->Lock();
    const int32_t room = int32_t(sizeof m_Log) - 1 - m_LogLength;
    const int32_t n = int32_t(std::strlen(line));
    const int32_t take = n < room ? n : room;
    if (take > 0)
    {
        std::memcpy(m_Log + m_LogLength, line, size_t(take));
        m_LogLength += take;
        m_Log[m_LogLength] = '\0';
    }
    m_LogPending = true;
    m_pLock->Unlock();
}

void COggThread::FlushLog(int32_t index)
{
    ZV_ASSERT(m_pLock != nullptr, "only a started stream thread or sync group, or a logger given a lock, is flushed");
    m_pLock->Lock();
    if (m_LogPending && m_LogLength > 0) RunnerConsole.Output("(%d): %s", index, m_Log);
    m_LogLength = 0;
    m_Log[0] = '\0';
    m_LogPending = false;
    m_pLock->Unlock();
}

void COggThread::FreeChannels()
{
    m_Channels.clear();
    m_Commands.clear();
}

bool COggThread::Create(int32_t index, int32_t threads, int32_t channels)
{
    m_Index = index;
    m_pLock = std::make_unique<Mutex>("OggMutex");
    for (int32_t j = 0; j < channels; ++j)
    {
        const int32_t sourceIndex = index + j * threads;
        if (sourceIndex < int32_t(g_Audio.sources.size()))
            m_Channels.push_back(
                std::make_unique<SOggChannel>(this, g_Audio.sources[size_t(sourceIndex)], sourceIndex));
        else
            m_Channels.push_back(nullptr);
    }
    m_LogLength = 0;
    m_Log[0] = '\0';
    m_Quit = false;
    m_Commands.assign(m_Channels.size(), 0);
    m_pThread = std::make_unique<Thread>();
    if (!m_pThread->Start(StreamThreadMain, this))
    {
        RunnerConsole.Output("Error %d creating ogg thread\n", m_pThread->m_LastError);
        m_pThread.reset();
        FreeChannels();
        m_pLock.reset();
        return false;
    }
    m_Started = true;
    return true;
}

void COggThread::Terminate()
{
    if (m_pThread != nullptr)
    {
        m_pLock->Lock();
        m_Quit = true;
        m_pLock->Unlock();
        m_pThread->Wait();
        m_pThread.reset();
    }
    FreeChannels();
    if (m_IsSync)
    {
        if (m_GroupSource != 0)
        {
            alSourceStop(m_GroupSource);
            alSourcei(m_GroupSource, AL_BUFFER, 0);
            alDeleteSources(1, &m_GroupSource);
            m_GroupSource = 0;
        }
        if (m_GroupBuffers[0] != 0) alDeleteBuffers(2, m_GroupBuffers);
        m_GroupBuffers[0] = m_GroupBuffers[1] = 0;
        std::free(m_pMix);
        m_pMix = nullptr;
    }
    m_pLock.reset();
    m_Started = false;
}

void COggThread::QueuePlay(int32_t channel, CAudioSound* sound, bool loop, float position, int32_t mask)
{
    SOggChannel* c = m_Channels[size_t(channel)].get();
    if (c == nullptr) return;
    m_pLock->Lock();
    uint8_t command = OGG_CMD_PLAY;
    if (loop) command |= OGG_CMD_LOOP;
    if (position > 0.0f) command |= OGG_CMD_SEEK;
    c->m_Command = command;
    c->m_StartPosition = position > 0.0f ? position : 0.0f;
    c->m_ListenerMask = mask;
    c->m_pPending = sound;
    c->m_InUse = true;
    c->m_BuffersPlayed = 0;
    c->m_StartPending = true;
    m_pLock->Unlock();
}

void COggThread::QueueStop(int32_t channel)
{
    SOggChannel* c = m_Channels[size_t(channel)].get();
    if (c == nullptr) return;
    m_pLock->Lock();
    c->m_Command = OGG_CMD_STOP;
    m_pLock->Unlock();
}

void COggThread::QueueSeek(int32_t channel, float seconds)
{
    SOggChannel* c = m_Channels[size_t(channel)].get();
    if (c == nullptr) return;
    m_pLock->Lock();
    if (c->m_Command != OGG_CMD_STOP)
    {
        c->m_Command |= OGG_CMD_SEEK;
        c->m_StartPending = true;
    }
    c->m_StartPosition = seconds;
    m_pLock->Unlock();
}

bool COggThread::ChannelInUse(int32_t channel)
{
    SOggChannel* c = m_Channels[size_t(channel)].get();
    if (c == nullptr) return false;
    m_pLock->Lock();
    const bool inUse = c->m_InUse;
    m_pLock->Unlock();
    return inUse;
}

int32_t COggAudio::SeekMilliseconds(float seconds)
{
    const double ms = double(seconds) * 1000.0;
    if (!(ms > 0.0)) return 0;
    return ms < 2147483647.0 ? int32_t(ms) : INT32_MAX;
}

namespace
{

uint32_t StreamThreadMain(Thread* thread)
{
    auto* self = static_cast<COggThread*>(thread->m_pData);
    const size_t count = self->m_Channels.size();
    for (;;)
    {
        const int64_t start = NowMicroseconds();
        self->m_pLock->Lock();
        const bool quit = self->m_Quit;
        for (size_t i = 0; i < count; ++i)
        {
            SOggChannel* c = self->m_Channels[i].get();
            if (c == nullptr) continue;
            self->m_Commands[i] = c->m_Command;
            c->m_Command = 0;
            c->m_pCurrent = c->m_pPending;
            c->m_TakenStart = c->m_StartPosition.load();
            c->m_SeekMs = COggAudio::SeekMilliseconds(c->m_TakenStart);
        }
        self->m_pLock->Unlock();
        if (quit) break;
        for (size_t i = 0; i < count; ++i)
        {
            SOggChannel* c = self->m_Channels[i].get();
            if (c == nullptr) continue;
            const uint8_t command = self->m_Commands[i];
            if (command == 0 && c->m_State == OGG_IDLE) continue;
            if (((command & OGG_CMD_PLAY) != 0 || command == OGG_CMD_STOP) && c->m_State != OGG_IDLE) c->Stop();
            if (command == OGG_CMD_STOP)
            {
                self->m_pLock->Lock();
                if ((c->m_Command & OGG_CMD_PLAY) == 0) c->m_InUse = false;
                self->m_pLock->Unlock();
            }
            if ((command & OGG_CMD_PLAY) != 0)
                c->Start((command & OGG_CMD_LOOP) != 0, (command & OGG_CMD_SEEK) != 0 ? c->m_SeekMs : 0);
            else if ((command & OGG_CMD_SEEK) != 0 && command != OGG_CMD_STOP)
                c->Seek(c->m_SeekMs);
            // Done, unless a later play or seek was asked for meanwhile.
            self->m_pLock->Lock();
            if ((c->m_Command & (OGG_CMD_PLAY | OGG_CMD_SEEK)) == 0) c->m_StartPending = false;
            self->m_pLock->Unlock();
            if (c->m_State != OGG_IDLE) c->Service(c->m_State == OGG_LOOPING);
            // A pause asked for while the source could not take it (not started yet, or stopped for a seek or
            // a refill) is kept as a mark, and done here once the source plays again.
            if ((command & OGG_CMD_PAUSE) != 0 && command != OGG_CMD_STOP && c->m_State != OGG_IDLE &&
                !c->ResumedSinceTaken())
            {
                ALint state = AL_STOPPED;
                alGetSourcei(c->m_Source, AL_SOURCE_STATE, &state);
                if (state == AL_PLAYING) alSourcePause(c->m_Source);
            }
        }
        const int64_t sleep = 16 - (NowMicroseconds() - start) / 1000;
        if (sleep > 0) Thread_Sleep(int32_t(sleep));
    }
    for (const auto& c : self->m_Channels)
    {
        if (c == nullptr) continue;
        c->Stop();
        c->m_InUse = false;
    }
    return 0;
}
} // namespace

// --- COggAudio --------------------------------------------------------------------------------------------

int32_t COggAudio::ChannelsPerThread()
{
    return s_ChannelsPerThread;
}

void COggAudio::CreateStreamThreads(int32_t threads, int32_t sources)
{
    s_SourceCount = sources;
    s_ChannelsPerThread = (sources + threads - 1) / threads;
    // Made again when the channel count changes or the engine starts again: the old threads go first.
    for (COggThread* thread : s_StreamThreads)
        delete thread;
    s_StreamThreads.clear();
    for (int32_t k = 0; k < threads; ++k)
        s_StreamThreads.push_back(new COggThread(false));
}

COggThread* COggAudio::GetStreamThread(int32_t source)
{
    if (source < 0 || s_StreamThreads.empty()) return nullptr;
    const int32_t threads = int32_t(s_StreamThreads.size());
    COggThread* thread = s_StreamThreads[size_t(source % threads)];
    if (!thread->m_Started && !thread->Create(source % threads, threads, s_ChannelsPerThread)) return nullptr;
    return thread;
}

int32_t COggAudio::PlaySound(int32_t source, CAudioSound* sound, bool loop, float position, int32_t mask,
                             int32_t syncGroup)
{
    if (sound->m_Streamed && sound->m_pResolvedPath == nullptr)
    {
        RunnerConsole.Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                             sound->m_pFileName != nullptr ? sound->m_pFileName : "");
        return -1;
    }
    if (syncGroup >= 0)
    {
        COggThread* group = GetSyncGroup(syncGroup);
        return group != nullptr ? group->AddToSyncGroup(sound) : -1;
    }
    COggThread* thread = GetStreamThread(source);
    if (thread == nullptr) return -1;
    const int32_t channel = source / int32_t(s_StreamThreads.size());
    thread->QueuePlay(channel, sound, loop, position, mask);
    return channel;
}

void COggAudio::StopChannel(int32_t source)
{
    if (COggThread* thread = GetStreamThread(source)) thread->QueueStop(source / int32_t(s_StreamThreads.size()));
}

void COggAudio::SeekChannel(int32_t source, float seconds)
{
    if (COggThread* thread = GetStreamThread(source))
        thread->QueueSeek(source / int32_t(s_StreamThreads.size()), seconds);
}

void COggAudio::PauseChannel(int32_t source)
{
    COggThread* thread = GetStreamThread(source);
    SOggChannel* channel = FindChannel(source);
    if (thread == nullptr || channel == nullptr) return;
    ALint state = AL_INITIAL;
    alGetSourcei(channel->m_Source, AL_SOURCE_STATE, &state);
    // The pause is the latest wish: a resume given before it no longer keeps the thread from pausing.
    thread->m_pLock->Lock();
    channel->m_Command &= uint8_t(~OGG_CMD_RESUME);
    thread->m_pLock->Unlock();
    if (state == AL_PLAYING)
    {
        alSourcePause(channel->m_Source);
        return;
    }
    if (state == AL_PAUSED) return;
    // Also when the thread has taken the play or seek already and not yet played the source: the mark waits
    // for its next pass. A stop makes the mark moot.
    thread->m_pLock->Lock();
    if (channel->m_InUse && channel->m_Command != OGG_CMD_STOP) channel->m_Command |= OGG_CMD_PAUSE;
    thread->m_pLock->Unlock();
}

void COggAudio::ResumeChannel(int32_t source)
{
    COggThread* thread = GetStreamThread(source);
    SOggChannel* channel = FindChannel(source);
    if (thread == nullptr || channel == nullptr) return;
    ALint state = AL_INITIAL;
    alGetSourcei(channel->m_Source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(channel->m_Source);
    // In any state the resume is marked: the thread may be starting the stream with a pause taken from its
    // command, or refilling a paused stream for a seek, and pauses it once done only when no resume came since.
    thread->m_pLock->Lock();
    channel->m_Command &= uint8_t(~OGG_CMD_PAUSE);
    if (channel->m_InUse && channel->m_Command != OGG_CMD_STOP) channel->m_Command |= OGG_CMD_RESUME;
    thread->m_pLock->Unlock();
}

SOggChannel* COggAudio::FindChannel(int32_t source)
{
    if (source < 0 || s_StreamThreads.empty()) return nullptr;
    const int32_t threads = int32_t(s_StreamThreads.size());
    COggThread* thread = s_StreamThreads[size_t(source % threads)];
    if (!thread->m_Started) return nullptr;
    const size_t channel = size_t(source / threads);
    return channel < thread->m_Channels.size() ? thread->m_Channels[channel].get() : nullptr;
}

void COggAudio::ReadSoundInfo(CAudioSound* sound)
{
    ZV_ASSERT(sound != nullptr, "the information is read of a sound that was found");
    if (sound->m_InfoUnreadable) return;
    if (sound->m_Streamed && sound->m_pResolvedPath == nullptr)
    {
        char tried[1024] = "";
        if (!Audio_ResolvePath(sound, tried, sizeof tried))
        {
            RunnerConsole.Output("can't find file for %s at %s\n",
                                 sound->m_pFileName != nullptr ? sound->m_pFileName : "", tried);
            sound->m_InfoUnreadable = true;
            return;
        }
    }
    // A temporary channel with no source: its log goes to a thread object of its own that is flushed here.
    COggThread logger(false);
    logger.m_pLock = std::make_unique<Mutex>("OggMutex");
    {
        SOggChannel channel(&logger, 0, -1);
        if (channel.Open(sound))
        {
            sound->m_SampleRate = channel.m_StreamRate;
            sound->m_Channels = channel.m_StreamChannels;
            sound->m_TotalSamples = channel.m_TotalSamples;
            sound->m_Length = channel.m_StreamRate > 0 ? float(double(channel.m_TotalSamples) / channel.m_StreamRate)
                                                       : 0.0f;
        }
        else if (sound->m_Streamed)
            // A compressed sound's data comes and goes with its group; a streamed one's file does not.
            sound->m_InfoUnreadable = true;
    }
    logger.FlushLog(-1);
}

void COggAudio::ReleaseFinishedVoices()
{
    for (size_t k = 0; k < s_StreamThreads.size(); ++k)
    {
        COggThread* thread = s_StreamThreads[k];
        if (!thread->m_Started) continue;
        thread->FlushLog(int32_t(k));
        for (size_t j = 0; j < thread->m_Channels.size(); ++j)
        {
            SOggChannel* channel = thread->m_Channels[j].get();
            if (channel == nullptr) break;
            if (channel->m_VoiceIndex >= int32_t(g_Audio.voices.size())) break;
            CAudioVoice* voice = g_Audio.voices[size_t(channel->m_VoiceIndex)];
            if (voice->m_Active && voice->m_Ogg && !thread->ChannelInUse(int32_t(j))) Voice_Release(voice);
        }
    }
}

uint32_t DecompressOgg(CAudioSound* sound)
{
    ZV_ASSERT(sound != nullptr && sound->m_pCompressed != nullptr, "a sound is decoded whole once its bytes are known");
    const char* name = sound->m_pFileName != nullptr ? sound->m_pFileName : "";
    RunnerConsole.Output("Decoding ogg %s ...\n", name);
    COggThread logger(false);
    logger.m_pLock = std::make_unique<Mutex>("OggMutex");
    SOggChannel channel(&logger, 0, -1);
    channel.m_pBytes = sound->m_pCompressed;
    channel.m_ByteCount = sound->m_CompressedLength;
    channel.m_ReadPosition = 0;
    const int result = ov_open_callbacks(&channel, &channel.m_File, nullptr, 0, MEMORY_CALLBACKS);
    if (result < 0)
    {
        RunnerConsole.Output("Error %d opening ogg stream for %s\n", result, name);
        return 0;
    }
    channel.m_FileOpen = true;
    vorbis_info* info = ov_info(&channel.m_File, -1);
    const int32_t channels = info != nullptr ? info->channels : 0;
    const int32_t rate = info != nullptr ? int32_t(info->rate) : 0;
    const int64_t total = ov_pcm_total(&channel.m_File, -1);
    if (channels < 1 || channels > 2 || rate <= 0 || total < 0)
    {
        RunnerConsole.Output("Error %d opening ogg stream for %s\n", -1, name);
        return 0;
    }
    const int64_t size = total * (channels == 1 ? 2 : 4);
    // The decoded size comes from the file's own headers; refuse what no OpenAL buffer can hold.
    char* memory = size > 0 && size <= 0x7FFFFFFF ? static_cast<char*>(std::malloc(size_t(size))) : nullptr;
    if (memory == nullptr)
    {
        RunnerConsole.Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n", int32_t(size), name);
        return 0;
    }
    int64_t got = 0;
    while (got < size)
    {
        const long n = ReadInLayout(&channel.m_File, memory + got, int32_t(size - got > 65536 ? 65536 : size - got),
                                    channels, channel.m_Convert);
        if (n < 0)
        {
            RunnerConsole.Output("ov_read error: %d\n", int(n));
            break;
        }
        if (n == 0) break;
        got += n;
    }
    if (got != size) RunnerConsole.Output("Ogg unexpected decompressed size: %d (expected: %d)\n", int32_t(got), int32_t(size));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, Format16(channels), memory, ALsizei(got), rate);
    Audio_CheckError("DecompressOgg: alBufferData");
    std::free(memory);
    return buffer;
}

namespace
{
bool ChannelsHold(const std::function<bool(const CAudioSound*)>& match)
{
    for (COggThread* thread : s_StreamThreads)
    {
        if (thread == nullptr || !thread->m_Started || thread->m_pLock == nullptr) continue;
        thread->m_pLock->Lock();
        bool held = false;
        for (const auto& c : thread->m_Channels)
            if (c != nullptr && c->m_InUse && (match(c->m_pCurrent) || match(c->m_pPending))) held = true;
        thread->m_pLock->Unlock();
        if (held) return true;
    }
    return SyncGroups_Hold(match);
}
} // namespace

bool COggAudio::HoldsSound(const CAudioSound* sound)
{
    return sound != nullptr &&
           (ChannelsHold([sound](const CAudioSound* s) { return s == sound; }) || SyncGroups_List(sound));
}

bool COggAudio::HoldsGroup(int32_t group)
{
    // A channel keeps the address of the last sound it took until it takes the next, and that may be a stream
    // destroyed since: only the addresses are compared, with those of the group's assets, which live for the run.
    return ChannelsHold(
        [group](const CAudioSound* s)
        {
            if (s == nullptr) return false;
            for (const CAudioSound* asset : g_Audio.assets)
                if (asset == s) return asset->m_Group == group;
            return false;
        });
}

void COggAudio::Shutdown()
{
    for (COggThread* thread : s_StreamThreads)
        delete thread;
    s_StreamThreads.clear();
    SyncGroups_DestroyAll();
}
