// Draw colour and alpha, colour arithmetic, blend and alpha-test state, clears, shapes, user primitives and
// pixel reads.
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Base/Checked.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

#include <cmath>

using namespace GraphicsArgs;

namespace
{

// The centre and edge colours of the filled shapes reach the device with the current draw alpha.
uint32_t DeviceColour(uint32_t colour)
{
    // The alpha byte is read at each call, so a change of the draw alpha affects shapes drawn
    // after it and none drawn before.
    return Colour_ToARGB(colour, Draw_GetAlphaByte());
}

// The names result, self, argumentCount and arguments in these bodies come from the macro, not
// from a visible parameter list. Args wraps the last two, and each getter takes the zero-based
// position of a script argument and converts it to the type the draw layer wants.
GRAPHICS_BUILTIN(F_DrawSetColour)
{
    Args a{argumentCount, arguments};
    Draw_SetColour(a.Colour(0));
}

GRAPHICS_BUILTIN(F_DrawSetAlpha)
{
    // The alpha is handed on as given; no range is imposed at this level.
    Args a{argumentCount, arguments};
    Draw_SetAlpha(a.Float(0));
}

// The mask drops the top byte, so a script gets back a 24-bit colour whatever the stored value
// holds there: 0xFF0000FF reads as 255.
GRAPHICS_BUILTIN(F_DrawGetColour) { ZVSetReal(result, Draw_GetColour() & 0xFFFFFFu); }
GRAPHICS_BUILTIN(F_DrawGetAlpha) { ZVSetReal(result, Draw_GetAlpha()); }

// The components are taken as plain integers, not bytes, so a value outside 0 to 255 reaches
// Colour_MakeRGB unchanged and carries over there.
GRAPHICS_BUILTIN(F_MakeColourRGB)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Colour_MakeRGB(a.Int(0), a.Int(1), a.Int(2)));
}

GRAPHICS_BUILTIN(F_MakeColourHSV)
{
    Args a{argumentCount, arguments};
    uint8_t hsv[3];
    // The three arguments are first packed into bytes, because the conversion after it works on
    // byte components; hsv is written by this call and has no contents before it.
    Colour_PackHSV(a.Colour(0), a.Colour(1), a.Colour(2), hsv);
    ZVSetReal(result, Colour_MakeHSV(hsv[0], hsv[1], hsv[2]));
}

// The component getters keep the sign of a negative colour, as signed 32-bit division and remainder do.
GRAPHICS_BUILTIN(F_ColourGetRed)
{
    Args a{argumentCount, arguments};
    // Red is the lowest byte: 0x00FF8040 gives 64. For -1 the remainder is -1, not 255, so a mask
    // with 0xFF would change the result for negative colours.
    ZVSetReal(result, a.Int(0) % 256);
}

GRAPHICS_BUILTIN(F_ColourGetGreen)
{
    Args a{argumentCount, arguments};
    // Division rounds towards zero, so it is not the same as a right shift for negative colours:
    // -1 / 256 is 0 and the green of -1 is 0. For 0x00FF8040 the result is 0x80, or 128.
    ZVSetReal(result, (a.Int(0) / 256) % 256);
}

GRAPHICS_BUILTIN(F_ColourGetBlue)
{
    Args a{argumentCount, arguments};
    // The remainder cuts off whatever lies above the third byte: 0xFF8040 gives 255, and
    // 0x01FF8040 gives 255 as well.
    ZVSetReal(result, (a.Int(0) / 65536) % 256);
}

// Shared by the three getters below. It converts the whole colour and picks one byte, so asking
// for all three converts the same colour three times. The component must be 0, 1 or 2, as it
// indexes the array directly.
uint8_t HSVComponent(const Args& a, int32_t component)
{
    uint8_t hsv[3];
    Colour_GetHSV(a.Colour(0), hsv);
    return hsv[component];
}

// The position follows the order in which Colour_GetHSV fills its array: 0 for hue, 1 for
// saturation, 2 for value.
GRAPHICS_BUILTIN(F_ColourGetHue) { ZVSetReal(result, HSVComponent({argumentCount, arguments}, 0)); }
GRAPHICS_BUILTIN(F_ColourGetSaturation) { ZVSetReal(result, HSVComponent({argumentCount, arguments}, 1)); }
GRAPHICS_BUILTIN(F_ColourGetValue) { ZVSetReal(result, HSVComponent({argumentCount, arguments}, 2)); }

