// The audio engine: sounds by id (assets, buffer sounds, play queues, streams), voices on a fixed pool of
// OpenAL sources, and the operations the audio built-ins call.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct CAudioVoice;
struct CAudioEmitter;
class CSoundHardware;

constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_VOICE_BASE = 400000;
// The OpenAL buffer of a record that has none; 0 is an asset not prepared yet.
constexpr uint32_t AUDIO_NO_BUFFER = 0xFFFFFFFFu;
constexpr float AUDIO_STOPPING_PRIORITY = -1000000000.0f;

struct CAudioSound
{
    CAudioSound() = default;
    ~CAudioSound() { Release(); }
    CAudioSound(const CAudioSound&) = delete;
    CAudioSound& operator=(const CAudioSound&) = delete;

    char* m_pFileName = nullptr;
    // Read by the sync-group threads while the game changes it.
    std::atomic<float> m_Gain{1.0f};
    float m_Pitch = 1.0f;
    // The bound entry's bytes, checked to lie inside the container or group file; none until bound.
    const uint8_t* m_pData = nullptr;
    uint32_t m_DataLength = 0;
    int32_t m_SourceBuffer = -1;
    // The source buffer by slot and generation: a buffer made later in a deleted one's slot is not it.
    uint64_t m_SourceBufferHandle = ~uint64_t(0);
    int32_t m_AudioIndex = 0;
    uint32_t m_ALBuffer = AUDIO_NO_BUFFER;
    float m_GainStep = 0.0f;
    int32_t m_GainSteps = 0;
    bool m_Streamed = false;
    bool m_Compressed = false;
    bool m_DecompressOnLoad = false;
    const uint8_t* m_pCompressed = nullptr;
    uint32_t m_CompressedLength = 0;
    char* m_pResolvedPath = nullptr;
    // The path lies in the save area, whose links are not followed when the file is opened.
    bool m_PathInSaveArea = false;
    // A streamed sound whose file could not be read for its information: it is not looked for again.
    bool m_InfoUnreadable = false;
    float m_Length = -1.0f;
    int32_t m_SampleRate = 0;
    int32_t m_Channels = 1;
    int64_t m_TotalSamples = 0;
    float m_StartPosition = 0.0f;
    int32_t m_Group = 0;
    int32_t m_QueueFormat = 0;
    int32_t m_QueueChannels = 0;
    CAudioVoice* m_pQueueVoice = nullptr;
    bool m_IsPlayQueue = false;
    // A buffer sound queued on a play queue's source: the queue frees it once it has played or the queue goes.
    bool m_QueuedPiece = false;

    bool IsStreamedOrCompressed() const { return m_Streamed || m_Compressed; }
    void Release();
    void DeleteBuffer();
};

struct CAudioVoice
{
    bool m_Loop = false;
    bool m_Active = false;
    int32_t m_Stopping = 0;
    bool m_Ogg = false;
    bool m_Stopped = false;
    int32_t m_SourceIndex = -1;
    int32_t m_VoiceId = 0;
    int32_t m_SoundId = -1;
    float m_Priority = 0.0f;
    float m_Pitch = 1.0f;
    float m_Gain = 1.0f;
    float m_GainStep = 0.0f;
    int32_t m_GainSteps = 0;
    int32_t m_ListenerMask = 1;
    CAudioEmitter* m_pEmitter = nullptr;
};

// The engine's tables. Slots may be empty (null); new entries take the first empty slot.
struct AudioTables
{
    std::vector<CAudioSound*> assets;
    std::vector<char*> names;
    std::vector<CAudioSound*> bufferSounds;
    std::vector<CAudioSound*> queues;
    std::vector<CAudioSound*> streams;
    // Destroyed streams whose record a decoder thread may still read; the tick frees each once let go.
    std::vector<CAudioSound*> retired;
    std::vector<uint32_t> sources;
    int32_t sourceCount = 0;
    int32_t voiceLimit = 0;
    std::vector<CAudioVoice*> voices;
    int32_t nextVoiceId = AUDIO_VOICE_BASE + 1;
    bool initialised = false;
};
extern AudioTables g_Audio;

