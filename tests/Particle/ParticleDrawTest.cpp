// Particles drawn on the device and read back: additive and normal shapes, the draw order, rotation, the
// centre's truncation, sprite particles and their frames, a particle that ends the drawing, the merge of
// systems a hundredth apart, fields that are no number or infinite, a system drawn into a surface, a stretched
// animation and a deleted sprite; and the built-in shape images against the shape pictures.
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Particle/ParticleShapes.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Random.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/Graphics_API/TextureDrawFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Builds particle types and systems, draws them on the device and judges the result by single
// pixels of the picture that Pixels() reads back. The fixture puts the shared device and module
// state into a known form and empties it afterwards, since types, systems, sprites and textures
// are global. A test then creates types, fills systems, draws and reads back, in that order.
// Particle colours are written as 0xBBGGRR while pixels come back as 0xAARRGGBB, so 0x0000FF is
// expected as 0xFFFF0000. The last test compares decoded images with rasterised ones and uses no
// device fixture.
constexpr uint32_t kBlack = 0xFF000000u;

class ParticleDraw : public DeviceRunnerFixture
{
protected:
    // The base fixture comes first because it may skip the test; the early return then keeps the
    // calls below off a device that is not there. The rest fixes what the pixel checks rest on:
    // point filtering, a view at the origin as large as the target, a black background, full alpha
    // and a fixed seed.
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetTextureInterpolation(false);
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        // Vertices still waiting in the batch go out before the clear, so that they cannot land on
        // the black target afterwards.
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Draw_SetAlpha(1.0);
        Particle_FreeAll();
        DeviceTexture_SetBuiltinImages();
        Particle_CreateTextures();
        Random_Seed(5);
    }
    // GoogleTest runs TearDown after a skipped SetUp too, so these calls must cope with nothing
    // having been made. The module's own objects go before the base fixture is torn down.
    void TearDown() override
    {
        Particle_Shutdown();
        Sprite_FreeAll();
        Surface_FreeAll();
        DeviceRunnerFixture::TearDown();
    }

    // A type of a still square of 16 x 16 pixels (size 0.25).
    static int32_t Square(bool additive)
    {
        const int32_t type = ParticleType_Create();
        ParticleType_SetShape(type, 2);
        // Minimum and maximum are equal and the increment and wiggle are zero, so the size has no
        // random part: 64 x 0.25 = 16 pixels.
        ParticleType_SetSize(type, 0.25f, 0.25f, 0, 0);
        ParticleType_SetBlend(type, additive);
        return type;
    }

    // Builds one horizontal strip with a solid square for each colour and lets the sprite cut it
    // into that many frames. With two colours A and B and side 4, each of the 4 rows is AAAABBBB,
    // an image of 8 x 4 whose frame 0 is A and frame 1 is B. The colours are 0xAARRGGBB, unlike
    // the particle colours.
    static int32_t SolidSprite(std::vector<uint32_t> colours, int32_t side)
    {
        std::vector<uint32_t> strip;
        for (int32_t y = 0; y < side; ++y)
            for (uint32_t c : colours)
                strip.insert(strip.end(), size_t(side), c);
        const int32_t index = Sprite_AddEmpty();
        Sprite_Data(index)->LoadFromImage(strip.data(), side * int32_t(colours.size()), side, int32_t(colours.size()),
                                          false, false, false, 0, 0, 1);
        return index;
    }

    // Draws every system that draws itself the way the screen draw merges them.
    static void DrawMerged()
    {
        // Each turn draws the group at d and asks for the next depth below it. The loop ends at a
        // value not above -1e8, or at NaN, since a comparison with NaN is false; a system as low
        // as -1e8 would not be drawn here.
        for (float d = ParticleSystem_MaxDepth(); d > -1e8f; d = ParticleSystem_NextDepthBelow(d))
            ParticleSystem_DrawAtDepth(d);
    }
};
} // namespace

