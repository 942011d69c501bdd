// Ogg Vorbis: whole decodes, the stream threads that play streamed and compressed sounds on the pool's
// sources, and the sync groups that mix several such sounds into one stream of their own.
#pragma once

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

class Mutex;
class Thread;
struct CAudioSound;
struct CAudioVoice;
class COggThread;

constexpr int32_t OGG_HALF_BYTES = 65536;
constexpr int32_t OGG_STREAM_THREADS = 4;

enum OggCommand : uint8_t
{
    OGG_CMD_PLAY = 1,
    OGG_CMD_LOOP = 2,
    OGG_CMD_PAUSE = 4,
    OGG_CMD_STOP = 8,
    OGG_CMD_SEEK = 16,
    // A resume given since the commands were taken: a pause the thread owes the source (one taken with a play,
    // or that of a paused stream it refills for a seek) is not done.
    OGG_CMD_RESUME = 32,
};

enum OggChannelState : int32_t
{
    OGG_IDLE = 0,
    OGG_PLAYING = 1,
    OGG_LOOPING = 2,
    OGG_END = 3,
};

struct SOggChannel
{
    SOggChannel(COggThread* owner, uint32_t source, int32_t voiceIndex);
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    OggVorbis_File m_File;
    bool m_FileOpen = false;
    int32_t m_StreamChannels = 1;
    int32_t m_StreamRate = 0;
    uint8_t* m_pMemory = nullptr;
    int32_t m_CurrentHalf = 0;
    uint32_t m_Buffers[2] = {0, 0};
    uint32_t m_Source = 0;
    int32_t m_VoiceIndex = -1;
    CAudioSound* m_pCurrent = nullptr;
    // The compressed bytes being read, taken from the sound when the stream opened.
    const uint8_t* m_pBytes = nullptr;
    uint32_t m_ByteCount = 0;
    uint32_t m_ReadPosition = 0;
    int32_t m_State = OGG_IDLE;
    bool m_BuffersMade = false;
    std::atomic<bool> m_InUse{false};
    uint8_t m_Command = 0;                 // under the thread's lock
    CAudioSound* m_pPending = nullptr;     // under the thread's lock
    // A sync group's member whose audio group was loaded when the group was last started: only then may the
    // group's thread read its record, which a group's loader writes while it loads.
    bool m_Readable = true;                // under the thread's lock
    int32_t m_ListenerMask = 1;            // under the thread's lock
    std::atomic<int32_t> m_BuffersPlayed{0};
    int32_t m_SeekMs = 0;
    std::atomic<float> m_StartPosition{0.0f};
    // A play or seek asked for and not yet done by the thread: until then the buffers played and the source's
    // offset are still those of the place before, and the position is the start position alone.
    std::atomic<bool> m_StartPending{false};
    // The thread's own: the start position taken with the commands of this pass, and the one the stream plays
    // from, which a seek the decoder refuses gives back to the start position.
    float m_TakenStart = 0.0f;
    float m_PlayingStart = 0.0f;
    float m_LastGain = 1.0f;
    int64_t m_TotalSamples = 0;
    COggThread* m_pOwner = nullptr;
    std::vector<int16_t> m_Convert; // a link of another channel count is decoded here first

    bool Open(CAudioSound* sound);
    void Close();
    int32_t Decode(bool loop); // fills the current half; the byte count
    int32_t FillBuffer(uint32_t buffer, bool loop);
    void Start(bool loop, int32_t seekMs);
    void Service(bool loop);
    void Seek(int32_t ms);
    void KeepStart();
    // A resume came after this pass took its commands; the mark stays for the next pass, which drops it.
    bool ResumedSinceTaken();
    void Stop();
    int32_t MixBuffer(int16_t* mix, bool loop);
};

class COggThread
{
public:
    explicit COggThread(bool sync);
    ~COggThread();
    COggThread(const COggThread&) = delete;
    COggThread& operator=(const COggThread&) = delete;

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FlushLog(int32_t index);
    bool Create(int32_t index, int32_t threads, int32_t channels);
    bool CreateSyncKind(int32_t channels);
    void Terminate();
    void FreeChannels();

    void QueuePlay(int32_t channel, CAudioSound* sound, bool loop, float position, int32_t mask);
    void QueueStop(int32_t channel);
    void QueueSeek(int32_t channel, float seconds);
    bool ChannelInUse(int32_t channel);