// The reset before a chunk pass: both layers' sound tables are emptied.
void Sound_ResetChunks();
// True when the engine answers: the options select it and "-noaudio" is not given.
bool Audio_Running();
bool Audio_IsEnabled();
// Logs "OpenAL error: %d (%s)\n" with the place when an OpenAL error is pending.
void Audio_CheckError(const char* where);
// The frame length of timed changes in whole milliseconds: the room's speed, 30 frames without a room.
int32_t Audio_FrameMilliseconds();

// Sound assets and ids.
bool Audio_Load(uint8_t* data, uint32_t size, uint8_t* container);
// Binds AUDO entries of a group; the body lies at [base + bodyOffset, + size) and entries must lie in it.
bool Audio_WAVs(const uint8_t* body, uint32_t size, const uint8_t* base, int32_t group);
// The container's AUDO chunk: group 0's entries.
bool Audio_ReadAUDO(uint8_t* data, uint32_t size, uint8_t* container);
void Audio_Prepare();
void Audio_PrepareSound(CAudioSound* sound, int32_t group);
CAudioSound* Audio_GetSound(int32_t id);
int32_t Audio_Find(const char* name);
const char* Audio_GetName(int32_t id);
bool Audio_Exists(int32_t id);
int32_t Audio_GetType(int32_t id);
int32_t Audio_Count();
const char* Audio_NameAt(int32_t index);
bool Audio_IsQueueId(int32_t id);
bool Audio_IsStreamId(int32_t id);
// Maps a streamed sound's file name into the game bundle when it exists there; false when not found.
bool Audio_ResolvePath(CAudioSound* sound, char* tried, int32_t triedSize);

// Voices and sources.
void Audio_Init(CSoundHardware* hardware);
void Audio_CreateSources(int32_t count);
void Audio_SetChannelCount(int32_t count);
void Audio_Shutdown();
// Stops the stream and sync-group threads and frees their records, and waits for the group loaders: a process
// that ends on a fatal error leaves none running into the exit.
void Audio_StopThreads();
CAudioVoice* Voice_Allocate(int32_t soundId, float priority);
// Gives a voice just taken its next id, its sound, loop flag and priority, gain 1 without a fade and pitch 1.
void Voice_Begin(CAudioVoice* voice, int32_t soundId, bool loop, float priority);
bool Voice_Start(CAudioSound* sound, CAudioVoice* voice);
void Voice_Stop(CAudioVoice* voice, bool immediate);
void Voice_Release(CAudioVoice* voice);
bool Voice_IsPlaying(CAudioVoice* voice);
bool Voice_IsPaused(CAudioVoice* voice);
uint32_t Voice_Source(const CAudioVoice* voice);
int32_t Audio_PlaySimpleSound(int32_t soundId, float priority, bool loop);
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maximum, float factor,
                          bool loop, float priority);
int32_t Audio_PlaySound(int32_t emitter, int32_t soundId, bool loop, float priority);
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool immediate);
void Audio_StopAll();
// The end of a game (a restart, the last frame): every voice stops at once and every sync group goes.
void Audio_EndGame();
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
CAudioVoice* Audio_FindVoice(int32_t voiceId);
CAudioVoice* Audio_FindQueueVoice(int32_t queueId);

// Gain, pitch, length and track position.
void Audio_SetGain(int32_t id, float gain, int32_t milliseconds);
void Voice_SetGain(CAudioVoice* voice, float gain, int32_t milliseconds);
void Voice_ApplyGain(CAudioVoice* voice);
float Audio_GetGain(int32_t id);
void Audio_SetPitch(int32_t id, float pitch);
float Audio_GetPitch(int32_t id);
float Audio_GetLength(int32_t id);
void Audio_SetTrackPos(int32_t id, float seconds);
float Audio_GetTrackPos(int32_t id);
void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds);
// The per-tick steps of the sounds' and voices' timed gain changes.
void Audio_StepSoundFades();
void Audio_StepVoiceFade(CAudioVoice* voice);
// The source gain of a voice: voice gain x sound gain x emitter gain.
float Voice_SourceGain(const CAudioVoice* voice);

// The per-frame work.
void Audio_Tick();
void Audio_SetDebug(bool on);
void Audio_SetSyncGroupDebug(int32_t id);
// Registers the audio built-ins.
void Audio_InitFunctions();
