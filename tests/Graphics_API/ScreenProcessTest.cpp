// A whole frame through the runner alone: a room with two views, sprites at two depths, a tile and a GUI
// event, drawn with a window on the offscreen driver; the game saves its screen as PNG and the picture is
// checked pixel by pixel.
#include "Files/Graphics/PNG_Reader.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"
#include "tools/ContainerWriter/Assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Texture colours as the container's images give them (0xAABBGGRR)...
constexpr uint32_t kRedImage = 0xFF0000FFu, kBlueImage = 0xFFFF0000u, kGreenImage = 0xFF00FF00u;
// ...and as the decoded screen gives them (0xAARRGGBB).
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// Draw GUI: a white 20 × 20 square at the GUI origin; the third time, the screen is saved and the game ends.
const char* const kGuiCode = "push.i 16777215\nconv.i.v\ncall.i draw_set_colour 1\npopz.v\n"
                             "push.i 0\nconv.i.v\npush.i 19\nconv.i.v\npush.i 19\nconv.i.v\n"
                             "push.i 0\nconv.i.v\npush.i 0\nconv.i.v\ncall.i draw_rectangle 5\npopz.v\n"
                             "push.v self.frames\npush.d 1\nadd.d.v\npop.v.v self.frames\n"
                             "push.v self.frames\npush.d 3\nset.d.v lt\nbt done\n"
                             "push.s \"frame.png\"\nconv.s.v\ncall.i screen_save 1\npopz.v\n"
                             "call.i game_end 0\npopz.v\n"
                             "done:\n";
// The Draw GUI code reads frames before it writes it, so this has to run first and give it a
// number.
const char* const kCreateCode = "push.d 0\npop.v.d self.frames\n";

// Source, drawn and frame sizes are all 32, so a sprite or tile using the page shows its whole
// image unscaled.
Pack::TexturePage Page(int16_t texture)
{
    Pack::TexturePage page;
    page.sourceW = page.sourceH = page.drawnW = page.drawnH = page.frameW = page.frameH = 32;
    page.texture = texture;
    return page;
}

// Builds the whole game in memory. Its parts refer to each other by position in their lists: an
// instance names an object, an object a sprite, a sprite frame a page, a page a texture.
// Reordering one list means changing the numbers that point into it.
std::vector<uint8_t> TwoViewGame()
{
    const Pack::AssemblyOptions options;
    Pack::Assembly assembly;
    std::string error;
    // The order of the entries matters: gui_draw is code 0 and gui_create is code 1, as the
    // object's events name them. A gtest ASSERT cannot be used in a function that returns a value,
    // so a failure is recorded here and building goes on.
    EXPECT_TRUE(Pack::Assemble({{"gui_draw", kGuiCode}, {"gui_create", kCreateCode}}, options, &assembly, &error))
        << error;

    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    // Wide enough for two ports of 320 x 240 side by side.
    header.windowWidth = 640;
    header.windowHeight = 240;
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddTexturePages({Page(0), Page(1), Page(2)});
    w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(32, 32, kRedImage)},
                   Pack::Texture{0, Pack::MakeSolidPng(32, 32, kBlueImage)},
                   Pack::Texture{0, Pack::MakeSolidPng(32, 32, kGreenImage)}});
    Pack::Sprite red, blue;
    red.name = "spr_red";
    blue.name = "spr_blue";
    for (Pack::Sprite* s : {&red, &blue})
    {
        s->width = s->height = 32;
        // The box includes its last pixel, so a side of 32 ends at 31.
        s->bboxRight = s->bboxBottom = 31;
    }
    red.frames = {0};
    blue.frames = {1};
    w.AddSprites({red, blue});
    Pack::Background tiles;
    tiles.name = "bg_green";
    tiles.page = 2;
    w.AddBackgrounds({tiles});

    Pack::Object back, front, gui;
    back.name = "obj_back";
    back.sprite = 0;
    // The higher depth is drawn first: back at 10, the tile at 0, front at -10.
    back.depth = 10;
    front.name = "obj_front";
    front.sprite = 1;
    front.depth = -10;
    gui.name = "obj_gui";
    gui.events[0].push_back({0, 1});  // Create
    gui.events[8].push_back({64, 0}); // Draw GUI
    w.AddObjects({back, front, gui});

    Pack::Room room;
    room.name = "room_views";
    room.width = 640;
    room.height = 480;
    room.colour = 0x000000;
    room.flags = 1; // views on
    Pack::RoomView whole, zoomed;
    whole.enabled = 1;
    whole.viewW = 320, whole.viewH = 240, whole.portW = 320, whole.portH = 240;
    zoomed.enabled = 1;
    // Half the port's size, so this view draws at twice the size: room point (x, y) lands at (320
    // + 2 * (x - 100), 2 * (y - 100)). The front sprite's corner at 116, 116 comes out at 352, 32.
    zoomed.viewX = 100, zoomed.viewY = 100, zoomed.viewW = 160, zoomed.viewH = 120;
    zoomed.portX = 320, zoomed.portW = 320, zoomed.portH = 240;
    room.views = {whole, zoomed};
    // Both sprites cover 116 to 131 on each axis, and there only depth decides which colour shows.
    room.instances = {{100, 100, 0, 100001}, {116, 116, 1, 100002}, {0, 0, 2, 100003}};
    Pack::RoomTile tile;
    // The tile ends at y = 71, above the zoomed view's top at 100, so it shows in the first view
    // only.
    tile.x = 200, tile.y = 40, tile.width = 32, tile.height = 32, tile.depth = 0;
    room.tiles = {tile};
    w.AddRooms({room});
    assembly.AddTo(w);
    return w.Finish();
}

} // namespace

