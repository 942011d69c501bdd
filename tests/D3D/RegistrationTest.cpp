// Every 3D, light and model built-in is registered under its name, and the model built-ins find their files
// in the save area first, then beside the game.
#include "tests/D3D/D3DFixture.h"

#include "tests/fixtures/SaveArea.h"

#include <set>
#include <string>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{
class D3DBuiltins : public GraphicsCall::ErrorLog
{
protected:
    void SetUp() override
    {
        ErrorLog::SetUp();
        D3DFixture_Register();
    }
};
} // namespace

TEST_F(D3DBuiltins, AllNamesAreRegistered)
{
    const char* const names[] = {
        "d3d_start",
        "d3d_end",
        "d3d_set_perspective",
        "d3d_set_hidden",
        "d3d_set_depth",
        "d3d_set_lighting",
        "d3d_set_shading",
        "d3d_set_fog",
        "d3d_set_culling",
        "d3d_set_zwriteenable",
        "draw_enable_alphablend",
        "Zuvo_EnableAlphaBlend",
        "draw_flush",
        "draw_texture_flush",
        "d3d_primitive_begin",
        "d3d_primitive_begin_texture",
        "d3d_primitive_end",
        "d3d_vertex",
        "d3d_vertex_colour",
        "d3d_vertex_color",
        "d3d_vertex_texture",
        "d3d_vertex_texture_colour",
        "d3d_vertex_texture_color",
        "d3d_vertex_normal",
        "d3d_vertex_normal_colour",
        "d3d_vertex_normal_color",
        "d3d_vertex_normal_texture",
        "d3d_vertex_normal_texture_colour",
        "d3d_vertex_normal_texture_color",
        "d3d_draw_block",
        "d3d_draw_cylinder",
        "d3d_draw_cone",
        "d3d_draw_ellipsoid",
        "d3d_draw_wall",
        "d3d_draw_floor",
        "d3d_set_projection",
        "d3d_set_projection_ext",
        "d3d_set_projection_ortho",
        "d3d_set_projection_perspective",
        "d3d_transform_set_identity",
        "d3d_transform_set_translation",
        "d3d_transform_set_scaling",
        "d3d_transform_set_rotation_x",
        "d3d_transform_set_rotation_y",
        "d3d_transform_set_rotation_z",
        "d3d_transform_set_rotation_axis",
        "d3d_transform_add_translation",
        "d3d_transform_add_scaling",
        "d3d_transform_add_rotation_x",
        "d3d_transform_add_rotation_y",
        "d3d_transform_add_rotation_z",
        "d3d_transform_add_rotation_axis",
        "d3d_transform_stack_clear",
        "d3d_transform_stack_empty",
        "d3d_transform_stack_push",
        "d3d_transform_stack_pop",
        "d3d_transform_stack_top",
        "d3d_transform_stack_discard",
        "matrix_get",
        "matrix_set",
        "matrix_build",
        "matrix_multiply",
        "d3d_transform_vertex",
        "frustum_build",
        "frustum_test_sphere",
        "d3d_light_define_ambient",
        "d3d_light_define_direction",
        "d3d_light_define_point",
        "d3d_light_enable",
        "d3d_model_create",
        "d3d_model_destroy",
        "d3d_model_clear",
        "d3d_model_save",
        "d3d_model_load",
        "d3d_model_draw",
        "d3d_model_primitive_begin",
        "d3d_model_primitive_end",
        "d3d_model_vertex",
        "d3d_model_vertex_colour",
        "d3d_model_vertex_color",
        "d3d_model_vertex_texture",
        "d3d_model_vertex_texture_colour",
        "d3d_model_vertex_texture_color",
        "d3d_model_vertex_normal",
        "d3d_model_vertex_normal_colour",
        "d3d_model_vertex_normal_color",
        "d3d_model_vertex_normal_texture",
        "d3d_model_vertex_normal_texture_colour",
        "d3d_model_vertex_normal_texture_color",
        "d3d_model_block",
        "d3d_model_cylinder",
        "d3d_model_cone",
        "d3d_model_ellipsoid",
        "d3d_model_wall",
        "d3d_model_floor",
    };
    std::set<std::string> distinct;
    for (const char* name : names)
    {
        EXPECT_GE(GraphicsCall::Find(name), 0) << name;
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), 95u);
}

TEST_F(D3DBuiltins, ModelLoadLooksInTheSaveAreaThenBesideTheGame)
{
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "saved.d3d", "100\n0\n");
    Fixture::CSaveArea::Write(area.game + "shipped.d3d", "100\n0\n");
    struct Case
    {
        const char* file;
        double expected;
    };
    for (const Case& c : {Case{"saved.d3d", 1}, Case{"shipped.d3d", 1}, Case{"missing.d3d", 0}})
    {
        const Str name(c.file);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("d3d_model_load", {R(0), name}).Real(), c.expected) << c.file;
        const std::string console = testing::internal::GetCapturedStdout();
        const bool missing = c.expected == 0;
        EXPECT_EQ(console.find(std::string("d3d_model_load - unable to find file ") + c.file) != std::string::npos,
                  missing)
            << c.file << ": " << console;
    }
    EXPECT_TRUE(Reported(""));
}

TEST_F(D3DBuiltins, ModelFilesNeedAnIndexAndAName)
{
    Fixture::CSaveArea area;
    const Str name("model.d3d");
    const Str index("0");
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
    };
    const Case cases[] = {
        {"d3d_model_load", {index, name}}, {"d3d_model_load", {R(0), R(1)}}, {"d3d_model_load", {R(0)}},
        {"d3d_model_save", {index, name}}, {"d3d_model_save", {R(0), R(1)}}, {"d3d_model_save", {R(0), name}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.builtin, c.args).Real(), -1) << c.builtin;
    EXPECT_TRUE(Reported(""));
}
