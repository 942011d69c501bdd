// A label shows its text, unshifted, until a screen says otherwise.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_label_Create_0)
{
    trace.Line(1);
    Set(self, VAR(show_text), 1);
    Set(self, VAR(text_y_offset), 0);
    (void)other;
}
