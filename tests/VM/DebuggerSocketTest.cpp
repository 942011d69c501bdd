// Breakpoints set and cleared by a debugger over its socket while the game runs, is paused, or waits in a
// modal dialog: a cleared breakpoint leaves the bytecode as it was.
#include "Files/VM/VM_Debug.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "tests/Debug/DebugPacketBytes.h"
#include "tests/VM/BytecodeFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace
{
using VMTest::CBytecodeGame;
using VMTest::Describe;

Bytes DebuggerRequest(uint32_t command, const Bytes& fields)
{
    Bytes b;
    Put(b, 0xBE11C0DEu);
    Put(b, 44);
    Put(b, uint32_t(16 + fields.size()));
    Put(b, command);
    b.insert(b.end(), fields.begin(), fields.end());
    return b;
}

// One breakpoint of code 0 set or cleared.
Bytes BreakpointRequest(int32_t offset, bool set)
{
    Bytes fields;
    Put(fields, 1);
    Put64(fields, uint64_t(uint32_t(offset)));
    Put(fields, set ? 1u : 0u);
    return DebuggerRequest(9, fields);
}

// A debugger on the loopback socket of the link: it connects, answers the greeting, and talks in packets.
class SocketDebugger
{
public:
    SocketDebugger()
    {
        testing::internal::CaptureStdout();
        if (!Debug_StartServer(0)) return;
        m_Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(Debug_ServerPort()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        timeval t{5, 0};
        setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        int one = 1;
        setsockopt(m_Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ServiceUntil([this] { return Waiting() >= 18; });
        if (Read(18).size() != 18) return;
        Bytes answer;
        Put(answer, 0x534B4831u);
        Put(answer, 0x4C4E4B21u);
        Put(answer, 16);
        Put(answer, 0);
        Send(answer);
        ServiceUntil([] { return Debug_IsConnected(); });
        m_Ready = Debug_IsConnected() && Read(12).size() == 12;
    }
    ~SocketDebugger()
    {
        Leave();
        Debug_StopServer();
        const std::string log = testing::internal::GetCapturedStdout();
        if (testing::Test::HasFailure()) std::printf("%s", log.c_str());
    }
    SocketDebugger(const SocketDebugger&) = delete;
    SocketDebugger& operator=(const SocketDebugger&) = delete;

    bool Ready() const { return m_Ready; }
    void Send(const Bytes& b) const { (void)send(m_Fd, b.data(), b.size(), MSG_NOSIGNAL); }
    Bytes Read(size_t n) const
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
    int Waiting() const
    {
        int n = 0;
        ioctl(m_Fd, FIONREAD, &n);
        return n;
    }
    // A picked-instance request answered: every packet sent before it has been handled.
    bool Handled() const
    {
        Send(DebuggerRequest(15, {}));
        return Read(16).size() == 16;
    }
    // The debugger closes its connection.
    void Close()
    {
        if (m_Fd >= 0) close(m_Fd);
        m_Fd = -1;
    }
    // ... and the link notices.
    void Leave()
    {
        Close();
        ServiceUntil([] { return !Debug_IsConnected(); });
    }
    static void ServiceUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
        {
            Debug_ServiceLink();
            usleep(1000);
        }
    }

private:
    int m_Fd = -1;
    bool m_Ready = false;
};

const char kSum[] = "push.d 3\npush.d 4\nadd.d.d";

// The sum 3 + 4 in bytecode with a breakpoint set at its second push (offset 12) by a debugger on the socket: whatever
// the debugger does then, the code gives 7 once it has gone.
class DebuggerBreakpointSocket : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Game.Loaded()) << m_Game.LoadLog(); }
    static void SetBreakpoint(SocketDebugger& debugger)
    {
        debugger.Send(BreakpointRequest(12, true));
        SocketDebugger::ServiceUntil([] { return VMBreakpoint_Count() == 1; });
    }
    void ExpectSeven()
    {
        EXPECT_EQ(Describe(m_Game.Run(0)), "real 7") << m_Errors.Report();
        EXPECT_FALSE(m_Errors.Raised()) << m_Errors.Report();
    }

    ErrorCapture m_Errors;
    CBytecodeGame m_Game = CBytecodeGame({{"main", kSum}});
};

