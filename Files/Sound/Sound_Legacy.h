// The older sound layer: the sound table of games that do not use the audio engine, its playback slots,
// and the device object that opens OpenAL for both layers, plays effects on four sources each, hands MP3
// music to the media player and fades volumes once per frame.
#pragma once

#include <cstdint>
#include <vector>

struct HardwareSound
{
    uint32_t buffer = 0;
    uint32_t sources[4] = {0, 0, 0, 0};
    int32_t nextSource = 0;
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeSteps = 0;
};

class CSound
{
public:
    CSound() { Clear(); }
    ~CSound() { Clear(); }
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void Clear();
    void LoadFromRecord(const uint8_t* record);
    bool LoadFromFile(const char* fileName, int32_t kind, bool preload);
    int32_t Prepare();
    void PrepareIfPreloaded();
    int32_t GetSoundId();
    void Discard();

    int32_t m_Kind = -1;
    char* m_pExtension = nullptr;
    char* m_pFileName = nullptr;
    std::vector<uint8_t> m_Stream; // the whole file, for sounds added from files
    bool m_HasStream = false;
    bool m_Preload = true;
    int32_t m_Effects = 0;
    double m_Volume = 1.0;
    double m_Pan = 0.0;
    int32_t m_PlaybackId = -1;
    const uint8_t* m_pData = nullptr; // the AUDO entry's bytes
    uint32_t m_DataLength = 0;
    int32_t m_AudioIndex = 0;
};

struct SoundSlot
{
    bool inUse = false;
    int32_t kind = 0;
    HardwareSound* hardware = nullptr;
};

class CSoundHardware
{
public:
    void Init();
    void Quit();
    HardwareSound* Load(const uint8_t* bytes, uint32_t count);
    void Play(HardwareSound* sound, bool loop);
    void Stop(HardwareSound* sound);
    bool Playing(HardwareSound* sound);
    void SetMasterVolume(float volume);
    // A null sound is the music marker.
    void SetVolume(HardwareSound* sound, float volume, int32_t milliseconds);
    void PlayMP3(const char* name, bool loop);
    void PlayMIDI(const char* name, bool loop);
    void StopMusic();
    bool PlayingMP3();
    void Tick();
    static void Release(HardwareSound* sound);

    float m_MasterVolume = 1.0f;
};

extern CSoundHardware* g_pSoundHardware;
extern std::vector<SoundSlot> g_SoundSlots;

void SoundLegacy_Init();
void Sound_FreeAll();
bool Sound_Init(uint8_t* data, uint32_t size, uint8_t* container);
bool Wave_Init(uint8_t* data, uint32_t size, uint8_t* container);
bool Sound_Prepare();
bool Sound_Exists(int32_t index);
const char* Sound_GetName(int32_t index);
int32_t Sound_Find(const char* name);
CSound* Sound_Data(int32_t index);
int32_t Sound_Count();
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
void Sound_Shutdown();

void Sound_Play(const char* fileName, int32_t id, bool loop);
void Sound_Stop(const char* fileName, int32_t id);
bool Sound_IsPlaying(const char* fileName, int32_t id);
void Sound_StopAll();
// The end of a game for every voice: the engine's (Audio_EndGame), then the older layer's effects and music.
void Sound_EndGame();
// Registers Sound_Tick and Sound_EndGame as the tick's and the game end's sound services
// (Files/Base/FrameServices.h).
void Sound_RegisterFrameServices();
void Sound_SetVolume(int32_t id, float volume, int32_t milliseconds);
void Sound_SetMasterVolume(float volume);
void Sound_CreateHardware();
void Sound_Tick();
void Sound_Quit();
// The music volume the media player applies.
float SoundLegacy_MusicVolume();
void SoundHardware_CheckErrors();
// Whether every chunk of a WAV or AU file image that freealut reads lies inside the image; freealut copies a chunk
// that claims more bytes than follow it from past the image's end.
bool Sound_FileImageFits(const uint8_t* bytes, uint32_t count);