GRAPHICS_BUILTIN(F_MergeColour)
{
    Args a{argumentCount, arguments};
    // The amount is read as a Real rather than a Float, so it reaches the merge without being
    // narrowed to single precision first.
    ZVSetReal(result, Colour_Merge(a.Colour(0), a.Colour(1), a.Real(2)));
}

GRAPHICS_BUILTIN(F_DrawSetBlendMode)
{
    Args a{argumentCount, arguments};
    // Goes through Draw_SetBlendMode below, the entry that C++ callers can use too, so both take
    // the same route.
    Draw_SetBlendMode(a.Whole(0));
}

GRAPHICS_BUILTIN(F_DrawSetBlendModeExt)
{
    Args a{argumentCount, arguments};
    // The two factors go straight to the graphics state, past Draw_SetBlendMode, which takes a
    // single mode.
    Graphics_SetBlendModeExt(a.Whole(0), a.Whole(1));
}

GRAPHICS_BUILTIN(F_DrawSetColourWriteEnable)
{
    Args a{argumentCount, arguments};
    // The four switches are passed in script order and all are set together; a script that wants
    // to change one must give the other three again.
    Graphics_SetColourWriteEnable(a.Bool(0), a.Bool(1), a.Bool(2), a.Bool(3));
}

GRAPHICS_BUILTIN(F_DrawSetAlphaTest)
{
    Args a{argumentCount, arguments};
    // Only the switch is passed here. The reference value has its own setter, so the two can be
    // called in either order.
    Graphics_SetAlphaTest(a.Bool(0));
}

GRAPHICS_BUILTIN(F_DrawGetAlphaTest) { ZVSetBool(result, Graphics_GetAlphaTest()); }

GRAPHICS_BUILTIN(F_DrawSetAlphaTestRef)
{
    Args a{argumentCount, arguments};
    Graphics_SetAlphaTestRef(a.Whole(0));
}

// The cast makes the value unsigned before it becomes a real, so a script never reads a negative
// reference value.
GRAPHICS_BUILTIN(F_DrawGetAlphaTestRef) { ZVSetReal(result, uint32_t(Graphics_GetAlphaTestRef())); }

GRAPHICS_BUILTIN(F_ShaderEnableCornerId)
{
    Args a{argumentCount, arguments};
    Texture_SetCornerId(a.Bool(0));
}

GRAPHICS_BUILTIN(F_DrawClear)
{
    Args a{argumentCount, arguments};
    // The top byte is alpha, and setting all its bits makes the clear opaque whatever the argument
    // held there: 0x0000FF becomes 0xFF0000FF. The current draw alpha plays no part.
    Draw_Clear(a.Colour(0) | 0xFF000000u);
}

GRAPHICS_BUILTIN(F_DrawClearAlpha)
{
    Args a{argumentCount, arguments};
    // The alpha travels as a separate number, so unlike in draw_clear nothing is merged into the
    // colour here.
    Draw_ClearAlpha(a.Colour(0), a.Float(1));
}

// Turns the room position in arguments 0 and 1 into a window pixel for the current view, then
// reads that pixel. The result therefore depends on which view is being drawn when the script
// asks.
uint32_t PixelAt(const Args& a)
{
    int32_t x = 0, y = 0;
    Window_RoomToWindow(g_ViewCurrent, a.Float(0), a.Float(1), &x, &y);
    return Graphics_GetPixel(x, y);
}

// The whole 32-bit pixel is returned as an unsigned number, top byte included.
GRAPHICS_BUILTIN(F_DrawGetPixelExt) { ZVSetReal(result, PixelAt({argumentCount, arguments})); }
// The same read without the top byte: 0xFF102030 comes back as 0x102030.
GRAPHICS_BUILTIN(F_DrawGetPixel) { ZVSetReal(result, PixelAt({argumentCount, arguments}) & 0xFFFFFFu); }

GRAPHICS_BUILTIN(F_DrawPoint)
{
    Args a{argumentCount, arguments};
    Draw_Point(a.Float(0), a.Float(1));
}

