// Builds a push button inside the caller (normally a window): grid column and row, focus number and its four
// neighbours, caption, font key, width and height (-1 fits the caption), id string, callback and style.
#include "game/gui/GuiWidget.h"

using namespace Game;

namespace
{
// One row of the style table, picked by name. Colours are GameMaker colour numbers with red in the
// low byte, so 255 is pure red and 65280 pure green; alpha applies to the background.
struct ButtonStyle
{
    const char* name;
    double font, border, highlight, background, alpha;
};
} // namespace

GAME_SCRIPT(scr_gui_create_button)
{
    trace.Line(1);
    const Value child = GuiCreateChild(self, other, Object::obj_gui_button);
    // The caller's id, depth, place and size are read before With moves s and o to the new button,
    // because the same variable names read through s would then give the button's own values.
    const GuiCaller caller = GuiCallerOf(self);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), scale = GetGlobalReal(VAR(GUI_SCALE));
    Value debugTarget;
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(child.Real()), s, o,
         [&]
         {
             Set(s, VAR(my_parent), caller.id);
             // In GameMaker a lower depth draws in front, so one less than the caller's puts the
             // button over it.
             Set(s, VAR(depth), caller.depth - 1);
             trace.Line(2);
             const Value text = Call(BUILTIN(string), s, o, {arg(7)});
             Set(s, VAR(my_text), text);
             Set(s, VAR(my_font), arg(8));
             trace.Line(3);
             const Value fontKey = Call(BUILTIN(string), s, o, {arg(8)});
             // string_height and string_width measure in the current draw font, so the font has to
             // be set before either is called; otherwise the size would come from whatever font
             // was used last.
             Call(BUILTIN(draw_set_font), s, o, {CallScript(Script::scr_font_scale, s, o, {fontKey})});
             trace.Line(4);
             const double textHeight = Call(BUILTIN(string_height), s, o, {text}).Real();
             Set(s, VAR(font_size), textHeight * scale);
             trace.Line(5);
             // Width and height are stored as given first, and a -1 is then replaced by the fitted
             // size. The two are tested separately, so one can be fixed while the other fits the
             // caption.
             Set(s, VAR(my_width), arg(9));
             Set(s, VAR(my_height), arg(10));
             trace.Line(6);
             // With a measured width of 100, a GUI scale of 2 and a ruler of 50, the fitted width
             // is 100 * 2 + 50 * 0.4 = 220.
             if (Equal(arg(9).Real(), -1))
                 Set(s, VAR(my_width), Call(BUILTIN(string_width), s, o, {text}).Real() * scale + ruler * 0.4);
             trace.Line(7);
             // The vertical padding is smaller: a measured height of 20 with the same scale and
             // ruler gives 20 * 2 + 50 * 0.1 = 45.
             if (Equal(arg(10).Real(), -1)) Set(s, VAR(my_height), textHeight * scale + ruler * 0.1);
             trace.Line(8);
             Set(s, VAR(my_x), GuiGridOffset(arg(0).Real(), caller.width));
             Set(s, VAR(my_y), GuiGridOffset(arg(1).Real(), caller.height));
             trace.Line(9);
             Set(s, VAR(my_id), arg(11));
             Set(s, VAR(my_callback), arg(12));
             Set(s, VAR(my_button_id), arg(2));
             Set(s, VAR(my_button_id_up), arg(3));
             Set(s, VAR(my_button_id_down), arg(4));
             Set(s, VAR(my_button_id_left), arg(5));
             Set(s, VAR(my_button_id_right), arg(6));
             trace.Line(10);
             // These two colours come from a runtime call, so the table below is built anew on
             // each run rather than being static.
             const double red = Call(BUILTIN(make_colour_rgb), s, o, {145, 2, 31}).Real();
             const double darkRed = Call(BUILTIN(make_colour_rgb), s, o, {60, 0, 12}).Real();
             const ButtonStyle styles[] = {
                 {"DEFAULT", 255, red, 255, darkRed, 0.5},    {"OLD_DEFAULT", 65535, 65535, 4235519, 4235519, 0.5},
                 {"WARNING", 65535, 65535, 0, 128, 1},        {"OLD_WARNING", 65535, 65535, 65535, 255, 1},
                 {"RETRY", 16777215, 65280, 65280, 32768, 1}, {"BLANK", 16777215, 65280, 65280, 32768, 0}};
             const Value style = arg(13);
             // The first matching name sets all five appearance variables together. A style that
             // matches no row writes none of them here, so a new style needs its own row.
             for (const ButtonStyle& st : styles)
             {
                 if (!StateIs(style, st.name)) continue;
                 Set(s, VAR(my_color_font), st.font);
                 Set(s, VAR(my_color_border), st.border);
                 Set(s, VAR(my_color_border_highlight), st.highlight);
                 Set(s, VAR(my_color_bg), st.background);
                 Set(s, VAR(my_alpha_bg), st.alpha);
                 break;
             }
             trace.Line(11);
             if (GetGlobalReal(VAR(DEBUG_MODE)) > 0.5)
             {
                 const double width = GetReal(s, VAR(my_width)), height = GetReal(s, VAR(my_height));
                 // This is the button's left edge in GUI pixels: grid steps of 0.65 ruler from the
                 // caller's centre, less half the final width. Ruler 100, column 2, caller x 50
                 // and width 400, and button width 80 give 130 + 250 - 40 = 340.
                 Set(s, VAR(my_positioning_x),
                     ruler * 0.65 * arg(0).Real() + (caller.width * 0.5 + caller.x) - width * 0.5);
                 Set(s, VAR(my_positioning_y),
                     ruler * 0.65 * arg(1).Real() + (caller.height * 0.5 + caller.y) - height * 0.5);
                 debugTarget = Get(s, VAR(id));
             }
         });
    // Only the debug branch stores an id in debugTarget, so in normal play this test fails. The
    // call waits until With has ended and is made on behalf of the caller, not the button.
    if (debugTarget.IsNumber()) GuiAttachPositioner(self, other, debugTarget);
    trace.Line(12);
    return Return(result, child);
}