TEST_F(DebuggerBreakpointSocket, ABreakpointClearedWhileTheGameRunsLeavesTheCodeIntact)
{
    {
        SocketDebugger debugger;
        ASSERT_TRUE(debugger.Ready());
        SetBreakpoint(debugger);
        ASSERT_EQ(VMBreakpoint_Count(), 1);
        debugger.Send(BreakpointRequest(12, false));
        SocketDebugger::ServiceUntil([&] { return VMBreakpoint_Count() == 0; });
        debugger.Leave();
    }
    ExpectSeven();
}

TEST_F(DebuggerBreakpointSocket, ABreakpointClearedDuringAPauseLeavesTheCodeIntact)
{
    {
        SocketDebugger debugger;
        ASSERT_TRUE(debugger.Ready());
        SetBreakpoint(debugger);
        ASSERT_EQ(VMBreakpoint_Count(), 1);
        // Paused by the debugger: the frame's service holds in the paused loop while the debugger clears the
        // breakpoint and resumes.
        std::atomic<bool> done{false};
        std::thread remote([&] {
            debugger.Send(DebuggerRequest(3, {}));
            EXPECT_TRUE(debugger.Handled());
            debugger.Send(BreakpointRequest(12, false));
            EXPECT_TRUE(debugger.Handled());
            debugger.Send(DebuggerRequest(4, {}));
            done = true;
        });
        SocketDebugger::ServiceUntil([&] { return done.load(); });
        remote.join();
        Debug_ServiceLink();
        EXPECT_FALSE(Debug_IsPaused());
        EXPECT_EQ(VMBreakpoint_Count(), 0);
        debugger.Leave();
    }
    ExpectSeven();
}

TEST_F(DebuggerBreakpointSocket, BreakpointsGoWithTheDebuggerThatLeavesDuringAPause)
{
    {
        SocketDebugger debugger;
        ASSERT_TRUE(debugger.Ready());
        SetBreakpoint(debugger);
        // The paused loop ends when the debugger goes.
        std::atomic<bool> done{false};
        std::thread remote([&] {
            debugger.Send(DebuggerRequest(3, {}));
            EXPECT_TRUE(debugger.Handled());
            debugger.Close();
            done = true;
        });
        SocketDebugger::ServiceUntil([&] { return done.load(); });
        remote.join();
        SocketDebugger::ServiceUntil([] { return !Debug_IsConnected(); });
        EXPECT_FALSE(Debug_IsConnected());
        EXPECT_EQ(VMBreakpoint_Count(), 0);
    }
    ExpectSeven();
}

TEST_F(DebuggerBreakpointSocket, ABreakpointClearedDuringAModalDialogLeavesTheCodeIntact)
{
    {
        SocketDebugger debugger;
        ASSERT_TRUE(debugger.Ready());
        SetBreakpoint(debugger);
        // The game waits in a dialog with the break word in its code; the worker serves the debugger.
        Debug_StartDialogThread();
        debugger.Send(BreakpointRequest(12, false));
        EXPECT_TRUE(debugger.Handled());
        Debug_StopDialogThread();
        EXPECT_EQ(VMBreakpoint_Count(), 0);
        debugger.Leave();
    }
    ExpectSeven();
}
} // namespace

// During a dialog the break words stay in the code: a breakpoint added then is placed by the instructions
// the code really holds, not by the break word over one of them.
TEST_F(DebuggerBreakpointSocket, BreakpointsSetDuringAModalDialogFindTheirInstructionsPastOthers)
{
    // push.d 3 at 0 and push.d 4 at 12 take 12 bytes each; the add is at 24.
    {
        SocketDebugger debugger;
        ASSERT_TRUE(debugger.Ready());
        debugger.Send(BreakpointRequest(12, true));
        SocketDebugger::ServiceUntil([] { return VMBreakpoint_Count() == 1; });
        ASSERT_EQ(VMBreakpoint_Count(), 1);
        Debug_StartDialogThread();
        debugger.Send(BreakpointRequest(16, true)); // inside the operand of the instruction at 12
        EXPECT_TRUE(debugger.Handled());
        EXPECT_EQ(VMBreakpoint_Count(), 1) << "no breakpoint inside an operand";
        debugger.Send(BreakpointRequest(24, true));
        EXPECT_TRUE(debugger.Handled());
        EXPECT_EQ(VMBreakpoint_Count(), 2) << "the add after the covered instruction takes one";
        Debug_StopDialogThread();
        debugger.Leave();
    }
    ExpectSeven();
}