GRAPHICS_BUILTIN(F_DrawPointColour)
{
    Args a{argumentCount, arguments};
    // The colour is passed on as the script gave it. The point, line, rectangle and triangle forms
    // do this, while the round rectangle, circle and ellipse forms go through DeviceColour first;
    // the two kinds must not be swapped.
    Draw_PointColour(a.Float(0), a.Float(1), a.Colour(2));
}

GRAPHICS_BUILTIN(F_DrawLine)
{
    Args a{argumentCount, arguments};
    Draw_Line(a.Float(0), a.Float(1), a.Float(2), a.Float(3));
}

GRAPHICS_BUILTIN(F_DrawLineWidth)
{
    Args a{argumentCount, arguments};
    Draw_LineWidth(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4));
}

GRAPHICS_BUILTIN(F_DrawLineColour)
{
    Args a{argumentCount, arguments};
    Draw_LineColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Colour(4), a.Colour(5));
}

GRAPHICS_BUILTIN(F_DrawLineWidthColour)
{
    Args a{argumentCount, arguments};
    // The width takes position 4, which moves the two colours to 5 and 6; in draw_line_colour they
    // are at 4 and 5.
    Draw_LineWidthColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Colour(5), a.Colour(6));
}

GRAPHICS_BUILTIN(F_DrawRectangle)
{
    Args a{argumentCount, arguments};
    Draw_Rectangle(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Bool(4));
}

GRAPHICS_BUILTIN(F_DrawRectangleColour)
{
    Args a{argumentCount, arguments};
    // Arguments 4 to 7 are four separate colours, so the outline switch that draw_rectangle reads
    // at 4 is found at 8.
    Draw_RectangleColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Colour(4), a.Colour(5), a.Colour(6),
                         a.Colour(7), a.Bool(8));
}

GRAPHICS_BUILTIN(F_DrawRoundRect)
{
    Args a{argumentCount, arguments};
    // The two fixed values of 10 stand where the ext form passes arguments 4 and 5, so this form
    // reads its outline switch at 4 and the ext form at 6.
    Draw_RoundRect(a.Float(0), a.Float(1), a.Float(2), a.Float(3), 10.0f, 10.0f, a.Bool(4));
}

// Here the outline switch counts as set above 0, not above 0.5.
GRAPHICS_BUILTIN(F_DrawRoundRectExt)
{
    Args a{argumentCount, arguments};
    Draw_RoundRect(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Real(6) > 0.0);
}

GRAPHICS_BUILTIN(F_DrawRoundRectColour)
{
    Args a{argumentCount, arguments};
    // Both colours are given their alpha here, before the call, because Draw_RoundRectColour is
    // handed no separate alpha.
    Draw_RoundRectColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), 10.0f, 10.0f, DeviceColour(a.Colour(4)),
                         DeviceColour(a.Colour(5)), a.Bool(6));
}

GRAPHICS_BUILTIN(F_DrawRoundRectColourExt)
{
    Args a{argumentCount, arguments};
    Draw_RoundRectColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                         DeviceColour(a.Colour(6)), DeviceColour(a.Colour(7)), a.Bool(8));
}

GRAPHICS_BUILTIN(F_DrawTriangle)
{
    Args a{argumentCount, arguments};
    // The outline switch is compared with 0 as in draw_roundrect_ext, so 0.3 counts as set. The
    // colour form below reads its switch through Bool, where 0.3 does not.
    Draw_Triangle(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Real(6) > 0.0);
}

GRAPHICS_BUILTIN(F_DrawTriangleColour)
{
    Args a{argumentCount, arguments};
    Draw_TriangleColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6),
                        a.Colour(7), a.Colour(8), a.Bool(9));
}

GRAPHICS_BUILTIN(F_DrawCircle)
{
    Args a{argumentCount, arguments};
    Draw_Circle(a.Float(0), a.Float(1), a.Float(2), a.Bool(3));
}

GRAPHICS_BUILTIN(F_DrawCircleColour)
{
    Args a{argumentCount, arguments};
    // Argument 3 is the centre colour and 4 the edge colour; swapping them would turn the gradient
    // inside out.
    Draw_CircleColour(a.Float(0), a.Float(1), a.Float(2), DeviceColour(a.Colour(3)), DeviceColour(a.Colour(4)),
                      a.Bool(5));
}

GRAPHICS_BUILTIN(F_DrawEllipse)
{
    Args a{argumentCount, arguments};
    Draw_Ellipse(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Bool(4));
}

