// The remote debugger link over 127.0.0.1: off unless asked for, the greeting, read commands and their
// replies, names that denote nothing, malformed packets, and a pause held until the debugger resumes.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Files/Base/ZVError.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/VM/VM_Debug.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Function/Function_D3D.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/IO/IO_Functions.h"
#include "Files/Base/RValue_Convert.h"
#include "Host/Win32/HostDialog.h"
#include "tests/Debug/DebugPacketBytes.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Networking/zvServer.h"
#include "Files/Networking/zvSocket.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Run/Run_Main.h"
#include "Win32/Shutdown.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Messages.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "tests/Host/DevicePixels.h"
#include "tests/fixtures/ValueOfObject.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
uint32_t Word(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A request: header with its total length, the command, then the fields.
Bytes Request(uint32_t command, const Bytes& fields)
{
    Bytes b;
    Put(b, 0xBE11C0DEu);
    Put(b, 44);
    Put(b, uint32_t(16 + fields.size()));
    Put(b, command);
    b.insert(b.end(), fields.begin(), fields.end());
    return b;
}

// A local peer on the debugger's port (with a receive buffer of that many bytes, 0 for the system's), and the
// bytes waiting on it.
int OpenPeer(int receiveBuffer = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(Debug_ServerPort()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval t{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int Queued(int fd)
{
    int n = 0;
    ioctl(fd, FIONREAD, &n);
    return n;
}

class DebuggerLink : public testing::Test
{
protected:
    void SetUp() override
    {
        Listen();
        Connect();
    }
    void Listen()
    {
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Debug_StartServer(0));
    }
    // Connects and answers the greeting as a debugger does.
    void Connect()
    {
        m_Fd = OpenPeer(m_ReceiveBuffer);
        ServiceUntil([this] { return Queued(m_Fd) >= 18; });
        ASSERT_EQ(Read(18).size(), 18u);
        Bytes answer;
        Put(answer, 0x534B4831u);
        Put(answer, 0x4C4E4B21u);
        Put(answer, 16);
        Put(answer, 0);
        Write(answer);
        ServiceUntil([] { return Debug_IsConnected(); });
        ASSERT_TRUE(Debug_IsConnected());
        ASSERT_EQ(Read(12).size(), 12u);
    }
    void TearDown() override
    {
        close(m_Fd);
        Debug_StopServer();
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::printf("%s", log.c_str());
    }
    void Write(const Bytes& b) { ASSERT_EQ(send(m_Fd, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
    Bytes Read(size_t n)
    {
        Bytes out(n);
        size_t got = 0;
        while (got < n)
        {
            const ssize_t r = recv(m_Fd, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += size_t(r);
        }
        out.resize(got);
        return out;
    }
public:
    // Sends a request that nothing on this thread services, and answers the first word of the reply (0 when
    // none came before the read timed out).
    uint32_t ExchangeUnserviced()
    {
        Write(Request(15, {}));
        return Word(Read(16), 0);
    }

protected:
    template <typename F> void ServiceUntil(F done)
    {
        for (int i = 0; i < 30000 && !done(); ++i)
        {
            Debug_ServiceLink();
            usleep(1000);
        }
    }
    // Sends a request, services the link, and reads the whole reply.
    Bytes Exchange(const Bytes& request)
    {
        Write(request);
        ServiceUntil([this] {
            int n = 0;
            ioctl(m_Fd, FIONREAD, &n);
            return n >= 8;
        });
        const Bytes head = Read(8);
        if (head.size() < 8 || Word(head, 4) < 8 || Word(head, 4) > (1u << 24)) return head;
        Bytes rest = Read(Word(head, 4) - 8);
        Bytes whole = head;
        whole.insert(whole.end(), rest.begin(), rest.end());
        return whole;
    }
    // Whether anything came back within a short wait.
    bool Silent()
    {
        for (int i = 0; i < 20; ++i)
        {
            Debug_ServiceLink();
            usleep(500);
        }
        uint8_t byte;
        return recv(m_Fd, &byte, 1, MSG_DONTWAIT) < 0;
    }
    int m_Fd = -1;
    // The debugger's receive buffer in bytes, 0 for the system's.
    int m_ReceiveBuffer = 0;
};
} // namespace

TEST(DebuggerOff, NoListenerUnlessTheRunAsksForIt)
{
    g_RemoteDebugPort = 0;
    Debug_InitRemoteInterface();
    EXPECT_EQ(Debug_ServerPort(), -1);
    Debug_ServiceLink();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_StartAnnouncing(4000)) << "no announcement without the link";
    EXPECT_FALSE(Debug_HoldStart()) << "no held start without the link";
    EXPECT_FALSE(Debug_IsWaitingForDebugger());
}

TEST_F(DebuggerLink, AnEmptyBatchAnswersSixteenBytes)
{
    Bytes fields;
    Put(fields, 0);
    const Bytes reply = Exchange(Request(19, fields));
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(Word(reply, 0), 0xBE11C0DEu);
    EXPECT_EQ(Word(reply, 4), 16u);
    EXPECT_EQ(Word(reply, 8), 19u);
    EXPECT_EQ(Word(reply, 12), 0u);
}

TEST_F(DebuggerLink, NamesThatDenoteNothingAreAnsweredAsMissing)
{
    // An instance id that is no instance, and a 64-bit "address" of one.
    Bytes ids;
    Put(ids, 1);
    Put(ids, 987654);
    Bytes reply = Exchange(Request(7, ids));
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(Word(reply, 12), 1u);
    EXPECT_EQ(Word(reply, 16), 987654u);
    EXPECT_EQ(Word(reply, 20), 0u);
    Bytes addresses;
    Put(addresses, 1);
    Put64(addresses, 0x00007F1234567890ull);
    reply = Exchange(Request(8, addresses));
    ASSERT_EQ(reply.size(), 28u);
    EXPECT_EQ(Word(reply, 24), 0u);

    // A buffer and a list that do not exist.
    Bytes buffers;
    Put(buffers, 1);
    Put(buffers, 4321);
    Put(buffers, 0);
    reply = Exchange(Request(16, buffers));
    EXPECT_EQ(Word(reply, 20), 0xFFFFFFFFu);
    Bytes lists;
    Put(lists, 1);
    Put(lists, 0);
    Put(lists, 777);
    Put(lists, 0);
    reply = Exchange(Request(13, lists));
    EXPECT_EQ(Word(reply, 28), 0xFFFFFFFFu);

    // A breakpoint at code that is not loaded is refused; nothing is patched.
    Bytes points;
    Put(points, 1);
    Put64(points, (uint64_t(55) << 32) | 8);
    Put(points, 1);
    Write(Request(9, points));
    EXPECT_TRUE(Silent());
    EXPECT_EQ(VMBreakpoint_Count(), 0);

    Bytes none;
    reply = Exchange(Request(15, none));
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(Word(reply, 12), 0xFFFFFFFFu);
}

TEST_F(DebuggerLink, ABufferPageIsClampedToTheBuffer)
{
    const int32_t id = Buffer_Create(3000, BUFFER_FIXED, 1);
    Bytes fields;
    Put(fields, 1);
    Put(fields, uint32_t(id));
    Put(fields, 5);
    const Bytes reply = Exchange(Request(16, fields));
    ASSERT_GE(reply.size(), 44u);
    EXPECT_EQ(Word(reply, 20), 3000u);
    EXPECT_EQ(Word(reply, 36), 2048u);
    EXPECT_EQ(Word(reply, 40), 952u);
    EXPECT_EQ(reply.size(), 44u + 952u);
    Buffer_Delete(id);
}

TEST_F(DebuggerLink, MalformedPacketsGetNoReplyAndTheLinkStays)
{
    struct Case
    {
        const char* what;
        Bytes packet;
    };
    Bytes hugeCount;
    Put(hugeCount, 1000000);
    Bytes nestedBatch;
    Put(nestedBatch, 1);
    Put(nestedBatch, 19);
    Put(nestedBatch, 0);
    Bytes watch;
    Put(watch, 1);
    Put(watch, 7);          // watch id
    Put(watch, 1);          // expression text
    Put(watch, 0);
    Put(watch, 0xFFFFFFF0u); // code length beyond the packet
    Bytes shortEdit;
    Put(shortEdit, 0);
    Bytes unknownStep;
    Put(unknownStep, 7);
    std::vector<Case> cases = {
        {"a count larger than the packet", Request(19, hugeCount)},
        {"a batch inside a batch", Request(19, nestedBatch)},
        {"watch code longer than the packet", Request(10, watch)},
        {"an edit cut short", Request(17, shortEdit)},
        {"more breakpoints than the packet holds", Request(9, hugeCount)},
        {"a step without its kind", Request(6, {})},
        {"a step of no kind", Request(6, unknownStep)},
    };
    for (const Case& c : cases)
    {
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        Write(c.packet);
        EXPECT_TRUE(Silent()) << c.what;
        EXPECT_TRUE(Debug_IsConnected()) << c.what;
        const std::string log = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        EXPECT_NE(log.find("ignored"), std::string::npos) << c.what << " is told on the console:\n" << log;
    }
    EXPECT_FALSE(Debug_IsPaused()) << "no step was taken";
    // Still answering.
    Bytes fields;
    Put(fields, 0);
    EXPECT_EQ(Exchange(Request(19, fields)).size(), 16u);

    // A header whose total length is smaller than the header itself cannot be followed: the link drops it.
    Bytes tiny;
    Put(tiny, 0xBE11C0DEu);
    Put(tiny, 44);
    Put(tiny, 8);
    Put(tiny, 1);
    Write(tiny);
    ServiceUntil([] { return !Debug_IsConnected(); });
    EXPECT_FALSE(Debug_IsConnected());
}

TEST_F(DebuggerLink, AWatchWithPatchesOutsideItsCodeIsNotEvaluated)
{
    Bytes watch;
    Put(watch, 1);
    Put(watch, 42); // id
    Put(watch, 2);  // text "x"
    watch.push_back('x');
    watch.push_back(0);
    Put(watch, 4); // one instruction word
    Put(watch, 0);
    Put(watch, 1); // one variable
    Put(watch, 2);
    watch.push_back('v');
    watch.push_back(0);
    Put(watch, 1);    // one use
    Put(watch, 4000); // far past the code
    Put(watch, 0);    // no functions
    Put(watch, 0);    // no strings
    Put(watch, 0);    // no marks
    const Bytes reply = Exchange(Request(10, watch));
    ASSERT_GE(reply.size(), 24u);
    EXPECT_EQ(Word(reply, 12), 1u);
    EXPECT_EQ(Word(reply, 16), 42u);
    EXPECT_EQ(Word(reply, 20), 1u) << "a string value";
    EXPECT_NE(std::string(reply.begin(), reply.end()).find("Unable to evaluate"), std::string::npos);
}

TEST_F(DebuggerLink, APauseHoldsTheFrameUntilTheDebuggerResumes)
{
    std::atomic<bool> done{false};
    std::thread debugger([this, &done] {
        Bytes none;
        Write(Request(3, none));
        Bytes status;
        Put(status, 0x1234);
        Put(status, 0);
        Write(Request(1, status));
        const Bytes head = Read(20);
        EXPECT_EQ(Word(head, 12), 1u) << "paused";
        EXPECT_EQ(Word(head, 16), 0x1234u) << "the tag comes back";
        if (head.size() == 20 && Word(head, 4) >= 20 && Word(head, 4) < (1u << 24)) Read(Word(head, 4) - 20);
        Write(Request(4, none));
        done = true;
    });
    // The paused game answers the debugger's reads until the resume.
    int frames = 0;
    for (; frames < 30000 && !done; ++frames)
    {
        Debug_ServiceLink();
        usleep(1000);
    }
    debugger.join();
    Debug_ServiceLink();
    EXPECT_FALSE(Debug_IsPaused());
    // The debugger going resumes the game and clears its breakpoints.
    close(m_Fd);
    m_Fd = socket(AF_INET, SOCK_STREAM, 0);
    ServiceUntil([] { return !Debug_IsConnected(); });
    EXPECT_FALSE(Debug_IsConnected());
}

// A pause is the frame tick's hold: the service answers and returns at once, so the tick goes on (audio,
// window messages, the link itself) and runs no frame until the debugger resumes or goes.
TEST_F(DebuggerLink, APauseHoldsTheTickWithoutHoldingTheService)
{
    std::atomic<bool> held{false};
    std::thread debugger([this, &held] {
        Write(Request(3, {}));
        // A service that kept the thread would never let the hold be seen: resume it after a while.
        for (int i = 0; i < 3000 && !held; ++i)
            usleep(1000);
        Write(Request(4, {}));
    });
    bool sawHold = false;
    for (int i = 0; i < 3000 && !sawHold; ++i)
    {
        Debug_ServiceLink();
        sawHold = g_DebuggerHold && Debug_IsPaused();
        if (!sawHold) usleep(1000);
    }
    held = true;
    debugger.join();
    ASSERT_TRUE(sawHold) << "the paused service returned with the tick held";
    ServiceUntil([] { return !g_DebuggerHold; });
    EXPECT_FALSE(g_DebuggerHold) << "the resume lifts the hold";
    EXPECT_FALSE(Debug_IsPaused());

    // Paused again, the debugger going lifts the hold too.
    Write(Request(3, {}));
    ServiceUntil([] { return g_DebuggerHold; });
    EXPECT_TRUE(g_DebuggerHold);
    close(m_Fd);
    m_Fd = socket(AF_INET, SOCK_STREAM, 0);
    ServiceUntil([] { return !Debug_IsConnected(); });
    EXPECT_FALSE(g_DebuggerHold);
    EXPECT_FALSE(Debug_IsPaused());
}

TEST_F(DebuggerLink, TheGameStructureHoldsItsSevenSectionsInOrder)
{
    Bytes none;
    const Bytes reply = Exchange(Request(2, none));
    ASSERT_GE(reply.size(), 24u);
    EXPECT_EQ(Word(reply, 4), uint32_t(reply.size()));
    EXPECT_EQ(Word(reply, 8), 2u);
    EXPECT_EQ(Word(reply, 12), 0x5645525Fu);
    EXPECT_EQ(Word(reply, 16), 4u);
    EXPECT_EQ(Word(reply, 24), 0x434F4445u);
    // The sections follow one another: each tag is found after the one before it.
    size_t at = 24;
    for (uint32_t tag : {0x4F424A5Fu, 0x53435254u, 0x46554E43u, 0x43434F44u, 0x544D4C4Eu})
    {
        size_t found = at;
        while (found + 4 <= reply.size() && Word(reply, found) != tag)
            found += 1;
        ASSERT_LT(found + 4, reply.size() + 1) << std::hex << tag;
        at = found + 4;
    }
}

namespace
{
uint64_t s_LinkNow = 0;
uint64_t LinkClock()
{
    return s_LinkNow;
}

// A debugger server without a debugger yet, with the link's clock in the test's hands.
class DebuggerStart : public DebuggerLink
{
protected:
    void SetUp() override
    {
        s_LinkNow = 1000000;
        g_DebugLinkClock = LinkClock;
        Listen();
        m_Udp = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(m_Udp, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t length = sizeof a;
        getsockname(m_Udp, reinterpret_cast<sockaddr*>(&a), &length);
        m_UdpPort = ntohs(a.sin_port);
    }
    void TearDown() override
    {
        close(m_Udp);
        g_DebugLinkClock = Timing_Time;
        DebuggerLink::TearDown();
    }
    // The announcements waiting at the listener, waiting up to half a minute for the first `expected` of them.
    // Loopback delivers a datagram before its send returns, so what has not arrived by then was not sent.
    std::vector<Bytes> Announcements(size_t expected = 0)
    {
        std::vector<Bytes> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (got.size() < 50)
        {
            Bytes datagram(64);
            const ssize_t n = recv(m_Udp, datagram.data(), datagram.size(), MSG_DONTWAIT);
            if (n < 0)
            {
                if (got.size() >= expected || std::chrono::steady_clock::now() > deadline) break;
                pollfd waiting{m_Udp, POLLIN, 0};
                poll(&waiting, 1, 10);
                continue;
            }
            datagram.resize(size_t(n));
            got.push_back(datagram);
        }
        return got;
    }
    int m_Udp = -1;
    int m_UdpPort = 0;
};
} // namespace

TEST_F(DebuggerStart, TheAnnouncementGoesEveryHalfSecondUntilADebuggerConnects)
{
    ASSERT_TRUE(Debug_StartAnnouncing(m_UdpPort));
    const int32_t slot = Debug_AnnouncementSocket();
    ASSERT_GE(slot, 0);
    // The announcing socket is bound to the loopback address before it sends anything.
    ASSERT_NE(NetworkSlot_Get(slot), nullptr);
    sockaddr_in local{};
    socklen_t localLength = sizeof local;
    ASSERT_EQ(getsockname(int(NetworkSlot_Get(slot)->socket->m_Handle), reinterpret_cast<sockaddr*>(&local),
                          &localLength),
              0);
    EXPECT_EQ(ntohl(local.sin_addr.s_addr), uint32_t(INADDR_LOOPBACK));
    EXPECT_NE(local.sin_port, 0) << "bound before the first announcement";
    Debug_ServiceLink();
    const std::vector<Bytes> first = Announcements(1);
    ASSERT_EQ(first.size(), 1u);
    Bytes framed;
    Put(framed, 0xDEADC0DEu);
    Put(framed, 12);
    Put(framed, 8);
    for (char c : std::string("VTS:Ping"))
        framed.push_back(uint8_t(c));
    EXPECT_EQ(first[0], framed);

    // Never two within half a second, whatever the frame rate.
    for (uint64_t step : {100000u, 200000u, 200000u})
    {
        s_LinkNow += step;
        Debug_ServiceLink();
    }
    EXPECT_TRUE(Announcements().empty()) << "500000 us after the first is not yet more than half a second";
    s_LinkNow += 1;
    Debug_ServiceLink();
    Debug_ServiceLink();
    EXPECT_EQ(Announcements(1).size(), 1u);

    // A debugger's arrival closes the announcement socket and frees its slot.
    Connect();
    EXPECT_EQ(Debug_AnnouncementSocket(), -1);
    EXPECT_EQ(NetworkSlot_Get(slot), nullptr);
    s_LinkNow += 5000000;
    Debug_ServiceLink();
    EXPECT_TRUE(Announcements().empty());
}

// The end of a pass leaves no link behind: the listening socket closes, and the announcement's network slot
// is given back by the link, which forgets it, so that a socket of the next pass in that slot stays the game's.
TEST_F(DebuggerStart, ShutDownClosesTheLinkAndItsAnnouncement)
{
    ASSERT_TRUE(Debug_StartAnnouncing(m_UdpPort));
    const int32_t port = Debug_ServerPort();
    Run_Shutdown();
    EXPECT_EQ(Debug_AnnouncementSocket(), -1);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "nothing listens on the link's port";
    close(fd);
}

TEST_F(DebuggerStart, AHeldStartStaysPausedWithoutADebugger)
{
    ASSERT_TRUE(Debug_HoldStart());
    for (int i = 0; i < 5; ++i)
        Debug_ServiceLink();
    EXPECT_TRUE(Debug_IsWaitingForDebugger()) << "nothing releases it but a debugger";
    EXPECT_TRUE(Debug_IsPaused());
    Debug_StopServer();
    EXPECT_FALSE(Debug_IsWaitingForDebugger());
    EXPECT_FALSE(g_DebuggerHold);
}

TEST_F(DebuggerLink, AModalDialogLeavesTheDebuggerAnswered)
{
    // The main thread is held in a dialog and services nothing: the worker answers.
    Debug_StartDialogThread();
    Write(Request(15, {}));
    const Bytes reply = Read(16);
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(Word(reply, 0), 0xBE11C0DEu);
    EXPECT_EQ(Word(reply, 4), 16u);
    EXPECT_EQ(Word(reply, 8), 15u);
    EXPECT_EQ(Word(reply, 12), 0xFFFFFFFFu);
    Debug_StopDialogThread();

    // Once the dialog is closed only the frame's service answers: the worker has been joined, so nothing has
    // answered before the service runs.
    Write(Request(15, {}));
    uint8_t byte;
    EXPECT_LT(recv(m_Fd, &byte, 1, MSG_DONTWAIT), 0);
    Debug_ServiceLink();
    EXPECT_EQ(Read(16).size(), 16u);
}

// The question action's dialog holds the main thread as the dialog built-ins' do: the debugger is answered
// while it is up.
namespace
{
DebuggerLink* s_Asked = nullptr;
uint32_t s_ReplyWhileAsked = 0;

bool AnswerAfterAnExchange(const HostDialogRequest&, HostDialogAnswer* answer)
{
    s_ReplyWhileAsked = s_Asked->ExchangeUnserviced();
    answer->confirmed = true;
    return true;
}
} // namespace

TEST_F(DebuggerLink, TheQuestionActionLeavesTheDebuggerAnswered)
{
    int32_t id = -1;
    if (!Code_Function_Find("action_if_question", &id)) Function_Action_Init();
    ASSERT_TRUE(Code_Function_Find("action_if_question", &id));
    s_Asked = this;
    HostDialog_SetScript(AnswerAfterAnExchange);
    RValue question = ZVReal(1);
    RValue* args[1] = {&question};
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(nullptr, nullptr, &result, 1, id, args);
    HostDialog_SetScript(nullptr);
    s_Asked = nullptr;
    EXPECT_EQ(result.val, 1.0);
    EXPECT_EQ(s_ReplyWhileAsked, 0xBE11C0DEu) << "a reply came while the question was up";
}

// The file-name dialogs hold the main thread as the other dialog built-ins do: the debugger is answered while one
// is up.
TEST_F(DebuggerLink, TheFileNameDialogsLeaveTheDebuggerAnswered)
{
    int32_t id = -1;
    if (!Code_Function_Find("get_open_filename", &id)) Function_Interaction_Init();
    s_Asked = this;
    HostDialog_SetScript(AnswerAfterAnExchange);
    for (const char* builtin : {"get_open_filename", "get_open_filename_ext", "get_save_filename",
                                "get_save_filename_ext"})
    {
        s_ReplyWhileAsked = 0;
        ASSERT_TRUE(Code_Function_Find(builtin, &id)) << builtin;
        RValue filter = ZVReal(0);
        RValue* args[4] = {&filter, &filter, &filter, &filter};
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, 4, id, args);
        if (RValue_CanOwn(&result)) RValueRelease(&result);
        EXPECT_EQ(s_ReplyWhileAsked, 0xBE11C0DEu) << builtin << ": a reply came while the dialog was up";
    }
    HostDialog_SetScript(nullptr);
    s_Asked = nullptr;
}

// A modal dialog built-in converts its texts (a script object's toString is game code) and leaves full screen
// before the worker that answers the debugger starts, so that neither the game's code nor the device's reset
// runs beside the worker's reads.
namespace
{
std::atomic<bool> s_TextBesideWorker{false}, s_WorkerServiced{false}, s_WorkerInFullScreen{false};

bool ConfirmWithOne(const HostDialogRequest&, HostDialogAnswer* answer)
{
    answer->confirmed = true;
    answer->value = "1";
    return true;
}

void NoteWorkerPacket(zvSocket* socket, IBuffer* reply, const uint8_t* packet, int32_t length)
{
    if (Debug_OnDialogWorker())
    {
        if (g_FullScreen) s_WorkerInFullScreen = true;
        s_WorkerServiced = true;
    }
    ProcessDebugPacket(socket, reply, packet, length);
}

// The text's conversion: a worker already up is given the time to read, as it may at any moment.
void TextWhileNoting(ZVObjectBase*, RValue* result)
{
    if (!Profiler_Enabled())
    {
        s_TextBesideWorker = true;
        for (int i = 0; i < 2000 && !s_WorkerServiced; ++i)
            usleep(1000);
    }
    ZVCreateString(result, "text");
}
} // namespace

TEST_F(DebuggerLink, AModalDialogTakesItsTextsAndLeavesFullScreenBeforeTheWorkerStarts)
{
    int32_t id = -1;
    if (!Code_Function_Find("show_message", &id)) Function_Interaction_Init();
    const auto handler = g_DebuggerHooks.onPacket;
    const auto toString = g_pObjectToString;
    g_DebuggerHooks.onPacket = NoteWorkerPacket;
    g_pObjectToString = TextWhileNoting;
    HostDialog_SetScript(ConfirmWithOne);
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    for (const char* builtin : {"show_message", "show_question", "get_string", "get_integer"})
    {
        s_TextBesideWorker = s_WorkerServiced = s_WorkerInFullScreen = false;
        Write(Request(15, {}));
        g_FullScreen = true;
        {
            Fixture::ValueOfObject text([] {}, 0);
            RValue given = text.v;
            RValue* args[2] = {&given, &given};
            RValue result;
            RValue_SetUndefined(&result);
            ASSERT_TRUE(Code_Function_Find(builtin, &id)) << builtin;
            ZVCallBuiltin(nullptr, nullptr, &result, 2, id, args);
            if (RValue_CanOwn(&result)) RValueRelease(&result);
        }
        EXPECT_FALSE(s_TextBesideWorker) << builtin;
        EXPECT_FALSE(s_WorkerInFullScreen) << builtin;
        EXPECT_FALSE(g_FullScreen) << builtin;
        ServiceUntil([this] {
            int n = 0;
            ioctl(m_Fd, FIONREAD, &n);
            return n >= 16;
        });
        EXPECT_EQ(Read(16).size(), 16u) << builtin;
    }
    g_FullScreen = false;
    Profiler::Free();
    HostDialog_SetScript(nullptr);
    g_pObjectToString = toString;
    g_DebuggerHooks.onPacket = handler;
}

// A pause the debugger asks for while a modal dialog holds the game outlasts the dialog: the profiler stays
// paused with the game, so the held ticks that follow are not counted as frames.
TEST_F(DebuggerLink, APauseAskedForDuringADialogKeepsTheProfilerPausedAfterIt)
{
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    Debug_StartDialogThread();
    EXPECT_FALSE(Profiler_Enabled()) << "paused while the dialog holds the game";
    Write(Request(3, {}));
    for (int i = 0; i < 3000 && !Debug_IsPaused(); ++i)
        usleep(1000);
    Debug_StopDialogThread();
    ASSERT_TRUE(Debug_IsPaused());
    EXPECT_FALSE(Profiler_Enabled()) << "the game is still held";
    Profiler::BeginFrame();
    EXPECT_FALSE(g_ProfilerCollecting);
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::FrameCount(), 0);

    Write(Request(4, {}));
    ServiceUntil([] { return !Debug_IsPaused(); });
    EXPECT_TRUE(Profiler_Enabled()) << "the resume lets it collect again";
    Profiler::Free();

    // A dialog with no pause in it gives the profiler back as it found it.
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    Debug_StartDialogThread();
    Debug_StopDialogThread();
    EXPECT_TRUE(Profiler_Enabled());
    Profiler::Free();
}

namespace
{
// A packet whose handling opens a modal dialog, as a watch that calls a dialog built-in does.
void DialogDuringPacket(zvSocket* socket, IBuffer* reply, const uint8_t* packet, int32_t length)
{
    Debug_StartDialogThread();
    Debug_StopDialogThread();
    ProcessDebugPacket(socket, reply, packet, length);
}
} // namespace

// A dialog opened while the link is being serviced, by the frame's service or by the worker of another dialog,
// starts and stops no worker of its own: the link is already in a service's hands.
TEST_F(DebuggerLink, ADialogOpenedWhileAPacketIsHandledLeavesTheLinkToItsService)
{
    const auto handler = g_DebuggerHooks.onPacket;
    g_DebuggerHooks.onPacket = DialogDuringPacket;
    Write(Request(15, {}));
    ServiceUntil([this] {
        int n = 0;
        ioctl(m_Fd, FIONREAD, &n);
        return n >= 16;
    });
    EXPECT_EQ(Read(16).size(), 16u) << "answered by the frame's service";

    Debug_StartDialogThread();
    Write(Request(15, {}));
    EXPECT_EQ(Read(16).size(), 16u) << "answered by the worker, which goes on";
    Write(Request(15, {}));
    EXPECT_EQ(Read(16).size(), 16u);
    Debug_StopDialogThread();
    g_DebuggerHooks.onPacket = handler;
}

// The window's messages belong to the main thread. A watch that loops (here a branch to itself, run until its
// share of instructions is spent) pumps none of them, also where the worker evaluates it while a dialog holds the
// main thread, where every 4096th branch pumped the main window's queue from the worker.
namespace
{
std::thread::id s_MainThread;
std::atomic<int32_t> s_PumpsOffMain{0};
bool CountPumpsOffMain()
{
    if (std::this_thread::get_id() != s_MainThread) ++s_PumpsOffMain;
    return true;
}
} // namespace

TEST_F(DebuggerLink, AWatchLoopingOnTheDialogWorkerPumpsNoWindowMessages)
{
    Bytes watch;
    Put(watch, 1);
    Put(watch, 5); // id
    Put(watch, 1);
    watch.push_back(0);
    Put(watch, 4);
    Put(watch, 0xB6000000u); // b to itself
    for (int table = 0; table < 4; ++table)
        Put(watch, 0);
    s_MainThread = std::this_thread::get_id();
    s_PumpsOffMain = 0;
    Run_SetWindowMessagePump(CountPumpsOffMain);
    Debug_StartDialogThread();
    Write(Request(10, watch));
    const Bytes reply = Read(24);
    Debug_StopDialogThread();
    Run_SetWindowMessagePump(nullptr);
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(Word(reply, 16), 5u) << "the watch is answered";
    EXPECT_EQ(Word(reply, 20), uint32_t(VALUE_STRING)) << "unable to evaluate";
    EXPECT_EQ(s_PumpsOffMain.load(), 0);
}

namespace
{
// A watch (id 6) whose code calls the built-in with no arguments.
Bytes CallWatch(const char* builtin)
{
    Bytes watch;
    Put(watch, 1);
    Put(watch, 6);
    Put(watch, 1);
    watch.push_back(0);
    Put(watch, 8);
    Put(watch, 0xD9020000u);
    Put(watch, 0);
    Put(watch, 0); // variables
    Put(watch, 1); // functions
    Put(watch, uint32_t(std::strlen(builtin) + 1));
    watch.insert(watch.end(), builtin, builtin + std::strlen(builtin) + 1);
    Put(watch, 1);
    Put(watch, 0);
    Put(watch, 0); // strings
    Put(watch, 0); // marks
    return watch;
}

// Pumps made while a watch runs.
std::atomic<int32_t> s_Pumps{0};
bool CountPumps()
{
    if (g_WatchEvaluation) ++s_Pumps;
    return true;
}
} // namespace

// Nor does a watch that calls a built-in which pumps them (io_handle), and one that waits for input that only they
// bring (keyboard_wait) waits for none: io_handle took the window's messages, and its close request, into the
// debugger's request, and keyboard_wait held the request, the game and the link until a key came.
TEST_F(DebuggerLink, AWatchPumpsNoMessagesAndWaitsForNoInput)
{
    int32_t id;
    if (!Code_Function_Find("io_handle", &id)) Function_Interaction_Init();
    if (!Code_Function_Find("keyboard_wait", &id)) IO_RegisterInputFunctions();
    s_Pumps = 0;
    Run_SetWindowMessagePump(CountPumps);
    const int32_t running = g_Running;
    g_Running = 1;
    for (const char* builtin : {"io_handle", "keyboard_wait"})
    {
        const Bytes reply = Exchange(Request(10, CallWatch(builtin)));
        ASSERT_GE(reply.size(), 24u) << builtin << " is answered";
        EXPECT_EQ(Word(reply, 16), 6u) << builtin;
        EXPECT_NE(Word(reply, 20), uint32_t(VALUE_STRING)) << builtin << " ran";
    }
    g_Running = running;
    Run_SetWindowMessagePump(nullptr);
    EXPECT_EQ(s_Pumps.load(), 0);
}

TEST_F(DebuggerLink, ConsoleTextTooLongForTheOutputIsDroppedWholeAndUnknownCommandsAreLogged)
{
    Bytes status;
    Put(status, 7);
    Put(status, 0);
    // The text after the status's fixed fields: paused, tag, frame rate, memory, a 64-bit zero.
    const auto output = [&] {
        const Bytes reply = Exchange(Request(1, status));
        const uint32_t length = Word(reply, 36);
        if (length == 0 || 40 + length > reply.size()) return std::string("<malformed>");
        return std::string(reinterpret_cast<const char*>(reply.data()) + 40, length - 1);
    };
    output();
    Debug_AppendOutput(std::string(40000, 'a').c_str());
    Debug_AppendOutput("short\n");
    Write(Request(5, {}));
    EXPECT_TRUE(Silent()) << "command 5 has no reply";
    EXPECT_EQ(output(), "short\nProcessDebugPacket called with unknown command 5\n");
    EXPECT_EQ(output(), "") << "the text went with the last status";

    // 32766 bytes are held; a text that would go past them is not.
    Debug_AppendOutput(std::string(32765, 'b').c_str());
    Debug_AppendOutput("c");
    Debug_AppendOutput("d");
    const std::string full = output();
    EXPECT_EQ(full.size(), 32766u);
    EXPECT_EQ(full.back(), 'c');
}

// A request that gets no reply (here one cut short at its last entry) takes nothing from the link: the console
// text, the text of the error that holds the game and the profile of the period are all in the next reply, where
// the unanswered one had emptied them and they never reached the debugger.
TEST_F(DebuggerLink, WhatAnUnansweredRequestReadIsInTheNextReply)
{
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    // The console text of the connection goes with a first status.
    Bytes status;
    Put(status, 7);
    Put(status, 1);
    Exchange(Request(1, status));
    for (int frame = 0; frame < 2; ++frame)
    {
        Profiler::BeginFrame();
        Profiler::EndFrame();
    }
    Debug_AppendOutput("kept\n");
    Debug_SetPaused(true);
    Debug_SetPendingText("the held error");
    const auto batch = [](bool cut)
    {
        Bytes fields;
        Put(fields, cut ? 3 : 2);
        Put(fields, 1);
        Put(fields, 7);
        Put(fields, 1); // the profiler stays on
        Put(fields, 11);
        Put(fields, 0);
        if (cut)
        {
            Put(fields, 7);
            Put(fields, 1000); // instances the packet does not hold
        }
        return Request(19, fields);
    };
    Write(batch(true));
    EXPECT_TRUE(Silent()) << "a malformed request is not answered";
    const Bytes reply = Exchange(batch(false));
    ASSERT_GE(reply.size(), 52u);
    const std::string text(reinterpret_cast<const char*>(reply.data()), reply.size());
    EXPECT_EQ(Word(reply, 44), 6u) << "the console text";
    EXPECT_EQ(text.compare(48, 5, "kept\n"), 0);
    EXPECT_EQ(Word(reply, 54), 2u) << "the profile's frames";
    EXPECT_NE(text.find("the held error"), std::string::npos);
    const Bytes again = Exchange(batch(false));
    EXPECT_EQ(Word(again, 44), 1u) << "the answered reply took the text";
    EXPECT_EQ(Word(again, 49), 0u) << "and the profile";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.data()), again.size()).find("the held error"),
              std::string::npos);
    Debug_SetPendingText(nullptr);
    Debug_SetPaused(false);
    Profiler::Free();
}

// A status read inside a frame (from the worker of a dialog, or from code that services the link) finds no period
// to send and ends none: the frame's open markers keep their places in the call tree.
TEST_F(DebuggerLink, AStatusReadInsideAFrameLeavesTheFramesProfile)
{
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Profiler::BeginMarker(PROFILER_KIND_STAGE, 4);
    Bytes status;
    Put(status, 7);
    Put(status, 1);
    const Bytes reply = Exchange(Request(1, status));
    ASSERT_GE(reply.size(), 40u);
    EXPECT_EQ(Word(reply, 40 + Word(reply, 36)), 0u) << "no frame yet";
    Profiler::EndMarker();
    Profiler::EndFrame();
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(nodes[1].calls, 1u);
    EXPECT_EQ(Profiler::FrameCount(), 1);
    Profiler::Free();
}

// A runtime error holds the game for the debugger even when a step it asked for earlier never found a line
// to stop on, and its text is gone once the debugger has resumed.
TEST_F(DebuggerLink, AnErrorHoldsTheGameDespiteAnOpenStepAndForgetsItsTextOnResume)
{
    Bytes into;
    Put(into, 0);
    Write(Request(6, into));
    EXPECT_TRUE(Silent()) << "a step has no reply";
    EXPECT_FALSE(Debug_IsPaused());

    uint32_t pausedSeen = 0;
    std::thread debugger([this, &pausedSeen] {
        Bytes status;
        Put(status, 9);
        Put(status, 0);
        Write(Request(1, status));
        const Bytes head = Read(20);
        pausedSeen = Word(head, 12);
        if (head.size() == 20 && Word(head, 4) >= 20 && Word(head, 4) < (1u << 24)) Read(Word(head, 4) - 20);
        Write(Request(4, {}));
    });
    EXPECT_TRUE(Debug_TakeErrorReport("the error text"));
    debugger.join();
    EXPECT_EQ(pausedSeen, 1u) << "the error held the game";
    EXPECT_FALSE(Debug_IsPaused());

    // Paused again later, the machine state carries no pending text.
    IBuffer reply(256, BUFFER_GROW, 1);
    Bytes flags;
    Put(flags, 0);
    const Bytes state = Request(11, flags);
    Debug_SetPaused(true);
    ProcessDebugPacket(nullptr, &reply, state.data(), int32_t(state.size()));
    Debug_SetPaused(false);
    const std::string text(reinterpret_cast<const char*>(reply.m_pData), size_t(reply.m_Position));
    EXPECT_EQ(text.find("the error text"), std::string::npos);
}

// A runtime error held by the debugger holds the game as a breakpoint does: the profiler pauses, so the frame
// the error stopped counts neither the hold nor itself, and the resume lets the next frame collect again.
TEST_F(DebuggerLink, AnErrorHeldByTheDebuggerPausesTheProfiler)
{
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    ASSERT_TRUE(g_ProfilerCollecting);
    Profiler::BeginMarker(PROFILER_KIND_STAGE, 4);
    std::thread debugger([this] {
        Bytes status;
        Put(status, 9);
        Put(status, 1); // the profiler stays on
        Write(Request(1, status));
        const Bytes head = Read(20);
        if (head.size() == 20 && Word(head, 4) >= 20 && Word(head, 4) < (1u << 24)) Read(Word(head, 4) - 20);
        Write(Request(4, {}));
    });
    EXPECT_TRUE(Debug_TakeErrorReport("held"));
    debugger.join();
    EXPECT_FALSE(g_ProfilerCollecting) << "the hold is no part of the frame's measurements";
    Profiler::EndMarker();
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::FrameCount(), 0);
    EXPECT_TRUE(Profiler_Enabled()) << "the resume lets it collect again";
    Profiler::BeginFrame();
    EXPECT_TRUE(g_ProfilerCollecting);
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::FrameCount(), 1);
    Profiler::Free();
}

