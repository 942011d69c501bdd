// The note to the play-testers in green, wrapped within the GUI less a small margin.
#include "game/Game.h"

using namespace Game;

// Sets the font and alignment, then draws one fixed text from the GUI's top-left corner, wrapped
// to a width worked out from the GUI's edges.
GAME_EVENT(vtl_Object_obj_title_Draw_64)
{
    trace.Line(1);
    Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_medium_25});
    // Zero on both axes anchors the text at its top-left corner, which the position passed below
    // relies on.
    Call(BUILTIN(draw_set_halign), self, other, {0});
    Call(BUILTIN(draw_set_valign), self, other, {0});
    trace.Line(2);
    const double margin = GetGlobalReal(VAR(RULER_TINY)) * 0.1;
    const double left = GetGlobalReal(VAR(GUI_LEFT)), top = GetGlobalReal(VAR(GUI_TOP));
    // The width is what lies between the two margins: with GUI_LEFT 0, GUI_RIGHT 800 and
    // RULER_TINY 100, the margin is 10 and the width 780.
    const double width = GetGlobalReal(VAR(GUI_RIGHT)) - margin - (margin + left);
    const Value green = Call(BUILTIN(make_colour_rgb), self, other, {113, 178, 96});
    // Each # in the text is a line break, and the -1 asks for the font's own line spacing.
    Call(BUILTIN(draw_text_ext_transformed_colour), self, other,
         {left + margin, top + margin,
          "Thanks for testing my game!##The sound effects are all temporary/crappy right now and don't worry about "
          "testing everything in the menus out.##The main thing I'm looking for is feedback on the gameplay, "
          "controls, difficulty curve, if you can tell what's going on or how exactly to play, that kind of "
          "thing.##There's a green button on the Main Menu that will take you to a Feedback Form to fill out after "
          "you've played the game for a while.##- Harl",
          -1, width, 1, 1, 0, green, green, green, green, 1});
}
