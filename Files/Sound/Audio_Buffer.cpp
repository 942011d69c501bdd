// Buffer sounds, play queues, streams from files, and recording from capture devices.
#include "Files/Sound/Audio_Buffer.h"

#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Support/DS_Map.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct CAudioRecorder
{
    int32_t m_SampleRate = 16000;
    int32_t m_Format = AL_FORMAT_MONO16;
    char* m_pDeviceName = nullptr;
    bool m_Recording = false;
    HostCaptureDevice* m_pDevice = nullptr;
};

std::vector<CAudioRecorder*> s_Recorders;
std::vector<std::string> s_DeviceNames;

constexpr int32_t FORMAT_U8 = 1;
constexpr int32_t FORMAT_S16 = 4;

ALenum ALFormat(int32_t format, int32_t channels)
{
    const bool stereo = channels == 1;
    if (format == FORMAT_U8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Buffer sounds, play queues and streams each have the 100,000 ids from their base to the next kind's.
constexpr size_t SOUND_SLOTS = size_t(AUDIO_QUEUE_BASE - AUDIO_BUFFER_SOUND_BASE);

// The first empty slot, else a new one; the limit when every slot below it is taken, as a slot past it would
// give an id of the next kind's range.
template <typename T> size_t TakeSlot(std::vector<T*>& table, size_t growth, size_t limit = SIZE_MAX)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == nullptr) return i;
    const size_t slot = table.size();
    if (slot >= limit) return limit;
    table.resize(std::min(slot + growth, limit), nullptr);
    return slot;
}

void StopVoicesOf(int32_t id)
{
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_SoundId == id) Voice_Stop(voice, true);
}

char* CopyText(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}
} // namespace

int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels)
{
    if (format != FORMAT_U8 && format != FORMAT_S16)
    {
        Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_GetFromIndex(bufferId);
    if (buffer == nullptr)
    {
        RunnerConsole.Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferId);
        return -1;
    }
    if (buffer->m_Size <= 0)
    {
        RunnerConsole.Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    if (rate < 1000) rate = 1000;
    if (rate > 48000) rate = 48000;
    if (channels < 0 || channels > 2)
    {
        Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (offset < 0) offset = 0;
    // A negative length or an offset at or past the end names no bytes of the buffer; the sum is taken in
    // 64 bits so that it cannot wrap past the check.
    if (length < 0 || offset >= buffer->m_Size || int64_t(offset) + int64_t(length) > int64_t(buffer->m_Size))
    {
        RunnerConsole.Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                             offset, length);
        return -1;
    }
    const int32_t requested = length;
    if (length == 0) length = buffer->m_Size - offset;
    const int32_t frameBytes = (format == FORMAT_U8 ? 1 : 2) * (channels == 1 ? 2 : 1);
    length -= length % frameBytes;
    // Not one whole sample frame: an empty OpenAL buffer, which queued on a play queue would fix the queue to
    // no format and have every later piece refused.
    if (length == 0)
    {
        RunnerConsole.Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                             offset, requested);
        return -1;
    }
    const size_t slot = TakeSlot(g_Audio.bufferSounds, 16, SOUND_SLOTS);
    if (slot == SOUND_SLOTS)
    {
        RunnerConsole.Output("audio_create_buffer_sound: no buffer sound id is free\n");
        return -1;
    }
    auto* sound = new CAudioSound();
    g_Audio.bufferSounds[slot] = sound;
    Audio_CheckError("Audio_CreateBufferSound(1)");
    ALuint alBuffer = 0;
    alGenBuffers(1, &alBuffer);
    alBufferData(alBuffer, ALFormat(format, channels), buffer->m_pData + offset, length, rate);
    Audio_CheckError("Audio_CreateBufferSound(2)");
    sound->m_ALBuffer = alBuffer;
    sound->m_Channels = channels == 1 ? 2 : 1;
    sound->m_SampleRate = rate;
    sound->m_Length = float(double(length / frameBytes) / rate);
    sound->m_SourceBuffer = bufferId;
    sound->m_SourceBufferHandle = Buffer_Handle(bufferId);
    ++buffer->m_UseCount;
    return AUDIO_BUFFER_SOUND_BASE + int32_t(slot);
}