namespace
{
// The link with the runner's window and device, as a game that shows a dialog has them.
class DebuggerWithDevice : public DebuggerLink
{
protected:
    void SetUp() override
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(64, 48);
        if (!g_hMainWindow) GTEST_SKIP() << "no window could be made";
        if (!Graphics_Init(g_hMainWindow, 64, 48, 0) || !g_pD3DDevice) GTEST_SKIP() << "no device";
        DebuggerLink::SetUp();
    }
    void TearDown() override
    {
        if (g_SceneDepth) Graphics_EndFrame(false);
        Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
        if (m_Fd >= 0) DebuggerLink::TearDown();
    }
};
} // namespace

// The device belongs to the main thread: while a dialog holds it, the worker answers an image as missing and
// leaves the batch of a half-drawn frame alone; once the dialog is closed the image is sent.
TEST_F(DebuggerWithDevice, ImagesAreNotReadFromTheDialogWorker)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    const uint32_t pixels[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    const int32_t texture = Texture_CreateFromPixels(2, 2, pixels, sizeof pixels);
    ASSERT_GE(texture, 0);
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(0, 0, 63, 47, false);
    Bytes fields;
    Put(fields, 1);
    Put(fields, uint32_t(texture));
    Put(fields, 1);
    const Bytes request = Request(18, fields);

    Debug_StartDialogThread();
    Write(request);
    const Bytes during = Read(20);
    Debug_StopDialogThread();
    ASSERT_EQ(during.size(), 20u);
    EXPECT_EQ(Word(during, 16), 0xFFFFFFFFu) << "no image from the worker";

    FlushVertexBatch();
    const std::vector<uint32_t> frame = Device_ReadPixels(g_pD3DDevice);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[size_t(24) * 64 + 32] & 0xFFFFFFu, 0xFF0000u) << "the rectangle drawn before the dialog";

    const Bytes after = Exchange(request);
    ASSERT_GE(after.size(), 20u);
    EXPECT_EQ(Word(after, 16), uint32_t(texture));
    Texture_Free(texture);
}

