// A view whose port reaches past the window's left or top edge is drawn where its port lies, cut at the edge.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, AViewPortPastTheWindowEdgeIsCutThereNotMovedIn)
{
    constexpr uint32_t kRed = 0xFFFF0000u;
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    room.flags = 1;
    Pack::RoomView view;
    view.enabled = 1;
    view.viewW = view.portW = kW;
    view.viewH = view.portH = kH;
    room.views = {view};
    Start({Object("obj", {})}, {room});
    CInstance* instance = Instance(100001);
    instance->SetSpriteIndex(ColourSprite(4, 4, kRed));
    struct Case
    {
        int32_t portX, portY;
    } cases[] = {{-kW / 4, 0}, {0, -kH / 4}, {-kW / 4, -kH / 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "port at " << c.portX << ", " << c.portY);
        Run_Room->m_pViews[0]->portX = c.portX;
        Run_Room->m_pViews[0]->portY = c.portY;
        // The instance stands at the room place that the port shows at the window's (2, 2).
        instance->SetPosition(float(2 - c.portX), float(2 - c.portY));
        Frames(1);
        const std::vector<uint32_t> screen = Screen();
        EXPECT_EQ(At(screen, 3, 3), kRed);
        EXPECT_NE(At(screen, 3 - c.portX, 3 - c.portY), kRed);
    }
}
