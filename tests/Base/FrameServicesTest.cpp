#include "Files/Base/FrameServices.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string s_Calls;

// The runner's own registrations are put back after each test: the other tests of this program run frames.
class FrameServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int32_t slot = 0; slot < FRAME_SERVICE_COUNT; ++slot)
        {
            m_Saved[slot] = FrameService_Get(FrameService(slot));
            FrameService_Register(FrameService(slot), nullptr);
        }
        s_Calls.clear();
    }
    void TearDown() override
    {
        for (int32_t slot = 0; slot < FRAME_SERVICE_COUNT; ++slot)
            FrameService_Register(FrameService(slot), m_Saved[slot]);
    }
    FrameServiceRoutine m_Saved[FRAME_SERVICE_COUNT] = {};
};

TEST_F(FrameServicesTest, APointRunsItsSlotsInListOrderAndSkipsEmptyOnes)
{
    // Registered in the opposite order to the list's: the list's order is what runs.
    FrameService_Register(FRAME_SERVICE_STEAM, [] { s_Calls += "steam "; });
    FrameService_Register(FRAME_SERVICE_NETWORK, [] { s_Calls += "network "; });
    FrameService_Register(FRAME_SERVICE_COLLECT, [] { s_Calls += "collect "; });
    FrameService_Run(FRAME_SERVICE_NETWORK, FRAME_SERVICE_STEAM);
    EXPECT_EQ(s_Calls, "network steam ");
    s_Calls.clear();
    // The empty platform slot between them is skipped.
    FrameService_Run(FRAME_SERVICE_COLLECT, FRAME_SERVICE_STEAM);
    EXPECT_EQ(s_Calls, "collect network steam ");
    s_Calls.clear();
    FrameService_Run(FRAME_SERVICE_PLATFORM);
    EXPECT_EQ(s_Calls, "");
}

TEST_F(FrameServicesTest, RegisteringAgainReplacesAndOutOfRangeSlotsAreIgnored)
{
    FrameService_Register(DISPLAY_SERVICE_START, [] { s_Calls += "first "; });
    FrameService_Register(DISPLAY_SERVICE_START, [] { s_Calls += "second "; });
    FrameService_Run(DISPLAY_SERVICE_START);
    EXPECT_EQ(s_Calls, "second ");
    FrameService_Register(FrameService(-1), [] { s_Calls += "below "; });
    FrameService_Register(FRAME_SERVICE_COUNT, [] { s_Calls += "above "; });
    EXPECT_EQ(FrameService_Get(FrameService(-1)), nullptr);
    EXPECT_EQ(FrameService_Get(FRAME_SERVICE_COUNT), nullptr);
    s_Calls.clear();
    FrameService_Run(FRAME_SERVICE_COLLECT, DISPLAY_SERVICE_REPORT_FPS);
    EXPECT_EQ(s_Calls, "second ");
}
} // namespace

// A gate with nothing registered lets the game go on; one registered answers for it, and an empty one passes
// again.
TEST(GameGates, AnEmptyGatePassesAndARegisteredOneAnswers)
{
    const GameGateRoutine saved[] = {GameGate_Get(GAME_GATE_START), GameGate_Get(GAME_GATE_END)};
    GameGate_Register(GAME_GATE_START, nullptr);
    GameGate_Register(GAME_GATE_END, nullptr);
    EXPECT_TRUE(GameGate_Pass(GAME_GATE_START));
    GameGate_Register(GAME_GATE_START, [] { return false; });
    GameGate_Register(GAME_GATE_END, [] { return true; });
    EXPECT_FALSE(GameGate_Pass(GAME_GATE_START));
    EXPECT_TRUE(GameGate_Pass(GAME_GATE_END));
    GameGate_Register(GameGate(-1), [] { return false; });
    GameGate_Register(GAME_GATE_COUNT, [] { return false; });
    EXPECT_TRUE(GameGate_Pass(GameGate(-1)));
    EXPECT_TRUE(GameGate_Pass(GAME_GATE_COUNT));
    GameGate_Register(GAME_GATE_START, saved[0]);
    GameGate_Register(GAME_GATE_END, saved[1]);
}