// Nor does a watch the worker evaluates call a built-in, which is the main thread's game: draw_flush from the
// worker lost the half-drawn frame's batch (the rectangle drawn before the dialog never reached the frame). The
// watch answers that it cannot be evaluated; once the dialog is closed the same watch runs.
TEST_F(DebuggerWithDevice, AWatchOnTheDialogWorkerCallsNoBuiltin)
{
    int32_t id;
    if (!Code_Function_Find("draw_flush", &id)) D3D_InitFunctions();
    ASSERT_TRUE(Graphics_BeginFrame());
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(0, 0, 63, 47, false);
    const Bytes request = Request(10, CallWatch("draw_flush"));

    Debug_StartDialogThread();
    Write(request);
    const Bytes head = Read(8);
    const Bytes during = Read(head.size() == 8 ? Word(head, 4) - 8 : 0);
    Debug_StopDialogThread();
    ASSERT_GE(during.size(), 12u);
    EXPECT_EQ(Word(during, 12), uint32_t(VALUE_STRING)) << "unable to evaluate";

    FlushVertexBatch();
    const std::vector<uint32_t> frame = Device_ReadPixels(g_pD3DDevice);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[size_t(24) * 64 + 32] & 0xFFFFFFu, 0xFF0000u) << "the rectangle drawn before the dialog";

    const Bytes after = Exchange(request);
    ASSERT_GE(after.size(), 24u);
    EXPECT_EQ(Word(after, 20), uint32_t(VALUE_REAL)) << "the built-in's result";
}

