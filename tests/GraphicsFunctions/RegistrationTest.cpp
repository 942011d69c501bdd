// The registration order fixes the ids that compiled game code calls: every name, its descriptive argument
// count and its flag, in the order of the groups, with the skeleton group at its place.
#include "tests/GraphicsFunctions/GraphicsCall.h"

#include <cstring>
#include <string>

namespace
{

// One row of the expected table. A row holds no id: its place in the array is its offset from the
// first drawing id, so the fourth row of kHead, display_get_frequency, must sit at FirstId() + 3.
// Adding, removing or moving a row therefore changes the id expected of every row after it.
struct Expected
{
    const char* name;
    // Checked against the count stored in the table, not against what a call must pass:
    // GraphicsCall::Call hands over as many arguments as it is given and never looks at this
    // number. background_get_uvs is listed with 2 here, yet the sprite tests call it with one.
    int32_t args;
    // Compared as a bare number, 0 or 1 in these rows. It can't be inferred from the group a name
    // belongs to: display_set_size has 1 while display_mouse_set, in the same group, has 0.
    int32_t flag;
};

// Before the skeleton group.
const Expected kHead[] = {
    // Display.
    {"display_get_width", 0, 0}, {"display_get_height", 0, 0}, {"display_get_colordepth", 0, 0},
    {"display_get_frequency", 0, 0}, {"display_get_orientation", 0, 0}, {"display_set_size", 2, 1},
    {"display_set_colordepth", 1, 1}, {"display_set_frequency", 1, 1}, {"display_set_all", 4, 1},
    {"display_test_all", 4, 1}, {"display_reset", 1, 1}, {"display_mouse_get_x", 0, 0},
    {"display_mouse_get_y", 0, 0}, {"display_mouse_set", 2, 0}, {"draw_enable_drawevent", 1, 0},
    {"display_get_windows_vertex_buffer_method", 0, 0}, {"display_set_windows_vertex_buffer_method", 1, 0},
    {"display_get_windows_alternate_sync", 0, 0}, {"display_set_windows_alternate_sync", 1, 0},
    // Window.
    {"window_set_visible", 1, 0}, {"window_get_visible", 0, 0}, {"window_set_fullscreen", 1, 0},
    {"window_get_fullscreen", 0, 0}, {"window_set_showborder", 1, 0}, {"window_set_showicons", 1, 0},
    {"window_set_stayontop", 1, 0}, {"window_set_sizeable", 1, 0}, {"window_get_showborder", 0, 0},
    {"window_get_showicons", 0, 0}, {"window_get_stayontop", 0, 0}, {"window_get_sizeable", 0, 0},
    {"window_set_caption", 1, 0}, {"window_get_caption", 0, 0}, {"window_set_cursor", 1, 0},
    {"window_get_cursor", 0, 0}, {"window_set_color", 1, 0}, {"window_set_colour", 1, 0},
    {"window_get_color", 0, 0}, {"window_get_colour", 0, 0}, {"window_set_min_width", 1, 0},
    {"window_set_max_width", 1, 0}, {"window_set_min_height", 1, 0}, {"window_set_max_height", 1, 0},
    {"window_set_position", 2, 0}, {"window_set_size", 2, 0}, {"window_set_rectangle", 4, 0},
    {"window_center", 0, 0}, {"window_default", 0, 0}, {"window_get_x", 0, 0}, {"window_get_y", 0, 0},
    {"window_get_width", 0, 0}, {"window_get_height", 0, 0}, {"window_get_visible_rects", 4, 0},
    {"window_mouse_get_x", 0, 0}, {"window_mouse_get_y", 0, 0}, {"window_mouse_set", 2, 0},
    {"window_view_mouse_get_x", 1, 0}, {"window_view_mouse_get_y", 1, 0}, {"window_view_mouse_set", 3, 0},
    {"window_views_mouse_get_x", 0, 0}, {"window_views_mouse_get_y", 0, 0}, {"window_views_mouse_set", 2, 0},
    // Screen capture and pixel reads.
    {"screen_save", 1, 0}, {"screen_save_part", 5, 0}, {"draw_getpixel_ext", 2, 0}, {"draw_getpixel", 2, 0},
    // Colour.
    {"draw_set_color", 1, 0}, {"draw_set_colour", 1, 0}, {"draw_set_alpha", 1, 0}, {"draw_get_color", 0, 0},
    {"draw_get_colour", 0, 0}, {"draw_get_alpha", 0, 0}, {"make_color", 3, 0}, {"make_colour", 3, 0},
    {"make_color_rgb", 3, 0}, {"make_colour_rgb", 3, 0}, {"make_color_hsv", 3, 0}, {"make_colour_hsv", 3, 0},
    {"color_get_red", 1, 0}, {"colour_get_red", 1, 0}, {"color_get_green", 1, 0}, {"colour_get_green", 1, 0},
    {"color_get_blue", 1, 0}, {"colour_get_blue", 1, 0}, {"color_get_hue", 1, 0}, {"colour_get_hue", 1, 0},
    {"color_get_saturation", 1, 0}, {"colour_get_saturation", 1, 0}, {"color_get_value", 1, 0},
    {"colour_get_value", 1, 0}, {"merge_color", 3, 0}, {"merge_colour", 3, 0},
    // Blend and alpha test, clear.
    {"draw_set_blend_mode", 1, 1}, {"draw_set_blend_mode_ext", 2, 1}, {"draw_set_color_write_enable", 4, 1},
    {"draw_set_colour_write_enable", 4, 1}, {"draw_set_alpha_test", 1, 0}, {"draw_get_alpha_test", 0, 0},
    {"draw_set_alpha_test_ref_value", 1, 0}, {"draw_get_alpha_test_ref_value", 0, 0}, {"draw_clear", 1, 0},
    {"draw_clear_alpha", 2, 0},
    // Shapes, then their colour forms.
    {"draw_point", 2, 0}, {"draw_line", 4, 0}, {"draw_line_width", 5, 0}, {"draw_rectangle", 5, 0},
    {"draw_roundrect", 5, 0}, {"draw_roundrect_ext", 5, 0}, {"draw_triangle", 7, 0}, {"draw_circle", 4, 0},
    {"draw_ellipse", 5, 0}, {"draw_arrow", 5, 0}, {"draw_button", 5, 0}, {"draw_healthbar", 11, 0},
    {"draw_path", 4, 0}, {"draw_set_circle_precision", 1, 1}, {"draw_point_color", 3, 1},
    {"draw_point_colour", 3, 1}, {"draw_line_color", 6, 1}, {"draw_line_colour", 6, 1},
    {"draw_line_width_color", 7, 1}, {"draw_line_width_colour", 7, 1}, {"draw_rectangle_color", 9, 1},
    {"draw_rectangle_colour", 9, 1}, {"draw_roundrect_color", 7, 1}, {"draw_roundrect_colour", 7, 1},
    {"draw_roundrect_color_ext", 7, 1}, {"draw_roundrect_colour_ext", 7, 1}, {"draw_triangle_color", 10, 1},
    {"draw_triangle_colour", 10, 1}, {"draw_circle_color", 6, 1}, {"draw_circle_colour", 6, 1},
    {"draw_ellipse_color", 7, 1}, {"draw_ellipse_colour", 7, 1},
    // User primitives.
    {"draw_primitive_begin", 1, 1}, {"draw_primitive_begin_texture", 2, 1}, {"draw_primitive_end", 0, 1},
    {"draw_vertex", 2, 1}, {"draw_vertex_color", 4, 1}, {"draw_vertex_colour", 4, 1},
    {"draw_vertex_texture", 4, 1}, {"draw_vertex_texture_color", 6, 1}, {"draw_vertex_texture_colour", 6, 1},
    // Textures.
    {"sprite_get_texture", 2, 1}, {"sprite_get_uvs", 2, 1}, {"background_get_texture", 1, 1},
    {"background_get_uvs", 2, 1}, {"font_get_texture", 1, 1}, {"font_get_uvs", 2, 1}, {"texture_exists", 1, 1},
    {"texture_get_width", 1, 1}, {"texture_get_height", 1, 1}, {"texture_set_interpolation", 1, 1},
    {"texture_set_interpolation_ext", 2, 1}, {"texture_set_blending", 1, 1}, {"texture_set_repeat", 1, 1},
    {"texture_set_repeat_ext", 2, 1}, {"texture_preload", 1, 1}, {"texture_set_priority", 2, 1},
    // Fonts and text.
    {"draw_set_font", 1, 0}, {"draw_set_halign", 1, 0}, {"draw_set_valign", 1, 0}, {"string_width", 1, 0},
    {"string_height", 1, 0}, {"string_width_ext", 3, 0}, {"string_height_ext", 3, 0}, {"draw_text", 3, 0},
    {"draw_text_ext", 5, 0}, {"draw_text_transformed", 6, 1}, {"draw_text_ext_transformed", 8, 1},
    {"draw_text_color", 8, 1}, {"draw_text_colour", 8, 1}, {"draw_text_ext_color", 10, 1},
    {"draw_text_ext_colour", 10, 1}, {"draw_text_transformed_color", 11, 1},
    {"draw_text_transformed_colour", 11, 1}, {"draw_text_ext_transformed_color", 13, 1},
    {"draw_text_ext_transformed_colour", 13, 1},
    // draw_self and sprites.
    {"draw_self", 0, 0}, {"draw_sprite", 4, 0}, {"draw_sprite_ext", 9, 1}, {"draw_sprite_pos", 11, 0},
    {"draw_sprite_part", 8, 0}, {"draw_sprite_part_ext", 12, 1}, {"draw_sprite_general", 16, 1},
    {"draw_sprite_stretched", 6, 0}, {"draw_sprite_stretched_ext", 8, 1}, {"draw_sprite_tiled", 4, 0},
    {"draw_sprite_tiled_ext", 8, 1},
    // Backgrounds.
    {"draw_background", 3, 0}, {"draw_background_ext", 8, 1}, {"draw_background_part", 7, 0},
    {"draw_background_part_ext", 11, 1}, {"draw_background_general", 15, 1}, {"draw_background_stretched", 5, 0},
    {"draw_background_stretched_ext", 7, 1}, {"draw_background_tiled", 3, 0}, {"draw_background_tiled_ext", 7, 1},
    {"shader_enable_corner_id", 1, 1},
    // Tiles.
    {"tile_add", 8, 0}, {"tile_delete", 1, 0}, {"tile_exists", 1, 0}, {"tile_get_x", 1, 0}, {"tile_get_y", 1, 0},
    {"tile_get_left", 1, 0}, {"tile_get_top", 1, 0}, {"tile_get_width", 1, 0}, {"tile_get_height", 1, 0},
    {"tile_get_depth", 1, 0}, {"tile_get_visible", 1, 0}, {"tile_get_xscale", 1, 0}, {"tile_get_yscale", 1, 0},
    {"tile_get_blend", 1, 0}, {"tile_get_alpha", 1, 0}, {"tile_get_background", 1, 0},
    {"tile_set_position", 3, 0}, {"tile_set_visible", 2, 0}, {"tile_set_background", 2, 0},
    {"tile_set_region", 5, 0}, {"tile_set_depth", 2, 0}, {"tile_set_scale", 3, 0}, {"tile_set_blend", 2, 1},
    {"tile_set_alpha", 2, 0}, {"tile_get_count", 0, 0}, {"tile_get_id", 1, 0}, {"tile_get_ids", 0, 0},
    {"tile_get_ids_at_depth", 1, 0}, {"tile_layer_hide", 1, 0}, {"tile_layer_show", 1, 0},
    {"tile_layer_delete", 1, 0}, {"tile_layer_shift", 3, 0}, {"tile_layer_find", 3, 0},
    {"tile_layer_delete_at", 3, 0}, {"tile_layer_depth", 2, 0},
    // Surfaces.
    {"surface_create", 2, 1}, {"surface_create_ext", 3, 1}, {"surface_resize", 3, 1}, {"surface_exists", 1, 1},
    {"surface_free", 1, 1}, {"surface_get_width", 1, 1}, {"surface_get_height", 1, 1},
    {"surface_get_texture", 1, 1}, {"surface_set_target", 1, 1}, {"surface_set_target_ext", 2, 1},
    {"surface_reset_target", 0, 1}, {"draw_surface", 3, 1}, {"draw_surface_ext", 8, 1},
    {"draw_surface_part", 7, 1}, {"draw_surface_part_ext", 11, 1}, {"draw_surface_general", 15, 1},
    {"draw_surface_stretched", 5, 1}, {"draw_surface_stretched_ext", 7, 1}, {"draw_surface_tiled", 3, 1},
    {"draw_surface_tiled_ext", 7, 1}, {"surface_save", 2, 1}, {"surface_save_part", 6, 1},
    {"surface_getpixel_ext", 3, 1}, {"surface_getpixel", 3, 1}, {"surface_copy", 4, 1},
    {"surface_copy_part", 8, 1},
};

// After the skeleton group, last of all.
const Expected kTail[] = {
    {"draw_enable_swf_aa", 1, 1},
    {"draw_set_swf_aa_level", 1, 1},
    {"draw_get_swf_aa_level", 0, 1},
};

// Decides by prefix alone whether a table entry belongs to the group that the order test steps
// over. The first name of kTail must not match, or the skipping loop would swallow it:
// draw_enable_swf_aa parts from draw_skeleton at its sixth character.
bool IsSkeletonName(const char* name)
{
    // The lengths 9 and 13 are those of the two prefixes without their terminators, and must
    // change together with the text. The second prefix has no trailing underscore, so the bare
    // name draw_skeleton matches as well as longer ones. A name shorter than its prefix simply
    // compares unequal, since strncmp stops at the terminator.
    return std::strncmp(name, "skeleton_", 9) == 0 || std::strncmp(name, "draw_skeleton", 13) == 0;
}

} // namespace

