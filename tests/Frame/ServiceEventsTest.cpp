// Results of the platform services reach the game in the frame: a datagram fires the networking event during
// the network poll and the store's answer fires the "IAP" event, each on the instances that have it.
#include "Files/Base/Code_Function.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_IAP.h"
#include "Files/IAP/IAP_Store.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Networking/zvSocket.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"

#include <cstring>
#include <string>
#include <vector>

using namespace FrameScene;

namespace
{
RValue Number(double d)
{
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

// Calls a built-in by name (the groups are registered on first use); the caller releases string arguments.
double CallBuiltin(const char* name, std::vector<RValue> args)
{
    static const bool registered = [] {
        Network_RegisterFunctions();
        IAP_RegisterFunctions();
        return true;
    }();
    (void)registered;
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0)
        {
            RValue result = Number(0);
            g_pFunctions[i].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
            const double value = result.val;
            RValueRelease(&result);
            return value;
        }
    ADD_FAILURE() << "no built-in " << name;
    return -1;
}
} // namespace

TEST_F(FrameWorld, NetworkAndStoreResultsFireTheirAsynchronousEvents)
{
    Start({Object("obj_async", {{EVENT_OTHER, EVENT_OTHER_ASYNC_NETWORKING, TEST_CODE_LOG},
                                {EVENT_OTHER, EVENT_OTHER_ASYNC_IAP, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001)})});
    const int32_t a = int32_t(CallBuiltin("network_create_socket", {Number(1)}));
    const int32_t b = int32_t(CallBuiltin("network_create_socket_ext", {Number(1), Number(0)}));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int32_t buffer = Buffer_Create(3, BUFFER_FIXED, 1);
    const uint8_t bytes[3] = {1, 2, 3};
    Buffer_GetFromIndex(buffer)->WriteBytes(bytes, 1, 3);
    RValue host;
    RValue_SetUndefined(&host);
    ZVSetString(&host, "127.0.0.1");
    const int32_t port = Socket_LocalPort(g_NetworkSlots[b].socket->m_Handle);
    EXPECT_EQ(CallBuiltin("network_send_udp_raw", {Number(a), host, Number(port), Number(buffer), Number(3)}), 3);
    std::string lines;
    for (int i = 0; i < 200 && lines.find("Other68") == std::string::npos; ++i)
        lines += Joined(Frames(1));
    EXPECT_NE(lines.find("event Other68 obj_async 100001\n"), std::string::npos) << lines;

    RValue products;
    RValue_SetUndefined(&products);
    ZVSetString(&products, "{}");
    CallBuiltin("iap_activate", {products});
    EXPECT_EQ(Joined(Frames(1)), "event Other66 obj_async 100001\n");
    EXPECT_EQ(IAP_State(), -1);

    RValueRelease(&host);
    RValueRelease(&products);
    Network_Shutdown();
    IAP_Reset();
    Buffer_Delete(buffer);
}

// The store's answer to a request made in the frame that asks for a room change waits for the next frame, whose
// room has it: the frame stops before its asynchronous stage, and nothing of the answer is lost or given twice.
TEST_F(FrameWorld, AStoreAnswerDuringARoomChangeReachesTheNextRoom)
{
    Start({Object("obj_buyer", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}}),
           Object("obj_async", {{EVENT_OTHER, EVENT_OTHER_ASYNC_IAP, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(1, 100002)}), Room("rm2", {Place(1, 100003)})});
    static bool s_Asked;
    s_Asked = false;
    g_TestLinkHook = [](CInstance*, CInstance*)
    {
        if (s_Asked) return;
        s_Asked = true;
        RValue products;
        RValue_SetUndefined(&products);
        ZVSetString(&products, "{}");
        CallBuiltin("iap_activate", {products});
        RValueRelease(&products);
        Command_RoomGoto(1);
    };
    const std::string asked = Joined(Frames(1));
    g_TestLinkHook = nullptr;
    EXPECT_EQ(asked.find("Other66"), std::string::npos) << asked;
    // The tick's room change after the frame.
    EXPECT_EQ(int32_t(RoomRequest), 1);
    testing::internal::CaptureStdout();
    Run_GotoRoom(1);
    testing::internal::GetCapturedStdout();
    std::string after;
    for (int i = 0; i < 3; ++i)
        after += Joined(Frames(1));
    EXPECT_EQ(after, "event Other66 obj_async 100003\n");
    EXPECT_EQ(IAP_State(), -1);
    IAP_Reset();
}