// The game may destroy the announcement's slot and make a socket of its own that takes the same slot (and the
// same memory): the link then neither announces on it nor closes it.
TEST_F(DebuggerStart, AGameSocketInTheAnnouncementsOldSlotIsNotTheLinks)
{
    ASSERT_TRUE(Debug_StartAnnouncing(m_UdpPort));
    const int32_t slot = Debug_AnnouncementSocket();
    ASSERT_GE(slot, 0);
    Network_Destroy(slot);
    const int32_t game = NetworkSlot_Alloc();
    ASSERT_EQ(game, slot) << "the lowest free slot";
    auto* socket = new zvSocket(1);
    g_NetworkSlots[game].socket = socket;
    socket->m_Id = game;
    ASSERT_NE(socket->CreateHandle(), INVALID_SOCKET);

    Debug_ServiceLink();
    EXPECT_TRUE(Announcements().empty()) << "announced on the game's socket";
    Connect();
    ASSERT_NE(NetworkSlot_Get(game), nullptr) << "the debugger's arrival closed the game's socket";
    EXPECT_EQ(NetworkSlot_Get(game)->socket, socket);
    Network_Destroy(game);
}

namespace
{
std::atomic<int> s_NetworkEvents{0};
void CountNetworkEvent(int32_t)
{
    ++s_NetworkEvents;
}
} // namespace

