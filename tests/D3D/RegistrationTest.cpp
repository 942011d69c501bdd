// Every 3D, light and model built-in is registered under its name with its argument count, and the model
// built-ins find their files in the save area first, then beside the game.
#include "tests/D3D/D3DFixture.h"

#include "tests/fixtures/SaveArea.h"

#include <set>
#include <string>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{
// The fixture registers the built-ins on top of the error log it inherits, so each test starts
// with them in the function table. The tests then work from the names: one finds a name's index
// and reads its table entry, the others run a built-in through Call and compare the number it
// answers. The two file tests hold a save area while they run, and between them they pin the
// answers of model loading: 1 for a file found, 0 for a file not found, -1 for arguments it cannot
// use.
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

TEST_F(D3DBuiltins, AllNamesAreRegisteredWithTheirArgumentCounts)
{
    struct Entry
    {
        const char* name;
        int32_t arguments;
    };
    // The tables for drawing and for models run in step, which helps when adding a row. A model
    // vertex call takes one argument more than its d3d_vertex counterpart (3 and 4, 10 and 11),
    // while the shapes take as many in both forms, such as 11 for either cylinder. Both spellings,
    // colour and color, need a row of their own, because each is looked up as a separate name.
    const Entry entries[] = {
        {"d3d_start", 0},
        {"d3d_end", 0},
        {"d3d_set_perspective", 1},
        {"d3d_set_hidden", 1},
        {"d3d_set_depth", 1},
        {"d3d_set_lighting", 1},
        {"d3d_set_shading", 1},
        {"d3d_set_fog", 4},
        {"d3d_set_culling", 1},
        {"d3d_set_zwriteenable", 1},
        {"draw_enable_alphablend", 1},
        {"Zuvo_EnableAlphaBlend", 1},
        {"draw_flush", 0},
        {"draw_texture_flush", 0},
        {"d3d_primitive_begin", 1},
        {"d3d_primitive_begin_texture", 2},
        {"d3d_primitive_end", 0},
        {"d3d_vertex", 3},
        {"d3d_vertex_colour", 5},
        {"d3d_vertex_color", 5},
        {"d3d_vertex_texture", 5},
        {"d3d_vertex_texture_colour", 7},
        {"d3d_vertex_texture_color", 7},
        {"d3d_vertex_normal", 6},
        {"d3d_vertex_normal_colour", 8},
        {"d3d_vertex_normal_color", 8},
        {"d3d_vertex_normal_texture", 8},
        {"d3d_vertex_normal_texture_colour", 10},
        {"d3d_vertex_normal_texture_color", 10},
        {"d3d_draw_block", 9},
        {"d3d_draw_cylinder", 11},
        {"d3d_draw_cone", 11},
        {"d3d_draw_ellipsoid", 10},
        {"d3d_draw_wall", 9},
        {"d3d_draw_floor", 9},
        {"d3d_set_projection", 9},
        {"d3d_set_projection_ext", 13},
        {"d3d_set_projection_ortho", 5},
        {"d3d_set_projection_perspective", 5},
        {"d3d_transform_set_identity", 0},
        {"d3d_transform_set_translation", 3},
        {"d3d_transform_set_scaling", 3},
        {"d3d_transform_set_rotation_x", 1},
        {"d3d_transform_set_rotation_y", 1},
        {"d3d_transform_set_rotation_z", 1},
        {"d3d_transform_set_rotation_axis", 4},
        {"d3d_transform_add_translation", 3},
        {"d3d_transform_add_scaling", 3},
        {"d3d_transform_add_rotation_x", 1},
        {"d3d_transform_add_rotation_y", 1},
        {"d3d_transform_add_rotation_z", 1},
        {"d3d_transform_add_rotation_axis", 4},
        {"d3d_transform_stack_clear", 0},
        {"d3d_transform_stack_empty", 0},
        {"d3d_transform_stack_push", 0},
        {"d3d_transform_stack_pop", 0},
        {"d3d_transform_stack_top", 0},
        {"d3d_transform_stack_discard", 0},
        {"matrix_get", 1},
        {"matrix_set", 2},
        {"matrix_build", 9},
        {"matrix_multiply", 2},
        {"d3d_transform_vertex", 3},
        {"frustum_build", 0},
        {"frustum_test_sphere", 4},
        {"d3d_light_define_ambient", 1},
        {"d3d_light_define_direction", 5},
        {"d3d_light_define_point", 6},
        {"d3d_light_enable", 2},
        {"d3d_model_create", 0},
        {"d3d_model_destroy", 1},
        {"d3d_model_clear", 1},
        {"d3d_model_save", 2},
        {"d3d_model_load", 2},
        {"d3d_model_draw", 5},
        {"d3d_model_primitive_begin", 2},
        {"d3d_model_primitive_end", 1},
        {"d3d_model_vertex", 4},
        {"d3d_model_vertex_colour", 6},
        {"d3d_model_vertex_color", 6},
        {"d3d_model_vertex_texture", 6},
        {"d3d_model_vertex_texture_colour", 8},
        {"d3d_model_vertex_texture_color", 8},
        {"d3d_model_vertex_normal", 7},
        {"d3d_model_vertex_normal_colour", 9},
        {"d3d_model_vertex_normal_color", 9},
        {"d3d_model_vertex_normal_texture", 9},
        {"d3d_model_vertex_normal_texture_colour", 11},
        {"d3d_model_vertex_normal_texture_color", 11},
        {"d3d_model_block", 9},
        {"d3d_model_cylinder", 11},
        {"d3d_model_cone", 11},
        {"d3d_model_ellipsoid", 10},
        {"d3d_model_wall", 9},
        {"d3d_model_floor", 9},
    };
    // Collects the names that were found, so that a row entered twice counts once.
    std::set<std::string> distinct;
    for (const Entry& e : entries)
    {
        const int32_t id = GraphicsCall::Find(e.name);
        // This has to stop the test and not just note a failure: the id indexes the function table
        // on the next line, and a negative one would read before its start.
        ASSERT_GE(id, 0) << e.name;
        EXPECT_EQ(g_pFunctions[id].m_ArgumentCount, e.arguments) << e.name;
        distinct.insert(e.name);
    }
    // A row repeated by mistake in place of another leaves 94 names here and fails, though every
    // lookup passed. A row added or removed must change this number as well.
    EXPECT_EQ(distinct.size(), 95u);
}