TEST_F(ParticleDraw, AdditiveShapesAddUpAndNormalOnesCover)
{
    // The colour 0x000064 is 100 in the red channel. Additive particles at one spot give 100, then
    // 200 (0xC8), then 300 held at 255; two normal ones stay at 100.
    struct Case
    {
        const char* name;
        bool additive;
        int32_t count;
        uint32_t centre;
    } cases[] = {
        {"one additive particle", true, 1, 0xFF640000u},
        {"two additive particles add up", true, 2, 0xFFC80000u},
        {"three saturate", true, 3, 0xFFFF0000u},
        {"two normal particles cover", false, 2, 0xFF640000u},
    };
    // The fraction .7 tells truncation from rounding: 20.7 has to draw around 20, where rounding
    // would give 21. Steps of 30 keep the 16 pixel squares apart.
    float x = 20.7f;
    for (const Case& c : cases)
    {
        const int32_t system = ParticleSystem_Create();
        Particles_CreateColour(system, x, 30.7f, Square(c.additive), 0x000064, c.count);
        ParticleSystem_Draw(system);
        x += 30;
    }
    const std::vector<uint32_t> p = Pixels();
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const int32_t cx = 20 + 30 * i;
        EXPECT_EQ(Pixel(p, cx, 30), cases[i].centre);
        // The 16 x 16 quad spans cx - 8 to cx + 7; its outermost texels fade out.
        EXPECT_EQ(Pixel(p, cx - 7, 23), cases[i].centre) << "the centre is truncated to (" << cx << ", 30)";
        EXPECT_EQ(Pixel(p, cx + 6, 36), cases[i].centre);
        EXPECT_EQ(Pixel(p, cx - 9, 30), kBlack);
        EXPECT_EQ(Pixel(p, cx + 8, 30), kBlack);
    }
}

// A system's drawing gives the texture filter back as it found it, stage by stage: a further stage a shader samples
// keeps a filter of its own (texture_set_interpolation_ext), where it took the first stage's.
TEST_F(ParticleDraw, DrawingASystemLeavesEachStagesFilterAsItWas)
{
    Graphics_SetTextureInterpolationExt(1, true);
    const int32_t system = ParticleSystem_Create();
    Particles_CreateColour(system, 20, 20, Square(false), 0x0000FF, 1);
    ParticleSystem_Draw(system);
    // Batched vertices are sent before the states are read, so the check sees the filters as they
    // stand once the drawing is really done.
    FlushVertexBatch();
    for (int32_t stage = 0; stage < 8; ++stage)
    {
        const uint32_t point = stage == 1 ? 0 : 1;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, GSS_MAGFILTER), point) << "stage " << stage;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, GSS_MINFILTER), point) << "stage " << stage;
    }
    EXPECT_FALSE(Graphics_GetTextureInterpolation());
}

TEST_F(ParticleDraw, TheDrawOrderPutsTheNewestOnTopOrUnderneath)
{
    const int32_t type = Square(false);
    const int32_t oldToNew = ParticleSystem_Create(), newToOld = ParticleSystem_Create();
    for (int32_t system : {oldToNew, newToOld})
    {
        const float x = system == oldToNew ? 20.0f : 60.0f;
        Particles_CreateColour(system, x, 20, type, 0x0000FF, 1);
        Particles_CreateColour(system, x, 20, type, 0x00FF00, 1);
    }
    ParticleSystem_SetDrawOrder(newToOld, false);
    ParticleSystem_Draw(oldToNew);
    ParticleSystem_Draw(newToOld);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 20, 20), 0xFF00FF00u) << "old to new: the newest (green) is drawn last";
    EXPECT_EQ(Pixel(p, 60, 20), 0xFFFF0000u) << "new to old: the newest is drawn first, underneath";
}

TEST_F(ParticleDraw, OrientationTurnsTheShapeCounterClockwise)
{
    // At size 0.5 the 64 pixel picture reaches 16 pixels to each side of the centre. The probes
    // lie 12 pixels out, one along the line and one across it, for each particle.
    const int32_t line = ParticleType_Create();
    ParticleType_SetShape(line, 3);
    ParticleType_SetSize(line, 0.5f, 0.5f, 0, 0);
    ParticleType_SetOrientation(line, 90, 90, 0, 0, false);
    const int32_t flat = ParticleType_Create();
    ParticleType_SetShape(flat, 3);
    ParticleType_SetSize(flat, 0.5f, 0.5f, 0, 0);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 40, 40, line, 1);
    Particles_Create(system, 100, 40, flat, 1);
    ParticleSystem_Draw(system);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 40, 28), 0xFFFFFFFFu) << "turned a quarter: the line stands upright";
    EXPECT_EQ(Pixel(p, 52, 40), kBlack);
    EXPECT_EQ(Pixel(p, 112, 40), 0xFFFFFFFFu) << "not turned: the line lies flat";
    EXPECT_EQ(Pixel(p, 100, 28), kBlack);
}

