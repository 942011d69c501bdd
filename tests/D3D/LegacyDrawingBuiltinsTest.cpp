// The legacy 3D primitive and shape built-ins called by name as the game calls them, seen in the pixels they
// put on the screen: each vertex variant reads its colour from its own argument, rounded; kinds and steps are
// rounded, the closed switch is on from 0.5, and a texture may come as a texture value or as a number.
#include "tests/D3D/D3DFixture.h"

#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;

namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
// Vertex colour words tell the draw colour (lowest bit clear) from a vertex's own colour (lowest bit set), and
// the bit reaches the blue of the pixel.
constexpr uint32_t kWhite = 0xFFFFFFFEu;
constexpr uint32_t kDrawBlue = 0xFF0000FEu;
constexpr uint32_t kOwnRed = 0xFFFF0001u;

class LegacyDrawing : public D3DFixture
{
protected:
    void SetUp() override
    {
        D3DFixture::SetUp();
        if (IsSkipped()) return;
        const std::vector<uint32_t> green(4 * 4, kGreen);
        m_Texture = Texture_CreateFromPixels(4, 4, green.data(), int32_t(green.size() * 4));
        ASSERT_TRUE(Texture_Exists(m_Texture));
        Call("draw_set_colour", {R(0xFFFFFF)});
        Clear();
    }
    void TearDown() override
    {
        if (m_Texture >= 0) Texture_Free(m_Texture);
        Call("d3d_transform_set_identity", {});
        Call("draw_set_colour", {R(0xFFFFFF)});
        D3DFixture::TearDown();
    }

    void Clear()
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    }
    // The texture as the texture built-ins hand it to the game.
    RValue TextureValue() const
    {
        RValue v;
        GraphicsArgs::SetTexture(&v, m_Texture);
        return v;
    }

    int32_t m_Texture = -1;
};

struct Point
{
    int32_t x, y;
};

struct VertexVariant
{
    const char* name;
    bool normal, texture, colour;
};

// x, y, z, then the normal, the texture coordinates and the colour with its alpha where the variant has them.
std::vector<RValue> VertexArgs(const VertexVariant& v, double x, double y, double colour)
{
    std::vector<RValue> args = {R(x), R(y), R(0)};
    if (v.normal) args.insert(args.end(), {R(0), R(0), R(-1)});
    if (v.texture) args.insert(args.end(), {R(0.5), R(0.5)});
    if (v.colour) args.insert(args.end(), {R(colour), R(1)});
    return args;
}
} // namespace

TEST_F(LegacyDrawing, EachVertexVariantDrawsInItsOwnColourOrTheDrawColour)
{
    const VertexVariant variants[] = {
        {"d3d_vertex", false, false, false},
        {"d3d_vertex_colour", false, false, true},
        {"d3d_vertex_color", false, false, true},
        {"d3d_vertex_texture", false, true, false},
        {"d3d_vertex_texture_colour", false, true, true},
        {"d3d_vertex_texture_color", false, true, true},
        {"d3d_vertex_normal", true, false, false},
        {"d3d_vertex_normal_colour", true, false, true},
        {"d3d_vertex_normal_color", true, false, true},
        {"d3d_vertex_normal_texture", true, true, false},
        {"d3d_vertex_normal_texture_colour", true, true, true},
        {"d3d_vertex_normal_texture_color", true, true, true},
    };
    Call("draw_set_colour", {R(0xFF0000)}); // blue
    for (const VertexVariant& v : variants)
    {
        Clear();
        // 3.6 is the triangle list (4) rounded; 254.6 is a red of 255 rounded.
        Call("d3d_primitive_begin", {R(3.6)});
        const double corners[6][2] = {{40, 30}, {120, 30}, {120, 90}, {120, 90}, {40, 90}, {40, 30}};
        for (const auto& c : corners)
            Call(v.name, VertexArgs(v, c[0], c[1], 254.6));
        Call("d3d_primitive_end", {});
        const std::vector<uint32_t> p = Pixels();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(Pixel(p, 80, 60), v.colour ? kOwnRed : kDrawBlue) << v.name;
        EXPECT_EQ(Pixel(p, 45, 35), v.colour ? kOwnRed : kDrawBlue) << v.name;
        EXPECT_EQ(Pixel(p, 20, 60), kBlack) << v.name;
        EXPECT_EQ(Pixel(p, 80, 100), kBlack) << v.name;
    }
}

