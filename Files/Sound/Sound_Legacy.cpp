// The older sound layer and the audio device object shared with the audio engine.
#include "Files/Sound/Sound_Legacy.h"

#include "Files/Base/Container.h"
#include "Files/Base/FrameServices.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/MCI_Player.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

CSoundHardware* g_pSoundHardware = nullptr;
std::vector<SoundSlot> g_SoundSlots;

namespace
{
std::vector<CSound*> s_Sounds;
std::vector<char*> s_Names;
bool s_DeviceInitialised = false;
// The music file now playing, whole: a name cut short would name another file.
std::string s_MusicFile;
// The file name of the sound being played as music; a copy, so that deleting the sound cannot leave it dangling.
std::string s_CurrentMusic;
bool s_HasCurrentMusic = false;
float s_MusicVolume = 1.0f;
float s_MusicFadeStep = 0.0f;
int32_t s_MusicFadeSteps = 0;
std::string s_LastPrepared;

char* CopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

int32_t FadeSteps(int32_t milliseconds)
{
    int32_t speed = Run_Room != nullptr ? Run_Room->GetSpeed() : 30;
    if (speed <= 0) speed = 30;
    int32_t frame = 1000 / speed;
    if (frame < 1) frame = 1;
    const int32_t steps = milliseconds / frame;
    return steps < 1 ? 1 : steps;
}

bool EndsWith(const char* name, const char* suffix)
{
    const size_t n = std::strlen(name), m = std::strlen(suffix);
    if (n < m) return false;
    for (size_t i = 0; i < m; ++i)
        if (std::tolower(static_cast<unsigned char>(name[n - m + i])) != suffix[i]) return false;
    return true;
}

int32_t Slot_Allocate(int32_t kind)
{
    size_t slot = 0;
    while (slot < g_SoundSlots.size() && g_SoundSlots[slot].inUse)
        ++slot;
    if (slot == g_SoundSlots.size()) g_SoundSlots.emplace_back();
    g_SoundSlots[slot].inUse = true;
    g_SoundSlots[slot].kind = kind == 3 ? 1 : kind;
    g_SoundSlots[slot].hardware = nullptr;
    return int32_t(slot);
}

SoundSlot* SlotAt(int32_t id)
{
    return id >= 0 && id < int32_t(g_SoundSlots.size()) ? &g_SoundSlots[size_t(id)] : nullptr;
}

// The slot of a discarded or deleted sound keeps its place, so ids still grow, but its OpenAL buffer and
// its four sources are given back.
void Slot_ReleaseHardware(int32_t id)
{
    SoundSlot* slot = SlotAt(id);
    if (slot == nullptr || slot->hardware == nullptr) return;
    CSoundHardware::Release(slot->hardware);
    slot->hardware = nullptr;
}
} // namespace

// freealut reads a RIFF image only up to its data chunk, an AU image up to the data its header places.
bool Sound_FileImageFits(const uint8_t* bytes, uint32_t count)
{
    auto le32 = [bytes](uint64_t at)
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    auto be32 = [bytes](uint64_t at)
    {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               uint32_t(bytes[at + 3]);
    };
    if (count < 4) return false;
    if (std::memcmp(bytes, "RIFF", 4) == 0)
    {
        uint64_t at = 12;
        for (;;)
        {
            if (at + 8 > count) return false;
            const bool data = std::memcmp(bytes + at, "data", 4) == 0;
            const uint64_t length = le32(at + 4);
            at += 8;
            if (at + length > count) return false;
            if (data) return true;
            at += length + (length & 1);
        }
    }
    if (std::memcmp(bytes, ".snd", 4) == 0)
    {
        constexpr uint64_t header = 24;
        if (count < header) return false;
        const uint64_t offset = be32(4), length = be32(8);
        // An unknown length is the rest of the image, which the library counts as what follows the header less
        // the header and the offset once more.
        if (length == 0xFFFFFFFFu) return count - header >= header + offset;
        return offset + length <= count;
    }
    return true;
}

// --- CSound -----------------------------------------------------------------------------------------------

