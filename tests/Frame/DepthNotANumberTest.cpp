// An instance whose depth is no number (a depth worked out from NaN) in the depth merge of the draw pass.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Background/Background_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Main.h"

#include <cmath>

using namespace FrameScene;

// Draws one frame with two red 8x8 instances and a green 8x8 tile side by side, the first instance
// at depth NaN and the tile at depth 5, then reads one pixel inside each square.
TEST_F(DeviceFrameWorld, AnInstanceWhoseDepthIsNotANumberIsStillDrawnAndTheRestOfThePassToo)
{
    Pack::Room room = Room("rm", {Place(0, 100001, 8, 8), Place(0, 100002, 24, 8)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Pack::RoomTile tile;
    tile.x = 40, tile.y = 8, tile.background = 0, tile.width = tile.height = 8, tile.depth = 5;
    room.tiles = {tile};
    Start({Object("obj", {})}, {room});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    const int32_t red = ColourSprite(8, 8, 0xFFFF0000u);
    Instance(100001)->SetSpriteIndex(red);
    Instance(100002)->SetSpriteIndex(red);
    // Every ordered comparison with NaN is false, so a merge that picks its next item by depth has
    // to move on without one.
    Instance(100001)->m_Depth = std::nanf("");
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    // Each sample lies one pixel inside its square: 8 + 1, 24 + 1 and 40 + 1 across, 8 + 1 down.
    EXPECT_EQ(At(p, 9, 9), 0xFFFF0000u) << "the instance whose depth is no number";
    EXPECT_EQ(At(p, 25, 9), 0xFFFF0000u) << "the other instance";
    EXPECT_EQ(At(p, 41, 9), 0xFF00FF00u) << "the tile";
}