GRAPHICS_BUILTIN(F_DrawEllipseColour)
{
    Args a{argumentCount, arguments};
    Draw_EllipseColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), DeviceColour(a.Colour(4)),
                       DeviceColour(a.Colour(5)), a.Bool(6));
}

GRAPHICS_BUILTIN(F_DrawArrow)
{
    Args a{argumentCount, arguments};
    // The last argument is a number here and goes through Float, unlike the switch that closes
    // most of the shapes around it.
    Draw_Arrow(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4));
}

GRAPHICS_BUILTIN(F_DrawButton)
{
    Args a{argumentCount, arguments};
    Draw_Button(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Bool(4));
}

GRAPHICS_BUILTIN(F_DrawHealthbar)
{
    Args a{argumentCount, arguments};
    // These two are held in locals because each is used twice, once by itself and once in the
    // merge; this way each argument is converted only once.
    const uint32_t minColour = a.Colour(6), maxColour = a.Colour(7);
    // The colours go in the order back, minimum, middle, maximum. The script gives no middle
    // colour, so it is made as the half-way merge of the two ends.
    Draw_Healthbar(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Colour(5), minColour,
                   Colour_Merge(minColour, maxColour, 0.5), maxColour, a.Whole(8), a.Bool(9), a.Bool(10));
}

GRAPHICS_BUILTIN(F_DrawPath)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    // The check must come first, since the pointer from Path_Data is used below without a null
    // test.
    if (!Path_Exists(index))
    {
        Error_ShowAction("Trying to drawn non-existing path.", false);
        return;
    }
    // With the switch set, arguments 1 and 2 are not read at all and the offset is zero. Otherwise
    // they are passed as the position to draw the path at.
    const bool absolute = a.Bool(3);
    if (absolute)
        Path_Data(index)->Draw(0.0f, 0.0f, true);
    else
        Path_Data(index)->Draw(a.Float(1), a.Float(2), false);
}

// A count past the integer range, as a real or a 64-bit integer, is held at its end of it, and so at the finest or
// the coarsest precision.
GRAPHICS_BUILTIN(F_DrawSetCirclePrecision)
{
    Args a{argumentCount, arguments};
    Draw_SetCirclePrecision(Real_ClampInt32(a.Real(0)));
}

GRAPHICS_BUILTIN(F_DrawPrimitiveBegin)
{
    Args a{argumentCount, arguments};
    // The -1 stands for no texture, the same value that the textured form uses for NaN and the
    // infinities.
    Draw_PrimitiveBegin(a.Whole(0), -1);
}

// The texture is a value the texture built-ins handed out; the primitive layer refuses anything else. A number is
// taken by its whole value: NaN and the infinities name no texture, and a 64-bit integer keeps all its bits, where
// the pointer-or-integer getter reads NaN as the first texture and such an integer by its low 32 bits.
GRAPHICS_BUILTIN(F_DrawPrimitiveBeginTexture)
{
    Args a{argumentCount, arguments};
    // This result stands for a value that is neither a 64-bit integer nor a real, such as a
    // pointer; the two kinds tested below replace it.
    int64_t texture = a.PtrOrInt(1);
    // A missing argument gives a null value here, and what PtrOrInt returned is kept.
    if (const RValue* value = a.Has(1) ? a.Value(1) : nullptr; value != nullptr)
    {
        // Copied whole: 4294967297 stays as it is, where its low 32 bits alone would name texture
        // 1.
        if (value->Kind() == VALUE_INT64) texture = value->v64;
        // The finite test must come before the conversion, as NaN and the infinities have no
        // integer value; they become -1, meaning no texture.
        if (value->Kind() == VALUE_REAL) texture = std::isfinite(value->val) ? Real_ToInt64(value->val) : -1;
    }
    Draw_PrimitiveBegin(a.Whole(0), texture);
}

// Closes what a begin built-in opened. No state is kept at this level: the begin, vertex and end
// calls each go straight to the primitive layer, so their order is up to the script.
GRAPHICS_BUILTIN(F_DrawPrimitiveEnd) { Draw_PrimitiveEnd(); }

GRAPHICS_BUILTIN(F_DrawVertex)
{
    Args a{argumentCount, arguments};
    Draw_Vertex(a.Float(0), a.Float(1));
}