void CSound::Clear()
{
    if (m_PlaybackId >= 0) Slot_ReleaseHardware(m_PlaybackId);
    m_Kind = -1;
    std::free(m_pExtension);
    m_pExtension = nullptr;
    std::free(m_pFileName);
    m_pFileName = nullptr;
    m_Volume = 1.0;
    m_Effects = 0;
    m_Pan = 0.0;
    m_Preload = true;
    m_Stream.clear();
    m_HasStream = false;
    m_PlaybackId = -1;
}

void CSound::LoadFromRecord(const uint8_t* record)
{
    Clear();
    m_Kind = Container_ReadI32(record + 4);
    const char* extension = Container_Text(Container_ReadU32(record + 8));
    const char* fileName = Container_Text(Container_ReadU32(record + 12));
    m_pExtension = CopyText(extension != nullptr ? extension : "");
    m_pFileName = CopyText(fileName != nullptr ? fileName : "");
    m_Effects = Container_ReadI32(record + 16);
    m_Volume = Container_ReadF32(record + 20);
    m_Pan = Container_ReadF32(record + 24);
    m_Preload = Container_ReadI32(record + 28) != 0;
    m_AudioIndex = Container_ReadI32(record + 32);
}

bool CSound::LoadFromFile(const char* fileName, int32_t kind, bool preload)
{
    Clear();
    if (fileName == nullptr) return false;
    int32_t size = 0;
    void* bytes = LoadSave_SaveFileExists(fileName) ? LoadSave_ReadSaveFile(fileName, &size)
                                                     : LoadSave_ReadBundleFile(fileName, &size);
    if (bytes == nullptr) return false;
    const char* dot = std::strrchr(fileName, '.');
    const char* slash = std::max(std::strrchr(fileName, '/'), std::strrchr(fileName, '\\'));
    m_pExtension = CopyText(dot != nullptr && (slash == nullptr || dot > slash) ? dot : "");
    const char* backslash = std::strrchr(fileName, '\\');
    const char* forward = std::strrchr(fileName, '/');
    m_pFileName = CopyText(backslash != nullptr ? backslash + 1 : forward != nullptr ? forward + 1 : fileName);
    m_Stream.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    m_HasStream = true;
    MemoryManager::Free(bytes);
    m_Kind = kind;
    m_Preload = preload;
    if (preload) Prepare();
    return true;
}

int32_t CSound::Prepare()
{
    s_LastPrepared = m_pFileName != nullptr ? m_pFileName : "";
    // A sound that holds its slot is loaded already: a second slot would keep the first one's OpenAL objects
    // and what plays there out of reach.
    if (m_PlaybackId >= 0) return m_PlaybackId;
    const bool mp3 = m_pExtension != nullptr && std::strncmp(m_pExtension, ".mp3", 4) == 0;
    if (m_Kind != 0 && mp3)
    {
        m_PlaybackId = Slot_Allocate(m_Kind);
        return m_PlaybackId;
    }
    if (m_Kind >= 0 && m_Kind != 3)
    {
        if (m_pData == nullptr && !m_HasStream) return m_PlaybackId;
        const int32_t slot = Slot_Allocate(m_Kind);
        if (m_pData != nullptr)
        {
            if (g_SoundSlots[size_t(slot)].kind != 1 && g_pSoundHardware != nullptr)
                g_SoundSlots[size_t(slot)].hardware = g_pSoundHardware->Load(m_pData, m_DataLength);
        }
        else if (g_pSoundHardware != nullptr)
            g_SoundSlots[size_t(slot)].hardware = g_pSoundHardware->Load(m_Stream.data(), uint32_t(m_Stream.size()));
        m_PlaybackId = slot;
    }
    else if (m_Kind == 3)
        m_PlaybackId = Slot_Allocate(3);
    if (m_PlaybackId >= 0) Sound_SetVolume(m_PlaybackId, float(m_Volume), 0);
    return m_PlaybackId;
}

void CSound::PrepareIfPreloaded()
{
    if (m_Preload) Prepare();
}

int32_t CSound::GetSoundId()
{
    if (m_PlaybackId < 0) Prepare();
    return m_PlaybackId;
}

void CSound::Discard()
{
    Slot_ReleaseHardware(m_PlaybackId);
    m_PlaybackId = -1;
}