// Bytes on the debugger's connection that are no debugger packet (a frame of the game's own protocol, or
// anything else) are the debugger's, not the game's: they reach no networking event of the game, during a
// frame's service or from the worker while a dialog holds the main thread, and the debugger is still answered.
TEST_F(DebuggerLink, BytesThatAreNoDebuggerPacketReachNoNetworkingEvent)
{
    const auto fire = g_NetworkFireEvent;
    g_NetworkFireEvent = CountNetworkEvent;
    s_NetworkEvents = 0;
    Bytes framed;
    Put(framed, 0xDEADC0DEu);
    Put(framed, 12);
    Put(framed, 4);
    Put(framed, 0x01020304u);
    Bytes wrongMagic = Request(15, {});
    wrongMagic[0] ^= 0xFF;
    for (const Bytes& packet : {framed, wrongMagic})
    {
        Write(packet);
        EXPECT_TRUE(Silent());
        Debug_StartDialogThread();
        Write(packet);
        usleep(50000);
        Debug_StopDialogThread();
    }
    EXPECT_EQ(s_NetworkEvents.load(), 0);
    EXPECT_TRUE(Debug_IsConnected());
    EXPECT_EQ(Exchange(Request(15, {})).size(), 16u);
    g_NetworkFireEvent = fire;
}

