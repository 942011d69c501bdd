// Sockets and servers made while the process can open no more handles: each creator answers -1 and gives its
// slot back, as a creator whose bind fails does.
#include "tests/Networking/NetworkFixture.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>

using BuiltinCall::R;
using namespace NetTest;

TEST_F(Loopback, ACreatorThatCanOpenNoHandleAnswersMinusOneAndKeepsNoSlot)
{
    // Each road is taken once while handles are to be had: the sanitizers' checks of the calls on it need
    // descriptors of their own the first time they meet a call.
    const int32_t holder = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    ASSERT_EQ(Call("network_create_socket_ext", {R(1), R(SocketPort(holder))}), -1);
    Call("network_destroy", {R(holder)});
    Call("network_destroy", {R(Call("network_create_socket", {R(1)}))});
    Call("network_destroy", {R(Call("network_create_server", {R(1), R(0), R(4)}))});
    const int32_t before = SlotsInUse();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Every descriptor below the lowered limit is taken, so the next socket cannot be opened.
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(256, saved.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    const double udp = Call("network_create_socket", {R(1)});
    const double udpExt = Call("network_create_socket_ext", {R(1), R(0)});
    const double server = Call("network_create_server", {R(1), R(0), R(4)});
    const int32_t during = SlotsInUse();
    for (int fd : fillers)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(udp, -1) << "a UDP socket without a handle was handed out";
    EXPECT_EQ(udpExt, -1);
    EXPECT_EQ(server, -1);
    EXPECT_EQ(during, before);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("too many open files"), std::string::npos);
    testing::internal::CaptureStdout();
}
