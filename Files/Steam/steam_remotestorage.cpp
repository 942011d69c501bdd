// Cloud files over the client's remote storage interface, and publishing a cloud file to the workshop.
// Results of sharing and publishing reach only the runner's console.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Function/TextArgument.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Steam/Steam_Builtins.h"
#include "Files/Steam/Steam_Main.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>


namespace
{

struct PublishState
{
    bool inProgress = false;
    bool shareFailed = false;
    int32_t sharesPending = 0;
    std::string file;
    std::string preview;
    std::string title;
    std::string description;
};

PublishState g_Publish;

class CPublishResult final : public CCallResult<RemoteStoragePublishFileResult_t>
{
public:
    CPublishResult() { m_LivesForTheRun = true; }

protected:
    void OnResult(RemoteStoragePublishFileResult_t* result, bool ioFailure) override
    {
        if (result->m_eResult == STEAM_RESULT_OK && !ioFailure)
            RunnerConsole.Output("workshop publish success\n");
        else
            RunnerConsole.Output("Error publishing to workshop - error code %d\n", result->m_eResult);
        g_Publish.inProgress = false;
    }
};

CPublishResult* g_pPublishResult = nullptr;

ISteamRemoteStorage* Storage()
{
    return g_pSteamInterfaces != nullptr ? g_pSteamInterfaces->remoteStorage : nullptr;
}

bool LoggedOn()
{
    return g_pSteamInterfaces != nullptr && g_pSteamInterfaces->user != nullptr &&
           g_pSteamInterfaces->user->BLoggedOn();
}

class CFileShareResultHandler final : public CCallResult<RemoteStorageFileShareResult_t>
{
public:
    explicit CFileShareResultHandler(bool forPublish) : m_ForPublish(forPublish) {}

protected:
    void OnResult(RemoteStorageFileShareResult_t* result, bool ioFailure) override
    {
        if (m_ForPublish)
            Workshop_OnPublishShareResult(result, ioFailure);
        else
            OnShareResult(result, ioFailure);
    }

private:
    static void OnShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure)
    {
        if (ioFailure)
            RunnerConsole.Output("File share failed : IO Failure\n");
        else if (result->m_eResult != STEAM_RESULT_OK)
            RunnerConsole.Output("File share failed with error: %d\n", result->m_eResult);
        else
            RunnerConsole.Output("File share success\n");
    }

    static void Workshop_OnPublishShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure)
    {
        if (ioFailure)
        {
            RunnerConsole.Output("File share failed: IO Failure\n");
            g_Publish.shareFailed = true;
        }
        else if (result->m_eResult != STEAM_RESULT_OK)
        {
            RunnerConsole.Output("File share failed with error: %d\n", result->m_eResult);
            g_Publish.shareFailed = true;
        }
        else
        {
            RunnerConsole.Output("File share success\n");
        }
        g_Publish.sharesPending -= 1;
        if (g_Publish.sharesPending > 0) return;
        ISteamRemoteStorage* storage = Storage();
        if (g_Publish.shareFailed || storage == nullptr || g_pPublishResult == nullptr)
        {
            g_Publish.inProgress = false;
            return;
        }
        g_pPublishResult->Bind(storage->PublishWorkshopFile(
            g_Publish.file.c_str(), g_Publish.preview.c_str(), Steam_AppId(), g_Publish.title.c_str(),
            g_Publish.description.c_str(), 0, nullptr, 0));
        // A publish that never answers must not block every later one.
        if (!g_pPublishResult->Bound()) g_Publish.inProgress = false;
    }

    bool m_ForPublish;
};

bool Share(const char* name, bool forPublish)
{
    auto* handler = new CFileShareResultHandler(forPublish);
    handler->Bind(Storage()->FileShare(name));
    if (handler->Bound()) return true;
    delete handler;
    return false;
}

