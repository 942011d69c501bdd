#include "Files/Function/Zuvo_Achievements.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
struct AchievementPost
{
    AchievementPost* next = nullptr;
    AchievementPost* previous = nullptr;
    uint32_t kind = 0;
    uint32_t value = 0;
    std::string name;
};

enum class PostState
{
    Idle,
    Waiting,
    Posted,
    Failed,
    BackingOff,
};

// Frames to wait after a failed or unknown post before the next attempt.
constexpr int32_t kBackOffFrames = 600;

Mutex* g_QueueMutex = nullptr;
bool g_Enabled = false;
AchievementPost* g_Head = nullptr;
AchievementPost* g_Tail = nullptr;
int32_t g_Count = 0;
bool g_Dirty = false;
// The queue was emptied but the file that still holds its old posts could not be cleared: the next save
// tries again.
bool g_ClearOwed = false;
// The queue belongs to the run that loaded it, from its registration to its shut-down; outside that time
// the save area may be another game's, and nothing is written into it.
bool g_Open = false;
PostState g_State = PostState::Idle;
AchievementPost* g_Current = nullptr;
int32_t g_BackOff = 0;

struct QueueLock
{
    QueueLock()
    {
        if (g_QueueMutex != nullptr) g_QueueMutex->Lock();
    }
    ~QueueLock()
    {
        if (g_QueueMutex != nullptr) g_QueueMutex->Unlock();
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
};

void Unlink(AchievementPost* post)
{
    (post->previous != nullptr ? post->previous->next : g_Head) = post->next;
    (post->next != nullptr ? post->next->previous : g_Tail) = post->previous;
    post->next = post->previous = nullptr;
    g_Count -= 1;
    g_Dirty = true;
}

void Append(AchievementPost* post)
{
    post->previous = g_Tail;
    post->next = nullptr;
    (g_Tail != nullptr ? g_Tail->next : g_Head) = post;
    g_Tail = post;
    g_Count += 1;
    g_Dirty = true;
}

void Remove(AchievementPost* post)
{
    Unlink(post);
    delete post;
    Achievement_SaveCache();
}

void EmptyQueue()
{
    while (g_Head != nullptr)
    {
        AchievementPost* post = g_Head;
        g_Head = post->next;
        delete post;
    }
    g_Tail = nullptr;
    g_Count = 0;
    g_Current = nullptr;
    g_State = PostState::Idle;
    g_BackOff = 0;
}

void PutLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The cache lives in the save area; before the game's name gives one there is nowhere to keep it.
bool HaveSaveArea()
{
    return Run_GetSaveDirectory()[0] != '\0';
}

// The platform's achievement service: there is none here, so a post never starts and nothing answers.
void Backend_Post(uint32_t, const char*, uint32_t) {}

bool CheckCount(int32_t argc, int32_t wanted)
{
    if (argc == wanted) return true;
    Error_ShowAction("Illegal argument count", false);
    return false;
}

bool CheckNameAndNumber(int32_t argc, RValue* args)
{
    if (!CheckCount(argc, 2)) return false;
    // The number may be a 32- or 64-bit integer or a truth value, as bytecode passes a literal or a comparison.
    if (args[0].Kind() != VALUE_STRING || !ZVIsNumber(args[1]))
    {
        Error_ShowAction("Illegal argument type", false);
        return false;
    }
    return true;
}

// The id the next asynchronous request will carry. The cloud back end takes none here, so the counter is
// advanced on its behalf: two saves in a row must not answer the same id.
int32_t TakeRequestId()
{
    return AsyncRequestNextId++;
}
} // namespace

void Achievement_Init()
{
    if (g_QueueMutex == nullptr) g_QueueMutex = new Mutex("comsachievementcache");
    QueueLock lock;
    EmptyQueue();
    g_Dirty = false;
    g_ClearOwed = false;
    g_Open = true;
}

void Achievement_Shutdown()
{
    Achievement_SaveCache();
    QueueLock lock;
    EmptyQueue();
    g_Dirty = false;
    g_ClearOwed = false;
    g_Open = false;
}

void Achievement_SetEnabled(bool enabled)
{
    g_Enabled = enabled;
}

bool Achievement_IsEnabled()
{
    return g_Enabled;
}

