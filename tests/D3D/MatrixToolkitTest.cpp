// The matrix toolkit: matrices built, multiplied, read and written as one-row arrays of 16 reals, points
// through the world matrix, the view frustum, and the fatal reports of misuse.
#include "tests/D3D/D3DFixture.h"

#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Sprite/Sprite_Main.h"

#include <cmath>
#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{
using Reals = std::vector<double>;

const Reals kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// An array argument that frees itself.
struct Array
{
    RValue v;
    explicit Array(const Reals& values)
    {
        RValue_SetUndefined(&v);
        GraphicsArgs::SetRealArray(&v, values.data(), int32_t(values.size()));
    }
    ~Array() { RValueRelease(&v); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    operator RValue() const { return v; }
};

::testing::AssertionResult Near(const Reals& actual, const Reals& expected, double tolerance = 1e-6)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " values, " << expected.size() << " expected";
    for (size_t i = 0; i < actual.size(); ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "value " << i << " is " << actual[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

class MatrixToolkit : public D3DFixture
{
protected:
    GraphicsCall::Result Build(double x, double y, double z, double rx, double ry, double rz, double sx, double sy,
                               double sz)
    {
        return Call("matrix_build", {R(x), R(y), R(z), R(rx), R(ry), R(rz), R(sx), R(sy), R(sz)});
    }
};
} // namespace

TEST_F(MatrixToolkit, BuildPlacesThePositionInTheLastRow)
{
    EXPECT_EQ(Build(5, 6, 7, 0, 0, 0, 1, 1, 1).Reals(), (Reals{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
}

TEST_F(MatrixToolkit, BuildRotatesAndScales)
{
    struct Case
    {
        const char* name;
        double rx, ry, rz, sx, sy, sz;
        Reals expected;
    };
    const Case cases[] = {
        {"90 degrees about x", 90, 0, 0, 1, 1, 1, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"90 degrees about z, scaled", 0, 0, 90, 2, 3, 4, {0, -3, 0, 0, 2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        {"90 degrees about y", 0, 90, 0, 1, 1, 1, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Build(0, 0, 0, c.rx, c.ry, c.rz, c.sx, c.sy, c.sz).Reals(), c.expected)) << c.name;
}

TEST_F(MatrixToolkit, MultiplyTakesTheFirstMatrixOnTheLeft)
{
    const Array general(Build(3, -4, 5, 30, 45, 60, 2, 1, 0.5).Reals());
    const Array identity(kIdentity);
    const Reals g = Build(3, -4, 5, 30, 45, 60, 2, 1, 0.5).Reals();
    EXPECT_EQ(Call("matrix_multiply", {general, identity}).Reals(), g);
    EXPECT_EQ(Call("matrix_multiply", {identity, general}).Reals(), g);

    const Array translation(Build(1, 2, 3, 0, 0, 0, 1, 1, 1).Reals());
    const Array scaling(Build(0, 0, 0, 0, 0, 0, 2, 2, 2).Reals());
    EXPECT_EQ(Call("matrix_multiply", {translation, scaling}).Reals(),
              (Reals{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}))
        << "translate, then scale";
    EXPECT_EQ(Call("matrix_multiply", {scaling, translation}).Reals(),
              (Reals{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}))
        << "scale, then translate";
}

TEST_F(MatrixToolkit, SetAndGetWriteAndReadEachMatrix)
{
    const Reals m = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    const Array matrix(m);
    for (int32_t type : {0, 2})
    {
        Call("matrix_set", {R(type), matrix});
        EXPECT_EQ(Call("matrix_get", {R(type)}).Reals(), m) << "type " << type;
        EXPECT_EQ(Matrix(type).m[3][1], 11.0f) << "type " << type << " reaches the device's matrix set";
    }
    EXPECT_EQ(Call("matrix_get", {R(2.9)}).Reals(), m) << "the type is truncated";
}

// The projection a game reads is the one it can set again: reading it, setting it back and drawing draws on the
// same pixels, however often it is done, and a projection set is read back as it was given.
TEST_F(MatrixToolkit, AProjectionReadAndSetAgainDrawsOnTheSamePixels)
{
    const auto drawn = [this]
    {
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        DrawQuad(10, 10, 20, 20, 0xFFFFFFFFu);
        return Pixels();
    };
    const std::vector<uint32_t> before = drawn();
    const Reals read = Call("matrix_get", {R(1)}).Reals();
    for (int32_t i = 0; i < 4; ++i)
    {
        const Array again(Call("matrix_get", {R(1)}).Reals());
        Call("matrix_set", {R(1), again});
    }
    EXPECT_EQ(drawn(), before) << "four times read and set again";
    EXPECT_EQ(Call("matrix_get", {R(1)}).Reals(), read);

    const Reals given = {0.0125, 0, 0, 0, 0, -1.0 / 60, 0, 0, 0, 0, 1.0 / 31999, 0, -1, 1, 1.0 / 31999, 1};
    const Array projection(given);
    Call("matrix_set", {R(1), projection});
    EXPECT_TRUE(Near(Call("matrix_get", {R(1)}).Reals(), given));
    EXPECT_EQ(Matrix(MATRIX_PROJECTION)._41, float(-1.0 - 1.0 / kWidth)) << "the device draws half a pixel over";
    // A clear drawn as a quad sets its own projection for a moment and gives the game's back.
    g_ManualClearQuad = true;
    Graphics_Clear(0, 1.0f, 0, CLEAR_TARGET);
    g_ManualClearQuad = false;
    EXPECT_TRUE(Near(Call("matrix_get", {R(1)}).Reals(), given)) << "after a clear drawn as a quad";
    ClearErrors();
}

TEST_F(MatrixToolkit, TransformVertexUsesTheWorldMatrix)
{
    Call("d3d_transform_set_identity", {});
    EXPECT_EQ(Call("d3d_transform_vertex", {R(1.5), R(-2), R(3)}).Reals(), (Reals{1.5, -2, 3}));
    const Array translation(Build(10, 20, 30, 0, 0, 0, 1, 1, 1).Reals());
    Call("matrix_set", {R(2), translation});
    EXPECT_EQ(Call("d3d_transform_vertex", {R(1), R(2), R(3)}).Reals(), (Reals{11, 22, 33}));
    const Array scaled(Build(1, 1, 1, 0, 0, 0, 2, 3, 4).Reals());
    Call("matrix_set", {R(2), scaled});
    EXPECT_EQ(Call("d3d_transform_vertex", {R(1), R(1), R(1)}).Reals(), (Reals{3, 4, 5}));
}

// A sprite drawn in a world matrix given with matrix_set is culled against the view seen through that matrix:
// drawn at a place the matrix brings into view it shows, and one it takes out of view is left out; before,
// sprites were culled by the world of the last draw, so one moved into view by the matrix was never drawn.
TEST_F(MatrixToolkit, SpritesAreCulledThroughTheWorldMatrixSet)
{
    const std::vector<uint32_t> red(16, 0xFFFF0000u);
    CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
    sprite->LoadFromImage(red.data(), 4, 4, 1, false, false, false, 0, 0, 1);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    sprite->DrawSimple(0, 20, 20);
    const Array away(Build(-1000, 0, 0, 0, 0, 0, 1, 1, 1).Reals());
    Call("matrix_set", {R(2), away});
    sprite->DrawSimple(0, 1050, 20);
    const Array back(kIdentity);
    Call("matrix_set", {R(2), back});
    sprite->DrawSimple(0, 1090, 20);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 21, 21), 0xFFFF0000u) << "drawn with the world it had";
    EXPECT_EQ(Pixel(p, 51, 21), 0xFFFF0000u) << "brought into view by the matrix set";
    FlushVertexBatch();
    const int32_t before = Batch_GetTriangles();
    Call("matrix_set", {R(2), away});
    sprite->DrawSimple(0, 20, 20);
    FlushVertexBatch();
    EXPECT_EQ(Batch_GetTriangles(), before) << "taken out of view by the matrix set";
    Call("matrix_set", {R(2), back});
    Sprite_FreeAll();
}

// A sprite that a view or projection matrix given with matrix_set brings into view is drawn: sprites are not
// culled under a camera the game gave as a matrix, as under a projection it set with d3d_set_projection_ortho,
// where they were culled against the view the room drew and one the matrix showed was left out.
TEST_F(MatrixToolkit, SpritesBroughtIntoViewByAViewOrProjectionMatrixSetAreDrawn)
{
    const bool cullingOff = g_SpriteCullingOff;
    const std::vector<uint32_t> red(16, 0xFFFF0000u);
    CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
    sprite->LoadFromImage(red.data(), 4, 4, 1, false, false, false, 0, 0, 1);
    // 1000 units along x in the space the matrix works in, which is world units for both here.
    const Array shift(Build(-1000, 0, 0, 0, 0, 0, 1, 1, 1).Reals());
    for (const int32_t type : {0, 1})
    {
        SCOPED_TRACE(type);
        g_SpriteCullingOff = false;
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        const Array given(Call("matrix_get", {R(type)}).Reals());
        const Array moved(Call("matrix_multiply", {shift, given}).Reals());
        Call("matrix_set", {R(type), moved});
        sprite->DrawSimple(0, 1050, 20);
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Pixel(p, 51, 21), 0xFFFF0000u) << "brought into view by the matrix set";
        Call("matrix_set", {R(type), given});
    }
    Call("matrix_set", {R(2), Array(kIdentity)});
    sprite->DrawSimple(0, 20, 20);
    EXPECT_EQ(Pixel(Pixels(), 21, 21), 0xFFFF0000u) << "a world matrix set leaves culling as it was";
    g_SpriteCullingOff = cullingOff;
    Sprite_FreeAll();
}

TEST_F(MatrixToolkit, TheFrustumKeepsWhatTheCameraSees)
{
    // From 100 units before the origin towards it, a 90-degree view of 1 to 1000 units.
    Call("d3d_set_projection_ext",
         {R(0), R(0), R(-100), R(0), R(0), R(0), R(0), R(1), R(0), R(90), R(4.0 / 3.0), R(1), R(1000)});
    EXPECT_EQ(Call("frustum_build", {}).Real(), 0);
    struct Case
    {
        const char* name;
        double x, y, z, radius;
        double expected;
    };
    const Case cases[] = {
        {"the target, radius 0", 0, 0, 0, 0, 1},
        {"far behind the camera", 0, 0, -500, 10, 0},
        {"beyond the far plane", 0, 0, 1000, 10, 0},
        {"well to the side", 0, 500, 0, 10, 0},
        {"to the side but large enough to reach in", 0, 500, 0, 450, 1},
        {"to the other side", -500, 0, 0, 10, 0},
        {"halfway to the far plane", 0, 0, 400, 0, 1},
        {"just inside the far plane", 0, 0, 850, 0, 1},
        {"near the edge of the view", 0, 120, 50, 0, 1},
        {"just past the edge of the view", 0, 160, 50, 0, 0},
        {"past the edge, with a radius that reaches in", 0, 160, 50, 8, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("frustum_test_sphere", {R(c.x), R(c.y), R(c.z), R(c.radius)}).Real(), c.expected) << c.name;
}

TEST_F(MatrixToolkit, MisuseIsFatalAndChangesNothing)
{
    const Array matrix(kIdentity);
    const Array shortMatrix(Reals(15, 1.0));
    const Array translation(Build(7, 8, 9, 0, 0, 0, 1, 1, 1).Reals());
    Call("matrix_set", {R(2), translation});
    const Str text("1");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    const Case cases[] = {
        {"matrix_get", {}, "Illegal argument count"},
        {"matrix_get", {text}, "Illegal argument type"},
        {"matrix_get", {R(3)}, "Illegal matrix type"},
        {"matrix_get", {R(-1)}, "Illegal matrix type"},
        {"matrix_set", {R(2)}, "Illegal argument count"},
        {"matrix_set", {text, matrix}, "Illegal argument type"},
        {"matrix_set", {R(2), R(1)}, "Illegal argument type"},
        {"matrix_set", {R(3), matrix}, "Illegal matrix type"},
        {"matrix_set", {R(2), shortMatrix}, "Illegal matrix"},
        {"matrix_build", {R(0), R(0), R(0), R(0), R(0), R(0), R(1), R(1)}, "Illegal argument count or type"},
        {"matrix_build", {R(0), R(0), R(0), R(0), R(0), R(0), R(1), R(1), text}, "Illegal argument type"},
        {"matrix_multiply", {matrix}, "Illegal argument count"},
        {"matrix_multiply", {matrix, R(1)}, "Illegal argument type"},
        {"matrix_multiply", {matrix, shortMatrix}, "Illegal matrix"},
        {"d3d_transform_vertex", {R(0), R(0)}, "Illegal argument count or type"},
        {"d3d_transform_vertex", {R(0), text, R(0)}, "Illegal argument type"},
        {"frustum_build", {R(0)}, "Illegal argument count or type"},
        {"frustum_test_sphere", {R(0), R(0), R(0)}, "Illegal argument count"},
        {"frustum_test_sphere", {text, R(0), R(0), R(0)}, "Illegal argument type"},
    };
    for (const Case& c : cases)
    {
        ClearErrors();
        const GraphicsCall::Result result = Call(c.name, c.args);
        EXPECT_TRUE(Reported(c.message)) << c.name << " with " << c.args.size() << " arguments: " << LastReport();
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << c.name << ": the game ends";
        EXPECT_TRUE(result.Undefined()) << c.name;
    }
    ClearErrors();
    EXPECT_EQ(Matrix(MATRIX_WORLD).m[3][0], 7.0f) << "the world matrix is untouched";
}