// --- The sound table --------------------------------------------------------------------------------------

void SoundLegacy_Init()
{
    Sound_FreeAll();
}

void Sound_FreeAll()
{
    for (CSound* sound : s_Sounds)
        delete sound;
    for (char* name : s_Names)
        std::free(name);
    s_Sounds.clear();
    s_Names.clear();
}

bool Sound_Init(uint8_t* data, uint32_t size, uint8_t*)
{
    RunnerConsole.Output("Sound_Init()\n");
    Sound_FreeAll();
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("SOND list of %u bytes does not hold its count", size);
        return false;
    }
    s_Sounds.assign(size_t(count), nullptr);
    s_Names.assign(size_t(count), nullptr);
    // The name, extension and file name are copied for each sound that names them: records shared over and over
    // would ask for far more than the container holds.
    ContainerAllowance allowance(g_Container.size);
    bool sound = true;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, 36);
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        if (name == nullptr)
        {
            Container_Error("sound %d at offset %u lies outside the container", i, offset);
            sound = false;
            continue;
        }
        const char* extension = Container_Text(Container_ReadU32(record + 8));
        const char* fileName = Container_Text(Container_ReadU32(record + 12));
        if (!allowance.Charge(36 + std::strlen(name) + (extension != nullptr ? std::strlen(extension) : 0) +
                                  (fileName != nullptr ? std::strlen(fileName) : 0) + 3,
                              "the sound records"))
        {
            sound = false;
            break;
        }
        auto* entry = new CSound();
        entry->LoadFromRecord(record);
        s_Sounds[size_t(i)] = entry;
        s_Names[size_t(i)] = CopyText(name);
    }
    return sound;
}

bool Wave_Init(uint8_t* data, uint32_t size, uint8_t* container)
{
    RunnerConsole.Output("Wave_Init()\n");
    const uint64_t count = size >= 4 ? Container_ReadU32(data) : 0;
    const uint64_t entries = std::min<uint64_t>(count, size >= 4 ? (size - 4) / 4 : 0);
    const uint64_t bodyStart = uint64_t(data - container), bodyEnd = bodyStart + size;
    // Each sound that preloads makes a buffer of its entry: sounds that share one may together take a few times
    // the chunk, not a buffer each of an entry that thousands of them name.
    ContainerAllowance allowance(size);
    for (CSound* sound : s_Sounds)
    {
        if (sound == nullptr) continue;
        sound->m_pData = nullptr;
        sound->m_DataLength = 0;
        if (sound->m_AudioIndex < 0 || uint64_t(sound->m_AudioIndex) >= entries) continue;
        const uint64_t offset = Container_ReadU32(data + 4 + 4 * size_t(sound->m_AudioIndex));
        if (offset == 0 || offset < bodyStart || offset + 4 > bodyEnd) continue;
        const uint64_t length = Container_ReadU32(container + offset);
        if (offset + 4 + length > bodyEnd) continue;
        if (!allowance.Take(length))
        {
            RunnerConsole.Output("Wave_Init: entry %d is shared by more sounds than its chunk holds\n",
                                 sound->m_AudioIndex);
            continue;
        }
        sound->m_pData = container + offset + 4;
        sound->m_DataLength = uint32_t(length);
    }
    return true;
}

bool Sound_Prepare()
{
    for (CSound* sound : s_Sounds)
        if (sound != nullptr) sound->PrepareIfPreloaded();
    return true;
}

int32_t Sound_Count()
{
    return int32_t(s_Sounds.size());
}

bool Sound_Exists(int32_t index)
{
    return Sound_Data(index) != nullptr;
}

const char* Sound_GetName(int32_t index)
{
    return Sound_Exists(index) ? s_Names[size_t(index)] : "<undefined>";
}

int32_t Sound_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_Sounds.size(); ++i)
        if (s_Sounds[i] != nullptr && s_Names[i] != nullptr && std::strcmp(s_Names[i], name) == 0) return int32_t(i);
    return -1;
}

CSound* Sound_Data(int32_t index)
{
    if (index < 0 || index >= int32_t(s_Sounds.size())) return nullptr;
    return s_Sounds[size_t(index)];
}