// Walks the table once with a single running id: through kHead row by row, over the skeleton
// names, through kTail, and then expects to stand exactly at the end. Because the id is carried
// from one stage to the next, a name added or lost anywhere shows up as a mismatch at that point.
TEST(GraphicsRegistration, EveryNameComesInTheOrderThatFixesItsIdWithItsCountAndFlag)
{
    // This call must come before g_FunctionCount is read below, as its first use in the process is
    // what registers the drawing built-ins. The result is the count from before that registration,
    // so the walk also holds when other groups already occupy the start of the table.
    int32_t id = GraphicsCall::FirstId();
    for (const Expected& e : kHead)
    {
        // Fatal, because the next line indexes the table with this id and must not go beyond the
        // registered entries.
        ASSERT_LT(id, g_FunctionCount) << "the table ends before " << e.name;
        const BuiltinFunctionEntry& entry = g_pFunctions[id];
        // Compares the text of the names, not their pointers. It is fatal because one inserted or
        // missing name shifts all that follow, and going on would bury the first wrong id under a
        // failure for each later row.
        ASSERT_STREQ(entry.m_Name, e.name) << "at id " << id;
        // A wrong count or flag leaves the order intact, so these checks are not fatal and one run
        // can list every such row.
        EXPECT_EQ(entry.m_ArgumentCount, e.args) << e.name;
        EXPECT_EQ(entry.m_Flag, e.flag) << e.name;
        ++id;
    }
    // Steps over the skeleton names without checking their number, order, counts or flags; a group
    // of none passes too. A foreign name among them ends the loop early, and the first row of
    // kTail then fails at that id. The bound is tested first so that the name of an entry past the
    // end is never read.
    while (id < g_FunctionCount && IsSkeletonName(g_pFunctions[id].m_Name))
        ++id;
    // Continues from wherever the skeleton names ended, so the ids of these rows depend on how
    // many there were.
    for (const Expected& e : kTail)
    {
        // Also catches a table that ends with the skeleton names, where the loop above stopped at
        // the count.
        ASSERT_LT(id, g_FunctionCount) << "the table ends before " << e.name;
        const BuiltinFunctionEntry& entry = g_pFunctions[id];
        ASSERT_STREQ(entry.m_Name, e.name) << "at id " << id;
        EXPECT_EQ(entry.m_ArgumentCount, e.args) << e.name;
        EXPECT_EQ(entry.m_Flag, e.flag) << e.name;
        ++id;
    }
    // The loops prove only that the expected names are present; this proves that nothing follows
    // them. The count is that of the whole table, so a group registered after the drawing
    // built-ins before this point would fail here too.
    EXPECT_EQ(id, g_FunctionCount) << "names after the vector anti-alias group";
}