GRAPHICS_BUILTIN(F_DrawVertexColour)
{
    Args a{argumentCount, arguments};
    // Colour and alpha stay separate values for each vertex, so neither DeviceColour nor the
    // current draw alpha comes into it.
    Draw_VertexColour(a.Float(0), a.Float(1), a.Colour(2), a.Float(3));
}

GRAPHICS_BUILTIN(F_DrawVertexTexture)
{
    Args a{argumentCount, arguments};
    Draw_VertexTexture(a.Float(0), a.Float(1), a.Float(2), a.Float(3));
}

GRAPHICS_BUILTIN(F_DrawVertexTextureColour)
{
    Args a{argumentCount, arguments};
    // The texture coordinates take positions 2 and 3, which moves the colour to 4 and the alpha to
    // 5.
    Draw_VertexTextureColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Colour(4), a.Float(5));
}

} // namespace

int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue)
{
    // Out-of-range components spill into their neighbours; unsigned arithmetic keeps the wrap defined.
    return int32_t((uint32_t(blue) * 256u + uint32_t(green)) * 256u + uint32_t(red));
}

void Draw_SetBlendMode(int32_t mode)
{
    Graphics_SetBlendMode(mode);
}

// Each registration gives the script name, the function behind it and the number of arguments.
// Both reads take an x and a y.
void GraphicsFunctions_AddPixelReads()
{
    Function_Add("draw_getpixel_ext", F_DrawGetPixelExt, 2, false);
    Function_Add("draw_getpixel", F_DrawGetPixel, 2, false);
}

// Each name with color has a twin spelled colour bound to the same function, and the short
// make_color names are bound to the RGB maker too. A change to one spelling must be made to its
// twin.
void GraphicsFunctions_AddColour()
{
    Function_Add("draw_set_color", F_DrawSetColour, 1, false);
    Function_Add("draw_set_colour", F_DrawSetColour, 1, false);
    Function_Add("draw_set_alpha", F_DrawSetAlpha, 1, false);
    Function_Add("draw_get_color", F_DrawGetColour, 0, false);
    Function_Add("draw_get_colour", F_DrawGetColour, 0, false);
    Function_Add("draw_get_alpha", F_DrawGetAlpha, 0, false);
    Function_Add("make_color", F_MakeColourRGB, 3, false);
    Function_Add("make_colour", F_MakeColourRGB, 3, false);
    Function_Add("make_color_rgb", F_MakeColourRGB, 3, false);
    Function_Add("make_colour_rgb", F_MakeColourRGB, 3, false);
    Function_Add("make_color_hsv", F_MakeColourHSV, 3, false);
    Function_Add("make_colour_hsv", F_MakeColourHSV, 3, false);
    Function_Add("color_get_red", F_ColourGetRed, 1, false);
    Function_Add("colour_get_red", F_ColourGetRed, 1, false);
    Function_Add("color_get_green", F_ColourGetGreen, 1, false);
    Function_Add("colour_get_green", F_ColourGetGreen, 1, false);
    Function_Add("color_get_blue", F_ColourGetBlue, 1, false);
    Function_Add("colour_get_blue", F_ColourGetBlue, 1, false);
    Function_Add("color_get_hue", F_ColourGetHue, 1, false);
    Function_Add("colour_get_hue", F_ColourGetHue, 1, false);
    Function_Add("color_get_saturation", F_ColourGetSaturation, 1, false);
    Function_Add("colour_get_saturation", F_ColourGetSaturation, 1, false);
    Function_Add("color_get_value", F_ColourGetValue, 1, false);
    Function_Add("colour_get_value", F_ColourGetValue, 1, false);
    Function_Add("merge_color", F_MergeColour, 3, false);
    Function_Add("merge_colour", F_MergeColour, 3, false);
}

