// A restart keeps the device: what the game before it left on it, lit, begun or built, is not the next game's.
#include "tests/D3D/D3DFixture.h"

#include "Files/Base/FrameServices.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Run/Run_Main.h"

#include <initializer_list>

using GraphicsCall::Call;
using GraphicsCall::R;

namespace
{
class RestartedGame : public D3DFixture
{
protected:
    void SetUp() override
    {
        D3DFixture::SetUp();
        FrameService_Register(GAME_END_SERVICE_BUILTINS, Services_EndGame);
    }
    void TearDown() override
    {
        FrameService_Register(GAME_END_SERVICE_BUILTINS, nullptr);
        for (int32_t i = 0; i < MAX_LIGHTS; ++i)
            Call("d3d_light_enable", {R(i), R(0)});
        Call("d3d_set_lighting", {R(0)});
        D3DFixture::TearDown();
    }
    // The game's end as the restart carries it out, inside the frame the restart was asked in; the next game's
    // room sets its view again.
    void EndTheGame()
    {
        Run_EndGame();
        ClearErrors();
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    }
};

constexpr uint32_t kCleared = 0xFF000000u;
} // namespace

// Lights defined and enabled, an ambient colour, lighting on: after the restart no light is on the device nor in
// the shaders' tables, and switching lighting on lights with nothing of the game before.
TEST_F(RestartedGame, StartsWithoutTheLightsOfTheGameBefore)
{
    Call("d3d_set_lighting", {R(1)});
    Call("d3d_light_define_ambient", {R(0x102030)});
    Call("d3d_light_define_direction", {R(2), R(0), R(0), R(1), R(0xFFFFFF)});
    Call("d3d_light_define_point", {R(5), R(1), R(2), R(3), R(40), R(0xFFFFFF)});
    Call("d3d_light_enable", {R(2), R(1)});
    Call("d3d_light_enable", {R(5), R(1)});
    EndTheGame();
    EXPECT_EQ(int(g_LightTables.lighting), 0);
    EXPECT_EQ(g_LightTables.ambientColour, 0xFFFFFFFFu);
    DWORD ambient = 1;
    g_pD3DDevice->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0u) << "as a new device has it";
    for (DWORD i = 0; i < DWORD(MAX_LIGHTS); ++i)
    {
        BOOL on = TRUE;
        g_pD3DDevice->GetLightEnable(i, &on);
        EXPECT_FALSE(on) << i;
        EXPECT_EQ(g_LightTables.enabled[i], 0.0f) << i;
        EXPECT_EQ(g_LightTables.colour[i][0], 0.0f) << i;
        EXPECT_EQ(g_LightTables.posRange[i][3], 0.0f) << i;
    }
    // What the next game defines reaches the device as before.
    Call("d3d_light_define_point", {R(5), R(1), R(2), R(3), R(40), R(0xFF)});
    Call("d3d_light_enable", {R(5), R(1)});
    BOOL on = FALSE;
    g_pD3DDevice->GetLightEnable(5, &on);
    EXPECT_TRUE(on);
    EXPECT_EQ(g_LightTables.colour[5][0], 1.0f);
}

// A 2D and a 3D primitive begun and never ended: the restarted game's end with no begin of its own draws none of
// the vertices the game before it gave, and its own primitive draws as it should.
TEST_F(RestartedGame, DrawsNothingOfAPrimitiveTheGameBeforeLeftOpen)
{
    struct Kind
    {
        const char *begin, *vertex, *end;
        std::initializer_list<double> tail; // the arguments after x and y
    };
    for (const Kind& k : {Kind{"draw_primitive_begin", "draw_vertex", "draw_primitive_end", {}},
                          Kind{"d3d_primitive_begin", "d3d_vertex", "d3d_primitive_end", {0}}})
    {
        SCOPED_TRACE(k.begin);
        const auto vertex = [&](double x, double y)
        {
            std::vector<RValue> args = {R(x), R(y)};
            for (double t : k.tail)
                args.push_back(R(t));
            Call(k.vertex, args);
        };
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kCleared, 1.0f, 0);
        Call("draw_set_colour", {R(0xFFFFFF)});
        Call(k.begin, {R(4)}); // a list of triangles
        vertex(40, 30);
        vertex(120, 30);
        vertex(120, 90);
        EndTheGame();
        Call(k.end, {});
        std::vector<uint32_t> p = Pixels();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(Pixel(p, 100, 40), kCleared);

        Call("draw_set_colour", {R(0xFFFFFF)});
        Call(k.begin, {R(4)});
        vertex(40, 30);
        vertex(120, 30);
        vertex(120, 90);
        Call(k.end, {});
        p = Pixels();
        EXPECT_NE(Pixel(p, 100, 40), kCleared);
    }
}

// Corner marks switched on by the game before: the restarted game's quads carry their colours unmarked.
TEST_F(RestartedGame, DrawsWithoutTheCornerMarksOfTheGameBefore)
{
    Call("shader_enable_corner_id", {R(1)});
    ASSERT_TRUE(Texture_GetCornerId());
    EndTheGame();
    EXPECT_FALSE(Texture_GetCornerId());
}

// A frustum built by the game before: the restarted game tests spheres against none, as a new game does.
TEST_F(RestartedGame, TestsSpheresAgainstNoFrustumOfTheGameBefore)
{
    Call("d3d_set_projection_ext",
         {R(0), R(0), R(-100), R(0), R(0), R(0), R(0), R(1), R(0), R(90), R(4.0 / 3.0), R(1), R(1000)});
    Call("frustum_build", {});
    ASSERT_EQ(Call("frustum_test_sphere", {R(1e9), R(0), R(0), R(0)}).Real(), 0);
    EndTheGame();
    EXPECT_EQ(Call("frustum_test_sphere", {R(1e9), R(0), R(0), R(0)}).Real(), 1);
}
