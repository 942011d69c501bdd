// Physics drawing checked by the pixels it leaves: the world's debug drawing by its render bits, one
// instance's body and joints in the draw colour, and particles drawn with a sprite.
#include "../Host/DevicePixels.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Physics/PhysicsDebugDraw.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Sprite/Sprite_Class.h"
#include "tests/Graphics_API/TextureDrawFixture.h"
#include "tests/Physics/PhysicsCallFixture.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <string>

namespace
{
// The window, the device and the pixel arithmetic of At() share this size, so a pixel that is read
// back has x from 0 to 95 and y from 0 to 63.
constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;
// Pixels read back are alpha, red, green, blue from the top byte down, while the colours handed to
// the game's functions hold red in the lowest byte: 0x0000FF in a call comes back as kRed.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Gives each test a real window and device with one open frame on a black target. A test draws
// through the game's functions, then ReadBack() flushes the batch and copies the target for At(),
// Lit() and CountOf() to examine. Nothing is erased between draws unless the test calls Clear(),
// so pictures add up on the target.
class DebugDrawTest : public PhysicsCallFixture
{
protected:
    void SetUp() override
    {
        PhysicsCallFixture::SetUp();
        g_GameHeader.infoFlags = 0;
        g_DisplayChangeCountdown = 0;
        Display_CreateWindow(kWidth, kHeight);
        // A skip here leaves SetUp at once, but TearDown still runs, which is why it tests the
        // window and the device before it uses them.
        if (g_hMainWindow == nullptr) GTEST_SKIP() << "no window could be made: no video driver answers";
        if (!Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || g_pD3DDevice == nullptr)
            GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
        // The frame stays open for the whole test, and TearDown ends it. Clear() comes after it
        // because it draws what is batched and clears through the device.
        ASSERT_TRUE(Graphics_BeginFrame());
        Clear();
        Draw_SetAlpha(1.0);
        Draw_SetColour(0);
        Draw_InitCirclePrecision();
    }

    void TearDown() override
    {
        if (g_pD3DDevice != nullptr)
        {
            // Only a frame that was really begun is ended: SetUp may have stopped between making
            // the device and opening the frame.
            if (g_SceneDepth != 0) Graphics_EndFrame(false);
            Batch_SetMethod(0);
            // Sprites and textures go while the device still exists, then the device, and last the
            // window it draws to.
            Sprite_FreeAll();
            Texture_FreeAll();
            Graphics_Shutdown();
        }
        if (g_hMainWindow != nullptr) Display_DestroyWindow(g_hMainWindow);
        PhysicsCallFixture::TearDown();
    }

    // Whatever is still batched is drawn first, so that it does not land on the cleared target.
    static void Clear()
    {
        FlushVertexBatch();
        // No rectangles are passed, so the whole target is cleared, and with only the target flag
        // the depth and stencil values play no part.
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    }

    static std::vector<uint32_t> ReadBack()
    {
        // Draws wait in the vertex batch until it is flushed; without this the last shapes would
        // be missing from the copy.
        FlushVertexBatch();
        return Device_ReadPixels(g_pD3DDevice);
    }
    // Rows follow each other from the top: (30, 30) is element 30 * 96 + 30 = 2910. There is no
    // range check, so callers must stay inside the target.
    static uint32_t At(const std::vector<uint32_t>& p, int32_t x, int32_t y) { return p[size_t(y * kWidth + x)]; }
    static int32_t Lit(const std::vector<uint32_t>& p)
    {
        int32_t lit = 0;
        // Compares with the exact value Clear() writes, alpha included, so any change to a pixel
        // counts as lit.
        for (uint32_t pixel : p)
            lit += pixel != kBlack;
        return lit;
    }
    // Pixels of the colour within the rectangle (inclusive).
    static int32_t CountOf(const std::vector<uint32_t>& p, uint32_t colour, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1)
    {
        // Both ends belong to the rectangle: 18 to 21 on each axis is 4 x 4 pixels, so a full
        // square counts 16.
        int32_t n = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                n += At(p, x, y) == colour;
        return n;
    }

