// Sound assets from the SOND and AUDO chunks, their preparation into OpenAL buffers, and sounds by id and
// by name.
#include "Files/Sound/Audio_Main.h"

#include "Files/Base/Container.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

AudioTables g_Audio;

namespace
{
char* CopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// The SOND kind decides how the sound is kept: streamed from its own file, compressed in memory, or decoded
// whole when prepared. Kinds below 100 are the older form.
void SetKindFlags(CAudioSound* sound, uint32_t kind)
{
    if (kind < 100)
    {
        sound->m_Streamed = kind > 0;
        sound->m_Compressed = kind > 0;
        return;
    }
    sound->m_Streamed = kind == 100;
    sound->m_Compressed = kind == 100 || kind == 102;
    sound->m_DecompressOnLoad = kind == 103;
}
} // namespace

void CAudioSound::DeleteBuffer()
{
    if (m_ALBuffer != AUDIO_NO_BUFFER && m_ALBuffer != 0 && alIsBuffer(m_ALBuffer))
    {
        // A voice that ended on an emitter is let go without touching its source, which keeps the buffer
        // attached; OpenAL refuses to delete a buffer a source holds, so such a source lets go of it first.
        for (const uint32_t source : g_Audio.sources)
        {
            ALint type = 0, held = 0;
            alGetSourcei(source, AL_SOURCE_TYPE, &type);
            if (type != AL_STATIC) continue;
            alGetSourcei(source, AL_BUFFER, &held);
            if (uint32_t(held) != m_ALBuffer) continue;
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
        }
        alDeleteBuffers(1, &m_ALBuffer);
    }
    m_ALBuffer = AUDIO_NO_BUFFER;
}

void CAudioSound::Release()
{
    std::free(m_pFileName);
    m_pFileName = nullptr;
    std::free(m_pResolvedPath);
    m_pResolvedPath = nullptr;
    DeleteBuffer();
    m_pQueueVoice = nullptr;
}

bool Audio_Running()
{
    return !g_NoAudio && g_Options.audioEngine;
}

bool Audio_IsEnabled()
{
    return g_Options.audioEngine;
}

void Audio_CheckError(const char* where)
{
    // Without a context the library answers every call with an error of its own: there is none to report.
    if (alcGetCurrentContext() == nullptr) return;
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("OpenAL error: %d (%s)\n", error, where);
}

int32_t Audio_FrameMilliseconds()
{
    int32_t speed = Run_Room != nullptr ? Run_Room->GetSpeed() : 30;
    if (speed <= 0) speed = 30;
    const int32_t ms = 1000 / speed;
    return ms < 1 ? 1 : ms;
}

bool Audio_IsQueueId(int32_t id)
{
    return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE;
}

bool Audio_IsStreamId(int32_t id)
{
    return id >= AUDIO_STREAM_BASE && id < AUDIO_VOICE_BASE;
}

namespace
{
void FreeAssets()
{
    for (CAudioSound* sound : g_Audio.assets)
        delete sound;
    for (char* name : g_Audio.names)
        std::free(name);
    g_Audio.assets.clear();
    g_Audio.names.clear();
}
} // namespace

void Sound_ResetChunks()
{
    Sound_FreeAll();
    FreeAssets();
}

bool Audio_ReadAUDO(uint8_t* data, uint32_t size, uint8_t* container)
{
    return Audio_WAVs(data, size, container, 0);
}

bool Audio_Load(uint8_t* data, uint32_t size, uint8_t*)
{
    RunnerConsole.Output("Audio_Load()\n");
    FreeAssets();
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("SOND list of %u bytes does not hold its count", size);
        return false;
    }
    g_Audio.assets.assign(size_t(count), nullptr);
    g_Audio.names.assign(size_t(count), nullptr);
    // The names are copied for each sound that names them.
    ContainerAllowance allowance(g_Container.size);
    bool sound = true;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, 36);
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        const uint32_t fileOffset = record != nullptr ? Container_ReadU32(record + 12) : 0;
        const char* fileName = fileOffset == 0 ? "" : Container_Text(fileOffset);
        if (name == nullptr || fileName == nullptr)
        {
            Container_Error("sound %d at offset %u lies outside the container", i, offset);
            sound = false;
            continue;
        }
        if (!allowance.Charge(36 + std::strlen(name) + std::strlen(fileName) + 2, "the sound records"))
        {
            sound = false;
            break;
        }
        auto* asset = new CAudioSound();
        asset->m_pFileName = CopyText(fileName);
        // A volume below 0 or not a number is silence: OpenAL would refuse it and keep a source's old gain.
        const float volume = Container_ReadF32(record + 20);
        asset->m_Gain = volume >= 0.0f ? volume : 0.0f;
        asset->m_Group = Container_ReadI32(record + 28);
        asset->m_AudioIndex = Container_ReadI32(record + 32);
        asset->m_ALBuffer = 0;
        SetKindFlags(asset, Container_ReadU32(record + 4));
        g_Audio.assets[size_t(i)] = asset;
        g_Audio.names[size_t(i)] = CopyText(name);
    }
    return sound;
}