int32_t Sound_Add(const char* fileName, int32_t kind, bool preload)
{
    const size_t index = s_Sounds.size();
    s_Names.push_back(CopyText(fileName != nullptr ? fileName : ""));
    s_Sounds.push_back(new CSound());
    return s_Sounds[index]->LoadFromFile(fileName, kind, preload) ? int32_t(index) : -1;
}

bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload)
{
    if (index < 0 || index >= int32_t(s_Sounds.size())) return false;
    delete s_Sounds[size_t(index)];
    s_Sounds[size_t(index)] = new CSound();
    return s_Sounds[size_t(index)]->LoadFromFile(fileName, kind, preload);
}

bool Sound_Delete(int32_t index)
{
    if (!Sound_Exists(index)) return false;
    delete s_Sounds[size_t(index)];
    s_Sounds[size_t(index)] = nullptr;
    std::free(s_Names[size_t(index)]);
    s_Names[size_t(index)] = nullptr;
    return true;
}

void Sound_Shutdown()
{
    // The engine's assets and groups are read from the container whether or not a device ever opened
    // (-noaudio), so they are freed here as well as with the device.
    Sound_ResetChunks();
    CAudioGroupTable::Destroy();
    for (SoundSlot& slot : g_SoundSlots)
        if (slot.hardware != nullptr) CSoundHardware::Release(slot.hardware);
    g_SoundSlots.clear();
}

// --- Playback ---------------------------------------------------------------------------------------------

void Sound_Play(const char* fileName, int32_t id, bool loop)
{
    if (g_NoAudio || g_pSoundHardware == nullptr) return;
    const char* name = fileName != nullptr ? fileName : "";
    if (EndsWith(name, ".mp3"))
    {
        s_CurrentMusic = name;
        s_HasCurrentMusic = true;
        g_pSoundHardware->PlayMP3(name, loop);
        return;
    }
    if (EndsWith(name, ".mid") || EndsWith(name, ".midi"))
    {
        s_CurrentMusic = name;
        s_HasCurrentMusic = true;
        g_pSoundHardware->PlayMIDI(name, loop);
        return;
    }
    if (SoundSlot* slot = SlotAt(id)) g_pSoundHardware->Play(slot->hardware, loop);
}

void Sound_Stop(const char* fileName, int32_t id)
{
    if (g_NoAudio || g_pSoundHardware == nullptr) return;
    if (s_HasCurrentMusic && fileName != nullptr && s_CurrentMusic == fileName)
    {
        g_pSoundHardware->StopMusic();
        s_HasCurrentMusic = false;
        return;
    }
    if (SoundSlot* slot = SlotAt(id)) g_pSoundHardware->Stop(slot->hardware);
}

bool Sound_IsPlaying(const char* fileName, int32_t id)
{
    if (g_NoAudio || g_pSoundHardware == nullptr) return false;
    if (s_HasCurrentMusic && fileName != nullptr && s_CurrentMusic == fileName)
        return g_pSoundHardware->PlayingMP3();
    SoundSlot* slot = SlotAt(id);
    return slot != nullptr && g_pSoundHardware->Playing(slot->hardware);
}

void Sound_EndGame()
{
    Audio_EndGame();
    // The older sound layer's effects and music end with the game as the engine's voices do: a restarted
    // game would otherwise start over a looping sound of the one before.
    Sound_StopAll();
}

void Sound_RegisterFrameServices()
{
    FrameService_Register(TICK_SERVICE_SOUND, Sound_Tick);
    FrameService_Register(GAME_END_SERVICE_SOUND, Sound_EndGame);
}

void Sound_StopAll()
{
    if (g_pSoundHardware == nullptr) return;
    for (SoundSlot& slot : g_SoundSlots)
        g_pSoundHardware->Stop(slot.hardware);
    g_pSoundHardware->StopMusic();
    // No music is current any more, as after a stop of the music sound: asking whether it plays answers false
    // without asking the player about a file it has closed.
    s_HasCurrentMusic = false;
}

