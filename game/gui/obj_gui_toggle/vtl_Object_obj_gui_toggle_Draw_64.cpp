// The round switch (a yellow dot inside when on) with its outlined caption to the left; focused, it lifts over
// a dark red band with a ring around the switch. Everything fades with the window.
#include "game/gui/GuiSwitch.h"

GAME_EVENT(vtl_Object_obj_gui_toggle_Draw_64)
{
    GuiDrawSwitch(self, other, 0.15, true, trace);
}