TEST_F(ParticleDraw, SpriteParticlesDrawTheirFrameScaledAndTinted)
{
    const int32_t sprite = SolidSprite({0xFFFFFFFFu, 0xFF00FF00u}, 4);
    const int32_t still = ParticleType_Create(), animated = ParticleType_Create();
    ParticleType_SetSprite(still, sprite, false, false, false);
    ParticleType_SetSize(still, 2, 2, 0, 0);
    ParticleType_SetColour1(still, 0x0000FF);
    ParticleType_SetSprite(animated, sprite, true, false, false);
    const int32_t system = ParticleSystem_Create();
    // The system's position is added when drawing: the particle at 20, 20 starts at 25, 25 and the
    // one at 60, 20 at 65, 25.
    ParticleSystem_SetPosition(system, 5, 5);
    Particles_Create(system, 20, 20, still, 1);
    Particles_Create(system, 60, 20, animated, 1);
    ParticleSystem_Update(system);
    ParticleSystem_Draw(system);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 25, 25), 0xFFFF0000u) << "frame 0, white tinted red, moved by the system's position";
    EXPECT_EQ(Pixel(p, 32, 32), 0xFFFF0000u) << "4 pixels at size 2 are 8";
    // A sprite frame hangs from its position here instead of being centred like a shape: 8 pixels
    // from 25 end at 32, and 33 is the first one outside.
    EXPECT_EQ(Pixel(p, 33, 25), kBlack);
    EXPECT_EQ(Pixel(p, 65, 25), 0xFF00FF00u) << "animated: age 1 shows frame 1";
}

// A shape or a sprite frame whose texture the device refuses (a side past its largest, made at first use) has
// no picture: its particles draw nothing, where each drew as a square in the particle's colour.
TEST_F(ParticleDraw, ParticlesOnATextureTheDeviceRefusesDrawNothing)
{
    // The shape textures made in SetUp must go first, or the drawing could use them and the limit
    // below would not be met.
    Particle_FreeTextures();
    Batch_ResetFrame();
    {
        // Reading the target back takes a texture of the screen's size.
        const OnDemandTexturesUpTo onDemand(2);
        // With sides limited to 2, both the 64 pixel shape pictures and the 4 pixel sprite frame
        // are too large.
        Particle_CreateTextures();
        const int32_t sprite = SolidSprite({0xFFFFFFFFu}, 4);
        const int32_t frame = ParticleType_Create();
        ParticleType_SetSprite(frame, sprite, false, false, false);
        ParticleType_SetSize(frame, 2, 2, 0, 0);
        const int32_t system = ParticleSystem_Create();
        Particles_CreateColour(system, 20, 20, Square(false), 0x0000FF, 1);
        Particles_CreateColour(system, 60, 20, frame, 0x0000FF, 1);
        ParticleSystem_Draw(system);
        FlushVertexBatch();
    }
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Batch_GetTriangles(), 0);
    EXPECT_EQ(Pixel(p, 20, 20), kBlack) << "shape";
    EXPECT_EQ(Pixel(p, 62, 22), kBlack) << "sprite frame";
    Particle_FreeTextures();
}

TEST_F(ParticleDraw, AParticleWithoutLifeEndsTheSystemsDrawing)
{
    const int32_t lifeless = Square(false), normal = Square(false);
    ParticleType_SetLife(lifeless, 0, 0);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 20, 20, lifeless, 1);
    Particles_Create(system, 60, 20, normal, 1);
    ParticleSystem_Draw(system);
    ParticleSystem_SetDrawOrder(system, false);
    ParticleSystem_SetPosition(system, 0, 40);
    ParticleSystem_Draw(system);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 60, 20), kBlack) << "old to new: nothing after the lifeless particle";
    EXPECT_EQ(Pixel(p, 60, 60), 0xFFFFFFFFu) << "new to old: the newer one comes first";
    EXPECT_EQ(Pixel(p, 20, 60), kBlack);
}

TEST_F(ParticleDraw, SystemsAHundredthApartAreDrawnOnceTogether)
{
    // Additive squares make repeated drawing visible: 0x50 twice is 0xA0, while the hidden system
    // would raise it to 0xF0 and a second round would saturate it.
    const int32_t type = Square(true);
    const int32_t a = ParticleSystem_Create(), b = ParticleSystem_Create(), hidden = ParticleSystem_Create();
    ParticleSystem_SetDepth(a, 10);
    ParticleSystem_SetDepth(b, 10.005f);
    ParticleSystem_SetAutomaticDraw(hidden, false);
    for (int32_t system : {a, b, hidden})
        Particles_CreateColour(system, 30, 30, type, 0x000050, 1);
    DrawMerged();
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 30, 30), 0xFFA00000u) << "each system once: 0x50 + 0x50, and the hidden one not at all";
}

