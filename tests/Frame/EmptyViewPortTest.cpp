// A view whose port covers no pixel (a port shrunk to nothing by the game) leaves the other views' pictures as
// they were drawn.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, AViewWithAnEmptyPortDrawsOverNoOtherView)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    room.flags = 1;
    Pack::RoomView left;
    left.enabled = 1;
    left.viewW = left.portW = kW / 2;
    left.viewH = left.portH = kH;
    Pack::RoomView right = left;
    right.viewX = right.portX = kW / 2;
    room.views = {left, right};
    Start({Object("obj", {})}, {room});
    Instance(100001)->SetSpriteIndex(ColourSprite(8, 8, 0xFFFF0000u));
    struct Case
    {
        int32_t portW, portH;
    } cases[] = {{0, kH}, {-5, kH}, {kW / 2, 0}};
    for (const Case& c : cases)
    {
        Run_Room->m_pViews[1]->portW = c.portW;
        Run_Room->m_pViews[1]->portH = c.portH;
        Frames(1);
        EXPECT_EQ(At(Screen(), 2, 2), 0xFFFF0000u)
            << "the first view's picture, with the second view's port " << c.portW << " x " << c.portH;
    }
}