TEST_F(LegacyDrawing, APrimitiveTakesItsTextureAsATextureValueOrANumber)
{
    struct Case
    {
        const char* what;
        RValue texture;
        uint32_t expected;
    };
    const Case cases[] = {
        {"a texture value", TextureValue(), kGreen},
        {"a number", R(m_Texture), kGreen},
        {"none", R(-1), kWhite},
    };
    for (const Case& c : cases)
    {
        Clear();
        Call("d3d_primitive_begin_texture", {R(6), c.texture});
        Call("d3d_vertex_texture", {R(40), R(30), R(0), R(0), R(0)});
        Call("d3d_vertex_texture", {R(120), R(30), R(0), R(1), R(0)});
        Call("d3d_vertex_texture", {R(120), R(90), R(0), R(1), R(1)});
        Call("d3d_vertex_texture", {R(40), R(90), R(0), R(0), R(1)});
        Call("d3d_primitive_end", {});
        const std::vector<uint32_t> p = Pixels();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(Pixel(p, 80, 60), c.expected) << c.what;
        EXPECT_EQ(Pixel(p, 20, 60), kBlack) << c.what;
    }
}

// A texture freed between the begin and the end, whether its slot stays free or another texture takes it, is
// not drawn: neither as no texture (white) nor as the texture made since.
TEST_F(LegacyDrawing, APrimitiveWhoseTextureIsFreedBeforeItsEndDrawsNothing)
{
    const std::vector<uint32_t> red(4 * 4, 0xFFFF0000u);
    for (const bool remade : {false, true})
    {
        SCOPED_TRACE(remade ? "another texture in the slot" : "the slot left free");
        Clear();
        const int32_t doomed = Texture_CreateFromPixels(4, 4, red.data(), int32_t(red.size() * 4));
        ASSERT_TRUE(Texture_Exists(doomed));
        Call("d3d_primitive_begin_texture", {R(6), R(doomed)});
        Call("d3d_vertex_texture", {R(40), R(30), R(0), R(0), R(0)});
        Call("d3d_vertex_texture", {R(120), R(30), R(0), R(1), R(0)});
        Texture_Free(doomed);
        const int32_t later = remade ? Texture_CreateFromPixels(4, 4, red.data(), int32_t(red.size() * 4)) : -1;
        if (remade)
        {
            ASSERT_EQ(later, doomed) << "the slot is taken again";
        }
        Call("d3d_vertex_texture", {R(120), R(90), R(0), R(1), R(1)});
        Call("d3d_vertex_texture", {R(40), R(90), R(0), R(0), R(1)});
        Call("d3d_primitive_end", {});
        const std::vector<uint32_t> p = Pixels();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(Pixel(p, 80, 60), kBlack);
        if (remade) Texture_Free(later);
    }
}