namespace
{
bool Enqueue(uint32_t kind, const char* name, uint32_t value)
{
    QueueLock lock;
    if (g_Count > ACHIEVEMENT_QUEUE_LIMIT) return false;
    auto* post = new AchievementPost;
    post->kind = kind;
    post->value = value;
    post->name = name != nullptr ? name : "";
    Append(post);
    return true;
}
} // namespace

void Achievement_Enqueue(uint32_t kind, const char* name, uint32_t value)
{
    if (Enqueue(kind, name, value)) Achievement_SaveCache();
}

std::vector<AchievementQueued> Achievement_Snapshot()
{
    QueueLock lock;
    std::vector<AchievementQueued> posts;
    for (const AchievementPost* post = g_Head; post != nullptr; post = post->next)
        posts.push_back({post->kind, post->name, post->value});
    return posts;
}

void Achievement_SaveCache()
{
    QueueLock lock;
    if (!g_Open || !HaveSaveArea()) return;
    size_t size = 0;
    for (const AchievementPost* post = g_Head; post != nullptr; post = post->next)
        size += post->name.size() + 9;
    if (size > size_t(INT32_MAX))
    {
        g_Dirty = false;
        return;
    }
    if (size == 0)
    {
        // An emptied queue must not leave its old posts in the file to be sent again at the next start;
        // without a file there is nothing to clear. A queue that was never changed since the last save has
        // nothing to clear either: the file may hold posts this run could not read.
        const bool clear = (g_Dirty || g_ClearOwed) && LoadSave_SaveFileExists(ACHIEVEMENT_CACHE_FILE);
        g_ClearOwed = clear && !LoadSave_WriteFile(ACHIEVEMENT_CACHE_FILE, "", 0);
        g_Dirty = false;
        return;
    }
    std::vector<uint8_t> block(size);
    uint8_t* at = block.data();
    for (const AchievementPost* post = g_Head; post != nullptr; post = post->next)
    {
        PutLe32(at, post->kind);
        std::memcpy(at + 4, post->name.c_str(), post->name.size() + 1);
        at += 4 + post->name.size() + 1;
        PutLe32(at, post->value);
        at += 4;
    }
    if (!LoadSave_WriteFile(ACHIEVEMENT_CACHE_FILE, block.data(), int32_t(size)))
        RunnerConsole.Output("Achievement cache not saved: %s could not be written (%s)\n", ACHIEVEMENT_CACHE_FILE,
                             std::strerror(errno));
    g_Dirty = false;
}

void Achievement_LoadCache()
{
    {
        QueueLock lock;
        if (g_Head != nullptr || !HaveSaveArea()) return;
    }
    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(LoadSave_ReadSaveFile(ACHIEVEMENT_CACHE_FILE, &size));
    if (data == nullptr)
    {
        // A missing file is an empty queue; one that is there but cannot be read is left as it is.
        if (errno != ENOENT)
            RunnerConsole.Output("Achievement cache: %s could not be read (%s); it is left as it is\n",
                                 ACHIEVEMENT_CACHE_FILE, std::strerror(errno));
        return;
    }
    struct Record
    {
        uint32_t kind;
        std::string name;
        uint32_t value;
    };
    std::vector<Record> records;
    int32_t position = 0;
    bool damaged = false;
    bool overfull = false;
    while (position < size)
    {
        // The queue takes no more than this: the records after them are not even read.
        if (records.size() > size_t(ACHIEVEMENT_QUEUE_LIMIT))
        {
            overfull = true;
            break;
        }
        // A record that would pass the end of the data ends the walk: what came before it is kept.
        if (size - position < 4)
        {
            damaged = true;
            break;
        }
        Record record;
        record.kind = GetLe32(data + position);
        position += 4;
        const auto* zero = static_cast<const uint8_t*>(std::memchr(data + position, 0, size_t(size - position)));
        if (zero == nullptr || data + size - (zero + 1) < 4)
        {
            damaged = true;
            break;
        }
        record.name.assign(reinterpret_cast<const char*>(data + position), size_t(zero - (data + position)));
        position = int32_t(zero + 1 - data);
        record.value = GetLe32(data + position);
        position += 4;
        records.push_back(std::move(record));
    }
    ZVFree(data);
    if (damaged)
    {
        RunnerConsole.Output("Achievement cache: a record passes the end of the file; the rest is dropped\n");
        // The file no longer matches the queue: it is rewritten with what was kept, even when that is nothing.
        QueueLock lock;
        g_Dirty = true;
    }
    if (overfull)
        RunnerConsole.Output("Achievement cache: more than %d posts; the rest is dropped\n", ACHIEVEMENT_QUEUE_LIMIT + 1);
    // One write for the whole file rather than one per record: the result is the same file.
    for (const Record& record : records)
        Enqueue(record.kind, record.name.c_str(), record.value);
    Achievement_SaveCache();
}

