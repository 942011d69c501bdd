// The debugger link. It exists only when the run asks for it, listens on the loopback address alone, and
// holds the game while the debugger has it paused.
#include "Files/Debug/Debug_NetworkInterface.h"

#include "Files/Base/FrameServices.h"
#include "Files/Base/Messages.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/VM/VM_Debug.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Networking/zvServer.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

uint64_t (*g_DebugLinkClock)() = Timing_Time;

namespace
{
constexpr int32_t kOutputCapacity = 32768;
constexpr uint64_t kAnnouncementInterval = 500000;
constexpr uint64_t kGreetingAnswerTime = 10000000;
constexpr char kAnnouncement[] = "VTS:Ping";
constexpr char kAnnouncementAddress[] = "127.0.0.1";

struct LinkState
{
    zvServer* server = nullptr;
    int32_t announcementSocket = -1;
    zvSocket* announcer = nullptr; // what the announcement slot held when it was made
    uint32_t announcerSerial = 0;  // and that allocation of the slot
    int32_t announcementPort = 0;
    bool announcing = false;
    uint64_t lastAnnouncement = 0;
    bool waiting = false;
    bool connected = false;
    bool paused = false;
    int32_t picked = -1;
    bool pickSeen = false;
    double frameSum = 0.0;
    int32_t frameCount = 0;
    std::string output;
    bool outputCapture = false;
    std::string pendingText;
    bool hasPendingText = false;
    // What the reply in the making has taken: the length of the console text it holds, and whether it holds the
    // error text, the frame rate and the profile.
    size_t outputTaken = 0;
    bool pendingTaken = false;
    bool frameRateTaken = false;
    bool profileTaken = false;
    uint64_t serviceTime = 0;
};
LinkState s_Link;

// Whether the announcement slot still holds the socket the link made in it: the same allocation of the slot
// (a socket the game made after destroying ours may sit at the same index and even the same address).
bool AnnouncerInPlace()
{
    const NetworkSlot* slot = NetworkSlot_Get(s_Link.announcementSocket);
    return slot != nullptr && s_Link.announcer != nullptr && slot->socket == s_Link.announcer &&
           slot->serial == s_Link.announcerSerial;
}

void CaptureOutput(const char* text)
{
    Debug_AppendOutput(text);
}

// Set on the thread that is running the server's service, while it runs (packets are handled inside it).
thread_local bool t_InService = false;

void ServiceServer()
{
    if (s_Link.server == nullptr) return;
    s_Link.serviceTime = g_DebugLinkClock();
    const bool outer = t_InService;
    t_InService = true;
    s_Link.server->Service();
    t_InService = outer;
}

// Runs while the game is stopped inside its code (a breakpoint, or an error reported to the debugger): the link
// is serviced, the window kept answering and an instance can be picked. Ends on resume, on a step request, when the debugger goes and when the window is closed.
bool PausedLoop()
{
    const int32_t runningBefore = g_Running;
    for (;;)
    {
        Debug_PickInstance();
        Run_ProcessMessages();
        ServiceServer();
        if (g_VMDebug.stepKind >= 0) return true;
        if (!s_Link.paused || !s_Link.connected || s_Link.server == nullptr) return false;
        if (runningBefore != 0 && g_Running == 0) return false;
        Timing_Sleep(2000);
    }
}

// A break ends any step still waiting for its line: the loop holds until the debugger asks again.
void EnterBreak()
{
    g_VMDebug.pauseRequest = false;
    g_VMDebug.stepKind = -1;
    g_VMDebug.stepLine = -1;
    s_Link.paused = true;
}

void VMBreak(VMMachine*)
{
    EnterBreak();
    PausedLoop();
}

void VMService()
{
    VMBreakpoint_RestoreAll();
    ServiceServer();
    VMBreakpoint_InsertAll();
}

void OnPacket(zvSocket* socket, IBuffer* reply, const uint8_t* packet, int32_t length)
{
    ProcessDebugPacket(socket, reply, packet, length);
}

// Services the link while the main thread waits in a modal dialog and leaves the link alone.
std::unique_ptr<Thread> s_DialogWorker;
thread_local bool t_OnDialogWorker = false;

uint32_t DialogWorker(Thread* thread)
{
    t_OnDialogWorker = true;
    for (;;)
    {
        ServiceServer();
        if (thread->StopRequested()) return 0;
        Thread_Sleep(16);
    }
}
} // namespace

