// Lights: what a definition puts into the shader tables and the device, the reports of a bad index, and the
// pixels of a lit shape against an unlit one.
#include "tests/D3D/D3DFixture.h"

#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/Lights.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{
using Floats = std::vector<float>;

// Copies a table row into a vector, so that EXPECT_EQ compares the four values and prints them on
// a failure; two plain arrays would be compared by address. The comparison is exact, and a row
// holding a NaN equals nothing.
Floats Row(const float (&row)[4])
{
    return Floats(row, row + 4);
}

// Each light exists twice: in g_LightTables, which shaders receive, and in the device, which does
// the fixed-function lighting. The tests set lights through the built-ins and read both sides
// back, the device's through DeviceLight and DeviceEnabled, and its effect through LitCentre.
class Lights : public D3DFixture
{
protected:
    void SetUp() override
    {
        D3DFixture::SetUp();
        // The tables are global and keep what an earlier test defined, so each test starts from
        // reset ones.
        Light_ResetTables();
    }
    void TearDown() override
    {
        // Switched off through the built-ins, which change the table and the device together;
        // resetting the tables alone would leave the device's lights burning.
        for (int32_t i = 0; i < MAX_LIGHTS; ++i)
            Call("d3d_light_enable", {R(i), R(0)});
        Call("d3d_set_lighting", {R(0)});
        D3DFixture::TearDown();
    }

    // The result of GetLight is not checked. The structure starts zeroed, so after a failed read
    // its type is 0, which is neither a point nor a directional light.
    static D3DLIGHT9 DeviceLight(DWORD index)
    {
        D3DLIGHT9 light = {};
        g_pD3DDevice->GetLight(index, &light);
        return light;
    }
    // A light the device has never been told of makes GetLightEnable fail and leaves the FALSE set
    // here, so it reads as off.
    static bool DeviceEnabled(DWORD index)
    {
        BOOL on = FALSE;
        g_pD3DDevice->GetLightEnable(index, &on);
        return on != FALSE;
    }

    // A square at the centre of the screen facing the viewer (normal towards -z), drawn with its normals.
    uint32_t LitCentre(uint32_t argb)
    {
        // The layout has to match the vertex format set below: position, normal, then the diffuse
        // colour, without gaps. sizeof(V) is the stride.
        struct V
        {
            float x, y, z, nx, ny, nz;
            uint32_t c;
        };
        const float x1 = 60, y1 = 40, x2 = 100, y2 = 80;
        // Two triangles, both clockwise on the screen, where y grows downwards. The normal (0, 0,
        // -1) is the same at all corners, so a directional light gives the whole square one shade.
        const V v[6] = {{x1, y1, 0, 0, 0, -1, argb}, {x2, y1, 0, 0, 0, -1, argb}, {x2, y2, 0, 0, 0, -1, argb},
                        {x2, y2, 0, 0, 0, -1, argb}, {x1, y2, 0, 0, 0, -1, argb}, {x1, y1, 0, 0, 0, -1, argb}};
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // The square goes straight to the device and not through the batch, so anything queued is
        // sent ahead of it and cannot land on top.
        FlushVertexBatch();
        g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(V));
        const std::vector<uint32_t> pixels = Pixels();
        // (80, 60) is the middle of the square. The 0 for a failed read has no alpha, so it equals
        // none of the opaque colours the tests expect.
        return pixels.empty() ? 0 : Pixel(pixels, 80, 60);
    }
};

// A colour as the built-ins take it, with red in the low byte; kRed is in the device's order, with
// alpha on top and red below it.
constexpr double c_white = 0xFFFFFF;
// Red is 200 and not 255, so a light that replaced the vertex colour or drove it to full
// brightness would show.
constexpr uint32_t kRed = 0xFFC80000u;
} // namespace