// The game structure sends each code's bytecode as the game holds it: during a dialog, when the break words stay
// in the code, a breakpoint's instruction goes out as the instruction it is, not as the break word over it.
TEST_F(DebuggerBreakpointSocket, TheStructureSentDuringAModalDialogHoldsTheCodeWithoutBreakWords)
{
    const VMBuffer* vm = m_Game.Code(0)->m_pVM;
    const Bytes original(vm->m_pBuffer, vm->m_pBuffer + vm->m_Size);
    {
        SocketDebugger debugger;
        ASSERT_TRUE(debugger.Ready());
        SetBreakpoint(debugger);
        Debug_StartDialogThread();
        debugger.Send(DebuggerRequest(2, {}));
        const Bytes head = debugger.Read(12);
        ASSERT_EQ(head.size(), 12u);
        uint32_t length = 0;
        std::memcpy(&length, head.data() + 4, 4);
        const Bytes body = debugger.Read(length - 12);
        Debug_StopDialogThread();
        ASSERT_EQ(body.size(), size_t(length - 12));
        // The version section, the code tag and count, then the first code: index, name, bytes.
        const auto word = [&body](size_t where)
        {
            uint32_t v = 0;
            if (where + 4 <= body.size()) std::memcpy(&v, body.data() + where, 4);
            return v;
        };
        size_t at = 12 + 8 + 4;
        at += 4 + word(at);
        ASSERT_EQ(word(at), uint32_t(original.size()));
        ASSERT_LE(at + 4 + original.size(), body.size());
        EXPECT_EQ(Bytes(body.begin() + long(at + 4), body.begin() + long(at + 4 + original.size())), original);
        debugger.Leave();
    }
    ExpectSeven();
}

// A pause that reaches the link while the game's code runs stops that code where it is, in the paused loop: a
// long loop (or one that never ends) is not left running until the frame ends.
TEST(DebuggerPauseSocket, APauseWhileCodeRunsStopsTheCodeUntilTheDebuggerResumes)
{
    ErrorCapture errors;
    // Counts to 200000 in a local.
    CBytecodeGame game({{"count", "push.d 0\npop.v.d local.i\ntop:\npush.v local.i\npush.d 1\nadd.d.v\n"
                                  "pop.v.v local.i\npush.v local.i\npush.d 200000\nset.d.v lt\nbt top\n"
                                  "push.v local.i"}});
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    SocketDebugger debugger;
    ASSERT_TRUE(debugger.Ready());
    // The pause waits in the socket until the code's first service of the link.
    debugger.Send(DebuggerRequest(3, {}));
    g_VMDebug.lastServiceTime = 0;
    g_VMDebug.serviceCounter = 0;
    uint64_t machineCode = 0;
    uint32_t paused = 0;
    std::atomic<bool> done{false};
    std::thread remote([&] {
        Bytes flags;
        Put(flags, 0);
        debugger.Send(DebuggerRequest(11, flags));
        const Bytes head = debugger.Read(12);
        uint32_t length = 0;
        if (head.size() == 12) std::memcpy(&length, head.data() + 4, 4);
        const Bytes body = length >= 32 ? debugger.Read(length - 12) : Bytes{};
        if (body.size() >= 24)
        {
            std::memcpy(&paused, body.data(), 4);
            std::memcpy(&machineCode, body.data() + 16, 8);
        }
        debugger.Send(DebuggerRequest(4, {}));
        done = true;
    });
    const RValue result = game.Run(0);
    SocketDebugger::ServiceUntil([&] { return done.load(); });
    remote.join();
    EXPECT_EQ(paused, 1u);
    EXPECT_EQ(machineCode, 0u) << "the state read while paused is that of the counting code, code 0";
    EXPECT_EQ(Describe(result), "real 200000") << errors.Report();
    SocketDebugger::ServiceUntil([] { return !Debug_IsPaused(); });
    EXPECT_FALSE(Debug_IsPaused());
}
