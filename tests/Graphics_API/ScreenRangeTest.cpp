// The screen draw with what game code can set anywhere a number reaches: view ports at the 32-bit limits and
// GUI offsets and scales far beyond the window.
#include "DeviceRunnerFixture.h"

#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_ScreenDraw.h"

#include <limits>

namespace
{
struct GuiSettings
{
    ~GuiSettings()
    {
        g_GUIWidth = g_GUIHeight = -1;
        g_GUIMaximise = false;
        g_GUIMaximiseXOffset = g_GUIMaximiseYOffset = GUI_OFFSET_NOT_SET;
        g_GUIMaximiseXScale = g_GUIMaximiseYScale = 1.0f;
    }
};

class ScreenRangeTest : public DeviceRunnerFixture
{
protected:
    void TearDown() override
    {
        Run_SetCurrentRoom(nullptr);
        g_AppSurfaceEnabled = true;
        AppSurface_SetInUse(true);
        DeviceRunnerFixture::TearDown();
    }
};
} // namespace

// The GUI layer's visible rectangle is what the GUI events cull against: offsets and scales beyond the
// window hold it at the 32-bit limits.
TEST_F(ScreenRangeTest, GuiOffsetsAndScalesBeyondTheRangeHoldTheVisibleRectangleAtItsLimits)
{
    GuiSettings restore;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float xOffset, yOffset, xScale, yScale;
        int32_t left, top, right, bottom;
    } cases[] = {
        {-1e20f, 1e20f, 1, 1, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
        {0, 0, 1e-30f, 1e-30f, 0, 0, INT32_MAX, INT32_MAX},
        {inf, -inf, 1, 1, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
        {3e9f, -3e9f, 1, 1, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        g_GUIMaximise = true;
        g_GUIMaximiseXOffset = c.xOffset;
        g_GUIMaximiseYOffset = c.yOffset;
        g_GUIMaximiseXScale = c.xScale;
        g_GUIMaximiseYScale = c.yScale;
        GUI_BeginDraw();
        int32_t l, t, r, b;
        Graphics_GetViewBounds(&l, &t, &r, &b);
        EXPECT_EQ(l, c.left) << c.xOffset << " " << c.xScale;
        EXPECT_EQ(t, c.top) << c.yOffset << " " << c.yScale;
        EXPECT_EQ(r, c.right) << c.xOffset << " " << c.xScale;
        EXPECT_EQ(b, c.bottom) << c.yOffset << " " << c.yScale;
    }
}

// Ports far out: their box is measured without wrapping, so the port scale maps the whole box onto the
// window, and the viewport of each view is computed inside the range.
TEST_F(ScreenRangeTest, PortsAtTheIntegerLimitsScaleOntoTheWindow)
{
    CRoom room;
    room.m_EnableViews = 1;
    room.m_ShowColour = 0;
    RoomView& view = *room.m_pViews[0];
    view.enabled = 1;
    view.viewW = kWidth;
    view.viewH = kHeight;
    view.portX = 10;
    view.portY = INT32_MAX;
    view.portW = INT32_MAX;
    view.portH = INT32_MAX;
    view.follow = -1;
    Run_SetCurrentRoom(&room);
    g_AppSurfaceEnabled = false;
    ASSERT_TRUE(Graphics_BeginFrame());
    Draw_Screen();
    EXPECT_FLOAT_EQ(g_PortScaleX, float(kWidth) / float(INT32_MAX));
    // The box starts at 999999 a side, as the game has always had it.
    EXPECT_FLOAT_EQ(g_PortScaleY, float(kHeight) / float(2.0 * INT32_MAX - 999999.0));
}