TEST_F(Lights, TheAmbientColourStartsOpaqueWhite)
{
    // This is the value the reset in SetUp gives, read before any definition.
    EXPECT_EQ(g_LightTables.ambientColour, 0xFFFFFFFFu);
    const Str text("grey");
    Call("d3d_light_define_ambient", {text});
    EXPECT_EQ(g_LightTables.ambientColour, 0xFFFFFFFFu) << "a text is not a colour: nothing changes";
    // A wrong type is passed over in silence here, unlike a light index out of range, which is
    // reported.
    EXPECT_EQ(LastReport(), "");

    // Rounding would give 0x123457.
    Call("d3d_light_define_ambient", {R(0x123456 + 0.9)});
    EXPECT_EQ(g_LightTables.ambientColour, 0x123456u) << "truncated toward zero";
    DWORD ambient = 0;
    g_pD3DDevice->GetRenderState(D3DRS_AMBIENT, &ambient);
    // 0x123456 holds red 0x56, green 0x34 and blue 0x12. The table keeps the game's order, while
    // the device gets red and blue swapped.
    EXPECT_EQ(ambient, 0x00563412u) << "the device takes it as ARGB";
    D3DMATERIAL9 material = {};
    g_pD3DDevice->GetMaterial(&material);
    // White diffuse and ambient parts pass the colour of the light on unscaled, and no emission
    // adds nothing to it. The black and grey results of the lit shapes below depend on this.
    EXPECT_EQ(material.Diffuse.r, 1.0f);
    EXPECT_EQ(material.Ambient.g, 1.0f);
    EXPECT_EQ(material.Specular.a, 1.0f);
    EXPECT_EQ(material.Emissive.r, 0.0f);
    EXPECT_EQ(material.Power, 1.0f);
}

TEST_F(Lights, ADirectionalLightStoresTheDirectionTowardsIt)
{
    // The slot first holds a point light, so a position and range that the next definition failed
    // to clear would still be there to see.
    Call("d3d_light_define_point", {R(3), R(1), R(2), R(3), R(40), R(0)});
    EXPECT_EQ(Call("d3d_light_define_direction", {R(3), R(0), R(0), R(-2), R(0x0080FF)}).Real(), -1);
    // The game gives the way the light travels. (0, 0, -2) has the length 2, becomes (0, 0, -1)
    // and is turned round to (0, 0, 1) for the table. The fourth value is 1 for a directional
    // light; a point light leaves the whole row 0.
    EXPECT_EQ(Row(g_LightTables.direction[3]), (Floats{0, 0, 1, 1}));
    EXPECT_EQ(Row(g_LightTables.posRange[3]), (Floats{0, 0, 0, 0})) << "the point light it replaced is gone";
    EXPECT_NEAR(g_LightTables.colour[3][0], 1.0f, 1e-6);
    // 0x0080FF is red 255, green 128 and blue 0.
    EXPECT_NEAR(g_LightTables.colour[3][1], 128 / 255.0f, 1e-6);
    EXPECT_EQ(g_LightTables.colour[3][2], 0.0f);
    EXPECT_NEAR(g_LightTables.colour[3][3], 1.0f, 1e-6) << "alpha is forced opaque";
    EXPECT_EQ(g_LightTables.enabled[3], 0.0f) << "a definition does not enable the light";

    const D3DLIGHT9 light = DeviceLight(3);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Direction.x, 0.0f);
    EXPECT_EQ(light.Direction.z, -1.0f) << "the device gets the normalised direction it shines in";
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_NEAR(light.Diffuse.g, 128 / 255.0f, 1e-6);
    // The table's alpha is forced to 1, but the device's stays 0.
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Specular.r, 0.0f);
    EXPECT_EQ(light.Ambient.g, 0.0f);
    EXPECT_FALSE(DeviceEnabled(3));
}

TEST_F(Lights, AZeroDirectionGivesNonFiniteComponents)
{
    // A vector of length 0 cannot be normalised to finite numbers. The check accepts NaN as well
    // as an infinity, and the fourth value still marks the light as directional.
    Call("d3d_light_define_direction", {R(1), R(0), R(0), R(0), R(c_white)});
    EXPECT_FALSE(std::isfinite(g_LightTables.direction[1][0]));
    EXPECT_EQ(g_LightTables.direction[1][3], 1.0f);
}

TEST_F(Lights, APointLightStoresPositionAndRange)
{
    struct Case
    {
        double range;
        float attenuation1;
    };
    // The linear attenuation is 1 / range, so 50 gives 0.02. A range of 0 or below gives 0 in
    // place of a division by zero or a negative factor.
    for (const Case& c : {Case{50, 0.02f}, Case{0, 0.0f}, Case{-5, 0.0f}})
    {
        EXPECT_EQ(Call("d3d_light_define_point", {R(6), R(10), R(20), R(30), R(c.range), R(0xFF123456)}).Real(), -1);
        // The range itself is stored as given, even when negative; only the attenuation treats it
        // specially.
        EXPECT_EQ(Row(g_LightTables.posRange[6]), (Floats{10, 20, 30, float(c.range)}));
        EXPECT_EQ(Row(g_LightTables.direction[6]), (Floats{0, 0, 0, 0}));
        EXPECT_NEAR(g_LightTables.colour[6][0], 0x56 / 255.0f, 1e-6);
        EXPECT_NEAR(g_LightTables.colour[6][3], 1.0f, 1e-6);
        const D3DLIGHT9 light = DeviceLight(6);
        EXPECT_EQ(light.Type, D3DLIGHT_POINT);
        EXPECT_EQ(light.Position.y, 20.0f);
        EXPECT_EQ(light.Range, float(c.range));
        // With a constant part of 1 and no quadratic part, the light at distance d is 1 / (1 + d /
        // range): half its strength at the very end of the range.
        EXPECT_EQ(light.Attenuation0, 1.0f);
        EXPECT_FLOAT_EQ(light.Attenuation1, c.attenuation1) << "range " << c.range;
        EXPECT_EQ(light.Attenuation2, 0.0f);
        EXPECT_NEAR(light.Diffuse.b, 0x12 / 255.0f, 1e-6);
    }
}

