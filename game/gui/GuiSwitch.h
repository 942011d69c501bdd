// The toggle and the radio option are one round switch with a caption to its left: they are built and drawn
// alike and differ only in the details passed here.
#pragma once

#include "game/gui/GuiWidget.h"

#include <cmath>

// Builds and draws a round switch whose variants are described by a small record of object,
// colours and argument positions. GuiBuildSwitch creates the child, then fills in its text, size,
// place and status from the script's arguments while running as that child. GuiDrawSwitch later
// reads those same variables, and takes its overall opacity from the parent that the builder
// stored. The size is measured once when the switch is built, so a later change of text or font
// does not alter my_width or my_height.
struct GuiSwitchKind
{
    int32_t object;
    bool blankCaptionIsEmpty; // the toggle's caption " " takes no room
    double styleFont, styleAlpha; // colours of the "DEFAULT" style
    int32_t valueArgument;        // the radio's own value, or -1
    int32_t statusArgument;
};

// The builder of both (arguments 0 to 13 alike); answers the new widget and leaves it in the caller's my_child.
inline Game::Value GuiBuildSwitch(CInstance* self, CInstance* other, int32_t argumentCount, RValue** arguments,
                                  const GuiSwitchKind& kind, StackTraceScope& trace)
{
    using namespace Game;
    auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    trace.Line(1);
    const Value child = GuiCreateChild(self, other, kind.object);
    // Taken before the With, while self is still the caller; the body needs its id, depth, place
    // and size.
    const GuiCaller caller = GuiCallerOf(self);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), scale = GetGlobalReal(VAR(GUI_SCALE));
    Value debugTarget;
    // With rebinds the pointers it is given, so it gets copies and self and other still mean the
    // caller afterwards.
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(child.Real()), s, o,
         [&]
         {
             Set(s, VAR(my_parent), caller.id);
             // A lower depth is drawn later, which puts the switch in front of its parent.
             Set(s, VAR(depth), caller.depth - 1);
             trace.Line(2);
             const Value text = Call(BUILTIN(string), s, o, {arg(7)});
             Set(s, VAR(my_text), text);
             Set(s, VAR(my_font), arg(8));
             trace.Line(3);
             const Value fontKey = Call(BUILTIN(string), s, o, {arg(8)});
             // Has to come before the measuring calls, since string_height and string_width use
             // the font that is currently set.
             Call(BUILTIN(draw_set_font), s, o, {CallScript(Script::scr_font_scale, s, o, {fontKey})});
             trace.Line(4);
             const double textHeight = Call(BUILTIN(string_height), s, o, {text}).Real();
             Set(s, VAR(font_size), textHeight * scale);
             trace.Line(5);
             Set(s, VAR(my_width), arg(9));
             Set(s, VAR(my_height), arg(10));
             trace.Line(6);
             // A width of -1 asks for a measured one: a caption 200 wide at a scale of 0.5 with a
             // ruler of 40 gives 100 + 4 = 104. Other values stay as stored above.
             if (Equal(arg(9).Real(), -1))
                 Set(s, VAR(my_width),
                     kind.blankCaptionIsEmpty && StateIs(text, " ")
                         ? 0
                         : Call(BUILTIN(string_width), s, o, {text}).Real() * scale + ruler * 0.1);
             trace.Line(7);
             if (Equal(arg(10).Real(), -1)) Set(s, VAR(my_height), textHeight * scale + ruler * 0.1);
             trace.Line(8);
             Set(s, VAR(my_x), GuiGridOffset(arg(0).Real(), caller.width));
             Set(s, VAR(my_y), GuiGridOffset(arg(1).Real(), caller.height));
             trace.Line(9);
             Set(s, VAR(my_id), arg(11));
             Set(s, VAR(my_callback), arg(12));
             GuiSetFocusLinks(s, {arg(2), arg(3), arg(4), arg(5), arg(6)});
             trace.Line(10);
             // Any other style leaves the font colour and the background alpha as the new object
             // has them.
             if (StateIs(arg(13), "DEFAULT"))
             {
                 Set(s, VAR(my_color_font), kind.styleFont);
                 Set(s, VAR(my_alpha_bg), kind.styleAlpha);
             }
             trace.Line(11);
             // A negative index marks a kind without a value of its own, and my_value is then left
             // alone.
             if (kind.valueArgument >= 0) Set(s, VAR(my_value), arg(kind.valueArgument));
             Set(s, VAR(my_status), arg(kind.statusArgument));
             trace.Line(12);
             if (GetGlobalReal(VAR(DEBUG_MODE)) > 0.5)
             {
                 // Counts from the middle of the caller: with a ruler of 40, a grid position of 2
                 // and a caller 400 wide at x 100, this is 52 + 300 = 352.
                 Set(s, VAR(my_positioning_x), ruler * 0.65 * arg(0).Real() + (caller.width * 0.5 + caller.x));
                 Set(s, VAR(my_positioning_y), caller.y + GetReal(s, VAR(my_y)));
                 debugTarget = Get(s, VAR(id));
             }
         });
    // Filled only in debug mode, so otherwise the test fails. The call waits until after the With
    // because it is made as the caller.
    if (debugTarget.IsNumber()) GuiAttachPositioner(self, other, debugTarget);
    trace.Line(13);
    return child;
}