void Achievement_ProcessQueue()
{
    if (!g_Enabled) return;
    QueueLock lock;
    if (g_Head == nullptr && g_Current == nullptr && g_State != PostState::BackingOff) return;
    switch (g_State)
    {
    case PostState::Idle:
    {
        AchievementPost* post = g_Head;
        if (post == nullptr) return;
        g_Current = post;
        if (post->kind == 1 || post->kind == 2 || post->kind == 3)
        {
            g_State = PostState::Waiting;
            Backend_Post(post->kind, post->name.c_str(), post->value);
        }
        else
        {
            g_Current = nullptr;
            Remove(post);
            g_State = PostState::BackingOff;
            g_BackOff = kBackOffFrames;
        }
        break;
    }
    case PostState::Waiting:
        break;
    case PostState::Posted:
        if (g_Current != nullptr) Remove(g_Current);
        g_Current = nullptr;
        g_State = PostState::Idle;
        break;
    case PostState::Failed:
        g_BackOff = kBackOffFrames;
        g_State = PostState::BackingOff;
        if (g_Current != nullptr)
        {
            Unlink(g_Current);
            Append(g_Current);
            Achievement_SaveCache();
        }
        g_Current = nullptr;
        break;
    case PostState::BackingOff:
        if (g_BackOff > 0)
            g_BackOff -= 1;
        else
            g_State = PostState::Idle;
        break;
    }
}

void Achievement_OnPostResult(bool posted)
{
    QueueLock lock;
    if (g_State == PostState::Waiting) g_State = posted ? PostState::Posted : PostState::Failed;
}

int32_t Cloud_OnResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    const int32_t length = request->m_pData != nullptr ? std::max(request->m_DataSize, 0) : 0;
    std::vector<char> copy(size_t(length) + 2, '\0');
    if (length > 0) std::memcpy(copy.data(), request->m_pData, size_t(length));
    const char* error = nullptr;
    const char* description = nullptr;
    const char* resultText = nullptr;
    const int32_t status = request->m_HttpStatus;
    if (status < 0)
    {
        error = copy.data();
    }
    else if (status == 0)
    {
        description = copy.data();
        resultText = copy.data() + std::strlen(copy.data()) + 1;
        // A description without its zero byte leaves no result text inside the data.
        if (resultText > copy.data() + length) resultText = copy.data() + length;
    }
    else
    {
        resultText = copy.data();
    }
    *asyncLoad = CreateDsMapFromPairs(5, "id", double(request->m_ID), nullptr, "errorString", 0.0, error,
                                      "resultString", 0.0, resultText, "status", double(status), nullptr,
                                      "description", 0.0, description);
    return 67;
}

namespace
{
void F_AchievementLogin(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    ZVSetReal(result, 0);
    CheckCount(argc, 0);
}

void F_AchievementLogout(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    ZVSetReal(result, 0);
    CheckCount(argc, 0);
}

void F_AchievementAvailable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    ZVSetReal(result, 0);
    if (!CheckCount(argc, 0)) return;
    ZVSetReal(result, g_Enabled ? 1 : 0);
}

// Posts, increments and scores reach a back end only when achievements are available, which they never
// are here; the checks still report misuse as the game would see it elsewhere.
void F_AchievementPost(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    CheckNameAndNumber(argc, args);
}

void F_AchievementIncrement(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    CheckNameAndNumber(argc, args);
}

void F_AchievementPostScore(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    CheckNameAndNumber(argc, args);
}

void F_AchievementEvent(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    DebugConsole.Output("Calling F_Zuvo_AchievementEvent\n");
    if (argc > 0) (void)ZVGetString(args, 0);
}

void F_AchievementNoArguments(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, 0);
}