TEST_F(Lights, EnablingSetsTheTableAndTheDevice)
{
    // 7.9 is cut to 7, the last light. Rounded it would be 8, which is out of range.
    EXPECT_EQ(Call("d3d_light_enable", {R(7.9), R(0.5)}).Real(), -1);
    EXPECT_EQ(g_LightTables.enabled[7], 1.0f) << "the index is truncated, the switch is on from 0.5";
    EXPECT_TRUE(DeviceEnabled(7));
    Call("d3d_light_enable", {R(7), R(0.49)});
    EXPECT_EQ(g_LightTables.enabled[7], 0.0f);
    EXPECT_FALSE(DeviceEnabled(7));
}

TEST_F(Lights, AnIndexOutsideTheEightIsReportedAndChangesNothing)
{
    // Light 0 is the witness: a bad index that ended up as 0 would overwrite its row, and the 9s
    // of the point cases below differ from all of its values.
    Call("d3d_light_define_point", {R(0), R(1), R(2), R(3), R(4), R(c_white)});
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
    };
    // The indices lie just outside either end, far past any integer, or are no number at all. The
    // last kinds matter because converting them to an integer has no defined result in C++.
    const Case cases[] = {
        {"d3d_light_enable", {R(8), R(1)}},
        {"d3d_light_enable", {R(-1), R(1)}},
        {"d3d_light_enable", {R(1e20), R(1)}},
        {"d3d_light_enable", {R(std::nan("")), R(1)}},
        {"d3d_light_enable", {R(-std::numeric_limits<double>::infinity()), R(1)}},
        {"d3d_light_define_direction", {R(std::numeric_limits<double>::infinity()), R(0), R(0), R(1), R(c_white)}},
        {"d3d_light_define_point", {R(std::nan("")), R(9), R(9), R(9), R(9), R(c_white)}},
        {"d3d_light_define_direction", {R(8), R(0), R(0), R(1), R(c_white)}},
        {"d3d_light_define_point", {R(-1), R(9), R(9), R(9), R(9), R(c_white)}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, or the report of the case before would pass for this one. It also
        // sets RoomRequest back, which the last check of the loop reads.
        ClearErrors();
        EXPECT_EQ(Call(c.name, c.args).Real(), -1) << c.name;
        EXPECT_TRUE(Reported("Light index out of range - must be between 0 and 7 (inclusive)"))
            << c.name << ": " << LastReport();
        EXPECT_NE(RoomRequest, ROOM_REQUEST_ABORT) << c.name << ": the game goes on";
    }
    // Every bad enable call asked for on, so a light found on here would have been reached through
    // a wrong index.
    for (int32_t i = 0; i < MAX_LIGHTS; ++i)
    {
        EXPECT_EQ(g_LightTables.enabled[i], 0.0f) << i;
        EXPECT_FALSE(DeviceEnabled(DWORD(i))) << i;
    }
    EXPECT_EQ(Row(g_LightTables.posRange[0]), (Floats{1, 2, 3, 4}));
}