void Debug_InitRemoteInterface()
{
    if (g_RemoteDebugPort <= 0 || !Debug_StartServer(g_RemoteDebugPort)) return;
    if (g_RemoteDebugAnnouncePort > 0) Debug_StartAnnouncing(g_RemoteDebugAnnouncePort);
    if (g_RemoteDebugWait) Debug_HoldStart();
}

bool Debug_StartServer(int32_t port)
{
    if (s_Link.server != nullptr) return true;
    auto server = std::make_unique<zvServer>(false);
    server->m_LoopbackOnly = true;
    // A debugger answers the greeting at once; a peer that stays silent gives the one place back.
    server->m_AnswerTimeout = kGreetingAnswerTime;
    if (server->Start(0, port, 1, true) < 0)
    {
        RunnerConsole.Output("Debugger: cannot listen on 127.0.0.1 port %d\n", port);
        return false;
    }
    s_Link.server = server.release();
    g_DebuggerHooks.onConnect = Debug_OnConnect;
    g_DebuggerHooks.destroyAnnouncement = DebuggerDestroyIPSocket;
    g_DebuggerHooks.onPacket = OnPacket;
    s_Link.outputCapture = true;
    g_DebugConsoleCapture = CaptureOutput;
    g_VMDebug.writeOutput = Debug_WriteOutput;
    g_VMDebug.writeTextureList = Debug_WriteTextureList;
    g_VMDebug.writePendingText = Debug_WritePendingText;
    RunnerConsole.Output("Debugger: listening on 127.0.0.1 port %d\n", s_Link.server->m_pListener->m_Port);
    return true;
}

void Debug_StopServer()
{
    if (s_Link.server == nullptr) return;
    if (s_DialogWorker != nullptr) Debug_StopDialogThread();
    NetworkBusy busy;
    DebuggerDestroyIPSocket();
    zvServer* server = s_Link.server;
    s_Link.server = nullptr;
    // The debugger clients take no table slot: they are closed with their list.
    for (zvSocket* client : server->m_pClients->sockets)
        if (client != nullptr && client != server->m_pListener.get())
        {
            server->RemoveClient(client);
            client->Destroy();
            Network_Retire(client);
        }
    server->Shutdown();
    Network_Retire(server);
    if (s_Link.connected) Debug_OnConnect(false);
    g_DebuggerHold = false;
    Debug_ForgetAllArrays();
    g_DebuggerHooks = DebuggerHooks{};
    g_DebugConsoleCapture = nullptr;
    g_VMDebug.writeOutput = nullptr;
    g_VMDebug.writeTextureList = nullptr;
    g_VMDebug.writePendingText = nullptr;
    s_Link = LinkState{};
}

bool Debug_StartAnnouncing(int32_t port)
{
    if (s_Link.server == nullptr || port <= 0 || port > 65535) return false;
    DebuggerDestroyIPSocket();
    Winsock_Startup();
    const int32_t index = NetworkSlot_Alloc();
    if (index < 0) return false;
    zvSocket* socket = new zvSocket(1);
    g_NetworkSlots[index].socket = socket;
    socket->m_Id = index;
    // Bound to loopback before its first send, which would otherwise bind it to every address.
    if (socket->CreateHandle() == INVALID_SOCKET || socket->Bind(Socket_LoopbackAddress(), 0) != 0)
    {
        Network_Destroy(index);
        return false;
    }
    s_Link.announcementSocket = index;
    s_Link.announcer = socket;
    s_Link.announcerSerial = g_NetworkSlots[index].serial;
    s_Link.announcementPort = port;
    s_Link.announcing = true;
    s_Link.lastAnnouncement = 0;
    return true;
}

