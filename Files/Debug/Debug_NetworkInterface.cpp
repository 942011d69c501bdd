// The debugger link. It exists only when the run asks for it, listens on the loopback address alone, and
// holds the game while the debugger has it paused.
#include "Files/Debug/Debug_NetworkInterface.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Profiler.h"
#include "Files/Networking/zvServer.h"
#include "Files/Run/Run_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Files/Runtime/RunConfig.h"
#include "Files/Runtime/Timing.h"

#include <cstring>
#include <string>

namespace
{
constexpr int32_t kOutputCapacity = 32768;

struct LinkState
{
    zvServer* server = nullptr;
    bool connected = false;
    bool paused = false;
    int32_t picked = -1;
    double frameSum = 0.0;
    int32_t frameCount = 0;
    std::string output;
    bool outputCapture = false;
    std::string pendingText;
    bool hasPendingText = false;
    uint64_t serviceTime = 0;
};
LinkState s_Link;

void CaptureOutput(const char* text)
{
    Debug_AppendOutput(text);
}

void ServiceServer()
{
    if (s_Link.server == nullptr) return;
    s_Link.serviceTime = Timing_Time();
    s_Link.server->Service();
}

// Runs while the debugger holds the game: only the link is serviced. Ends on resume, on a step request, and
// when the debugger goes.
bool PausedLoop()
{
    for (;;)
    {
        ServiceServer();
        if (g_VMDebug.stepKind >= 0) return true;
        if (!s_Link.paused || !s_Link.connected || s_Link.server == nullptr) return false;
        Timing_Sleep(2000);
    }
}

void VMBreak(VMMachine*)
{
    g_VMDebug.pauseRequest = false;
    s_Link.paused = true;
    PausedLoop();
}

void VMService()
{
    VMBreakpoint_RestoreAll();
    ServiceServer();
    VMBreakpoint_InsertAll();
}

void DestroyAnnouncement() {}

void OnPacket(zvSocket* socket, IBuffer* reply, const uint8_t* packet, int32_t length)
{
    ProcessDebugPacket(socket, reply, packet, length);
}
} // namespace

void Debug_InitRemoteInterface()
{
    if (g_RemoteDebugPort > 0) Debug_StartServer(g_RemoteDebugPort);
}

bool Debug_StartServer(int32_t port)
{
    if (s_Link.server != nullptr) return true;
    zvServer* server = new zvServer(false);
    server->m_LoopbackOnly = true;
    if (server->Start(0, port, 1, true) < 0)
    {
        RunnerConsole.Output("Debugger: cannot listen on 127.0.0.1 port %d\n", port);
        delete server;
        return false;
    }
    s_Link.server = server;
    g_DebuggerHooks.onConnect = Debug_OnConnect;
    g_DebuggerHooks.destroyAnnouncement = DestroyAnnouncement;
    g_DebuggerHooks.onPacket = OnPacket;
    s_Link.outputCapture = true;
    g_DebugConsoleCapture = CaptureOutput;
    RunnerConsole.Output("Debugger: listening on 127.0.0.1 port %d\n", server->m_pListener->m_Port);
    return true;
}

void Debug_StopServer()
{
    if (s_Link.server == nullptr) return;
    NetworkBusy busy;
    zvServer* server = s_Link.server;
    s_Link.server = nullptr;
    // The debugger clients take no table slot: they are closed with their list.
    for (zvSocket* client : server->m_pClients->sockets)
        if (client != nullptr && client != server->m_pListener)
        {
            server->RemoveClient(client);
            client->Destroy();
            Network_Retire(client);
        }
    server->Shutdown();
    Network_Retire(server);
    if (s_Link.connected) Debug_OnConnect(false);
    g_DebuggerHooks = DebuggerHooks{};
    g_DebugConsoleCapture = nullptr;
    s_Link = LinkState{};
}

int32_t Debug_ServerPort()
{
    return s_Link.server != nullptr && s_Link.server->m_pListener != nullptr ? s_Link.server->m_pListener->m_Port : -1;
}

void Debug_ServiceLink()
{
    if (s_Link.server == nullptr) return;
    NetworkBusy busy;
    VMService();
    if (s_Link.paused && s_Link.connected) PausedLoop();
    if (s_Link.paused) return;
    s_Link.frameSum += DebugOverlay_GetLastRate();
    ++s_Link.frameCount;
}

void Debug_BreakLoop()
{
    if (s_Link.server == nullptr || !s_Link.connected) return;
    NetworkBusy busy;
    g_VMDebug.pauseRequest = false;
    s_Link.paused = true;
    PausedLoop();
}

bool Debug_IsConnected()
{
    return s_Link.connected;
}

void Debug_OnConnect(bool connected)
{
    s_Link.connected = connected;
    g_VMDebug.linkConnected = connected;
    g_VMDebug.service = connected ? VMService : nullptr;
    g_VMDebug.breakLoop = connected ? VMBreak : nullptr;
    DebugConsole.Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (connected) return;
    VMBreakpoint_ClearAll();
    Debug_SetPaused(false);
    g_DebugNoSleep = false;
    Profiler::SetEnabled(false);
}

void Debug_SetPaused(bool paused)
{
    Profiler::SetPaused(paused);
    s_Link.paused = paused;
    g_VMDebug.stepLine = -1;
    g_VMDebug.stepKind = -1;
}

bool Debug_IsPaused()
{
    return s_Link.paused;
}

void Debug_SetPendingText(const char* text)
{
    s_Link.hasPendingText = text != nullptr;
    s_Link.pendingText = text != nullptr ? text : "";
}

void Debug_AppendOutput(const char* text)
{
    if (!s_Link.outputCapture || text == nullptr) return;
    const size_t length = std::strlen(text);
    if (s_Link.output.size() + length > size_t(kOutputCapacity - 2)) return;
    s_Link.output += text;
}

namespace
{
void WriteU32(IBuffer* reply, uint32_t v)
{
    reply->WriteBytes(&v, 4, 1);
}

void WriteText(IBuffer* reply, const std::string& text)
{
    WriteU32(reply, uint32_t(text.size() + 1));
    reply->WriteBytes(text.c_str(), 1, int32_t(text.size() + 1));
}
} // namespace

void Debug_WriteOutput(IBuffer* reply)
{
    WriteText(reply, s_Link.output);
    s_Link.output.clear();
}

void Debug_WritePendingText(IBuffer* reply)
{
    WriteText(reply, s_Link.pendingText);
    s_Link.pendingText.clear();
    s_Link.hasPendingText = false;
}

int32_t Debug_PickedInstance()
{
    return s_Link.picked;
}

int32_t Debug_TakeMeanFrameRate()
{
    const int32_t mean = s_Link.frameCount > 0 ? int32_t(s_Link.frameSum / s_Link.frameCount) : 0;
    s_Link.frameSum = 0.0;
    s_Link.frameCount = 0;
    return mean;
}