// The Draw GUI event of both: the inner red dot's radius and the caption's outline tell them apart.
inline void GuiDrawSwitch(CInstance* self, CInstance* other, double dotRadius, bool outlinedCaption,
                          StackTraceScope& trace)
{
    using namespace Game;
    // Every alpha below is multiplied by or set to this one, so the switch fades together with its
    // parent window.
    const double a = GetOn(Get(self, VAR(my_parent)), VAR(window_alpha)).Real();
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), shadow = GetGlobalReal(VAR(GUI_RULER_FONT_SHADOW));
    auto round = [&](double v) { return Call(BUILTIN(round), self, other, {v}); };
    auto alpha = [&](double v) { Call(BUILTIN(draw_set_alpha), self, other, {v}); };
    auto colour = [&](const Value& c) { Call(BUILTIN(draw_set_colour), self, other, {c}); };
    auto circle = [&](double radius, bool outline)
    { Call(BUILTIN(draw_circle), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), ruler * radius, outline ? 1 : 0}); };
    trace.Line(1);
    if (GetReal(self, VAR(is_active)) > 0.5)
    {
        // The shift is stored in the instance and not in a local, so the band, the circles and the
        // caption below all move with it.
        Set(self, VAR(x), GetReal(self, VAR(x)) - shadow);
        Set(self, VAR(y), GetReal(self, VAR(y)) - shadow);
        alpha(a);
        const Value band = Call(BUILTIN(make_colour_rgb), self, other, {145, 2, 31});
        Set(self, VAR(my_color_bg), band);
        const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
        const double width = GetReal(self, VAR(my_width)), halfHeight = GetReal(self, VAR(my_height)) * 0.5;
        // The band covers caption and switch: with x at 500, a width of 120 and a ruler of 40 it
        // runs from 366 to 514.
        Call(BUILTIN(draw_rectangle_colour), self, other,
             {round(x - width - ruler * 0.35), round(y - halfHeight), round(x + ruler * 0.35), round(y + halfHeight),
              band, band, band, band, 0});
        alpha(a);
        colour(Get(self, VAR(my_color_font)));
        circle(0.25, true);
    }
    trace.Line(2);
    // Colours are packed with red in the lowest byte, so 255 is pure red and 65535, red plus
    // green, is yellow.
    colour(255);
    const double dotAlpha = GetReal(self, VAR(my_alpha_bg)) * a;
    // An alpha that is not a number is drawn as 0, which leaves the dot invisible.
    alpha(std::isnan(dotAlpha) ? 0 : dotAlpha);
    circle(dotRadius, false);
    trace.Line(3);
    colour(65535);
    alpha(a);
    circle(0.16, true);
    trace.Line(4);
    // The filled yellow dot marks a switch that is on; its radius of 0.13 keeps it inside the ring
    // of 0.16.
    if (GetReal(self, VAR(my_status)) > 0.5)
    {
        colour(65535);
        circle(0.13, false);
    }
    trace.Line(5);
    // The caption turns yellow when the switch either has the focus or is on, and is red
    // otherwise.
    const bool lit = GuiFlag(self, VAR(is_active)) || GuiFlag(self, VAR(my_status));
    // Aligned right and middle, so the caption ends a quarter of a ruler left of the switch's
    // centre and grows to the left.
    CallScript(Script::scr_draw_text_exe, self, other,
               {round(GetReal(self, VAR(x)) - ruler * 0.25), round(GetReal(self, VAR(y))), 2, 1,
                Get(self, VAR(my_text)), lit ? 65535 : 255, a, outlinedCaption ? shadow : 0,
                GetGlobal(VAR(FONT_COLOR_OUTLINE)), Get(self, VAR(my_font)), 1, 1, 0, -1});
    trace.Line(6);
    // The draw alpha is global state, so it is put back to 1 for whatever is drawn next.
    alpha(1);
}
