// The matrix builders and the matrix set's half-pixel correction, checked on values and on pixels.
#include "DeviceRunnerFixture.h"

#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"

namespace
{
// Checks the matrix builders by their elements or by the points they move, and the matrix set by
// storing a projection, reading it back and drawing quads whose pixels are then read. Transform
// treats a point as a row vector with w = 1, so the translation is taken from the fourth row. It
// neither computes w nor divides by it, which fits rotations and views but not a perspective
// matrix. The tests on the device share the global viewport and matrices, so each sets the
// viewport or view it needs before it builds on it.
void Transform(const D3DMATRIX& m, float x, float y, float z, float out[3])
{
    out[0] = x * m._11 + y * m._21 + z * m._31 + m._41;
    out[1] = x * m._12 + y * m._22 + z * m._32 + m._42;
    out[2] = x * m._13 + y * m._23 + z * m._33 + m._43;
}
} // namespace

TEST(MatrixTest, RotationZByNinetyTurnsXTowardsMinusY)
{
    D3DMATRIX m;
    // The point (1, 0, 0) picks out the first row, so the checks read _11, _12 and _13: about 0,
    // -1 and 0.
    Matrix_BuildRotationZ(&m, 90.0f);
    float p[3];
    Transform(m, 1, 0, 0, p);
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], -1.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
}