// Local files by the read order: the save area, then the bundle.
bool LocalPath(const char* name, char* path, int32_t size)
{
    path[0] = '\0';
    if (name == nullptr) return false;
    if (LoadSave_SaveFileExists(name))
        LoadSave_SaveFileName(path, size, name);
    else if (LoadSave_BundleFileExists(name))
        LoadSave_BundleFileName(path, size, name);
    return path[0] != '\0';
}

double Steam_FileWrite(const char* name, const char* data, int32_t length)
{
    ISteamRemoteStorage* storage = Storage();
    if (storage == nullptr || name == nullptr) return 0;
    storage->FileForget(name);
    if (!storage->FileWrite(name, data, length)) return 0;
    storage->SetSyncPlatforms(name, -1);
    return 1;
}

double Steam_FileWriteFile(const char* cloudName, const char* localName)
{
    char path[1024];
    if (!LocalPath(localName, path, sizeof path))
    {
        RunnerConsole.Output("Failed to find local file %s\n", localName != nullptr ? localName : "");
        return 0;
    }
    FILE* file = Host_OpenRegularFile(path, nullptr, LoadSave_IsInSaveArea(path));
    if (file == nullptr)
    {
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", path);
        return 0;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0 || size > INT32_MAX - 1)
    {
        std::fclose(file);
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", path);
        return 0;
    }
    auto* contents = static_cast<char*>(MemoryManager::Alloc(size_t(size) + 1, __FILE__, __LINE__, true));
    const size_t read = std::fread(contents, 1, size_t(size), file);
    const bool whole = read == size_t(size) && !std::ferror(file);
    std::fclose(file);
    if (!whole)
    {
        // A file that shrank or failed under the read would go to the cloud cut short.
        MemoryManager::Free(contents);
        RunnerConsole.Output("ERROR!!! :: Failed to read file: %s\n", path);
        return 0;
    }
    const double written = Steam_FileWrite(cloudName, contents, int32_t(read));
    MemoryManager::Free(contents);
    return written;
}

double Steam_FileShare(const char* name)
{
    if (!LoggedOn())
    {
        RunnerConsole.Output("File share failed: must be logged on\n");
        return 0;
    }
    ISteamRemoteStorage* storage = Storage();
    // A name that holds no text names no file, and is not handed to the platform as a null text.
    if (storage == nullptr || name == nullptr || !storage->FileExists(name))
    {
        RunnerConsole.Output("File share failed: \"%s\" does not exist, must write first\n", name != nullptr ? name : "");
        return 0;
    }
    RunnerConsole.Output("Uploading %s to cloud...\n", name);
    // A share the client does not start (no call handle) never answers: it is no share under way.
    if (Share(name, false)) return 1;
    RunnerConsole.Output("File share failed: \"%s\" could not be started\n", name);
    return 0;
}

double Steam_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description)
{
    ISteamRemoteStorage* storage = Storage();
    if (storage == nullptr || file == nullptr) return 0;
    if (g_Publish.inProgress)
    {
        RunnerConsole.Output("Workshop publish already in progress...\n");
        return 0;
    }
    const bool withPreview = preview != nullptr && preview[0] != '\0';
    if (!storage->FileExists(file))
    {
        RunnerConsole.Output("Write file \"%s\" to remote storage first\n", file);
        return 0;
    }
    if (withPreview && !storage->FileExists(preview))
    {
        RunnerConsole.Output("Write file \"%s\" to remote storage first\n", preview);
        return 0;
    }
    if (!LoggedOn())
    {
        RunnerConsole.Output("Workshop publish error - user must be logged on\n");
        return 0;
    }
    RunnerConsole.Output("workshop publish - uploading to cloud...\n");
    // The state is set before the shares: an answer can only come in a later tick. A share that never
    // answers (a zero handle) is not waited for, but it is a failed share: the other share's answer must not
    // publish a file or preview that was never shared.
    g_Publish.inProgress = true;
    g_Publish.shareFailed = false;
    g_Publish.file = file;
    g_Publish.preview = withPreview ? preview : "";
    g_Publish.title = title != nullptr ? title : "";
    g_Publish.description = description != nullptr ? description : "";
    g_Publish.sharesPending = 0;
    for (const char* name : {file, withPreview ? preview : nullptr})
    {
        if (name == nullptr) continue;
        if (Share(name, true))
        {
            g_Publish.sharesPending += 1;
            continue;
        }
        RunnerConsole.Output("File share failed: \"%s\" could not be started\n", name);
        g_Publish.shareFailed = true;
    }
    // With no share under way nothing will ever answer: the publish has failed already.
    if (g_Publish.sharesPending == 0) g_Publish.inProgress = false;
    return g_Publish.inProgress ? 1 : 0;
}