int32_t Debug_AnnouncementSocket()
{
    return s_Link.announcementSocket;
}

void PingIP()
{
    const uint64_t now = g_DebugLinkClock();
    if (s_Link.lastAnnouncement != 0 && now - s_Link.lastAnnouncement <= kAnnouncementInterval) return;
    s_Link.lastAnnouncement = now != 0 ? now : 1;
    DebugConsole.Output("PingIP %s Port:%d\n", kAnnouncementAddress, s_Link.announcementPort);
    // The slot may have been destroyed, and even reused, by the game: only our own socket announces.
    if (!AnnouncerInPlace()) return;
    const int32_t sent = s_Link.announcer->SendTo(kAnnouncementAddress, s_Link.announcementPort, kAnnouncement,
                                                  int32_t(sizeof kAnnouncement - 1), true);
    RunnerConsole.Output("---sent= %d\n", sent);
}

void DebuggerDestroyIPSocket()
{
    if (s_Link.announcementSocket >= 0)
    {
        DebugConsole.Output("DebuggerDestroyIPSocket %d\n", s_Link.announcementSocket);
        if (AnnouncerInPlace()) Network_Destroy(s_Link.announcementSocket);
        s_Link.announcementSocket = -1;
        s_Link.announcer = nullptr;
    }
    s_Link.announcing = false;
}

bool Debug_HoldStart()
{
    if (s_Link.server == nullptr) return false;
    s_Link.waiting = true;
    s_Link.paused = true;
    return true;
}

bool Debug_IsWaitingForDebugger()
{
    return s_Link.waiting;
}

int32_t Debug_ServerPort()
{
    return s_Link.server != nullptr && s_Link.server->m_pListener != nullptr ? s_Link.server->m_pListener->m_Port : -1;
}

void Debug_RegisterFrameService()
{
    FrameService_Register(TICK_SERVICE_DEBUGGER, Debug_ServiceLink);
}

void Debug_ServiceLink()
{
    if (s_Link.server == nullptr) return;
    NetworkBusy busy;
    VMService();
    if (s_Link.waiting && !s_Link.paused)
    {
        // The debugger has resumed the held start: the game begins with its first room.
        s_Link.waiting = false;
        g_DebuggerHold = false;
        Run_StartFirstRoom();
        s_Link.paused = false;
    }
    if (s_Link.announcing) PingIP();
    // A pause holds the frame tick, not this call: the tick goes on sleeping, pumping the window, ticking the
    // audio and servicing the link, and runs no frame until the debugger resumes, steps or goes.
    g_DebuggerHold = s_Link.paused;
    if (s_Link.paused)
    {
        Debug_PickInstance();
        return;
    }
    s_Link.frameSum += DebugOverlay_GetLastRate();
    ++s_Link.frameCount;
}

void Debug_BreakLoop()
{
    if (s_Link.server == nullptr || !s_Link.connected) return;
    NetworkBusy busy;
    EnterBreak();
    PausedLoop();
}

bool Debug_OnDialogWorker()
{
    return t_OnDialogWorker;
}

bool Debug_IsConnected()
{
    return s_Link.connected;
}

// A dialog opened while a packet is handled (a watch that calls a dialog built-in) is already inside a
// service of the link, on the main thread or on the worker itself: no worker is started or stopped for it.
static bool DialogInsideService()
{
    return t_InService || t_OnDialogWorker;
}

void Debug_StartDialogThread()
{
    if (DialogInsideService()) return;
    Profiler::SetPaused(true);
    if (s_DialogWorker != nullptr || s_Link.server == nullptr) return;
    g_VMDebug.pauseRequest = false;
    s_DialogWorker = std::make_unique<Thread>();
    if (!s_DialogWorker->Start(DialogWorker, nullptr)) s_DialogWorker.reset();
}