TEST_F(LegacyDrawing, ShapesCoverWhatTheirCornersEnclose)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        Point inside;
        uint32_t colour;
        Point outside;
    };
    // The shapes are centred on (80, 60) with a radius of 20, or span (40, 30) to (80, 70).
    const std::vector<RValue> round = {R(60), R(40), R(0), R(100), R(80), R(10), R(-1), R(1), R(1)};
    const auto With = [](std::vector<RValue> args, std::initializer_list<RValue> more)
    {
        args.insert(args.end(), more);
        return args;
    };
    const std::vector<RValue> box = {R(40), R(30), R(0), R(80), R(70), R(10)};
    const std::vector<RValue> flat = {R(40), R(30), R(0), R(80), R(70), R(0)};
    const Case cases[] = {
        // Seen from the front, a block is its rectangle; it shows its texture in the draw colour.
        {"d3d_draw_block", With(box, {TextureValue(), R(1), R(1)}), {60, 50}, kGreen, {90, 50}},
        {"d3d_draw_block", With(box, {R(-1), R(1), R(1)}), {60, 50}, kWhite, {60, 75}},
        // Seen along their axis, a closed cylinder shows its top and an open one only its side, edge-on.
        {"d3d_draw_cylinder", With(round, {R(0.5), R(16)}), {80, 60}, kWhite, {62, 42}},
        {"d3d_draw_cylinder", With(round, {R(0.49), R(16)}), {80, 60}, kBlack, {62, 42}},
        // 3.6 steps are four: the top is a square on its corner, which reaches 0.9 of the radius straight down
        // from the centre, where a three-sided top would not.
        {"d3d_draw_cylinder", With(round, {R(1), R(3.6)}), {80, 78}, kWhite, {62, 42}},
        // An open cone's side covers the disc under its apex.
        {"d3d_draw_cone", With(round, {R(0), R(24)}), {80, 60}, kWhite, {62, 42}},
        {"d3d_draw_ellipsoid", With(round, {R(24)}), {80, 60}, kWhite, {62, 42}},
        {"d3d_draw_floor", With(flat, {TextureValue(), R(2), R(2)}), {60, 50}, kGreen, {90, 50}},
        // A wall whose corners share x and y draws nothing.
        {"d3d_draw_wall", {R(80), R(60), R(-10), R(80), R(60), R(10), R(-1), R(1), R(1)}, {80, 60}, kBlack, {20, 20}},
    };
    for (const Case& c : cases)
    {
        Clear();
        Call(c.name, c.args);
        const std::vector<uint32_t> p = Pixels();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(Pixel(p, c.inside.x, c.inside.y), c.colour) << c.name << " at " << c.inside.x << "," << c.inside.y;
        EXPECT_EQ(Pixel(p, c.outside.x, c.outside.y), kBlack) << c.name << " at " << c.outside.x << "," << c.outside.y;
    }
}

TEST_F(LegacyDrawing, AWallTurnedToFaceTheViewerCoversItsRectangle)
{
    Call("d3d_transform_set_rotation_x", {R(90)});
    Call("d3d_transform_add_translation", {R(0), R(60), R(0)});
    // Along x from 40 to 120 and 20 units either side of the centre once turned.
    Call("d3d_draw_wall", {R(40), R(0), R(-20), R(120), R(0), R(20), R(-1), R(1), R(1)});
    Call("d3d_transform_set_identity", {});
    const std::vector<uint32_t> p = Pixels();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(Pixel(p, 80, 60), kWhite);
    EXPECT_EQ(Pixel(p, 45, 45), kWhite);
    EXPECT_EQ(Pixel(p, 115, 75), kWhite);
    EXPECT_EQ(Pixel(p, 80, 35), kBlack);
    EXPECT_EQ(Pixel(p, 30, 60), kBlack);
}

TEST_F(LegacyDrawing, AStepCountBeyondTheIntegerRangeDrawsTheMostSteps)
{
    struct Case
    {
        const char* name;
        double steps;
        int32_t triangles;
    };
    // An open cylinder or cone of n steps is a strip of 2n triangles; an ellipsoid of 128 steps is 64 bands of
    // 256 triangles.
    const Case cases[] = {
        {"d3d_draw_cylinder", 1e9, 256}, {"d3d_draw_cylinder", 3e9, 256}, {"d3d_draw_cylinder", 1e12, 256},
        {"d3d_draw_cylinder", -3e9, 6},  {"d3d_draw_cylinder", -1e12, 6}, {"d3d_draw_cylinder", 4.5, 8},
        {"d3d_draw_cone", 5e9, 256},     {"d3d_draw_cone", 129.5, 256},
    };
    const std::vector<RValue> corners = {R(60), R(40), R(0), R(100), R(80), R(10), R(-1), R(1), R(1)};
    for (const Case& c : cases)
    {
        std::vector<RValue> args = corners;
        args.insert(args.end(), {R(0), R(c.steps)});
        FlushVertexBatch();
        Batch_ResetFrame();
        Call(c.name, args);
        FlushVertexBatch();
        EXPECT_EQ(Batch_GetTriangles(), c.triangles) << c.name << " of " << c.steps << " steps";
    }
    std::vector<RValue> args = corners;
    args.push_back(R(1e12));
    Batch_ResetFrame();
    Call("d3d_draw_ellipsoid", args);
    FlushVertexBatch();
    EXPECT_EQ(Batch_GetTriangles(), 64 * 256);
}