// Packets glued in one write and a packet cut anywhere across writes are each answered once, in order.
TEST_F(DebuggerLink, GluedAndCutPacketsAreEachAnsweredInOrder)
{
    Bytes empty;
    Put(empty, 0);
    const Bytes batch = Request(19, empty), picked = Request(15, {});
    const auto readReplies = [this](size_t count) {
        ServiceUntil([this, count] {
            int n = 0;
            ioctl(m_Fd, FIONREAD, &n);
            return size_t(n) >= 16 * count;
        });
        std::vector<uint32_t> commands;
        const Bytes replies = Read(16 * count);
        for (size_t at = 0; at + 16 <= replies.size(); at += 16)
        {
            const bool whole = Word(replies, at) == 0xBE11C0DEu && Word(replies, at + 4) == 16;
            commands.push_back(whole ? Word(replies, at + 8) : 0);
        }
        return commands;
    };
    Bytes glued = batch;
    glued.insert(glued.end(), picked.begin(), picked.end());
    glued.insert(glued.end(), batch.begin(), batch.end());
    Write(glued);
    EXPECT_EQ(readReplies(3), (std::vector<uint32_t>{19, 15, 19}));
    for (size_t cut : {size_t(1), size_t(5), size_t(11), size_t(12), size_t(17)})
    {
        Write(Bytes(batch.begin(), batch.begin() + long(cut)));
        EXPECT_TRUE(Silent()) << "half a packet is not answered, cut at " << cut;
        Write(Bytes(batch.begin() + long(cut), batch.end()));
        EXPECT_EQ(readReplies(1), (std::vector<uint32_t>{19})) << "cut at " << cut;
    }
    EXPECT_TRUE(Silent());
}