namespace
{
int32_t FreeBufferSound(int32_t id, bool byQueue)
{
    if (id < AUDIO_BUFFER_SOUND_BASE || id >= AUDIO_QUEUE_BASE) return 0;
    const int32_t slot = id - AUDIO_BUFFER_SOUND_BASE;
    if (slot >= int32_t(g_Audio.bufferSounds.size())) return 0;
    CAudioSound* sound = g_Audio.bufferSounds[size_t(slot)];
    if (sound == nullptr) return 0;
    // The id the game frees may be one it kept past an earlier free, whose slot a queued piece has taken since:
    // the device keeps a queued buffer, so the piece would be lost to its queue's report and its buffer never
    // deleted.
    if (sound->m_QueuedPiece && !byQueue) return 0;
    StopVoicesOf(id);
    if (IBuffer* buffer = Buffer_GetFromHandle(sound->m_SourceBufferHandle))
        if (buffer->m_UseCount > 0) --buffer->m_UseCount;
    delete sound;
    g_Audio.bufferSounds[size_t(slot)] = nullptr;
    return 1;
}
} // namespace

int32_t Audio_FreeBufferSound(int32_t id)
{
    return FreeBufferSound(id, false);
}

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels)
{
    if (channels < 0 || channels > 2)
    {
        Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (rate < 1000) rate = 1000;
    if (format != FORMAT_U8 && format != FORMAT_S16)
    {
        Error_Show("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const size_t slot = TakeSlot(g_Audio.queues, 1, SOUND_SLOTS);
    if (slot == SOUND_SLOTS)
    {
        RunnerConsole.Output("audio_create_play_queue: no play queue id is free\n");
        return -1;
    }
    auto* queue = new CAudioSound();
    g_Audio.queues[slot] = queue;
    queue->m_ALBuffer = 0;
    queue->m_Length = 0.0f;
    queue->m_SampleRate = rate > 48000 ? 48000 : rate;
    queue->m_QueueFormat = format;
    queue->m_QueueChannels = channels;
    queue->m_IsPlayQueue = true;
    const int32_t id = AUDIO_QUEUE_BASE + int32_t(slot);
    RunnerConsole.Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length)
{
    if (!Audio_Running()) return -1;
    CAudioSound* queue = Audio_IsQueueId(queueId) ? Audio_GetSound(queueId) : nullptr;
    if (queue == nullptr)
    {
        RunnerConsole.Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    const int32_t pieceId = Audio_CreateBufferSound(bufferId, queue->m_QueueFormat, queue->m_SampleRate, offset, length,
                                                    queue->m_QueueChannels);
    CAudioSound* piece = Audio_GetSound(pieceId);
    if (pieceId < 0 || piece == nullptr)
    {
        RunnerConsole.Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", pieceId);
        return -1;
    }
    // A queue that played out gives its voice back to the pool; once another sound has taken that voice,
    // the queue needs a voice of its own again.
    if (queue->m_pQueueVoice != nullptr && queue->m_pQueueVoice->m_SoundId != queueId) queue->m_pQueueVoice = nullptr;
    if (queue->m_pQueueVoice == nullptr)
    {
        CAudioVoice* voice = Voice_Allocate(queueId, 10.0f);
        if (voice == nullptr)
        {
            Audio_FreeBufferSound(pieceId);
            return -1;
        }
        Voice_Begin(voice, queueId, false, 10.0f);
        voice->m_ListenerMask = g_AudioDefaultListenerMask;
        // The voice may last have played a stream: it is stopped as a queue's, through its source.
        voice->m_Ogg = false;
        voice->m_Stopped = false;
        const uint32_t source = Voice_Source(voice);
        alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
        alSourcef(source, AL_GAIN, queue->m_Gain);
        alSourcef(source, AL_PITCH, queue->m_Pitch);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSource3f(source, AL_VELOCITY, 0, 0, 0);
        queue->m_pQueueVoice = voice;
    }
    const uint32_t source = Voice_Source(queue->m_pQueueVoice);
    // A stopped source counts every buffer on it as played, one queued after the stop too: a queue that ran
    // dry, or a voice that last stopped with another sound, would report the new piece as played at the next
    // tick without playing it. What did play is handed back now, and the rewound source keeps the new piece
    // until the queue is played again.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED)
    {
        Voice_DrainQueue(queue->m_pQueueVoice, queueId, false);
        alSourceRewind(source);
    }
    if (piece->m_ALBuffer != 0)
    {
        ALuint buffer = piece->m_ALBuffer;
        alSourceQueueBuffers(source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            RunnerConsole.Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        else
            piece->m_QueuedPiece = true;
        alSourcei(source, AL_LOOPING, AL_FALSE);
    }
    if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return queue->m_pQueueVoice->m_VoiceId;
}

namespace
{
// Unqueues one played piece: frees its buffer sound and tells the game which buffer it came from.
void TakePiece(CAudioVoice* voice, int32_t queueId, uint32_t source, bool shutdown)
{
    ALuint alBuffer = 0;
    alSourceUnqueueBuffers(source, 1, &alBuffer);
    int32_t sourceBuffer = -1;
    for (size_t i = 0; i < g_Audio.bufferSounds.size(); ++i)
    {
        CAudioSound* piece = g_Audio.bufferSounds[i];
        if (piece == nullptr || piece->m_ALBuffer != alBuffer) continue;
        // A buffer the runner deleted meanwhile (a recording's, after its event) is none the game can be told
        // of: its id may name a buffer made since, which a game deleting each played piece's buffer would lose.
        if (Buffer_GetFromHandle(piece->m_SourceBufferHandle) != nullptr) sourceBuffer = piece->m_SourceBuffer;
        FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + int32_t(i), true);
        break;
    }
    if (!Audio_IsQueueId(voice->m_SoundId)) return;
    const int32_t map = CreateDsMapFromPairs(3, "queue_id", double(queueId), nullptr, "buffer_id", double(sourceBuffer),
                                             nullptr, "queue_shutdown", shutdown ? 1.0 : 0.0, nullptr);
    Async_PostMapEvent(map, AUDIO_EVENT_PLAYBACK);
}
} // namespace

void Voice_DrainQueue(CAudioVoice* voice, int32_t queueId, bool shutdown)
{
    ZV_ASSERT(voice != nullptr, "a queue is drained through a voice of the pool");
    const uint32_t source = Voice_Source(voice);
    if (source == 0) return;
    if (shutdown && Audio_IsQueueId(voice->m_SoundId))
    {
        // A queue that never started counts none of its pieces as played, and letting go of its voice would
        // drop them unreported with their buffers still in use: playing and stopping it hands each one back.
        ALint state = AL_INITIAL, queued = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_INITIAL && queued > 0)
        {
            alSourcePlay(source);
            alSourceStop(source);
        }
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0)
        TakePiece(voice, queueId, source, shutdown);
}

void Audio_DrainQueues()
{
    for (size_t i = 0; i < g_Audio.queues.size(); ++i)
    {
        if (g_Audio.queues[i] == nullptr) continue;
        const int32_t id = AUDIO_QUEUE_BASE + int32_t(i);
        if (CAudioVoice* voice = Audio_FindQueueVoice(id)) Voice_DrainQueue(voice, id, false);
    }
}

int32_t Audio_FreePlayQueue(int32_t queueId)
{
    if (!Audio_IsQueueId(queueId)) return 0;
    const int32_t slot = queueId - AUDIO_QUEUE_BASE;
    if (slot >= int32_t(g_Audio.queues.size())) return 0;
    CAudioSound* queue = g_Audio.queues[size_t(slot)];
    if (queue == nullptr) return 0;
    // A voice that another sound has taken since is not the queue's to stop.
    CAudioVoice* voice = queue->m_pQueueVoice;
    if (voice != nullptr && voice->m_SoundId == queueId)
    {
        const uint32_t source = Voice_Source(voice);
        // Playing and stopping marks every queued piece as processed, so each is handed back.
        alSourcePlay(source);
        alSourceStop(source);
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0)
            TakePiece(voice, queueId, source, true);
        Voice_Stop(voice, true);
        voice->m_SoundId = -1;
    }
    delete queue;
    g_Audio.queues[size_t(slot)] = nullptr;
    return 1;
}

int32_t Audio_CreateStream(const char* fileName)
{
    if (fileName == nullptr) fileName = "";
    // As long as the paths the existence tests map: a shorter one would leave a found file without a name.
    char path[LOADSAVE_PATH_SIZE] = "";
    if (LoadSave_SaveFileExists(fileName))
        LoadSave_SaveFileName(path, sizeof path, fileName);
    else if (LoadSave_BundleFileExists(fileName))
        LoadSave_BundleFileName(path, sizeof path, fileName);
    if (path[0] == 0)
    {
        RunnerConsole.Output("audio_create_stream : could not file file '%s'\n", fileName);
        return -1;
    }
    const size_t slot = TakeSlot(g_Audio.streams, 1, SOUND_SLOTS);
    if (slot == SOUND_SLOTS)
    {
        RunnerConsole.Output("audio_create_stream : no stream id is free\n");
        return -1;
    }
    auto* stream = new CAudioSound();
    g_Audio.streams[slot] = stream;
    stream->m_ALBuffer = 0;
    stream->m_Length = 0.0f;
    stream->m_Streamed = true;
    stream->m_Compressed = true;
    stream->m_pFileName = CopyText(path);
    stream->m_pResolvedPath = CopyText(path);
    // Opened later as the existence test opened it.
    stream->m_PathInSaveArea = LoadSave_IsInSaveArea(path);
    const int32_t id = AUDIO_STREAM_BASE + int32_t(slot);
    RunnerConsole.Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id)
{
    if (!Audio_IsStreamId(id))
    {
        RunnerConsole.Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    const int32_t slot = id - AUDIO_STREAM_BASE;
    if (slot >= int32_t(g_Audio.streams.size()) || g_Audio.streams[size_t(slot)] == nullptr) return -1;
    StopVoicesOf(id);
    // A voice of the stream stays active until its decoder thread takes the stop; a stream made meanwhile takes
    // this slot and id, and is not the sound that voice plays.
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_Active && voice->m_SoundId == id) voice->m_SoundId = -1;
    CAudioSound* stream = g_Audio.streams[size_t(slot)];
    g_Audio.streams[size_t(slot)] = nullptr;
    if (COggAudio::HoldsSound(stream))
        g_Audio.retired.push_back(stream);
    else
        delete stream;
    return 1;
}

void Audio_FreeRetiredSounds()
{
    auto& retired = g_Audio.retired;
    for (size_t i = 0; i < retired.size();)
    {
        if (COggAudio::HoldsSound(retired[i]))
        {
            ++i;
            continue;
        }
        delete retired[i];
        retired.erase(retired.begin() + std::ptrdiff_t(i));
    }
}

void Audio_FreeRuntimeSounds()
{
    for (auto* table : {&g_Audio.bufferSounds, &g_Audio.queues, &g_Audio.streams, &g_Audio.retired})
    {
        for (CAudioSound* sound : *table)
            delete sound;
        table->clear();
    }
}

int32_t Audio_GetRecorderCount()
{
    s_DeviceNames = HostCapture_DeviceNames();
    return int32_t(s_DeviceNames.size());
}

int32_t Audio_GetRecorderInfo(int32_t index)
{
    if (index < 0 || index > int32_t(s_DeviceNames.size()))
    {
        RunnerConsole.Output("audio_get_recorder_info: device %d not available\n", index);
        return -1;
    }
    if (index == int32_t(s_DeviceNames.size()))
    {
        RunnerConsole.Output("audio_get_recorder_info: device %d no longer attached\n", index);
        return -1;
    }
    return CreateDsMapFromPairs(5, "name", 0.0, s_DeviceNames[size_t(index)].c_str(), "index", double(index), nullptr,
                                "data_format", 4.0, nullptr, "sample_rate", 16000.0, nullptr, "channels", 0.0, nullptr);
}

int32_t Audio_StartRecording(int32_t index)
{
    if (!Audio_Running()) return -1;
    if (index < 0 || index > int32_t(s_DeviceNames.size()))
    {
        RunnerConsole.Output("audio_start_recording: device %d out of range\n", index);
        return -1;
    }
    if (index == int32_t(s_DeviceNames.size()))
    {
        RunnerConsole.Output("audio_start_recording: device %d not available\n", index);
        return -1;
    }
    const char* name = s_DeviceNames[size_t(index)].c_str();
    for (CAudioRecorder* recorder : s_Recorders)
    {
        if (recorder == nullptr || std::strcmp(recorder->m_pDeviceName, name) != 0) continue;
        if (recorder->m_Recording)
        {
            RunnerConsole.Output("audio_start_recording: device %d already recording\n", index);
            return -1;
        }
    }
    const size_t slot = TakeSlot(s_Recorders, 1);
    HostCaptureDevice* device = HostCapture_Open(name, 16000, 32000);
    Audio_CheckError("alcCaptureOpenDevice");
    if (device == nullptr)
    {
        RunnerConsole.Output("audio_start_recording : Unable to open recording device '%s'\n", name);
        return -1;
    }
    auto* recorder = new CAudioRecorder();
    recorder->m_pDeviceName = CopyText(name);
    recorder->m_pDevice = device;
    s_Recorders[slot] = recorder;
    HostCapture_Start(device);
    Audio_CheckError("alcCaptureStart");
    recorder->m_Recording = true;
    return int32_t(slot);
}

int32_t Audio_StopRecording(int32_t id)
{
    CAudioRecorder* recorder =
        id >= 0 && id < int32_t(s_Recorders.size()) ? s_Recorders[size_t(id)] : nullptr;
    if (recorder == nullptr || !recorder->m_Recording)
    {
        RunnerConsole.Output("audio_stop_recording : recorder %d is not currently recording\n", id);
        return -1;
    }
    HostCapture_Stop(recorder->m_pDevice);
    HostCapture_Close(recorder->m_pDevice);
    std::free(recorder->m_pDeviceName);
    delete recorder;
    s_Recorders[size_t(id)] = nullptr;
    return 0;
}

void Audio_TickRecorders()
{
    for (size_t i = 0; i < s_Recorders.size(); ++i)
    {
        CAudioRecorder* recorder = s_Recorders[i];
        if (recorder == nullptr || !recorder->m_Recording) continue;
        const int32_t samples = HostCapture_Available(recorder->m_pDevice);
        if (double(samples) / recorder->m_SampleRate <= 0.1) continue;
        const int32_t bytes = samples * 2;
        const int32_t bufferId = Buffer_Create(bytes, BUFFER_FAST, 0);
        IBuffer* buffer = Buffer_GetFromIndex(bufferId);
        if (buffer == nullptr) continue;
        const int32_t taken = bytes <= buffer->m_Size ? samples : buffer->m_Size / 2;
        HostCapture_Take(recorder->m_pDevice, reinterpret_cast<int16_t*>(buffer->m_pData), taken);
        buffer->m_UsedSize = taken * 2;
        const int32_t map = CreateDsMapFromPairs(3, "buffer_id", double(bufferId), nullptr, "channel_index", double(i),
                                                 nullptr, "data_len", double(taken * 2), nullptr);
        Async_PostMapBufferEvent(map, bufferId, AUDIO_EVENT_RECORDING);
    }
}

void Audio_StopRecorders()
{
    for (CAudioRecorder* recorder : s_Recorders)
    {
        if (recorder == nullptr) continue;
        HostCapture_Stop(recorder->m_pDevice);
        HostCapture_Close(recorder->m_pDevice);
        std::free(recorder->m_pDeviceName);
        delete recorder;
    }
    s_Recorders.clear();
}

void Audio_FreeRecorders()
{
    Audio_StopRecorders();
    s_DeviceNames.clear();
}