// A texture argument is taken by its whole value: NaN and the infinities name no texture, and a 64-bit integer
// keeps all its bits, where both were read as the first texture or the one its low 32 bits named.
TEST_F(LegacyDrawing, ATextureThatIsNoWholeNumberOf32BitsNamesNone)
{
    struct Case
    {
        const char* what;
        RValue texture;
        bool textured;
    };
    const Case cases[] = {
        {"the texture as a 64-bit integer", Fixture::Kind(VALUE_INT64, m_Texture), true},
        {"not a number", R(std::nan("")), false},
        {"an infinity", R(HUGE_VAL), false},
        {"a 64-bit integer past 32 bits", Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + m_Texture), false},
    };
    // The first texture draws white, as no texture does: the device says whether one was bound.
    const auto Drawn = [this](const char* what, bool textured)
    {
        FlushVertexBatch();
        IDirect3DBaseTexture9* bound = nullptr;
        g_pD3DDevice->GetTexture(DWORD(g_BaseTextureStage), &bound);
        if (bound != nullptr) bound->Release();
        EXPECT_EQ(bound != nullptr, textured) << what;
        const std::vector<uint32_t> p = Pixels();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(Pixel(p, 60, 50), textured ? kGreen : kWhite) << what;
        Clear();
    };
    const std::vector<RValue> box = {R(40), R(30), R(0), R(80), R(70), R(10)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clear();
        Call("d3d_primitive_begin_texture", {R(6), c.texture});
        Call("d3d_vertex_texture", {R(40), R(30), R(0), R(0), R(0)});
        Call("d3d_vertex_texture", {R(120), R(30), R(0), R(1), R(0)});
        Call("d3d_vertex_texture", {R(120), R(90), R(0), R(1), R(1)});
        Call("d3d_vertex_texture", {R(40), R(90), R(0), R(0), R(1)});
        Call("d3d_primitive_end", {});
        Drawn("d3d_primitive_begin_texture", c.textured);

        std::vector<RValue> args = box;
        args.insert(args.end(), {c.texture, R(1), R(1)});
        Call("d3d_draw_block", args);
        Drawn("d3d_draw_block", c.textured);

        const double model = Call("d3d_model_create", {}).Real();
        Call("d3d_model_block", {R(model), R(40), R(30), R(0), R(80), R(70), R(10), R(1), R(1)});
        Call("d3d_model_draw", {R(model), R(0), R(0), R(0), c.texture});
        Call("d3d_model_destroy", {R(model)});
        Drawn("d3d_model_draw", c.textured);
    }
}

// Hidden surfaces drawn into a surface are hidden by that surface's own depth: clearing it there leaves the
// depth of the screen, whose near shape still hides a far one drawn on the screen afterwards.
TEST_F(LegacyDrawing, ASurfaceHidesShapesByItsOwnDepth)
{
    Call("d3d_start", {});
    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    Call("draw_clear", {R(0)});
    Call("draw_set_colour", {R(0xFF0000)}); // blue, near
    Call("d3d_draw_block", {R(60), R(40), R(-10), R(100), R(80), R(-5), R(-1), R(1), R(1)});
    const double surface = Call("surface_create", {R(64), R(64)}).Real();
    ASSERT_EQ(Call("surface_set_target", {R(surface)}).Real(), 1.0);
    Call("draw_clear", {R(0)});
    Call("draw_set_colour", {R(0x0000FF)}); // red, far
    Call("d3d_draw_block", {R(8), R(8), R(20), R(56), R(56), R(25), R(-1), R(1), R(1)});
    Call("surface_reset_target", {});
    EXPECT_EQ(uint32_t(Call("surface_getpixel", {R(surface), R(32), R(32)}).Real()) & 0xFFFFFFu, 0x0000FFu)
        << "the screen's near shape does not hide the surface's";
    Call("surface_free", {R(surface)});
    Call("draw_set_colour", {R(0x00FF00)}); // green, far and larger
    Call("d3d_draw_block", {R(40), R(20), R(20), R(120), R(100), R(25), R(-1), R(1), R(1)});
    const std::vector<uint32_t> p = Pixels();
    Call("d3d_end", {});
    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(Pixel(p, 80, 60), kDrawBlue) << "the screen's depth survived the surface's clear";
    EXPECT_EQ(Pixel(p, 45, 25), kGreen) << "around it the far shape shows";
}