void Sound_SetVolume(int32_t id, float volume, int32_t milliseconds)
{
    SoundSlot* slot = SlotAt(id);
    if (g_NoAudio || slot == nullptr || g_pSoundHardware == nullptr) return;
    if (slot->kind == 1)
        g_pSoundHardware->SetVolume(nullptr, volume, milliseconds);
    else if (slot->hardware != nullptr)
        g_pSoundHardware->SetVolume(slot->hardware, volume, milliseconds);
}

void Sound_SetMasterVolume(float volume)
{
    if (g_pSoundHardware != nullptr) g_pSoundHardware->SetMasterVolume(volume);
}

float SoundLegacy_MusicVolume()
{
    return s_MusicVolume;
}

void Sound_CreateHardware()
{
    if (g_pSoundHardware == nullptr) g_pSoundHardware = new CSoundHardware();
    g_pSoundHardware->m_MasterVolume = 1.0f;
    g_pSoundHardware->Init();
    g_SoundSlots.clear();
    Audio_Init(g_pSoundHardware);
}

void Sound_Tick()
{
    if (g_NoAudio) return;
    const ProfilerScope marker(PROFILER_KIND_STAGE, PROFILER_STAGE_SOUND_TICK);
    if (g_pSoundHardware != nullptr) g_pSoundHardware->Tick();
    Audio_Tick();
}

void Sound_Quit()
{
    if (g_pSoundHardware != nullptr) g_pSoundHardware->Quit();
}

void SoundHardware_CheckErrors()
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("AL Error : %08x(%d)\n", unsigned(error), int(error));
    const ALenum alut = alutGetError();
    if (alut != ALUT_ERROR_NO_ERROR) RunnerConsole.Output("ALUT Error : %s\n", alutGetErrorString(alut));
}

// --- The device -------------------------------------------------------------------------------------------

void CSoundHardware::Init()
{
    if (g_NoAudio) return;
    SoundLibrary_Init();
    s_DeviceInitialised = true;
    s_MusicFile.clear();
    s_MusicVolume = 1.0f;
    s_MusicFadeSteps = 0;
    s_HasCurrentMusic = false;
    if (!HostAudio_OpenDefault()) std::fprintf(stderr, "No sound device could be opened: the game runs without sound.\n");
    SoundHardware_CheckErrors();
}

void CSoundHardware::Quit()
{
    if (g_NoAudio || !s_DeviceInitialised) return;
    Audio_Shutdown();
    for (SoundSlot& slot : g_SoundSlots)
    {
        if (slot.hardware != nullptr) Release(slot.hardware);
        slot.hardware = nullptr;
    }
    // The media player's sources live in the context too: it closes its files before the context goes.
    SoundLibrary_Quit();
    // freealut closes nothing while an error is pending (a decoder thread's, the game's last call's): the device
    // would stay open, and the next game of the process would find freealut still set up and report no device.
    if (ALCcontext* context = alcGetCurrentContext())
    {
        SoundHardware_CheckErrors();
        alcGetError(alcGetContextsDevice(context));
    }
    alutExit();
    s_DeviceInitialised = false;
}