// One thing changes from step to step and the same square is drawn again, so each colour shows the
// effect of the call just before it.
TEST_F(Lights, ALitShapeTakesItsColourFromTheLights)
{
    EXPECT_EQ(LitCentre(kRed), kRed) << "unlit, the vertex colour is drawn";

    Call("d3d_set_lighting", {R(1)});
    // The ambient colour starts white and would light the square without any lamp, so it is taken
    // away first.
    Call("d3d_light_define_ambient", {R(0)});
    EXPECT_EQ(LitCentre(kRed), 0xFF000000u) << "lit, without lights or ambient, the shape is black";

    // The light travels along +z and the normal points to -z, so it meets the square head on and
    // counts in full.
    Call("d3d_light_define_direction", {R(0), R(0), R(0), R(1), R(c_white)});
    EXPECT_EQ(LitCentre(kRed), 0xFF000000u) << "a light that is not enabled gives nothing";
    Call("d3d_light_enable", {R(0), R(1)});
    EXPECT_EQ(LitCentre(kRed), kRed) << "a white light straight at the shape shows its own colour";

    // The light is defined anew without being enabled again. This step would be black either way,
    // but the red of the next one shows that a definition leaves the switch on.
    Call("d3d_light_define_direction", {R(0), R(0), R(0), R(-1), R(c_white)});
    EXPECT_EQ(LitCentre(kRed), 0xFF000000u) << "a light from behind gives nothing";

    // In the game's order 0x0000FF is red, which the device draws as 0xFFFF0000. The white square
    // gives back only what the light contains.
    Call("d3d_light_define_direction", {R(0), R(0), R(0), R(1), R(0x0000FF)});
    EXPECT_EQ(LitCentre(0xFFFFFFFFu), 0xFFFF0000u) << "a red light on a white shape";

    Call("d3d_light_enable", {R(0), R(0)});
    // With the light off only the ambient part is left. The square drawn is red, yet the result is
    // an even grey, so the vertex colour has no say in it.
    Call("d3d_light_define_ambient", {R(0x404040)});
    EXPECT_EQ(LitCentre(kRed), 0xFF404040u) << "ambient light lights the white material, whatever the vertex colour";
    // The lights and the ambient colour stay defined, but with lighting off they no longer count.
    Call("d3d_set_lighting", {R(0)});
    EXPECT_EQ(LitCentre(kRed), kRed);
}

TEST_F(Lights, APointLightReachesAsFarAsItsRange)
{
    Call("d3d_set_lighting", {R(1)});
    Call("d3d_light_define_ambient", {R(0)});
    // Enabled once, before its definition; the definitions below leave it on, so only the range
    // differs between the three draws.
    Call("d3d_light_enable", {R(2), R(1)});
    // Lighting is worked out at the corners, 20 units aside of the light's foot: far above, every corner sees
    // it almost straight on, about 1000 units away.
    Call("d3d_light_define_point", {R(2), R(80), R(60), R(-1000), R(100000), R(c_white)});
    // 1 / 1.01 of 255 is about 252. The tolerance of 2 leaves room for rounding and for the slight
    // slant at the corners. All three channels are equal, so the low byte will do.
    const uint32_t near = LitCentre(0xFFFFFFFFu);
    EXPECT_NEAR(int(near & 0xFF), 252, 2) << std::hex << near << ": 1 / (1 + 1000 / 100000) of the light";
    Call("d3d_light_define_point", {R(2), R(80), R(60), R(-1000), R(2000), R(c_white)});
    const uint32_t attenuated = LitCentre(0xFFFFFFFFu);
    // 1 / 1.5 of 255 is 170.
    EXPECT_NEAR(int(attenuated & 0xFF), 170, 2) << std::hex << attenuated << ": 1 / (1 + 1000 / 2000) of the light";
    // The attenuation alone would still leave about 121 of 255 at this distance. The black comes
    // from the device's cut-off at the range.
    Call("d3d_light_define_point", {R(2), R(80), R(60), R(-1000), R(900), R(c_white)});
    EXPECT_EQ(LitCentre(0xFFFFFFFFu), 0xFF000000u) << "out of range";
}

// The next game of the restart loop starts on a new device, whose lights are off: the tables that shaders
// receive start as a new process has them, not with the lights, switch and ambient colour of the game before.
TEST_F(Lights, TheNextGamesDeviceAndShaderTablesStartWithoutTheLightsOfTheGameBefore)
{
    // Everything checked below is first moved off its starting value. One directional and one
    // point light are used because each fills a row that the other leaves at 0.
    Call("d3d_set_lighting", {R(1)});
    Call("d3d_light_define_ambient", {R(0x102030)});
    Call("d3d_light_define_direction", {R(2), R(0), R(0), R(1), R(c_white)});
    Call("d3d_light_define_point", {R(5), R(1), R(2), R(3), R(40), R(c_white)});
    Call("d3d_light_enable", {R(2), R(1)});
    Call("d3d_light_enable", {R(5), R(1)});
    // SetUp opened a frame, which is ended before its device goes away.
    Graphics_EndFrame(false);
    Graphics_Shutdown();
    // The device pointer read from here on is that of the new device. Without one the checks below
    // could not run, hence the ASSERT.
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));

    // Starts at 1, so a read that failed could not pass as off.
    DWORD lighting = 1;
    g_pD3DDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 0u);
    EXPECT_EQ(int(g_LightTables.lighting), 0) << "the shaders' switch agrees with the device's";
    EXPECT_EQ(g_LightTables.ambientColour, 0xFFFFFFFFu);
    for (int32_t i = 0; i < MAX_LIGHTS; ++i)
    {
        EXPECT_FALSE(DeviceEnabled(DWORD(i))) << i;
        EXPECT_EQ(g_LightTables.enabled[i], 0.0f) << i;
        EXPECT_EQ(Row(g_LightTables.colour[i]), (Floats{0, 0, 0, 0})) << i;
        EXPECT_EQ(Row(g_LightTables.direction[i]), (Floats{0, 0, 0, 0})) << i;
        EXPECT_EQ(Row(g_LightTables.posRange[i]), (Floats{0, 0, 0, 0})) << i;
    }
}