TEST(MatrixTest, AxisRotationNormalisesTheCallersAxisAndTurnsTheOtherWay)
{
    // The length of 2 is deliberate: the builder writes the unit axis back into the caller's
    // vector, so z reads 1 afterwards.
    D3DVECTOR axis{0, 0, 2};
    D3DMATRIX axisRotation, zRotation;
    Matrix_BuildRotationAxis(&axisRotation, &axis, 90.0f);
    EXPECT_FLOAT_EQ(axis.z, 1.0f);
    // The two builders turn in opposite senses, so 90 degrees about +z must equal -90 degrees here
    // in all sixteen elements.
    Matrix_BuildRotationZ(&zRotation, -90.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(axisRotation.m[r][c], zRotation.m[r][c], 1e-6f) << r << "," << c;
}

// An axis whose length squared lies beyond single precision (a very long or a very short one) is normalised
// as any other: it names its direction, not no axis at all.
TEST(MatrixTest, AnAxisOfAnyLengthIsNormalised)
{
    D3DMATRIX zRotation;
    Matrix_BuildRotationZ(&zRotation, -90.0f);
    // 1e30 squared is 1e60, past the float maximum of about 3.4e38, and 1e-30 squared is 1e-60,
    // which becomes 0 in a float. 2 is the ordinary case to compare with.
    for (float length : {2.0f, 1e30f, 1e-30f, 3e38f})
    {
        D3DVECTOR axis{0, 0, length};
        D3DMATRIX axisRotation;
        Matrix_BuildRotationAxis(&axisRotation, &axis, 90.0f);
        EXPECT_FLOAT_EQ(axis.z, 1.0f) << length;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(axisRotation.m[r][c], zRotation.m[r][c], 1e-6f) << length << ": " << r << "," << c;
    }
    // Two equal components give 1 / sqrt(2) = 0.7071 each, so the tiny squares must not be summed
    // as floats, where both would be zero.
    D3DVECTOR slanted{1e-30f, 1e-30f, 0}, out{};
    Vec3_Normalized(&slanted, &out);
    EXPECT_NEAR(out.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(out.y, 0.70710678f, 1e-6f);
}

TEST(MatrixTest, LookAtMovesTheEyeToTheOriginLookingAlongZ)
{
    D3DVECTOR eye{10, 20, -100}, target{10, 20, 0}, up{0, 1, 0};
    D3DMATRIX view;
    Matrix_BuildLookAt(&view, &eye, &target, &up);
    float p[3];
    // The target lies 100 in front of the eye and lands at (0, 0, 100): depth grows along positive
    // z.
    Transform(view, 10, 20, 0, p);
    EXPECT_NEAR(p[0], 0, 1e-4f);
    EXPECT_NEAR(p[1], 0, 1e-4f);
    EXPECT_NEAR(p[2], 100, 1e-4f);
    // A step of +1 in world x stays +1 in view x, so the view does not mirror the picture.
    Transform(view, 11, 20, 0, p);
    EXPECT_NEAR(p[0], 1, 1e-4f);
}

TEST(MatrixTest, ProjectionsMapTheirRangesAsDirect3DExpects)
{
    D3DMATRIX ortho, perspective;
    // Depth runs from 0 to 1: z = 1 gives 1/31999 - 1/31999 = 0, and z = 32000 gives 31999/31999 =
    // 1.
    Matrix_BuildOrtho(&ortho, 640, 480, 1, 32000);
    EXPECT_FLOAT_EQ(ortho._11, 2.0f / 640);
    EXPECT_FLOAT_EQ(ortho._22, 2.0f / 480);
    EXPECT_FLOAT_EQ(ortho._33, 1.0f / 31999);
    EXPECT_FLOAT_EQ(ortho._43, 1.0f / -31999);
    // With a width of 1 at the near plane of 1, _11 is 2 * 1 / 1 = 2. _34 = 1 and _44 = 0 make w
    // equal to the view depth, which the later divide needs.
    Matrix_BuildPerspective(&perspective, 1, 0.75f, 1, 32000);
    EXPECT_FLOAT_EQ(perspective._11, 2.0f);
    EXPECT_FLOAT_EQ(perspective._34, 1.0f);
    EXPECT_FLOAT_EQ(perspective._44, 0.0f);
    EXPECT_FLOAT_EQ(perspective._43, 32000.0f / -31999.0f);
}

TEST(MatrixTest, InverseUndoesAnAffineTransform)
{
    D3DMATRIX rotation, inverse, product;
    Matrix_BuildRotationZ(&rotation, 30.0f);
    // A translation is added so that the inverse has to undo the fourth row too, not just
    // transpose the rotation.
    rotation._41 = 5;
    rotation._42 = -7;
    ASSERT_TRUE(Matrix_Inverse(&inverse, &rotation));
    Matrix_Multiply(&product, &rotation, &inverse);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    // An all-zero matrix has no inverse, and the function says so by its return value.
    D3DMATRIX singular{};
    EXPECT_FALSE(Matrix_Inverse(&inverse, &singular));
}

using MatrixSetTest = DeviceRunnerFixture;

TEST_F(MatrixSetTest, ProjectionGetsHalfAPixelOfTheViewport)
{
    // The viewport has to be set before the projection, because the shift is worked out from its
    // size when the projection is stored.
    Graphics_SetViewport(0, 0, 640, 480);
    D3DMATRIX projection;
    Matrix_BuildOrtho(&projection, 640, -480, 1, 32000);
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
    D3DMATRIX stored;
    GetTransformMatrix(MATRIX_PROJECTION, &stored);
    // Clip space is 2 units wide, so a pixel is 2/640 and half of one 1/640. Reading the matrix
    // back gives the shifted one, not the one passed in.
    EXPECT_FLOAT_EQ(stored._41, projection._41 - 1.0f / 640);
    EXPECT_FLOAT_EQ(stored._42, projection._42 + 1.0f / 480);
    EXPECT_FLOAT_EQ(Draw_GetPrimitiveOffsetX(), 1.0f);
    D3DMATRIX device;
    g_pD3DDevice->GetTransform(D3DTS_PROJECTION, &device);
    EXPECT_FLOAT_EQ(device._41, stored._41);
    // The products follow: world x view x projection.
    EXPECT_FLOAT_EQ(g_Matrices[MATRIX_WORLD_VIEW_PROJECTION]._41,
                    g_Matrices[MATRIX_VIEW]._41 * stored._11 + g_Matrices[MATRIX_VIEW]._44 * stored._41);
}

// A viewport without pixels along an axis (none set yet, or an empty one) moves the projection by nothing along
// it: never a whole clip-space unit, never to infinity.
TEST_F(MatrixSetTest, AProjectionSetWithoutAViewportIsNotShifted)
{
    // Each axis is decided by itself: 640 x 0 still shifts x by -1/640 and leaves y alone.
    const struct
    {
        int32_t width, height;
        float dx, dy;
    } cases[] = {{-1, -1, 0, 0}, {0, 0, 0, 0}, {640, 0, -1.0f / 640, 0}, {0, 480, 0, 1.0f / 480}};
    for (const auto& c : cases)
    {
        // The globals are written directly so that sizes such as -1 reach the correction as they
        // are.
        g_ViewportWidth = c.width;
        g_ViewportHeight = c.height;
        D3DMATRIX projection;
        Matrix_BuildOrtho(&projection, 640, -480, 1, 32000);
        SetTransformMatrix(MATRIX_PROJECTION, &projection);
        D3DMATRIX stored;
        GetTransformMatrix(MATRIX_PROJECTION, &stored);
        EXPECT_FLOAT_EQ(stored._41, projection._41 + c.dx) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(stored._42, projection._42 + c.dy) << c.width << "x" << c.height;
    }
    Graphics_SetViewport(0, 0, 640, 480);
}

TEST_F(MatrixSetTest, ViewTransformPutsQuadsExactlyOnTheirPixels)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    // With the correction a quad from (10, 20) to (30, 25) covers pixels 10..29 and 20..24.
    DrawQuad(10, 20, 30, 25, 0xFFFFFFFFu);
    auto pixels = Pixels();
    // The scan takes in a margin of five pixels on each side of the quad, so one that is shifted
    // or too large is caught as well.
    for (int y = 15; y < 30; ++y)
        for (int x = 5; x < 35; ++x)
        {
            bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
            ASSERT_EQ(Pixel(pixels, x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << "at " << x << "," << y;
        }
}

TEST_F(MatrixSetTest, ViewTransformScrollsAndRotatesTheRoom)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    // A view whose top-left is (100, 50): room point (100, 50) lands on pixel (0, 0).
    Graphics_SetViewProjection(100, 50, kWidth, kHeight, 0);
    // The quad is two units wide and high and covers pixels 0 and 1, so (2, 2) is the first one
    // outside on the diagonal.
    DrawQuad(100, 50, 102, 52, 0xFF00FF00u);
    auto pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 2, 2), 0xFF000000u);

    // Rotated by 180 degrees about the view's centre the same quad lands in the opposite corner.
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    // A half turn sends an offset from the centre to its opposite, so the quad at the top left
    // ends on the last column and row.
    Graphics_SetViewProjection(100, 50, kWidth, kHeight, 180);
    DrawQuad(100, 50, 102, 52, 0xFF00FF00u);
    pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF000000u);
}