void CSoundHardware::Release(HardwareSound* sound)
{
    if (sound == nullptr) return;
    for (uint32_t& source : sound->sources)
    {
        if (source == 0) continue;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
    if (sound->buffer != 0) alDeleteBuffers(1, &sound->buffer);
    delete sound;
}

HardwareSound* CSoundHardware::Load(const uint8_t* bytes, uint32_t count)
{
    if (g_NoAudio || bytes == nullptr) return nullptr;
    if (!Sound_FileImageFits(bytes, count))
    {
        const ALenum alut = ALUT_ERROR_CORRUPT_OR_TRUNCATED_DATA;
        RunnerConsole.Output("ALUT error on load %08x(%d) : %s\n", unsigned(alut), int(alut), alutGetErrorString(alut));
        return nullptr;
    }
    alutGetError();
    // freealut makes no buffer while an OpenAL error is pending: one left by an earlier call (a play on a source
    // that could not be made) would fail this sound for the rest of the run. It is reported here instead.
    Audio_CheckError("SoundHardware::Load");
    const ALuint buffer = alutCreateBufferFromFileImage(bytes, ALsizei(count));
    const ALenum alut = alutGetError();
    if (alut != ALUT_ERROR_NO_ERROR)
    {
        RunnerConsole.Output("ALUT error on load %08x(%d) : %s\n", unsigned(alut), int(alut), alutGetErrorString(alut));
        return nullptr;
    }
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        RunnerConsole.Output("AL error on load %08x(%d)\n", unsigned(error), int(error));
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    auto* sound = new HardwareSound();
    sound->buffer = buffer;
    alGenSources(4, sound->sources);
    SoundHardware_CheckErrors();
    for (uint32_t source : sound->sources)
    {
        alSourcei(source, AL_BUFFER, ALint(buffer));
        SoundHardware_CheckErrors();
    }
    return sound;
}

void CSoundHardware::Play(HardwareSound* sound, bool loop)
{
    if (sound == nullptr) return;
    const uint32_t source = sound->sources[sound->nextSource];
    sound->nextSource = (sound->nextSource + 1) % 4;
    alSourcef(source, AL_GAIN, sound->volume * m_MasterVolume);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
}

void CSoundHardware::Stop(HardwareSound* sound)
{
    if (sound == nullptr) return;
    for (uint32_t source : sound->sources)
        alSourceStop(source);
}

bool CSoundHardware::Playing(HardwareSound* sound)
{
    if (sound == nullptr) return false;
    for (uint32_t source : sound->sources)
    {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

// OpenAL refuses a gain below 0 or not a number and keeps the one it had; such a volume is silence. One that
// is not a number would also stay in every later fade step. An infinite volume is the largest float: times a
// silent sound's 0 it stays 0, and a fade away from it is no infinity less infinity.
namespace
{
float AudibleVolume(float volume)
{
    return volume >= 0.0f ? std::min(volume, FLT_MAX) : 0.0f;
}
} // namespace

void CSoundHardware::SetMasterVolume(float volume)
{
    m_MasterVolume = AudibleVolume(volume);
}

void CSoundHardware::SetVolume(HardwareSound* sound, float volume, int32_t milliseconds)
{
    if (g_NoAudio) return;
    volume = AudibleVolume(volume);
    const int32_t steps = FadeSteps(milliseconds);
    if (sound == nullptr)
    {
        s_MusicFadeStep = (volume - s_MusicVolume) / float(steps);
        s_MusicFadeSteps = steps;
        return;
    }
    sound->fadeStep = (volume - sound->volume) / float(steps);
    sound->fadeSteps = steps;
}

void CSoundHardware::PlayMP3(const char* name, bool loop)
{
    if (!s_MusicFile.empty()) StopMusic();
    s_MusicFile = name;
    MP3_Play(s_MusicFile.c_str(), loop);
}

void CSoundHardware::PlayMIDI(const char* name, bool loop)
{
    if (!s_MusicFile.empty()) StopMusic();
    s_MusicFile = name;
    const size_t dot = s_MusicFile.rfind('.');
    if (dot != std::string::npos) s_MusicFile.replace(dot + 1, std::string::npos, "mp3");
    MP3_Play(s_MusicFile.c_str(), loop);
}

void CSoundHardware::StopMusic()
{
    s_MusicFile.clear();
    MP3_Stop();
}

bool CSoundHardware::PlayingMP3()
{
    return MP3_IsPlaying();
}

void CSoundHardware::Tick()
{
    if (g_NoAudio) return;
    Audio_CheckError("SoundHardware::Tick");
    for (SoundSlot& slot : g_SoundSlots)
    {
        HardwareSound* sound = slot.hardware;
        if (!slot.inUse || sound == nullptr || sound->fadeSteps <= 0) continue;
        sound->volume = std::clamp(sound->volume + sound->fadeStep, 0.0f, 1.0f);
        --sound->fadeSteps;
        for (uint32_t source : sound->sources)
        {
            ALint state = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcef(source, AL_GAIN, sound->volume * m_MasterVolume);
        }
    }
    if (s_MusicFadeSteps > 0)
    {
        --s_MusicFadeSteps;
        // The steps of a fade to the largest volume may add up past it: an infinite volume would turn into one
        // that is not a number at the next fade, and stay so.
        s_MusicVolume = std::min(s_MusicVolume + s_MusicFadeStep, FLT_MAX);
        MP3_SetVolume(s_MusicVolume);
    }
}