// The render states set back as a new game has them, lighting off: the switch that shaders receive is off with
// it, while the lights defined and enabled are left to the lights' own end of the game.
TEST_F(Lights, TheLightingSwitchOfTheShadersGoesOffWithTheRenderStatesOfARestartedGame)
{
    Call("d3d_set_lighting", {R(1)});
    Call("d3d_light_define_direction", {R(2), R(0), R(0), R(1), R(c_white)});
    Call("d3d_light_enable", {R(2), R(1)});
    // Reset changes the cached states and FlushAll sends them to the device, which is where the
    // next lines read the switch.
    RenderStateCache::Reset();
    RenderStateCache::FlushAll();
    DWORD lighting = 1;
    g_pD3DDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 0u);
    EXPECT_EQ(int(g_LightTables.lighting), 0);
    EXPECT_EQ(g_LightTables.enabled[2], 1.0f);
    EXPECT_TRUE(DeviceEnabled(2));
    // After the reset the switch has to work again, and the table has to follow it.
    Call("d3d_set_lighting", {R(1)});
    EXPECT_EQ(int(g_LightTables.lighting), 1);
}

// Shapes still waiting in the batch when a light changes are drawn in the light they were drawn in: each light
// operation sends its change to the device after the queued shapes.
TEST_F(Lights, QueuedShapesKeepTheLightsTheyWereDrawnIn)
{
    // Unlike LitCentre, this draws through the batch, where the squares can wait. Each is 20 wide,
    // has no texture and faces the viewer; 0x0000C8 is the red of kRed in the game's order.
    const auto square = [](float x1)
    {
        D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
        const float x2 = x1 + 20, y1 = 40, y2 = 80;
        for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}})
            D3D_VertexNormalColour(x, y, 0, 0, 0, -1, 0x0000C8, 1);
        D3D_PrimitiveEnd();
    };
    // Cleared once, for all five squares. They start 30 apart, so a gap of 10 lies between them
    // and each can be read by itself.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Call("d3d_set_lighting", {R(1)});
    Call("d3d_light_define_ambient", {R(0)});
    Call("d3d_light_define_direction", {R(0), R(0), R(0), R(1), R(c_white)});
    Call("d3d_light_enable", {R(0), R(1)});
    // Nothing here flushes or reads pixels between the squares, so keeping them in order is up to
    // the light calls. If a change overtook the queue, earlier squares would show a later light;
    // drawn all at the end, the five would be the same grey.
    square(10);
    Call("d3d_light_define_direction", {R(0), R(0), R(0), R(-1), R(c_white)});
    square(40);
    Call("d3d_light_define_direction", {R(0), R(0), R(0), R(1), R(c_white)});
    square(70);
    // The ambient colour is still 0 here, so without its light the fourth square is black.
    Call("d3d_light_enable", {R(0), R(0)});
    square(100);
    Call("d3d_light_define_ambient", {R(0x404040)});
    square(130);
    const std::vector<uint32_t> p = Pixels();
    ASSERT_FALSE(p.empty());
    // A colour given with the vertex keeps the lowest bit of its word set.
    const uint32_t ownRed = kRed | 1;
    // The pixels read are the middles of the squares: 10 to 30 gives 20, 40 to 60 gives 50, and so
    // on.
    EXPECT_EQ(Pixel(p, 20, 60), ownRed) << "lit from the front";
    EXPECT_EQ(Pixel(p, 50, 60), 0xFF000000u) << "lit from behind";
    EXPECT_EQ(Pixel(p, 80, 60), ownRed) << "lit from the front again";
    EXPECT_EQ(Pixel(p, 110, 60), 0xFF000000u) << "the light switched off";
    EXPECT_EQ(Pixel(p, 140, 60), 0xFF404040u) << "the ambient light";
}