#define BUILTIN(name) void name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
// Not started, or started without the interface this group needs.
#define UNLESS_READY(answer)                                                                                          \
    (void)argc;                                                                                                        \
    if (!IsSteamInitialised() || Storage() == nullptr)                                                                 \
    {                                                                                                                  \
        answer;                                                                                                        \
        return;                                                                                                        \
    }

BUILTIN(F_SteamIsCloudEnabledForApp)
{
    (void)args;
    UNLESS_READY(ZVSetReal(result, -1));
    ZVSetReal(result, Storage()->IsCloudEnabledForApp() ? 1 : 0);
}

BUILTIN(F_SteamIsCloudEnabledForAccount)
{
    (void)args;
    UNLESS_READY(ZVSetReal(result, -1));
    ZVSetReal(result, Storage()->IsCloudEnabledForAccount() ? 1 : 0);
}

template <bool (ISteamRemoteStorage::*Test)(const char*)> BUILTIN(F_SteamFileTest)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const char* name = ZVGetString(args, 0);
    ZVSetReal(result, name != nullptr && (Storage()->*Test)(name) ? 1 : 0);
}

BUILTIN(F_SteamGetQuotaTotal)
{
    (void)args;
    UNLESS_READY(ZVSetReal(result, -1));
    int32_t total = 0;
    int32_t available = 0;
    Storage()->GetQuota(&total, &available);
    ZVSetReal(result, total);
}

BUILTIN(F_SteamGetQuotaFree)
{
    (void)args;
    UNLESS_READY(ZVSetReal(result, -1));
    int32_t total = 0;
    int32_t available = 0;
    Storage()->GetQuota(&total, &available);
    ZVSetReal(result, available);
}

BUILTIN(F_SteamFileWrite)
{
    UNLESS_READY(ZVSetReal(result, -1));
    // The texts are taken before the length is converted: a script object's valueOf may free them.
    const TextArgument nameText(args, argc, 0);
    const TextArgument dataText(args, argc, 1);
    const char* name = nameText.Get();
    const char* data = dataText.Get();
    // Data that is no text is nothing to write: writing it as empty would empty the file the cloud holds.
    if (args[1].Kind() != VALUE_STRING)
    {
        RunnerConsole.Output("steam_file_write: the data is no text; \"%s\" is not written\n",
                             name != nullptr ? name : "");
        ZVSetReal(result, 0);
        return;
    }
    // The length as the game gave it, converted once: one below 0 or that is no number is no length, and
    // writing nothing in its place would empty the file the cloud holds.
    const double length = args[2].Kind() == VALUE_REAL    ? args[2].val
                          : args[2].Kind() == VALUE_INT64 ? double(args[2].v64)
                                                          : ZVGetReal(args, 2);
    // A kind that is no number was reported by the getter; the 0 it gave in its place is no length either.
    if (!SteamBuiltin::TakenAsNumber(args[2]))
    {
        ZVSetReal(result, 0);
        return;
    }
    if (!(length >= 0))
    {
        RunnerConsole.Output("steam_file_write: the length %g is below 0 or no number; \"%s\" is not written\n", length,
                             name != nullptr ? name : "");
        ZVSetReal(result, 0);
        return;
    }
    // Never more than the text holds: a longer length would read past it.
    const int32_t held = data != nullptr ? int32_t(std::strlen(data)) : 0;
    ZVSetReal(result, Steam_FileWrite(name, data != nullptr ? data : "", length < held ? int32_t(length) : held));
}