// Fields that are no number or past every finite value, as the built-ins pass them through, move, size and
// colour their particles nowhere: the particles after them in the system still draw, and the merge draws a
// system at an infinite depth and ends.
TEST_F(ParticleDraw, ParticlesOfNoNumberOrInfiniteFieldsLeaveTheRestDrawn)
{
    const int32_t sprite = SolidSprite({0xFFFFFFFFu, 0xFF00FF00u}, 4);
    const int32_t plain = Square(false);
    const int32_t system = ParticleSystem_Create(), endless = ParticleSystem_Create(), none = ParticleSystem_Create();
    // Infinity less a hundredth is still infinity, so DrawMerged cannot end unless the step to the
    // next depth really leaves this one.
    ParticleSystem_SetDepth(endless, INFINITY);
    ParticleSystem_SetDepth(none, std::nanf(""));
    // Each of the four values runs with a shape and with a sprite, and each round asks for 2
    // particles from an emitter burst and 2 made directly.
    for (const float v : {std::nanf(""), INFINITY, -INFINITY, 3e38f})
        for (const bool withSprite : {false, true})
        {
            SCOPED_TRACE(testing::Message() << v << (withSprite ? " sprite" : " shape"));
            const int32_t wild = ParticleType_Create();
            ParticleType_SetShape(wild, 2);
            if (withSprite) ParticleType_SetSprite(wild, sprite, true, true, true);
            ParticleType_SetSize(wild, v, v, v, v);
            ParticleType_SetScale(wild, v, v);
            ParticleType_SetSpeed(wild, v, v, v, v);
            ParticleType_SetDirection(wild, v, v, v, v);
            ParticleType_SetOrientation(wild, v, v, v, v, true);
            ParticleType_SetGravity(wild, v, v);
            ParticleType_SetAlpha3(wild, v, v, v);
            const int32_t emitter = Emitter_Create(system);
            Emitter_Region(system, emitter, v, -v, v, v, PS_SHAPE_ELLIPSE, PS_DISTR_INVGAUSSIAN);
            Emitter_Burst(system, emitter, wild, 2);
            Particles_Create(system, v, v, wild, 2);
        }
    // Made last, so in the default order from old to new the drawing has to get past the wild
    // particles before it reaches this one.
    Particles_CreateColour(system, 20, 20, plain, 0x0000FF, 1);
    Particles_CreateColour(endless, 60, 20, plain, 0x00FF00, 1);
    Particles_CreateColour(none, 100, 20, plain, 0xFF0000, 1);
    ParticleSystem_UpdateAll();
    ParticleSystem_UpdateAll();
    ParticleSystem_SetPosition(system, 0, 40);
    ParticleSystem_Draw(system);
    DrawMerged();
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 20, 60), 0xFFFF0000u) << "the finite particle after the others, drawn by the system";
    EXPECT_EQ(Pixel(p, 20, 20), kBlack) << "where it was made, moved by the system's position";
    EXPECT_EQ(Pixel(p, 60, 20), 0xFF00FF00u) << "a system at an infinite depth";
    EXPECT_EQ(Pixel(p, 100, 20), kBlack) << "a system at no depth is left out of the merge";
}

// A system drawn into a surface lands at the surface's coordinates, whatever view the screen had: a sprite
// particle is not culled against the view left behind.
TEST_F(ParticleDraw, ASystemDrawnIntoASurfaceLandsInTheSurface)
{
    Graphics_SetViewProjection(1000, 1000, float(kWidth), float(kHeight), 0);
    const int32_t surface = Surface_Create(32, 32, -1);
    ASSERT_GE(surface, 0);
    const int32_t frame = ParticleType_Create();
    ParticleType_SetSprite(frame, SolidSprite({0xFFFFFFFFu}, 4), false, false, false);
    const int32_t system = ParticleSystem_Create();
    Particles_CreateColour(system, 8, 8, Square(false), 0x00FF00, 1);
    Particles_CreateColour(system, 24, 24, frame, 0x0000FF, 1);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Draw_ClearAlpha(0, 1.0);
    ParticleSystem_Draw(system);
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    Surface_Draw(surface, 40, 40);
    const std::vector<uint32_t> p = Pixels();
    // Surface coordinates shift by 40: the square's centre 8 becomes 48, the frame's corner 24
    // becomes 64, and 58 is surface pixel 18, between the square's end at 15 and the frame.
    EXPECT_EQ(Pixel(p, 48, 48), 0xFF00FF00u) << "the shape";
    EXPECT_EQ(Pixel(p, 65, 65), 0xFFFF0000u) << "the sprite frame";
    EXPECT_EQ(Pixel(p, 58, 58), kBlack);
    EXPECT_EQ(Pixel(p, 8, 8), kBlack) << "nothing on the screen itself";
    Surface_Free(surface, false);
}

