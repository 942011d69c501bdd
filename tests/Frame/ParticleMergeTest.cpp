// Particle systems in a running frame: updated after the End Step, drawn merged by depth with instances
// (behind and in front of an instance's sprite), additive shapes and sprite particles, read back.
#include "tests/Frame/FrameWorld.h"

#include "../Host/DevicePixels.h"
#include "Files/Base/Gen8.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Sprite/Sprite_Main.h"

using namespace FrameScene;

namespace
{
// Runs each test on a real 64 x 48 window and OpenGL device, so that what a frame draws can be
// read back as pixels. SetUp makes the window, the device, an open frame and then the particle
// textures, and TearDown undoes them with the device's resources first. Tests start a room, add
// systems, run Frames, then check Screen or the particle counts.
class ParticleFrame : public FrameWorld
{
protected:
    static constexpr int32_t kW = 64, kH = 48;
    void SetUp() override
    {
        FrameWorld::SetUp();
        g_GameHeader.infoFlags = 0;
        g_DisplayChangeCountdown = 0;
        Display_CreateWindow(kW, kH);
        // A skip here returns from SetUp but TearDown still runs, which is why it tests the device
        // and window handles.
        if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";
        if (!Graphics_Init(g_hMainWindow, kW, kH, 0) || !g_pD3DDevice) GTEST_SKIP() << "no OpenGL 3.3 device";
        ASSERT_TRUE(Graphics_BeginFrame());
        Particle_FreeAll();
        DeviceTexture_SetBuiltinImages();
        Particle_CreateTextures();
    }
    void TearDown() override
    {
        // Particle textures belong to the device, so they go while it still exists.
        Particle_Shutdown();
        Surface_FreeAll();
        FrameWorld::TearDown();
        if (g_pD3DDevice)
        {
            if (g_SceneDepth) Graphics_EndFrame(false);
            Graphics_Shutdown();
        }
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
    std::vector<uint32_t> Screen()
    {
        // Vertices still waiting in the batch are not in the picture until flushed, so this comes
        // before the read.
        FlushVertexBatch();
        return Device_ReadPixels(g_pD3DDevice);
    }
    // Rows are kW pixels long: (20, 20) is element 20 * 64 + 20 = 1300. x must stay below kW and y
    // below kH.
    static uint32_t At(const std::vector<uint32_t>& p, int32_t x, int32_t y) { return p[size_t(y) * kW + x]; }
    static int32_t SolidSprite(int32_t w, int32_t h, uint32_t argb)
    {
        std::vector<uint32_t> pixels(size_t(w) * h, argb);
        const int32_t index = Sprite_AddEmpty();
        Sprite_Data(index)->LoadFromImage(pixels.data(), w, h, 1, false, false, false, 0, 0, 1);
        return index;
    }
    // A system at a depth holding one still 16 x 16 additive square (size 0.25) centred at (x, y).
    static int32_t AdditiveSquare(float depth, float x, float y, int32_t colour)
    {
        // Every call makes its own type and system, so squares share neither depth nor blend. At
        // size 0.25 a 16 pixel square means the shape is 64 pixels wide.
        const int32_t type = ParticleType_Create();
        ParticleType_SetShape(type, 2);
        ParticleType_SetSize(type, 0.25f, 0.25f, 0, 0);
        ParticleType_SetBlend(type, true);
        const int32_t system = ParticleSystem_Create();
        ParticleSystem_SetDepth(system, depth);
        Particles_CreateColour(system, x, y, type, colour, 1);
        return system;
    }
};
} // namespace

// The red sprite covers 8 to 23 both ways, the green square 16 to 31 both ways, the blue one 4 to
// 19 across and 8 to 23 down. Each pixel read below lies in a different overlap of these.
TEST_F(ParticleFrame, SystemsAreDrawnBehindAndInFrontOfInstancesByDepth)
{
    Pack::Room room = Room("rm", {Place(0, 100001, 8, 8)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj_red", {})}, {room});
    Instance(100001)->SetSpriteIndex(SolidSprite(16, 16, 0xFFFF0000u));
    // Behind the instance (depth 10): green, covered where the red sprite is. In front (-10): blue, added.
    AdditiveSquare(10, 24, 24, 0x00FF00);
    AdditiveSquare(-10, 12, 16, 0xFF0000);
    const int32_t sprites = ParticleType_Create();
    ParticleType_SetSprite(sprites, SolidSprite(4, 4, 0xFFFFFFFFu), false, false, false);
    // Particle colours hold red in the low byte, pixels read back hold it in the third: 0x00FFFF
    // comes back as 0xFFFFFF00.
    ParticleType_SetColour1(sprites, 0x00FFFF);
    const int32_t front = ParticleSystem_Create();
    ParticleSystem_SetDepth(front, -20);
    Particles_Create(front, 50, 40, sprites, 1);
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, 20, 20), 0xFFFF0000u) << "the instance covers the system behind it";
    EXPECT_EQ(At(p, 28, 28), 0xFF00FF00u) << "the system behind shows beside the instance";
    EXPECT_EQ(At(p, 10, 12), 0xFFFF00FFu) << "the system in front adds blue to the red sprite";
    EXPECT_EQ(At(p, 5, 12), 0xFF0000FFu) << "and shows alone beside it";
    EXPECT_EQ(At(p, 51, 41), 0xFFFFFF00u) << "a sprite particle tinted yellow";
    EXPECT_EQ(At(p, 5, 40), 0xFF000000u) << "the room colour";
}

TEST_F(ParticleFrame, TheFrameUpdatesSystemsAndARoomStartClearsTheEffects)
{
    Start({Object("obj", {})}, {Room("rm", {})});
    const int32_t type = ParticleType_Create();
    // Equal least and greatest lives make all five particles die in the same update.
    ParticleType_SetLife(type, 3, 3);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 0, 0, type, 5);
    Effect_Create(true, 9, 10, 10, 1, 0);
    Frames(2);
    EXPECT_EQ(Particles_Count(system), 5);
    Frames(1);
    EXPECT_EQ(Particles_Count(system), 0) << "removed in the third frame's update";
    // The effect outlives three updates, so the zero after the room start comes from the clearing
    // and not from age.
    EXPECT_EQ(Particles_Count(Effect_BelowSystem()), 1);
    testing::internal::CaptureStdout();
    Run_StartRoom(0, false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Particles_Count(Effect_BelowSystem()), 0);
}

TEST_F(ParticleFrame, ShapeTexturesAreMadeAgainWithTheDevice)
{
    // The shapes are textures of the device: a device made again draws them from textures of its own.
    Pack::Room room = Room("rm", {});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj", {})}, {room});
    AdditiveSquare(0, 24, 24, 0x00FF00);
    Frames(1);
    const std::vector<uint32_t> first = Screen();
    // Without this check two blank pictures would compare equal at the end.
    ASSERT_EQ(At(first, 24, 24), 0xFF00FF00u);

    // An open frame is ended before the device goes, and a new one begun after Graphics_Init, as
    // in SetUp. The system is kept, and its still particle must give the same picture.
    if (g_SceneDepth) Graphics_EndFrame(false);
    Graphics_Shutdown();
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kW, kH, 0) && g_pD3DDevice != nullptr);
    ASSERT_TRUE(Graphics_BeginFrame());
    Frames(1);
    EXPECT_EQ(Screen(), first);
}
