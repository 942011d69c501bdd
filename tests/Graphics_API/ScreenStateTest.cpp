// The graphics state that the game sets and the screen draw passes through: what the game set is what the next
// frame's drawing starts with.
#include "DeviceRunnerFixture.h"

#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_ScreenDraw.h"

namespace
{
class ScreenStateTest : public DeviceRunnerFixture
{
protected:
    void TearDown() override
    {
        Graphics_Set3DMode(false);
        Run_SetCurrentRoom(nullptr);
        g_AppSurfaceEnabled = true;
        AppSurface_SetInUse(true);
        DeviceRunnerFixture::TearDown();
    }
};
} // namespace

// A 3D game that turned hidden-surface removal off keeps it off across the frame: the GUI pass, drawn in 2D, hands
// back 3D mode with the game's hidden flag and perspective, where the hidden flag was turned on again.
TEST_F(ScreenStateTest, TheGuiPassHandsBackThe3DModeAsTheGameSetIt)
{
    CRoom room;
    room.m_ShowColour = 0;
    Run_SetCurrentRoom(&room);
    g_AppSurfaceEnabled = false;
    for (const bool hidden : {false, true})
        for (const bool perspective : {false, true})
        {
            SCOPED_TRACE(std::string(hidden ? "hidden" : "not hidden") + (perspective ? ", perspective" : ""));
            Graphics_Set3DMode(true);
            Graphics_SetHidden(hidden);
            Graphics_SetPerspective(perspective);
            ASSERT_TRUE(Graphics_BeginFrame());
            Draw_Screen();
            ASSERT_TRUE(Graphics_EndFrame(false));
            EXPECT_TRUE(g_3DMode);
            EXPECT_EQ(g_Hidden, hidden);
            EXPECT_EQ(g_Perspective, perspective);
            EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ZENABLE), hidden ? 1u : 0u);
            Graphics_Set3DMode(false);
        }
}
