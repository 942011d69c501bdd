// Builds a text label inside the caller (normally a window): grid column and row, text, font key, width and
// height (-1 fits the text), style, alignments and whether a background is filled behind it.
#include "game/gui/GuiWidget.h"

using namespace Game;

namespace
{
// One row of the label styles, looked up by name: the text colour, then the colour and alpha of
// the background. Unlike the button's rows it has no border colours.
struct LabelStyle
{
    const char* name;
    double font, background, alpha;
};
} // namespace

// The order inside matters: the font is set, the text measured, the size fitted, and the debug
// position worked out last from the results. A label gets no focus number, neighbours or callback
// here, so this script gives it no part in focus movement.
GAME_SCRIPT(scr_gui_create_label)
{
    trace.Line(1);
    const Value child = GuiCreateChild(self, other, Object::obj_gui_label);
    // Read before With, because the grid offsets, depth and parent must come from the caller and
    // not from the label that s names inside the block.
    const GuiCaller caller = GuiCallerOf(self);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), scale = GetGlobalReal(VAR(GUI_SCALE));
    Value debugTarget;
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(child.Real()), s, o,
         [&]
         {
             trace.Line(2);
             Set(s, VAR(my_parent), caller.id);
             Set(s, VAR(depth), caller.depth - 1);
             trace.Line(3);
             // The text is turned into a string once, so a number can be passed as well, and the
             // measuring below works on the same string that is stored.
             const Value text = Call(BUILTIN(string), s, o, {arg(2)});
             Set(s, VAR(my_text), text);
             Set(s, VAR(my_font), arg(3));
             trace.Line(4);
             const Value fontKey = Call(BUILTIN(string), s, o, {arg(3)});
             // The measuring calls use the current draw font, so leaving this out would size the
             // label by whichever font was set before.
             Call(BUILTIN(draw_set_font), s, o, {CallScript(Script::scr_font_scale, s, o, {fontKey})});
             trace.Line(5);
             const double textHeight = Call(BUILTIN(string_height), s, o, {text}).Real();
             // The measured height is in unscaled font pixels; the stored font_size includes the
             // GUI scale, so 20 at scale 1.5 becomes 30.
             Set(s, VAR(font_size), textHeight * scale);
             trace.Line(6);
             Set(s, VAR(my_width), arg(4));
             Set(s, VAR(my_height), arg(5));
             trace.Line(7);
             // A fitted label is padded less in width than a button, by 0.1 ruler: a measured
             // width of 100 at scale 2 with ruler 50 gives 200 + 5 = 205.
             if (Equal(arg(4).Real(), -1))
                 Set(s, VAR(my_width), Call(BUILTIN(string_width), s, o, {text}).Real() * scale + ruler * 0.1);
             trace.Line(8);
             // The height reuses the measurement taken above, and a height other than -1 is kept
             // exactly as passed, even if the text is taller.
             if (Equal(arg(5).Real(), -1)) Set(s, VAR(my_height), textHeight * scale + ruler * 0.1);
             trace.Line(9);
             Set(s, VAR(my_x), GuiGridOffset(arg(0).Real(), caller.width));
             Set(s, VAR(my_y), GuiGridOffset(arg(1).Real(), caller.height));
             trace.Line(10);
             // Wraps the colour call so that its result fits the table's double fields. As it
             // needs the running instance, the table is rebuilt on each call.
             auto rgb = [&](double r, double g, double b) {
                 return Call(BUILTIN(make_colour_rgb), s, o, {r, g, b}).Real();
             };
             const LabelStyle styles[] = {{"DEFAULT", 255, rgb(60, 0, 12), 0.5},
                                          {"OLD_DEFAULT", 65535, 4235519, 0.5},
                                          {"SELECTED", 16777215, 65535, 1},
                                          {"WARNING", 16777215, 255, 1},
                                          {"DEACTIVATED", rgb(180, 100, 40), rgb(100, 20, 10), 0.5},
                                          {"UNACHIEVED", rgb(100, 20, 20), 0, 0.9},
                                          {"ACHIEVED", rgb(255, 255, 0), rgb(180, 0, 0), 0.9},
                                          {"STAT METER LABEL", 255, -9999, 0.5},
                                          {"STAT METER", 65535, -9999, 0.5}};
             const Value style = arg(6);
             // The search stops at the first name that matches. An unknown style leaves the two
             // colours and the alpha unwritten here, so callers must spell the name exactly as in
             // the table.
             for (const LabelStyle& st : styles)
             {
                 if (!StateIs(style, st.name)) continue;
                 Set(s, VAR(my_color_font), st.font);
                 Set(s, VAR(my_color_bg), st.background);
                 Set(s, VAR(my_alpha_bg), st.alpha);
                 break;
             }
             trace.Line(11);
             Set(s, VAR(font_halign), arg(7));
             Set(s, VAR(font_valign), arg(8));
             Set(s, VAR(has_background), arg(9));
             trace.Line(12);
             if (GetGlobalReal(VAR(DEBUG_MODE)) > 0.5)
             {
                 Set(s, VAR(my_positioning_x),
                     ruler * 0.65 * arg(0).Real() + (caller.width * 0.5 + caller.x) -
                         Call(BUILTIN(string_width), s, o, {text}).Real() * 0.5);
                 // This starts from the stored my_y, so the grid offset has to be set before the
                 // debug branch. Adding the caller's y turns the offset within the window into a
                 // GUI position.
                 Set(s, VAR(my_positioning_y),
                     caller.y + GetReal(s, VAR(my_y)) + Call(BUILTIN(string_height), s, o, {text}).Real() * 0.39);
                 debugTarget = Get(s, VAR(id));
             }
         });
    // debugTarget holds an id only when debug mode was on inside the block; the positioner is then
    // attached from the caller's side, after With has finished.
    if (debugTarget.IsNumber()) GuiAttachPositioner(self, other, debugTarget);
    trace.Line(13);
    return Return(result, child);
}