TEST_F(D3DBuiltins, ModelLoadLooksInTheSaveAreaThenBesideTheGame)
{
    Fixture::CSaveArea area;
    // Each file is written to one folder only, so a successful load proves that this very folder
    // was searched.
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
        // The capture has to start before the call and be collected within the same round, since
        // googletest allows one capture of stdout at a time.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("d3d_model_load", {R(0), name}).Real(), c.expected) << c.file;
        const std::string console = testing::internal::GetCapturedStdout();
        // The expected answer also decides about the console: the message must appear for the file
        // that is nowhere and must stay away for the two that are found.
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
    // Digits held in a string: as an index they are refused, not converted to the number 0.
    const Str index("0");
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
    };
    // The cases put a string where the index belongs, a number where the name belongs, or leave
    // the name out. The last one differs: both arguments are of the right kind, but nothing in
    // this test has created a model for index 0 to save.
    const Case cases[] = {
        {"d3d_model_load", {index, name}}, {"d3d_model_load", {R(0), R(1)}}, {"d3d_model_load", {R(0)}},
        {"d3d_model_save", {index, name}}, {"d3d_model_save", {R(0), R(1)}}, {"d3d_model_save", {R(0), name}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.builtin, c.args).Real(), -1) << c.builtin;
    EXPECT_TRUE(Reported(""));
}