TEST(ScreenProcess, TwoViewsSpritesAtDepthsATileAndTheGuiLayerReachTheSavedScreen)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    // Made before the run and kept until the picture has been read back from it.
    Fixture::CRunnerSaveArea save;
    Fixture::RunOptions options;
    options.executable = "skarnhold-runner";
    options.headless = false;
    const Fixture::RunResult run = Fixture::RunProcessOn(TwoViewGame(), options);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.debugLog;
    const std::string png = save.Read("frame.png");
    ASSERT_FALSE(png.empty()) << run.debugLog;

    int32_t width = 0, height = 0;
    const uint32_t* pixels = PNG_Decode(png.data(), int32_t(png.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 240);
    // Alpha is forced to opaque, so only the colour channels are compared.
    const auto at = [&](int x, int y) { return pixels[y * width + x] | 0xFF000000u; };
    // Points lie well inside their areas, away from scaled edges. For example 320 + 50, 50 is room
    // point 125, 125, the same spot the first view shows at 125, 125.
    struct Expectation
    {
        int x, y;
        uint32_t colour;
        const char* what;
    } const table[] = {
        {5, 5, 0xFFFFFFFFu, "GUI square over view 0"},
        {25, 25, 0xFF000000u, "room colour"},
        {105, 105, kRed, "back sprite, view 0"},
        {125, 125, kBlue, "front sprite over the back one, view 0"},
        {140, 140, kBlue, "front sprite alone, view 0"},
        {215, 55, kGreen, "tile, view 0"},
        {320 + 10, 10, kRed, "back sprite, view 1 at twice the size"},
        {320 + 50, 50, kBlue, "front sprite over the back one, view 1"},
        {320 + 10, 60, kRed, "back sprite below the front one's edge, view 1"},
        {639, 239, 0xFF000000u, "view 1's far corner"},
    };
    // EXPECT lets the loop go on, so one run reports each point that is wrong.
    for (const Expectation& e : table)
        EXPECT_EQ(at(e.x, e.y), e.colour) << e.what << " at (" << e.x << ", " << e.y << ")";
}