bool Audio_WAVs(const uint8_t* body, uint32_t size, const uint8_t* base, int32_t group)
{
    RunnerConsole.Output("Audio_WAVs()\n");
    if (body == nullptr || size < 4) return true;
    const uint64_t count = Container_ReadU32(body);
    const uint64_t listed = (size - 4) / 4;
    const uint64_t entries = count < listed ? count : listed;
    // Entries must lie inside the chunk body: a container or group file is outside input.
    const uint64_t bodyStart = uint64_t(body - base);
    const uint64_t bodyEnd = bodyStart + size;
    const bool noGroups = CAudioGroupTable::Count() == 0;
    // Each sound makes a buffer of its entry: sounds that share one may together take a few times the body.
    ContainerAllowance allowance(size);
    for (CAudioSound* sound : g_Audio.assets)
    {
        if (sound == nullptr) continue;
        if (noGroups) sound->m_Group = 0;
        if (sound->m_Group != group) continue;
        sound->m_pData = nullptr;
        sound->m_DataLength = 0;
        if (sound->m_AudioIndex < 0 || uint64_t(sound->m_AudioIndex) >= entries) continue;
        const uint64_t offset = Container_ReadU32(body + 4 + 4 * size_t(sound->m_AudioIndex));
        if (offset == 0 || offset < bodyStart || offset + 4 > bodyEnd) continue;
        const uint64_t length = Container_ReadU32(base + offset);
        if (offset + 4 + length > bodyEnd)
        {
            RunnerConsole.Output("Audio_WAVs: entry %d runs past its chunk\n", sound->m_AudioIndex);
            continue;
        }
        if (!allowance.Take(length))
        {
            RunnerConsole.Output("Audio_WAVs: entry %d is shared by more sounds than its chunk holds\n",
                                 sound->m_AudioIndex);
            continue;
        }
        sound->m_pData = base + offset + 4;
        sound->m_DataLength = uint32_t(length);
    }
    return true;
}

