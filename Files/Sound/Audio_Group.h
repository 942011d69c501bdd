// Audio groups: sounds whose data lives in "audiogroup%d.dat" beside the game, loaded on a worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Thread;
class Mutex;
struct CAudioSound;

enum AudioGroupState : int32_t
{
    AUDIOGROUP_UNLOADED = 0,
    AUDIOGROUP_LOADING = 1,
    AUDIOGROUP_LOADED = 2,
    AUDIOGROUP_UNLOADING = 3,
};

struct CAudioGroup
{
    CAudioGroup();
    ~CAudioGroup();

    int32_t m_State = AUDIOGROUP_UNLOADED;
    int32_t m_Id = 0;
    int32_t m_SoundCount = 0;
    int32_t m_SoundsListed = 0;
    std::atomic<int32_t> m_SoundsPrepared{0};
    int32_t m_Progress = 0; // under the loader's lock
    uint8_t* m_pFileData = nullptr;
    uint32_t m_FileSize = 0;
    char* m_pName = nullptr;
    std::unique_ptr<Thread> m_pLoader;
    std::unique_ptr<Mutex> m_pLoaderLock;
    std::vector<CAudioSound*> m_Sounds;

    void SetState(int32_t state);
    void StartLoader();
    void CountLoaded();
};

class CAudioGroupTable
{
public:
    static void AssignSounds();
    static bool Load(int32_t group);
    static bool Unload(int32_t group);
    static bool IsLoaded(int32_t group);
    static int32_t LoadProgress(int32_t group);
    static const char* GetName(int32_t group);
    static void Tick();
    static void Destroy();
    static int32_t Count();
    static CAudioGroup* Get(int32_t group);
};

bool AudioGroup_Load(uint8_t* data, uint32_t size, uint8_t* container);
void Audio_StopGroup(int32_t group);
// True when no active voice plays an asset of the group.
bool Audio_GroupIsIdle(int32_t group);