// Each spelling has an entry and an id of its own, so sameness is judged by the function pointer
// the two entries hold. The pairs are a selection, not every name with two spellings.
TEST(GraphicsRegistration, BothSpellingsOfANameAreOneFunction)
{
    // The two make_color rows cross the spelling with the _rgb suffix, so a name with the suffix
    // must share its function with one without it. The roundrect row covers a spelling in the
    // middle of a name.
    const std::pair<const char*, const char*> pairs[] = {
        {"draw_set_color", "draw_set_colour"},       {"make_color", "make_colour_rgb"},
        {"make_color_rgb", "make_colour"},           {"merge_color", "merge_colour"},
        {"window_get_color", "window_get_colour"},   {"draw_text_ext_transformed_color", "draw_text_ext_transformed_colour"},
        {"draw_roundrect_color_ext", "draw_roundrect_colour_ext"},
    };
    for (const auto& [a, b] : pairs)
    {
        // Find registers the built-ins if no earlier test has, so this test can run alone. It
        // searches from the first drawing id and gives -1 for an unknown name.
        const int32_t ia = GraphicsCall::Find(a), ib = GraphicsCall::Find(b);
        // Fatal, since -1 would otherwise index the entry before the table in the comparison
        // below.
        ASSERT_GE(ia, 0) << a;
        ASSERT_GE(ib, 0) << b;
        EXPECT_EQ(g_pFunctions[ia].m_pFunction, g_pFunctions[ib].m_pFunction) << a << " and " << b;
    }
}
