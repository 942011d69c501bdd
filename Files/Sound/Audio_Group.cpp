// Audio groups: the AGRP chunk, loading a group's file and preparing its sounds on a worker thread, and
// unloading once none of its sounds plays.
#include "Files/Sound/Audio_Group.h"

#include "Files/Base/Container.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Keeps the audio groups, each at the index equal to its id, and moves them between unloaded,
// loading, loaded and unloading. Load reads the group's file, points its sounds into those bytes
// and starts a worker that prepares them; Tick, called repeatedly, sees the worker end and
// announces the result. Unload only stops the voices, and a later Tick frees the file once nothing
// plays from it. Group 0 stands apart: it counts as loaded from the start and can be neither
// loaded nor unloaded here. AssignSounds must run before Load, which refuses a group with no
// counted sounds.
std::vector<CAudioGroup*> s_Groups;

const char* StateName(int32_t state)
{
    static const char* const names[4] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
    return state >= 0 && state < 4 ? names[state] : "?";
}

// Runs on the group's own thread and walks the whole asset table, since a sound carries its
// group's id.
uint32_t LoadThread(Thread* thread)
{
    auto* group = static_cast<CAudioGroup*>(thread->m_pData);
    for (CAudioSound* sound : g_Audio.assets)
    {
        if (sound == nullptr || sound->m_Group != group->m_Id) continue;
        Audio_PrepareSound(sound, group->m_Id);
        // Counts the sound even if its preparation made no buffer, so one bad sound cannot hold
        // progress below 100.
        group->CountLoaded();
    }
    return 0;
}
} // namespace

CAudioGroup::CAudioGroup() = default;

// The thread is joined before the lock goes, because CountLoaded takes that lock on the worker.
CAudioGroup::~CAudioGroup()
{
    if (m_pLoader != nullptr) m_pLoader->Wait();
    m_pLoader.reset();
    m_pLoaderLock.reset();
    MemoryManager::Free(m_pFileData);
    std::free(m_pName);
}

void CAudioGroup::SetState(int32_t state)
{
    // Setting the state a group already has logs nothing.
    if (state == m_State) return;
    m_State = state;
    RunnerConsole.Output("Audio group %d -> %s\n", m_Id, StateName(state));
}

void CAudioGroup::StartLoader()
{
    if (m_pLoader == nullptr) m_pLoader = std::make_unique<Thread>();
    // The lock must exist before the thread starts: CountLoaded uses it without a null check.
    if (m_pLoaderLock == nullptr) m_pLoaderLock = std::make_unique<Mutex>("AudioGroupLoader");
    // The previous load's thread has ended (the group was loaded before it could unload); join it first.
    m_pLoader->Wait();
    if (!m_pLoader->Start(LoadThread, this)) RunnerConsole.Output("Error %d creating audio group thread\n", m_pLoader->m_LastError);
}

void CAudioGroup::CountLoaded()
{
    const int32_t prepared = ++m_SoundsPrepared;
    m_pLoaderLock->Lock();
    // The percentage rounds down: with 3 sounds it goes 33, 66, 100. A group with no sounds reads
    // 100 rather than dividing by zero.
    m_Progress = m_SoundCount > 0 ? prepared * 100 / m_SoundCount : 100;
    m_pLoaderLock->Unlock();
}

bool AudioGroup_Load(uint8_t* data, uint32_t size, uint8_t*)
{
    RunnerConsole.Output("AudioGroup_Load()\n");
    CAudioGroupTable::Destroy();
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("AGRP list of %u bytes does not hold its count", size);
        return false;
    }
    // Every entry gets a group before any name is read, so ids and indexes agree even when a
    // record cannot be read; such a group just stays unnamed.
    for (int32_t i = 0; i < count; ++i)
    {
        auto* group = new CAudioGroup();
        group->m_Id = i;
        s_Groups.push_back(group);
    }
    ContainerAllowance allowance(g_Container.size);
    for (int32_t i = 0; i < count; ++i)
    {
        // The offsets follow the 4-byte count, so entry 2 lies at byte 12. The first word of a
        // record is in turn the offset of its name.
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        const uint8_t* record = Container_At(offset, 4);
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        if (name == nullptr) continue;
        // The name is copied for each entry that names the record.
        if (!allowance.Charge(4 + std::strlen(name) + 1, "the audio group records"))
        {
            CAudioGroupTable::Destroy();
            return false;
        }
        s_Groups[size_t(i)]->m_pName = strdup(name);
    }
    return true;
}