    int32_t AddToSyncGroup(CAudioSound* sound);
    void MixInto(int16_t* mix, const int16_t* input, int32_t bytes, float g0, float g1);
    void MixChannels();

    char m_Log[2048] = {};
    int32_t m_LogLength = 0;
    bool m_LogPending = false;
    bool m_Quit = false;
    std::atomic<bool> m_Started{false};
    std::vector<std::unique_ptr<SOggChannel>> m_Channels;
    int32_t m_Index = 0;
    std::vector<uint8_t> m_Commands;
    std::unique_ptr<Mutex> m_pLock;
    std::unique_ptr<Thread> m_pThread;

    // Sync groups.
    bool m_IsSync = false;
    int32_t m_SoundsInGroup = 0; // under the lock
    int32_t m_ListIndex = -1;
    // The frames played before the head of the group source's queue (where it stood, once stopped): the track
    // position adds the source's sample offset. Moved with the queue's head under the lock.
    std::atomic<int64_t> m_SyncPosition{0};
    std::atomic<int64_t> m_FramesWritten{0};
    std::atomic<int32_t> m_Fails{0};
    // Under the lock. A start and a stop cancel each other's request, as a pause and a resume do, and a start
    // overtakes a pause or resume asked before it: the later request is the one taken.
    bool m_StopRequest = false, m_PlayRequest = false, m_PauseRequest = false, m_ResumeRequest = false;
    // Under the lock: the thread took a start and no stop since, so it reads its members' sounds.
    bool m_Decoding = false;
    bool m_Loop = false;
    std::atomic<bool> m_Playing{false};
    uint8_t* m_pMix = nullptr;
    uint32_t m_GroupBuffers[2] = {0, 0};
    uint32_t m_GroupSource = 0;
    int32_t m_MixHalf = 0;
    int32_t m_MixCount = 0;         // members mixed (the thread's own)
    int32_t m_GroupChannels = 1;    // of the current play
    int32_t m_GroupRate = 44100;
    int32_t m_FramesPerBuffer = 0;
};

class COggAudio
{
public:
    static void CreateStreamThreads(int32_t threads, int32_t sources);
    static int32_t PlaySound(int32_t source, CAudioSound* sound, bool loop, float position, int32_t mask,
                             int32_t syncGroup);
    static void StopChannel(int32_t source);
    static void SeekChannel(int32_t source, float seconds);
    static void PauseChannel(int32_t source);
    static void ResumeChannel(int32_t source);
    static SOggChannel* FindChannel(int32_t source);
    static COggThread* GetStreamThread(int32_t source);
    static void ReadSoundInfo(CAudioSound* sound);
    static void ReleaseFinishedVoices();
    static void Shutdown();
    // Whether a decoder thread may still read the sound (or any sound of the group): a play or stop that its
    // thread has not taken yet, a stream it decodes, or a sync group that plays it. Its bytes and its record
    // stay until this is false. A record also stays while any sync group lists it, playing or not.
    static bool HoldsSound(const CAudioSound* sound);
    static bool HoldsGroup(int32_t group);

    static int32_t CreateSyncGroup(bool loop);
    static void DestroySyncGroup(int32_t id);
    static COggThread* GetSyncGroup(int32_t id);
    static int32_t ChannelsPerThread();
    // A position in seconds as the decoder's milliseconds: none below 0 or not a number, and one past what 32
    // bits hold at their end.
    static int32_t SeekMilliseconds(float seconds);
};

void SyncGroups_DestroyAll();
// Whether a sync group that decodes, or is about to start, has a member the match accepts.
bool SyncGroups_Hold(const std::function<bool(const CAudioSound*)>& match);
// Whether any sync group lists the sound as a member, playing or not: it may start, report or be drawn later.
bool SyncGroups_List(const CAudioSound* sound);

// The whole Ogg file of a compressed sound in one OpenAL buffer; 0 on failure.
uint32_t DecompressOgg(CAudioSound* sound);

int32_t Audio_CreateSyncGroup(bool loop);
void Audio_DestroySyncGroup(int32_t id);
int32_t Audio_PlayInSyncGroup(int32_t id, int32_t soundId);
void Audio_StartSyncGroup(int32_t id);
void Audio_StopSyncGroup(int32_t id);
void Audio_PauseSyncGroup(int32_t id);
void Audio_ResumeSyncGroup(int32_t id);
float Audio_GetSyncGroupTrackPos(int32_t id);
bool Audio_SyncGroupIsPlaying(int32_t id);
extern int32_t g_AudioDebugSyncGroup;