BUILTIN(F_SteamFileWriteFile)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const char* cloudName = ZVGetString(args, 0);
    ZVSetReal(result, Steam_FileWriteFile(cloudName, ZVGetString(args, 1)));
}

BUILTIN(F_SteamFileRead)
{
    UNLESS_READY(ZVSetText(result, nullptr));
    const char* name = ZVGetString(args, 0);
    ISteamRemoteStorage* storage = Storage();
    if (name == nullptr || !storage->FileExists(name))
    {
        RunnerConsole.Output("File read failed: file does not exist\n");
        ZVSetText(result, nullptr);
        return;
    }
    const int32_t size = storage->GetFileSize(name);
    if (size <= 0 || size == INT32_MAX)
    {
        ZVSetText(result, nullptr);
        return;
    }
    auto* data = static_cast<char*>(MemoryManager::Alloc(size_t(size) + 1, __FILE__, __LINE__, true));
    if (storage->FileRead(name, data, size) != size)
    {
        MemoryManager::Free(data);
        ZVSetText(result, nullptr);
        return;
    }
    data[size] = '\0';
    ZVSetText(result, data);
    MemoryManager::Free(data);
}

BUILTIN(F_SteamFileSize)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const char* name = ZVGetString(args, 0);
    ZVSetReal(result, name != nullptr ? Storage()->GetFileSize(name) : 0);
}

BUILTIN(F_SteamFileShare)
{
    UNLESS_READY(ZVSetReal(result, -1));
    ZVSetReal(result, Steam_FileShare(ZVGetString(args, 0)));
}

BUILTIN(F_SteamPublishWorkshopFile)
{
    UNLESS_READY(ZVSetReal(result, -1));
    const char* file = ZVGetString(args, 0);
    const char* preview = ZVGetString(args, 1);
    const char* title = ZVGetString(args, 2);
    ZVSetReal(result, Steam_PublishWorkshopFile(file, preview, title, ZVGetString(args, 3)));
}

const ServiceEntry kEntries[] = {
    {"steam_is_cloud_enabled_for_app", F_SteamIsCloudEnabledForApp, 0, false},
    {"steam_is_cloud_enabled_for_account", F_SteamIsCloudEnabledForAccount, 0, false},
    {"steam_file_persisted", F_SteamFileTest<&ISteamRemoteStorage::FilePersisted>, 1, false},
    {"steam_get_quota_total", F_SteamGetQuotaTotal, 0, false},
    {"steam_get_quota_free", F_SteamGetQuotaFree, 0, false},
    {"steam_file_write", F_SteamFileWrite, 3, false},
    {"steam_file_write_file", F_SteamFileWriteFile, 2, false},
    {"steam_file_read", F_SteamFileRead, 1, false},
    {"steam_file_delete", F_SteamFileTest<&ISteamRemoteStorage::FileDelete>, 1, false},
    {"steam_file_exists", F_SteamFileTest<&ISteamRemoteStorage::FileExists>, 1, false},
    {"steam_file_size", F_SteamFileSize, 1, false},
    {"steam_file_share", F_SteamFileShare, 1, false},
    {"steam_publish_workshop_file", F_SteamPublishWorkshopFile, 4, false},
};
} // namespace

ServiceEntries RemoteStorage_Entries()
{
    return kEntries;
}

void Steam_RemoteStorage_Init()
{
    g_pPublishResult = new CPublishResult();
    g_Publish.inProgress = false;
}

void Steam_RemoteStorage_Shutdown()
{
    delete g_pPublishResult;
    g_pPublishResult = nullptr;
    g_Publish = PublishState{};
}