// A debugger that stops reading in the middle of a large reply loses its connection once the send gives up:
// the replies carry no frame, so what was left of it unsent would have had every later reply read from the
// wrong place. The game goes on as when the debugger closes.
TEST_F(DebuggerLink, AReplyThatCannotGoOutWholeDropsTheConnection)
{
    close(m_Fd);
    ServiceUntil([] { return !Debug_IsConnected(); });
    m_ReceiveBuffer = 4096;
    Connect();
    Write(Request(3, {}));
    ServiceUntil([] { return Debug_IsPaused(); });
    ASSERT_TRUE(Debug_IsPaused());
    // Some 8 MB of buffer pages, far more than the connection holds unread.
    const int32_t id = Buffer_Create(1024, BUFFER_FIXED, 1);
    Bytes pages;
    const uint32_t n = 8000;
    Put(pages, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        Put(pages, uint32_t(id));
        Put(pages, 0);
    }
    Write(Request(16, pages));
    for (int i = 0; i < 20; ++i)
        Debug_ServiceLink();
    Buffer_Delete(id);
    // What did go out ends with the connection, short of the length the reply gave.
    const Bytes head = Read(8);
    ASSERT_EQ(head.size(), 8u);
    const uint32_t declared = Word(head, 4);
    EXPECT_GT(declared, 8000u * 1024u);
    size_t got = head.size();
    for (;;)
    {
        uint8_t chunk[65536];
        const ssize_t r = recv(m_Fd, chunk, sizeof chunk, 0);
        if (r <= 0) break;
        got += size_t(r);
    }
    EXPECT_LT(got, declared);
    ServiceUntil([] { return !Debug_IsConnected(); });
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_IsPaused()) << "the game goes on";
}

