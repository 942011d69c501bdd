// What the game set on the device before a reset is what the device draws with after it.
#include "DeviceRunnerFixture.h"

#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"

using DeviceResetTest = DeviceRunnerFixture;

// The world matrix is the game's until it sets another: a reset (a resize, a switch to full screen) leaves it
// on the device, so the next frames draw where the ones before did.
TEST_F(DeviceResetTest, TheWorldMatrixOutlivesAReset)
{
    D3DMATRIX moved;
    Matrix_Identity(&moved);
    moved._41 = 40.0f;
    moved._42 = 30.0f;
    SetTransformMatrix(MATRIX_WORLD, &moved);
    ASSERT_TRUE(Graphics_ResetDevice());
    D3DMATRIX onDevice{};
    ASSERT_EQ(g_pD3DDevice->GetTransform(D3DTS_WORLD, &onDevice), D3D_OK);
    EXPECT_FLOAT_EQ(onDevice._41, 40.0f);
    EXPECT_FLOAT_EQ(onDevice._42, 30.0f);

    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    DrawQuad(0, 0, 8, 8, 0xFF00FF00u);
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 44, 34), 0xFF00FF00u) << "drawn moved by the world matrix";
    EXPECT_EQ(Pixel(pixels, 4, 4), 0xFF000000u);
}