// A stretched animation runs its frames over the particle's life; once the sprite is deleted the particle
// draws as its type's shape.
TEST_F(ParticleDraw, AStretchedSpriteRunsOverTheLifeAndADeletedOneLeavesTheShape)
{
    const int32_t sprite = SolidSprite({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u}, 4);
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, 2);
    ParticleType_SetSize(type, 1, 1, 0, 0);
    ParticleType_SetSprite(type, sprite, true, true, false);
    ParticleType_SetLife(type, 8, 8);
    const int32_t system = ParticleSystem_Create();
    Particles_Create(system, 20, 20, type, 1);
    // Age 4 of a life of 8 is half way, and half of 4 frames is frame 2, blue. Counting one frame
    // a step, age 4 would already have gone past the last frame, so the two modes are told apart.
    for (int32_t step = 0; step < 4; ++step)
        ParticleSystem_Update(system);
    ParticleSystem_Draw(system);
    std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 21, 21), 0xFF0000FFu) << "half its life: frame 2 of 4";
    ASSERT_TRUE(Sprite_Delete(sprite));
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ParticleSystem_Draw(system);
    p = Pixels();
    // Centred on 20 the square ends at 51, so 30 is inside it and 60 outside; the 4 pixel frame
    // would have ended at 23.
    EXPECT_EQ(Pixel(p, 30, 30), 0xFFFFFFFFu) << "the square of 64 pixels at size 1";
    EXPECT_EQ(Pixel(p, 60, 60), kBlack);
}

TEST(ParticleShapeImages, TheBuiltInImagesHoldTheShapePictures)
{
    int32_t count = 0;
    std::memcpy(&count, g_BuiltinImageTable, 4);
    // Shape s is image s + 1, so 14 shapes after image 0 need at least 15 entries.
    ASSERT_GE(count, 15);
    std::vector<uint8_t> expected(PARTICLE_SHAPE_SIDE * PARTICLE_SHAPE_SIDE);
    for (int32_t shape = 0; shape < PARTICLE_SHAPE_COUNT; ++shape)
    {
        SCOPED_TRACE(shape);
        int32_t size = 0, offset = 0;
        // Each entry holds a size and an offset of 4 bytes each, after the 4 byte count. For shape
        // 0, image 1, the size is at 12 and the offset at 16; the offset counts from the start of
        // the table.
        std::memcpy(&size, g_BuiltinImageTable + 4 + (shape + 1) * 8, 4);
        std::memcpy(&offset, g_BuiltinImageTable + 8 + (shape + 1) * 8, 4);
        int32_t w = 0, h = 0;
        uint32_t* pixels = PNG_Decode(g_BuiltinImageTable + offset, size, &w, &h, false);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 64);
        ParticleShape_Rasterise(shape, expected.data());
        int32_t differing = 0, covered = 0;
        for (int32_t i = 0; i < 64 * 64; ++i)
        {
            differing += (pixels[i] >> 24) != expected[size_t(i)] || (pixels[i] & 0xFFFFFFu) != 0xFFFFFFu;
            // Counting the covered pixels rules out an empty picture, which would match an empty
            // image without proving anything.
            covered += expected[size_t(i)] != 0;
        }
        EXPECT_EQ(differing, 0) << "white, with the shape in the alpha channel";
        EXPECT_GT(covered, 0);
        PNG_Release();
    }
    // The buffer starts filled with 1, so a 0 afterwards shows that the call writes to it even
    // when it returns false.
    std::vector<uint8_t> none(64 * 64, 1);
    EXPECT_FALSE(ParticleShape_Rasterise(14, none.data()));
    EXPECT_EQ(none[0], 0);
}