void Audio_PrepareSound(CAudioSound* sound, int32_t group)
{
    if (g_NoAudio || sound == nullptr || sound->m_pData == nullptr) return;
    if (CAudioGroupTable::Count() == 0)
        sound->m_Group = 0;
    else if (sound->m_Group != group)
        return;
    if (sound->m_Streamed)
    {
        std::free(sound->m_pResolvedPath);
        sound->m_pResolvedPath = nullptr;
        return;
    }
    if (sound->m_DecompressOnLoad)
    {
        sound->m_pCompressed = sound->m_pData;
        sound->m_CompressedLength = sound->m_DataLength;
        sound->m_ALBuffer = DecompressOgg(sound);
        return;
    }
    if (sound->m_Compressed)
    {
        sound->m_pCompressed = sound->m_pData;
        sound->m_CompressedLength = sound->m_DataLength;
        return;
    }
    // An image whose chunks claim more than it holds would be read past its end: it makes no buffer.
    if (!Sound_FileImageFits(sound->m_pData, sound->m_DataLength))
    {
        sound->m_ALBuffer = 0;
        return;
    }
    // freealut keeps one error for the whole process: loaders of two groups that read their images at once
    // would each see the other's failure, so one image is read at a time.
    static std::mutex imageLock;
    const std::lock_guard<std::mutex> lock(imageLock);
    alutGetError();
    // OpenAL keeps one error for the whole context, and freealut takes any error it finds pending after making
    // the buffer for its own: one the game's thread left waiting for its next check would fail this image. It
    // is reported here in that check's place.
    Audio_CheckError("Audio_PrepareSound");
    const ALuint buffer = alutCreateBufferFromFileImage(sound->m_pData, ALsizei(sound->m_DataLength));
    if (alutGetError() == ALUT_ERROR_NO_ERROR && alGetError() == AL_NO_ERROR && buffer != AL_NONE)
    {
        sound->m_ALBuffer = buffer;
        return;
    }
    // A buffer made before the error was seen is not kept, and not left behind either.
    if (buffer != AL_NONE && alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
    sound->m_ALBuffer = 0;
}

void Audio_Prepare()
{
    if (g_NoAudio || !g_Options.audioEngine) return;
    // Without groups every asset is in group 0 whatever its SOND word says: the binding of the AUDO entries
    // sets that, but a game whose sounds all stream from files of their own may have no entries to bind.
    if (CAudioGroupTable::Count() == 0)
        for (CAudioSound* sound : g_Audio.assets)
            if (sound != nullptr) sound->m_Group = 0;
    CAudioGroupTable::AssignSounds();
    for (CAudioSound* sound : g_Audio.assets)
        if (sound != nullptr && sound->m_Group == 0) Audio_PrepareSound(sound, 0);
}

CAudioSound* Audio_GetSound(int32_t id)
{
    if (id >= 0 && id < int32_t(g_Audio.assets.size())) return g_Audio.assets[size_t(id)];
    auto slot = [](const std::vector<CAudioSound*>& table, int32_t index) -> CAudioSound*
    { return index >= 0 && index < int32_t(table.size()) ? table[size_t(index)] : nullptr; };
    if (id >= AUDIO_BUFFER_SOUND_BASE && id < AUDIO_QUEUE_BASE)
        return slot(g_Audio.bufferSounds, id - AUDIO_BUFFER_SOUND_BASE);
    if (Audio_IsQueueId(id)) return slot(g_Audio.queues, id - AUDIO_QUEUE_BASE);
    if (Audio_IsStreamId(id)) return slot(g_Audio.streams, id - AUDIO_STREAM_BASE);
    return nullptr;
}

int32_t Audio_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = int32_t(g_Audio.names.size()) - 1; i >= 0; --i)
        if (g_Audio.names[size_t(i)] != nullptr && std::strcmp(g_Audio.names[size_t(i)], name) == 0) return i;
    return -1;
}

const char* Audio_GetName(int32_t id)
{
    if (!g_Options.audioEngine) return "<undefined>";
    if (id >= AUDIO_VOICE_BASE)
    {
        CAudioVoice* voice = Audio_FindVoice(id);
        id = voice != nullptr ? voice->m_SoundId : -1;
    }
    if (id >= 0 && id < int32_t(g_Audio.names.size()) && g_Audio.names[size_t(id)] != nullptr)
        return g_Audio.names[size_t(id)];
    return "<undefined>";
}

bool Audio_Exists(int32_t id)
{
    if (g_NoAudio) return false;
    if (id >= AUDIO_VOICE_BASE)
    {
        // A voice ends on the mixer's thread, so whether it still exists is a read a played-back run takes
        // from its recording.
        CAudioVoice* voice = Audio_FindVoice(id);
        return Replay_Int(REPLAY_SOUND, voice != nullptr && Voice_IsPlaying(voice) ? 1 : 0) != 0;
    }
    return id >= 0 && id < int32_t(g_Audio.assets.size()) && g_Audio.assets[size_t(id)] != nullptr;
}

int32_t Audio_GetType(int32_t id)
{
    if (g_NoAudio) return -1;
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return -1;
    return sound->m_Streamed ? 1 : 0;
}

int32_t Audio_Count()
{
    return int32_t(g_Audio.names.size());
}

const char* Audio_NameAt(int32_t index)
{
    if (index < 0 || index >= int32_t(g_Audio.names.size())) return nullptr;
    return g_Audio.names[size_t(index)];
}

bool Audio_ResolvePath(CAudioSound* sound, char* tried, int32_t triedSize)
{
    ZV_ASSERT(sound != nullptr, "a path is resolved for a sound that was found");
    if (sound->m_pFileName == nullptr) return false;
    char path[1024];
    LoadSave_BundleFileName(path, sizeof path, sound->m_pFileName);
    if (tried != nullptr && triedSize > 0)
    {
        std::strncpy(tried, path, size_t(triedSize) - 1);
        tried[triedSize - 1] = '\0';
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::free(sound->m_pResolvedPath);
    sound->m_pResolvedPath = CopyText(path);
    return true;
}
