// The remote debugger link: a loopback-only debugger server, pause and resume, the paused loop, the console
// text the debugger reads, and the packets it sends (Debug_GameData).
#pragma once

#include <cstdint>

class IBuffer;
class zvSocket;

// Starts the link when the run asked for it ("-remotedebug <port>"); otherwise nothing exists. With the link,
// "-debugannounce <port>" announces the runner to 127.0.0.1 at that port until a debugger connects, and
// "-debugwait" holds the first room until the debugger resumes the game.
void Debug_InitRemoteInterface();
// Listens on 127.0.0.1 at the port (0: any free port); false when it cannot.
bool Debug_StartServer(int32_t port);
// Drops the server and every debugger client.
void Debug_StopServer();
// The port the debugger server listens on, -1 without one.
int32_t Debug_ServerPort();

// Sends "VTS:Ping" in a 12-byte frame to 127.0.0.1 at the port every half second (PingIP) until a debugger
// connects; false without a server or when no socket can be made.
bool Debug_StartAnnouncing(int32_t port);
// The announcement socket's table index, -1 without one.
int32_t Debug_AnnouncementSocket();
void PingIP();
void DebuggerDestroyIPSocket();
// The start is held paused, without a room, until a debugger resumes the game; false without a server.
bool Debug_HoldStart();
bool Debug_IsWaitingForDebugger();
// The link's clock in microseconds (tests put their own in place).
extern uint64_t (*g_DebugLinkClock)();

void Debug_ServiceLink();
// Registers Debug_ServiceLink as the tick's debugger service (Files/Base/FrameServices.h).
void Debug_RegisterFrameService();
// The paused loop of a runtime error while a debugger is connected.
void Debug_BreakLoop();
bool Debug_IsConnected();
// Around a modal dialog while a debugger is connected: a worker services the link until the dialog closes.
void Debug_StartDialogThread();
void Debug_StopDialogThread();
// Held around a modal dialog: starts the worker when a debugger is connected, and stops it at the scope's end.
class DebugDialogScope
{
public:
    DebugDialogScope() : m_Active(Debug_IsConnected())
    {
        if (m_Active) Debug_StartDialogThread();
    }
    ~DebugDialogScope()
    {
        if (m_Active) Debug_StopDialogThread();
    }
    DebugDialogScope(const DebugDialogScope&) = delete;
    DebugDialogScope& operator=(const DebugDialogScope&) = delete;

private:
    const bool m_Active;
};
// Whether the calling thread is the dialog worker, which must leave the window and the graphics device alone.
bool Debug_OnDialogWorker();
void Debug_OnConnect(bool connected);
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();
void Debug_SetPendingText(const char* text);
// A runtime error report while a debugger is connected: it waits for the debugger in the paused loop instead
// of a dialog. False, doing nothing, when none is connected.
bool Debug_TakeErrorReport(const char* text);
void Debug_AppendOutput(const char* text);
// What a reply takes from the link (the console text, the error text, the period's frame rate and profile) is
// written into it at once but gone only when the reply has gone out: a request that gets no reply leaves it all
// for the next. A reply in the making starts with Debug_BeginReply and, once sent, ends with Debug_ReplySent.
void Debug_BeginReply();
void Debug_ReplySent();
// The console text not yet in this reply, and the error text once per reply.
void Debug_WriteOutput(IBuffer* reply);
void Debug_WritePendingText(IBuffer* reply);
// The texture summary of a machine-state reply: the number of textures and, when there is one, the application
// surface's id and the ids of all surfaces.
void Debug_WriteTextureList(IBuffer* reply);
// When the left mouse button has just gone down, picks the first active instance of the current room whose
// mask holds the mouse position.
void Debug_PickInstance();
// The instance picked with the mouse while paused, -1 none.
int32_t Debug_PickedInstance();
// The mean frame rate since the last status request that was answered (0 for a second one in the same reply).
int32_t Debug_TakeMeanFrameRate();
// Whether this reply has sent the profile of the period, which then restarts when the reply has gone out; a
// reply takes it once, and only when it held the period's figures (none are sent inside a frame).
bool Debug_ProfilePeriodTaken();
void Debug_TakeProfilePeriod();

// One debugger packet (Debug_GameData): the reply, when the command has one, goes to the socket.
void ProcessDebugPacket(zvSocket* socket, IBuffer* reply, const uint8_t* packet, int32_t length);
// The bytes past which a read request takes no more of its entries and its reply is not sent (256 MB; tests
// set their own): a request of many entries of large things (images, arrays) holds neither memory nor time
// beyond it.
extern int32_t g_DebugReplyLimit;