namespace
{
uint64_t s_ClockAhead = 0;
uint64_t AheadClock()
{
    return Timing_Time() + s_ClockAhead;
}
} // namespace

// The link has one place. A local program that connects and never answers the greeting gives it back once the
// answer is overdue, and a debugger then connects; until then a second peer is refused. An answer that is there
// to be read when the time is up is read, not refused.
TEST_F(DebuggerLink, APeerThatNeverAnswersTheGreetingGivesUpThePlace)
{
    close(m_Fd);
    ServiceUntil([] { return !Debug_IsConnected(); });
    const int silent = OpenPeer();
    ServiceUntil([&] { return Queued(silent) >= 18; });
    ASSERT_EQ(Queued(silent), 18) << "the silent peer was greeted";
    const int second = OpenPeer();
    ServiceUntil([&] { return Queued(second) >= 6; });
    char bye[7] = {};
    EXPECT_EQ(recv(second, bye, 6, 0), 6);
    EXPECT_STREQ(bye, "VT:BYE") << "the place is the silent peer's while its answer may still come";
    close(second);

    // Past the ten seconds a greeted peer has to answer.
    s_ClockAhead = 11 * 1000000ull;
    g_SocketClock = AheadClock;
    struct Restore
    {
        ~Restore() { g_SocketClock = Timing_Time; }
    } restore;
    for (int i = 0; i < 20; ++i)
        Debug_ServiceLink();
    char greeting[18];
    EXPECT_EQ(recv(silent, greeting, sizeof greeting, 0), 18);
    EXPECT_EQ(recv(silent, greeting, 1, 0), 0) << "the overdue peer's connection is closed";
    close(silent);

    // An answer that came in time but waits unread (the game was held in a dialog) still connects.
    m_Fd = OpenPeer();
    ServiceUntil([&] { return Queued(m_Fd) >= 18; });
    ASSERT_EQ(Read(18).size(), 18u);
    Bytes answer;
    Put(answer, 0x534B4831u);
    Put(answer, 0x4C4E4B21u);
    Put(answer, 16);
    Put(answer, 0);
    Write(answer);
    usleep(20000);
    s_ClockAhead += 11 * 1000000ull;
    ServiceUntil([] { return Debug_IsConnected(); });
    EXPECT_TRUE(Debug_IsConnected());
}

// A peer that never answers but keeps a byte waiting at every frame (the start of a packet sent one byte a
// frame) gives the place back as the silent one does: only an answer that waits whole is read past its time.
TEST_F(DebuggerLink, APeerThatTricklesBytesInsteadOfAnAnswerGivesUpThePlace)
{
    close(m_Fd);
    ServiceUntil([] { return !Debug_IsConnected(); });
    const int trickler = OpenPeer();
    ServiceUntil([&] { return Queued(trickler) >= 18; });
    char greeting[18];
    ASSERT_EQ(recv(trickler, greeting, sizeof greeting, 0), 18);
    // A debugger packet's header that announces a long packet, then its bytes, one a frame.
    Bytes start;
    Put(start, 0xBE11C0DEu);
    Put(start, 44);
    Put(start, 1u << 20);
    s_ClockAhead = 0;
    g_SocketClock = AheadClock;
    struct Restore
    {
        ~Restore() { g_SocketClock = Timing_Time; }
    } restore;
    bool closed = false;
    for (int frame = 0; frame < 60 && !closed; ++frame)
    {
        const uint8_t byte = frame < int(start.size()) ? start[size_t(frame)] : 0;
        closed = send(trickler, &byte, 1, MSG_NOSIGNAL) != 1;
        // Each byte is in before the frame's poll; the frames pass a second apart.
        usleep(2000);
        s_ClockAhead += 1000000ull;
        Debug_ServiceLink();
        uint8_t none;
        if (recv(trickler, &none, 1, MSG_DONTWAIT) == 0) closed = true;
    }
    EXPECT_TRUE(closed) << "the trickling peer still holds the place after a minute";
    close(trickler);
    Connect();
    EXPECT_TRUE(Debug_IsConnected()) << "a debugger takes the place";
}