void GraphicsFunctions_AddBlendState()
{
    Function_Add("draw_set_blend_mode", F_DrawSetBlendMode, 1, true);
    Function_Add("draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2, true);
    Function_Add("draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4, true);
    Function_Add("draw_set_colour_write_enable", F_DrawSetColourWriteEnable, 4, true);
    Function_Add("draw_set_alpha_test", F_DrawSetAlphaTest, 1, false);
    Function_Add("draw_get_alpha_test", F_DrawGetAlphaTest, 0, false);
    Function_Add("draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRef, 1, false);
    Function_Add("draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRef, 0, false);
}

void GraphicsFunctions_AddClear()
{
    Function_Add("draw_clear", F_DrawClear, 1, false);
    Function_Add("draw_clear_alpha", F_DrawClearAlpha, 2, false);
}

// These shapes take no colour from the script except draw_healthbar, whose 11 arguments include
// three. Nothing here needs a second spelling, as no name contains the word.
void GraphicsFunctions_AddShapes()
{
    Function_Add("draw_point", F_DrawPoint, 2, false);
    Function_Add("draw_line", F_DrawLine, 4, false);
    Function_Add("draw_line_width", F_DrawLineWidth, 5, false);
    Function_Add("draw_rectangle", F_DrawRectangle, 5, false);
    Function_Add("draw_roundrect", F_DrawRoundRect, 5, false);
    Function_Add("draw_roundrect_ext", F_DrawRoundRectExt, 5, false);
    Function_Add("draw_triangle", F_DrawTriangle, 7, false);
    Function_Add("draw_circle", F_DrawCircle, 4, false);
    Function_Add("draw_ellipse", F_DrawEllipse, 5, false);
    Function_Add("draw_arrow", F_DrawArrow, 5, false);
    Function_Add("draw_button", F_DrawButton, 5, false);
    Function_Add("draw_healthbar", F_DrawHealthbar, 11, false);
    Function_Add("draw_path", F_DrawPath, 4, false);
    Function_Add("draw_set_circle_precision", F_DrawSetCirclePrecision, 1, true);
}

// The colour forms have their own group, with both spellings of each name on the same function.
// Their argument lists extend those of the plain shapes, with the colours placed before the
// outline switch where there is one.
void GraphicsFunctions_AddColourShapes()
{
    Function_Add("draw_point_color", F_DrawPointColour, 3, true);
    Function_Add("draw_point_colour", F_DrawPointColour, 3, true);
    Function_Add("draw_line_color", F_DrawLineColour, 6, true);
    Function_Add("draw_line_colour", F_DrawLineColour, 6, true);
    Function_Add("draw_line_width_color", F_DrawLineWidthColour, 7, true);
    Function_Add("draw_line_width_colour", F_DrawLineWidthColour, 7, true);
    Function_Add("draw_rectangle_color", F_DrawRectangleColour, 9, true);
    Function_Add("draw_rectangle_colour", F_DrawRectangleColour, 9, true);
    Function_Add("draw_roundrect_color", F_DrawRoundRectColour, 7, true);
    Function_Add("draw_roundrect_colour", F_DrawRoundRectColour, 7, true);
    Function_Add("draw_roundrect_color_ext", F_DrawRoundRectColourExt, 7, true);
    Function_Add("draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 7, true);
    Function_Add("draw_triangle_color", F_DrawTriangleColour, 10, true);
    Function_Add("draw_triangle_colour", F_DrawTriangleColour, 10, true);
    Function_Add("draw_circle_color", F_DrawCircleColour, 6, true);
    Function_Add("draw_circle_colour", F_DrawCircleColour, 6, true);
    Function_Add("draw_ellipse_color", F_DrawEllipseColour, 7, true);
    Function_Add("draw_ellipse_colour", F_DrawEllipseColour, 7, true);
}

// A script uses these in sequence: one of the two begins, then vertices, then the end. The
// coloured vertex names are the ones that appear in two spellings.
void GraphicsFunctions_AddPrimitives()
{
    Function_Add("draw_primitive_begin", F_DrawPrimitiveBegin, 1, true);
    Function_Add("draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2, true);
    Function_Add("draw_primitive_end", F_DrawPrimitiveEnd, 0, true);
    Function_Add("draw_vertex", F_DrawVertex, 2, true);
    Function_Add("draw_vertex_color", F_DrawVertexColour, 4, true);
    Function_Add("draw_vertex_colour", F_DrawVertexColour, 4, true);
    Function_Add("draw_vertex_texture", F_DrawVertexTexture, 4, true);
    Function_Add("draw_vertex_texture_color", F_DrawVertexTextureColour, 6, true);
    Function_Add("draw_vertex_texture_colour", F_DrawVertexTextureColour, 6, true);
}

void GraphicsFunctions_AddCornerId()
{
    Function_Add("shader_enable_corner_id", F_ShaderEnableCornerId, 1, true);
}
