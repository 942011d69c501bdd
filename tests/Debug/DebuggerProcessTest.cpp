// The bare runner asked to wait for a debugger: it announces itself on loopback, holds its first room until
// the debugger connects and resumes it, and then runs on (a headless run ends as that room starts).
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A loopback socket of the type bound to a port the system chose; its port comes back.
int BoundSocket(int type, int* port)
{
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return fd;
}

// Waits for the socket to be readable, at most the time given.
bool Readable(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) == 1;
}

bool ReadExactly(int fd, void* out, size_t n)
{
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t got = 0; got < n;)
    {
        if (!Readable(fd, 10000)) return false;
        const ssize_t r = recv(fd, bytes + got, n - got, 0);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

void Put(std::vector<uint8_t>& b, uint32_t v)
{
    const size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}
} // namespace

TEST(DebuggerProcess, AHeldRunAnnouncesItselfAndStartsWhenTheDebuggerResumes)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    int announcePort = 0, debugPort = 0;
    const int udp = BoundSocket(SOCK_DGRAM, &announcePort);
    ASSERT_GE(udp, 0);
    // A free port for the runner to listen on: taken from the system, then given back.
    const int probe = BoundSocket(SOCK_STREAM, &debugPort);
    ASSERT_GE(probe, 0);
    close(probe);

    Fixture::RunResult run;
    std::thread runner([&] {
        run = Fixture::RunRunnerOn(Fixture::OneRoomContainer(),
                                   "-output output.txt -remotedebug " + std::to_string(debugPort) +
                                       " -debugannounce " + std::to_string(announcePort) + " -debugwait");
    });

    // Held: the runner announces itself instead of running its room (which would end a headless run).
    std::vector<uint8_t> datagram(64);
    ssize_t n = -1;
    if (Readable(udp, 30000)) n = recv(udp, datagram.data(), datagram.size(), 0);
    ASSERT_EQ(n, 20) << "no announcement";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(datagram.data()) + 12, 8), "VTS:Ping");

    const int debugger = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(debugPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(debugger, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    EXPECT_TRUE(connected);
    uint8_t greeting[18], confirm[12];
    const bool greeted = connected && ReadExactly(debugger, greeting, sizeof greeting);
    EXPECT_TRUE(greeted);
    if (greeted)
    {
        std::vector<uint8_t> answer;
        Put(answer, 0x534B4831u);
        Put(answer, 0x4C4E4B21u);
        Put(answer, 16);
        Put(answer, 0);
        send(debugger, answer.data(), answer.size(), MSG_NOSIGNAL);
        EXPECT_TRUE(ReadExactly(debugger, confirm, sizeof confirm));
        std::vector<uint8_t> resume;
        Put(resume, 0xBE11C0DEu);
        Put(resume, 44);
        Put(resume, 16);
        Put(resume, 4);
        send(debugger, resume.data(), resume.size(), MSG_NOSIGNAL);
    }
    runner.join();
    close(debugger);
    close(udp);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string& out = run.output;
    const size_t waiting = out.find("...Waiting for debugger to connect...\n");
    const size_t ping = out.find("PingIP 127.0.0.1 Port:" + std::to_string(announcePort) + "\n");
    const size_t closed = out.find("DebuggerDestroyIPSocket ");
    const size_t arrived = out.find("Debugger connected\n");
    EXPECT_NE(waiting, std::string::npos) << out;
    EXPECT_LT(waiting, ping) << out;
    EXPECT_LT(ping, closed) << out;
    EXPECT_LT(closed, arrived) << out;
}