// The argument readers below read only what was passed: achievement_show is registered with two
// arguments but its back end takes three. Texts are read before numbers: the arguments are bare copies of
// the game's variables, and a number's conversion (a script object's valueOf) may free a variable's text.
void F_AchievementShow(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (argc > 1) (void)ZVGetString(args, 1);
    if (argc > 0) (void)ZVGetInt32(args, 0);
    if (argc > 2) (void)ZVGetInt32(args, 2);
}

void F_AchievementOneName(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (argc > 0) (void)ZVGetString(args, 0);
}

void F_AchievementLoadLeaderboard(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (argc > 0) (void)ZVGetString(args, 0);
    for (int32_t i = 1; i < argc && i < 4; ++i)
        (void)ZVGetInt32(args, i);
}

void F_AchievementSendChallenge(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    for (int32_t i = 0; i < argc && i < 3; ++i)
        (void)ZVGetString(args, i);
    for (int32_t i = 3; i < argc && i < 5; ++i)
        (void)ZVGetInt32(args, i);
}

void F_AchievementShowChallengeNotifications(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    for (int32_t i = 0; i < argc && i < 3; ++i)
        (void)ZVGetInt32(args, i);
}

void F_CloudFileSave(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (!CheckCount(argc, 2)) return;
    if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING)
    {
        Error_ShowAction("Illegal argument type", false);
        return;
    }
    const char* name = RValueStringPtr(&args[0]);
    if (name == nullptr)
    {
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", "");
        return;
    }
    int32_t size = 0;
    void* data = LoadSave_ReadFile(name, &size);
    if (data == nullptr)
    {
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    // The back end would take the text and the description here; it has no cloud to send them to.
    ZVFree(data);
    ZVSetReal(result, TakeRequestId());
}

void F_CloudStringSave(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (!CheckCount(argc, 2)) return;
    if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING)
    {
        Error_ShowAction("Illegal argument type", false);
        return;
    }
    ZVSetReal(result, TakeRequestId());
}

void F_CloudSynchronise(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, TakeRequestId());
}

const ServiceEntry kAchievementEntries[] = {
    {"Zuvo_LoginAchievements", F_AchievementLogin, 0, false},
    {"Zuvo_LogoutAchievements", F_AchievementLogout, 0, false},
    {"Zuvo_PostAchievement", F_AchievementPost, 2, false},
    {"Zuvo_PostScore", F_AchievementPostScore, 2, false},
    {"Zuvo_AchievementsAvailable", F_AchievementAvailable, 0, false},
    {"achievement_available", F_AchievementAvailable, 0, false},
    {"achievement_post_score", F_AchievementPostScore, 2, false},
    {"achievement_post", F_AchievementPost, 2, false},
    {"achievement_increment", F_AchievementIncrement, 2, false},
    {"achievement_event", F_AchievementEvent, 1, false},
    {"achievement_login", F_AchievementLogin, 0, false},
    {"achievement_logout", F_AchievementLogout, 0, false},
    {"achievement_reset", F_AchievementNoArguments, 0, false},
    {"achievement_show_achievements", F_AchievementNoArguments, 0, false},
    {"achievement_show", F_AchievementShow, 2, false},
    {"achievement_show_leaderboards", F_AchievementNoArguments, 0, false},
    {"achievement_load_friends", F_AchievementNoArguments, 0, false},
    {"achievement_load_leaderboard", F_AchievementLoadLeaderboard, 4, false},
    {"achievement_get_pic", F_AchievementOneName, 1, false},
    {"achievement_get_info", F_AchievementOneName, 1, false},
    {"achievement_load_progress", F_AchievementNoArguments, 0, false},
    {"achievement_send_challenge", F_AchievementSendChallenge, 5, false},
    {"achievement_get_challenges", F_AchievementNoArguments, 0, false},
    {"achievement_show_challenge_notifications", F_AchievementShowChallengeNotifications, 3, false},
};

const ServiceEntry kCloudEntries[] = {
    {"cloud_file_save", F_CloudFileSave, 2, true},
    {"cloud_string_save", F_CloudStringSave, 2, true},
    {"cloud_synchronise", F_CloudSynchronise, 0, true},
};
} // namespace

ServiceEntries Achievement_Entries()
{
    return kAchievementEntries;
}

ServiceEntries Cloud_Entries()
{
    return kCloudEntries;
}
