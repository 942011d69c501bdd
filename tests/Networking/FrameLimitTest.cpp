// A frame of the largest size a receiver holds arrives whole as one unit; one byte more ends the connection.
#include "tests/Networking/NetworkFixture.h"

#include <thread>

using BuiltinCall::R;
using namespace NetTest;

TEST_F(Loopback, AFrameOfTheLargestSizeArrivesWholeAndOneByteMoreEndsTheConnection)
{
    for (const int64_t total : {PACKET_MAX_LENGTH, PACKET_MAX_LENGTH + 1})
    {
        SCOPED_TRACE(testing::Message() << "a frame of " << total << " bytes");
        Events().clear();
        const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(3)}));
        const int fd = PosixConnect(ServerPort(server));
        ASSERT_TRUE(PollForEvents(1));
        std::vector<uint8_t> frame = Framed(Bytes(size_t(total) - 12, 3));
        // The peer sends while the game polls: the frame is larger than the connection holds on its way.
        std::thread sender([&] { send(fd, frame.data(), frame.size(), MSG_NOSIGNAL); });
        const bool told = PollForEvents(2);
        shutdown(fd, SHUT_RDWR);
        sender.join();
        ASSERT_TRUE(told);
        if (total == PACKET_MAX_LENGTH)
        {
            EXPECT_EQ(Events()[1].type, 3);
            EXPECT_EQ(Events()[1].size, total - 12);
            EXPECT_TRUE(Events()[1].payload == std::vector<uint8_t>(frame.begin() + 12, frame.end()));
        }
        else
            EXPECT_EQ(Events()[1].type, 2);
        Call("network_destroy", {R(server)});
    }
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
}