int32_t CAudioGroupTable::Count()
{
    return int32_t(s_Groups.size());
}

CAudioGroup* CAudioGroupTable::Get(int32_t group)
{
    if (group < 0 || group >= int32_t(s_Groups.size())) return nullptr;
    return s_Groups[size_t(group)];
}

// Rebuilds the counts and lists from scratch, so it can be run again. Sounds whose group id is
// outside the table are left out.
void CAudioGroupTable::AssignSounds()
{
    if (s_Groups.empty()) return;
    for (CAudioGroup* group : s_Groups)
    {
        group->m_SoundCount = 0;
        group->m_Sounds.clear();
    }
    for (CAudioSound* sound : g_Audio.assets)
        if (sound != nullptr && Get(sound->m_Group) != nullptr) ++Get(sound->m_Group)->m_SoundCount;
    for (CAudioSound* sound : g_Audio.assets)
        if (sound != nullptr && Get(sound->m_Group) != nullptr) Get(sound->m_Group)->m_Sounds.push_back(sound);
    for (CAudioGroup* group : s_Groups)
        group->m_SoundsListed = int32_t(group->m_Sounds.size());
}

bool CAudioGroupTable::Load(int32_t g)
{
    CAudioGroup* group = Get(g);
    // Only a fully unloaded group may start, so a second call during loading, or one before an
    // unload has finished, returns false.
    if (g == 0 || group == nullptr || group->m_SoundCount == 0 || group->m_State != AUDIOGROUP_UNLOADED) return false;
    char fileName[64];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", g);
    int32_t size = 0;
    auto* bytes = static_cast<uint8_t*>(LoadSave_ReadBundleFile(fileName, &size));
    if (bytes == nullptr)
    {
        RunnerConsole.Output("Failed to load %s\n", fileName);
        return false;
    }
    // The header takes 16 bytes: the tag is at 8, the chunk size at 12 and the body at 16. A
    // shorter file gives size 0 without being read.
    const uint32_t chunkSize = size >= 16 ? Container_ReadU32(bytes + 12) : 0;
    if (size < 16 || std::memcmp(bytes + 8, "AUDO", 4) != 0 || chunkSize == 0)
    {
        RunnerConsole.Output("Format error loading %s\n", fileName);
        MemoryManager::Free(bytes);
        return false;
    }
    // The group owns these bytes from here on, as its sounds will point into them until Tick
    // unloads the group.
    group->m_pFileData = bytes;
    group->m_FileSize = uint32_t(size);
    group->SetState(AUDIOGROUP_LOADING);
    group->m_SoundsPrepared = 0;
    group->m_Progress = 0;
    // The chunk may not claim more than the file holds.
    const uint32_t bodySize = chunkSize < uint32_t(size) - 16 ? chunkSize : uint32_t(size) - 16;
    // Entry offsets count from the start of the file, hence the separate base. A 100-byte file
    // claiming a 200-byte chunk gets a body of 84. The sounds must be bound before the loader
    // starts, as preparation skips a sound without data.
    Audio_WAVs(bytes + 16, bodySize, bytes, g);
    group->StartLoader();
    // True means that loading has begun; the group becomes loaded only in a later Tick.
    return true;
}

bool CAudioGroupTable::Unload(int32_t g)
{
    CAudioGroup* group = Get(g);
    if (g == 0 || group == nullptr || group->m_State != AUDIOGROUP_LOADED) return false;
    group->SetState(AUDIOGROUP_UNLOADING);
    Audio_StopGroup(g);
    return true;
}

