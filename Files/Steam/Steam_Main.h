// The runner's Steam layer: loading the client library, start-up, the interface table, the per-frame
// tick and shut-down, and the binding of callbacks and call results to the runner's handlers.
#pragma once

#include "Host/Steam/SteamApi.h"

#include <cstdint>

struct SteamInterfaceTable
{
    ISteamUser* user;
    ISteamFriends* friends;
    ISteamUtils* utils;
    void* matchmaking;
    void* matchmakingServers;
    ISteamUserStats* userStats;
    ISteamApps* apps;
    void* networking;
    ISteamRemoteStorage* remoteStorage;
    ISteamScreenshots* screenshots;
    void* http;
    void* unifiedMessages;
    void* controller;
    ISteamUGC* ugc;
    void* appList;
    void* music;
    void* musicRemote;
    void* htmlSurface;
    void* inventory;
    void* video;
};
static_assert(sizeof(SteamInterfaceTable) == 20 * sizeof(void*));

extern bool g_bSteamInitialised;
extern SteamInterfaceTable* g_pSteamInterfaces;

// Starts Steam as far as the game header asks, then registers the Steam built-ins.
void Steam_RegisterFunctions();
void Steam_Init();
bool LoadSteamLib();
bool _steamInit();
bool Steam_GetInterfaces(SteamInterfaceTable* table);
bool IsSteamInitialised();
void Steam_Tick();
// Registers the tick as a per-frame service (Files/Base/FrameServices.h).
void Steam_RegisterFrameService();
void Steam_Shutdown();
void Steam_Finalise();
// The one the process's shut-down calls by its older name.
void Steam_ShutdownStub();
void Steam_WarningHook(int32_t severity, const char* text);
// Forgets a failed start-up so that a new one can be tried (tests; a process tries once).
void Steam_ForgetFailedStart();

// The running app's id (0 without the utils interface); a callback's game id must match it.
uint32_t Steam_AppId();
bool Steam_IsOwnGame(uint64_t gameId);

// The library's registration entry points; nothing happens while it is not loaded.
void Steam_RegisterCallback(CCallbackBase* callback, int32_t id);
void Steam_UnregisterCallback(CCallbackBase* callback);
void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
// A call the library answered (and forgot): the runner stops counting it as pending.
void Steam_ForgetCallResult(CCallbackBase* callback);

// A registered callback: a member of an owner object, handled by one of its methods.
template <class Owner, class Record> class CCallback final : public CCallbackBase
{
public:
    using Handler = void (Owner::*)(Record*);
    CCallback(Owner* owner, Handler handler) : m_pOwner(owner), m_Handler(handler)
    {
        Steam_RegisterCallback(this, Record::k_iCallback);
    }
    ~CCallback() override { Steam_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* param) override { (m_pOwner->*m_Handler)(static_cast<Record*>(param)); }
    void Run(void* param, bool, SteamAPICall_t) override { Run(param); }

private:
    Owner* m_pOwner;
    Handler m_Handler;
};

// A pending asynchronous call: one heap object per request. After its handler ran it deletes itself,
// unless the handler bound it to a new call (a retried lookup) or it lives for the whole run.
template <class Record> class CCallResult : public CCallbackBase
{
public:
    CCallResult() { m_iCallback = Record::k_iCallback; }
    ~CCallResult() override { Unbind(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // A zero handle binds nothing: that request never answers.
    void Bind(SteamAPICall_t call)
    {
        Unbind();
        m_Call = call;
        if (call != 0) Steam_RegisterCallResult(this, call);
    }
    void Unbind()
    {
        if (m_Call != 0) Steam_UnregisterCallResult(this, m_Call);
        m_Call = 0;
    }
    bool Bound() const { return m_Call != 0; }

    void Run(void* param) override { Run(param, false, m_Call); }
    void Run(void* param, bool ioFailure, SteamAPICall_t call) override
    {
        if (call != m_Call) return;
        // The library forgets a handle once it answers.
        m_Call = 0;
        Steam_ForgetCallResult(this);
        OnResult(static_cast<Record*>(param), ioFailure);
        if (!Bound() && !m_LivesForTheRun) delete this;
    }

protected:
    virtual void OnResult(Record* result, bool ioFailure) = 0;
    bool m_LivesForTheRun = false;

private:
    SteamAPICall_t m_Call = 0;
};

// Sub-starts and sub-shut-downs of the Steam services, in the order start-up runs them.
void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
void Steam_StoreStatsIfPending();
void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();
void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();
void Steam_UGC_Init();
void Steam_UGC_Shutdown();