void Debug_StopDialogThread()
{
    if (DialogInsideService()) return;
    // A pause the debugger asked for while the dialog was up holds the game from here on: the profiler stays
    // paused with it until the resume.
    Profiler::SetPaused(s_Link.paused);
    if (s_DialogWorker == nullptr) return;
    s_DialogWorker->RequestStop();
    s_DialogWorker->Wait();
    s_DialogWorker.reset();
}

void Debug_OnConnect(bool connected)
{
    s_Link.connected = connected;
    g_VMDebug.linkConnected = connected;
    g_VMDebug.service = connected ? VMService : nullptr;
    g_VMDebug.breakLoop = connected ? VMBreak : nullptr;
    DebugConsole.Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (connected) return;
    Debug_ForgetAllArrays();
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
    // Code that is running (the link is serviced from inside it, or from the worker while it waits in a dialog)
    // stops at its next instruction; between frames the pause holds the frame tick.
    g_VMDebug.pauseRequest = paused && VM_CurrentMachine != nullptr;
    // The window belongs to the main thread; during a dialog it is the dialog that is in front.
    if (!paused && !t_OnDialogWorker) Display_BringToFront();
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

bool Debug_TakeErrorReport(const char* text)
{
    if (!Debug_IsConnected()) return false;
    // The error holds the game as a breakpoint does: the time held is no part of the frame's measurements.
    Profiler::SetPaused(true);
    Debug_SetPendingText(text);
    Debug_BreakLoop();
    Debug_SetPendingText(nullptr);
    return true;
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

void Debug_BeginReply()
{
    s_Link.outputTaken = 0;
    s_Link.pendingTaken = false;
    s_Link.frameRateTaken = false;
    s_Link.profileTaken = false;
}

void Debug_ReplySent()
{
    s_Link.output.erase(0, std::min(s_Link.outputTaken, s_Link.output.size()));
    if (s_Link.pendingTaken)
    {
        s_Link.pendingText.clear();
        s_Link.hasPendingText = false;
    }
    if (s_Link.frameRateTaken)
    {
        s_Link.frameSum = 0.0;
        s_Link.frameCount = 0;
    }
    if (s_Link.profileTaken) Profiler::StartDebugPeriod();
    Debug_BeginReply();
}

void Debug_WriteOutput(IBuffer* reply)
{
    WriteText(reply, s_Link.output.substr(std::min(s_Link.outputTaken, s_Link.output.size())));
    s_Link.outputTaken = s_Link.output.size();
}

void Debug_WritePendingText(IBuffer* reply)
{
    WriteText(reply, s_Link.pendingTaken ? std::string() : s_Link.pendingText);
    s_Link.pendingTaken = true;
}

void Debug_PickInstance()
{
    int32_t x = 0, y = 0;
    bool held = false;
    IO_GetPendingMouse(&x, &y, &held);
    if (held == s_Link.pickSeen) return;
    s_Link.pickSeen = held;
    if (!held) return;
    s_Link.picked = -1;
    if (Run_Room == nullptr) return;
    int32_t roomX = 0, roomY = 0;
    Window_PointToRoom(x, y, &roomX, &roomY);
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        if (instance->IsActive() && instance->CollidesWithPoint(float(roomX), float(roomY), true))
        {
            s_Link.picked = instance->m_ID;
            return;
        }
}

int32_t Debug_PickedInstance()
{
    return s_Link.picked;
}

int32_t Debug_TakeMeanFrameRate()
{
    const bool taken = s_Link.frameRateTaken;
    s_Link.frameRateTaken = true;
    return !taken && s_Link.frameCount > 0 ? int32_t(s_Link.frameSum / s_Link.frameCount) : 0;
}

bool Debug_ProfilePeriodTaken()
{
    return s_Link.profileTaken;
}

void Debug_TakeProfilePeriod()
{
    s_Link.profileTaken = true;
}