    // A sprite of one 4 x 4 white frame with its origin at (2, 2).
    static int32_t WhiteSprite()
    {
        // White texels take on the draw colour unchanged, so a drawn particle reads back as
        // exactly the colour asked for.
        const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        const int32_t texture = Texture_CreateFromPixels(4, 4, white.data(), 64);
        int32_t index = -1;
        CSprite* sprite = Fixture_NewSprite(4, 4, 1, 2, 2, &index);
        // The frame table holds a single pointer, so 0 is the only valid frame; the tests use 3
        // and -1 as missing ones.
        sprite->m_ppFrames =
            static_cast<TexturePageEntry**>(MemoryManager::Alloc(sizeof(TexturePageEntry*), __FILE__, __LINE__, true));
        auto* entry =
            static_cast<TexturePageEntry*>(MemoryManager::Alloc(sizeof(TexturePageEntry), __FILE__, __LINE__, true));
        *entry = {0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(texture)};
        sprite->m_ppFrames[0] = entry;
        sprite->m_OwnEntries = 1;
        sprite->m_OwnEntryCount = 1;
        return index;
    }
};

// Each component is multiplied by 256 and cut to a byte: 0.5 gives 128, 0.9 gives 230.4 and so
// 230, 0.25 gives 64. A full 1.0 gives 256, which does not fit and leaves 0. Red goes to the
// lowest byte, blue to the third.
TEST_F(DebugDrawTest, LibraryColoursBecomeGameColoursByTimes256)
{
    EXPECT_EQ(CPhysicsDebugRender::GameColour(b2Color(0.5f, 0.9f, 0.5f)), 128u | 230u << 8 | 128u << 16);
    EXPECT_EQ(CPhysicsDebugRender::GameColour(b2Color(1.0f, 0.0f, 0.25f)), 0u | 0u << 8 | 64u << 16)
        << "a whole component wraps to 0";
}

// Bit 1 draws the shapes and bit 4 the centres of mass. The static body's colour (0.5, 0.9, 0.5)
// becomes 0x80E680, which reads the same with red and blue exchanged, so this test does not show
// the byte order.
TEST_F(DebugDrawTest, ShapesFillWithTheLibrarysColourAndCentresOfMassShowTheirAxes)
{
    Spawn(30, 30, true, 0.0f); // static: a box from 25 to 35 pixels
    Call("physics_world_draw_debug", {1});
    std::vector<uint32_t> p = ReadBack();
    const uint32_t staticColour = 0xFF80E680u;
    EXPECT_EQ(At(p, 30, 30), staticColour);
    EXPECT_EQ(At(p, 26, 26), staticColour);
    EXPECT_EQ(At(p, 40, 30), kBlack);
    EXPECT_EQ(At(p, 30, 20), kBlack);

    // The filled box would otherwise still cover the pixels where the axes are looked for.
    Clear();
    Call("physics_world_draw_debug", {4});
    p = ReadBack();
    // At 0.1 metres to the pixel an axis of 0.4 metres is 4 pixels long. It starts at the centre
    // (30, 30), so red is expected just right of it and none from x = 36 on.
    EXPECT_GE(CountOf(p, kRed, 31, 29, 35, 31), 3) << "x axis to the right, 0.4 metres long";
    EXPECT_GE(CountOf(p, kBlue, 29, 31, 31, 35), 3) << "y axis downwards";
    EXPECT_EQ(CountOf(p, kRed, 36, 28, 40, 32), 0);
    EXPECT_EQ(At(p, 27, 27), kBlack) << "no shapes";
    EXPECT_TRUE(Reported(""));
}

// Bits 16 and 32 have no counterpart in the library's drawing. The flag word also must not stay
// set after a call, or a later DebugDraw() of the world would draw by the bits of the last one.
TEST_F(DebugDrawTest, RenderBitsWithoutALibraryPartDrawNothingAndTheWordIsClearedAfter)
{
    Spawn(30, 30, true, 0.0f);
    Call("physics_world_draw_debug", {16});
    Call("physics_world_draw_debug", {32});
    EXPECT_EQ(Lit(ReadBack()), 0);
    Call("physics_world_draw_debug", {1});
    Clear();
    // The library is called directly, past the game's function, right after a draw that had the
    // shape bit set.
    m_pWorld->GetWorld()->DebugDraw();
    EXPECT_EQ(Lit(ReadBack()), 0) << "the library draws nothing on its own";

    // 127 sets the seven lowest bits, 16 and 32 among them: they draw nothing themselves and do
    // not stop the others. The filled box alone is about 10 x 10 pixels.
    Call("physics_world_draw_debug", {127});
    EXPECT_GT(Lit(ReadBack()), 50);
}

// Bit 2 draws the joints; particles have no bit of their own and come with bit 1. The distance
// joint runs level from (20, 30) to (70, 30), so its middle (45, 30) is lit and a point ten pixels
// lower is not.
TEST_F(DebugDrawTest, JointsAndParticlesAreDrawnByTheirBits)
{
    CInstance* a = Spawn(20, 30, true, 0.0f);
    CInstance* b = Spawn(70, 30);
    Call("physics_joint_distance_create", {double(a->m_ID), double(b->m_ID), 20, 30, 70, 30, 0});
    Call("physics_world_draw_debug", {2});
    std::vector<uint32_t> p = ReadBack();
    EXPECT_NE(At(p, 45, 30), kBlack) << "the joint's line between the anchors";
    EXPECT_EQ(At(p, 45, 40), kBlack);

    Clear();
    Call("physics_particle_set_radius", {4});
    Call("physics_particle_create", {0, 48, 50, 0, 0, 0x00FF00, 1, 0});
    Call("physics_world_draw_debug", {2});
    EXPECT_EQ(CountOf(ReadBack(), kGreen, 0, 0, kWidth - 1, kHeight - 1), 0) << "particles belong to the shapes";
    Call("physics_world_draw_debug", {1});
    p = ReadBack();
    // A radius of 4 about (48, 50) fits in this rectangle with a pixel to spare on each side. The
    // count is a lower bound, so the exact pixels of the curve do not matter.
    EXPECT_GE(CountOf(p, kGreen, 43, 45, 53, 55), 12) << "an outline in the particle's colour";
    EXPECT_EQ(At(p, 48, 50), kBlack) << "not filled";

    // A particle on the joint's line lies under it: particles come with the shapes, before the joints.
    Call("physics_particle_create", {0, 45, 30, 0, 0, 0x00FF00, 1, 0});
    // The same scene is taken three times, with shapes only, joints only and both, so the order
    // can be read from the pixels that the first two pictures share.
    Clear();
    Call("physics_world_draw_debug", {1});
    const std::vector<uint32_t> particles = ReadBack();
    Clear();
    Call("physics_world_draw_debug", {2});
    const std::vector<uint32_t> joint = ReadBack();
    Clear();
    Call("physics_world_draw_debug", {3});
    p = ReadBack();
    int32_t shared = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (particles[i] == kGreen && joint[i] != kBlack)
        {
            // Where the outline and the line meet, the combined picture must show the joint's
            // colour, since the joint is drawn later.
            ++shared;
            EXPECT_EQ(p[i], joint[i]) << "pixel " << i;
        }
    // Without a shared pixel the loop above would check nothing and pass.
    EXPECT_GT(shared, 0) << "the outline crosses the line";
    EXPECT_GE(CountOf(p, kGreen, 40, 25, 50, 35), 12) << "the rest of the outline is still drawn";
}

// Goes through physics_draw_debug for one instance. Body a is a box from 25 to 35 pixels, so its
// top edge lies at y = 25. The joint's anchor (50, 50) is clear of both boxes, so the green around
// it can only be the joint's cross.
TEST_F(DebugDrawTest, AnInstanceDrawsItsFixturesAndJointsInTheDrawColour)
{
    CInstance* a = Spawn(30, 30);
    CInstance* b = Spawn(70, 30, true, 0.0f);
    Call("physics_joint_revolute_create", {double(a->m_ID), double(b->m_ID), 50, 50, 0, 0, 0, 0, 0, 0, 0});
    Draw_SetColour(0x00FF00);
    Call("physics_draw_debug", {}, a);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_GE(CountOf(p, kGreen, 24, 24, 36, 26), 8) << "the box's top edge";
    EXPECT_EQ(At(p, 30, 30), kBlack) << "outlines only";
    EXPECT_GE(CountOf(p, kGreen, 47, 47, 53, 53), 4) << "a cross at the revolute anchor";
    EXPECT_EQ(CountOf(p, kGreen, 62, 20, 80, 40), 0) << "the other body is not drawn";
    EXPECT_TRUE(Reported(""));

    // An instance without a body is no error, whereas a room without a world is reported, even for
    // an instance that still has its body.
    CInstance* bare = Spawn(10, 10, false);
    Call("physics_draw_debug", {}, bare);
    EXPECT_TRUE(Reported(""));
    LendWorld(m_Room, nullptr);
    Call("physics_draw_debug", {}, a);
    EXPECT_TRUE(Reported("The current room does not have a physics world representation"));
    // The second report has the same text as the first, so the first is cleared or it could answer
    // for both.
    ClearError();
    Call("physics_world_draw_debug", {1});
    EXPECT_TRUE(Reported("The current room does not have a physics world representation"));
}

// A body waiting in a kept room's world, reached from another room (in a with block), is drawn where it is at that
// world's scale, as its phy_ variables read it, where it was drawn at the scale of the room being played.
TEST_F(DebugDrawTest, ABodyOfAnotherRoomsWorldIsDrawnAtThatWorldsScale)
{
    // This world is never lent to m_Room, whose own world keeps the scale 0.1. Here a pixel is
    // 0.05 metres, so the 1 metre box below is 20 pixels wide and spans 30 to 50 about the crate.
    // Drawn at the room's scale it would be 10 pixels wide about (20, 15).
    CPhysicsWorld kept(kScale / 2, kSpeed);
    CInstance* crate = Spawn(40, 30, false);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetPolygonShape();
    for (const auto& [x, y] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
        fixture->AddPoint(x, y);
    kept.CreateBody(fixture, crate, 0.0f, 0.0f);
    // The body has its own fixture by now, so the definition can go before the drawing.
    PhysicsFixture_Delete(fixture->m_ID);
    ASSERT_NE(crate->m_pPhysicsObject, nullptr);

    Draw_SetColour(0x00FF00);
    Call("physics_draw_debug", {}, crate);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_GE(CountOf(p, kGreen, 30, 19, 50, 21), 8) << "the top edge of a box 20 pixels wide about the crate";
    EXPECT_EQ(CountOf(p, kGreen, 0, 0, 26, kHeight - 1), 0) << "nothing at half the crate's place";
    EXPECT_TRUE(Reported(""));
}

// Each case names a joint and points its lines must pass. The prismatic line runs from (20, 10)
// down to the body at (20, 40), through (20, 14). The pulley's runs from the body up to the ground
// point (20, 5), through (20, 20), then across to (70, 5), through (45, 5).
TEST_F(DebugDrawTest, EachJointKindDrawsItsOwnLinesFromTheInstance)
{
    CInstance* a = Spawn(20, 40);
    CInstance* b = Spawn(70, 40, true, 0.0f);
    const double ia = a->m_ID, ib = b->m_ID;
    const struct
    {
        const char* what;
        const char* name;
        std::vector<double> args;
        std::vector<std::pair<int32_t, int32_t>> lit;
    } cases[] = {
        {"distance: anchor to anchor", "physics_joint_distance_create", {ia, ib, 20, 10, 70, 10, 0}, {{45, 10}}},
        {"prismatic: anchor to the body", "physics_joint_prismatic_create", {ia, ib, 20, 10, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         {{20, 14}}},
        {"pulley: anchor to ground, ground to ground", "physics_joint_pulley_create",
         {ia, ib, 20, 5, 70, 5, 0, 0, 0, 0, 1, 0}, {{20, 20}, {45, 5}}},
    };
    for (const auto& c : cases)
    {
        Clear();
        const double id = Call(c.name, c.args);
        Draw_SetColour(0x00FF00);
        // Draws only the joints, without the body's fixtures, whose outlines could light the
        // pixels looked at. The factor is pixels per metre, here 10.
        PhysicsDebug_DrawJoints(a->m_pPhysicsObject, 1.0f / kScale);
        const std::vector<uint32_t> p = ReadBack();
        for (const auto& [x, y] : c.lit)
            EXPECT_GE(CountOf(p, kGreen, x - 1, y - 1, x + 1, y + 1), 1) << c.what << " at " << x << "," << y;
        // The next case must find only its own joint on the body, and the rope and weld check
        // after the loop must find no other.
        Call("physics_joint_delete", {id});
    }
    Clear();
    Call("physics_joint_rope_create", {ia, ib, 20, 10, 70, 10, 80, 0});
    Call("physics_joint_weld_create", {ia, ib, 40, 10, 0, 0, 0, 0});
    PhysicsDebug_DrawJoints(a->m_pPhysicsObject, 1.0f / kScale);
    EXPECT_EQ(Lit(ReadBack()), 0) << "ropes and welds are not drawn";
}

// The arguments start with a flag mask and a category. A particle with flags 0 is drawn under mask
// 1, one with flags 4 is not, and category 0 takes particles of any category.
TEST_F(DebugDrawTest, ParticleSpritesAreDrawnAtEachChosenParticle)
{
    const int32_t sprite = WhiteSprite();
    Call("physics_particle_create", {0, 20, 20, 0, 0, 0x0000FF, 1, 1});  // red, flags 0
    Call("physics_particle_create", {4, 50, 20, 0, 0, 0x0000FF, 1, 2});  // flags 4
    Call("physics_particle_draw", {1, 0, double(sprite), 0});
    std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(CountOf(p, kRed, 18, 18, 21, 21), 16) << "4 x 4 about the origin";
    EXPECT_EQ(At(p, 22, 20), kBlack);
    EXPECT_EQ(At(p, 17, 20), kBlack);
    EXPECT_EQ(CountOf(p, kRed, 45, 15, 55, 25), 0) << "flags that miss the mask";

    // No Clear() is needed: the check above found no red around (50, 20), so what is counted now
    // comes from this call.
    Call("physics_particle_draw", {4, 2, double(sprite), 0});
    EXPECT_EQ(CountOf(ReadBack(), kRed, 48, 18, 51, 21), 16);

    // Ext: scaled about the origin, one colour for all.
    Clear();
    // A width scale of 2 stretches the sprite about its origin: 20 - 2 * 2 = 16 up to 23 across,
    // still 18 to 21 down, so 8 x 4 = 32 pixels. The colour replaces the particles' own red.
    Call("physics_particle_draw_ext", {0xFF, 0, double(sprite), 0, 2, 1, 0, 0x00FF00, 1});
    p = ReadBack();
    EXPECT_EQ(CountOf(p, kGreen, 16, 18, 23, 21), 32) << "8 x 4";
    EXPECT_EQ(CountOf(p, kGreen, 46, 18, 53, 21), 32);
    EXPECT_EQ(At(p, 24, 20), kBlack);

    // A missing sprite or frame draws nothing, silently.
    Clear();
    Call("physics_particle_draw", {0xFF, 0, 999, 0});
    Call("physics_particle_draw", {0xFF, 0, double(sprite), 3});
    Call("physics_particle_draw_ext", {0xFF, 0, double(sprite), -1, 1, 1, 0, 0, 1});
    EXPECT_EQ(Lit(ReadBack()), 0);
    EXPECT_TRUE(Reported(""));
}

// A sprite whose texture the device refuses (a side past its largest, made at first use) has no picture:
// its particles draw nothing, where each drew as a square in the particle's colour.
TEST_F(DebugDrawTest, ParticleSpritesOnATextureTheDeviceRefusesDrawNothing)
{
    Call("physics_particle_create", {0, 20, 20, 0, 0, 0x0000FF, 1, 0});
    Batch_ResetFrame();
    {
        // Reading the target back takes a texture of the screen's size.
        const OnDemandTexturesUpTo onDemand(2);
        // The sprite's side of 4 is past the limit of 2, and its texture is first used by the
        // draws below, inside the scope where the limit holds.
        const int32_t sprite = WhiteSprite();
        Call("physics_particle_draw", {1, 0, double(sprite), 0});
        Call("physics_particle_draw_ext", {1, 0, double(sprite), 0, 1, 1, 0, 0x00FF00, 1});
        FlushVertexBatch();
    }
    EXPECT_EQ(Lit(ReadBack()), 0);
    // The pixels alone would not show triangles that were sent but left no mark, so the count is
    // checked too.
    EXPECT_EQ(Batch_GetTriangles(), 0);
}

// A colour with alpha bits above its 24 colour bits (as draw_getpixel_ext answers) keeps its colour, where one of
// 0x80000000 or more was held at the largest integer and its particles were white.
TEST_F(DebugDrawTest, AParticleColourWithAlphaBitsKeepsItsColour)
{
    const int32_t sprite = WhiteSprite();
    // As a number this is 4278190335, above the largest 32-bit signed integer, 2147483647. Its
    // lowest 24 bits are 0x0000FF, red.
    const double red = double(0xFF0000FFu);
    Call("physics_particle_create", {0, 20, 20, 0, 0, red, 1, 0});
    Call("physics_particle_draw", {1, 0, double(sprite), 0});
    EXPECT_EQ(CountOf(ReadBack(), kRed, 18, 18, 21, 21), 16) << "physics_particle_create";

    Clear();
    Call("physics_particle_draw_ext", {1, 0, double(sprite), 0, 1, 1, 0, double(0x8000FF00u), 1});
    EXPECT_EQ(CountOf(ReadBack(), kGreen, 18, 18, 21, 21), 16) << "physics_particle_draw_ext";

    // One particle, at the group's place.
    Call("physics_particle_group_begin", {0, 0, 50, 20, 0, 0, 0, 0, red, 1, 1, 0});
    Call("physics_particle_group_circle", {2});
    Call("physics_particle_group_end", {});
    Clear();
    // The first particle is drawn again at (20, 20), outside the rectangle counted for the
    // group's.
    Call("physics_particle_draw", {1, 0, double(sprite), 0});
    EXPECT_EQ(CountOf(ReadBack(), kRed, 48, 18, 51, 21), 16) << "physics_particle_group_begin";
    EXPECT_TRUE(Reported(""));
}

// More particles than one batch holds are drawn batch after batch, where none was drawn at all.
TEST_F(DebugDrawTest, ParticleSpritesPastOneBatchAreAllDrawn)
{
    const int32_t sprite = WhiteSprite();
    // A particle's square is two triangles, six vertices, so a full batch holds a sixth of the
    // maximum and one more particle needs a second batch. With 6000 vertices that would be 1001
    // particles.
    const int32_t many = Batch_GetMaxVertices() / 6 + 1;
    // All but the last lie outside the target, so the only visible square belongs to the particle
    // that no longer fits in the first batch.
    for (int32_t i = 0; i < many - 1; ++i)
        Call("physics_particle_create", {0, -100, -100, 0, 0, 0x0000FF, 1, 0});
    Call("physics_particle_create", {0, 20, 20, 0, 0, 0x0000FF, 1, 0});
    Call("physics_particle_draw", {1, 0, double(sprite), 0});
    EXPECT_EQ(CountOf(ReadBack(), kRed, 18, 18, 21, 21), 16) << "the last particle, in the second batch";

    Clear();
    Call("physics_particle_draw_ext", {1, 0, double(sprite), 0, 1, 1, 0, 0x00FF00, 1});
    EXPECT_EQ(CountOf(ReadBack(), kGreen, 18, 18, 21, 21), 16);
    Clear();
    // The origin is the centre of the square, so a quarter turn about it covers the same 18 to 21
    // on both axes.
    Call("physics_particle_draw_ext", {1, 0, double(sprite), 0, 1, 1, 90, 0x00FF00, 1});
    EXPECT_EQ(CountOf(ReadBack(), kGreen, 18, 18, 21, 21), 16) << "turned a quarter, the square covers the same";
}
} // namespace