bool CAudioGroupTable::IsLoaded(int32_t g)
{
    if (g == 0) return true;
    CAudioGroup* group = Get(g);
    return group != nullptr && group->m_State == AUDIOGROUP_LOADED;
}

// May already give 100 while IsLoaded is still false, because the worker finishes its count before
// Tick changes the state.
int32_t CAudioGroupTable::LoadProgress(int32_t g)
{
    if (g == 0) return 100;
    CAudioGroup* group = Get(g);
    if (group == nullptr) return 0;
    if (group->m_State == AUDIOGROUP_LOADED) return 100;
    if (group->m_State != AUDIOGROUP_LOADING) return 0;
    ZV_ASSERT(group->m_pLoaderLock != nullptr, "a group is marked loading only as its loader starts, lock and all");
    group->m_pLoaderLock->Lock();
    const int32_t progress = group->m_Progress;
    group->m_pLoaderLock->Unlock();
    return progress;
}

const char* CAudioGroupTable::GetName(int32_t g)
{
    CAudioGroup* group = Get(g);
    return group != nullptr && group->m_pName != nullptr ? group->m_pName : "<undefined>";
}

void CAudioGroupTable::Tick()
{
    // Starts at 1 because group 0 never goes through loading or unloading.
    for (size_t i = 1; i < s_Groups.size(); ++i)
    {
        CAudioGroup* group = s_Groups[i];
        if (group->m_State == AUDIOGROUP_UNLOADING && Audio_GroupIsIdle(group->m_Id))
        {
            // The sounds point into the file that is freed here: they forget it, and a length that was
            // never read is no longer known.
            for (CAudioSound* sound : group->m_Sounds)
            {
                // Detaches the buffer from any source still holding it before deleting it.
                sound->DeleteBuffer();
                sound->m_pData = nullptr;
                sound->m_DataLength = 0;
                sound->m_pCompressed = nullptr;
                sound->m_CompressedLength = 0;
            }
            MemoryManager::Free(group->m_pFileData);
            group->m_pFileData = nullptr;
            group->m_FileSize = 0;
            group->SetState(AUDIOGROUP_UNLOADED);
        }
        else if (group->m_State == AUDIOGROUP_LOADING)
        {
            ZV_ASSERT(group->m_pLoader != nullptr, "a group is marked loading only as its loader starts");
            if (group->m_pLoader->m_Running != 0) continue;
            group->m_pLoader->Wait();
            // The state changes before the event is posted, so whoever handles the event finds the
            // group loaded.
            group->SetState(AUDIOGROUP_LOADED);
            const int32_t map =
                CreateDsMapFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", double(group->m_Id), nullptr);
            Async_PostMapEvent(map, AUDIO_EVENT_SAVELOAD);
        }
    }
}

void CAudioGroupTable::Destroy()
{
    // A group that is still loading frees its file only once its loader, which reads it, has ended.
    for (CAudioGroup* group : s_Groups)
        delete group;
    s_Groups.clear();
}

// Goes by the group of the sound behind each active voice, so voices of other groups play on.
void Audio_StopGroup(int32_t g)
{
    if (!Audio_Running()) return;
    for (CAudioVoice* voice : g_Audio.voices)
    {
        if (!voice->m_Active) continue;
        CAudioSound* sound = Audio_GetSound(voice->m_SoundId);
        if (sound != nullptr && sound->m_Group == g) Voice_Stop(voice, false);
    }
}

bool Audio_GroupIsIdle(int32_t g)
{
    for (CAudioVoice* voice : g_Audio.voices)
    {
        // Ids from this base up name buffer sounds, queues and streams, which are not assets and
        // so hold no group back.
        if (!voice->m_Active || voice->m_SoundId < 0 || voice->m_SoundId >= AUDIO_BUFFER_SOUND_BASE) continue;
        CAudioSound* sound = Audio_GetSound(voice->m_SoundId);
        if (sound != nullptr && sound->m_Group == g) return false;
    }
    // A stopped voice gives its stream back at once, but the decoder thread lets go of the bytes only when it
    // takes the stop.
    return !COggAudio::HoldsGroup(g);
}
